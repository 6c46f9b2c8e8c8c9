// Sample states of the schedule dock's screens: today's empty timeline, the event editor with
// guests and the Meet switch on, and the month picker.
#pragma once

#include "PullRequestPreviews.h"

[[nodiscard]] QList<SamplePreview> schedulePreviews();
