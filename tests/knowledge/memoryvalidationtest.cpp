#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryRecordLogic.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace MemoryRecordLogic;

Q_DECLARE_METATYPE(MemoryRecordLogic::Proposal)

namespace {

const QString conversation = u"conv-1"_s;
const MemoryTime runTime { 800000000.5 };

QList<Source> userSources()
{
    return {
        { 0, u"I work at Acme these days and I use Figma daily."_s, u"I work at Acme these days and I use Figma daily."_s },
        { 2, u"Dana leads the Atlas project, which depends on Kafka."_s, std::nullopt },
    };
}

Proposal proposal(const QString &id, const QString &predicate, const QString &object, const QString &quote,
    qint64 message = 0, const QString &subject = u"User"_s)
{
    Proposal p;
    p.id = id;
    p.subject = subject;
    p.predicate = predicate;
    p.object = object;
    p.title = subject + u' ' + predicate + u' ' + object;
    p.summary = subject + u" " + predicate + u" " + object + u"."_s;
    p.category = u"preference"_s;
    p.evidence = { message, quote };
    return p;
}

} // namespace

class MemoryValidationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void proposalsAreRejected_data()
    {
        QTest::addColumn<Proposal>("proposal");
        const Proposal good = proposal(u"r1"_s, u"works_at"_s, u"Acme"_s, u"I work at Acme these days"_s);
        const auto with = [&](auto change) {
            Proposal p = good;
            change(p);
            return p;
        };
        QTest::newRow("id r5") << with([](Proposal &p) { p.id = u"r5"_s; });
        QTest::newRow("id R1") << with([](Proposal &p) { p.id = u"R1"_s; });
        QTest::newRow("predicate with blank") << with([](Proposal &p) { p.predicate = u"works at"_s; });
        QTest::newRow("category in capitals") << with([](Proposal &p) { p.category = u"Project"_s; });
        QTest::newRow("subject of 81") << with([](Proposal &p) { p.subject = QString(81, u'x'); });
        QTest::newRow("wiki link in title") << with([](Proposal &p) { p.title = u"See [[Note]]"_s; });
        QTest::newRow("line break in summary") << with([](Proposal &p) { p.summary = u"User works\nat Acme."_s; });
        QTest::newRow("format character") << with([](Proposal &p) { p.title = u"Works\u200Bat"_s; });
        QTest::newRow("vague") << with([](Proposal &p) { p.summary = u"User works at Acme For Some Reason."_s; });
        QTest::newRow("quote of 11") << with([](Proposal &p) { p.evidence.quote = u"I work at A"_s; });
        QTest::newRow("quote in other case") << with([](Proposal &p) { p.evidence.quote = u"i work at acme these days"_s; });
        QTest::newRow("quote of another message") << with([](Proposal &p) { p.evidence.message = 2; });
        QTest::newRow("object not whole words") << with([](Proposal &p) { p.object = u"Acm"_s; });
        QTest::newRow("subject not in quote") << with([](Proposal &p) { p.subject = u"Dana"_s; });
        QTest::newRow("pronoun subject") << proposal(u"r1"_s, u"part_of"_s, u"Atlas"_s,
            u"Dana leads the Atlas project, which"_s, 2, u"They"_s);
    }

    void proposalsAreRejected()
    {
        QFETCH(Proposal, proposal);
        const ValidationResult result = validateProposals({ proposal }, userSources(), conversation, {}, {}, {}, u"x"_s, runTime);
        QVERIFY(result.records.isEmpty());
        QCOMPARE(result.rejected, 1);
    }

    void acceptedRecordIsKeyedAndBuilt()
    {
        Proposal p = proposal(u"r1"_s, u"works_at"_s, u"  Acme "_s, u"  I work at Acme these days "_s);
        p.aliases = QStringList { u"Figma"_s, u"figma"_s, u"Mars"_s };
        const ValidationResult result = validateProposals({ p }, userSources(), conversation, {}, {}, {}, u"model"_s, runTime);
        QCOMPARE(result.records.size(), 1);
        const Record &record = result.records.first();
        QCOMPARE(record.key, derivedKey(u"User"_s, Predicate::worksAt, u"Acme"_s));
        QVERIFY(record.key.startsWith(u"user_works_at_"_s));
        QCOMPARE(record.key.size(), 14 + 20);
        QCOMPARE(record.object, u"Acme"_s);
        QCOMPARE(record.aliases, QStringList { u"Figma"_s });
        QCOMPARE(record.evidence, (QList<Evidence> { { conversation, 0, u"I work at Acme these days"_s } }));
        QCOMPARE(record.createdAt, runTime);
        QCOMPARE(record.extractor, u"model"_s);
    }

    void keysComeFromStoredFactsAndPlainMemories()
    {
        Record stored;
        stored.key = u"old_key"_s;
        stored.subject = u"user"_s;
        stored.predicate = Predicate::worksAt;
        stored.object = u"acme"_s;
        stored.title = u"Kept title"_s;
        stored.summary = u"User works at Acme."_s;
        stored.category = u"company"_s;
        stored.evidence = { { u"old"_s, 1, u"earlier quote text"_s } };
        stored.createdAt = MemoryTime { 5 };
        const QMap<QString, QString> memories { { u"old_key"_s, stored.summary }, { u"plain"_s, u"the user uses figma"_s } };
        const QMap<QString, Record> records { { u"old_key"_s, stored } };

        Proposal fact = proposal(u"r1"_s, u"works_at"_s, u"Acme"_s, u"I work at Acme these days"_s);
        fact.summary = stored.summary;
        Proposal plain = proposal(u"r2"_s, u"uses"_s, u"Figma"_s, u"I use Figma daily"_s);
        plain.summary = u"User uses Figma."_s;
        Proposal repeat = fact;
        repeat.id = u"r3"_s;
        const ValidationResult result
            = validateProposals({ fact, plain, repeat }, userSources(), conversation, {}, memories, records, u"x"_s, runTime);
        QCOMPARE(result.records.size(), 2);
        QCOMPARE(result.rejected, 1);
        QCOMPARE(result.records[0].key, u"old_key"_s);
        QCOMPARE(result.records[0].title, u"Kept title"_s);
        QCOMPARE(result.records[0].createdAt, MemoryTime { 5 });
        QCOMPARE(result.records[0].evidence.size(), 2);
        QCOMPARE(result.records[1].key, u"plain"_s);
    }

    void duplicateIdsAndTitleClashes()
    {
        QList<Proposal> proposals;
        const QStringList ids { u"r1"_s, u"r2"_s, u"r3"_s, u"r4"_s, u"r4"_s };
        const QStringList objects { u"Acme"_s, u"Figma"_s, u"Atlas"_s, u"Kafka"_s, u"Dana"_s };
        const QList<std::pair<qint64, QString>> quotes { { 0, u"I work at Acme these days"_s },
            { 0, u"I use Figma daily."_s }, { 2, u"leads the Atlas project"_s }, { 2, u"which depends on Kafka."_s },
            { 2, u"Dana leads the Atlas"_s } };
        for (int i = 0; i < 5; ++i)
            proposals.append(proposal(ids[i], u"uses"_s, objects[i], quotes[i].second, quotes[i].first));
        proposals[0].title = u"Figma"_s;
        const QMap<QString, QString> memories { { u"figma"_s, u"Uses Figma"_s } };
        const ValidationResult result
            = validateProposals(proposals, userSources(), conversation, {}, memories, {}, u"x"_s, runTime);
        QCOMPARE(result.records.size(), 3);
        QCOMPARE(result.rejected, 2);
        QCOMPARE(result.records[0].title, u"Figma "_s + result.records[0].key.right(10));
    }

    void linksResolveOnlyToAcceptedIdsAndOfferedKeys()
    {
        Proposal first = proposal(u"r1"_s, u"works_on"_s, u"Atlas"_s, u"Dana leads the Atlas project"_s, 2);
        Proposal second = proposal(u"r2"_s, u"uses"_s, u"Kafka"_s, u"which depends on Kafka."_s, 2);
        const Citation quote { 2, u"the Atlas project, which depends on Kafka"_s };
        QList<ProposedLink> links {
            { u"r2"_s, u"depends_on"_s, quote },
            { u"r2"_s, u"depends_on"_s, quote }, // repeat
            { u"r3"_s, u"supports"_s, quote }, // rejected id
            { u"stored"_s, u"supports"_s, quote },
            { u"not_offered"_s, u"supports"_s, quote },
            { u"stored"_s, u"related"_s, quote }, // bad kind
            { u"stored"_s, u"contradicts"_s, quote },
            { u"stored"_s, u"part_of"_s, quote },
            { u"stored"_s, u"depends_on"_s, quote }, // ninth: never looked at
        };
        first.relationships = links;
        const QMap<QString, QString> memories { { u"stored"_s, u"Kafka is slow"_s }, { u"not_offered"_s, u"x y z"_s } };
        const ValidationResult result = validateProposals(
            { first, second }, userSources(), conversation, { u"stored"_s }, memories, {}, u"x"_s, runTime);
        QCOMPARE(result.records.size(), 2);
        const Record &record = result.records.first();
        QCOMPARE(record.relationships.size(), 4);
        QCOMPARE(record.relationships[0].target, result.records[1].key);
        QCOMPARE(result.invalidRelationships, 4);
    }

    void candidateKeysRankByRarityThenRecency()
    {
        QMap<QString, QString> memories {
            { u"user_works_at_acme"_s, u"Employer noted"_s },
            { u"a_common"_s, u"User deploys services every week"_s },
            { u"b_common"_s, u"User deploys apps"_s },
            { u"c_rare"_s, u"User owns projects like Zephyr"_s },
            { u"d_runs"_s, u"User runs daily"_s },
        };
        const QStringList recency { u"b_common"_s };
        QCOMPARE(candidateKeys(u"Acme is hiring"_s, memories, {}, recency, 5), QStringList { u"user_works_at_acme"_s });
        QCOMPARE(candidateKeys(u"I deployed the project"_s, memories, {}, recency, 5),
            (QStringList { u"c_rare"_s, u"b_common"_s, u"a_common"_s }));
        QCOMPARE(candidateKeys(u"I deployed"_s, memories, {}, recency, 1), QStringList { u"b_common"_s });
        QVERIFY(candidateKeys(u"running"_s, memories, {}, recency, 5).isEmpty());
        QVERIFY(candidateKeys(u"the and for"_s, memories, {}, recency, 5).isEmpty());
        QVERIFY(candidateKeys(u"Acme"_s, memories, {}, recency, 0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(MemoryValidationTest)
#include "memoryvalidationtest.moc"
