// The docks' accent colour, the fixed dock palette and the to-do note colours.
#pragma once

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

class Settings;

/// @brief The user's dock accent, stored by its raw value under "edgeDockAccent".
class EdgeDockAccent {
public:
    enum Value { amber, coral, rose, violet, blue, teal, green, graphite };

    constexpr EdgeDockAccent(Value value) // NOLINT: an accent is its value
        : m_value(value)
    {
    }
    [[nodiscard]] static const QList<EdgeDockAccent> &allCases();
    /// The case of exactly this raw value (case-sensitive).
    [[nodiscard]] static std::optional<EdgeDockAccent> fromRawValue(const QString &raw);
    /// The stored accent, read afresh: amber when absent or not a case.
    [[nodiscard]] static EdgeDockAccent current(const Settings &settings);
    [[nodiscard]] static EdgeDockAccent current();

    [[nodiscard]] QString rawValue() const;
    /// The picker's label ("Amber").
    [[nodiscard]] QString label() const;
    [[nodiscard]] QColor color() const;
    [[nodiscard]] Value value() const { return m_value; }

    friend bool operator==(EdgeDockAccent, EdgeDockAccent) = default;

private:
    Value m_value;
};

/// One stop of a vertical gradient.
struct EdgeDockGradientStop {
    double location;
    QColor color;
};

/// One timing curve: cubic control points and a duration.
struct EdgeDockEase {
    double x1, y1, x2, y2;
    int durationMs;
};

/// The fixed colours, eases and the overlay backdrop shared by the dock screens.
namespace EdgeDockPalette {

[[nodiscard]] QColor whiteOpacity(double opacity);

[[nodiscard]] QColor hairline();
[[nodiscard]] QColor restInk();
[[nodiscard]] QColor ring();
[[nodiscard]] QColor tertiaryText();
[[nodiscard]] QColor mutedText();
[[nodiscard]] QColor secondaryText();
[[nodiscard]] QColor hoverInk();
[[nodiscard]] QColor strongText();
[[nodiscard]] QColor primaryText();
[[nodiscard]] QColor danger();
[[nodiscard]] QColor green();
[[nodiscard]] QColor steel();
/// The warning red other dock screens name; the same colour as danger.
[[nodiscard]] QColor edgeDockWarningRed();

[[nodiscard]] EdgeDockEase quickEase();
[[nodiscard]] EdgeDockEase standardEase();
[[nodiscard]] EdgeDockEase slowEase();
/// Other dock screens' names for the eases: the content ease and the hover ease.
[[nodiscard]] EdgeDockEase edgeDockEase();
[[nodiscard]] EdgeDockEase edgeDockHoverEase();

[[nodiscard]] const QList<EdgeDockGradientStop> &backdrop();
/// The card's translucent fill (glass) and its solid stand-in (reduce transparency).
[[nodiscard]] const QList<EdgeDockGradientStop> &glassFill();

} // namespace EdgeDockPalette

/// The seven colours of to-do notes: "None" then six accent colours.
namespace EdgeDockNotePalette {

inline constexpr int count = 7;
/// The index folded into 0 to 6, negative indexes included, without overflow.
[[nodiscard]] int position(qint64 index);
[[nodiscard]] QString name(qint64 index);
[[nodiscard]] bool isTinted(qint64 index);
[[nodiscard]] QColor color(qint64 index);

} // namespace EdgeDockNotePalette
