/*
 * Picks from an ended conversation the user's own words that show how they like to be answered,
 * and decides when stored samples are due for extraction. prepareSample masks each message, drops
 * pasted or echoed text and bounds the rest through selectMessages. recordConversation then files
 * the sample, the eligibility outcome and the waiting feedback events in a State that is passed in
 * and returned. pendingSamples compares each sample's revision with those already extracted, and
 * shouldExtract builds its decision on that; batches groups samples by size.
 */
#include "knowledge/taste/IntelligenceTasteLogic.h"
#include "knowledge/taste/TasteReactions.h"

#include "account/PrivacyRedactor.h"
#include "knowledge/brain/BrainTextSupport.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include <QtCore/QSet>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace IntelligenceTasteLogic {

namespace {

constexpr qsizetype sampleMessageLimit = 12;
constexpr qsizetype sampleCharacterLimit = 4000;
constexpr qsizetype provenanceLimit = 300;

// Joins every window of eight consecutive words, so ten words give three runs and fewer than eight
// give none.
QSet<QString> eightWordRuns(const QStringList &list)
{
    QSet<QString> runs;
    for (qsizetype i = 0; i + 8 <= list.size(); ++i)
        runs.insert(list.mid(i, 8).join(u' '));
    return runs;
}

} // namespace

QString eligibilityName(Eligibility eligibility)
{
    // Indexed by the enumerator's value, so the order here must follow the order of Eligibility. A
    // new enumerator needs its name at the same position.
    static const QStringList names { u"eligible"_s, u"mailboxRead"_s, u"sourceBlocked"_s, u"excludedBefore"_s,
        u"unknownProvenance"_s };
    return names.at(int(eligibility));
}

const QStringList &styleWords()
{
    // Compared with whole lowercase words, which is why singular, plural and other forms are
    // listed separately.
    static const QStringList list { u"short"_s, u"shorter"_s, u"brief"_s, u"briefly"_s, u"concise"_s, u"long"_s,
        u"longer"_s, u"detail"_s, u"detailed"_s, u"details"_s, u"simple"_s, u"simpler"_s, u"plain"_s,
        u"technical"_s, u"jargon"_s, u"formal"_s, u"casual"_s, u"tone"_s, u"bullet"_s, u"bullets"_s, u"step"_s,
        u"steps"_s, u"example"_s, u"examples"_s, u"analogy"_s, u"analogies"_s, u"explain"_s, u"eli5"_s, u"tldr"_s,
        u"basics"_s, u"verbose"_s, u"wordy"_s, u"summary"_s, u"summarize"_s, u"new"_s, u"beginner"_s, u"expert"_s,
        u"familiar"_s };
    return list;
}

QString cleanedText(const QString &text)
{
    // The $ alternative lets a fence without a closing mark match too. Each match becomes a line
    // break, so the text before and after a block does not run together.
    static const auto fence = MemoryTextSupport::compilePattern(u"```[\\s\\S]*?(```|$)"_s);
    const QString unfenced = MemoryTextSupport::replaceMatches(fence.get(), text, u"\n"_s);
    QStringList kept;
    for (const QString &piece : unfenced.split(u'\n', Qt::SkipEmptyParts)) {
        qsizetype start = 0;
        qsizetype end = piece.size();
        while (start < end && (piece.at(start) == u' ' || piece.at(start) == u'\t'))
            ++start;
        while (end > start && (piece.at(end - 1) == u' ' || piece.at(end - 1) == u'\t'))
            --end;
        const QString line = piece.mid(start, end - start);
        // Lines starting with > are taken as quotations, not the user's own writing.
        if (line.isEmpty() || line.startsWith(u'>'))
            continue;
        kept.append(line);
    }
    return kept.join(u'\n');
}

bool looksPasted(const QString &cleaned)
{
    // Over 1000 characters always counts as pasted and up to 400 never does. In between the line
    // breaks decide: four or more, meaning at least five lines, count as pasted. cleanedText has
    // already removed blank lines, so they do not add to the count.
    const qsizetype length = MemoryTextSupport::length(cleaned);
    if (length > 1000)
        return true;
    if (length < 401)
        return false;
    return cleaned.count(u'\n') > 3;
}

QStringList words(const QString &text)
{
    return BrainText::wordsKeeping(MemoryTextSupport::lower(text), u"'");
}

// One shared run of eight words is enough to treat the message as copied from the reply. With no
// reply yet, the answer has no words and the result is false.
bool echoesReply(const QString &cleaned, const QString &reply)
{
    const QStringList user = words(cleaned);
    const QStringList answer = words(reply);
    if (user.size() < 8 || answer.size() < 8)
        return false;
    return eightWordRuns(user).intersects(eightWordRuns(answer));
}

// Messages with a style word go first, newest to oldest, since they say most about preferences.
// The remaining places are spread over the other messages, and the result returns to conversation
// order.
QList<SampleMessage> selectMessages(const QList<SampleMessage> &kept)
{
    static const QSet<QString> style(styleWords().cbegin(), styleWords().cend());
    QList<SampleMessage> styleMessages;
    QList<SampleMessage> others;
    for (const SampleMessage &message : kept) {
        const QStringList list = words(message.text);
        const bool isStyle = std::any_of(list.cbegin(), list.cend(), [](const QString &w) { return style.contains(w); });
        (isStyle ? styleMessages : others).append(message);
    }
    QList<SampleMessage> taken;
    qsizetype characters = 0;
    const auto take = [&](const SampleMessage &message) {
        const qsizetype length = MemoryTextSupport::length(message.text);
        // A message that would pass the character limit is skipped, not cut, and a shorter one
        // after it can still fit.
        if (taken.size() < sampleMessageLimit && characters + length <= sampleCharacterLimit) {
            taken.append(message);
            characters += length;
        }
    };
    for (auto it = styleMessages.crbegin(); it != styleMessages.crend(); ++it)
        take(*it);
    // Fixed before any other message is taken, so the spacing below rests on the places left by
    // the style messages.
    const qsizetype free = sampleMessageLimit - taken.size();
    const qsizetype n = others.size();
    if (n > free && free >= 1) {
        // Even steps across the whole conversation: with 10 messages and 4 places the picks are 0,
        // 2, 5 and 7. The check for at least one free place also keeps the division from having a
        // zero divisor.
        for (qsizetype k = 0; k < free; ++k)
            take(others.at(k * n / free));
    } else if (n <= free) {
        for (const SampleMessage &message : std::as_const(others))
            take(message);
    }
    std::stable_sort(taken.begin(), taken.end(), [](const SampleMessage &a, const SampleMessage &b) { return a.index < b.index; });
    return taken;
}

// A 64-bit FNV-1a hash over the UTF-8 bytes, written in hexadecimal. It is the same on every run,
// so a stored value can be compared later.
QString fingerprint(const QStringList &strings)
{
    quint64 hash = 0xcbf29ce484222325ULL;
    const auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    for (const QString &string : strings) {
        for (const char byte : string.toUtf8())
            mix(static_cast<unsigned char>(byte));
        // The byte 0xff cannot occur in UTF-8, so it marks where a string ends. Without it "ab",
        // "c" and "a", "bc" would hash alike.
        mix(0xff);
    }
    return QString::number(hash, 16);
}

QString revisionOf(const QList<SampleMessage> &messages)
{
    QStringList strings;
    // The index is hashed with the text, so the same words at another position make a new revision
    // and the sample counts as unread again.
    for (const SampleMessage &message : messages)
        strings.append(QString::number(message.index) + u':' + message.text);
    return fingerprint(strings);
}

Eligibility decideEligibility(bool mailboxRead, bool sourceBlocked, const QList<Provenance> &provenance,
    const QString &conversationID, bool resumed)
{
    // The current conversation's own blocks outrank any record. After them the stored record
    // decides, so a conversation once marked ineligible stays excluded.
    if (mailboxRead)
        return Eligibility::mailboxRead;
    if (sourceBlocked)
        return Eligibility::sourceBlocked;
    for (const Provenance &record : provenance) {
        if (record.conversationID == conversationID)
            return record.eligible ? Eligibility::eligible : Eligibility::excludedBefore;
    }
    // A resumed conversation without a record has an unknown past and is kept out; a fresh one has
    // none to worry about.
    return resumed ? Eligibility::unknownProvenance : Eligibility::eligible;
}

std::optional<Sample> prepareSample(const QList<EndedMessage> &messages, const QString &conversationID,
    MemoryTime end, const std::optional<QString> &sourceApp, const std::optional<QString> &sourceDomain)
{
    QList<SampleMessage> kept;
    QString latestReply;
    qint64 ordinal = 0;
    for (const EndedMessage &message : messages) {
        // Masking comes before everything else, so the kept text, the echo comparison and the
        // revision all work on redacted content.
        const QString masked = PrivacyRedactor::redact(message.content);
        if (message.role == u"assistant"_s) {
            latestReply = masked;
        } else if (message.role == u"user"_s) {
            const QString text = cleanedText(MemoryRecordLogic::stripInjectedContext(masked));
            if (!text.isEmpty() && !looksPasted(text) && !echoesReply(text, latestReply))
                kept.append({ ordinal, text });
            // Counts dropped user messages as well, so an index gives the message's place among
            // all user messages, not among the kept ones.
            ++ordinal;
        }
    }
    const QList<SampleMessage> selected = selectMessages(kept);
    if (selected.isEmpty())
        return std::nullopt;
    return Sample { conversationID, end, selected, revisionOf(selected), sourceApp, sourceDomain };
}

QList<Provenance> recordProvenance(const QString &conversationID, bool eligible, const QList<Provenance> &provenance)
{
    QList<Provenance> recorded { { conversationID, eligible } };
    for (const Provenance &record : provenance) {
        if (record.conversationID != conversationID)
            recorded.append(record);
    }
    // The newest record is in front, so the cut drops from the tail. A conversation whose record
    // is dropped is judged unknown when resumed.
    if (recorded.size() > provenanceLimit)
        recorded.resize(provenanceLimit);
    return recorded;
}

State recordConversation(
    const QString &conversationID, Eligibility outcome, const std::optional<Sample> &sample, State state, MemoryTime now)
{
    if (outcome != Eligibility::eligible) {
        // Removal runs before the record is written, so the ineligible mark is added to the state
        // that removal returns.
        state = removingConversation(conversationID, std::move(state));
        state.provenance = recordProvenance(conversationID, false, state.provenance);
        return refreshProfile(pruned(std::move(state), now), now);
    }
    state.provenance = recordProvenance(conversationID, true, state.provenance);
    QList<TasteFeedbackLogic::Event> waiting;
    // Events wait until their conversation is found eligible. Those of this conversation move to
    // the counted events, and the rest go on waiting within the age and size bounds.
    for (const TasteFeedbackLogic::Event &event : std::as_const(state.pendingEvents)) {
        if (event.conversationID == conversationID)
            state.events.append(event);
        else
            waiting.append(event);
    }
    state.pendingEvents = TasteFeedbackLogic::prunedEvents(waiting, now);
    // Replaces the earlier sample of the same conversation, so there is one per conversation.
    // Without a new sample the held one stays.
    if (sample) {
        state.samples.removeIf([&](const Sample &held) { return held.conversationID == conversationID; });
        state.samples.prepend(*sample);
    }
    return refreshProfile(pruned(std::move(state), now), now);
}

QList<Sample> pendingSamples(const State &state)
{
    QList<Sample> pending;
    for (const Sample &sample : state.samples) {
        // All three must agree. A changed revision or a different extractor identifier makes a
        // sample pending again.
        const bool read = std::any_of(state.extractions.cbegin(), state.extractions.cend(), [&](const Extraction &e) {
            return e.conversationID == sample.conversationID && e.revision == sample.revision
                && e.extractor == extractorIdentifier;
        });
        if (!read)
            pending.append(sample);
    }
    return pending;
}

bool shouldExtract(const State &state, MemoryTime now)
{
    const QList<Sample> pending = pendingSamples(state);
    if (pending.isEmpty() || !hasEnoughSamples(state.samples))
        return false;
    // The first extraction by this extractor does not wait for more samples. Later ones need five
    // pending samples, or one that has waited seven days (604800 seconds).
    if (std::none_of(state.extractions.cbegin(), state.extractions.cend(),
            [](const Extraction &e) { return e.extractor == extractorIdentifier; }))
        return true;
    if (pending.size() >= 5)
        return true;
    return std::any_of(
        pending.cbegin(), pending.cend(), [now](const Sample &s) { return now.seconds - s.savedAt.seconds >= 604800; });
}

qsizetype characterCount(const Sample &sample)
{
    qsizetype count = 0;
    for (const SampleMessage &message : sample.messages)
        count += MemoryTextSupport::length(message.text);
    return count;
}

QList<QList<Sample>> batches(const QList<Sample> &samples, qsizetype budget)
{
    QList<QList<Sample>> planned;
    QList<Sample> current;
    qsizetype total = 0;
    for (const Sample &sample : samples) {
        const qsizetype count = characterCount(sample);
        // Samples are never split or reordered. One larger than the budget gets a batch of its
        // own: with a budget of 100, sizes 60, 30, 50 and 120 become 60 with 30, then 50, then
        // 120.
        if (!current.isEmpty() && total + count > budget) {
            planned.append(current);
            current.clear();
            total = 0;
        }
        current.append(sample);
        total += count;
    }
    if (!current.isEmpty())
        planned.append(current);
    return planned;
}

} // namespace IntelligenceTasteLogic
