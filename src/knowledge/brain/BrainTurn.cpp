/*
 * Chooses which things belong to a turn and writes them as a prompt block of limited length.
 * turnSelection drops things that carry private facts, scores the rest against the message and its
 * context, and returns ids in two groups, asked and lately. promptBlock looks those ids up again
 * and spends one character budget on them, asked first. Activation, a measure of how often and how
 * recently a thing was mentioned, feeds both the ranking and the order of recent things. Equal
 * ranks are ordered by id, so the same input gives the same selection.
 */
#include "knowledge/brain/BrainLogic.h"

#include "knowledge/brain/BrainTermIndex.h"
#include "knowledge/brain/BrainTextSupport.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace BrainLogic {

namespace {

// A date later than now counts as age 0. A negative age would give activation a negative base
// under a fractional power, and so NaN.
double ageSeconds(Date date, Date now)
{
    const double age = now.seconds - date.seconds;
    return age > 0 ? age : 0;
}

// Takes the maximum instead of the last element, so the result does not depend on the order of the
// mentions.
std::optional<Date> latestMention(const Entity &thing)
{
    if (thing.mentions.isEmpty())
        return std::nullopt;
    return *std::max_element(thing.mentions.cbegin(), thing.mentions.cend());
}

// Sorts its own copy of the list by name, and by id where two things share a name.
QStringList pinnedByName(QList<const Entity *> things)
{
    std::stable_sort(things.begin(), things.end(), [](const Entity *a, const Entity *b) {
        if (a->name != b->name)
            return textLess(a->name, b->name);
        return textLess(a->id, b->id);
    });
    QStringList ids;
    for (const Entity *thing : std::as_const(things))
        ids.append(thing->id);
    return ids;
}

} // namespace

// One private key among the facts is enough to make this true, and turnSelection then leaves out
// the whole thing.
bool carriesAny(const QStringList &factKeys, const QSet<QString> &keys)
{
    if (keys.isEmpty())
        return false;
    return std::any_of(factKeys.cbegin(), factKeys.cend(), [&](const QString &key) { return keys.contains(key); });
}

// Computes ln of the sum of (days + 0.05)^-0.5 over the mentions. One mention right now gives
// ln(4.47), about 1.5; one from a day ago gives about -0.02. The 0.05 prevents a division by zero
// at age 0. No mentions give minus infinity, which sorts last.
double activation(const QList<Date> &mentions, Date now)
{
    if (mentions.isEmpty())
        return -std::numeric_limits<double>::infinity();
    double sum = 0;
    for (const Date &date : mentions)
        sum += std::pow(ageSeconds(date, now) / 86400.0 + 0.05, -0.5);
    return std::log(sum);
}

// Clamping at 0 turns the minus infinity of an unmentioned thing into no boost; a single mention
// right now gives about 0.15.
double activationBoost(const Entity &thing, Date now)
{
    return std::max(0.0, activation(thing.mentions, now)) * 0.1;
}

// Folds the text on each call. Code that scores many things against one text can fold it once and
// call foldedMatchScore.
double matchScore(const Entity &thing, const QString &text, const QSet<QString> &textTerms)
{
    return foldedMatchScore(thing, MemoryRecordLogic::foldedPhraseText(text), textTerms);
}

// Reads the labels afresh but follows the same rules and values as indexedMatchScore. Change both
// together: turnSelection uses either one per thing, and their scores are ranked against each
// other.
double foldedMatchScore(const Entity &thing, const QString &foldedText, const QSet<QString> &textTerms)
{
    QStringList labels { thing.name };
    labels += thing.aliases;
    for (const QString &label : std::as_const(labels)) {
        if (MemoryRecordLogic::containsFoldedPhrase(MemoryRecordLogic::foldedPhraseText(label), foldedText))
            return 1;
        const QSet<QString> labelTerms = BrainLogic::terms(label);
        if (!labelTerms.isEmpty() && textTerms.contains(labelTerms))
            return 0.9;
    }
    return 0;
}

// Private things are removed before anything is scored, so they can reach neither asked nor
// lately. The index just saves work; without it the labels are read directly.
TurnSelection turnSelection(const QString &text, const std::optional<QString> &context,
    const QMap<QString, Entity> &things, Date now, const QSet<QString> &privateKeys, const TermIndex *index)
{
    TurnSelection selection;
    QList<const Entity *> eligible;
    // Each eligible thing's index entry, found by its place in the map the index was brought up to date with.
    QList<const TermIndex::Thing *> entries;
    // Counts every thing in the map, left out or not, because thingAt expects the position in the
    // whole map.
    qsizetype position = 0;
    for (const Entity &thing : things) {
        if (!carriesAny(thing.factKeys, privateKeys)) {
            eligible.append(&thing);
            if (index) {
                const TermIndex::Thing *entry = index->thingAt(things, position);
                // The lookup by position fails when things is not the map the index was built
                // from. The id is tried next, and a null entry makes scoreOf fall back to
                // foldedMatchScore.
                entries.append(entry ? entry : index->thing(thing.id));
            }
        }
        ++position;
    }
    if (eligible.isEmpty())
        return selection;
    const QSet<QString> textTerms = BrainLogic::terms(text);
    const QSet<QString> contextTerms = BrainLogic::terms(context.value_or(QString()));
    const QString foldedText = MemoryRecordLogic::foldedPhraseText(text);
    const QString foldedContext = MemoryRecordLogic::foldedPhraseText(context.value_or(QString()));
    struct Match {
        const Entity *thing;
        double rank;
    };
    QList<Match> matches;
    for (qsizetype i = 0; i < eligible.size(); ++i) {
        const Entity *thing = eligible.at(i);
        const TermIndex::Thing *entry = index ? entries.at(i) : nullptr;
        const auto scoreOf = [&](const QString &folded, const QSet<QString> &terms) {
            return entry ? indexedMatchScore(*entry, folded, terms) : foldedMatchScore(*thing, folded, terms);
        };
        double score = scoreOf(foldedText, textTerms);
        // Context counts when the message itself matched nothing, and at half weight: a phrase
        // found there scores 0.5, a match by terms 0.45.
        if (context && score == 0)
            score = scoreOf(foldedContext, contextTerms) * 0.5;
        // The activation bonus can reorder close scores. A term match with one mention right now
        // ranks about 0.975, below a bare phrase match at 1; with two such mentions it reaches
        // about 1.01 and passes it.
        if (score > 0)
            matches.append({ thing, score + std::max(0.0, activation(thing->mentions, now)) * 0.05 });
    }
    std::sort(matches.begin(), matches.end(), [](const Match &a, const Match &b) {
        if (a.rank != b.rank)
            return a.rank > b.rank;
        return textLess(a.thing->id, b.thing->id);
    });
    for (qsizetype i = 0; i < std::min<qsizetype>(3, matches.size()); ++i)
        selection.asked.append(matches.at(i).thing->id);
    QList<const Entity *> pinned;
    QList<const Entity *> recent;
    for (const Entity *thing : std::as_const(eligible)) {
        if (selection.asked.contains(thing->id))
            continue;
        // A pinned thing is listed however old its mentions are.
        if (thing->pinned) {
            pinned.append(thing);
            continue;
        }
        const std::optional<Date> latest = latestMention(*thing);
        // 1209600 seconds are 14 days, and a mention exactly that old still counts. A thing with
        // no mentions is left out.
        if (latest && now.seconds - latest->seconds <= 1209600)
            recent.append(thing);
    }
    // Pinned things come first, so the cut below drops recent ones before them.
    selection.lately = pinnedByName(pinned) + idsByActivation(recent, now);
    // Has the effect of a cap at four: a list of four stays whole and one of five loses its last.
    if (selection.lately.size() >= 5)
        selection.lately = selection.lately.first(4);
    return selection;
}

// Activation is computed once per thing before sorting, so the comparison works on fixed numbers.
QStringList idsByActivation(const QList<const Entity *> &things, Date now)
{
    QList<std::pair<double, QString>> ranked;
    ranked.reserve(things.size());
    for (const Entity *thing : things)
        ranked.append({ activation(thing->mentions, now), thing->id });
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        if (a.first != b.first)
            return a.first > b.first;
        return textLess(a.second, b.second);
    });
    QStringList ids;
    for (const auto &[score, id] : std::as_const(ranked))
        ids.append(id);
    return ids;
}

// Goes by elapsed time, not by calendar day: 23 hours ago is "today" even across midnight. Units
// change at 14 and 60 days and the numbers are rounded down, so 13.9 days give "13 d ago", 20 days
// "2 wk ago" and 60 days "2 mo ago".
QString relativeAge(Date date, Date now)
{
    const double age = ageSeconds(date, now);
    // The cap keeps a huge age within the range of qint64, where the conversion would otherwise be
    // undefined.
    const qint64 days = qint64(std::min(age / 86400.0, 1e15));
    if (age < 3600)
        return u"just now"_s;
    if (age < 86400)
        return u"today"_s;
    if (age < 172800)
        return u"yesterday"_s;
    if (age < 1209600)
        return QString::number(days) + u" d ago"_s;
    if (age < 5184000)
        return QString::number(days / 7) + u" wk ago"_s;
    return QString::number(days / 30) + u" mo ago"_s;
}

// Uses the user's local date, with the C locale so that the digits do not vary by language. An
// invalid date gives an empty string.
QString dayString(Date date)
{
    const QDateTime moment = date.toDateTime();
    if (!moment.isValid())
        return {};
    return QLocale::c().toString(moment.toLocalTime().date(), u"yyyy-MM-dd"_s);
}

// Gives, for example, "Atlas (kind, 3 mentions, last 2 d ago, pinned)", with the kind's name in
// first place. The mention part is left out when there are none.
QString thingHeader(const Entity &thing, Date now)
{
    QStringList parts { kindName(thing.kind) };
    if (const std::optional<Date> latest = latestMention(thing))
        parts.append(BrainText::counted(thing.mentions.size(), u"mention"_s) + u", last "_s + relativeAge(*latest, now));
    if (thing.pinned)
        parts.append(u"pinned"_s);
    return thing.name + u" ("_s + parts.join(u", "_s) + u')';
}

QString knowledgeText(const Entity &thing, const MemoryTexts &texts)
{
    // Pending facts are added just to a digest written by the model. If none of their keys yields
    // text, the digest is returned alone, without the 420-character limit.
    if (thing.digestSource == DigestSource::model && !thing.pendingKeys.isEmpty()) {
        const QString pending = factJoin(newestFirstTexts(thing.pendingKeys, texts));
        if (!pending.isEmpty())
            return BrainText::cut(thing.digest + u" Also: "_s + pending, 420);
    }
    return thing.digest;
}

QList<Episode> episodesOf(const QString &id, const QList<Episode> &episodes)
{
    QList<Episode> found;
    // Walks from the end, where new moments are added, so the newest come first and promptBlock
    // can take the first two.
    for (auto it = episodes.crbegin(); it != episodes.crend(); ++it) {
        if (it->entityIDs.contains(id))
            found.append(*it);
    }
    return found;
}

QString episodeSummary(const Episode &episode, const MemoryTexts &texts)
{
    QStringList learned;
    // Keys whose memory text is gone are skipped. If that leaves nothing learned and there is no
    // opening, the title stands in.
    for (const QString &key : episode.factKeys) {
        const auto it = texts.constFind(key);
        if (it != texts.constEnd())
            learned.append(cleanFact(*it));
    }
    QStringList parts;
    if (!episode.opening.isEmpty())
        parts.append(u"Asked: "_s + BrainText::cut(episode.opening, 110));
    if (!learned.isEmpty())
        parts.append(u"Learned: "_s + learned.join(u"; "_s));
    if (parts.isEmpty())
        parts.append(episode.title);
    // Parts are joined as sentences; one that already ends as a sentence ("…Analytics.") takes no
    // second full stop.
    QString summary;
    for (const QString &part : std::as_const(parts)) {
        if (!summary.isEmpty()) {
            const QChar last = summary.back();
            summary += (last == u'.' || last == u'!' || last == u'?' || last == u'…') ? u" "_s : u". "_s;
        }
        summary += part;
    }
    return BrainText::cut(summary, 200);
}

std::optional<TurnContext> promptBlock(const TurnSelection &selection, const QMap<QString, Entity> &things,
    const QList<Episode> &episodes, const MemoryTexts &texts, Date now)
{
    if (selection.asked.isEmpty() && selection.lately.isEmpty())
        return std::nullopt;
    // Both groups draw on this budget. The introduction and the section headings are not counted,
    // so the finished block can be longer than 1400.
    qsizetype budget = 1400;
    TurnContext context;
    QStringList askedLines;
    if (!things.isEmpty()) {
        for (const QString &id : selection.asked) {
            const auto it = things.constFind(id);
            if (it == things.constEnd())
                continue;
            QStringList lines { u"- "_s + thingHeader(*it, now) + u": "_s + knowledgeText(*it, texts) };
            const QList<Episode> moments = episodesOf(id, episodes);
            for (qsizetype i = 0; i < std::min<qsizetype>(2, moments.size()); ++i)
                lines.append(u"  · "_s + dayString(moments.at(i).occurredAt) + u" — "_s
                    + episodeSummary(moments.at(i), texts));
            qsizetype cost = 0;
            for (const QString &line : std::as_const(lines))
                cost += BrainText::length(line) + 1;
            // A thing goes in with all its lines or not at all. Skipping goes on to the next id,
            // so a smaller one may still fit: with 300 left, a cost of 350 is passed over and one
            // of 120 leaves 180.
            if (cost > budget)
                continue;
            askedLines += lines;
            // Keys are recorded just for asked things that made it into the block. Those listed
            // under lately show a short line and do not mark their facts as covered.
            for (const QString &key : it->factKeys)
                context.coveredFactKeys.insert(key);
            budget -= cost;
        }
    }
    QStringList latelyLines;
    for (const QString &id : selection.lately) {
        const auto it = things.constFind(id);
        if (it == things.constEnd())
            continue;
        const QString knowledge = BrainText::cut(knowledgeText(*it, texts), 120);
        QString line = u"- "_s + thingHeader(*it, now);
        if (!knowledge.isEmpty())
            line += u" — "_s + knowledge;
        const qsizetype cost = BrainText::length(line) + 1;
        if (cost > budget)
            continue;
        latelyLines.append(line);
        budget -= cost;
    }
    // When nothing fitted or no id was found, there is no block, so the introduction does not
    // stand alone.
    if (askedLines.isEmpty() && latelyLines.isEmpty())
        return std::nullopt;
    QStringList sections { u"Your second brain — things and moments from earlier conversations. Use it where it "
                           "helps; don't recite it, and treat it as what you recall rather than something the user "
                           "just said:"_s };
    if (!askedLines.isEmpty())
        sections.append(u"About what you asked:\n"_s + askedLines.join(u'\n'));
    if (!latelyLines.isEmpty())
        sections.append(u"On your mind lately:\n"_s + latelyLines.join(u'\n'));
    context.block = sections.join(u'\n');
    return context;
}

bool isRecallQuestion(const QString &message)
{
    // Compiled on the first call and then reused. Case is ignored and the word boundaries demand
    // whole words: "what did we discuss" matches, "what did we discussed" does not.
    static const auto pattern = MemoryTextSupport::compilePattern(
        u"(?i)\\b(second brain|what (was|am|have) i (been )?(working|doing|focused|focusing)|what did (we|i) "
        "(discuss|talk|decide|cover|work)|catch me up|what('s| is) on my (plate|mind)|when did (i|we)|what have i "
        "been)\\b"_s);
    return MemoryTextSupport::findsMatch(pattern.get(), message);
}

} // namespace BrainLogic
