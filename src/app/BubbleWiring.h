// The selection bubble in the running application: its controller, windows and result model over
// this desktop's pointer, accessibility, clipboard, Escape and the transient hot keys.
#pragma once

class AppDelegate;
class HotkeyManager;
class QQmlEngine;

namespace BubbleWiring {

/// Starts the bubble (once; X11 only: a Wayland session leaves it off and logs it).
void install(AppDelegate &app, QQmlEngine &engine, HotkeyManager *hotkeys);
/// The settings toggle was switched off: the read, the bubble, the answer and the card stop.
void switchOff();
/// Whether the bubble runs in this process.
[[nodiscard]] bool isInstalled();

} // namespace BubbleWiring
