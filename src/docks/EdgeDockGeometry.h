// The docks' geometry in global y-up points: the panel's revealed frame and column, the outer-edge
// zones that reveal a dock and the keep-open margin.
#pragma once

#include "docks/EdgeDockKind.h"

#include "platform/screens/PanelGeometry.h"

#include <optional>
#include <vector>

namespace EdgeDockGeometry {

inline constexpr double gap = 10;
inline constexpr double innerMargin = 64;
inline constexpr double minimumHeight = 240;
inline constexpr double edgeZone = 2;
inline constexpr double beyondEdge = 4;
inline constexpr double keepOpenMargin = 16;
inline constexpr double slideDistanceExtra = 24;

[[nodiscard]] double columnWidth(EdgeDockKind kind);
[[nodiscard]] double panelWidth(EdgeDockKind kind);
/// The panel's frame when shown on `screen`: from the display's bottom to the top of its visible frame.
[[nodiscard]] PanelRect revealedFrame(EdgeDockKind kind, const PanelScreen &screen);
/// The column inside a panel frame (10 from the edge side, 10 from top and bottom).
[[nodiscard]] PanelRect columnRect(EdgeDockKind kind, const PanelRect &panelFrame);
/// The frame moved beyond the display edge by its width + 24.
[[nodiscard]] PanelRect hiddenFrame(EdgeDockKind kind, const PanelRect &frame);

/// Closed rectangle test (edges included).
[[nodiscard]] inline bool contains(const PanelRect &r, PanelPoint p)
{
    return p.x >= r.x && p.x <= r.x + r.width && p.y >= r.y && p.y <= r.y + r.height;
}
[[nodiscard]] inline PanelRect grown(const PanelRect &r, double by)
{
    return { r.x - by, r.y - by, r.width + 2 * by, r.height + 2 * by };
}

/// The first screen whose frame contains `p`.
[[nodiscard]] std::optional<int> screenContaining(const std::vector<PanelScreen> &screens, PanelPoint p);
/// Whether `p` is at the dock's outer edge of `screen`: within 2 points of it, between the frame's
/// bottom and the visible frame's top, with no display 4 points beyond it.
[[nodiscard]] bool isOuterEdge(
    EdgeDockKind kind, const PanelScreen &screen, PanelPoint p, const std::vector<PanelScreen> &screens);

} // namespace EdgeDockGeometry
