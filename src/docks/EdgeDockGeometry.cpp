/*
 * Computes where a dock's panel sits on a display, where it waits off screen, and whether a point
 * counts as the display's outer edge. The functions keep no state: callers pass the current
 * displays, and the dock kind decides the side, left for the schedule and right for the to-dos.
 */
#include "docks/EdgeDockGeometry.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace EdgeDockKinds {

QString rawValue(EdgeDockKind kind)
{
    return kind == EdgeDockKind::todos ? u"todos"_s : u"schedule"_s;
}

std::optional<EdgeDockKind> fromRawValue(const QString &raw)
{
    if (raw == u"todos"_s)
        return EdgeDockKind::todos;
    if (raw == u"schedule"_s)
        return EdgeDockKind::schedule;
    return std::nullopt;
}

EdgeDockEdge edgeOf(EdgeDockKind kind)
{
    return kind == EdgeDockKind::todos ? EdgeDockEdge::right : EdgeDockEdge::left;
}

} // namespace EdgeDockKinds

namespace EdgeDockGeometry {

PanelRect revealedFrame(EdgeDockKind kind, const PanelScreen &screen)
{
    const PanelRect &f = screen.frame;
    const double width = panelWidth(kind);
    const double x = kind == EdgeDockKind::schedule ? f.minX() : f.maxX() - width;
    const double top = std::min(f.maxY(), screen.visibleFrame.maxY());
    // The height is counted from the frame's bottom, not the visible frame's, and is at least 240
    // points, so on a very low display the panel may reach above the visible top.
    return { x, f.minY(), width, std::max(minimumHeight, top - f.minY()) };
}

PanelRect hiddenFrame(EdgeDockKind kind, const PanelRect &frame)
{
    const double shift = frame.width + slideDistanceExtra;
    PanelRect moved = frame;
    moved.x += kind == EdgeDockKind::schedule ? -shift : shift;
    return moved;
}

std::optional<int> screenContaining(const std::vector<PanelScreen> &screens, PanelPoint p)
{
    for (size_t i = 0; i < screens.size(); ++i) {
        if (contains(screens[i].frame, p))
            return int(i);
    }
    return std::nullopt;
}

bool isOuterEdge(EdgeDockKind kind, const PanelScreen &screen, PanelPoint p, const std::vector<PanelScreen> &screens)
{
    const PanelRect &f = screen.frame;
    if (p.y < f.minY() || p.y > screen.visibleFrame.maxY())
        return false;
    PanelPoint beyond;
    if (kind == EdgeDockKind::schedule) {
        if (p.x > f.minX() + edgeZone)
            return false;
        beyond = { f.minX() - beyondEdge, p.y };
    } else {
        if (p.x < f.maxX() - edgeZone)
            return false;
        beyond = { f.maxX() + beyondEdge, p.y };
    }
    // Probing past the border rules out edges shared by two displays. For the to-do dock on a
    // frame from 0 to 1440, the zone starts at 1438 and the probe lands at 1444; a neighbour
    // starting at 1440 contains it, so the answer is false.
    return !screenContaining(screens, beyond);
}

} // namespace EdgeDockGeometry
