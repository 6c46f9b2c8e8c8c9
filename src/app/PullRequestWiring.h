// Joins the "/pr" flow to the application's services.
#pragma once

class SpotlightViewModel;

namespace PullRequestWiring {

/// Gives the view model's pull-request flow the ledger, the keyring, the screen read, the model, GitHub,
/// the repository browser and the beta log.
void install(SpotlightViewModel &viewModel);

} // namespace PullRequestWiring
