// What the to-do dock hands the edge dock manager: its screen, and the feeds it refreshes each
// time it slides in.
#pragma once

#include "docks/EdgeDockManager.h"

namespace TodoDockFeeds {

/// The Linear feed refreshes; the GitHub feed takes its connection from the stored token, then loads the repositories and
/// refreshes its rows (none of it forced).
void refreshOnReveal();
/// The registry entry of the to-do dock: "TodoDock.qml" and refreshOnReveal.
[[nodiscard]] EdgeDockRegistry::Entry entry();

} // namespace TodoDockFeeds
