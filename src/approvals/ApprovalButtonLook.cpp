/*
 * Supplies the approval kit's colours and works out a text button's measures, colours, scale and
 * opacity from its role and state. The colours come from small helpers that fix a hue and take the
 * opacity. The palette functions return shared constants, while the button functions compute their
 * answer on each call and store nothing, so the caller keeps track of hovering and pressing. Role
 * names are converted in both directions through one table.
 */
#include "approvals/ApprovalButtonLook.h"

#include <array>

namespace {

// The platform's standard colours as a dark surface shows them.
QColor paletteWhite(double opacity)
{
    // The opacity must lie between 0 and 1: fromRgbF returns an invalid colour for an alpha
    // outside that range.
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
QColor black(double opacity)
{
    return QColor::fromRgbF(0, 0, 0, float(opacity));
}
QColor red(double opacity)
{
    // The f suffix forces a float division; with integers 69 / 255 would be 0.
    return QColor::fromRgbF(1, 69 / 255.f, 58 / 255.f, float(opacity));
}
QColor orange(double opacity)
{
    return QColor::fromRgbF(1, 159 / 255.f, 10 / 255.f, float(opacity));
}
QColor green(double opacity)
{
    return QColor::fromRgbF(48 / 255.f, 209 / 255.f, 88 / 255.f, float(opacity));
}

// Indexed by the numeric value of Role, so the order must match the enum. A role inserted in only
// one of the two would shift the names after it.
constexpr std::array roleNames { u"primary", u"secondary", u"warning", u"destructive", u"quiet" };

} // namespace

namespace ApprovalPalette {

// Each colour is made once, on first use (function-local statics are thread-safe).
#define APPROVAL_COLOUR(name, expr)                                                                                    \
    QColor name()                                                                                                      \
    {                                                                                                                  \
        static const QColor colour = expr;                                                                             \
        return colour;                                                                                                 \
    }

// As function-local statics these can also be called while other files' globals are being
// initialised, without depending on the order of that.
APPROVAL_COLOUR(textPrimary, paletteWhite(0.92))
APPROVAL_COLOUR(textSecondary, paletteWhite(0.56))
APPROVAL_COLOUR(textTertiary, paletteWhite(0.34))
APPROVAL_COLOUR(hairline, paletteWhite(0.085))
APPROVAL_COLOUR(tileFill, paletteWhite(0.065))
APPROVAL_COLOUR(tileStroke, paletteWhite(0.095))
APPROVAL_COLOUR(fieldFill, paletteWhite(0.055))
APPROVAL_COLOUR(fieldStroke, paletteWhite(0.1))
APPROVAL_COLOUR(chipHoverFill, paletteWhite(0.085))
APPROVAL_COLOUR(selectedFill, paletteWhite(0.13))
APPROVAL_COLOUR(dangerTint, red(0.84))
APPROVAL_COLOUR(warningTint, orange(0.82))
APPROVAL_COLOUR(successTint, green(0.76))

#undef APPROVAL_COLOUR

} // namespace ApprovalPalette

ApprovalButtonStyle::Metrics ApprovalButtonStyle::metrics() const
{
    if (compact) {
        // The values follow the field order of Metrics: font size 11, padding 9, minimum height
        // 26. The compact flag leaves minWidth as it is.
        return { 11, 9, 26, minWidth };
    }
    return { 12, 13, 30, minWidth };
}

ApprovalButtonStyle::Colors ApprovalButtonStyle::colors(Role role, bool enabled, bool hovering)
{
    if (!enabled) {
        return { paletteWhite(0.28), paletteWhite(0.035), ApprovalPalette::hairline() };
    }
    // In each role hovering changes only the opacity of the fill; label and border stay the same.
    switch (role) {
    case Role::primary:
        return { black(0.86), paletteWhite(hovering ? 0.96 : 0.88), paletteWhite(0.34) };
    case Role::secondary:
        return { ApprovalPalette::textSecondary(), paletteWhite(hovering ? 0.11 : 0.065), paletteWhite(0.105) };
    case Role::warning:
        return { black(0.86), orange(hovering ? 0.92 : 0.8), orange(0.42) };
    case Role::destructive:
        return { ApprovalPalette::dangerTint(), red(hovering ? 0.14 : 0.09), red(0.2) };
    case Role::quiet:
        // At rest the fill is white with opacity 0, so a fade to the hover fill changes only the
        // alpha. Qt::transparent is black with alpha 0 and would change the other channels too.
        return { ApprovalPalette::textSecondary(), paletteWhite(hovering ? 0.075 : 0), QColor(Qt::transparent) };
    }
    // Each role has returned by now. A Role cast from a number out of range would be undefined
    // behaviour here.
    Q_UNREACHABLE();
    return {};
}

double ApprovalButtonStyle::scale(bool pressed, bool reduceMotion)
{
    return pressed && !reduceMotion ? 0.97 : 1;
}

double ApprovalButtonStyle::opacity(bool pressed)
{
    // Independent of reduce motion: when scale() stays at 1 for that setting, this dimming still
    // shows the press.
    return pressed ? 0.78 : 1;
}

QString ApprovalButtonStyle::rawValue(Role role)
{
    // at() throws for a role beyond the table instead of reading past its end.
    return QString::fromUtf16(roleNames.at(size_t(role)));
}

std::optional<ApprovalButtonStyle::Role> ApprovalButtonStyle::roleNamed(const QString &name)
{
    for (size_t i = 0; i < roleNames.size(); ++i) {
        // The match is exact and case-sensitive: "quiet" gives Role::quiet, "Quiet" gives none.
        if (name == QStringView(roleNames[i])) {
            return Role(i);
        }
    }
    return std::nullopt;
}
