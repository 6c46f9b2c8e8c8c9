// The looks of the approval kit's small controls and of its status card: sizes, colours and
// states as pure functions, so the rules are tested here and the QML only draws them.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace ApprovalKitLook {

/// @brief What an approval mark shows: a named image of the application or a system symbol.
struct MarkSource {
    enum class Kind { asset, symbol };
    Kind kind = Kind::symbol;
    QString name;
    friend bool operator==(const MarkSource &, const MarkSource &) = default;
};

/// @brief The geometry of a mark of side `size`.
struct MarkGeometry {
    /// The side of the square the image is fitted into (assets), or the symbol's font size.
    double content = 0;
    double tileRadius = 0;
    friend bool operator==(const MarkGeometry &, const MarkGeometry &) = default;
};

[[nodiscard]] MarkGeometry markGeometry(const MarkSource &source, double size);

/// @brief Colour, fill and press scale of an icon-only button.
struct IconButtonLook {
    QColor label;
    QColor fill;
    friend bool operator==(const IconButtonLook &, const IconButtonLook &) = default;
};
/// Hovering shows only on an enabled button.
[[nodiscard]] IconButtonLook iconButton(bool enabled, bool hovering);
/// 0.92 while pressed, unless reduce motion is on.
[[nodiscard]] double iconButtonScale(bool pressed, bool reduceMotion);

/// @brief A fill and an inner border (0.5 wide).
struct SurfaceLook {
    QColor fill;
    QColor border;
    friend bool operator==(const SurfaceLook &, const SurfaceLook &) = default;
};
[[nodiscard]] SurfaceLook fieldSurface(bool invalid);
/// A chip shows its hover fill only while it is hovered and enabled.
[[nodiscard]] SurfaceLook chipSurface(bool hovering, bool enabled);

/// @brief The two chip kinds differ in their disabled opacity and where a long title is cut.
enum class Chip { menu, action };
[[nodiscard]] double chipOpacity(Chip chip, bool enabled);
/// The most width a chip's title takes before it is shortened.
[[nodiscard]] double chipTitleMaxWidth(Chip chip);
/// `textPrimary` for a set value or an emphasized action, else `textSecondary`.
[[nodiscard]] QColor chipTitleColor(bool setOrEmphasized);

[[nodiscard]] QColor titleFieldColor(bool invalid);
/// The lines a title field grows to: three when it wraps, else one.
[[nodiscard]] int titleFieldMaxLines(bool wraps);

/// The caption's text as shown: upper case.
[[nodiscard]] QString labelText(const QString &text);
/// `tint` when it is valid, else white at 0.38.
[[nodiscard]] QColor labelColor(const QColor &tint);

/// @brief The status card's glyph and layout cases.
enum class Glyph { symbol, working, success, failure };
enum class Layout { transient, standing };

/// @brief How a glyph's tile is drawn; `symbol` is empty for `working` (the orbit) and for a
/// `symbol` glyph, whose name the card gives.
struct GlyphLook {
    QString symbol;
    double fontSize = 0;
    /// True: bold; false: semibold.
    bool bold = false;
    QColor color;
    QColor fill;
    QColor border;
    friend bool operator==(const GlyphLook &, const GlyphLook &) = default;
};
[[nodiscard]] GlyphLook glyph(Glyph glyph);
/// The footnote starts under the text block in the transient layout (tile 36 + gap 12).
[[nodiscard]] double footnoteIndent(Layout layout);

/// "symbol", "working", "success", "failure"; an unknown name is none.
[[nodiscard]] std::optional<Glyph> glyphNamed(const QString &name);
/// "transient", "standing".
[[nodiscard]] std::optional<Layout> layoutNamed(const QString &name);

/// @brief The key an action of the status card is bound to.
enum class ActionKey { none, confirm, cancel };
/// "none", "confirm", "cancel"; an unknown name binds nothing.
[[nodiscard]] ActionKey actionKeyNamed(const QString &name);
/// The key sequence bound for `key` ("Return", "Escape"), empty for none.
[[nodiscard]] QString actionKeySequence(ActionKey key);

/// The shortcut hint's text: the key of the Ctrl-Return binding a card makes.
[[nodiscard]] QString shortcutHintText();

/// The press and hover timing of the kit's icon button (the glass curve).
inline constexpr double glassCurve[4] { 0.23, 1, 0.32, 1 };
inline constexpr int glassPressMs = 140;
inline constexpr int glassHoverMs = 320;
/// The chips' hover ease-out, also with reduce motion on.
inline constexpr int chipHoverMs = 120;

} // namespace ApprovalKitLook
