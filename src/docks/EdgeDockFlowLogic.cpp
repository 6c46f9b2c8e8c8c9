/*
 * Groups children into lines greedily, then measures or positions those lines. sizeThatFits() and
 * place() both go through breakLines(), so the measured height matches the placement when both get
 * the same width and spacings.
 */
#include "docks/EdgeDockFlowLogic.h"

#include <algorithm>
#include <cmath>

namespace EdgeDockFlowLogic {

std::vector<Line> breakLines(const std::vector<PanelSize> &sizes, double maxWidth, double spacing)
{
    std::vector<Line> lines;
    Line current;
    for (size_t i = 0; i < sizes.size(); ++i) {
        const PanelSize s = sizes[i];
        // The empty check lets an over-wide child open a line, so no line is ever stored empty.
        // With widths 40, 50 and 30, spacing 10 and limit 100, the first two take 40 + 10 + 50 =
        // 100 and stay; the third would make 140 and wraps.
        if (!current.indices.empty() && current.width + spacing + s.width > maxWidth) {
            lines.push_back(std::move(current));
            current = Line { { int(i) }, s.width, s.height };
            continue;
        }
        current.width += current.indices.empty() ? s.width : spacing + s.width;
        current.height = std::max(current.height, s.height);
        current.indices.push_back(int(i));
    }
    if (!current.indices.empty())
        lines.push_back(std::move(current));
    return lines;
}

PanelSize sizeThatFits(
    const std::vector<PanelSize> &sizes, std::optional<double> proposedWidth, double spacing, double lineSpacing)
{
    const double w = proposedWidth.value_or(std::numeric_limits<double>::infinity());
    const auto lines = breakLines(sizes, w, spacing);
    if (lines.empty())
        return { 0, 0 };
    // Relies on the early return above: with no lines, size() - 1 would wrap round to a huge
    // unsigned value.
    double height = lineSpacing * double(lines.size() - 1);
    double widest = 0;
    for (const Line &line : lines) {
        height += line.height;
        widest = std::max(widest, line.width);
    }
    // A child wider than the proposal makes widest exceed it; the proposal is then reported and
    // the child sticks out.
    const double width = (!proposedWidth || !std::isfinite(*proposedWidth)) ? widest : std::min(*proposedWidth, widest);
    return { width, height };
}

std::vector<PanelPoint> place(const std::vector<PanelSize> &sizes, double width, double spacing, double lineSpacing)
{
    std::vector<PanelPoint> points(sizes.size());
    double y = 0;
    for (const Line &line : breakLines(sizes, width, spacing)) {
        double x = 0;
        for (const int i : line.indices) {
            const PanelSize s = sizes[size_t(i)];
            points[size_t(i)] = { x, y + (line.height - s.height) / 2 };
            x += s.width + spacing;
        }
        y += line.height + lineSpacing;
    }
    return points;
}

} // namespace EdgeDockFlowLogic
