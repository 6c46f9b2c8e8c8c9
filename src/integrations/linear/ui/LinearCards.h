// Linear's card in the approval panel: the write review.
#pragma once

struct ApprovalPanelSetup;
class SpotlightViewModel;

namespace LinearCards {

/// Registers the Linear write card over `viewModel` into the panel's deck (once per panel).
void registerInto(ApprovalPanelSetup &panel, SpotlightViewModel &viewModel);

} // namespace LinearCards
