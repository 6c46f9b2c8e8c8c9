// Sample states of the projects screen and the workspaces card for the previews.
#pragma once

#include "PullRequestPreviews.h"

/// The projects list, one project's detail, and the workspaces card with the first-run set.
[[nodiscard]] QList<SamplePreview> organizerPreviews();
