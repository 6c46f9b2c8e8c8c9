/*
 * Works out where a panel goes beside the pointer and limits how often it is resized. Placement
 * reckons with the visible content, which is the frame less its inset on each side, and takes the
 * inset off again only in the returned origin. The sizer keeps the newest requested size until one
 * scheduled apply() passes it on.
 */
#include "bubble/BubblePlacement.h"

#include <algorithm>
#include <cmath>

namespace BubblePlacement {

PanelPoint anchorFor(PanelPoint mouseUp)
{
    return { mouseUp.x + 10, mouseUp.y - 6 };
}

PanelPoint origin(PanelSize frameSize, double inset, PanelPoint anchor, PanelPoint mouse,
    const std::vector<PanelScreen> &screens, std::optional<int> mainScreen)
{
    const double w = frameSize.width - 2 * inset;
    const double h = frameSize.height - 2 * inset;
    const PanelScreen *screen = nullptr;
    for (const PanelScreen &candidate : screens) {
        if (candidate.frame.containsPointer(anchor)) {
            screen = &candidate;
            break;
        }
    }
    if (!screen && mainScreen && *mainScreen >= 0 && *mainScreen < int(screens.size()))
        screen = &screens[size_t(*mainScreen)];
    if (!screen)
        return { anchor.x - inset, anchor.y - h - inset };
    const PanelRect &vf = screen->visibleFrame;
    double x = anchor.x;
    // Flips to the pointer's left: with a right edge of 1920, w 300 and the mouse at 1800, 1810 +
    // 300 passes 1912, so x becomes 1490.
    if (x + w > vf.maxX() - edgeMargin)
        x = mouse.x - 10 - w;
    x = std::max(x, vf.minX() + edgeMargin);
    // Runs after the left clamp, so content too wide for the screen keeps its right margin and
    // overruns on the left.
    x = std::min(x, vf.maxX() - w - edgeMargin);
    double y = anchor.y;
    // y is the content's top edge, so the flip leaves its bottom 24 above the pointer.
    if (y - h < vf.minY() + edgeMargin)
        y = mouse.y + 24 + h;
    y = std::max(y, vf.minY() + edgeMargin + h);
    y = std::min(y, vf.maxY() - edgeMargin);
    return { x - inset, y - h - inset };
}

} // namespace BubblePlacement

PanelSizer::PanelSizer(Scheduler scheduler, Resize resize)
    : m_scheduler(std::move(scheduler))
    , m_resize(std::move(resize))
{
}

void PanelSizer::request(PanelSize size)
{
    // Written as negations so that NaN is refused too.
    if (!(size.width > 1) || !(size.height > 1))
        return;
    m_pending = size;
    if (m_scheduled)
        return;
    m_scheduled = true;
    std::weak_ptr<bool> alive = m_alive;
    m_scheduler([this, alive] {
        // The sizer may be destroyed before the scheduled turn; the expired token then makes this
        // a no-op.
        if (alive.lock())
            apply();
    });
}

void PanelSizer::apply()
{
    m_scheduled = false;
    if (!m_pending)
        return;
    const PanelSize size = *m_pending;
    if (std::abs(size.width - m_last.width) < 0.5 && std::abs(size.height - m_last.height) < 0.5)
        return;
    // A failed resize leaves m_last alone, so the same size can be tried again.
    if (!m_resize || !m_resize(size))
        return;
    m_last = size;
    if (onApplied)
        onApplied();
}

void PanelSizer::reset()
{
    m_last = {};
    // An apply() already scheduled then finds nothing pending and returns.
    m_pending.reset();
}
