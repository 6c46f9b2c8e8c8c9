// The approval kit's colours and the look of its text buttons, by role and state.
#pragma once

#include <QColor>
#include <QString>

#include <optional>

/// @brief The approval kit's fixed colours: white text and hairlines for a dark card.
namespace ApprovalPalette {

[[nodiscard]] QColor textPrimary();
[[nodiscard]] QColor textSecondary();
[[nodiscard]] QColor textTertiary();
[[nodiscard]] QColor hairline();
[[nodiscard]] QColor tileFill();
[[nodiscard]] QColor tileStroke();
[[nodiscard]] QColor fieldFill();
[[nodiscard]] QColor fieldStroke();
[[nodiscard]] QColor chipHoverFill();
[[nodiscard]] QColor selectedFill();
[[nodiscard]] QColor dangerTint();
[[nodiscard]] QColor warningTint();
[[nodiscard]] QColor successTint();

} // namespace ApprovalPalette

/// @brief The approval kit's text-button style: a role, a compact flag and an optional minimum width.
struct ApprovalButtonStyle {
    enum class Role { primary, secondary, warning, destructive, quiet };

    /// @brief The frame of the label.
    struct Metrics {
        double fontSize = 0; ///< points, semibold
        double horizontalPadding = 0; ///< left and right of the label
        double minHeight = 0;
        std::optional<double> minWidth;
        friend bool operator==(const Metrics &, const Metrics &) = default;
    };

    /// @brief Label colour, fill and inner border (0.5 wide); a transparent border is no border.
    struct Colors {
        QColor label;
        QColor fill;
        QColor border;
        friend bool operator==(const Colors &, const Colors &) = default;
    };

    Role role = Role::primary;
    bool compact = false;
    std::optional<double> minWidth;

    [[nodiscard]] Metrics metrics() const;
    /// The colours of `role`; a disabled button has one look whatever its role and hover state.
    [[nodiscard]] static Colors colors(Role role, bool enabled, bool hovering);
    /// 0.97 while pressed, unless reduce motion is on; else 1.
    [[nodiscard]] static double scale(bool pressed, bool reduceMotion);
    /// 0.78 while pressed, else 1.
    [[nodiscard]] static double opacity(bool pressed);

    /// "primary", "secondary", "warning", "destructive", "quiet".
    [[nodiscard]] static QString rawValue(Role role);
    [[nodiscard]] static std::optional<Role> roleNamed(const QString &name);

    /// The timing curve of both press and hover changes (control points (0.22, 1) and (0.36, 1)).
    static constexpr double curve[4] { 0.22, 1, 0.36, 1 };
    static constexpr int pressDurationMs = 140;
    static constexpr int hoverDurationMs = 180;
};
