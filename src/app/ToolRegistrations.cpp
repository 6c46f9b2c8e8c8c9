#include "app/ToolRegistrations.h"

#include "context/documents/DocumentTools.h"
#include "conversation/ContextSearchSources.h"
#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolDispatcher.h"
#include "integrations/google/GoogleTools.h"
#include "integrations/github/GitHubTools.h"
#include "knowledge/brain/BrainTools.h"
#include "knowledge/memory/MemoryTools.h"
#include "vault/VaultTools.h"

namespace ToolRegistrations {

void registerAll(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // One line per integration: `<Integration>Tools::registerInto(dispatcher, services);`. The dispatcher asks
    // executors by their dispatch order; services keep this order (the vault's standing section follows memory's).
    GoogleTools::registerInto(dispatcher, services);
    GitHubTools::registerInto(dispatcher, services, GitHubTools::desktopPorts());
    MemoryTools::registerInto(dispatcher, services);
    BrainTools::registerInto(dispatcher, services);
    VaultTools::registerInto(dispatcher, services);
    DocumentTools::registerInto(dispatcher, services);
    ContextSearchTools::registerInto(dispatcher, services, DesktopContextSourceSearcher::shared());
}

ToolDispatcher &appDispatcher()
{
    static ToolDispatcher dispatcher;
    static const bool registered = [] {
        registerAll(dispatcher, TurnToolServices::shared());
        return true;
    }();
    (void)registered;
    return dispatcher;
}

} // namespace ToolRegistrations
