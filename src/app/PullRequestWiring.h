// Joins the "/pr" flow to the application's services.
#pragma once

class SpotlightView;
class SpotlightViewModel;

namespace PullRequestWiring {

/// Gives the view model's pull-request flow the ledger, the keyring, the screen read, the model, GitHub,
/// the repository browser and the beta log; `panel`, when given, draws the repository browser screen.
void install(SpotlightViewModel &viewModel, SpotlightView *panel = nullptr);

} // namespace PullRequestWiring
