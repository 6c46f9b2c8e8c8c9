/*
 * Derives the user's taste profile from sampled conversations and reactions, and keeps the state
 * around it consistent. Evidence, casual wording and events become weighted votes; these are
 * merged so that repeats within a conversation do not add up, and a consensus across conversations
 * then sets each default and topic. refreshProfile stores the result with its version and change
 * log. The state functions take a State by value and return the new one, and after pruned or
 * removingConversation the profile is stale until refreshProfile runs.
 */
#include "knowledge/taste/IntelligenceTasteLogic.h"
#include "knowledge/taste/TasteReactions.h"

#include "base/text/BrainTerms.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <unicode/uchar.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace IntelligenceTasteLogic {

namespace {

constexpr qsizetype sampleLimit = 30;
constexpr qsizetype changeLimit = 20;

/// One weighted vote of one conversation.
struct Contribution {
    // Always the ID of a sampled conversation, as contributions() skips events from others.
    QString conversationID;
    Dimension dimension = Dimension::tone;
    Value value = Value::neutral;
    EvidenceType type = EvidenceType::observation;
    int weight = 0;
    std::optional<QString> topic;
};

// The winning value of a vote. The score is the sum of its weights, while conversations counts
// distinct supporters, so one statement gives a score of 6 from 1 conversation.
struct Consensus {
    Value value = Value::neutral;
    int score = 0;
    qint64 conversations = 0;
    EvidenceType basis = EvidenceType::observation;
};

std::optional<std::pair<Dimension, Value>> eventVote(TasteFeedbackLogic::Kind kind)
{
    using TasteFeedbackLogic::Kind;
    switch (kind) {
    case Kind::simpler:
        return std::pair { Dimension::vocabulary, Value::plain };
    case Kind::moreTechnical:
        return std::pair { Dimension::vocabulary, Value::technical };
    case Kind::shorter:
        return std::pair { Dimension::length, Value::short_ };
    case Kind::longer:
        return std::pair { Dimension::length, Value::long_ };
    case Kind::explainBasics:
        return std::pair { Dimension::basics, Value::explain };
    case Kind::skipBasics:
        return std::pair { Dimension::basics, Value::skip };
    // Adopting a term casts no vote on style; isGraduated evaluates these events instead.
    case Kind::adoptedTerm:
        break;
    }
    return std::nullopt;
}

// The weights work with the threshold in consensus(), which needs a total above 2. A lasting
// statement (6) decides alone, a single feedback (2) does not, and three unopposed conversations
// with one observation each (3) do. Evidence about an artifact has no weight at all.
std::optional<int> evidenceWeight(const Evidence &evidence)
{
    if (evidence.scope == Scope::artifact)
        return std::nullopt;
    switch (evidence.type) {
    case EvidenceType::statement:
        return evidence.scope == Scope::conversation ? 2 : 6;
    case EvidenceType::feedback:
        return 2;
    case EvidenceType::observation:
        return 1;
    }
    return std::nullopt;
}

QList<Contribution> contributions(const State &state)
{
    QList<Contribution> list;
    QSet<QString> sampled;
    for (const Sample &sample : state.samples) {
        sampled.insert(sample.conversationID);
        // The revision has to match as well, so an extraction made from an earlier selection of
        // messages no longer counts once the sample has changed.
        const auto extraction = std::find_if(state.extractions.cbegin(), state.extractions.cend(),
            [&](const Extraction &e) { return e.conversationID == sample.conversationID && e.revision == sample.revision; });
        if (extraction != state.extractions.cend()) {
            for (const Evidence &evidence : extraction->evidence) {
                if (const std::optional<int> weight = evidenceWeight(evidence))
                    list.append({ sample.conversationID, evidence.dimension, evidence.value, evidence.type, *weight,
                        evidence.topic });
            }
        }
        // This vote needs no extraction, so tone can be learned even from samples that have not
        // been extracted yet.
        if (isCasualSample(sample))
            list.append({ sample.conversationID, Dimension::tone, Value::casual, EvidenceType::observation, 1, {} });
    }
    for (const TasteFeedbackLogic::Event &event : state.events) {
        const auto vote = eventVote(event.kind);
        // Reactions from conversations without a sample are ignored, which is why the samples are
        // walked first.
        if (vote && sampled.contains(event.conversationID))
            list.append({ event.conversationID, vote->first, vote->second, EvidenceType::feedback, 2, {} });
    }
    return list;
}

// Only the heaviest votes of a group count. Plain at 2 against technical at 1 gives plain, while
// plain at 2 against technical at 2 gives nothing, because the conversation contradicts itself. An
// empty group gives nothing too.
std::optional<Contribution> strongestContribution(const QList<Contribution> &group)
{
    int strongest = 0;
    for (const Contribution &c : group)
        strongest = std::max(strongest, c.weight);
    QList<Contribution> top;
    for (const Contribution &c : group) {
        if (c.weight == strongest)
            top.append(c);
    }
    if (top.isEmpty()
        || std::any_of(top.cbegin(), top.cend(), [&](const Contribution &c) { return c.value != top.first().value; }))
        return std::nullopt;
    // The remaining votes agree on the value, so this choice only decides which type is reported
    // as the basis. Ties are real: a statement limited to its conversation and a feedback both
    // weigh 2.
    for (EvidenceType type : { EvidenceType::statement, EvidenceType::feedback }) {
        const auto it = std::find_if(top.cbegin(), top.cend(), [type](const Contribution &c) { return c.type == type; });
        if (it != top.cend())
            return *it;
    }
    return top.first();
}

// Leaves at most one vote per conversation, dimension and topic, so five equal observations in one
// conversation weigh 1 and not 5. Topics are compared in lower case.
QList<Contribution> mergedContributions(const QList<Contribution> &all)
{
    // A QHash has no stable order, so the keys are remembered as they first appear; the same state
    // then gives the same result.
    QList<QString> order;
    QHash<QString, QList<Contribution>> groups;
    for (const Contribution &c : all) {
        const QString key = c.conversationID + u'\x1f' + dimensionName(c.dimension) + u'\x1f'
            + MemoryTextSupport::lower(c.topic.value_or(QString()));
        if (!groups.contains(key))
            order.append(key);
        groups[key].append(c);
    }
    QList<Contribution> merged;
    for (const QString &key : std::as_const(order)) {
        if (const auto strongest = strongestContribution(groups.value(key)))
            merged.append(*strongest);
    }
    return merged;
}

// Sums the weights per value and demands a clear winner: a total of at least 3 and a lead of at
// least 2. Totals of 4 against 2 pass, 3 against 2 fail on the lead, and an unopposed 2 fails on
// the total.
std::optional<Consensus> consensus(const QList<Contribution> &votes)
{
    QMap<QString, std::pair<Value, int>> totals;
    for (const Contribution &c : votes) {
        auto &entry = totals[valueName(c.value)];
        entry.first = c.value;
        entry.second += c.weight;
    }
    QList<std::pair<Value, int>> ranked = totals.values(); // by raw text ascending
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) { return a.second > b.second; });
    if (ranked.isEmpty() || ranked.first().second <= 2)
        return std::nullopt;
    const int runnerUp = ranked.size() > 1 ? ranked.at(1).second : 0;
    if (ranked.first().second - runnerUp < 2)
        return std::nullopt;
    Consensus result;
    result.value = ranked.first().first;
    result.score = ranked.first().second;
    QSet<QString> conversations;
    bool statement = false;
    bool feedback = false;
    for (const Contribution &c : votes) {
        if (c.value != result.value)
            continue;
        conversations.insert(c.conversationID);
        statement = statement || c.type == EvidenceType::statement;
        feedback = feedback || c.type == EvidenceType::feedback;
    }
    result.conversations = conversations.size();
    // The basis is the strongest type among the votes for the winner; votes for losing values play
    // no part.
    result.basis = statement ? EvidenceType::statement : feedback ? EvidenceType::feedback : EvidenceType::observation;
    return result;
}

// Topics are grouped in lower case, so one spelling must be chosen for display. It comes from the
// conversation that stands first in state.samples, which is the newest after pruned().
QString topicLabel(const QList<Contribution> &group, const State &state)
{
    qsizetype best = std::numeric_limits<qsizetype>::max();
    QString label;
    for (const Contribution &c : group) {
        const auto it = std::find_if(state.samples.cbegin(), state.samples.cend(),
            [&](const Sample &s) { return s.conversationID == c.conversationID; });
        // One below the starting maximum, so a conversation without a sample ranks last but can
        // still supply a label.
        const qsizetype position = it == state.samples.cend() ? std::numeric_limits<qsizetype>::max() - 1
                                                              : qsizetype(it - state.samples.cbegin());
        if (position < best) {
            best = position;
            label = c.topic.value_or(QString());
        }
    }
    return label;
}

// Tells whether a new topic can leave the list: at least two adopted terms must touch it, with no
// later request for simpler wording or basics. Adoptions at times 10 and 20 with a "simpler" at 15
// graduate the topic; a "simpler" at 25 keeps it.
bool isGraduated(const QString &label, const QList<TasteFeedbackLogic::Event> &events)
{
    using TasteFeedbackLogic::Kind;
    const QSet<QString> labelTerms = BrainLogic::terms(label);
    if (labelTerms.isEmpty())
        return false;
    QList<TasteFeedbackLogic::Event> related;
    for (const auto &event : events) {
        if (event.topicTerms.intersects(labelTerms))
            related.append(event);
    }
    std::optional<MemoryTime> latestAdoption;
    int adoptions = 0;
    for (const auto &event : std::as_const(related)) {
        if (event.kind != Kind::adoptedTerm)
            continue;
        ++adoptions;
        if (!latestAdoption || event.at > *latestAdoption)
            latestAdoption = event.at;
    }
    if (adoptions < 2)
        return false;
    // latestAdoption is set here, since at least two adoptions were counted. The strict comparison
    // lets a request at the very same time pass.
    return std::none_of(related.cbegin(), related.cend(), [&](const auto &event) {
        return (event.kind == Kind::simpler || event.kind == Kind::explainBasics) && event.at > *latestAdoption;
    });
}

// Higher scores come first, then lower-case names in order, and at most four labels remain.
QStringList rankedTopics(QList<std::pair<QString, int>> pairs)
{
    std::stable_sort(pairs.begin(), pairs.end(), [](const auto &a, const auto &b) {
        if (a.second != b.second)
            return a.second > b.second;
        return MemoryTextSupport::lower(a.first) < MemoryTextSupport::lower(b.first);
    });
    QStringList labels;
    for (const auto &pair : std::as_const(pairs))
        labels.append(pair.first);
    if (labels.size() >= 5)
        labels.resize(4);
    return labels;
}

bool countsAsCasual(const QString &text)
{
    static const QSet<QString> markers { u"lol"_s, u"lmao"_s, u"ngl"_s, u"tbh"_s, u"idk"_s, u"pls"_s, u"plz"_s, u"u"_s,
        u"ur"_s, u"gonna"_s, u"wanna"_s, u"btw"_s, u"omg"_s, u"ya"_s, u"yea"_s, u"yeah"_s, u"yep"_s, u"nah"_s,
        u"kinda"_s, u"sorta"_s, u"bruh"_s, u"rn"_s, u"imo"_s };
    const QStringList list = words(text);
    if (std::any_of(list.cbegin(), list.cend(), [](const QString &w) { return markers.contains(w); }))
        return true;
    // Many emoji take two UTF-16 units, so the text is tested by whole code points. The property
    // covers characters shown as emoji by default; plain digits do not have it.
    const QList<uint> scalars = text.toUcs4();
    return std::any_of(scalars.cbegin(), scalars.cend(),
        [](uint c) { return u_hasBinaryProperty(UChar32(c), UCHAR_EMOJI_PRESENTATION); });
}

} // namespace

// Familiarity is left out because deriveProfile settles it per topic. The order here is also the
// order in which refreshProfile records changes.
const QList<Dimension> &learnedDimensions()
{
    static const QList<Dimension> list { Dimension::vocabulary, Dimension::basics, Dimension::length, Dimension::tone,
        Dimension::bullets, Dimension::steps, Dimension::examples, Dimension::codeFirst, Dimension::analogies };
    return list;
}

// Both limits must hold: five samples with three messages each give only 15 messages and are not
// enough.
bool hasEnoughSamples(const QList<Sample> &samples)
{
    qsizetype messages = 0;
    for (const Sample &sample : samples)
        messages += sample.messages.size();
    return samples.size() >= 5 && messages >= 20;
}

// Needs at least two casual messages that make up at least half of the sample: 2 of 4 count, 2 of
// 5 do not, and neither does a single casual message on its own.
bool isCasualSample(const Sample &sample)
{
    const auto counted = std::count_if(
        sample.messages.cbegin(), sample.messages.cend(), [](const SampleMessage &m) { return countsAsCasual(m.text); });
    return counted >= 2 && double(sample.messages.size()) * 0.5 <= double(counted);
}

// Gives nullopt while the samples are too few. A dimension without consensus gets no entry in
// defaults or support, and the version is left to refreshProfile.
std::optional<Profile> deriveProfile(const State &state)
{
    if (!hasEnoughSamples(state.samples))
        return std::nullopt;
    const QList<Contribution> merged = mergedContributions(contributions(state));
    Profile profile;
    for (Dimension dimension : learnedDimensions()) {
        QList<Contribution> votes;
        for (const Contribution &c : merged) {
            if (c.dimension == dimension)
                votes.append(c);
        }
        if (const auto result = consensus(votes)) {
            profile.defaults.insert(dimension, result->value);
            profile.support.insert(dimension, { result->conversations, result->basis });
        }
    }
    QList<QString> topicOrder;
    QHash<QString, QList<Contribution>> topics;
    for (const Contribution &c : merged) {
        if (c.dimension != Dimension::familiarity || !c.topic)
            continue;
        const QString key = MemoryTextSupport::lower(*c.topic);
        if (!topics.contains(key))
            topicOrder.append(key);
        topics[key].append(c);
    }
    QList<std::pair<QString, int>> fluent;
    QList<std::pair<QString, int>> fresh;
    for (const QString &key : std::as_const(topicOrder)) {
        const QList<Contribution> group = topics.value(key);
        if (const auto result = consensus(group))
            (result->value == Value::fluent ? fluent : fresh).append({ topicLabel(group, state), result->score });
    }
    profile.fluentTopics = rankedTopics(fluent);
    // Graduated topics go before the ranking, so they do not take up one of the four places. They
    // are not moved to the fluent list, which needs its own consensus.
    fresh.removeIf([&](const auto &pair) { return isGraduated(pair.first, state.events); });
    profile.newTopics = rankedTopics(fresh);
    return profile;
}

// Requires a state that is already pruned or otherwise final, as the profile is derived from what
// it holds now. Without enough samples the profile is dropped but the change log stays, and the
// next profile starts at version 1 again.
State refreshProfile(State state, MemoryTime now)
{
    std::optional<Profile> derived = deriveProfile(state);
    if (!derived) {
        state.profile.reset();
        return state;
    }
    const std::optional<Profile> old = state.profile;
    // Support is not compared: when only the number of backing conversations moves, the new
    // support is stored but the version stays and nothing is logged.
    if (old && old->defaults == derived->defaults && old->fluentTopics == derived->fluentTopics
        && old->newTopics == derived->newTopics) {
        derived->version = old->version;
        state.profile = derived;
        return state;
    }
    derived->version = old ? old->version + 1 : 1;
    QList<Change> recorded;
    for (Dimension dimension : learnedDimensions()) {
        // A learned value under a pin may change without an entry in the log. The version still
        // rises, as it does when only the topics differ.
        if (state.pins.contains(dimension))
            continue;
        const std::optional<Value> from = old && old->defaults.contains(dimension)
            ? std::optional(old->defaults.value(dimension))
            : std::nullopt;
        const std::optional<Value> to
            = derived->defaults.contains(dimension) ? std::optional(derived->defaults.value(dimension)) : std::nullopt;
        if (from == to)
            continue;
        Change change;
        change.at = now;
        change.dimension = dimension;
        change.from = from;
        change.to = to;
        // When a default disappears there is no support to quote, so only from is filled in.
        if (to) {
            change.conversations = derived->support.value(dimension).conversations;
            change.basis = derived->support.value(dimension).basis;
        }
        recorded.append(change);
    }
    // New entries go to the front, so the cut to 20 drops the oldest ones.
    state.changes = recorded + state.changes;
    if (state.changes.size() > changeLimit)
        state.changes.resize(changeLimit);
    state.profile = derived;
    return state;
}

State pruned(State state, MemoryTime now)
{
    // Newest first, with the ID settling equal times so that the cut to 30 keeps the same samples
    // whatever order they came in.
    std::stable_sort(state.samples.begin(), state.samples.end(), [](const Sample &a, const Sample &b) {
        if (a.savedAt != b.savedAt)
            return a.savedAt > b.savedAt;
        return a.conversationID < b.conversationID;
    });
    if (state.samples.size() > sampleLimit)
        state.samples.resize(sampleLimit);
    QSet<QString> sampled;
    for (const Sample &sample : std::as_const(state.samples))
        sampled.insert(sample.conversationID);
    // Extractions and events only count alongside a sample, so they leave with it. Pending events,
    // taught terms and provenance are not touched.
    state.extractions.removeIf([&](const Extraction &e) { return !sampled.contains(e.conversationID); });
    state.events.removeIf([&](const TasteFeedbackLogic::Event &e) { return !sampled.contains(e.conversationID); });
    state.events = TasteFeedbackLogic::prunedEvents(state.events, now);
    return state;
}

State removingConversation(const QString &conversationID, State state)
{
    const auto ofConversation = [&](const auto &item) { return item.conversationID == conversationID; };
    const qsizetype samplesGone = state.samples.removeIf(ofConversation);
    state.extractions.removeIf(ofConversation);
    const qsizetype eventsGone = state.events.removeIf(ofConversation);
    state.pendingEvents.removeIf(ofConversation);
    state.taughtTerms.removeIf(ofConversation);
    // The epoch moves only if a sample or an event was removed; dropping just pending events,
    // taught terms or extractions leaves it. Provenance stays here and is removed by
    // forgetConversation.
    if (samplesGone > 0 || eventsGone > 0)
        ++state.epoch;
    return state;
}

State forgetConversation(const QString &conversationID, State state, MemoryTime now)
{
    state = removingConversation(conversationID, std::move(state));
    state.provenance.removeIf([&](const Provenance &p) { return p.conversationID == conversationID; });
    // Refreshing comes last so that the profile no longer counts the forgotten conversation; it
    // may vanish if the remaining samples are too few.
    return refreshProfile(std::move(state), now);
}

// A state without an owner is claimed with its contents, and the same owner gets it back
// unchanged. A different user starts from an empty state, without the previous samples, pins or
// profile.
State adoptOwner(State state, const QString &userID)
{
    if (!state.ownerID) {
        state.ownerID = userID;
        return state;
    }
    if (*state.ownerID == userID)
        return state;
    State fresh;
    fresh.ownerID = userID;
    // The epoch continues from the old state instead of restarting, so the new owner's state does
    // not share its number with the one it replaces.
    fresh.epoch = state.epoch + 1;
    return fresh;
}

} // namespace IntelligenceTasteLogic
