/*
 * Passes one approval panel setup and its view model to the Google, GitHub and Linear card
 * registrations in turn, keeping no state of its own.
 */
#include "app/CardRegistrations.h"

#include "integrations/github/ui/GitHubCards.h"
#include "integrations/google/ui/GoogleCards.h"
#include "integrations/linear/ui/LinearCards.h"

namespace CardRegistrations {

void registerAll(ApprovalPanelSetup &panel, SpotlightViewModel &viewModel)
{
    // One line per integration: `<Integration>Cards::registerInto(panel, viewModel);`.
    GoogleCards::registerInto(panel, viewModel);
    GitHubCards::registerInto(panel, viewModel);
    LinearCards::registerInto(panel, viewModel);
}

} // namespace CardRegistrations
