// GitHub's cards in the approval panel: the pull-request review and its progress row.
#pragma once

struct ApprovalPanelSetup;
class SpotlightViewModel;

namespace GitHubCards {

/// Registers the pull-request card, its part of what the panel reads and the progress row's cancel
/// (once per panel).
void registerInto(ApprovalPanelSetup &panel, SpotlightViewModel &viewModel);

} // namespace GitHubCards
