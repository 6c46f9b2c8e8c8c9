/*
 * Tells a click from a window drag and remembers where the drag began; moving the window is left
 * to the caller.
 */
#include "panel/PanelDragLogic.h"

#include <algorithm>
#include <cmath>

void PanelDragHandleTracker::begin(PanelPoint pointer, PanelPoint windowTopLeft)
{
    m_pointerStart = pointer;
    m_topLeftStart = windowTopLeft;
    m_dragging = false;
    m_tracking = true;
}

bool PanelDragHandleTracker::track(PanelPoint pointer)
{
    if (!m_tracking)
        return false;
    if (!m_dragging) {
        // The larger axis distance counts: (3, 3) is still a click, (4, 0) starts a drag. Once
        // set, m_dragging holds until the next begin(), even if the pointer returns.
        const double moved = std::max(std::abs(pointer.x - m_pointerStart.x), std::abs(pointer.y - m_pointerStart.y));
        if (moved < dragThreshold)
            return false;
        m_dragging = true;
    }
    return true;
}

PanelDragHandleTracker::Release PanelDragHandleTracker::end()
{
    m_tracking = false;
    return m_dragging ? Release::moved : Release::click;
}

std::optional<PanelContentDrag::Grab> PanelContentDrag::change(
    PanelPoint pointer, bool dragHandleIsTracking, std::optional<PanelPoint> panelTopLeft)
{
    if (dragHandleIsTracking)
        return std::nullopt;
    if (m_grab)
        return m_grab;
    // Without a panel nothing is stored, so the next change tries again.
    if (panelTopLeft)
        m_grab = Grab { pointer, *panelTopLeft };
    return std::nullopt;
}

bool PanelContentDrag::end()
{
    const bool moved = m_grab.has_value();
    m_grab.reset();
    return moved;
}
