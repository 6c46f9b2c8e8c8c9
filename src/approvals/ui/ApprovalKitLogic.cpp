/*
 * Lets QML read the approval kit's palette and look rules through plain strings, flags and
 * numbers. Names are turned into enum values, passed to the matching ApprovalKitLook function, and
 * the result goes back as a single value or, for glyphs, as a map. Nothing is cached or logged.
 * Unknown names fall back quietly: to a symbol mark, an action chip, a symbol glyph, the transient
 * layout or no key.
 */
#include "approvals/ui/ApprovalKitLogic.h"

#include "approvals/ApprovalButtonLook.h"
#include "approvals/ApprovalKitLook.h"

#include <QJSEngine>
#include <QQmlEngine>

using namespace Qt::StringLiterals;
using namespace ApprovalKitLook;

namespace {

MarkSource markSourceOf(const QString &kind, const QString &name)
{
    // Only the exact word "asset" selects an image; any other kind is sized as a symbol, at half
    // the mark's side.
    return { kind == u"asset"_s ? MarkSource::Kind::asset : MarkSource::Kind::symbol, name };
}

Chip chipNamed(const QString &chip)
{
    // A misspelt "menu" gets the action chip's values: a title width of 190 instead of 150, and a
    // disabled opacity of 0.5 instead of 0.6.
    return chip == u"menu"_s ? Chip::menu : Chip::action;
}

} // namespace

ApprovalKitLogic *ApprovalKitLogic::create(QQmlEngine *, QJSEngine *)
{
    static ApprovalKitLogic *instance = new ApprovalKitLogic;
    // The static pointer outlives any single engine, so the object must not be left to an engine's
    // garbage collector.
    QJSEngine::setObjectOwnership(instance, QJSEngine::CppOwnership);
    return instance;
}

QColor ApprovalKitLogic::textPrimary() const { return ApprovalPalette::textPrimary(); }
QColor ApprovalKitLogic::textSecondary() const { return ApprovalPalette::textSecondary(); }
QColor ApprovalKitLogic::textTertiary() const { return ApprovalPalette::textTertiary(); }
QColor ApprovalKitLogic::hairline() const { return ApprovalPalette::hairline(); }
QColor ApprovalKitLogic::tileFill() const { return ApprovalPalette::tileFill(); }
QColor ApprovalKitLogic::tileStroke() const { return ApprovalPalette::tileStroke(); }
QColor ApprovalKitLogic::fieldFill() const { return ApprovalPalette::fieldFill(); }
QColor ApprovalKitLogic::fieldStroke() const { return ApprovalPalette::fieldStroke(); }
QColor ApprovalKitLogic::chipHoverFill() const { return ApprovalPalette::chipHoverFill(); }
QColor ApprovalKitLogic::selectedFill() const { return ApprovalPalette::selectedFill(); }
QColor ApprovalKitLogic::dangerTint() const { return ApprovalPalette::dangerTint(); }
QColor ApprovalKitLogic::warningTint() const { return ApprovalPalette::warningTint(); }
QColor ApprovalKitLogic::successTint() const { return ApprovalPalette::successTint(); }

QVariantList ApprovalKitLogic::glassCurve() const
{
    // The array needs its namespace because the method of the same name hides it here. The last
    // pair is the curve's end point, which QML expects after the two control points.
    return { ApprovalKitLook::glassCurve[0], ApprovalKitLook::glassCurve[1], ApprovalKitLook::glassCurve[2],
        ApprovalKitLook::glassCurve[3], 1.0, 1.0 };
}
int ApprovalKitLogic::glassPressDuration() const { return glassPressMs; }
int ApprovalKitLogic::glassHoverDuration() const { return glassHoverMs; }
int ApprovalKitLogic::chipHoverDuration() const { return chipHoverMs; }
QString ApprovalKitLogic::shortcutHint() const { return shortcutHintText(); }

double ApprovalKitLogic::markContentSize(const QString &kind, const QString &name, double size) const
{
    // For a size of 20, the GmailLogo asset gives 13.2, another asset 11.6 and a symbol 10.
    return markGeometry(markSourceOf(kind, name), size).content;
}

double ApprovalKitLogic::markTileRadius(double size) const
{
    // The radius depends on the size alone, so an empty source will do: 20 gives 6.4.
    return markGeometry({}, size).tileRadius;
}

QColor ApprovalKitLogic::iconButtonLabel(bool enabled, bool hovering) const
{
    return iconButton(enabled, hovering).label;
}

QColor ApprovalKitLogic::iconButtonFill(bool enabled, bool hovering) const
{
    return iconButton(enabled, hovering).fill;
}

double ApprovalKitLogic::iconButtonScale(bool pressed, bool reduceMotion) const
{
    // The namespace is essential: unqualified, the call would find this method and recurse without
    // end.
    return ApprovalKitLook::iconButtonScale(pressed, reduceMotion);
}

QColor ApprovalKitLogic::fieldSurfaceFill(bool invalid) const { return fieldSurface(invalid).fill; }
QColor ApprovalKitLogic::fieldSurfaceBorder(bool invalid) const { return fieldSurface(invalid).border; }

// A chip's border has no getter of its own; it is the same palette colour that fieldStroke
// returns.
QColor ApprovalKitLogic::chipSurfaceFill(bool hovering, bool enabled) const
{
    return chipSurface(hovering, enabled).fill;
}

double ApprovalKitLogic::chipOpacity(const QString &chip, bool enabled) const
{
    return ApprovalKitLook::chipOpacity(chipNamed(chip), enabled);
}

double ApprovalKitLogic::chipTitleMaxWidth(const QString &chip) const
{
    return ApprovalKitLook::chipTitleMaxWidth(chipNamed(chip));
}

QColor ApprovalKitLogic::chipTitleColor(bool setOrEmphasized) const
{
    return ApprovalKitLook::chipTitleColor(setOrEmphasized);
}

// These forwarders also need the qualified name, since each would otherwise call itself.
QColor ApprovalKitLogic::titleFieldColor(bool invalid) const { return ApprovalKitLook::titleFieldColor(invalid); }
int ApprovalKitLogic::titleFieldMaxLines(bool wraps) const { return ApprovalKitLook::titleFieldMaxLines(wraps); }
QString ApprovalKitLogic::labelText(const QString &text) const { return ApprovalKitLook::labelText(text); }
QColor ApprovalKitLogic::labelColor(const QVariant &tint) const
{
    // QML's null and undefined arrive as a null variant and become an invalid colour, which
    // labelColor replaces with white at 0.38. A value that does not convert to a colour ends the
    // same way.
    const QColor colour = tint.isNull() ? QColor() : tint.value<QColor>();
    return ApprovalKitLook::labelColor(colour);
}

QVariantMap ApprovalKitLogic::glyphLook(const QString &glyph, const QString &symbolName) const
{
    // An unknown glyph name is drawn as a symbol, so the card's own symbol name still shows.
    const Glyph kind = glyphNamed(glyph).value_or(Glyph::symbol);
    const GlyphLook look = ApprovalKitLook::glyph(kind);
    // `symbolName` counts only for the symbol glyph: "success" gives "checkmark" at 15, bold,
    // whatever name was passed. For "working" the symbol is empty, so the QML has to go by the
    // "working" flag.
    return { { u"working"_s, kind == Glyph::working },
        { u"symbol"_s, kind == Glyph::symbol ? symbolName : look.symbol }, { u"fontSize"_s, look.fontSize },
        { u"bold"_s, look.bold }, { u"color"_s, look.color }, { u"fill"_s, look.fill },
        { u"border"_s, look.border } };
}

double ApprovalKitLogic::footnoteIndent(const QString &layout) const
{
    // "standing" gives 0; "transient" and any unknown name give 48.
    return ApprovalKitLook::footnoteIndent(layoutNamed(layout).value_or(Layout::transient));
}

QString ApprovalKitLogic::actionKeySequence(const QString &key) const
{
    // "confirm" gives "Return" and "cancel" gives "Escape"; anything else passes through `none` to
    // an empty string.
    return ApprovalKitLook::actionKeySequence(actionKeyNamed(key));
}
