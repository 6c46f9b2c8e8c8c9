#include "PickerWindows.h"

#include "platform/x11/PanelWindowHints.h"

#include <QtCore/QMetaObject>
#include <QtQuick/QQuickWindow>

namespace PickerWindows {

void showOver(QQuickWindow *window, QWindow *panel)
{
    // Above the floating panel, which stays on top itself; centred over it.
    if (panel) {
        window->setTransientParent(panel);
        window->setScreen(panel->screen());
        const QRect frame = panel->geometry();
        window->setPosition(frame.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    PanelWindowHints::applyOnEveryShow(window, PanelWindowHints::Kind::passing);
    window->show();
    window->raise();
    window->requestActivate();
    QMetaObject::invokeMethod(window, "openDialog");
}

} // namespace PickerWindows
