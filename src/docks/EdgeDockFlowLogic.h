// Left-to-right placement of small controls that wraps onto further lines, like words.
#pragma once

#include "platform/screens/PanelGeometry.h"

#include <limits>
#include <optional>
#include <vector>

namespace EdgeDockFlowLogic {

struct Line {
    std::vector<int> indices;
    double width = 0;
    double height = 0;
};

/// Breaks children of these ideal sizes into lines no wider than `maxWidth`; a child wider than
/// it stands alone. A child that fits exactly stays on the line.
[[nodiscard]] std::vector<Line> breakLines(const std::vector<PanelSize> &sizes, double maxWidth, double spacing);
/// The size the flow needs for a proposed width (none: unbounded).
[[nodiscard]] PanelSize sizeThatFits(
    const std::vector<PanelSize> &sizes, std::optional<double> proposedWidth, double spacing, double lineSpacing);
/// Each child's top-left corner (y down from the top of `width`-wide bounds at 0, 0), centred in its line.
[[nodiscard]] std::vector<PanelPoint> place(
    const std::vector<PanelSize> &sizes, double width, double spacing, double lineSpacing);

} // namespace EdgeDockFlowLogic
