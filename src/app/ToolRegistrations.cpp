/*
 * Connects the tool integrations to one dispatcher and one set of turn services. appDispatcher
 * creates the dispatcher and runs registerAll on first use; later calls return the same object.
 * The context search tools and the sources added after them share one searcher, and the to-do
 * tools get ports that reach the view model and telemetry.
 */
#include "app/ToolRegistrations.h"

#include "app/BetaTelemetry.h"
#include "context/documents/DocumentTools.h"
#include "conversation/ContextSearchSources.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "docks/todos/TodoTools.h"
#include "integrations/google/GoogleTools.h"
#include "integrations/github/GitHubTools.h"
#include "integrations/granola/GranolaTools.h"
#include "integrations/linear/LinearContextSearch.h"
#include "integrations/linear/LinearTools.h"
#include "integrations/notion/NotionTools.h"
#include "integrations/slack/SlackTools.h"
#include "knowledge/brain/BrainTools.h"
#include "knowledge/memory/MemoryTools.h"
#include "organizer/OrganizerTools.h"
#include "vault/VaultTools.h"

namespace {

/// The to-do tools' beta event reads the running turn's attribution from the panel's view model.
TodoTools::Ports todoPorts()
{
    TodoTools::Ports ports;
    // Nothing and zero differ here: nothing means the scope's owner is not the panel's view model
    // or has no pending attribution, while zero means an attribution with no catalogs attached.
    ports.attachedCatalogs = [](ToolCallScope &scope) -> std::optional<int> {
        const auto *model = qobject_cast<SpotlightViewModel *>(scope.scopeOwner());
        if (!model || !model->pendingToolAttribution())
            return std::nullopt;
        return int(model->pendingToolAttribution()->attached.size());
    };
    ports.workflowCompleted = [](int sources, bool corrected) {
        BetaTelemetry::shared().record(BetaEvent::workflowCompleted(BetaJob::captureCommitment, sources, corrected));
    };
    return ports;
}

} // namespace

namespace ToolRegistrations {

// The order of these calls is part of the behaviour, as the services keep it. A new integration's
// place in the list therefore matters.
void registerAll(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // One line per integration: `<Integration>Tools::registerInto(dispatcher, services);`. The dispatcher asks
    // executors by their dispatch order; services keep this order (the vault's standing section follows memory's).
    GoogleTools::registerInto(dispatcher, services);
    GitHubTools::registerInto(dispatcher, services, GitHubTools::desktopPorts());
    MemoryTools::registerInto(dispatcher, services);
    BrainTools::registerInto(dispatcher, services);
    SlackTools::registerInto(dispatcher, services);
    NotionTools::registerInto(dispatcher, services);
    VaultTools::registerInto(dispatcher, services);
    DocumentTools::registerInto(dispatcher, services);
    // The tools get the same shared searcher that the two calls below add their sources to, so a
    // source registered on another searcher would not be reached.
    ContextSearchTools::registerInto(dispatcher, services, DesktopContextSourceSearcher::shared());
    // The services search_context reads besides memory, the vault and mail (Slack's joins with its identity).
    LinearContextSearch::registerContextSource(DesktopContextSourceSearcher::shared());
    // Notion registers twice for different ends: its own tools above, and here as a source for the
    // context search.
    NotionTools::registerContextSource(DesktopContextSourceSearcher::shared());
    LinearTools::registerInto(dispatcher, services);
    TodoTools::registerInto(dispatcher, services, todoPorts());
    GranolaTools::registerInto(dispatcher, services);
    OrganizerTools::registerInto(dispatcher, services);
}

ToolDispatcher &appDispatcher()
{
    static ToolDispatcher dispatcher;
    // A static's initialiser runs once, even with concurrent first calls, so the integrations are
    // registered a single time. `dispatcher` is declared first because the lambda uses it. No
    // registration may call appDispatcher itself: entering this initialisation again while it runs
    // is undefined behaviour.
    static const bool registered = [] {
        registerAll(dispatcher, TurnToolServices::shared());
        return true;
    }();
    (void)registered;
    return dispatcher;
}

} // namespace ToolRegistrations
