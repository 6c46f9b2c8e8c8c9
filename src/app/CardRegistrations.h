// The composition root's list of the integrations' approval cards, beside their tools.
#pragma once

struct ApprovalPanelSetup;
class SpotlightViewModel;

namespace CardRegistrations {

/// Calls every integration's card registration once, for the panel over `viewModel`. An integration
/// that this build lacks has no line here.
void registerAll(ApprovalPanelSetup &panel, SpotlightViewModel &viewModel);

} // namespace CardRegistrations
