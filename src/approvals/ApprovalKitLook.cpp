/*
 * Maps the states of the approval kit's controls and status card to colours, sizes, opacities and
 * key names. The functions keep no state: results follow from the arguments, fixed numbers and the
 * shared palette. Callers first turn a name into an enum value with the parsers at the end, then
 * ask for the look of that value.
 */
#include "approvals/ApprovalKitLook.h"

#include "approvals/ApprovalButtonLook.h"

#include <QCoreApplication>

using namespace Qt::StringLiterals;

namespace {

QColor kitWhite(double opacity)
{
    return QColor::fromRgbF(1, 1, 1, float(opacity));
}
// The platform's standard colours as a dark surface shows them (as the button style draws them).
QColor kitRed(double opacity)
{
    // The float divisor matters: 69 / 255 in integers would be 0.
    return QColor::fromRgbF(1, 69 / 255.f, 58 / 255.f, float(opacity));
}
QColor kitOrange(double opacity)
{
    return QColor::fromRgbF(1, 159 / 255.f, 10 / 255.f, float(opacity));
}
QColor kitGreen(double opacity)
{
    return QColor::fromRgbF(48 / 255.f, 209 / 255.f, 88 / 255.f, float(opacity));
}

} // namespace

namespace ApprovalKitLook {

MarkGeometry markGeometry(const MarkSource &source, double size)
{
    // For a size of 36, a symbol gets 18, the GmailLogo asset 23.76 and any other asset 20.88; the
    // tile radius is 11.52 in each case.
    double content = size * 0.5;
    if (source.kind == MarkSource::Kind::asset)
        content = size * (source.name == u"GmailLogo"_s ? 0.66 : 0.58);
    return { content, size * 0.32 };
}

IconButtonLook iconButton(bool enabled, bool hovering)
{
    // Tested before hovering, so a disabled button under the pointer stays dim. Its fill is white
    // at zero opacity, the same hue as the hover fill, so a blend between the two changes only the
    // alpha.
    if (!enabled)
        return { kitWhite(0.2), kitWhite(0) };
    if (hovering)
        return { kitWhite(0.78), kitWhite(0.085) };
    return { kitWhite(0.4), kitWhite(0) };
}

double iconButtonScale(bool pressed, bool reduceMotion)
{
    return pressed && !reduceMotion ? 0.92 : 1.0;
}

SurfaceLook fieldSurface(bool invalid)
{
    if (invalid)
        return { kitRed(0.055), kitRed(0.46) };
    return { ApprovalPalette::fieldFill(), ApprovalPalette::fieldStroke() };
}

SurfaceLook chipSurface(bool hovering, bool enabled)
{
    // Only the fill reacts to the state; the border is the same for idle, hovered and disabled
    // chips.
    return { hovering && enabled ? ApprovalPalette::chipHoverFill() : ApprovalPalette::fieldFill(),
        ApprovalPalette::fieldStroke() };
}

double chipOpacity(Chip chip, bool enabled)
{
    if (enabled)
        return 1.0;
    return chip == Chip::menu ? 0.6 : 0.5;
}

double chipTitleMaxWidth(Chip chip)
{
    return chip == Chip::menu ? 150 : 190;
}

QColor chipTitleColor(bool setOrEmphasized)
{
    return setOrEmphasized ? ApprovalPalette::textPrimary() : ApprovalPalette::textSecondary();
}

QColor titleFieldColor(bool invalid)
{
    return invalid ? ApprovalPalette::dangerTint() : ApprovalPalette::textPrimary();
}

int titleFieldMaxLines(bool wraps)
{
    return wraps ? 3 : 1;
}

QString labelText(const QString &text)
{
    // The conversion ignores the system's locale and can lengthen the text: "ß" becomes "SS".
    return text.toUpper();
}

QColor labelColor(const QColor &tint)
{
    // An invalid colour means no tint was given. A fully transparent one is still valid and is
    // used as it is.
    return tint.isValid() ? tint : kitWhite(0.38);
}

GlyphLook glyph(Glyph glyph)
{
    // There is no default case, so a compiler can warn when a new glyph is not handled. `symbol`
    // leaves the switch for the neutral look below; `working` gets no symbol, a font size of 0 and
    // an invalid colour, as no glyph text is drawn for it.
    switch (glyph) {
    case Glyph::working:
        return { QString(), 0, false, QColor(), ApprovalPalette::tileFill(), ApprovalPalette::tileStroke() };
    case Glyph::success:
        return { u"checkmark"_s, 15, true, ApprovalPalette::successTint(), kitGreen(0.13), kitGreen(0.24) };
    case Glyph::failure:
        return { u"exclamationmark.triangle.fill"_s, 14, false, ApprovalPalette::warningTint(), kitOrange(0.12),
            kitOrange(0.24) };
    case Glyph::symbol:
        break;
    }
    return { QString(), 15, false, kitWhite(0.68), ApprovalPalette::tileFill(), ApprovalPalette::tileStroke() };
}

double footnoteIndent(Layout layout)
{
    // 48 in the transient layout, 0 in the standing one.
    return layout == Layout::transient ? 36 + 12 : 0;
}

// Matches exactly, case included. An unknown name gives nullopt rather than a default, leaving the
// choice of fallback to the caller.
std::optional<Glyph> glyphNamed(const QString &name)
{
    if (name == u"symbol"_s)
        return Glyph::symbol;
    if (name == u"working"_s)
        return Glyph::working;
    if (name == u"success"_s)
        return Glyph::success;
    if (name == u"failure"_s)
        return Glyph::failure;
    return std::nullopt;
}

std::optional<Layout> layoutNamed(const QString &name)
{
    if (name == u"transient"_s)
        return Layout::transient;
    if (name == u"standing"_s)
        return Layout::standing;
    return std::nullopt;
}

ActionKey actionKeyNamed(const QString &name)
{
    if (name == u"confirm"_s)
        return ActionKey::confirm;
    if (name == u"cancel"_s)
        return ActionKey::cancel;
    // Reached by "none" and by unknown names alike; the caller cannot tell them apart.
    return ActionKey::none;
}

QString actionKeySequence(ActionKey key)
{
    switch (key) {
    case ActionKey::confirm:
        return u"Return"_s;
    case ActionKey::cancel:
        return u"Escape"_s;
    case ActionKey::none:
        break;
    }
    return QString();
}

QString shortcutHintText()
{
    // The context and the source text together form the key of the translation, so changing either
    // one loses existing translations.
    return QCoreApplication::translate("ApprovalShortcutHint", "Ctrl+↵");
}

} // namespace ApprovalKitLook
