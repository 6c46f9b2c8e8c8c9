#include "knowledge/memory/MemoryGraphLogic.h"

#include "base/json/JsonCoding.h"
#include "knowledge/memory/MemoryLifecycleLogic.h"
#include "knowledge/memory/MemoryRecordLogic.h"

#include <QtCore/QJsonDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace MemoryRecordLogic;

namespace {

Record sampleRecord(const QString &key = u"user_works_at_acme"_s)
{
    Record record;
    record.key = key;
    record.subject = u"User"_s;
    record.predicate = Predicate::worksAt;
    record.object = u"Acme"_s;
    record.title = u"Works at Acme"_s;
    record.summary = u"User works at Acme."_s;
    record.category = u"company"_s;
    record.aliases = { u"Acme Corp"_s };
    record.evidence = { { u"c1"_s, 0, u"I work at Acme these days"_s } };
    record.createdAt = MemoryTime { 788918400.123456789 };
    record.updatedAt = MemoryTime { 788918401.000001 };
    record.extractor = u"test"_s;
    return record;
}

QByteArray withMember(const QByteArray &json, const QString &member, const QJsonValue &value)
{
    QJsonObject object = QJsonDocument::fromJson(json).object();
    if (value.isUndefined())
        object.remove(member);
    else
        object.insert(member, value);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

class MemoryRecordLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void recordRoundTripsExactly()
    {
        Record record = sampleRecord();
        record.relationships = { { u"other"_s, LinkKind::dependsOn, { u"c1"_s, 2, u"that depends on other"_s } } };
        const std::optional<Record> decoded = decodeRecord(encodeRecord(record));
        QVERIFY(decoded);
        QCOMPARE(*decoded, record);
        QCOMPARE(decoded->createdAt.seconds, 788918400.123456789);
        QVERIFY(!encodeRecord(record).contains('\n'));
    }

    void recordDecodingIsStrict_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("no extractor") << u"extractor"_s << QJsonValue(QJsonValue::Undefined) << false;
        QTest::newRow("null aliases") << u"aliases"_s << QJsonValue(QJsonValue::Null) << false;
        QTest::newRow("number in aliases") << u"aliases"_s << QJsonValue(QJsonArray { 3 }) << false;
        QTest::newRow("empty lists") << u"evidence"_s << QJsonValue(QJsonArray()) << true;
        QTest::newRow("predicate with blank") << u"predicate"_s << QJsonValue(u"works at"_s) << false;
        QTest::newRow("predicate in capitals") << u"predicate"_s << QJsonValue(u"Works_At"_s) << false;
        QTest::newRow("date as text") << u"createdAt"_s << QJsonValue(u"0"_s) << false;
        QTest::newRow("version as text") << u"version"_s << QJsonValue(u"1"_s) << false;
        QTest::newRow("unknown member ignored") << u"extra"_s << QJsonValue(7) << true;
        QTest::newRow("bad link kind") << u"relationships"_s
                                       << QJsonValue(QJsonArray { QJsonObject { { u"target"_s, u"a"_s },
                                              { u"kind"_s, u"related"_s },
                                              { u"evidence"_s,
                                                  QJsonObject { { u"conversationID"_s, u"c"_s }, { u"message"_s, 0 },
                                                      { u"quote"_s, u"q"_s } } } } })
                                       << false;
    }

    void recordDecodingIsStrict()
    {
        QFETCH(QString, member);
        QFETCH(QJsonValue, value);
        QFETCH(bool, decodes);
        const QByteArray json = withMember(encodeRecord(sampleRecord()), member, value);
        QCOMPARE(decodeRecord(json).has_value(), decodes);
    }

    void hugeMessageIndexIsClampedAndZeroDateIsTheReference()
    {
        QByteArray json = withMember(encodeRecord(sampleRecord()), u"createdAt"_s, 0);
        json = withMember(json, u"evidence"_s,
            QJsonArray { QJsonObject { { u"conversationID"_s, u"c"_s }, { u"message"_s, 1e300 }, { u"quote"_s, u"q"_s } } });
        const std::optional<Record> decoded = decodeRecord(json);
        QVERIFY(decoded);
        QCOMPARE(decoded->evidence.first().message, std::numeric_limits<qint64>::max());
        QCOMPARE(decoded->createdAt.toDateTime(), QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    }

    void sourcesAndProposalsDecode()
    {
        const Source source { 3, u"hello"_s, u"hello there"_s };
        const Source decoded = sourceFromJson(toJson(source));
        QVERIFY(!decoded.originalText);
        QVERIFY(!(decoded == source));
        QVERIFY(!toJson(source).contains(u"originalText"_s));

        const QJsonObject citation { { u"message"_s, 0 }, { u"quote"_s, u"I like tea a lot"_s } };
        QJsonObject proposal { { u"id"_s, u"r1"_s }, { u"subject"_s, u"User"_s }, { u"predicate"_s, u"likes"_s },
            { u"object"_s, u"tea"_s }, { u"title"_s, u"t"_s }, { u"summary"_s, u"s"_s }, { u"category"_s, u"preference"_s },
            { u"evidence"_s, citation } };
        const Proposal parsed = proposalFromJson(proposal);
        QVERIFY(!parsed.aliases && !parsed.relationships);
        QCOMPARE(parsed.predicate, u"likes"_s);
        proposal.insert(u"aliases"_s, QJsonValue::Null);
        QVERIFY(!proposalFromJson(proposal).aliases);
        proposal.remove(u"evidence"_s);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, proposalFromJson(proposal));
    }

    void foldingAndIdentity()
    {
        QCOMPARE(foldedText(u"Caf\u0065\u0301\tAU  LAIT\n"_s), u"caf\u00e9 au lait"_s);
        QCOMPARE(factIdentity(u"User"_s, Predicate::worksAt, u"  Acme   Corp "_s),
            factIdentity(u"user "_s, Predicate::worksAt, u"acme corp"_s));
        QVERIFY(factIdentity(u"User"_s, Predicate::worksAt, u"Acme Corp."_s)
            != factIdentity(u"User"_s, Predicate::worksAt, u"Acme Corp"_s));
        // The exact text that key derivation hashes: "/" escaped, control characters as \u00xx.
        QCOMPARE(factIdentity(u"User"_s, Predicate::uses, u"CI/CD \"x\"\u0001"_s),
            u"[\"user\",\"uses\",\"ci\\/cd \\\"x\\\"\\u0001\"]"_s);
        QCOMPARE(uniqueFolded({ u"New York"_s, u"new  york"_s, u"NYC"_s }), (QStringList { u"New York"_s, u"NYC"_s }));
    }

    void mergingKeepsTheNewerFieldsAndBoundsLists()
    {
        const Record existing = [] {
            Record r = sampleRecord();
            r.aliases = { u"NYC"_s, u"New York"_s };
            r.evidence = { { u"c"_s, 0, u"one one one one"_s }, { u"c"_s, 1, u"two two two two"_s },
                { u"c"_s, 2, u"three three three"_s } };
            r.relationships = { { u"a"_s, LinkKind::supports, { u"c"_s, 0, u"old quote here"_s } },
                { u"a"_s, LinkKind::contradicts, { u"c"_s, 0, u"other quote"_s } } };
            return r;
        }();
        Record incoming = sampleRecord();
        incoming.title = u"New title"_s;
        incoming.updatedAt = existing.updatedAt;
        incoming.aliases = { u"new york"_s, u"Big Apple"_s };
        incoming.evidence = { existing.evidence[2], { u"c"_s, 3, u"four four four"_s }, { u"c"_s, 4, u"five five five"_s },
            { u"c"_s, 5, u"six six six six"_s } };
        incoming.relationships = { { u"a"_s, LinkKind::supports, { u"c"_s, 9, u"new quote here"_s } } };

        const Record merged = mergedRecord(existing, incoming);
        QCOMPARE(merged.title, u"New title"_s);
        QCOMPARE(merged.aliases, (QStringList { u"NYC"_s, u"New York"_s, u"Big Apple"_s }));
        QCOMPARE(merged.evidence.size(), 4);
        QCOMPARE(merged.evidence.first(), existing.evidence[2]);
        QCOMPARE(merged.relationships.size(), 2);
        QCOMPARE(merged.relationships.last(), incoming.relationships.first());

        Record otherFact = incoming;
        otherFact.object = u"Globex"_s;
        QCOMPARE(mergedRecord(existing, otherFact), otherFact);
        QCOMPARE(mergedRecord(std::nullopt, incoming), incoming);
    }

    void effectiveLinksJoinLegacyTypedAndSharedObjects()
    {
        QMap<QString, Record> records;
        for (int i = 0; i < 9; ++i) {
            Record r = sampleRecord(u"k%1"_s.arg(i));
            r.predicate = Predicate::uses;
            r.object = i == 0 ? u"acme  corp"_s : u"Acme Corp"_s;
            r.updatedAt = MemoryTime { double(i) };
            records.insert(r.key, r);
        }
        records[u"k8"_s].relationships = { { u"k8"_s, LinkKind::supports, {} }, { u"plain"_s, LinkKind::supports, {} } };
        QSet<QString> existing { u"plain"_s, u"gone_target"_s };
        for (const QString &key : records.keys())
            existing.insert(key);
        existing.remove(u"gone_target"_s);
        const QMap<QString, QStringList> legacy { { u"plain"_s, { u"k1"_s, u"gone_target"_s } }, { u"deleted"_s, { u"k1"_s } } };

        const QMap<QString, QStringList> links = effectiveLinks(legacy, records, existing);
        QCOMPARE(links.value(u"plain"_s), QStringList { u"k1"_s });
        QVERIFY(!links.contains(u"deleted"_s));
        // The eight newest share the phrase index's first eight; the oldest lists them, nobody lists it.
        QCOMPARE(links.value(u"k0"_s), (QStringList { u"k1"_s, u"k2"_s, u"k3"_s, u"k4"_s, u"k5"_s, u"k6"_s, u"k7"_s, u"k8"_s }));
        QCOMPARE(links.value(u"k8"_s).size(), 8);
        QVERIFY(links.value(u"k8"_s).contains(u"plain"_s));
        QVERIFY(!links.value(u"k8"_s).contains(u"k8"_s));
        QVERIFY(!links.value(u"k5"_s).contains(u"k0"_s));
    }

    void organizedBlockIgnoresOrderAndTitle()
    {
        Record record = sampleRecord();
        record.aliases = { u"b"_s, u"a"_s };
        const QString block = organizedRecordBlock(record);
        QVERIFY(block.startsWith(u"<!-- quorvel-record:"_s));
        QVERIFY(block.endsWith(u" -->"_s));
        QCOMPARE(block.size(), 20 + 24 + 4);
        Record reordered = record;
        reordered.aliases = { u"a"_s, u"b"_s };
        reordered.title = u"Other"_s;
        reordered.summary = u"USER  works at acme."_s;
        QCOMPARE(organizedRecordBlock(reordered), block);
        reordered.aliases.append(u"c"_s);
        QVERIFY(organizedRecordBlock(reordered) != block);
    }

    void stripsInjectedBlocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("stripped");
        QTest::newRow("document only") << u"The user has attached a document named a.pdf\n<document>x</document>"_s << u""_s;
        QTest::newRow("unclosed document stays") << u"The user has attached a document named a <document>x"_s
                                                 << u"The user has attached a document named a <document>x"_s;
        QTest::newRow("two actions, text between kept")
            << u" a <quorvel_action k=1>\nx\n</quorvel_action>\nmid\n<quorvel_action>y</quorvel_action> b "_s
            << u"a \nmid\n b"_s;
        QTest::newRow("paste and screen") << u"hi The user pasted the following content from their clipboard:\n <pasted>p</pasted>"
                                             u" The following text is currently visible on the user's screen (x): <screen>s</screen>"_s
                                          << u"hi"_s;
        QTest::newRow("whitespace only") << u" \n\t "_s << u""_s;
    }

    void stripsInjectedBlocks()
    {
        QFETCH(QString, text);
        QFETCH(QString, stripped);
        QCOMPARE(stripInjectedContext(text), stripped);
    }

    void phrases_data()
    {
        QTest::addColumn<QString>("phrase");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::newRow("padded phrase") << u"  Figma  "_s << u"I use figma."_s << true;
        QTest::newRow("plus is no boundary") << u"g"_s << u"g++ rocks"_s << false;
        QTest::newRow("g++ found") << u"g++"_s << u"I like G++."_s << true;
        QTest::newRow("across a line break") << u"new york"_s << u"moved to New\nYork"_s << true;
        QTest::newRow("empty phrase") << u"  "_s << u"anything"_s << false;
        QTest::newRow("inside a longer word") << u"Acme"_s << u"I work at AcmeCloud these days"_s << false;
        QTest::newRow("overlap hidden") << u"a a"_s << u"xa a a"_s << false;
    }

    void phrases()
    {
        QFETCH(QString, phrase);
        QFETCH(QString, text);
        QFETCH(bool, found);
        QCOMPARE(containsPhrase(phrase, text), found);
    }

    void keysAndComparisonForms()
    {
        QCOMPARE(normalizedMemoryText(u"The user's  Favourite COLOR is blue."_s), u"favourite color is blue"_s);
        QCOMPARE(normalizedMemoryText(u"the user user likes tea"_s), u"user likes tea"_s);
        QCOMPARE(memoryKeySlug(u"--Hello, wörld! (ok)--"_s), u"hello_wörld_ok"_s);
        QCOMPARE(memoryKeySlug(u"!?."_s), u""_s);
        QCOMPARE(memoryKeySlug(QString(100, u'a')).size(), 64);
        const QString slug = memoryKeySlug(u"likes tea"_s);
        QCOMPARE(MemoryLifecycleLogic::uniqueKey(u"Likes tea"_s, { slug, slug + u"_2"_s }), slug + u"_3"_s);
        const QString longSlug = QString(64, u'x');
        QCOMPARE(MemoryLifecycleLogic::uniqueKey(longSlug, { longSlug }), QString(62, u'x') + u"_2"_s);
    }

    void graphNeighbours()
    {
        using namespace MemoryGraphLogic;
        QCOMPARE(mergeLinks({ u"b"_s, u"self"_s, u"a"_s, u"b"_s }, { u"c"_s }, u"self"_s), (QStringList { u"a"_s, u"b"_s, u"c"_s }));
        const QMap<QString, QStringList> links { { u"seed"_s, { u"out"_s, u"both"_s } }, { u"both"_s, { u"seed"_s } },
            { u"in"_s, { u"seed"_s } }, { u"out"_s, { u"far"_s } } };
        const QList<Neighbour> found = neighbours({ u"Seed"_s }, links, 2, 12);
        QCOMPARE(found.first(), (Neighbour { u"seed"_s, 1.0, 0, u"matched directly"_s }));
        const auto of = [&](const QString &key) {
            return *std::find_if(found.cbegin(), found.cend(), [&](const Neighbour &n) { return n.key == key; });
        };
        QCOMPARE(of(u"both"_s).score, 0.35);
        QCOMPARE(of(u"both"_s).reason, u"linked from seed"_s);
        QCOMPARE(of(u"in"_s).reason, u"links to seed"_s);
        QVERIFY(qFuzzyCompare(of(u"far"_s).score, 0.1225));
        QCOMPARE(of(u"far"_s).distance, 2);
        QCOMPARE(neighbours({ u"seed"_s }, links, 0, 12).size(), 1);
        QVERIFY(neighbours({ u"seed"_s }, links, 2, 0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(MemoryRecordLogicTest)
#include "memoryrecordlogictest.moc"
