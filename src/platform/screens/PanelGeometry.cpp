/*
 * Computes panel positions and sizes by plain arithmetic on the values passed in, and keeps no
 * state between calls. Opening at a saved anchor and dragging both work out a proposed origin and
 * hand it to clampedOrigin, so the two obey the same screen limits. The compact, resized and
 * restored frames apply limits of their own and start from the top edge, because a window grows
 * downward while its origin is at the bottom. The text functions write points and rectangles in a
 * form their readers accept again, with zero values standing for unreadable text.
 */
#include "platform/screens/PanelGeometry.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

bool PanelRect::containsPointer(PanelPoint p) const
{
    // Half-open on both axes, so a point on the edge shared by two adjoining screens belongs to
    // just one: with frames 0 to 1920 and 1920 to 3840, x = 1920 is on the second.
    return p.x >= minX() && p.x < maxX() && p.y > minY() && p.y <= maxY();
}

namespace PanelPlacementLogic {

std::optional<int> targetScreen(const std::vector<PanelScreen> &screens, std::optional<int> keyWindowScreen,
    PanelPoint pointer, std::optional<int> mainScreen)
{
    if (keyWindowScreen)
        return keyWindowScreen;
    for (int i = 0; i < int(screens.size()); ++i) {
        if (screens[size_t(i)].frame.containsPointer(pointer))
            return i;
    }
    return mainScreen;
}

std::optional<int> screenContaining(const std::vector<PanelScreen> &screens, PanelPoint p, std::optional<int> fallback)
{
    for (int i = 0; i < int(screens.size()); ++i) {
        if (screens[size_t(i)].frame.containsPointer(p))
            return i;
    }
    return fallback;
}

PanelPoint centeredOrigin(const PanelScreen *screen, const PanelScreen *mainScreen, double width, double height)
{
    const PanelRect r = screen ? screen->visibleFrame : mainScreen ? mainScreen->visibleFrame : PanelRect {};
    return { r.minX() + (r.width - width) / 2, r.minY() + (r.height - height) / 2 };
}

PanelPoint clampedOrigin(PanelPoint origin, PanelSize size, const PanelScreen *screen)
{
    if (!screen)
        return origin;
    // Only the inner rectangle has to stay visible; the 48-point border may hang over the screen
    // edge. A 696 by 146 panel is held by its inner 600 by 50.
    const double iw = size.width - 2 * innerInset;
    const double ih = size.height - 2 * innerInset;
    if (iw <= 0 || ih <= 0)
        return origin;
    const PanelRect &v = screen->visibleFrame;
    const double hx = v.maxX() - iw;
    // Normally lx is the visible left edge. When the inner rectangle is wider than the screen, hx
    // lies further left and becomes both limits: 600 in a visible 0 to 500 gives -100, so the
    // right edges meet.
    const double lx = std::min(v.minX(), hx);
    const double innerLeft = std::min(hx, std::max(origin.x + innerInset, lx));
    const double hy = v.maxY() - ih;
    const double ly = std::min(v.minY(), hy);
    const double innerBottom = std::min(hy, std::max(origin.y + innerInset, ly));
    // Converts the inner corner back to the frame's origin. On a visible 0 to 1920 with a 696-wide
    // panel, x = 1500 gives inner 1548, limited to 1320, so 1272 is returned.
    return { innerLeft - innerInset, innerBottom - innerInset };
}

PanelRect compactFrame(const PanelRect &current, SearchBarSize barSize, double height, const PanelScreen *screen)
{
    const double w = SearchBarSizes::panelWidth(barSize);
    PanelRect r { current.midX() - w / 2, current.maxY() - height, w, height };
    // The height is not reduced, so the top edge rises by the same amount as the bottom.
    if (screen && r.y < screen->visibleFrame.minY())
        r.y = screen->visibleFrame.minY();
    return r;
}

PanelPoint openingOrigin(std::optional<PanelPoint> savedAnchor, SearchBarSize barSize, const PanelScreen *target,
    const PanelScreen *mainScreen)
{
    const double w = SearchBarSizes::panelWidth(barSize);
    const double h = SearchBarSizes::compactPanelHeight;
    // pointFromString also gives (0, 0) for unreadable text, so such an anchor leads to centring.
    if (!savedAnchor || *savedAnchor == PanelPoint {})
        return centeredOrigin(target, mainScreen, w, h);
    // Reverses anchorOf: anchor (960, 800) with a 696 by 146 panel proposes (612, 654).
    return clampedOrigin({ savedAnchor->x - w / 2, savedAnchor->y - h }, { w, h }, target);
}

PanelPoint anchorOf(const PanelRect &frame)
{
    return { frame.midX(), frame.maxY() };
}

bool isSavableChatFrame(const PanelRect &frame)
{
    return frame.width >= ChatPanelFrame::minimumWidth && frame.height >= ChatPanelFrame::minimumHeight;
}

PanelPoint draggedOrigin(PanelPoint pointer, PanelPoint startPointer, PanelPoint startTopLeft, PanelSize size,
    const PanelScreen *screenUnderPointer)
{
    // Measured from the start of the drag, not from the last step, so clamping one step does not
    // shift the next.
    const PanelPoint proposed { startTopLeft.x + (pointer.x - startPointer.x),
        startTopLeft.y + (pointer.y - startPointer.y) - size.height };
    return clampedOrigin(proposed, size, screenUnderPointer);
}

PanelRect resizedFrame(const PanelRect &startFrame, PanelPoint startPointer, PanelPoint pointer, bool isInChatMode,
    const PanelScreen *screen)
{
    const double dx = pointer.x - startPointer.x;
    const double dy = pointer.y - startPointer.y;
    const double minHeight = isInChatMode ? 400 : 160;
    double width = std::max(startFrame.width + dx, 300.0);
    // With y upward, a pointer moving down makes dy negative and the panel taller.
    double height = std::max(startFrame.height - dy, minHeight);
    const double x = startFrame.x;
    double y = startFrame.maxY() - height;
    if (screen) {
        const PanelRect &v = screen->visibleFrame;
        // Cut after the minimum was applied, so the screen edge wins: x = 1700 on a screen ending
        // at 1920 leaves 220.
        width = std::min(width, v.maxX() - x);
        if (y < v.minY()) {
            height -= v.minY() - y;
            y = v.minY();
        }
    }
    return { x, y, width, height };
}

namespace {

QString number(double v)
{
    // 17 significant digits are enough to read the same finite double back.
    return QString::number(v, 'g', 17);
}

std::optional<std::vector<double>> numbersIn(const QString &text, const QRegularExpression &shape)
{
    const QRegularExpressionMatch m = shape.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    std::vector<double> out;
    for (int i = 1; i <= shape.captureCount(); ++i) {
        bool ok = false;
        const double v = m.captured(i).toDouble(&ok);
        if (!ok)
            return std::nullopt;
        out.push_back(v);
    }
    return out;
}

// Has exactly one capturing group, because numbersIn takes each group of the whole shape as one
// number.
const QString numberPattern = u"\\s*([-+]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][-+]?\\d+)?|[-+]?inf|nan)\\s*"_s;

} // namespace

QString pointString(PanelPoint p)
{
    return u"{"_s + number(p.x) + u", "_s + number(p.y) + u"}"_s;
}

QString rectString(const PanelRect &r)
{
    return u"{{"_s + number(r.x) + u", "_s + number(r.y) + u"}, {"_s + number(r.width) + u", "_s + number(r.height)
        + u"}}"_s;
}

PanelPoint pointFromString(const QString &text)
{
    static const QRegularExpression shape(u"^\\s*\\{"_s + numberPattern + u","_s + numberPattern + u"\\}\\s*$"_s);
    const auto n = numbersIn(text, shape);
    return n ? PanelPoint { (*n)[0], (*n)[1] } : PanelPoint {};
}

PanelRect rectFromString(const QString &text)
{
    static const QRegularExpression shape(u"^\\s*\\{\\s*\\{"_s + numberPattern + u","_s + numberPattern
        + u"\\}\\s*,\\s*\\{"_s + numberPattern + u","_s + numberPattern + u"\\}\\s*\\}\\s*$"_s);
    const auto n = numbersIn(text, shape);
    return n ? PanelRect { (*n)[0], (*n)[1], (*n)[2], (*n)[3] } : PanelRect {};
}

} // namespace PanelPlacementLogic

namespace ChatPanelFrame {

std::optional<PanelRect> restored(const PanelRect &saved, const std::optional<PanelRect> &screenVisibleFrame)
{
    // Must come before the size test: NaN compares false with 0 and would pass it.
    for (const double v : { saved.x, saved.y, saved.width, saved.height }) {
        if (!std::isfinite(v))
            return std::nullopt;
    }
    if (saved.width <= 0 || saved.height <= 0)
        return std::nullopt;
    double width = saved.width <= minimumWidth ? minimumWidth : saved.width;
    double height = saved.height <= minimumHeight ? minimumHeight : saved.height;
    if (screenVisibleFrame) {
        // The screen limit comes last and may undercut the minimum: a saved height of 200 becomes
        // 400, then 380 on a visible height of 380.
        width = std::min(screenVisibleFrame->width, width);
        height = std::min(screenVisibleFrame->height, height);
    }
    return PanelRect { saved.x, saved.maxY() - height, width, height };
}

} // namespace ChatPanelFrame
