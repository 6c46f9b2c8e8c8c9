// The second brain's pure rules: records and their JSON, absorption, the rewrite check, turn
// selection and its block, search and its text.
#include "knowledge/brain/BrainLogic.h"
#include "knowledge/brain/BrainTermIndex.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace BrainLogic;
using MemoryRecordLogic::Predicate;
using MemoryRecordLogic::Record;

// Calls the second brain's rules directly on hand-built records, things and moments, with a fixed
// `now` in place of a clock, so ages and rankings come out the same on each run. The tests follow
// the data: a snapshot to JSON and back, facts absorbed into things and moments, digests joined,
// reconciled and rewritten, and then the reading side, which picks things for a turn and answers
// searches. Each test builds its own snapshot, so none depends on another having run. The last one
// changes a snapshot step by step and requires the term index to agree with a search made without
// it. The metatype lets a Record serve as a column of test data.
Q_DECLARE_METATYPE(MemoryRecordLogic::Record)

namespace {

constexpr double day = 86400;
// A fixed moment in seconds. Dates in the tests are written relative to it, mostly through ago().
const Date now { 800000000 };

// Dates and evidence keep their defaults; tests that depend on them set them afterwards.
Record fact(const QString &key, const QString &subject, Predicate predicate, const QString &object,
    const QString &category = {})
{
    Record record;
    record.key = key;
    record.subject = subject;
    record.predicate = predicate;
    record.object = object;
    record.category = category;
    return record;
}

Entity thing(const QString &name, Kind kind = Kind::project, QList<Date> mentions = {}, QStringList keys = {})
{
    Entity entity;
    // The id is the normalised name, so "Jane Doe" is looked up as "jane doe" in the expectations
    // below.
    entity.id = nameKey(name);
    entity.name = name;
    entity.kind = kind;
    entity.mentions = std::move(mentions);
    entity.factKeys = std::move(keys);
    return entity;
}

// Keyed and therefore sorted by id. Two things whose names normalise alike would leave only the
// later one.
QMap<QString, Entity> byID(const QList<Entity> &things)
{
    QMap<QString, Entity> map;
    for (const Entity &entity : things)
        map.insert(entity.id, entity);
    return map;
}

// Positive values lie in the past; a negative one gives a date in the future.
Date ago(double seconds)
{
    return { now.seconds - seconds };
}

} // namespace

class BrainLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void snapshotRoundTripsEveryKeyAndExactDates()
    {
        Snapshot snapshot;
        // A third has no finite decimal form, and the other dates are negative, long or huge.
        // Comparing the decoded snapshot for equality therefore fails if the JSON rounds a date.
        Entity mira = thing(u"Mira"_s, Kind::person, { Date { 1.0 / 3.0 }, Date { -12345.678901234 } }, { u"k1"_s });
        mira.aliases = { u"M"_s };
        mira.digestSource = DigestSource::model;
        mira.pendingKeys = { u"k1"_s };
        mira.createdAt = Date { 0.1 };
        mira.updatedAt = Date { 1e300 };
        snapshot.entities.insert(mira.id, mira);
        // A thing with almost everything left at its default, used below to show that empty and
        // false values are written too.
        Entity bare = thing(u"Atlas"_s);
        snapshot.entities.insert(bare.id, bare);
        snapshot.episodes.append({ u"conv:1"_s, EpisodeKind::meeting, Date { 7.25 }, u"T"_s, u"O"_s, { u"k1"_s }, { u"mira"_s } });
        const QByteArray json = encode(snapshot);
        QCOMPARE(decode(json), snapshot);
        const QJsonObject atlas = QJsonDocument::fromJson(json).object()[u"entities"_s][u"atlas"_s].toObject();
        // Keys have to be present even when they hold nothing, so leaving out empty fields when
        // encoding would break this.
        for (const char *key : { "id", "name", "kind", "aliases", "digest", "digestSource", "factKeys", "pendingKeys",
                 "mentions", "pinned", "createdAt", "updatedAt" })
            QVERIFY2(atlas.contains(QLatin1String(key)), key);
    }

    void decodingDefaultsAndFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("readable");
        // Missing fields take defaults and unknown keys such as "extra" and "other" are ignored.
        QTest::newRow("defaults") << QByteArray(R"({"entities":{"x":{"id":"x","name":"X","createdAt":5.5,"extra":1}},"episodes":[{"id":"conv:a"}],"other":true})") << true;
        // An explicit null is read like a missing field, for the version as well as for a kind.
        QTest::newRow("nulls") << QByteArray(R"({"version":null,"entities":{"x":{"id":"x","name":"X","kind":null}}})") << true;
        // One unknown value makes the whole document unreadable; it is not replaced by a default.
        QTest::newRow("unknown kind") << QByteArray(R"({"entities":{"x":{"id":"x","name":"X","kind":"animal"}}})") << false;
        // Kinds are matched with their case, so "Person" is as unknown as "animal".
        QTest::newRow("kind in capitals") << QByteArray(R"({"entities":{"x":{"id":"x","name":"X","kind":"Person"}}})") << false;
        QTest::newRow("unknown digest source") << QByteArray(R"({"entities":{"x":{"id":"x","name":"X","digestSource":"ai"}}})") << false;
        QTest::newRow("unknown moment kind") << QByteArray(R"({"episodes":[{"id":"e","kind":"call"}]})") << false;
        QTest::newRow("thing without id") << QByteArray(R"({"entities":{"x":{"name":"X"}}})") << false;
        QTest::newRow("thing without name") << QByteArray(R"({"entities":{"x":{"id":"x"}}})") << false;
        QTest::newRow("moment without id") << QByteArray(R"({"episodes":[{"title":"t"}]})") << false;
        // A missing version reads as 1, but a different one is refused outright.
        QTest::newRow("another version") << QByteArray(R"({"version":2})") << false;
        // A field of the wrong type is an error, unlike a field that is missing or null.
        QTest::newRow("a date as text") << QByteArray(R"({"episodes":[{"id":"e","occurredAt":"today"}]})") << false;
        QTest::newRow("not JSON") << QByteArray("{\"entities\":") << false;
    }

    void decodingDefaultsAndFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, readable);
        const std::optional<Snapshot> snapshot = decode(json);
        QCOMPARE(snapshot.has_value(), readable);
        // Only this row has field values to check; the others test no more than whether the text
        // can be read.
        if (QByteArray(QTest::currentDataTag()) == "defaults") {
            const Entity &x = snapshot->entities.value(u"x"_s);
            QCOMPARE(x.kind, Kind::topic);
            QCOMPARE(x.digestSource, DigestSource::facts);
            // Without a date of its own, the last update falls back to the creation date, 5.5.
            QCOMPARE(x.updatedAt, Date { 5.5 });
            QCOMPARE(snapshot->version, 1);
            QCOMPARE(snapshot->episodes.first().kind, EpisodeKind::conversation);
            // A moment without a date sorts as the oldest possible one, not as one that happened
            // now.
            QCOMPARE(snapshot->episodes.first().occurredAt, Date::distantPast());
        }
    }

    void nameKeys()
    {
        // Outer blanks go, inner runs of tabs and spaces become one space, and case is dropped.
        QCOMPARE(nameKey(u"  Jane\t  DOE \n"_s), u"jane doe"_s);
        QCOMPARE(nameKey(u"   "_s), QString());
        // "e" followed by a combining accent becomes the single letter "é", so both spellings of a
        // name lead to the same thing.
        QCOMPARE(nameKey(u"Cafe\u0301"_s), u"caf\u00e9"_s);
    }

    void mentionsOfAFact_data()
    {
        QTest::addColumn<Record>("record");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("kinds");
        // The user is not a thing, so only the company is mentioned; its kind comes from the
        // predicate.
        QTest::newRow("user works at") << fact(u"a"_s, u"user"_s, Predicate::worksAt, u"Acme"_s) << QStringList { u"Acme"_s }
                                       << QList<int> { int(Kind::company) };
        // The category gives the subject its kind, and the predicate gives the object's.
        QTest::newRow("person uses tool") << fact(u"a"_s, u"Jane"_s, Predicate::uses, u"Figma"_s, u"person"_s)
                                          << QStringList { u"Jane"_s, u"Figma"_s } << QList<int> { int(Kind::person), int(Kind::tool) };
        // Both ends normalise to "jane", so one mention remains. The first wins, with its spelling
        // and its kind: topic, not the project that "works on" gives an object.
        QTest::newRow("same name twice") << fact(u"a"_s, u"Jane"_s, Predicate::worksOn, u"jane"_s)
                                         << QStringList { u"Jane"_s } << QList<int> { int(Kind::topic) };
        // A subject in the first person names nothing, and neither does the object of a
        // preference.
        QTest::newRow("first person") << fact(u"a"_s, u"my team"_s, Predicate::prefers, u"tea"_s) << QStringList {} << QList<int> {};
        QTest::newRow("six words") << fact(u"a"_s, u"one two three four five six"_s, Predicate::decided, u"x"_s)
                                   << QStringList {} << QList<int> {};
        QTest::newRow("no letter") << fact(u"a"_s, u"2024"_s, Predicate::decided, u"x"_s) << QStringList {} << QList<int> {};
        QTest::newRow("stop words only") << fact(u"a"_s, u"the and"_s, Predicate::decided, u"x"_s) << QStringList {} << QList<int> {};
        QTest::newRow("part of a company") << fact(u"a"_s, u"Ops"_s, Predicate::partOf, u"Initech"_s, u"company"_s)
                                           << QStringList { u"Ops"_s, u"Initech"_s } << QList<int> { int(Kind::company), int(Kind::company) };
        // Without a category the predicate can still type both ends: whoever lives somewhere is a
        // person, and where they live is a place.
        QTest::newRow("lives in") << fact(u"a"_s, u"Sam"_s, Predicate::livesIn, u"Oslo"_s)
                                  << QStringList { u"Sam"_s, u"Oslo"_s } << QList<int> { int(Kind::person), int(Kind::place) };
    }

    void mentionsOfAFact()
    {
        QFETCH(Record, record);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, kinds);
        const QList<Mention> found = mentions(record);
        // Checked first, so that the loop may index the expected lists by the positions of what
        // was found.
        QCOMPARE(found.size(), names.size());
        for (qsizetype i = 0; i < found.size(); ++i) {
            QCOMPARE(found[i].name, names[i]);
            QCOMPARE(int(found[i].kind), kinds[i]);
        }
        // A single word of 49 letters is too long to be a name, whatever it says.
        QVERIFY(!isPlausibleName(QString(49, u'a')));
    }

    // Absorbs one conversation, repeats it a day later, then absorbs another, checking what grows
    // and what must stay as it was.
    void absorbingAConversationTwice()
    {
        const MemoryTexts texts { { u"k1"_s, u"Atlas is due in June."_s }, { u"k2"_s, u"Atlas uses Rust;"_s },
            { u"k3"_s, u"Prefers tea"_s } };
        const QList<Record> records { fact(u"k1"_s, u"Atlas"_s, Predicate::decided, u"June"_s),
            fact(u"k2"_s, u"Atlas"_s, Predicate::uses, u"Rust"_s), fact(u"k3"_s, u"user"_s, Predicate::prefers, u"tea"_s) };
        Snapshot snapshot;
        // The result lists the things touched. Fact k3 is about the user and their tea, so it adds
        // no thing. The title will be the first line of the opening that is not blank.
        QCOMPARE(applyConversation(records, u"c1"_s, u"\n\nPlan the launch\nmore"_s, snapshot, texts, now),
            (QStringList { u"atlas"_s, u"rust"_s }));
        Entity atlas = snapshot.entities.value(u"atlas"_s);
        QCOMPARE(atlas.factKeys, (QStringList { u"k1"_s, u"k2"_s }));
        // Two facts from the same conversation count as one mention.
        QCOMPARE(atlas.mentions.size(), 1);
        // The newest fact comes first, so k2 precedes k1, and the semicolon ending k2's own text
        // is not doubled.
        QCOMPARE(atlas.digest, u"Atlas uses Rust; Atlas is due in June."_s);
        QCOMPARE(snapshot.episodes.size(), 1);
        QCOMPARE(snapshot.episodes.first().title, u"Plan the launch"_s);
        // The moment keeps every fact learned, including k3, which belongs to no thing.
        QCOMPARE(snapshot.episodes.first().factKeys, (QStringList { u"k1"_s, u"k2"_s, u"k3"_s }));

        // The same conversation again: one more date, no key, the same moment at its first date.
        applyConversation(records, u"c1"_s, u"Plan"_s, snapshot, texts, Date { now.seconds + day });
        // value() returned a copy, so the thing has to be fetched again to see the change.
        atlas = snapshot.entities.value(u"atlas"_s);
        QCOMPARE(atlas.mentions.size(), 2);
        QCOMPARE(atlas.factKeys.size(), 2);
        QCOMPARE(snapshot.episodes.size(), 1);
        // A repeated conversation updates its moment in place: the title follows the new opening,
        // while the date stays that of the first time.
        QCOMPARE(snapshot.episodes.first().occurredAt, now);
        QCOMPARE(snapshot.episodes.first().title, u"Plan"_s);

        // A topic takes a later, sharper kind; a person stays a person.
        MemoryTexts more = texts;
        more.insert(u"k4"_s, u"Works on Atlas"_s);
        more.insert(u"k5"_s, u"Mira works on it"_s);
        // Set back to topic by hand, so that k4, "works on Atlas", has a vaguer kind to sharpen
        // into project.
        snapshot.entities[u"atlas"_s].kind = Kind::topic;
        applyConversation({ fact(u"k4"_s, u"user"_s, Predicate::worksOn, u"Atlas"_s),
                              fact(u"k5"_s, u"Mira"_s, Predicate::worksAt, u"Globex"_s),
                              fact(u"k6"_s, u"user"_s, Predicate::worksOn, u"Mira"_s) },
            u"c2"_s, {}, snapshot, more, now);
        QCOMPARE(snapshot.entities.value(u"atlas"_s).kind, Kind::project);
        QCOMPARE(snapshot.entities.value(u"mira"_s).kind, Kind::person);
    }

    void mentionCapAndOpeningCut()
    {
        Entity entity = thing(u"X"_s);
        for (int i = 0; i < 25; ++i)
            recordMention(entity, {}, Date { double(i) });
        // At most 24 mentions are kept and the oldest goes first: of dates 0 to 24, date 0 is
        // dropped.
        QCOMPARE(entity.mentions.size(), 24);
        QCOMPARE(entity.mentions.first(), Date { 1 });
        Snapshot snapshot;
        applyConversation({ fact(u"k"_s, u"X"_s, Predicate::decided, u"y"_s) }, u"c"_s, QString(200, u'o'), snapshot,
            { { u"k"_s, u"t"_s } }, now);
        // The limits count the ellipsis: an opening holds 159 characters plus one, 160 in all, and
        // a title 79 plus one, 80.
        QCOMPARE(snapshot.episodes.first().opening, QString(159, u'o') + u"…"_s);
        QCOMPARE(snapshot.episodes.first().title, QString(79, u'o') + u"…"_s);
    }

    void factJoins_data()
    {
        QTest::addColumn<QStringList>("facts");
        QTest::addColumn<QString>("digest");
        // Closing punctuation and outer blanks are removed from each fact, then "; " joins them
        // and a single full stop ends the text.
        QTest::newRow("cleaned and joined") << QStringList { u"Prefers tea;"_s, u" Works on Atlas. "_s }
                                            << u"Prefers tea; Works on Atlas."_s;
        // A fact that is nothing but punctuation vanishes, and no lone full stop is left behind.
        QTest::newRow("nothing") << QStringList { u" . "_s } << QString();
        // One fact may take 140 characters, 139 and the ellipsis; the full stop that ends the
        // digest is added after that.
        QTest::newRow("long fact cut") << QStringList { QString(150, u'a') } << QString(139, u'a') + u"….";
        // 4 parts of 98 characters leave a budget of 20: 30 characters is skipped, 10 taken.
        QTest::newRow("a later short fact still fits")
            << QStringList { QString(98, u'a'), QString(98, u'b'), QString(98, u'c'), QString(98, u'd'), QString(30, u'e'),
                   QString(10, u'f') }
            << QStringList { QString(98, u'a'), QString(98, u'b'), QString(98, u'c'), QString(98, u'd'), QString(10, u'f') }
                       .join(u"; "_s)
                + u'.';
    }

    void factJoins()
    {
        QFETCH(QStringList, facts);
        QFETCH(QString, digest);
        QCOMPARE(factJoin(facts), digest);
    }

    // Only k1 still has a text, so k2 and k3 count as forgotten wherever a thing or a moment
    // refers to them.
    void reconcilingForgottenFacts()
    {
        Snapshot snapshot;
        // Loses one of its two facts. The rewritten digest may still tell what was forgotten, so
        // it has to give way to one joined from the facts that remain.
        Entity modelThing = thing(u"Atlas"_s, Kind::project, {}, { u"k1"_s, u"k2"_s });
        modelThing.digestSource = DigestSource::model;
        modelThing.digest = u"A rewrite."_s;
        // Its sole fact is gone, so the thing goes as well.
        Entity orphan = thing(u"Gone"_s, Kind::tool, {}, { u"k3"_s });
        Entity pinned = thing(u"Pinned"_s, Kind::tool, {}, { u"k3"_s });
        // Has lost the same fact, but a pinned thing stays even with no facts left.
        pinned.pinned = true;
        for (const Entity &e : { modelThing, orphan, pinned })
            snapshot.entities.insert(e.id, e);
        // The conversation is left with neither a fact nor a thing and is removed. The meeting
        // still refers to Atlas and stays, without its reference to the removed thing.
        snapshot.episodes = { { u"conv:a"_s, EpisodeKind::conversation, now, {}, {}, { u"k3"_s }, { u"gone"_s } },
            { u"meet"_s, EpisodeKind::meeting, now, {}, {}, { u"k3"_s }, { u"gone"_s, u"atlas"_s } } };
        const MemoryTexts texts { { u"k1"_s, u"Atlas ships in June"_s } };
        QVERIFY(reconcile(snapshot, texts));
        QCOMPARE(snapshot.entities.keys(), (QStringList { u"atlas"_s, u"pinned"_s }));
        QCOMPARE(snapshot.entities[u"atlas"_s].digestSource, DigestSource::facts);
        QCOMPARE(snapshot.entities[u"atlas"_s].digest, u"Atlas ships in June."_s);
        QCOMPARE(snapshot.episodes.size(), 1);
        QCOMPARE(snapshot.episodes.first().id, u"meet"_s);
        QCOMPARE(snapshot.episodes.first().entityIDs, QStringList { u"atlas"_s });
        // The return value tells whether anything changed, so a second pass over the same texts
        // must find nothing to do.
        QVERIFY(!reconcile(snapshot, texts));
    }

    void backfillGroupsAndLaterUpdates()
    {
        // A record without evidence has no known conversation; such records are gathered in one
        // moment, conv:legacy.
        Record legacy1 = fact(u"a"_s, u"Atlas"_s, Predicate::decided, u"x"_s);
        legacy1.createdAt = legacy1.updatedAt = Date { 100 };
        Record legacy2 = fact(u"b"_s, u"Mira"_s, Predicate::hasRole, u"lead"_s);
        legacy2.createdAt = Date { 50 };
        // An update two days after creation counts as a second mention, so Mira ends up with both
        // dates.
        legacy2.updatedAt = Date { 50 + 2 * day };
        Record withEvidence = fact(u"c"_s, u"Atlas"_s, Predicate::uses, u"Rust"_s);
        // The evidence names conversation c9, so this record goes into the moment conv:c9.
        withEvidence.evidence = { { u"c9"_s, 0, u"q"_s } };
        withEvidence.createdAt = withEvidence.updatedAt = Date { 10 };
        // Has no entry among the texts, which is how a forgotten fact looks; it must not bring a
        // thing back.
        Record forgotten = fact(u"d"_s, u"Zed"_s, Predicate::decided, u"x"_s);
        const MemoryTexts texts { { u"a"_s, u"A"_s }, { u"b"_s, u"B"_s }, { u"c"_s, u"C"_s } };
        Snapshot snapshot;
        backfill({ legacy1, legacy2, withEvidence, forgotten }, snapshot, texts);
        QCOMPARE(snapshot.episodes.size(), 2);
        // Moments come out oldest first: c9's record dates from 10, the legacy ones from 50 and
        // 100.
        QCOMPARE(snapshot.episodes[0].id, u"conv:c9"_s);
        QCOMPARE(snapshot.episodes[1].id, u"conv:legacy"_s);
        QCOMPARE(snapshot.episodes[1].factKeys, (QStringList { u"a"_s, u"b"_s }));
        // No opening line is known for old records, so the title stays empty.
        QCOMPARE(snapshot.episodes[1].title, QString());
        QCOMPARE(snapshot.entities[u"mira"_s].mentions, (QList<Date> { Date { 50 }, Date { 50 + 2 * day } }));
        QVERIFY(!snapshot.entities.contains(u"zed"_s));
    }

    // Shows the two ways a thing comes due, each with a case that just misses: a long digest
    // joined from enough facts, or a rewritten digest with enough facts pending.
    void dueThings()
    {
        Entity entity = thing(u"X"_s, Kind::tool, {}, { u"a"_s, u"b"_s, u"c"_s, u"d"_s });
        entity.pendingKeys = { u"a"_s, u"b"_s };
        entity.digest = QString(380, u'x');
        // Joined from facts, 4 facts and 380 characters are enough.
        QVERIFY(isDueForRewrite(entity));
        // 379 characters are one too few.
        entity.digest.chop(1);
        QVERIFY(!isDueForRewrite(entity));
        entity.digest = QString(380, u'x');
        // Three facts are too few, even with the length back at 380.
        entity.factKeys.removeLast();
        QVERIFY(!isDueForRewrite(entity));
        entity.factKeys = { u"a"_s, u"b"_s, u"c"_s, u"d"_s };
        // Once the model has written the digest, its length and the number of facts no longer
        // count; two pending facts are not enough, and the third, added below, is.
        entity.digestSource = DigestSource::model;
        QVERIFY(!isDueForRewrite(entity));
        entity.pendingKeys.append(u"c"_s);
        QVERIFY(isDueForRewrite(entity));
    }

    // Checks the parts that carry the rules. The facts are printed in the order given, so it is
    // the caller who must pass the newest first.
    void promptText()
    {
        const QString prompt = digestPrompt(thing(u"Atlas"_s), { u"newest"_s, u"older"_s });
        QCOMPARE(prompt.split(u'\n').first(), u"Rewrite these facts about \"Atlas\" as ONE plain paragraph of at most 60 words."_s);
        QVERIFY(prompt.contains(u"Refer to the speaker as \"User\".\n"_s));
        QVERIFY(prompt.endsWith(u"Facts, newest first:\n- newest\n- older"_s));
    }

    void rewriteChecks_data()
    {
        QTest::addColumn<QStringList>("facts");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("accepted");
        // Names and numbers in the facts act as anchors that a rewrite must mostly keep, which
        // guards against replies that drop or replace what was known.
        const QStringList five { u"User met Mira and Jon at Globex"_s, u"Budget is 2025 money in Oslo"_s };
        // Anchors: mira, jon, globex, 2025, oslo (User is a self word; "Budget" opens its fact).
        QTest::newRow("four of five anchors") << five << u"Mira and Jon at Globex set a 2025 budget."_s
                                              << u"Mira and Jon at Globex set a 2025 budget."_s;
        // The reply keeps only Mira and Jon, too few of the five anchors.
        QTest::newRow("three of five") << five << u"Mira and Jon set the budget for next year."_s << QString();
        // The code fence is removed and the line breaks become spaces before the check. Four
        // anchors remain, with 2025 missing, so the cleaned text is accepted.
        QTest::newRow("fenced") << five << u"```text\nMira and Jon\n at Globex, Oslo.\n```"_s
                                << u"Mira and Jon at Globex, Oslo."_s;
        // Names every anchor but is refused for its form; the digest has to be a plain paragraph.
        QTest::newRow("a list") << five << u"- Mira, Jon, Globex, 2025, Oslo"_s << QString();
        QTest::newRow("a link") << five << u"[[Mira]] Jon Globex 2025 Oslo"_s << QString();
        QTest::newRow("too short") << five << u"Mira  Jon"_s << QString();
        // Every anchor is there, but 26 characters repeated 20 times make 520, which is too long.
        QTest::newRow("too long") << five << u"Mira Jon Globex 2025 Oslo "_s.repeated(20) << QString();
        // No names or numbers here, so there are no anchors and the share of recurring words
        // decides.
        const QStringList plain { u"likes quiet mornings and strong coffee"_s };
        // "quiet", "mornings" and "coffee" recur, enough to pass. The next reply says something
        // similar but repeats none of the words.
        QTest::newRow("half the terms") << plain << u"They enjoy quiet mornings with coffee."_s
                                        << u"They enjoy quiet mornings with coffee."_s;
        QTest::newRow("fewer than half") << plain << u"They enjoy a calm start to the day."_s << QString();
    }

    void rewriteChecks()
    {
        QFETCH(QStringList, facts);
        QFETCH(QString, reply);
        QFETCH(QString, accepted);
        // A refusal comes back as no value and is compared as empty text.
        QCOMPARE(acceptRewrite(reply, facts).value_or(QString()), accepted);
    }

    void activationValues()
    {
        // No mentions give an infinite value, not zero, so code that adds to an activation or
        // compares it has to allow for that.
        QVERIFY(std::isinf(activation({}, now)));
        // The results agree with ln((age in days + 0.05)^-0.5): about 1.498 at age 0 and -1.154 at
        // 10 days. The offset keeps a mention made this instant finite.
        QCOMPARE(qRound(activation({ now }, now) * 1000), 1498);
        QCOMPARE(qRound(activation({ ago(10 * day) }, now) * 1000), -1154);
        // Mentions add up, so two of the same age outweigh one.
        QVERIFY(activation({ ago(day), ago(day) }, now) > activation({ ago(day) }, now));
        // A date in the future counts as now; a negative age would have no usable power or
        // logarithm.
        QCOMPARE(activation({ Date { 1e300 } }, now), activation({ now }, now));
    }

    void relativeAges_data()
    {
        QTest::addColumn<double>("age");
        QTest::addColumn<QString>("text");
        // The rows sit on the borders: one second below an hour is still "just now", and 3600 s is
        // "today".
        QTest::newRow("3599 s") << 3599.0 << u"just now"_s;
        QTest::newRow("an hour") << 3600.0 << u"today"_s;
        QTest::newRow("a day") << day << u"yesterday"_s;
        QTest::newRow("two days") << 2 * day << u"2 d ago"_s;
        // Parts of a unit are dropped, not rounded, so 13.5 days read as 13.
        QTest::newRow("13.5 days") << 13.5 * day << u"13 d ago"_s;
        QTest::newRow("14 days") << 14 * day << u"2 wk ago"_s;
        // Weeks run from 14 days up to the 60th: 59 / 7 is 8.4, shown as 8.
        QTest::newRow("59 days") << 59 * day << u"8 wk ago"_s;
        QTest::newRow("60 days") << 60 * day << u"2 mo ago"_s;
        // Months are counted as 30 days and there is no unit for years: 365 / 30 gives 12.
        QTest::newRow("a year") << 365 * day << u"12 mo ago"_s;
        // A date ahead of now, as after a clock change, must not give a negative age.
        QTest::newRow("future") << -day << u"just now"_s;
    }

    void relativeAges()
    {
        QFETCH(double, age);
        QFETCH(QString, text);
        QCOMPARE(relativeAge(ago(age), now), text);
    }

    void headersAndKnowledge()
    {
        Entity mira = thing(u"Mira"_s, Kind::person, { ago(60) });
        mira.pinned = true;
        QCOMPARE(thingHeader(mira, now), u"Mira (person, 1 mention, last just now, pinned)"_s);
        // Parts with nothing to say are left out: no mentions means no count and no last date.
        QCOMPARE(thingHeader(thing(u"Atlas"_s), now), u"Atlas (project)"_s);
        Entity atlas = thing(u"Atlas"_s, Kind::project, {}, { u"k1"_s, u"k2"_s });
        // The search header adds the number of facts, which the header used in a turn does not
        // show.
        QCOMPARE(searchHeader(atlas, now), u"Atlas (project, 2 facts)"_s);
        atlas.digestSource = DigestSource::model;
        atlas.digest = QString(400, u'd');
        // Learned after the model wrote the digest, so the digest cannot contain it and it is
        // added after "Also:".
        atlas.pendingKeys = { u"k2"_s };
        const QString knowledge = knowledgeText(atlas, { { u"k2"_s, u"Ships in June"_s } });
        // The text is held to 420 characters: 400 of digest and 7 for " Also: " leave 13, which
        // are 12 letters of the fact and the ellipsis.
        QCOMPARE(MemoryTextSupport::length(knowledge), 420);
        QVERIFY(knowledge.endsWith(u" Also: Ships in Jun…"_s));
        QVERIFY(knowledge.endsWith(u"…"_s));
        // A pending key without a text adds nothing, not even an empty "Also:".
        QCOMPARE(knowledgeText(atlas, {}), atlas.digest);
    }

    void matchingAndSelection()
    {
        const Entity jane = thing(u"Jane Doe"_s, Kind::person);
        // The whole name in order scores full marks; case and the line break between its words do
        // not matter.
        QCOMPARE(matchScore(jane, u"ask JANE\n doe"_s, terms(u"ask JANE\n doe"_s)), 1.0);
        // One word of a two-word name is no match, so asking about some other Jane does not bring
        // up Jane Doe.
        QCOMPARE(matchScore(jane, u"ask jane"_s, terms(u"ask jane"_s)), 0.0);
        // Both words are there but not as the name is written, which scores slightly less.
        QCOMPARE(matchScore(jane, u"doe, jane"_s, terms(u"doe, jane"_s)), 0.9);
        // Whole words are compared, so a name is not found inside a longer word.
        QCOMPARE(matchScore(thing(u"Atlas"_s), u"Atlassian"_s, terms(u"Atlassian"_s)), 0.0);

        // Context counts half, only for things the text does not name.
        const QMap<QString, Entity> two = byID({ thing(u"Atlas"_s), thing(u"Mira"_s, Kind::person) });
        TurnSelection selection = turnSelection(u"and Mira?"_s, u"we talked about Atlas"_s, two, now, {});
        // Mira is named in the message itself and leads; Atlas comes from the context alone and
        // follows.
        QCOMPARE(selection.asked, (QStringList { u"mira"_s, u"atlas"_s }));

        // Four matches: three asked, equal ranks by id; private things never shown; lately cut to four.
        QList<Entity> many { thing(u"b"_s + u"eta"_s), thing(u"Alpha"_s), thing(u"Gamma"_s), thing(u"Delta"_s) };
        for (int i = 0; i < 5; ++i) {
            Entity pinned = thing(QString(u"Pin%1"_s).arg(i));
            pinned.pinned = true;
            many.append(pinned);
        }
        Entity zed = thing(u"Zed"_s);
        zed.pinned = true;
        many.append(zed);
        // Pinned, mentioned just now and named in the message, so without its private fact it
        // would qualify for both lists.
        Entity hidden = thing(u"Hidden"_s, Kind::tool, { now }, { u"private"_s });
        hidden.pinned = true;
        many.append(hidden);
        selection = turnSelection(u"alpha beta gamma delta hidden"_s, {}, byID(many), now, { u"private"_s });
        // Alpha, beta, delta and gamma match equally well. The tie goes by id and the limit is
        // three, so gamma drops out.
        QCOMPARE(selection.asked, (QStringList { u"alpha"_s, u"beta"_s, u"delta"_s }));
        // Six visible things are pinned, Pin0 to Pin4 and Zed, and the first four by name are
        // taken.
        QCOMPARE(selection.lately, (QStringList { u"pin0"_s, u"pin1"_s, u"pin2"_s, u"pin3"_s }));
        // Apple sorts first by name, but it is neither pinned nor recently mentioned, so Zed
        // leads.
        QCOMPARE(turnSelection(u"x"_s, {}, byID({ zed, thing(u"apple"_s, Kind::tool, {}) }), now, {}).lately.first(), u"zed"_s);

        // Recent means at most 14 days, inclusive.
        const QMap<QString, Entity> recent = byID({ thing(u"Edge"_s, Kind::tool, { ago(14 * day) }),
            thing(u"Past"_s, Kind::tool, { ago(14 * day + 1) }) });
        // One second past 14 days is already too old.
        QCOMPARE(turnSelection(u"x"_s, {}, recent, now, {}).lately, QStringList { u"edge"_s });
    }

    void blockLayoutAndBudget()
    {
        Entity mira = thing(u"Mira"_s, Kind::person, { ago(2 * day), ago(3 * day), ago(4 * day) }, { u"k1"_s });
        mira.digest = u"Mira leads the design review."_s;
        Entity big = thing(u"Big"_s, Kind::project, {}, { u"k9"_s });
        // Longer than the block has room for. It is passed over, and the smaller thing after it in
        // the list still gets its place.
        big.digest = QString(1400, u'b');
        Entity atlas = thing(u"Atlas"_s, Kind::project, { now }, { u"k2"_s });
        atlas.pinned = true;
        // One character over what the "lately" line shows, so that the cut becomes visible.
        atlas.digest = QString(121, u'a');
        const QList<Episode> moments {
            { u"conv:1"_s, EpisodeKind::conversation, ago(2 * day), u"Review"_s, u"how should I phrase the notes"_s, { u"k1"_s }, { u"mira"_s } },
        };
        const MemoryTexts texts { { u"k1"_s, u"Mira prefers written feedback."_s } };
        // "nobody" is not among the things; an unknown id is skipped without leaving a line.
        const std::optional<BrainLogic::TurnContext> block = promptBlock(
            { { u"big"_s, u"mira"_s, u"nobody"_s }, { u"atlas"_s } }, byID({ mira, big, atlas }), moments, texts, now);
        QVERIFY(block);
        const QStringList lines = block->block.split(u'\n');
        // The opening sentence, a heading with Mira and her moment, and a heading with Atlas.
        QCOMPARE(lines.size(), 6);
        QVERIFY(lines[0].startsWith(u"Your second brain — things and moments"_s));
        QCOMPARE(lines[1], u"About what you asked:"_s);
        QCOMPARE(lines[2], u"- Mira (person, 3 mentions, last 2 d ago): Mira leads the design review."_s);
        // A moment stands indented under its thing. The question gets a full stop before
        // "Learned:", while the fact loses its own.
        QCOMPARE(lines[3], u"  · "_s + dayString(ago(2 * day)) + u" — Asked: how should I phrase the notes. Learned: Mira prefers written feedback"_s);
        QCOMPARE(lines[4], u"On your mind lately:"_s);
        // Things on the lately list are shortened to 120 characters: 119 and the ellipsis.
        QCOMPARE(lines[5], u"- Atlas (project, 1 mention, last just now, pinned) — "_s + QString(119, u'a') + u"…"_s);
        // Covers only what the block tells about the things asked for. Neither k9 of the thing
        // left out nor k2 of the shortened Atlas line counts as told.
        QCOMPARE(block->coveredFactKeys, QSet<QString> { u"k1"_s });

        // With nothing asked, the first heading is dropped and no fact counts as covered.
        const std::optional<BrainLogic::TurnContext> lately = promptBlock({ {}, { u"atlas"_s } }, byID({ atlas }), {}, {}, now);
        QVERIFY(lately && !lately->block.contains(u"About what you asked:"_s) && lately->coveredFactKeys.isEmpty());
        QVERIFY(!promptBlock({ {}, {} }, byID({ atlas }), {}, {}, now));
        // When the one thing selected does not fit, there is no block at all rather than a heading
        // with nothing under it.
        QVERIFY(!promptBlock({ { u"big"_s }, {} }, byID({ big }), {}, {}, now));
    }

    void summaries()
    {
        Episode moment { u"e"_s, EpisodeKind::note, now, u"Just a title"_s, {}, { u"gone"_s }, {} };
        // Neither an opening nor a known fact text is there, so the title is all that can be
        // shown.
        QCOMPARE(episodeSummary(moment, {}), u"Just a title"_s);
        moment.opening = QString(120, u'o');
        // The opening is cut to 110 characters, ellipsis included.
        QCOMPARE(episodeSummary(moment, {}), u"Asked: "_s + QString(109, u'o') + u"…"_s);
        // An opening that ends as a sentence takes no second full stop before what was learned.
        moment.opening = u"I joined Kestrel Analytics."_s;
        moment.factKeys = { u"k"_s };
        const MemoryTexts texts { { u"k"_s, u"Works at Kestrel Analytics"_s } };
        QCOMPARE(episodeSummary(moment, texts).left(48), u"Asked: I joined Kestrel Analytics. Learned: Work"_s);
        moment.opening = u"Who runs Kestrel Analytics"_s;
        QVERIFY(episodeSummary(moment, texts).startsWith(u"Asked: Who runs Kestrel Analytics. Learned: "_s));
        // A date beyond what the calendar can express gives empty text and not a wrong day.
        QCOMPARE(dayString(Date { 1e300 }), QString());
    }

    void recallQuestions_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("recall");
        QTest::newRow("last week") << u"What was I working on last week?"_s << true;
        // Case is ignored when looking for the phrases.
        QTest::newRow("catch up") << u"Can you CATCH ME UP"_s << true;
        QTest::newRow("plate") << u"what's on my plate"_s << true;
        QTest::newRow("plate, is") << u"what is on my plate today"_s << true;
        QTest::newRow("shipped") << u"when did we ship the beta"_s << true;
        // A question in the past tense is not enough; it has to ask about the user's own doings.
        QTest::newRow("weather") << u"what was the weather"_s << false;
        // Only the straight apostrophe is recognised, so the same question typed with a curly one
        // is not taken as recall.
        QTest::newRow("curly apostrophe") << u"what’s on my plate"_s << false;
    }

    void recallQuestions()
    {
        QFETCH(QString, message);
        QFETCH(bool, recall);
        QCOMPARE(isRecallQuestion(message), recall);
    }

    void searchArgumentsRead_data()
    {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("limit");
        // Without arguments the query is empty and the limit is 6.
        QTest::newRow("empty") << QByteArray("{}") << QString() << 6;
        // A query that is not text is treated as missing, not turned into "5".
        QTest::newRow("number query") << QByteArray(R"({"query":5})") << QString() << 6;
        QTest::newRow("trimmed") << QByteArray("{\"query\":\" \\n Atlas \\t\"}") << u"Atlas"_s << 6;
        // Limits are held between 1 and 15, so zero and negative numbers still ask for one result.
        QTest::newRow("zero") << QByteArray(R"({"limit":0})") << QString() << 1;
        QTest::newRow("negative") << QByteArray(R"({"limit":-3})") << QString() << 1;
        QTest::newRow("forty") << QByteArray(R"({"limit":40})") << QString() << 15;
        QTest::newRow("fraction") << QByteArray(R"({"limit":7.9})") << QString() << 7;
        // A number written as text is not converted; the default applies.
        QTest::newRow("text") << QByteArray(R"({"limit":"8"})") << QString() << 6;
        // Must be clamped before it becomes an int, since converting a double outside the range of
        // int is undefined in C++.
        QTest::newRow("huge") << QByteArray(R"({"limit":1e300})") << QString() << 15;
        QTest::newRow("tiny") << QByteArray(R"({"limit":-1e300})") << QString() << 1;
    }

    void searchArgumentsRead()
    {
        QFETCH(QByteArray, input);
        QFETCH(QString, query);
        QFETCH(int, limit);
        const SearchArguments arguments = searchArguments(QJsonDocument::fromJson(input).object());
        QCOMPARE(arguments.query, query);
        QCOMPARE(arguments.limit, limit);
    }

    void searchRanksAndLists()
    {
        QList<Entity> things;
        for (int i = 0; i < 10; ++i) {
            Entity entity = thing(QString(u"Thing%1"_s).arg(i), Kind::tool, {}, { QString(u"k%1"_s).arg(i) });
            // "shared" is in all ten digests and "rare" in that of Thing3 alone, which gives the
            // two terms very different weights.
            entity.digest = i == 3 ? u"shared rare"_s : u"shared"_s;
            things.append(entity);
        }
        const QMap<QString, Entity> map = byID(things);
        // A term in every item adds ln 2, one in one item of ten ln 11: the rare one leads.
        SearchResult result = search(u"shared rare"_s, map, {}, {}, now, 3, {});
        QCOMPARE(result.thingIDs, (QStringList { u"thing3"_s, u"thing0"_s, u"thing1"_s }));
        QVERIFY(!result.listing);

        // Moments: today outranks last year; a private moment is left out but still counted.
        const QList<Episode> moments { { u"old"_s, EpisodeKind::conversation, ago(365 * day), u"launch"_s, {}, {}, {} },
            { u"new"_s, EpisodeKind::conversation, now, u"launch"_s, {}, {}, {} },
            { u"secret"_s, EpisodeKind::conversation, now, u"launch"_s, {}, { u"p"_s }, {} } };
        // A year of age costs 0.365, a thousandth a day: enough to order equal matches by date,
        // little against a rare term.
        QCOMPARE(std::abs(episodeBoost(moments[0], now) - episodeBoost(moments[1], now)), 0.365);
        result = search(u"launch"_s, map, moments, {}, now, 6, { u"p"_s });
        QCOMPARE(result.episodeIDs, (QStringList { u"new"_s, u"old"_s }));
        const QString text = searchText(result, u"launch"_s, map, moments, {}, now);
        QVERIFY(text.startsWith(u"2 of 3 moments match “launch”:\n- "_s));
        QVERIFY(text.endsWith(u"\nThe individual facts behind a thing are in search_memory, where they can be corrected or forgotten."_s));

        // Stop words only: a listing, pinned by name first, latest moments first.
        QMap<QString, Entity> pinned = map;
        // Set on a copy of the map, so the ordinary searches further down still see unpinned
        // things.
        pinned[u"thing5"_s].pinned = true;
        pinned[u"thing2"_s].pinned = true;
        pinned[u"thing7"_s].mentions = { now };
        result = search(u"the and"_s, pinned, moments, {}, now, 3, {});
        QVERIFY(result.listing);
        // The two pinned things come first by name, and the third place goes to Thing7, the one
        // with a mention.
        QCOMPARE(result.thingIDs, (QStringList { u"thing2"_s, u"thing5"_s, u"thing7"_s }));
        // No fact is private in this call, so the moment left out above is listed here.
        QCOMPARE(result.episodeIDs, (QStringList { u"secret"_s, u"new"_s, u"old"_s }));
        QVERIFY(searchText(result, {}, pinned, moments, {}, now).startsWith(u"What's active (pinned, then most mentioned):\n"_s));

        // The totals come from the whole brain, so the reader can tell a failed search from an
        // empty memory.
        QCOMPARE(searchText(search(u"nothing"_s, map, moments, {}, now, 6, {}), u"nothing"_s, map, moments, {}, now),
            u"Nothing in the second brain matches “nothing” (10 things, 3 moments in total). Don't guess — ask the user, "
            "or say you don't know."_s);
        // An empty brain gets its own answer, even though a query was given.
        QVERIFY(searchText({}, u"x"_s, {}, {}, {}, now).startsWith(u"The second brain is empty so far."_s));
    }

    // The index is meant to save work and never to change an answer. Every step alters the
    // snapshot or the texts in a different way and then compares indexed results with unindexed
    // ones.
    void termIndexFollowsChanges()
    {
        Snapshot snapshot;
        MemoryTexts texts { { u"k1"_s, u"Uses the kestrel router."_s }, { u"k2"_s, u"Plans the atlas budget."_s } };
        for (const QString &name : { u"Atlas"_s, u"Jane Doe"_s, u"Kestrel"_s, u"Orbit"_s }) {
            Entity entity = thing(name, Kind::project, { ago(day) }, { u"k1"_s });
            entity.digest = u"digest of "_s + name;
            snapshot.entities.insert(entity.id, entity);
        }
        // Four moments, from today to three days back, which refer to k1 and k2 in turn.
        for (int i = 0; i < 4; ++i)
            snapshot.episodes.append({ u"m%1"_s.arg(i), EpisodeKind::conversation, ago(i * day), u"Plan %1"_s.arg(i),
                u"How do I ship"_s, { u"k%1"_s.arg(1 + i % 2) }, {} });
        // "comet" matches nothing at first and gains matches as the steps go on, so an entry the
        // index failed to refresh would show.
        const QStringList queries { u"atlas budget"_s, u"kestrel router"_s, u"ship plan"_s, u"jane"_s, u"comet"_s };
        TermIndex index;
        // After each change the indexed answers are the ones read from scratch.
        auto check = [&](const char *step) {
            // The index has to be brought up to date before it is asked; the searches themselves
            // do not do that.
            index.update(snapshot.entities, snapshot.episodes, texts);
            for (const QString &query : queries) {
                const SearchResult fresh = search(query, snapshot.entities, snapshot.episodes, texts, now, 6, {});
                const SearchResult indexed
                    = search(query, snapshot.entities, snapshot.episodes, texts, now, 6, {}, &index);
                // QVERIFY2 returns from this lambda only. After a failure the later steps still
                // run, and the message names the step and the query that differed.
                QVERIFY2(indexed.thingIDs == fresh.thingIDs && indexed.episodeIDs == fresh.episodeIDs,
                    qPrintable(QString::fromLatin1(step) + u": "_s + query));
                const TurnSelection turn = turnSelection(query, u"jane doe"_s, snapshot.entities, now, {}, &index);
                QVERIFY2(turn.asked == turnSelection(query, u"jane doe"_s, snapshot.entities, now, {}).asked,
                    qPrintable(QString::fromLatin1(step) + u": "_s + query));
            }
        };
        check("built");
        // The id and the number of things stay the same, so the index has to notice the changed
        // content.
        snapshot.entities[u"orbit"_s].digest = u"now about the comet"_s;
        check("a digest rewritten");
        snapshot.entities[u"atlas"_s].aliases = { u"Comet Launch"_s };
        check("an alias added");
        // Neither a thing nor a moment is touched here; the change reaches them only through the
        // fact key they refer to.
        texts[u"k2"_s] = u"Plans the comet review."_s;
        check("a memory text changed");
        Entity &kestrel = snapshot.entities[u"kestrel"_s];
        // With a digest by the model, pending facts become part of what is known about the thing,
        // so the text of k2 now has to be found under Kestrel.
        kestrel.digestSource = DigestSource::model;
        kestrel.pendingKeys = { u"k2"_s };
        check("a pending fact shown");
        // Dropping the first moment moves the others up one place, while the added one keeps the
        // count at four.
        snapshot.episodes.removeFirst();
        snapshot.episodes.append({ u"m9"_s, EpisodeKind::conversation, now, u"Comet budget"_s, {}, {}, {} });
        check("the oldest moment dropped, a new one added");
        // After the shift above, place 1 holds the moment m2.
        snapshot.episodes[1].title = u"Router notes"_s;
        snapshot.entities.remove(u"jane doe"_s);
        check("a moment retitled, a thing removed");

        // A map the index was not brought up to date with: its things are found by id, not by place
        // (a thing sorting first would shift every place by one).
        QMap<QString, Entity> added = snapshot.entities;
        const Entity aaron = thing(u"Aaron"_s, Kind::person, { ago(day) }, {});
        // "aaron" sorts before "atlas", and the index has not been updated with it. The thing
        // still has to be found by its name, and Atlas must not be mistaken for its neighbour.
        added.insert(aaron.id, aaron);
        for (const QString &query : { u"atlas and aaron"_s, u"kestrel"_s }) {
            QCOMPARE(turnSelection(query, {}, added, now, {}, &index).asked,
                turnSelection(query, {}, added, now, {}).asked);
        }
    }
};

// The rules need no window, so the tests run without a GUI application and without a display.
QTEST_GUILESS_MAIN(BrainLogicTest)
#include "brainlogictest.moc"
