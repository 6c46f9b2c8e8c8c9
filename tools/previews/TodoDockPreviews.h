// Sample states of the to-do dock: the empty desk, a list with open and finished notes, the note
// form as composer and editor, and the kit's controls.
#pragma once

#include "PullRequestPreviews.h"

[[nodiscard]] QList<SamplePreview> todoDockPreviews();
