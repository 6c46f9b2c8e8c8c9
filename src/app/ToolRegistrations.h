// The composition root's list of tool integrations: each registers its executor and its catalog.
#pragma once

class ToolDispatcher;
struct TurnToolServices;

namespace ToolRegistrations {

/// Calls every integration's registration once: its executor into `dispatcher`, its catalog
/// service into `services`. An integration that this build lacks has no line here.
void registerAll(ToolDispatcher &dispatcher, TurnToolServices &services);

/// The app's dispatcher, with every integration registered on first use (main thread).
[[nodiscard]] ToolDispatcher &appDispatcher();

} // namespace ToolRegistrations
