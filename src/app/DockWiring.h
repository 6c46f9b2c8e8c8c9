// The edge docks in the running application: their manager over this desktop's pointer motion,
// displays and windows, with the dock kinds' screens from the dock registry.
#pragma once

class AppDelegate;
class QQmlEngine;

namespace DockWiring {

/// Starts the docks (once; X11 only: a Wayland session leaves them off and logs it).
void install(AppDelegate &app, QQmlEngine &engine);
/// Sign-out: both docks hide at once.
void stop();
/// The screen-share preference changed.
void applyScreenSharePrivacy();

} // namespace DockWiring
