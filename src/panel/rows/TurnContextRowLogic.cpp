/*
 * Turns the contexts of a turn into plain maps and strings that QML can draw without knowing the
 * C++ types. The describe function drives the rest: for each context it builds the item maps, then
 * asks the small helpers for the summary, tint, tooltip and panel lines, and finally adds the
 * spelling corrections gathered over all contexts. The helpers keep no state, so each result
 * depends on its arguments alone. Item addresses pass through openableUrl before they reach QML,
 * and the item tooltip asks the same function, so the two agree.
 */
#include "panel/rows/TurnContextRowLogic.h"

#include "conversation/TurnContextMerge.h"
#include "panel/ActivityDisplay.h"
#include "base/text/InlineMarkdown.h"

using namespace Qt::StringLiterals;

namespace TurnContextRowLogic {

namespace {

struct Nouns {
    const char16_t *singular;
    const char16_t *plural;
};

// The switch names its sources without a default, which lets a compiler warn about an unhandled
// one; a value outside the list falls to the neutral item nouns at the end.
Nouns nounsOf(TurnContext::Source source)
{
    using S = TurnContext::Source;
    switch (source) {
    case S::mail: return { u"email", u"emails" };
    case S::calendar: return { u"event", u"events" };
    case S::slack: return { u"message", u"messages" };
    case S::notion: return { u"page", u"pages" };
    case S::granola: return { u"meeting", u"meetings" };
    case S::linear: return { u"issue", u"issues" };
    case S::github: return { u"item", u"items" };
    case S::notes: return { u"note", u"notes" };
    case S::todos: return { u"item", u"items" };
    case S::memory: return { u"memory", u"memories" };
    }
    return { u"item", u"items" };
}

QString colorText(const QColor &color)
{
    // HexArgb puts alpha first, as QML colour strings expect: opaque white becomes "#ffffffff".
    return color.name(QColor::HexArgb);
}

} // namespace

QString itemSummary(TurnContext::Source source, int count)
{
    // A negative count is treated like zero, so the noun lookup below sees only 1 and up.
    if (count <= 0)
        return u"Nothing found"_s;
    const Nouns nouns = nounsOf(source);
    return QString::number(count) + u' ' + QString::fromUtf16(count == 1 ? nouns.singular : nouns.plural);
}

QList<QuerySpelling::Replacement> uniqueCorrections(const QList<TurnContext> &contexts)
{
    QList<QuerySpelling::Replacement> out;
    for (const TurnContext &context : contexts) {
        for (const QuerySpelling::Replacement &pair : context.corrections) {
            // A linear search keeps the first occurrence and its place: pairs A, B, A come out as
            // A, B.
            if (!out.contains(pair))
                out.append(pair);
        }
    }
    return out;
}

QColor tint(TurnContext::Source source)
{
    using S = TurnContext::Source;
    // These three sources have fixed colours that win over a logo's tint. The others take the tint
    // of their logo, and white stands in both when there is no logo and when the logo has no tint.
    switch (source) {
    case S::mail: return QColor::fromRgbF(0.118f, 0.533f, 0.961f);
    case S::todos: return QColor::fromRgbF(0.961f, 0.62f, 0.137f);
    case S::memory: return QColor(Qt::white);
    default: break;
    }
    if (const auto asset = TurnContextLogic::logoAsset(source))
        return LogoTints::logoTint(*asset).value_or(QColor(Qt::white));
    return QColor(Qt::white);
}

QString chipTooltip(const TurnContext &context)
{
    if (context.activities.isEmpty())
        return u"Read from "_s + TurnContextLogic::title(context.source);
    return context.activities.join(u'\n');
}

QString panelSubtitle(const TurnContext &context)
{
    return context.activities.isEmpty() ? u"Matched your question"_s : context.activities.last();
}

QStringList panelActivityLines(const TurnContext &context)
{
    // The last activity is already the panel's subtitle, so it is left out here: "A", "B", "C"
    // gives "A", "B". With one activity nothing would remain, and with items present the panel
    // lists those instead.
    if (!context.items.isEmpty() || context.activities.size() < 2)
        return {};
    return context.activities.mid(0, context.activities.size() - 1);
}

QString moreItemsText(int itemCount)
{
    // Exactly 6 items need no extra line, while 9 items give "+3 more".
    if (itemCount <= shownItemLimit)
        return {};
    return u"+"_s + QString::number(itemCount - shownItemLimit) + u" more"_s;
}

std::optional<QUrl> openableUrl(const TurnContext::Item &item)
{
    // The checks run in this order because the address may only be read once it is known to exist;
    // a missing, invalid or refused address all give none.
    if (!item.url || !item.url->isValid() || !isOpenableLink(item.url->toString()))
        return std::nullopt;
    return item.url;
}

QString itemTooltip(const TurnContext::Item &item)
{
    if (!openableUrl(item))
        return item.title;
    return u"Open \u201C"_s + item.title + u"\u201D"_s;
}

QString spellingAccessibilityLabel(const QList<QuerySpelling::Replacement> &corrections)
{
    // An empty list would still yield the bare prefix, which is why describe asks for this label
    // only when there are corrections.
    QStringList pieces;
    for (const QuerySpelling::Replacement &pair : corrections)
        pieces.append(pair.typed + u" searched as "_s + pair.meant);
    return u"Spelling corrected: "_s + pieces.join(u", "_s);
}

std::optional<TurnContext::Source> toggled(std::optional<TurnContext::Source> expanded, TurnContext::Source source)
{
    // An empty optional equals no source, so with nothing open the clicked source opens. With mail
    // open, a click on mail closes it and a click on slack switches to slack.
    if (expanded == source)
        return std::nullopt;
    return source;
}

QVariantMap describe(const QList<TurnContext> &contexts)
{
    QVariantList rows;
    for (const TurnContext &context : contexts) {
        QVariantList items;
        // Only the first shownItemLimit items become maps, while the summary, count and moreText
        // below use the full size, so 9 items give 6 maps, a count of 9 and "+3 more".
        for (qsizetype i = 0; i < context.items.size() && i < shownItemLimit; ++i) {
            const TurnContext::Item &item = context.items.at(i);
            const auto url = openableUrl(item);
            items.append(QVariantMap {
                { u"id"_s, item.id },
                { u"title"_s, item.title },
                { u"detail"_s, item.detail.value_or(QString()) },
                { u"url"_s, url ? url->toString() : QString() },
                { u"tooltip"_s, itemTooltip(item) },
            });
        }
        const QString title = TurnContextLogic::title(context.source);
        const QString summary = itemSummary(context.source, int(context.items.size()));
        rows.append(QVariantMap {
            { u"source"_s, TurnContext::rawValue(context.source) },
            { u"title"_s, title },
            { u"logoAsset"_s, TurnContextLogic::logoAsset(context.source).value_or(QString()) },
            { u"symbol"_s, TurnContextLogic::systemImage(context.source) },
            { u"tint"_s, colorText(tint(context.source)) },
            { u"tooltip"_s, chipTooltip(context) },
            { u"accessibilityLabel"_s, QString(title + u", "_s + summary) },
            { u"summary"_s, summary },
            { u"count"_s, int(context.items.size()) },
            { u"subtitle"_s, panelSubtitle(context) },
            { u"activityLines"_s, panelActivityLines(context) },
            { u"moreText"_s, moreItemsText(int(context.items.size())) },
            { u"items"_s, items },
        });
    }
    QVariantList corrections;
    // Kept in one list so that the visible pairs and the spoken label cover the same corrections
    // in the same order.
    const auto unique = uniqueCorrections(contexts);
    for (const QuerySpelling::Replacement &pair : unique)
        corrections.append(QVariantMap { { u"typed"_s, pair.typed }, { u"meant"_s, pair.meant } });
    return {
        { u"contexts"_s, rows },
        { u"corrections"_s, corrections },
        { u"spellingLabel"_s, unique.isEmpty() ? QString() : spellingAccessibilityLabel(unique) },
    };
}

} // namespace TurnContextRowLogic
