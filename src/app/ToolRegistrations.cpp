#include "app/ToolRegistrations.h"

#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolDispatcher.h"
#include "vault/VaultTools.h"

namespace ToolRegistrations {

void registerAll(ToolDispatcher &dispatcher, TurnToolServices &services)
{
    // One line per integration, in dispatch order: `<Integration>Tools::registerInto(dispatcher, services);`
    VaultTools::registerInto(dispatcher, services);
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
