/*
 * Maps the state of the to-do dock's controls to drawing values, keeping nothing between calls but
 * the palette's constants. Each palette function returns one fixed white, and the look functions
 * combine these with opacities of their own to fill a PillLook. Pill buttons of the normal role
 * share the face of pull-down menus, so a change to pillMenu shows in both. The glyph functions
 * reduce Linear states and priorities to a few drawing choices, with a fallback when there is no
 * value.
 */
#include "docks/todos/TodoDockKit.h"

#include "docks/EdgeDockAccent.h"

#include "base/text/WhiteOpacity.h"

#include <QtCore/QStringList>

using namespace Qt::StringLiterals;

namespace TodoDockKitPalette {

// Defines one palette function whose colour is computed on the first call and then kept. The
// opacities below must match the percentages noted beside the declarations in the header.
#define TODO_DOCK_WHITE(name, opacity)                                                                                 \
    QColor name()                                                                                                      \
    {                                                                                                                  \
        static const QColor color = whiteOpacity(opacity);                                                             \
        return color;                                                                                                  \
    }

TODO_DOCK_WHITE(emptyTitle, 0.93)
TODO_DOCK_WHITE(groupTitle, 0.86)
TODO_DOCK_WHITE(pillInk, 0.74)
TODO_DOCK_WHITE(emptyMessage, 0.48)
TODO_DOCK_WHITE(stateMuted, 0.42)
TODO_DOCK_WHITE(faint, 0.32)
TODO_DOCK_WHITE(pillHoverFill, 0.12)
TODO_DOCK_WHITE(pillBorder, 0.085)
TODO_DOCK_WHITE(groupBorder, 0.08)
TODO_DOCK_WHITE(pillFill, 0.065)
TODO_DOCK_WHITE(rowDivider, 0.065)
TODO_DOCK_WHITE(rowHover, 0.05)
TODO_DOCK_WHITE(groupFill, 0.045)
TODO_DOCK_WHITE(rowOpen, 0.035)

#undef TODO_DOCK_WHITE

} // namespace TodoDockKitPalette

namespace TodoDockKit {

namespace {

QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

PillLook pillButton(PillRole role, bool hovering, bool enabled, const QColor &accent)
{
    // Folding enabled into hover here means that a disabled pill gets the resting colours in every
    // role; no separate disabled look is returned.
    const bool hover = hovering && enabled;
    switch (role) {
    case PillRole::primary:
        return { QColor::fromRgbF(0, 0, 0, 0.86f), withAlpha(accent, hover ? 1.0 : 0.9), Qt::transparent, true };
    case PillRole::destructive: {
        const QColor red = EdgeDockPalette::edgeDockWarningRed();
        return { red, withAlpha(red, hover ? 0.2 : 0.12), Qt::transparent, false };
    }
    case PillRole::normal:
        break;
    }
    return pillMenu(hover);
}

PillLook pillMenu(bool hovering)
{
    return { hovering ? whiteOpacity(0.92) : TodoDockKitPalette::pillInk(),
        hovering ? TodoDockKitPalette::pillHoverFill() : TodoDockKitPalette::pillFill(), TodoDockKitPalette::pillBorder(),
        false };
}

PillLook filterTab(bool selected, bool hovering)
{
    // Selection is tested first, so a selected tab looks the same with and without the pointer
    // over it.
    if (selected)
        return { whiteOpacity(0.95), whiteOpacity(0.15), whiteOpacity(0.16), true };
    return { whiteOpacity(hovering ? 0.80 : 0.52), hovering ? TodoDockKitPalette::pillFill() : QColor(Qt::transparent),
        Qt::transparent, false };
}

PillLook roundButton(bool hovering)
{
    return { whiteOpacity(hovering ? 0.95 : 0.80), whiteOpacity(hovering ? 0.15 : 0.08), whiteOpacity(0.10), true };
}

QColor rowChromeFill(bool hovering, bool isOpen)
{
    if (hovering)
        return TodoDockKitPalette::rowHover();
    if (isOpen)
        return TodoDockKitPalette::rowOpen();
    return Qt::transparent;
}

double disclosureOpacity(bool isOpen, bool visible)
{
    return isOpen || visible ? 1.0 : 0.0;
}

bool showsCount(std::optional<int> count)
{
    return count.has_value() && *count >= 1;
}

QString initials(const QString &name)
{
    // Skipping empty parts guarantees that each word has a first character, so at(0) below is in
    // range even with doubled or leading spaces. "north  wind team" gives "NW", and an empty name
    // gives an empty string.
    const QStringList words = name.split(u' ', Qt::SkipEmptyParts);
    QString letters;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, words.size()); ++i) {
        const QString &word = words.at(i);
        // The first character, kept whole when it is a surrogate pair.
        letters += word.left(word.at(0).isHighSurrogate() && word.size() > 1 ? 2 : 1);
    }
    return letters.toUpper();
}

LinearGlyph linearGlyph(const std::optional<QString> &stateType)
{
    // No state and an unrecognised one end in the same glyph, so a new state type from Linear
    // still draws as the plain ring.
    if (!stateType)
        return LinearGlyph::plain;
    const QString type = stateType->toLower();
    if (type == u"backlog"_s)
        return LinearGlyph::backlog;
    if (type == u"started"_s)
        return LinearGlyph::started;
    if (type == u"completed"_s)
        return LinearGlyph::completed;
    if (type == u"canceled"_s)
        return LinearGlyph::canceled;
    return LinearGlyph::plain;
}

QString linearGlyphName(LinearGlyph glyph)
{
    switch (glyph) {
    case LinearGlyph::backlog:
        return u"backlog"_s;
    case LinearGlyph::started:
        return u"started"_s;
    case LinearGlyph::completed:
        return u"completed"_s;
    case LinearGlyph::canceled:
        return u"canceled"_s;
    case LinearGlyph::plain:
        break;
    }
    return u"plain"_s;
}

PriorityGlyph priorityGlyph(std::optional<LinearClientLogic::Priority> priority)
{
    using LinearClientLogic::Priority;
    constexpr double lit = 0.78;
    constexpr double unlit = 0.16;
    // Returning the default value selects the dashes. This test also makes the dereference in the
    // switch valid, and the none case there is kept only so that the switch names each priority.
    if (!priority || *priority == Priority::none)
        return {};
    switch (*priority) {
    case Priority::urgent:
        return { PriorityGlyph::Kind::urgent, { 0, 0, 0 } };
    case Priority::high:
        return { PriorityGlyph::Kind::bars, { lit, lit, lit } };
    case Priority::medium:
        return { PriorityGlyph::Kind::bars, { lit, lit, unlit } };
    case Priority::low:
        // The array runs from the shortest bar to the tallest, so low lights only the shortest:
        // 0.78, 0.16, 0.16.
        return { PriorityGlyph::Kind::bars, { lit, unlit, unlit } };
    case Priority::none:
        break;
    }
    return {};
}

} // namespace TodoDockKit
