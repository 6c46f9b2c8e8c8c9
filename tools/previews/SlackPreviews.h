// Sample states of the Slack post card and the settings' Slack section.
#pragma once

#include "PullRequestPreviews.h"

/// The card as a new message, a reply, while posting and after a failure; the section's views.
[[nodiscard]] QList<SamplePreview> slackPreviews();
