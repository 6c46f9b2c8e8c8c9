// The two ways of moving the borderless panel: a drag on the content's background, and the
// empty-field handle that is a click target and a drag handle at once. Both move the window with
// PanelPlacementLogic::draggedOrigin.
#pragma once

#include "platform/screens/PanelGeometry.h"

#include <optional>

/// @brief A press on the empty-field handle: a click while it stays within 4 points, a window
/// move once it leaves them.
class PanelDragHandleTracker {
public:
    enum class Release { click, moved };
    inline static constexpr double dragThreshold = 4;

    /// The press: the pointer and the window's top-left corner ((0, 0) without a window).
    void begin(PanelPoint pointer, PanelPoint windowTopLeft);
    /// A dragged event; true when the window follows the pointer now (the threshold was reached,
    /// by this event or earlier).
    [[nodiscard]] bool track(PanelPoint pointer);
    /// The release: moved after a drag (post the moved notification), else a click.
    [[nodiscard]] Release end();

    [[nodiscard]] bool isTracking() const { return m_tracking; }
    [[nodiscard]] bool isDragging() const { return m_dragging; }
    [[nodiscard]] PanelPoint pointerStart() const { return m_pointerStart; }
    [[nodiscard]] PanelPoint topLeftStart() const { return m_topLeftStart; }

private:
    PanelPoint m_pointerStart;
    PanelPoint m_topLeftStart;
    bool m_dragging = false;
    bool m_tracking = false;
};

/// @brief A drag gesture on the panel's content (it starts after 4 points of movement).
class PanelContentDrag {
public:
    struct Grab {
        PanelPoint pointer;
        PanelPoint topLeft;
    };

    /// A change of the gesture. Ignored while a drag handle tracks the press; the first change
    /// takes up the panel (`panelTopLeft`, none without a panel) without moving it; later changes
    /// return the grab to move by.
    [[nodiscard]] std::optional<Grab> change(
        PanelPoint pointer, bool dragHandleIsTracking, std::optional<PanelPoint> panelTopLeft);
    /// The end of the gesture; true when a panel was moved (post the moved notification).
    [[nodiscard]] bool end();

    [[nodiscard]] bool hasGrab() const { return m_grab.has_value(); }

private:
    std::optional<Grab> m_grab;
};
