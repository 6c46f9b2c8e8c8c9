/*
 * Reads the live screens, focus and pointer from Qt and turns them into the values
 * PanelPlacementLogic works on. Each conversion subtracts y from flipBase, which is read anew on
 * every call, so results follow the current primary screen. Screen indices refer to Qt's list at
 * that moment and should not be kept across a screen change.
 */
#include "platform/screens/PanelScreens.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

namespace PanelScreens {

namespace {

/// The y of the primary screen's bottom edge in Qt coordinates: y-up 0.
double flipBase()
{
    const QScreen *primary = QGuiApplication::primaryScreen();
    if (!primary)
        return 0;
    const QRect g = primary->geometry();
    // Not QRect::bottom(), which is one less than y plus height.
    return double(g.y()) + g.height();
}

} // namespace

PanelPoint pointFromQt(QPointF p)
{
    return { p.x(), flipBase() - p.y() };
}

QPointF pointToQt(PanelPoint p)
{
    return { p.x, flipBase() - p.y };
}

PanelRect rectFromQt(const QRectF &r)
{
    // The bottom edge becomes the origin: with base 1080, y = 100 and height 200 give 780.
    return { r.x(), flipBase() - (r.y() + r.height()), r.width(), r.height() };
}

QRectF rectToQt(const PanelRect &r)
{
    return { r.x, flipBase() - (r.y + r.height), r.width, r.height };
}

std::vector<PanelScreen> all()
{
    std::vector<PanelScreen> out;
    for (const QScreen *s : QGuiApplication::screens())
        out.push_back({ rectFromQt(QRectF(s->geometry())), rectFromQt(QRectF(s->availableGeometry())) });
    return out;
}

std::optional<int> indexOf(const QScreen *screen)
{
    const int i = int(QGuiApplication::screens().indexOf(screen));
    return screen && i >= 0 ? std::optional<int>(i) : std::nullopt;
}

std::optional<int> mainScreen()
{
    return indexOf(QGuiApplication::primaryScreen());
}

QScreen *screenAt(std::optional<int> index)
{
    const QList<QScreen *> screens = QGuiApplication::screens();
    // An index outside the current list gives null.
    return index && *index >= 0 && *index < screens.size() ? screens[*index] : nullptr;
}

std::optional<int> targetScreen()
{
    const QWindow *key = QGuiApplication::focusWindow();
    return PanelPlacementLogic::targetScreen(
        all(), key ? indexOf(key->screen()) : std::nullopt, pointFromQt(QPointF(QCursor::pos())), mainScreen());
}

} // namespace PanelScreens
