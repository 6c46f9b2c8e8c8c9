// The part of a window that takes pointer input on X11: the rest lets presses through to the
// windows below it.
#pragma once

#include <QRect>

class QWindow;

namespace PanelInputRegion {

/// Limits pointer input of `window` to `area` (window coordinates, points) through the X shape
/// extension's input shape; false (nothing changed) without X11 or the extension.
bool set(QWindow *window, const QRect &area);

} // namespace PanelInputRegion
