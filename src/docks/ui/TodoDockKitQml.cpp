/*
 * Gives QML the dock kit's palette and look rules through one process-wide object without state of
 * its own. The colour getters forward to palette functions, while the look functions turn QML
 * arguments into the kit's types, ask the kit, and flatten the answer into a map or a plain name.
 * Arguments that may be undefined or null become empty optionals on the way, so the kit works with
 * typed input.
 */
#include "docks/ui/TodoDockKitQml.h"

#include "docks/EdgeDockAccent.h"
#include "docks/todos/TodoDockKit.h"

#include <QQmlEngine>

using namespace Qt::StringLiterals;

namespace {

QVariantMap todoDockLookMap(const TodoDockKit::PillLook &look)
{
    return { { u"ink"_s, look.ink }, { u"fill"_s, look.fill }, { u"stroke"_s, look.stroke },
        { u"semibold"_s, look.semibold } };
}

QVariantList todoDockCurve(const EdgeDockEase &ease)
{
    // Easing.BezierSpline wants two control points followed by an end point, and the last end
    // point must be 1, 1; it is added here to the ease's two control points.
    return { ease.x1, ease.y1, ease.x2, ease.y2, 1.0, 1.0 };
}

} // namespace

TodoDockKitQml *TodoDockKitQml::create(QQmlEngine *, QJSEngine *)
{
    // Created on first use and kept for the life of the process, so each engine that asks gets the
    // same object.
    static auto *kit = new TodoDockKitQml;
    // Without this the engine would own the singleton and delete it on shutdown, leaving the
    // static pointer dangling for a later engine.
    QQmlEngine::setObjectOwnership(kit, QQmlEngine::CppOwnership);
    return kit;
}

QColor TodoDockKitQml::emptyTitle() const { return TodoDockKitPalette::emptyTitle(); }
QColor TodoDockKitQml::groupTitle() const { return TodoDockKitPalette::groupTitle(); }
QColor TodoDockKitQml::pillInk() const { return TodoDockKitPalette::pillInk(); }
QColor TodoDockKitQml::emptyMessage() const { return TodoDockKitPalette::emptyMessage(); }
QColor TodoDockKitQml::stateMuted() const { return TodoDockKitPalette::stateMuted(); }
QColor TodoDockKitQml::faint() const { return TodoDockKitPalette::faint(); }
QColor TodoDockKitQml::pillHoverFill() const { return TodoDockKitPalette::pillHoverFill(); }
QColor TodoDockKitQml::pillBorder() const { return TodoDockKitPalette::pillBorder(); }
QColor TodoDockKitQml::groupBorder() const { return TodoDockKitPalette::groupBorder(); }
QColor TodoDockKitQml::pillFill() const { return TodoDockKitPalette::pillFill(); }
QColor TodoDockKitQml::rowDivider() const { return TodoDockKitPalette::rowDivider(); }
QColor TodoDockKitQml::rowHover() const { return TodoDockKitPalette::rowHover(); }
QColor TodoDockKitQml::groupFill() const { return TodoDockKitPalette::groupFill(); }
QColor TodoDockKitQml::rowOpen() const { return TodoDockKitPalette::rowOpen(); }
QColor TodoDockKitQml::warningRed() const { return EdgeDockPalette::edgeDockWarningRed(); }
QVariantList TodoDockKitQml::hoverCurve() const { return todoDockCurve(EdgeDockPalette::edgeDockHoverEase()); }
int TodoDockKitQml::hoverDuration() const { return EdgeDockPalette::edgeDockHoverEase().durationMs; }
QVariantList TodoDockKitQml::dockCurve() const { return todoDockCurve(EdgeDockPalette::edgeDockEase()); }
int TodoDockKitQml::dockDuration() const { return EdgeDockPalette::edgeDockEase().durationMs; }

QVariantMap TodoDockKitQml::pillButton(const QString &role, bool hovering, bool enabled) const
{
    // Text other than the two named roles, a misspelt one included, gives the normal look.
    const TodoDockKit::PillRole kind = role == u"primary"_s ? TodoDockKit::PillRole::primary
        : role == u"destructive"_s                          ? TodoDockKit::PillRole::destructive
                                                            : TodoDockKit::PillRole::normal;
    return todoDockLookMap(TodoDockKit::pillButton(kind, hovering, enabled, EdgeDockAccent::current().color()));
}

QVariantMap TodoDockKitQml::pillMenu(bool hovering) const { return todoDockLookMap(TodoDockKit::pillMenu(hovering)); }

QVariantMap TodoDockKitQml::filterTab(bool selected, bool hovering) const
{
    return todoDockLookMap(TodoDockKit::filterTab(selected, hovering));
}

QVariantMap TodoDockKitQml::roundButton(bool hovering) const
{
    return todoDockLookMap(TodoDockKit::roundButton(hovering));
}

QColor TodoDockKitQml::rowChromeFill(bool hovering, bool isOpen) const
{
    return TodoDockKit::rowChromeFill(hovering, isOpen);
}

double TodoDockKitQml::disclosureOpacity(bool isOpen, bool visible) const
{
    return TodoDockKit::disclosureOpacity(isOpen, visible);
}

bool TodoDockKitQml::showsCount(const QVariant &count) const
{
    bool ok = false;
    // QML's undefined arrives as an invalid variant and null as a null one; both leave ok false,
    // as does text that is no number. All of these mean "no count", whereas 0 is passed on as a
    // real value.
    const int value = count.isValid() && !count.isNull() ? count.toInt(&ok) : 0;
    return TodoDockKit::showsCount(ok ? std::optional<int>(value) : std::nullopt);
}

QString TodoDockKitQml::initials(const QString &name) const { return TodoDockKit::initials(name); }

QString TodoDockKitQml::linearGlyph(const QVariant &stateType) const
{
    // An empty string still counts as given and reaches the kit as text; undefined and null become
    // "no type".
    const bool given = stateType.isValid() && !stateType.isNull();
    return TodoDockKit::linearGlyphName(
        TodoDockKit::linearGlyph(given ? std::optional<QString>(stateType.toString()) : std::nullopt));
}

QVariantMap TodoDockKitQml::priorityGlyph(const QVariant &priority) const
{
    bool ok = false;
    // The -1 is a filler that goes unused: for undefined or null, ok stays false and the priority
    // is passed on as absent.
    const int raw = priority.isValid() && !priority.isNull() ? priority.toInt(&ok) : -1;
    const TodoDockKit::PriorityGlyph glyph
        = TodoDockKit::priorityGlyph(ok ? LinearClientLogic::priorityFromRaw(raw) : std::nullopt);
    const QString kind = glyph.kind == TodoDockKit::PriorityGlyph::Kind::urgent ? u"urgent"_s
        : glyph.kind == TodoDockKit::PriorityGlyph::Kind::bars                   ? u"bars"_s
                                                                                 : u"dashes"_s;
    return { { u"kind"_s, kind },
        { u"bars"_s, QVariantList { glyph.barOpacities[0], glyph.barOpacities[1], glyph.barOpacities[2] } } };
}
