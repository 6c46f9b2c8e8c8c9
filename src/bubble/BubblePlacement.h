// Where the bubble and its card go beside the pointer, and how reported view sizes become panel
// sizes. Coordinates are global points with y growing upward (PanelScreens converts at the Qt edge).
#pragma once

#include "platform/screens/PanelGeometry.h"

#include <functional>
#include <optional>
#include <vector>

namespace BubblePlacement {

inline constexpr double bubbleInset = 34;
inline constexpr double resultInset = 40;
/// Space kept between the visible content and every edge of the visible frame.
inline constexpr double edgeMargin = 8;

/// The anchor of the content's top-left corner: the pointer moved 10 right and 6 down.
[[nodiscard]] PanelPoint anchorFor(PanelPoint mouseUp);

/// The panel origin (bottom-left of its frame) for a panel of `frameSize` with gutter `inset`,
/// placed at `anchor` next to the pointer `mouse` on the first screen holding the anchor, else
/// `mainScreen`; without any screen the content's top-left sits at the anchor.
[[nodiscard]] PanelPoint origin(PanelSize frameSize, double inset, PanelPoint anchor, PanelPoint mouse,
    const std::vector<PanelScreen> &screens, std::optional<int> mainScreen);

} // namespace BubblePlacement

/// @brief Coalesces the sizes a view reports into at most one resize per main-loop turn, and
/// none for changes under half a point in both directions.
class PanelSizer {
public:
    /// Runs `apply` in a later turn of the main loop.
    using Scheduler = std::function<void(std::function<void()> apply)>;
    /// Resizes the panel to a content size; false when the panel is gone.
    using Resize = std::function<bool(PanelSize)>;

    PanelSizer(Scheduler scheduler, Resize resize);

    /// Called after each resize (the controller re-places the panel).
    std::function<void()> onApplied;

    void request(PanelSize size);
    void apply();
    /// Forget the last applied size so that the next report always applies (a new card).
    void reset();

    [[nodiscard]] PanelSize last() const { return m_last; }
    [[nodiscard]] bool isScheduled() const { return m_scheduled; }

private:
    Scheduler m_scheduler;
    Resize m_resize;
    PanelSize m_last;
    std::optional<PanelSize> m_pending;
    bool m_scheduled = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
