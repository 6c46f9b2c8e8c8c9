// The "/pr" flow as the approval deck sizes and draws it.
#pragma once

#include "approvals/ApprovalDeckLogic.h"
#include "integrations/github/pr/PRFlowState.h"

/// The deck's view of a flow state: its stage and, while it works, the progress row.
[[nodiscard]] PullRequestCardState pullRequestCardState(const PRFlowState &state);
