/*
 * Answers a search over the stored things and moments and words that answer for the model.
 * search() first drops what carries a private fact key, then ranks the rest by shared query terms,
 * or lists pinned, active and latest items when the query yields no terms. Its result holds only
 * ids, so searchText() must be given the same things and episodes to look them up again.
 * searchArguments() reads the input that searchToolSpec() describes. Nothing is kept between
 * calls; the caller passes in the time, the memory texts and an optional term index.
 */
#include "knowledge/brain/BrainLogic.h"

#include "knowledge/brain/BrainTermIndex.h"
#include "knowledge/brain/BrainTextSupport.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>

using namespace Qt::StringLiterals;

namespace BrainLogic {

namespace {

// Clamps in 64 bits before narrowing, so a huge value can't wrap around as an int. Zero and
// negative limits become 1.
int clampedLimit(qint64 limit)
{
    return int(std::clamp<qint64>(limit, 1, maxSearchLimit));
}

/// Ranks the items by the summed rarity of the query terms they hold, plus their boost; `itemTerms`
/// holds each item's terms.
template <typename Item>
QStringList rankByTerms(const QList<const Item *> &items, const QList<const QSet<QString> *> &itemTerms,
    const QSet<QString> &queryTerms, int limit, Date now, const std::function<double(const Item &, Date)> &boost)
{
    // Counts how many items hold each query term. Only the candidates passed in count, so rarity
    // is relative to what this search may show.
    QHash<QString, int> frequency;
    for (const QSet<QString> *found : itemTerms) {
        for (const QString &term : queryTerms) {
            if (found->contains(term))
                ++frequency[term];
        }
    }
    const double count = double(items.size());
    QList<std::pair<double, QString>> scored;
    for (qsizetype i = 0; i < items.size(); ++i) {
        double score = 0;
        bool shares = false;
        for (const QString &term : queryTerms) {
            // Both lists are read with the same position, so itemTerms must have one entry per
            // item, in the same order.
            if (!itemTerms.at(i)->contains(term))
                continue;
            shares = true;
            // A rare term weighs more: among 4 items, a term held by one adds ln(4/1 + 1) ≈ 1.61,
            // a term held by all four ln(4/4 + 1) ≈ 0.69. The added 1 keeps a term that everything
            // holds above zero. The frequency is at least 1 here, because this item was counted
            // above.
            score += std::log(count / double(frequency.value(term)) + 1);
        }
        // The boost only reorders matches. Without this check a very active thing would turn up in
        // a search it shares no term with.
        if (!shares)
            continue;
        scored.append({ score + boost(*items.at(i), now), items.at(i)->id });
    }
    // Equal scores fall back to the id, since std::sort doesn't keep the order of equal elements.
    std::sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return textLess(a.second, b.second);
    });
    QStringList ids;
    for (qsizetype i = 0; i < std::min<qsizetype>(limit, scored.size()); ++i)
        ids.append(scored.at(i).second);
    return ids;
}

} // namespace

QJsonObject searchToolSpec()
{
    // The limits in the description come from the constants, so the text the model reads follows
    // the range that clampedLimit() enforces.
    const QJsonObject properties {
        { u"query"_s,
            QJsonObject { { u"type"_s, u"string"_s },
                { u"description"_s,
                    u"Names and content words a thing or moment would carry — a person, a project, a topic. Not the "
                    "user's pronouns. Empty lists what's active."_s } } },
        { u"limit"_s,
            QJsonObject { { u"type"_s, u"integer"_s },
                { u"description"_s,
                    QString(u"Maximum things and moments each. Defaults to "_s + QString::number(defaultSearchLimit)
                        + u", at most "_s + QString::number(maxSearchLimit) + u"."_s) } } },
    };
    return QJsonObject {
        { u"name"_s, u"search_brain"_s },
        { u"description"_s,
            u"Search the user's second brain: the things (people, projects, companies, tools, places) built up from "
            "earlier conversations, each with a digest of what's known about it, and the dated moments "
            "(conversations) they came from. Use it for questions about what the user has been working on, who or "
            "what something is, what happened or was decided and when, or to catch them up. An empty query lists "
            "what's currently active and the latest moments. The turn may already carry a few of these under “Your "
            "second brain”; search when a question goes beyond them. search_memory holds the individual facts "
            "behind each thing, where they can be corrected or forgotten."_s },
        { u"input_schema"_s,
            QJsonObject { { u"type"_s, u"object"_s }, { u"properties"_s, properties },
                { u"required"_s, QJsonArray { u"query"_s } } } },
    };
}

// Reads the input leniently: a missing or wrongly typed value leaves that field at its
// SearchArguments default instead of failing the call.
SearchArguments searchArguments(const QJsonObject &input)
{
    SearchArguments arguments;
    const QJsonValue query = input.value(u"query"_s);
    if (query.isString())
        arguments.query = BrainText::trimAll(query.toString());
    const QJsonValue limit = input.value(u"limit"_s);
    // JSON numbers arrive as doubles. NaN is passed over, since no range check can place it; other
    // numbers are brought into qint64 first and then into the allowed limits.
    if (limit.isDouble() && !std::isnan(limit.toDouble()))
        arguments.limit = clampedLimit(JsonCoding::clampedInteger<qint64>(limit.toDouble()));
    return arguments;
}

// The text a thing is matched on when the index has no entry for it. Aliases are included, so a
// search by another name finds the thing too.
QString entityText(const Entity &thing, const MemoryTexts &texts)
{
    QStringList labels { thing.name };
    labels += thing.aliases;
    return labels.join(u' ') + u' ' + knowledgeText(thing, texts);
}

// Takes off 0.001 per day of age: 30 days cost 0.03. A matching term adds at least ln 2 ≈ 0.69,
// which takes about 693 days to cancel, so age mostly settles near ties. A moment dated in the
// future counts as age 0.
double episodeBoost(const Episode &episode, Date now)
{
    const double age = std::max(0.0, now.seconds - episode.occurredAt.seconds);
    return -0.001 * age / 86400.0;
}

QString searchHeader(const Entity &thing, Date now)
{
    QString header = thingHeader(thing, now);
    // Takes off the last character and puts the bracket back after the fact count. This relies on
    // thingHeader() ending in its closing bracket.
    header.chop(1);
    return header + u", "_s + BrainText::counted(thing.factKeys.size(), u"fact"_s) + u')';
}

// The limit applies to things and to moments separately, so up to twice that many ids can come
// back. The index may be null; terms are then read from the texts.
SearchResult search(const QString &query, const QMap<QString, Entity> &things, const QList<Episode> &episodes,
    const MemoryTexts &texts, Date now, int limit, const QSet<QString> &privateKeys, const TermIndex *index)
{
    const int cap = clampedLimit(limit);
    // Private items are dropped before ranking, so they neither use up the limit nor shift the
    // term frequencies.
    QList<const Entity *> candidateThings;
    for (const Entity &thing : things) {
        if (!carriesAny(thing.factKeys, privateKeys))
            candidateThings.append(&thing);
    }
    QList<const Episode *> candidateEpisodes;
    // The index addresses moments by their place in the full list, which filtering shifts: if
    // moment 0 is left out, candidate 0 is moment 1.
    QList<qsizetype> episodePositions;
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        if (!carriesAny(episodes.at(i).factKeys, privateKeys)) {
            candidateEpisodes.append(&episodes.at(i));
            episodePositions.append(i);
        }
    }
    SearchResult result;
    const QSet<QString> queryTerms = BrainLogic::terms(query);
    // The terms decide, not the raw text: a query with words but no usable terms gets the listing
    // as well.
    if (!queryTerms.isEmpty()) {
        // Terms from the index where it has them, read here otherwise (kept in a list that never moves).
        std::deque<QSet<QString>> read;
        QList<const QSet<QString> *> thingTerms;
        thingTerms.reserve(candidateThings.size());
        for (const Entity *thing : std::as_const(candidateThings)) {
            const TermIndex::Thing *entry = index ? index->thing(thing->id) : nullptr;
            thingTerms.append(entry ? &entry->terms : &read.emplace_back(BrainLogic::terms(entityText(*thing, texts))));
        }
        QList<const QSet<QString> *> episodeTerms;
        episodeTerms.reserve(candidateEpisodes.size());
        // Positions only mean something while the index covers as many moments as the list.
        // Otherwise the terms of each candidate moment are read afresh.
        const bool momentsIndexed = index && index->momentCount() == episodes.size();
        for (qsizetype i = 0; i < candidateEpisodes.size(); ++i) {
            const TermIndex::Moment *entry = momentsIndexed ? index->moment(episodePositions.at(i)) : nullptr;
            episodeTerms.append(
                entry ? &entry->terms : &read.emplace_back(BrainLogic::terms(episodeText(*candidateEpisodes.at(i), texts))));
        }
        result.thingIDs = rankByTerms<Entity>(candidateThings, thingTerms, queryTerms, cap, now, activationBoost);
        result.episodeIDs = rankByTerms<Episode>(candidateEpisodes, episodeTerms, queryTerms, cap, now, episodeBoost);
        return result;
    }
    // Tells searchText() to use the listing headings instead of the match counts.
    result.listing = true;
    QList<const Entity *> pinned;
    QList<const Entity *> others;
    for (const Entity *thing : std::as_const(candidateThings)) {
        if (thing->pinned)
            pinned.append(thing);
        else
            others.append(thing);
    }
    std::stable_sort(pinned.begin(), pinned.end(), [](const Entity *a, const Entity *b) {
        if (a->name != b->name)
            return textLess(a->name, b->name);
        return textLess(a->id, b->id);
    });
    QStringList ids;
    for (const Entity *thing : std::as_const(pinned))
        ids.append(thing->id);
    // Pinned things come first and use up the limit first: with a limit of 5 and 3 pinned, 2
    // places are left for the active ones.
    ids += idsByActivation(others, now);
    result.thingIDs = ids.first(std::min<qsizetype>(cap, ids.size()));
    // Walks from the back, because the newest-first heading in searchText() relies on the list
    // being kept oldest first.
    for (qsizetype i = candidateEpisodes.size() - 1; i >= 0 && result.episodeIDs.size() < cap; --i)
        result.episodeIDs.append(candidateEpisodes.at(i)->id);
    return result;
}

QString searchText(const SearchResult &result, const QString &query, const QMap<QString, Entity> &things,
    const QList<Episode> &episodes, const MemoryTexts &texts, Date now)
{
    const qsizetype thingCount = things.size();
    const qsizetype momentCount = episodes.size();
    if (thingCount + momentCount == 0)
        return u"The second brain is empty so far. It fills in as conversations end and Quorvel learns something "
               "durable."_s;
    QList<const Entity *> foundThings;
    for (const QString &id : result.thingIDs) {
        // An id that is no longer among the things is skipped, so the headings count only what is
        // really printed.
        const auto it = things.constFind(id);
        if (it != things.constEnd())
            foundThings.append(&*it);
    }
    QList<const Episode *> foundEpisodes;
    for (const QString &id : result.episodeIDs) {
        const auto it = std::find_if(
            episodes.cbegin(), episodes.cend(), [&](const Episode &episode) { return episode.id == id; });
        if (it != episodes.cend())
            foundEpisodes.append(&*it);
    }
    // Kept apart from the empty brain above: here there is content but nothing fits, and the model
    // is told not to invent an answer.
    if (foundThings.isEmpty() && foundEpisodes.isEmpty())
        return u"Nothing in the second brain matches “"_s + query + u"” ("_s + QString::number(thingCount)
            + u" things, "_s + QString::number(momentCount)
            + u" moments in total). Don't guess — ask the user, or say you don't know."_s;
    QStringList lines;
    if (!foundThings.isEmpty()) {
        // A ranked result gives the number shown against the total, as in “2 of 40 things match”;
        // a listing has no query to quote.
        lines.append(result.listing ? u"What's active (pinned, then most mentioned):"_s
                                    : QString::number(foundThings.size()) + u" of "_s + QString::number(thingCount)
                + u" things match “"_s + query + u"”, strongest first:"_s);
        for (const Entity *thing : std::as_const(foundThings))
            lines.append(u"- "_s + searchHeader(*thing, now) + u": "_s + knowledgeText(*thing, texts));
    }
    if (!foundEpisodes.isEmpty()) {
        lines.append(result.listing ? u"Latest moments, newest first:"_s
                                    : QString::number(foundEpisodes.size()) + u" of "_s + QString::number(momentCount)
                + u" moments match “"_s + query + u"”:"_s);
        for (const Episode *episode : std::as_const(foundEpisodes))
            lines.append(u"- "_s + dayString(episode->occurredAt) + u" — "_s + episodeSummary(*episode, texts));
    }
    lines.append(u"The individual facts behind a thing are in search_memory, where they can be corrected or forgotten."_s);
    return lines.join(u'\n');
}

} // namespace BrainLogic
