/*
 * Converts an area from window points to device pixels and passes it on as the window's input
 * shape.
 */
#include "platform/ui/PanelInputRegion.h"

#include "platform/x11/X11WindowShape.h"

#include <QWindow>

namespace PanelInputRegion {

bool set(QWindow *window, const QRect &area)
{
    if (!window)
        return false;
    const double ratio = window->devicePixelRatio();
    // At ratio 1.5, x 11 and width 21 become 17 and 32.
    const QRect pixels = area.isEmpty() ? QRect()
                                        : QRect(QPoint(qRound(area.x() * ratio), qRound(area.y() * ratio)),
                                            QSize(qRound(area.width() * ratio), qRound(area.height() * ratio)));
    return X11WindowShape::setInput(window, pixels.isEmpty() ? QList<QRect> {} : QList<QRect> { pixels });
}

} // namespace PanelInputRegion
