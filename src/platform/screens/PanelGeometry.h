// Where the main panel goes: screens, centring, clamping, the compact frame, dragging, the corner
// resize and the restored chat frame. Every value is in global screen points with y growing
// upward and a rectangle's origin at its bottom-left corner; PanelScreens converts at the Qt edge.
#pragma once

#include "platform/screens/SearchBarSize.h"

#include <QString>

#include <optional>
#include <vector>

struct PanelPoint {
    double x = 0;
    double y = 0;
    friend bool operator==(const PanelPoint &, const PanelPoint &) = default;
};

struct PanelSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const PanelSize &, const PanelSize &) = default;
};

struct PanelRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    [[nodiscard]] double minX() const { return x; }
    [[nodiscard]] double maxX() const { return x + width; }
    [[nodiscard]] double minY() const { return y; }
    [[nodiscard]] double maxY() const { return y + height; }
    [[nodiscard]] double midX() const { return x + width / 2; }
    /// The pointer-in-rectangle test of an unflipped rectangle: the left and top edges belong to
    /// the rectangle, the right and bottom edges do not.
    [[nodiscard]] bool containsPointer(PanelPoint p) const;
    friend bool operator==(const PanelRect &, const PanelRect &) = default;
};

/// @brief One screen: its whole frame and the part left free of panels and docks.
struct PanelScreen {
    PanelRect frame;
    PanelRect visibleFrame;
};

namespace PanelPlacementLogic {

/// The inner rectangle of a panel is its frame inset by this much on every side.
inline constexpr double innerInset = 48;

/// The screen the user works on: the key window's screen, else the first screen under the
/// pointer, else the main screen. Indices refer to `screens`.
[[nodiscard]] std::optional<int> targetScreen(const std::vector<PanelScreen> &screens,
    std::optional<int> keyWindowScreen, PanelPoint pointer, std::optional<int> mainScreen);
/// The first screen whose frame contains `p`, else `fallback` (the target screen).
[[nodiscard]] std::optional<int> screenContaining(
    const std::vector<PanelScreen> &screens, PanelPoint p, std::optional<int> fallback);
/// The origin that centres a w × h window in the visible frame of `screen`, else of `mainScreen`,
/// else of the empty rectangle at (0, 0).
[[nodiscard]] PanelPoint centeredOrigin(
    const PanelScreen *screen, const PanelScreen *mainScreen, double width, double height);
/// Moves `origin` the shortest way so that the frame's inner rectangle lies in the visible frame;
/// an inner rectangle too wide or too tall keeps its right or top edge on the visible frame's.
/// Without a screen, or for a window of 96 points or less either way, `origin` is returned.
[[nodiscard]] PanelPoint clampedOrigin(PanelPoint origin, PanelSize size, const PanelScreen *screen);
/// The compact panel's frame for a content height: the width of `barSize`, the horizontal centre
/// and top edge of `current` kept, pushed up so its bottom stays on the visible frame.
[[nodiscard]] PanelRect compactFrame(
    const PanelRect &current, SearchBarSize barSize, double height, const PanelScreen *screen);
/// Where a compact panel opens: below the saved top-centre anchor, clamped to `target`; centred
/// on `target` when no anchor was saved (none, or the point (0, 0)).
[[nodiscard]] PanelPoint openingOrigin(std::optional<PanelPoint> savedAnchor, SearchBarSize barSize,
    const PanelScreen *target, const PanelScreen *mainScreen);
/// The anchor saved for a compact frame: its horizontal centre and top edge.
[[nodiscard]] PanelPoint anchorOf(const PanelRect &frame);
/// A chat frame is remembered only when it is at least 300 by 400 points.
[[nodiscard]] bool isSavableChatFrame(const PanelRect &frame);

/// The origin of a window that follows the pointer: its top-left corner `startTopLeft` moves by
/// the pointer's offset from `startPointer`, clamped to `screenUnderPointer`.
[[nodiscard]] PanelPoint draggedOrigin(PanelPoint pointer, PanelPoint startPointer, PanelPoint startTopLeft,
    PanelSize size, const PanelScreen *screenUnderPointer);

/// A corner resize step: the left and top edges of `startFrame` stay, the bottom-right corner
/// follows the pointer, at least 300 wide and 400 (chat mode) or 160 high, then cut to the right
/// and bottom edges of `screen`'s visible frame.
[[nodiscard]] PanelRect resizedFrame(const PanelRect &startFrame, PanelPoint startPointer, PanelPoint pointer,
    bool isInChatMode, const PanelScreen *screen);

/// The text form of a point, "{x, y}".
[[nodiscard]] QString pointString(PanelPoint p);
/// The text form of a rectangle, "{{x, y}, {w, h}}".
[[nodiscard]] QString rectString(const PanelRect &r);
/// Reads the text form of a point; anything else reads as (0, 0).
[[nodiscard]] PanelPoint pointFromString(const QString &text);
/// Reads the text form of a rectangle; anything else reads as the zero rectangle.
[[nodiscard]] PanelRect rectFromString(const QString &text);

} // namespace PanelPlacementLogic

namespace ChatPanelFrame {

inline constexpr double minimumWidth = 300;
inline constexpr double minimumHeight = 400;

/// A saved chat frame made usable now: at least the minimum size, at most `screenVisibleFrame`'s
/// size, the left and top edges kept. None for a non-finite value or a width or height of 0 or less.
[[nodiscard]] std::optional<PanelRect> restored(
    const PanelRect &saved, const std::optional<PanelRect> &screenVisibleFrame);

} // namespace ChatPanelFrame
