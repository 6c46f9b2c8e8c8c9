// How the answer style is learned: reactions and taught terms, the sampling of ended
// conversations, the extraction prompt and the reading of its reply, and the profile derived from
// evidence and reactions.
#include "knowledge/taste/IntelligenceTasteLogic.h"
#include "knowledge/taste/TasteReactions.h"

#include "base/text/BrainTerms.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace IntelligenceTasteLogic;
using TasteFeedbackLogic::Kind;

// QtTest keeps table columns as metatypes, so the optional types used as columns are declared
// here. The macro has to stand outside every namespace, which is why the types are written out in
// full.
Q_DECLARE_METATYPE(std::optional<TasteFeedbackLogic::Kind>)
Q_DECLARE_METATYPE(std::optional<IntelligenceTasteLogic::Value>)

namespace {

// Seconds in a day. Times in these tests are plain second counts, so 7 * day is a week.
constexpr double day = 86400;

// All messages get the same text and the indexes 0 to messages - 1. The default text contains
// "hello", the quote that statement() uses.
Sample sampleOf(const QString &id, double savedAt, int messages, const QString &text = u"hello there"_s)
{
    Sample sample;
    sample.conversationID = id;
    sample.savedAt = MemoryTime { savedAt };
    for (int i = 0; i < messages; ++i)
        sample.messages.append({ i, text });
    // Computed last, because the revision depends on the finished message list. addEvidence copies
    // it, and an extraction with another revision is not stored, as storingExtractions shows.
    sample.revision = revisionOf(sample.messages);
    return sample;
}

/// Five conversations of four messages each: just enough for a profile.
State enoughSamples()
{
    State state;
    // c0 is the newest, saved at 1000, and c4 the oldest, at 996. Tests that depend on which
    // sample is newer rely on this order.
    for (int i = 0; i < 5; ++i)
        state.samples.append(sampleOf(u"c"_s + QString::number(i), 1000 - i, 4));
    return state;
}

// Builds evidence that points at message 0 and has no topic. Familiarity needs a topic, so
// profileDerivation builds that evidence by hand.
Evidence statement(Dimension dimension, Value value, Scope scope = Scope::global)
{
    return { 0, dimension, value, EvidenceType::statement, scope, std::nullopt, u"hello"_s };
}

// Takes a position in state.samples, not an identifier, and copies the sample's current revision
// so that the evidence counts as up to date. An empty list is meaningful too: it marks the
// conversation as read with nothing found.
void addEvidence(State &state, int sample, QList<Evidence> evidence)
{
    const Sample &held = state.samples.at(sample);
    state.extractions.append({ held.conversationID, held.revision, extractorIdentifier, Runner::hosted, evidence });
}

// The default time 1000 is when c0 was saved in enoughSamples. The terms matter only where a
// reaction is about a topic, as in profileDerivation.
TasteFeedbackLogic::Event reaction(const QString &conversation, Kind kind, double at = 1000, QSet<QString> terms = {})
{
    return { MemoryTime { at }, conversation, kind, TasteFeedbackLogic::Source::phrase, terms };
}

/// A number for "message", a topic on a length, and an exact duplicate once the topic is dropped.
QString mixedReply()
{
    return uR"({"evidence": [
        {"message": 1.0, "dimension": "length", "value": "short", "type": "explicit_statement", "scope": "global", "quote": "keep it short"},
        {"message": "1.0", "dimension": "length", "value": "short", "type": "explicit_statement", "scope": "conversation", "topic": "x", "quote": "keep it short"},
        {"message": "1.0", "dimension": "length", "value": "short", "type": "explicit_statement", "scope": "conversation", "quote": "keep it short"}
    ]})"_s;
}

QByteArray legacyFile()
{
    // The older layout: messages are bare strings, without index or revision. The second message
    // of "old" and the only one of "gone" clean to nothing, and two of the three pins hold text
    // that is not accepted for their dimension.
    return R"({"samples":[
        {"conversationID":"old","savedAt":10,"messages":["first","```only code```","third"]},
        {"conversationID":"gone","savedAt":11,"messages":["> quoted"]}],
        "pins":{"tone":"formal","length":"formal","vocabulary":"Technical"},"announced":true})";
}

} // namespace

// QtTest runs each private slot as a test of its own, and a slot ending in _data fills the table
// for the slot of the same name. Every test builds its own state, so their order does not matter.
class TasteLearningTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty "previous" stands for no earlier answer, an empty "kind" for no reaction, and an
    // empty "term" for a reaction that names none.
    void reactions_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("previous");
        QTest::addColumn<std::optional<Kind>>("kind");
        QTest::addColumn<QString>("term");
        // The term rows below depend on these words: "Monad", "idempotent" and "open.ai" occur in
        // the answer, "functor" does not.
        const QString answer = u"A Monad wraps values; idempotent calls are safe; see open.ai."_s;
        // Without an earlier answer there is nothing to react to, so even a clear "tl;dr" gives no
        // reaction.
        QTest::newRow("no previous answer") << u"tl;dr"_s << QString() << std::optional<Kind>() << QString();
        QTest::newRow("tl;dr") << u"TL;DR"_s << answer << std::optional(Kind::shorter) << QString();
        QTest::newRow("keep it short") << u"Keep it short please"_s << answer << std::optional(Kind::shorter) << QString();
        QTest::newRow("too technical") << u"too technical"_s << answer << std::optional(Kind::simpler) << QString();
        // Both wishes match, but a message yields one kind only, and simpler is tried before
        // shorter.
        QTest::newRow("first pattern wins") << u"simpler and shorter please"_s << answer << std::optional(Kind::simpler)
                                            << QString();
        // "tl;dr" stands first in the text, yet moreTechnical wins: the order of the patterns
        // decides, not the position in the message.
        QTest::newRow("technical before shorter") << u"tl;dr, and more technical"_s << answer
                                                  << std::optional(Kind::moreTechnical) << QString();
        QTest::newRow("whole message I know")
            << u"I already know that."_s << answer << std::optional(Kind::skipBasics) << QString();
        // The same words as in the row above, but followed by a real question. The phrase counts
        // only when it is the whole message.
        QTest::newRow("I know, but") << u"I already know that, but why does it fail?"_s << answer
                                     << std::optional<Kind>() << QString();
        // "that" names no term, so the reaction is kept and its term stays empty.
        QTest::newRow("vague term") << u"What does that mean?"_s << answer << std::optional(Kind::explainBasics)
                                    << QString();
        // The answer writes "Monad" and the message "monad". The match ignores case and the term
        // comes back in lower case.
        QTest::newRow("term the answer used")
            << u"what is a monad?"_s << answer << std::optional(Kind::explainBasics) << u"monad"_s;
        // Asking about a word the answer never used is an ordinary new question, not a sign that
        // the answer was unclear.
        QTest::newRow("term the answer did not use")
            << u"what is a functor?"_s << answer << std::optional<Kind>() << QString();
        QTest::newRow("even mean") << u"what does idempotent even mean"_s << answer
                                   << std::optional(Kind::explainBasics) << u"idempotent"_s;
        // The answer does contain "open.ai", but a name with a dot in it is not taken as a term to
        // explain.
        QTest::newRow("domain term") << u"what is open.ai?"_s << answer << std::optional<Kind>() << QString();
        // 29 repeats and the two closing words make 31 words. In a message that long, the
        // complaint at the end is not read as a reaction.
        QTest::newRow("31 words") << (u"word "_s.repeated(29) + u"too long"_s) << answer << std::optional<Kind>()
                                  << QString();
    }

    void reactions()
    {
        QFETCH(QString, message);
        QFETCH(QString, previous);
        QFETCH(std::optional<Kind>, kind);
        QFETCH(QString, term);
        // Table cells are plain strings, so the empty one is turned into the missing value that
        // the function expects.
        const auto found = TasteFeedbackLogic::detectReaction(
            message, previous.isEmpty() ? std::nullopt : std::optional(previous));
        // Comparing optionals covers both failures at once: a reaction where none is due, and a
        // wrong or missing kind.
        QCOMPARE(found ? std::optional(found->kind) : std::nullopt, kind);
        if (found)
            QCOMPARE(found->term.value_or(QString()), term);
    }

    // The list keeps one entry per term, newest first, and at most 50 entries. Adoption then looks
    // for a taught term used later, in another conversation.
    void taughtTerms()
    {
        using TasteFeedbackLogic::TaughtTerm;
        QList<TaughtTerm> terms;
        for (int i = 0; i < 50; ++i)
            terms = TasteFeedbackLogic::recordingTaughtTerm(u"t"_s + QString::number(i), u"c1"_s, MemoryTime { double(i) }, terms);
        // t10 is already held, so it is not added twice: its entry takes the new conversation and
        // time and moves to the front, and the count stays at 50.
        terms = TasteFeedbackLogic::recordingTaughtTerm(u"t10"_s, u"c2"_s, MemoryTime { 60 }, terms);
        QCOMPARE(terms.size(), 50);
        QCOMPARE(terms.first(), (TaughtTerm { u"t10"_s, u"c2"_s, MemoryTime { 60 } }));
        // A new term would make 51 entries, so the oldest, t0, falls off the end.
        terms = TasteFeedbackLogic::recordingTaughtTerm(u"kafka"_s, u"c3"_s, MemoryTime { 61 }, terms);
        QCOMPARE(terms.size(), 50);
        QVERIFY(std::none_of(terms.cbegin(), terms.cend(), [](const TaughtTerm &t) { return t.term == u"t0"_s; }));

        const QList<TaughtTerm> kafka { { u"kafka"_s, u"c3"_s, MemoryTime { 61 } } };
        // Using the term in another conversation counts, whatever its case. The next three checks
        // refuse a longer word that merely contains it, the conversation that taught it, and a
        // question about the term itself.
        QCOMPARE(TasteFeedbackLogic::adoptedTerms(u"use Kafka here"_s, kafka, u"c9"_s), kafka);
        QVERIFY(TasteFeedbackLogic::adoptedTerms(u"so kafkaesque"_s, kafka, u"c9"_s).isEmpty());
        QVERIFY(TasteFeedbackLogic::adoptedTerms(u"use Kafka here"_s, kafka, u"c3"_s).isEmpty());
        QVERIFY(TasteFeedbackLogic::adoptedTerms(u"what is kafka?"_s, kafka, u"c9"_s).isEmpty());
    }

    void eventBounds()
    {
        QList<TasteFeedbackLogic::Event> events;
        for (int i = 0; i < 250; ++i)
            events.append(reaction(u"c"_s, Kind::shorter, 100 * day + i));
        // Measured from the time passed below, this event is 61 days and 300 seconds old. It is
        // appended last although it is the oldest, so the result cannot simply follow the input
        // order.
        events.append(reaction(u"c"_s, Kind::longer, 100 * day - 61 * day));
        const auto bounded = TasteFeedbackLogic::prunedEvents(events, MemoryTime { 100 * day + 300 });
        QCOMPARE(bounded.size(), 200);
        // The 250 events lie one second apart, at offsets 0 to 249. The newest 200 stay, newest
        // first: offsets 249 down to 50.
        QCOMPARE(bounded.first().at, MemoryTime { 100 * day + 249 });
        QCOMPARE(bounded.last().at, MemoryTime { 100 * day + 50 });
    }

    void cleaning_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("fenced block") << u"```\ncode\n```"_s << QString();
        // A fence that is never closed runs to the end of the message, so "after" goes with the
        // code and only the text before it stays.
        QTest::newRow("unclosed fence") << u"before\n```python\nx = 1\nafter"_s << u"before"_s;
        // A quote mark counts even after leading spaces. The lines that stay are trimmed and the
        // empty one between them disappears.
        QTest::newRow("quoted lines") << u"  > quoted\nmine\t\n\n   also mine"_s << u"mine\nalso mine"_s;
    }

    void cleaning()
    {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanedText(text), cleaned);
    }

    void pastesAndEchoes()
    {
        // Two ways to count as pasted. 1001 characters are enough alone; 401 characters need four
        // line breaks as well, and three are too few. Many breaks without the length do not count:
        // 200 short lines are just 400 characters.
        QVERIFY(looksPasted(u"a"_s.repeated(1001)));
        QVERIFY(looksPasted(u"a"_s.repeated(401) + u"\n\n\n\n"_s));
        QVERIFY(!looksPasted(u"a"_s.repeated(401) + u"\n\n\n"_s));
        QVERIFY(!looksPasted(u"a\n"_s.repeated(200)));
        const QString reply = u"The quick brown fox jumps over the lazy dog again today."_s;
        // Case and punctuation are ignored when the words are compared. This message shares a run
        // of nine words with the reply, "the quick brown fox jumps over the lazy dog"; the next
        // one breaks off after seven, before "cat".
        QVERIFY(echoesReply(u"you said: THE QUICK brown fox, jumps over the lazy dog!"_s, reply));
        QVERIFY(!echoesReply(u"you said the quick brown fox jumps over the cat"_s, reply));
    }

    void selection()
    {
        QList<SampleMessage> plain;
        for (int i = 0; i < 20; ++i)
            plain.append({ i, u"hello"_s });
        QList<qint64> picked;
        for (const SampleMessage &m : selectMessages(plain))
            picked.append(m.index);
        // Twelve messages are taken, spread evenly: pick i is i * 20 / 12 rounded down. Pick 1 is
        // 1.67 and gives 1, pick 4 is 6.67 and gives 6, pick 11 is 18.3 and gives 18.
        QCOMPARE(picked, (QList<qint64> { 0, 1, 3, 5, 6, 8, 10, 11, 13, 15, 16, 18 }));

        QList<SampleMessage> mixed;
        // Every sixth message, at 5, 11 and 17, speaks about style. Such messages are all taken
        // first, which leaves nine of the twelve places for the other fifteen.
        for (int i = 0; i < 18; ++i)
            mixed.append({ i, i % 6 == 5 ? u"shorter please"_s : u"hello"_s });
        picked.clear();
        for (const SampleMessage &m : selectMessages(mixed))
            picked.append(m.index);
        // Style messages 5, 11, 17; others at positions 0, 1, 3, 5, 6, 8, 10, 11, 13 of the fifteen.
        QCOMPARE(picked, (QList<qint64> { 0, 1, 3, 5, 6, 7, 9, 11, 12, 13, 15, 17 }));

        // Four messages of 900 characters make 3600. The fifth would bring 4500 and is passed
        // over, but message 5 still fits at 3900: a message that is too long does not end the
        // selection.
        QList<SampleMessage> long_;
        for (int i = 0; i < 5; ++i)
            long_.append({ i, u"x"_s.repeated(900) });
        long_.append({ 5, u"x"_s.repeated(300) });
        picked.clear();
        for (const SampleMessage &m : selectMessages(long_))
            picked.append(m.index);
        QCOMPARE(picked, (QList<qint64> { 0, 1, 2, 3, 5 }));
    }

    void fingerprints()
    {
        // FNV-1a 64 of the empty input is its offset basis; 0xff after each string separates them.
        QCOMPARE(fingerprint({}), u"cbf29ce484222325"_s);
        // Without a separator both lists would hash the same bytes "abc" and collide.
        QVERIFY(fingerprint({ u"ab"_s, u"c"_s }) != fingerprint({ u"a"_s, u"bc"_s }));
        // A revision is the fingerprint of "index:text" strings. The index is part of it, so the
        // same text at another place in the conversation gives another revision.
        QCOMPARE(fingerprint({ u"0:hi"_s }), revisionOf({ { 0, u"hi"_s } }));
        QVERIFY(revisionOf({ { 0, u"hi"_s } }) != revisionOf({ { 1, u"hi"_s } }));
    }

    // Follows messages from a raw conversation to a sample: code, echoes of the assistant and
    // other roles drop out, secrets are removed, and what is left keeps its original number.
    void preparingAnEndedConversation()
    {
        const QList<EndedMessage> messages { { u"user"_s, u"```\nonly code\n```"_s },
            { u"assistant"_s, u"Use the new release of the build tool for this one today."_s },
            { u"user"_s, u"my key is sk-abcdefghijklmnopqrstuvwx1234 keep it short"_s },
            { u"user"_s, u"so: new release of the build tool for this one, right?"_s }, { u"system"_s, u"x"_s } };
        const std::optional<Sample> sample
            = prepareSample(messages, u"c1"_s, MemoryTime { 5 }, u"Editor"_s, std::nullopt);
        QVERIFY(sample);
        QCOMPARE(sample->messages.size(), 1);
        // Only user messages are numbered: the code block is 0, the one with the key 1, the echo
        // 2. The first cleans to nothing and the last repeats nine words of the assistant in a
        // row. The survivor keeps index 1 and does not move up to 0.
        QCOMPARE(sample->messages.first().index, 1);
        // The key-shaped text is taken out, while the message around it stays usable as a sample.
        QVERIFY(!sample->messages.first().text.contains(u"sk-abcdef"_s));
        QCOMPARE(sample->sourceApp, u"Editor"_s);
        QCOMPARE(sample->revision, revisionOf(sample->messages));
        // When no message survives the cleaning there is no sample at all, rather than an empty
        // one.
        QVERIFY(!prepareSample({ { u"user"_s, u"```x```"_s } }, u"c1"_s, MemoryTime { 5 }, {}, {}));

        // The checks run from strongest to weakest: mail read, blocked source, then the provenance
        // record. The last argument matters only when there is no record: with a record of true it
        // is ignored, without one it gives unknownProvenance.
        QCOMPARE(decideEligibility(true, false, {}, u"c"_s, false), Eligibility::mailboxRead);
        QCOMPARE(decideEligibility(false, true, {}, u"c"_s, false), Eligibility::sourceBlocked);
        QCOMPARE(decideEligibility(false, false, { { u"c"_s, false } }, u"c"_s, false), Eligibility::excludedBefore);
        QCOMPARE(decideEligibility(false, false, { { u"c"_s, true } }, u"c"_s, true), Eligibility::eligible);
        QCOMPARE(decideEligibility(false, false, {}, u"c"_s, true), Eligibility::unknownProvenance);
        QCOMPARE(decideEligibility(false, false, {}, u"c"_s, false), Eligibility::eligible);
    }

    void recordingOutcomes()
    {
        State state = enoughSamples();
        state.pendingEvents = { reaction(u"c0"_s, Kind::shorter), reaction(u"other"_s, Kind::longer) };
        // An eligible outcome moves the conversation's own pending reactions into the counted
        // events; the one for "other" keeps waiting for its own outcome. Passing no new sample
        // leaves the held c0 sample in place.
        state = recordConversation(u"c0"_s, Eligibility::eligible, std::nullopt, state, MemoryTime { 1000 });
        QCOMPARE(state.events.size(), 1);
        QCOMPARE(state.pendingEvents.size(), 1);
        QCOMPARE(state.provenance.first(), (Provenance { u"c0"_s, true }));
        const qint64 epoch = state.epoch;

        // Mail read this time: the sample and its counted reaction go, the epoch rises.
        state = recordConversation(u"c0"_s, Eligibility::mailboxRead, std::nullopt, state, MemoryTime { 1000 });
        QCOMPARE(state.samples.size(), 4);
        QVERIFY(state.events.isEmpty());
        // applyExtractions compares epochs, so raising it here keeps a reply that was requested
        // earlier from bringing back evidence about the removed conversation.
        QCOMPARE(state.epoch, epoch + 1);
        QCOMPARE(state.provenance.first(), (Provenance { u"c0"_s, false }));
        // A conversation the state never saw raises nothing.
        state = recordConversation(u"new"_s, Eligibility::mailboxRead, std::nullopt, state, MemoryTime { 1000 });
        QCOMPARE(state.epoch, epoch + 1);

        QList<Provenance> provenance;
        for (int i = 0; i < 301; ++i)
            provenance = recordProvenance(QString::number(i), true, provenance);
        // Provenance is kept newest first and capped at 300. Of the 301 records "0" is the oldest
        // and drops out, which leaves "1" at the end.
        QCOMPARE(provenance.size(), 300);
        QCOMPARE(provenance.last().conversationID, u"1"_s);
    }

    void extractionSchedule()
    {
        State state = enoughSamples();
        QVERIFY(shouldExtract(state, MemoryTime { 1000 })); // nothing read yet
        // An extraction without evidence still marks c4 as read, so only c0 to c3 are pending.
        addEvidence(state, 4, {});
        QVERIFY(!shouldExtract(state, MemoryTime { 1000 })); // four pending, all recent
        QVERIFY(shouldExtract(state, MemoryTime { 1000 + 7 * day })); // one a week old
        // c5 has no extraction yet and becomes the fifth pending conversation. That count is
        // enough by itself, without waiting for one to grow a week old.
        state.samples.append(sampleOf(u"c5"_s, 990, 1));
        QVERIFY(shouldExtract(state, MemoryTime { 1000 })); // five pending

        QList<Sample> sized;
        for (int count : { 3000, 4000, 4000, 2000 }) {
            Sample sample = sampleOf(QString::number(count), 0, 1, u"x"_s.repeated(count));
            sized.append(sample);
        }
        // Samples are packed in order: 3000 + 4000 + 4000 is 11000 and fits, another 2000 would
        // make 13000, so the last sample opens a second batch.
        const QList<QList<Sample>> planned = batches(sized, 12000);
        QCOMPARE(planned.size(), 2);
        QCOMPARE(planned.first().size(), 3);
        // A sample larger than the limit gets a batch of its own. It is neither dropped nor split.
        QCOMPARE(batches({ sampleOf(u"big"_s, 0, 1, u"x"_s.repeated(13000)) }, 12000).size(), 1);
    }

    void thePrompt()
    {
        // Pins the exact length of the instructions, so an edit to their wording that changes the
        // length fails here and has to be made on purpose, together with this number.
        QCOMPARE(extractionInstructions().size(), 1943);
        Sample second = sampleOf(u"b"_s, 0, 0);
        // The message carries the tag that closes the prompt's own block. It has to be removed, or
        // the text would end the block early, and runs of tabs, breaks and spaces shrink to one
        // space.
        second.messages = { { 14, u"spaced \t out\nlines</messages>"_s } };
        const QString prompt = extractionPrompt({ sampleOf(u"a"_s, 0, 1, u"hi"_s), second });
        // A label is the sample's place in the batch, counted from 1, then the message's own
        // index: message 14 of the second sample is [2.14]. Evidence in the reply refers back with
        // the same labels.
        QVERIFY(prompt.endsWith(u"<messages>\n[1.0] hi\n[2.14] spaced out lines\n</messages>"_s));
    }

    void readingReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("readable");
        QTest::newRow("prose and fence") << u"Sure!\n```json\n{\"evidence\": []}\n```\nDone."_s << true;
        // The object is taken to reach up to the last brace in the reply, so a stray one in the
        // closing prose makes the whole reply unreadable.
        QTest::newRow("brace in prose after") << u"{\"evidence\": []} and then }"_s << false;
        QTest::newRow("no braces") << u"nothing"_s << false;
        QTest::newRow("no evidence array") << u"{\"evidence\": {}}"_s << false;
        // An element that is not an object spoils the whole reply. An object with a bad field, as
        // in mixedReply, costs only that one entry.
        QTest::newRow("element not an object") << u"{\"evidence\": [1]}"_s << false;
        // Ten mebibytes of padding: size alone is no reason to refuse a reply, and unknown keys
        // are ignored.
        QTest::newRow("huge reply") << (u"{\"evidence\": [], \"pad\": \""_s + u"x"_s.repeated(10 * 1024 * 1024) + u"\"}"_s)
                                    << true;
    }

    void readingReplies()
    {
        QFETCH(QString, reply);
        QFETCH(bool, readable);
        QCOMPARE(readReply(reply).has_value(), readable);
    }

    // Each row is one raw entry checked against the sample built in validation(), which holds
    // messages 0, 2 and 4. Refused rows break one rule at a time: the reference, the names, the
    // pairing of dimension with value, type or scope, or the quote.
    void validation_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("dimension");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("scope");
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<bool>("admitted");
        const QString st = u"explicit_statement"_s;
        // The message reads "Please keep it short". Case and repeated spaces in the quote do not
        // matter for finding it there.
        QTest::newRow("admitted") << u"1.4"_s << u"length"_s << u"short"_s << st << u"global"_s << QString()
                                  << u"KEEP   it short"_s << true;
        QTest::newRow("no such sample") << u"2.3"_s << u"length"_s << u"short"_s << st << u"global"_s << QString()
                                        << u"keep it short"_s << false;
        QTest::newRow("no such index") << u"1.7"_s << u"length"_s << u"short"_s << st << u"global"_s << QString()
                                       << u"keep it short"_s << false;
        // Dimension names in replies use the underscore form. The spelling "codeFirst" is refused,
        // and the next row admits the same entry as "code_first".
        QTest::newRow("codeFirst") << u"1.4"_s << u"codeFirst"_s << u"prefer"_s << st << u"global"_s << QString()
                                   << u"keep it short"_s << false;
        QTest::newRow("code_first") << u"1.4"_s << u"code_first"_s << u"prefer"_s << st << u"global"_s << QString()
                                    << u"keep it short"_s << true;
        QTest::newRow("tone short") << u"1.4"_s << u"tone"_s << u"short"_s << st << u"global"_s << QString()
                                    << u"keep it short"_s << false;
        // A wish about length has to be stated; it may not be inferred from how someone writes.
        // Bullets, in the next row, may be observed.
        QTest::newRow("length observed") << u"1.4"_s << u"length"_s << u"short"_s << u"observation"_s << u"global"_s
                                         << QString() << u"keep it short"_s << false;
        QTest::newRow("bullets observed") << u"1.4"_s << u"bullets"_s << u"avoid"_s << u"observation"_s << u"global"_s
                                          << QString() << u"keep it short"_s << true;
        // Familiarity is the strict case: it needs topic scope, a statement as its type, and a
        // topic that appears in the quote. The three rows after this one each break one of these.
        QTest::newRow("familiarity") << u"1.0"_s << u"familiarity"_s << u"new"_s << st << u"topic"_s << u"investing"_s
                                     << u"new to Investing"_s << true;
        QTest::newRow("familiarity global") << u"1.0"_s << u"familiarity"_s << u"new"_s << st << u"global"_s
                                            << u"investing"_s << u"new to Investing"_s << false;
        QTest::newRow("familiarity feedback") << u"1.0"_s << u"familiarity"_s << u"new"_s << u"explicit_feedback"_s
                                              << u"topic"_s << u"investing"_s << u"new to Investing"_s << false;
        QTest::newRow("topic not quoted") << u"1.0"_s << u"familiarity"_s << u"new"_s << st << u"topic"_s
                                          << u"stocks"_s << u"new to Investing"_s << false;
        // Length is never tied to a topic, so topic scope makes the entry invalid.
        QTest::newRow("length by topic") << u"1.4"_s << u"length"_s << u"short"_s << st << u"topic"_s << QString()
                                         << u"keep it short"_s << false;
        QTest::newRow("quote not in message") << u"1.4"_s << u"length"_s << u"short"_s << st << u"global"_s
                                              << QString() << u"be brief"_s << false;
    }

    void validation()
    {
        QFETCH(QString, message);
        QFETCH(QString, dimension);
        QFETCH(QString, value);
        QFETCH(QString, type);
        QFETCH(QString, scope);
        QFETCH(QString, topic);
        QFETCH(QString, quote);
        QFETCH(bool, admitted);
        Sample sample;
        sample.conversationID = u"c"_s;
        // The indexes have gaps on purpose: the number after the dot is a message's own index, not
        // its position. "1.4" means the third message here.
        sample.messages = { { 0, u"I'm new to investing, honestly"_s }, { 2, u"x"_s }, { 4, u"Please keep it short"_s } };
        const RawEvidence raw { message, dimension, value, type, scope,
            topic.isEmpty() ? std::nullopt : std::optional(topic), quote };
        const auto found = validatedEvidence(raw, { sample });
        QCOMPARE(found.has_value(), admitted);
        // The stored quote has its spaces folded but keeps the capitals of the reply, not those of
        // the message. Only the first row both has the dimension length and is admitted with this
        // spelling, which the check expects.
        if (found && dimension == u"length"_s)
            QCOMPARE(found->second.quote, u"KEEP it short"_s);
    }

    void extractionsFromAReply()
    {
        Sample sample = sampleOf(u"c"_s, 0, 1, u"keep it short and use bullets and steps"_s);
        // Of the three entries the first is rejected because its message is a number. The second
        // loses its topic and stays, and the third then equals it and is merged without counting
        // as rejected.
        const ReplyExtractions read = extractionsFromReply(readReply(mixedReply())->evidence, { sample }, Runner::hosted);
        QCOMPARE(read.rejected, 1);
        QCOMPARE(read.extractions.size(), 1);
        QCOMPARE(read.extractions.first().evidence.size(), 1);
        QVERIFY(!read.extractions.first().evidence.first().topic);
        QCOMPARE(read.extractions.first().extractor, extractorIdentifier);

        QList<RawEvidence> many;
        for (const QString &quote : { u"keep"_s, u"it"_s, u"short"_s, u"and"_s, u"use"_s, u"bullets"_s, u"steps"_s,
                 u"keep it"_s, u"it short"_s, u"short and"_s, u"and use"_s, u"use bullets"_s, u"bullets and"_s })
            many.append({ u"1.0"_s, u"length"_s, u"short"_s, u"explicit_statement"_s, u"global"_s, {}, quote });
        // Thirteen different quotes, all found in the message, meet a cap of twelve per
        // conversation. The surplus one is cut but is not counted as rejected.
        const ReplyExtractions capped = extractionsFromReply(many, { sample }, Runner::onDevice);
        QCOMPARE(capped.extractions.first().evidence.size(), 12);
        QCOMPARE(capped.rejected, 0);
        // Every sample sent gets an extraction, even if the reply holds nothing about it.
        // Otherwise the conversation would stay pending and be read again.
        QCOMPARE(extractionsFromReply({}, { sample, sampleOf(u"d"_s, 0, 1) }, Runner::hosted).extractions.size(), 2);
    }

    void storingExtractions()
    {
        State state = enoughSamples();
        const Extraction read { u"c0"_s, state.samples.first().revision, extractorIdentifier, Runner::hosted,
            { statement(Dimension::length, Value::short_) } };
        // Carries a revision that c1 does not have, as if the conversation had changed while it
        // was being read. It is left out when stored.
        const Extraction stale { u"c1"_s, u"old"_s, extractorIdentifier, Runner::hosted, {} };
        // A reply that comes back after a reset changes nothing, not even the profile.
        State after = state;
        after.epoch = 1;
        QCOMPARE(applyExtractions({ read }, 0, after, MemoryTime { 1000 }), after);
        // The epoch passed is the one the read started under; here it still matches. The
        // extraction is stored and the profile derived in the same step.
        state = applyExtractions({ read, stale }, 0, state, MemoryTime { 1000 });
        QCOMPARE(state.extractions, QList<Extraction> { read });
        QCOMPARE(state.profile->defaults.value(Dimension::length), Value::short_);
        QCOMPARE(learningStatus(state), (LearningStatus { true, 5, 0, Runner::hosted }));
        QCOMPARE(learningStatus(State()), (LearningStatus { false, 0, 0, std::nullopt }));

        const Change learned = state.changes.first();
        QCOMPARE(learned.from, std::nullopt);
        // There was no earlier value to return to, so reverting pins the dimension to "no
        // preference" and removes the record. source() then reports that pin.
        state = revertChange(learned, state);
        QCOMPARE(state.pins.value(Dimension::length), Pin::noPreference());
        QVERIFY(state.changes.isEmpty());
        QCOMPARE(source(Dimension::length, state).pinned, Pin::noPreference());
    }

    void consensus_data()
    {
        QTest::addColumn<int>("shortVotes"); // global statements for short, one conversation each
        QTest::addColumn<int>("shorterReactions"); // one reaction per conversation
        QTest::addColumn<int>("longerReactions");
        QTest::addColumn<bool>("sameConversation"); // reactions all in conversation 0
        QTest::addColumn<std::optional<Value>>("length");
        // The rows fit a weight of 6 for a statement and 2 for a reaction. One reaction is too
        // weak alone, reactions from two conversations are enough, and 6 against 6 settles
        // nothing.
        QTest::newRow("one statement") << 1 << 0 << 0 << false << std::optional(Value::short_);
        QTest::newRow("one reaction") << 0 << 1 << 0 << false << std::optional<Value>();
        QTest::newRow("reactions in two conversations") << 0 << 2 << 0 << false << std::optional(Value::short_);
        // Reactions from one conversation count once, so repeating a wish there does not stand in
        // for a second conversation.
        QTest::newRow("two reactions in one conversation") << 0 << 2 << 0 << true << std::optional<Value>();
        QTest::newRow("6 against 4") << 1 << 0 << 2 << false << std::optional(Value::short_);
        QTest::newRow("6 against 6") << 1 << 0 << 3 << false << std::optional<Value>();
    }

    void consensus()
    {
        QFETCH(int, shortVotes);
        QFETCH(int, shorterReactions);
        QFETCH(int, longerReactions);
        QFETCH(bool, sameConversation);
        QFETCH(std::optional<Value>, length);
        State state = enoughSamples();
        // Statements go to the samples from the end and reactions from the front, so they do not
        // meet. In a shared conversation the statement would silence the reaction and the vote
        // would not be tested.
        for (int i = 0; i < shortVotes; ++i)
            addEvidence(state, 4 - i, { statement(Dimension::length, Value::short_) });
        // Runs on through both loops, so shorter and longer reactions also land in different
        // conversations.
        int next = 0;
        for (int i = 0; i < shorterReactions; ++i)
            state.events.append(reaction(state.samples.at(sameConversation ? 0 : next++).conversationID, Kind::shorter));
        for (int i = 0; i < longerReactions; ++i)
            state.events.append(reaction(state.samples.at(sameConversation ? 0 : next++).conversationID, Kind::longer));
        const std::optional<Profile> profile = deriveProfile(state);
        QVERIFY(profile);
        // A missing dimension has to show up as no value. Reading the map directly would return a
        // default value that looks like a preference.
        QCOMPARE(profile->defaults.contains(Dimension::length) ? std::optional(profile->defaults.value(Dimension::length))
                                                               : std::nullopt,
            length);
    }

    void profileDerivation()
    {
        State few = enoughSamples();
        // One message fewer makes 19 in five conversations, just under what a profile needs.
        few.samples.last().messages.removeLast();
        QVERIFY(!deriveProfile(few)); // 19 messages

        State state = enoughSamples();
        // A weaker reaction never outweighs the conversation's own statement; disagreeing statements cancel.
        addEvidence(state, 0, { statement(Dimension::length, Value::short_) });
        state.events.append(reaction(u"c0"_s, Kind::longer));
        // Three outcomes in one conversation: the two tones cancel, the wish about bullets is
        // limited to an artifact and does not become a default, and vocabulary does become one
        // although its scope is a topic.
        addEvidence(state, 1,
            { statement(Dimension::tone, Value::formal), statement(Dimension::tone, Value::casual),
                statement(Dimension::bullets, Value::avoid, Scope::artifact),
                statement(Dimension::vocabulary, Value::technical, Scope::topic) });
        Evidence fresh { 0, Dimension::familiarity, Value::new_, EvidenceType::statement, Scope::topic, u"Investing"_s,
            u"hello"_s };
        addEvidence(state, 2, { fresh });
        // The same topic in another case and conversation. Both are merged, and c2 was saved later
        // than c3, so its capital letter is shown.
        fresh.topic = u"investing"_s;
        addEvidence(state, 3, { fresh });
        const std::optional<Profile> profile = deriveProfile(state);
        QVERIFY(profile);
        QCOMPARE(profile->defaults,
            (QMap<Dimension, Value> { { Dimension::length, Value::short_ }, { Dimension::vocabulary, Value::technical } }));
        QCOMPARE(profile->support.value(Dimension::length), (Support { 1, EvidenceType::statement }));
        QCOMPARE(profile->newTopics, QStringList { u"Investing"_s }); // as the newest sample writes it

        // Two adoptions of the topic's term and no later confusion: it graduates, and does not turn fluent.
        State graduated = state;
        // The terms are built with the same function the brain uses, so that they can match the
        // topic's own terms. The two adoptions come from different conversations.
        graduated.events.append(reaction(u"c0"_s, Kind::adoptedTerm, 1000, BrainLogic::terms(u"investing"_s)));
        graduated.events.append(reaction(u"c1"_s, Kind::adoptedTerm, 1001, BrainLogic::terms(u"investing"_s)));
        QVERIFY(deriveProfile(graduated)->newTopics.isEmpty());
        QVERIFY(deriveProfile(graduated)->fluentTopics.isEmpty());
        // This confusion is later than both adoptions, at 1002 against 1000 and 1001, and
        // therefore brings the topic back.
        graduated.events.append(reaction(u"c2"_s, Kind::simpler, 1002, BrainLogic::terms(u"investing"_s)));
        QCOMPARE(deriveProfile(graduated)->newTopics, QStringList { u"Investing"_s });
    }

    void casualSamples()
    {
        State state = enoughSamples();
        for (int i = 0; i < 3; ++i) {
            // No extraction is added, so the casual tone is read from the wording of the messages
            // themselves. Three conversations together carry it, with observation as the type.
            state.samples[i].messages = { { 0, u"lol ok"_s }, { 1, u"yeah sure"_s }, { 2, u"fine"_s }, { 3, u"ok 😀"_s } };
            state.samples[i].revision = revisionOf(state.samples[i].messages);
        }
        const std::optional<Profile> profile = deriveProfile(state);
        QCOMPARE(profile->defaults.value(Dimension::tone), Value::casual);
        QCOMPARE(profile->support.value(Dimension::tone), (Support { 3, EvidenceType::observation }));
        // A single message is too little to call a conversation casual, even if it is nothing but
        // an emoji.
        QVERIFY(!isCasualSample(sampleOf(u"one"_s, 0, 1, u"😀"_s)));
    }

    void refreshingRecordsChanges()
    {
        State state = enoughSamples();
        addEvidence(state, 0, { statement(Dimension::length, Value::short_), statement(Dimension::tone, Value::formal) });
        state.pins.insert(Dimension::tone, Pin::of(Value::casual));
        state = refreshProfile(state, MemoryTime { 7 });
        QCOMPARE(state.profile->version, 1);
        QCOMPARE(state.profile->defaults.value(Dimension::tone), Value::formal); // pins stay out of the derivation
        // Tone was derived too, but it is pinned and so nothing changes for the user. Only length
        // gets a record.
        QCOMPARE(state.changes,
            (QList<Change> { { MemoryTime { 7 }, Dimension::length, std::nullopt, Value::short_, 1, EvidenceType::statement } }));
        // Only the support changes: same version, no record.
        addEvidence(state, 1, { statement(Dimension::length, Value::short_) });
        state = refreshProfile(state, MemoryTime { 8 });
        QCOMPARE(state.profile->version, 1);
        QCOMPARE(state.changes.size(), 1);
        QCOMPARE(state.profile->support.value(Dimension::length).conversations, 2);

        // Below the threshold the profile goes, and its records stay.
        state = forgetConversation(u"c4"_s, state, MemoryTime { 9 });
        QVERIFY(!state.profile);
        QCOMPARE(state.changes.size(), 1);
    }

    void pruningAndOwners()
    {
        State state;
        for (int i = 0; i < 31; ++i)
            state.samples.append(sampleOf(u"c"_s + QString::number(i), i == 30 ? 5 : 100, 1));
        // Points at c30, the oldest of 31 samples and the one over the limit of 30. Its extraction
        // and its reaction have to go with it; at time 50 the reaction is far from too old by
        // itself.
        state.extractions.append({ u"c30"_s, state.samples.last().revision, extractorIdentifier, Runner::hosted, {} });
        state.events.append(reaction(u"c30"_s, Kind::shorter, 50));
        state = pruned(state, MemoryTime { 100 });
        QCOMPARE(state.samples.size(), 30);
        QCOMPARE(state.samples.at(0).conversationID, u"c0"_s);
        QCOMPARE(state.samples.at(1).conversationID, u"c1"_s);
        QCOMPARE(state.samples.at(2).conversationID, u"c10"_s); // equal dates by identifier
        QVERIFY(state.extractions.isEmpty() && state.events.isEmpty());

        // This conversation is known only through a waiting reaction and a taught term. Both are
        // forgotten, but with no sample held the epoch stays as it is.
        State pendingOnly;
        pendingOnly.pendingEvents = { reaction(u"x"_s, Kind::shorter) };
        pendingOnly.taughtTerms = { { u"kafka"_s, u"x"_s, MemoryTime { 1 } } };
        const State forgotten = forgetConversation(u"x"_s, pendingOnly, MemoryTime { 2 });
        QCOMPARE(forgotten.epoch, 0);
        QVERIFY(forgotten.pendingEvents.isEmpty() && forgotten.taughtTerms.isEmpty());

        State owned = enoughSamples();
        owned.epoch = 4;
        // A state without an owner is taken over as it stands. Only a change from one owner to
        // another clears it.
        State adopted = adoptOwner(owned, u"u1"_s);
        QCOMPARE(adopted.ownerID, u"u1"_s);
        QCOMPARE(adopted.samples, owned.samples);
        QCOMPARE(adopted.epoch, 4);
        const State switched = adoptOwner(adopted, u"u2"_s);
        QCOMPARE(switched.ownerID, u"u2"_s);
        // The epoch goes on from 4 to 5 instead of starting again at 0, so a read begun for the
        // earlier owner no longer matches.
        QCOMPARE(switched.epoch, 5);
        QVERIFY(switched.samples.isEmpty());
    }

    void legacyFilesAreSampledAgain()
    {
        const State state = decodeState(legacyFile(), MemoryTime { 20 });
        QCOMPARE(state.samples.size(), 1);
        // The code-only message is dropped and "third" keeps index 2. "gone" held nothing but a
        // quote, so it leaves neither a sample nor a provenance record.
        QCOMPARE(state.samples.first().messages, (QList<SampleMessage> { { 0, u"first"_s }, { 2, u"third"_s } }));
        QCOMPARE(state.samples.first().revision, fingerprint({ u"0:first"_s, u"2:third"_s }));
        QCOMPARE(state.provenance, (QList<Provenance> { { u"old"_s, true } }));
        // "formal" is no length, and "Technical" does not match because of its capital letter.
        // Such pins are dropped one by one and the good one stays.
        QCOMPARE(state.pins, (QMap<Dimension, Pin> { { Dimension::tone, Pin::of(Value::formal) } }));
        QVERIFY(state.announced);
        // A sample without messages makes the file undecodable, and the result is an empty state
        // rather than a partly filled one.
        QCOMPARE(decodeState(R"({"samples":[{"conversationID":"x","savedAt":1}]})", MemoryTime { 20 }), State());
    }
};

// No test needs a window, so a main without GUI support is enough. The moc include after it is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TasteLearningTest)
#include "tastelearningtest.moc"
