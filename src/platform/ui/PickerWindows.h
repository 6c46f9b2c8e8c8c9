// The open panels' dialog windows: shown above the floating panel, centred over it, with the
// dialog inside opened at once.
#pragma once

class QQuickWindow;
class QWindow;

namespace PickerWindows {

/// Shows `window` (a FilePickerWindow) above `panel` when there is one, activates it and opens
/// its dialog.
void showOver(QQuickWindow *window, QWindow *panel);

} // namespace PickerWindows
