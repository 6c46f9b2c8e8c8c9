/*
 * Recognises the work services among a turn's tool catalogs, protects their tools in the budget
 * and writes the prompt block that has the model use them together. One static table of rows
 * drives it: the lookups by enum value, raw value and catalog name all read from there. sources()
 * works on a copy of the catalogs in stages and returns as soon as a stage is enough, and prompt()
 * takes a source list like the one it gives. Neither coordinates anything below two sources.
 */
#include "conversation/CoordinationPack.h"

#include "models/ToolActivityText.h"

#include <QtCore/QSet>

#include <array>

using namespace Qt::StringLiterals;

namespace CoordinationPack {

namespace {

// The raw value and the catalog name are kept apart because they differ for the notes, whose
// catalog is called "vault". The label is the form that goes into the prompt text.
struct SourceRow {
    Source source;
    QString raw;
    QString catalogName;
    QString label;
    /// Where things are said; the others are where things are tracked.
    bool isSaid;
    QStringList essentialTools;
};

// The rows must stand in the order of the Source enum, because row() uses the enum value as an
// index: Source::linear is 3 and so needs the fourth row. A new source needs its row at the
// matching place and a larger array size.
const std::array<SourceRow, 4> &rows()
{
    static const std::array<SourceRow, 4> table { {
        { Source::slack, u"slack"_s, u"slack"_s, u"Slack"_s, true,
            { u"slack_search_messages"_s, u"slack_read_thread"_s, u"slack_post_message"_s } },
        { Source::github, u"github"_s, u"github"_s, u"GitHub"_s, false,
            { u"list_recent_commits"_s, u"list_pull_requests"_s, u"get_pull_request"_s } },
        { Source::notes, u"notes"_s, u"vault"_s, u"notes"_s, true,
            { u"search_vault"_s, u"read_note"_s, u"save_note"_s } },
        { Source::linear, u"linear"_s, u"linear"_s, u"Linear"_s, false,
            { u"linear_search_issues"_s, u"linear_read_issue"_s, u"linear_list_teams"_s, u"linear_create_issue"_s } },
    } };
    return table;
}

const SourceRow &row(Source source)
{
    return rows().at(std::size_t(source));
}

// The pointer leads into the static table, so it stays valid after the call. Null means that the
// catalog belongs to none of the coordinated services.
const SourceRow *rowForCatalog(const QString &name)
{
    for (const SourceRow &candidate : rows()) {
        if (candidate.catalogName == name)
            return &candidate;
    }
    return nullptr;
}

QString labels(const QList<Source> &sources)
{
    QStringList names;
    for (const Source source : sources)
        names.append(row(source).label);
    return joinedList(names);
}

} // namespace

QString rawValue(Source source)
{
    return row(source).raw;
}

std::optional<Source> sourceFromRawValue(const QString &raw)
{
    for (const SourceRow &candidate : rows()) {
        if (candidate.raw == raw)
            return candidate.source;
    }
    return std::nullopt;
}

QList<Source> coordinationKinds(const QStringList &catalogNames)
{
    QList<Source> sources;
    for (const QString &name : catalogNames) {
        if (const SourceRow *found = rowForCatalog(name))
            sources.append(found->source);
    }
    return sources;
}

Outcome sources(const QList<ClientToolBudget::Catalog> &catalogs)
{
    Outcome outcome { catalogs, {}, false };
    for (const auto &catalog : catalogs) {
        if (const SourceRow *found = rowForCatalog(catalog.name))
            outcome.sources.append(found->source);
    }
    if (outcome.sources.size() < 2)
        return outcome;

    // Priorities below 3 become 3 and those of 4 or more stay, so 1 turns into 3 while 5 is left
    // alone. This has to precede the fit test, since fitsWhole() sets aside catalogs of priority 1
    // or less and a coordinated one must count in full.
    for (auto &catalog : outcome.catalogs) {
        if (rowForCatalog(catalog.name) && catalog.priority < 4)
            catalog.priority = 3;
    }
    if (fitsWhole(outcome.catalogs))
        return outcome;

    for (auto &catalog : outcome.catalogs) {
        const SourceRow *found = rowForCatalog(catalog.name);
        if (!found)
            continue;
        // The kept specs stay in catalog order, not in the order of the table. A spec whose name
        // is missing or not a string can't match and is left out.
        QList<QJsonObject> essential;
        for (const QJsonObject &spec : catalog.specs) {
            const QJsonValue name = spec.value(u"name"_s);
            if (name.isString() && found->essentialTools.contains(name.toString()))
                essential.append(spec);
        }
        // A catalog without any essential tool keeps what it has.
        if (!essential.isEmpty())
            catalog.specs = essential;
    }
    outcome.condensed = true;
    return outcome;
}

bool fitsWhole(const QList<ClientToolBudget::Catalog> &catalogs)
{
    // The budget takes the background catalogs as positions in the list, so the indices hold only
    // for this same list.
    QSet<qsizetype> background;
    for (qsizetype i = 0; i < catalogs.size(); ++i) {
        if (catalogs.at(i).priority <= 1)
            background.insert(i);
    }
    return ClientToolBudget::fits(catalogs, background);
}

std::optional<QString> prompt(const QList<Source> &sources)
{
    if (sources.size() < 2)
        return std::nullopt;
    QList<Source> said;
    QList<Source> tracked;
    for (const Source source : sources)
        (row(source).isSaid ? said : tracked).append(source);

    QStringList lines;
    lines.append(u"Cross-app turn: "_s + labels(sources) + u" are "_s + (sources.size() == 2 ? u"both"_s : u"all"_s)
        + u" attached, and this request reaches across them. Use all of them — not whichever one answers first."_s);
    // The order of work makes sense only with both kinds present. Slack with GitHub gets this
    // line; Slack with the notes, both places where things are said, does not.
    if (!said.isEmpty() && !tracked.isEmpty())
        lines.append(u"- Order: take the subject from where it was said ("_s + labels(said)
            + u"), then check each thing you found against where it is tracked ("_s + labels(tracked)
            + u") before you report it. What was discussed but never filed, and what was filed but has gone stale, "
              u"is usually the answer."_s);
    lines.append(u"- Match on what the text actually says. Two items are the same thing when the words say so, not "
                 u"because both mention onboarding — “nothing matches this one” is a real and useful answer."_s);
    lines.append(u"- Say which source each item came from, and say so plainly when one of them had nothing. A source "
                 u"you searched and came up empty in is a result; a source you never opened is a hole in the answer, "
                 u"and the user cannot see the difference unless you name it."_s);
    return lines.join(u'\n');
}

} // namespace CoordinationPack
