// Sample states of the Linear write card, its composer and the settings' Linear section.
#pragma once

#include "PullRequestPreviews.h"

/// The card in every state and kind, the composer loaded and failed, and the section's views.
[[nodiscard]] QList<SamplePreview> linearPreviews();
