// The to-do dock's control kit rules: its white-at-an-opacity palette, the looks of pills, tabs
// and the round button by state, the row chrome and disclosure, and the gutter glyphs' choices.
#pragma once

#include "integrations/linear/LinearClientLogic.h"

#include <QtCore/QString>
#include <QtGui/QColor>

#include <array>
#include <optional>

/// The kit's fourteen shared colours; each is white at one opacity (two carry 6.5%).
namespace TodoDockKitPalette {

[[nodiscard]] QColor emptyTitle(); ///< 93%
[[nodiscard]] QColor groupTitle(); ///< 86%
[[nodiscard]] QColor pillInk(); ///< 74%
[[nodiscard]] QColor emptyMessage(); ///< 48%
[[nodiscard]] QColor stateMuted(); ///< 42%: backlog ring, canceled disc
[[nodiscard]] QColor faint(); ///< 32%: counts, dots, chevrons, empty icon, "no priority" dashes
[[nodiscard]] QColor pillHoverFill(); ///< 12%
[[nodiscard]] QColor pillBorder(); ///< 8.5%
[[nodiscard]] QColor groupBorder(); ///< 8%
[[nodiscard]] QColor pillFill(); ///< 6.5%: pill at rest, tab under the pointer
[[nodiscard]] QColor rowDivider(); ///< 6.5%
[[nodiscard]] QColor rowHover(); ///< 5%
[[nodiscard]] QColor groupFill(); ///< 4.5%
[[nodiscard]] QColor rowOpen(); ///< 3.5%

} // namespace TodoDockKitPalette

namespace TodoDockKit {

enum class PillRole { normal, primary, destructive };

/// How a pill face is drawn: ink, fill and border colours and whether the text is semibold.
struct PillLook {
    QColor ink;
    QColor fill;
    QColor stroke;
    bool semibold = false;
    friend bool operator==(const PillLook &, const PillLook &) = default;
};

/// A pill button; `hovering` counts only while the button is enabled.
[[nodiscard]] PillLook pillButton(PillRole role, bool hovering, bool enabled, const QColor &accent);
/// The face of a pull-down pill menu.
[[nodiscard]] PillLook pillMenu(bool hovering);
/// A lens tab.
[[nodiscard]] PillLook filterTab(bool selected, bool hovering);
/// The round button: symbol ink and circle fill (its border is always white 10%).
[[nodiscard]] PillLook roundButton(bool hovering);

/// The fill behind a row: hover wins over open; none (transparent) otherwise.
[[nodiscard]] QColor rowChromeFill(bool hovering, bool isOpen);
/// The disclosure chevron is drawn only while the row is open or hovered.
[[nodiscard]] double disclosureOpacity(bool isOpen, bool visible);
/// A group title shows its count only from 1 on.
[[nodiscard]] bool showsCount(std::optional<int> count);

/// Up to two upper-cased first letters of the space-separated words of `name`.
[[nodiscard]] QString initials(const QString &name);

/// How a Linear workflow state type is drawn.
enum class LinearGlyph { backlog, started, completed, canceled, plain };
/// Matching ignores case; other types and nothing give the plain ring.
[[nodiscard]] LinearGlyph linearGlyph(const std::optional<QString> &stateType);
[[nodiscard]] QString linearGlyphName(LinearGlyph glyph);

/// How a priority is drawn: the urgent badge, three bars (opacity of each, shortest first), or
/// the three "no priority" dashes.
struct PriorityGlyph {
    enum class Kind { urgent, bars, dashes };
    Kind kind = Kind::dashes;
    std::array<double, 3> barOpacities { 0, 0, 0 };
    friend bool operator==(const PriorityGlyph &, const PriorityGlyph &) = default;
};
[[nodiscard]] PriorityGlyph priorityGlyph(std::optional<LinearClientLogic::Priority> priority);

} // namespace TodoDockKit
