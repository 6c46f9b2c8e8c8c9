/*
 * Gives QML two singletons over the C++ dock theme state and palette. The theme's getters ask the
 * shared state and accent at every call, and the state's revision signal, passed on as
 * revisionChanged, makes bindings read them again. The palette's properties are constant and have
 * no such signal. Eases and gradients are first turned into plain lists and maps that QML can use.
 */
#include "docks/ui/EdgeDockThemeQml.h"

#include "docks/EdgeDockAccent.h"
#include "docks/EdgeDockGeometry.h"
#include "docks/EdgeDockManager.h"
#include "docks/EdgeDockTheme.h"

#include <QQmlEngine>
#include <QVariantMap>

using namespace Qt::StringLiterals;

namespace {

// Appends the end point 1, 1 to the two control points, since a BezierSpline curve has to finish
// at full progress. An ease of 0.2, 0.8, 0.4, 1 becomes [0.2, 0.8, 0.4, 1, 1, 1].
QVariantList edgeDockCurve(const EdgeDockEase &ease)
{
    return { ease.x1, ease.y1, ease.x2, ease.y2, 1.0, 1.0 };
}

QVariantList edgeDockStops(const QList<EdgeDockGradientStop> &stops)
{
    QVariantList list;
    for (const EdgeDockGradientStop &stop : stops)
        list.append(QVariantMap { { u"position"_s, stop.location }, { u"color"_s, stop.color } });
    return list;
}

} // namespace

EdgeDockThemeQml::EdgeDockThemeQml()
{
    // All three theme properties notify through this one signal, so a single emission refreshes
    // the accent and its name together with the revision.
    connect(&EdgeDockThemeState::shared(), &EdgeDockThemeState::revisionChanged, this,
        &EdgeDockThemeQml::revisionChanged);
}

EdgeDockThemeQml *EdgeDockThemeQml::create(QQmlEngine *, QJSEngine *)
{
    // Made at the first call and handed out again at later ones. C++ ownership keeps a QML engine
    // from deleting the static object when the engine goes away.
    static auto *theme = new EdgeDockThemeQml;
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

qint64 EdgeDockThemeQml::revision() const
{
    return EdgeDockThemeState::shared().revision();
}

QColor EdgeDockThemeQml::accent() const
{
    return EdgeDockAccent::current().color();
}

QString EdgeDockThemeQml::accentName() const
{
    return EdgeDockAccent::current().rawValue();
}

void EdgeDockThemeQml::conceal(const QString &kind) const
{
    // An unknown kind, or a call while there is no manager, does nothing.
    const auto parsed = EdgeDockKinds::fromRawValue(kind);
    if (parsed && EdgeDockManager::shared())
        EdgeDockManager::shared()->conceal(*parsed);
}

bool EdgeDockThemeQml::isSubmitKey(int key, int modifiers) const
{
    return edgeDockIsSubmitKey(key, modifiers);
}

EdgeDockPaletteQml *EdgeDockPaletteQml::create(QQmlEngine *, QJSEngine *)
{
    // The same single instance and ownership rule as for the theme above.
    static auto *palette = new EdgeDockPaletteQml;
    QQmlEngine::setObjectOwnership(palette, QQmlEngine::CppOwnership);
    return palette;
}

QColor EdgeDockPaletteQml::hairline() const { return EdgeDockPalette::hairline(); }
QColor EdgeDockPaletteQml::restInk() const { return EdgeDockPalette::restInk(); }
QColor EdgeDockPaletteQml::ring() const { return EdgeDockPalette::ring(); }
QColor EdgeDockPaletteQml::tertiaryText() const { return EdgeDockPalette::tertiaryText(); }
QColor EdgeDockPaletteQml::mutedText() const { return EdgeDockPalette::mutedText(); }
QColor EdgeDockPaletteQml::secondaryText() const { return EdgeDockPalette::secondaryText(); }
QColor EdgeDockPaletteQml::hoverInk() const { return EdgeDockPalette::hoverInk(); }
QColor EdgeDockPaletteQml::strongText() const { return EdgeDockPalette::strongText(); }
QColor EdgeDockPaletteQml::primaryText() const { return EdgeDockPalette::primaryText(); }
QColor EdgeDockPaletteQml::danger() const { return EdgeDockPalette::danger(); }
QColor EdgeDockPaletteQml::green() const { return EdgeDockPalette::green(); }
QColor EdgeDockPaletteQml::steel() const { return EdgeDockPalette::steel(); }
QVariantList EdgeDockPaletteQml::quickCurve() const { return edgeDockCurve(EdgeDockPalette::quickEase()); }
int EdgeDockPaletteQml::quickDuration() const { return EdgeDockPalette::quickEase().durationMs; }
int EdgeDockPaletteQml::standardDuration() const { return EdgeDockPalette::standardEase().durationMs; }
QVariantList EdgeDockPaletteQml::slowCurve() const { return edgeDockCurve(EdgeDockPalette::slowEase()); }
int EdgeDockPaletteQml::slowDuration() const { return EdgeDockPalette::slowEase().durationMs; }
QVariantList EdgeDockPaletteQml::backdrop() const { return edgeDockStops(EdgeDockPalette::backdrop()); }
QVariantList EdgeDockPaletteQml::glassFill() const { return edgeDockStops(EdgeDockPalette::glassFill()); }
QString EdgeDockPaletteQml::noteName(qint64 index) const { return EdgeDockNotePalette::name(index); }
QColor EdgeDockPaletteQml::noteColor(qint64 index) const { return EdgeDockNotePalette::color(index); }
bool EdgeDockPaletteQml::noteIsTinted(qint64 index) const { return EdgeDockNotePalette::isTinted(index); }
