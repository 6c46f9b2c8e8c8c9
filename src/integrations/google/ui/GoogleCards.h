// Google's cards in the approval panel: the e-mail review.
#pragma once

struct ApprovalPanelSetup;
class SpotlightViewModel;

namespace GoogleCards {

/// Registers the e-mail review card over `viewModel` into the panel's deck (once per panel).
void registerInto(ApprovalPanelSetup &panel, SpotlightViewModel &viewModel);

} // namespace GoogleCards
