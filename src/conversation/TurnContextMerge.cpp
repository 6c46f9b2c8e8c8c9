/*
 * Folds one reading into a turn's list of context rows and maps each source to its title, logo
 * name and symbol name. The list is taken by value and returned, so the caller has to use the
 * result. A source found in the list is extended in place, and one not yet listed gets a new row
 * at the end. The three lookups are plain switches that share no state with the merge.
 */
#include "conversation/TurnContextMerge.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace TurnContextLogic {

QList<TurnContext> merge(TurnContext::Source source, const QStringList &activities,
    const QList<TurnContext::Item> &items, const QList<QuerySpelling::Replacement> &corrections,
    QList<TurnContext> contexts)
{
    // The iterator points into the local copy of the list, so the loops below change the row that
    // is returned. Only the first row of the source is looked for, which suffices as long as rows
    // are added through this function, since it never appends a second one.
    const auto found = std::find_if(
        contexts.begin(), contexts.end(), [source](const TurnContext &context) { return context.source == source; });
    // A first reading is stored exactly as given: repeats inside its own lists are kept, because
    // the duplicate checks below apply only to an existing row. The return matters too, as `found`
    // is the end iterator here and must not be dereferenced.
    if (found == contexts.end()) {
        TurnContext context;
        context.source = source;
        context.activities = activities;
        context.items = items;
        context.corrections = corrections;
        contexts.append(context);
        return contexts;
    }
    for (const QString &activity : activities) {
        // The check runs against the growing list, so an activity repeated within this reading is
        // added once. Earlier entries keep their order.
        if (!found->activities.contains(activity))
            found->activities.append(activity);
    }
    for (const TurnContext::Item &item : items) {
        // Items are the same when their ids match, whatever their other fields hold, and the one
        // already listed stays. Rows a, b merged with b, c become a, b, c with the old b.
        const bool present = std::any_of(found->items.cbegin(), found->items.cend(),
            [&](const TurnContext::Item &existing) { return existing.id == item.id; });
        if (!present)
            found->items.append(item);
    }
    for (const QuerySpelling::Replacement &correction : corrections) {
        // Corrections have no id here, so the whole replacement is compared.
        if (!found->corrections.contains(correction))
            found->corrections.append(correction);
    }
    return contexts;
}

// A value outside the listed sources gives a null string.
QString title(TurnContext::Source source)
{
    switch (source) {
    case TurnContext::Source::mail:
        return u"Mail"_s;
    case TurnContext::Source::calendar:
        return u"Calendar"_s;
    case TurnContext::Source::slack:
        return u"Slack"_s;
    case TurnContext::Source::notion:
        return u"Notion"_s;
    case TurnContext::Source::granola:
        return u"Granola"_s;
    case TurnContext::Source::linear:
        return u"Linear"_s;
    case TurnContext::Source::github:
        return u"GitHub"_s;
    case TurnContext::Source::notes:
        return u"Obsidian"_s;
    case TurnContext::Source::todos:
        return u"To-dos"_s;
    case TurnContext::Source::memory:
        return u"Memory"_s;
    }
    return {};
}

std::optional<QString> logoAsset(TurnContext::Source source)
{
    switch (source) {
    case TurnContext::Source::calendar:
        return u"GoogleCalendarLogo"_s;
    case TurnContext::Source::slack:
        return u"SlackLogo"_s;
    case TurnContext::Source::notion:
        return u"NotionLogo"_s;
    case TurnContext::Source::granola:
        return u"GranolaLogo"_s;
    case TurnContext::Source::linear:
        return u"LinearLogo"_s;
    case TurnContext::Source::github:
        return u"GitHubLogo"_s;
    case TurnContext::Source::notes:
        return u"ObsidianLogo"_s;
    // These three have no logo and are named explicitly, so that `std::nullopt` is their
    // deliberate answer and the caller can turn to `systemImage`.
    case TurnContext::Source::mail:
    case TurnContext::Source::todos:
    case TurnContext::Source::memory:
        break;
    }
    return std::nullopt;
}

// Covers the sources with a logo as well, so it can serve as a fallback for each listed source.
QString systemImage(TurnContext::Source source)
{
    switch (source) {
    case TurnContext::Source::mail:
        return u"envelope.fill"_s;
    case TurnContext::Source::calendar:
        return u"calendar"_s;
    case TurnContext::Source::slack:
        return u"number"_s;
    case TurnContext::Source::notion:
        return u"doc.text"_s;
    case TurnContext::Source::granola:
        return u"waveform.and.mic"_s;
    case TurnContext::Source::linear:
        return u"square.stack.3d.down.right"_s;
    case TurnContext::Source::github:
        return u"chevron.left.forwardslash.chevron.right"_s;
    case TurnContext::Source::notes:
        return u"book.closed"_s;
    case TurnContext::Source::todos:
        return u"checklist"_s;
    case TurnContext::Source::memory:
        return u"brain"_s;
    }
    return {};
}

} // namespace TurnContextLogic
