#include "knowledge/memory/MemoryExtractionPrompt.h"
#include "knowledge/memory/MemoryLifecycleLogic.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace MemoryLifecycleLogic;
using MemoryRecordLogic::Predicate;
using MemoryRecordLogic::Record;

namespace {

Record fact(const QString &key, const QString &subject, Predicate predicate, const QString &object)
{
    Record record;
    record.key = key;
    record.subject = subject;
    record.predicate = predicate;
    record.object = object;
    record.title = object;
    record.summary = subject + u' ' + object;
    record.category = u"company"_s;
    return record;
}

ChangeError errorOf(const Plan &plan)
{
    return std::get<ChangeError>(plan);
}

} // namespace

class MemoryLifecycleLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void plansAndRefusals()
    {
        const QMap<QString, QString> memories { { u"lives_in_berlin"_s, u"lives in berlin"_s },
            { u"likes_tea"_s, u"Likes tea"_s } };
        QCOMPARE(std::get<Change>(planRemember(u"\n  Drinks \n\n  black   coffee \n"_s, memories)),
            (Change { ChangeKind::remember, std::nullopt, std::nullopt, u"drinks_black_coffee"_s, u"Drinks black coffee"_s }));
        QCOMPARE(errorOf(planRemember(u"1234567"_s, memories)).kind, ChangeError::Kind::empty);
        QVERIFY(std::holds_alternative<Change>(planRemember(u"12345678"_s, memories)));
        QCOMPARE(errorOf(planRemember(QString(513, u'x'), memories)).message(),
            u"Keep a memory to one sentence (under 512 characters)."_s);
        QCOMPARE(errorOf(planRemember(u"The user's lives in  Berlin."_s, memories)).message(),
            u"Already remembered: \"lives in berlin\". Nothing was changed."_s);

        QCOMPARE(errorOf(planUpdate(u"likes_tea"_s, u"user likes tea;"_s, memories)).kind, ChangeError::Kind::alreadyKnown);
        const Change kept = std::get<Change>(planUpdate(u"likes_tea"_s, u"Likes tea!"_s, memories));
        QCOMPARE(kept.newKey, u"likes_tea"_s);
        const Change clash = std::get<Change>(planUpdate(u"likes_tea"_s, u"Lives in Berlin now"_s.left(15), memories));
        QCOMPARE(clash.newKey, u"lives_in_berlin_2"_s);
        QCOMPARE(clash.oldText, u"Likes tea"_s);
        QCOMPARE(errorOf(planForget(u"nope"_s, memories)).kind, ChangeError::Kind::noMatch);
        QCOMPARE(std::get<Change>(planForget(u"likes_tea"_s, memories)).oldText, u"Likes tea"_s);
    }

    void resolvesTargetsByCoverage()
    {
        const QMap<QString, QString> memories { { u"a"_s, u"Prefers dark roast coffee beans"_s },
            { u"b"_s, u"Prefers dark chocolate"_s }, { u"c"_s, u"Owns a red bicycle"_s } };
        QCOMPARE(std::get<QString>(resolveTarget(u" a "_s, memories, {})), u"a"_s);
        QCOMPARE(std::get<QString>(resolveTarget(u"the user: owns A RED bicycle."_s.mid(10), memories, {})), u"c"_s);
        QCOMPARE(std::get<QString>(resolveTarget(u"coffee beans"_s, memories, {})), u"a"_s);
        const ChangeError ambiguous = std::get<ChangeError>(resolveTarget(u"dark"_s, memories, {}));
        QCOMPARE(ambiguous.message(),
            u"Several memories match. Call again with `memory` set to one of these keys:\n- key a: Prefers dark roast coffee beans\n"
            u"- key b: Prefers dark chocolate"_s);
        QCOMPARE(std::get<ChangeError>(resolveTarget(u"the user and the"_s, memories, {})).kind, ChangeError::Kind::noMatch);
        QCOMPARE(std::get<ChangeError>(resolveTarget(u"submarine"_s, memories, {})).kind, ChangeError::Kind::noMatch);
    }

    void singleValuedFactsReplaceStaleOnes()
    {
        const QList<Record> accepted { fact(u"new"_s, u"user"_s, Predicate::worksAt, u"Globex"_s) };
        const QMap<QString, Record> records { { u"old"_s, fact(u"old"_s, u"User "_s, Predicate::worksAt, u"Acme"_s) },
            { u"project"_s, fact(u"project"_s, u"user"_s, Predicate::worksOn, u"Acme"_s) },
            { u"same"_s, fact(u"same"_s, u"user"_s, Predicate::worksAt, u"globex"_s) } };
        const QMap<QString, QString> plain { { u"p1"_s, u"The user works at Initech."_s },
            { u"p2"_s, u"works for Globex Labs"_s }, { u"p3"_s, u"lives in Rome"_s } };
        QCOMPARE(replacedKeys(accepted, records, plain), (QStringList { u"old"_s, u"p1"_s }));
        const QList<Record> notUser { fact(u"n"_s, u"Dana"_s, Predicate::worksAt, u"Globex"_s) };
        QVERIFY(replacedKeys(notUser, {}, plain).isEmpty());
        QVERIFY(replacedKeys({}, records, plain).isEmpty());
    }

    void retirementNeedsCueQuoteAndSharedTerm()
    {
        const QList<MemoryRecordLogic::Source> sources { { 0, u"I no longer use Vim at work, gave up on it."_s, std::nullopt },
            { 1, u"Vim is still fine for others."_s, std::nullopt } };
        const QMap<QString, QString> memories { { u"uses_vim"_s, u"Uses Vim"_s }, { u"other"_s, u"Uses Vim too"_s } };
        const QStringList candidates { u"uses_vim"_s };
        const auto retire = [&](const QString &key, qint64 message, const QString &quote) {
            return RetirementProposal { key, { message, quote } };
        };
        QCOMPARE(retiredKeys({ retire(u"uses_vim"_s, 0, u"I no longer use Vim"_s) }, sources, u"c"_s, candidates, memories, {}),
            QStringList { u"uses_vim"_s });
        QVERIFY(retiredKeys({ retire(u"uses_vim"_s, 1, u"Vim is still fine"_s) }, sources, u"c"_s, candidates, memories, {}).isEmpty());
        QVERIFY(retiredKeys({ retire(u"other"_s, 0, u"I no longer use Vim"_s) }, sources, u"c"_s, candidates, memories, {}).isEmpty());
        QVERIFY(retiredKeys({ retire(u"uses_vim"_s, 0, u"no longer"_s) }, sources, u"c"_s, candidates, memories, {}).isEmpty());
        QList<RetirementProposal> five(4, retire(u"nothing"_s, 0, u"I no longer use Vim"_s));
        five.append(retire(u"uses_vim"_s, 0, u"I no longer use Vim"_s));
        QVERIFY(retiredKeys(five, sources, u"c"_s, candidates, memories, {}).isEmpty());
        QCOMPARE(monthYearLabel(QDate(2025, 3, 14)), u"Mar 2025"_s);
    }

    void extractionPicksNewestUserMessagesWithinBudget()
    {
        using MemoryRecordLogic::extractionMessages;
        QList<std::pair<QString, QString>> messages;
        for (int i = 0; i < 5; ++i)
            messages.append({ u"user"_s, QString(5000, QChar(u'a' + i)) });
        const auto picked = extractionMessages(messages, 0);
        QCOMPARE(picked.size(), 4);
        QCOMPARE(picked.first().message, 1);
        QCOMPARE(picked.first().text.size(), 2000);

        const QList<std::pair<QString, QString>> mixed { { u"user"_s, u"first"_s }, { u"assistant"_s, u"reply"_s },
            { u"user"_s, u"The user has attached a document named d <document>x</document>"_s }, { u"user"_s, u"third"_s } };
        const auto indices = extractionMessages(mixed, 0);
        QCOMPARE(indices.size(), 2);
        QCOMPARE(indices[0].message, 0);
        QCOMPARE(indices[1].message, 3);
        QCOMPARE(indices[1].originalText, u"third"_s);
        QCOMPARE(extractionMessages(mixed, 1).size(), 1);

        QList<std::pair<QString, QString>> many(13, { u"user"_s, u"short"_s });
        QCOMPARE(extractionMessages(many, 0).size(), 12);
    }

    void promptCarriesRulesCandidatesAndMessages()
    {
        Record record = fact(u"k"_s, u"User"_s, Predicate::hasGoal, u"Run a marathon"_s);
        record.aliases = { u"marathon"_s };
        const QString prompt = MemoryRecordLogic::extractionPrompt({ { 3, u"I ran \"far\"/fast"_s, std::nullopt } },
            { u"k"_s, u"plain"_s, u"missing"_s }, { { u"plain"_s, QString(400, u'p') } }, { { u"k"_s, record } });
        const QStringList lines = prompt.split(u'\n');
        QCOMPARE(lines.size(), 36);
        QCOMPARE(lines.first(), u"Extract up to 4 durable, atomic records explicitly asserted by the user."_s);
        QCOMPARE(lines[13],
            u"Predicate: works_on, works_at, uses, prefers, avoids, depends_on, part_of, decided, requires, has_role, has_goal, lives_in."_s);
        QCOMPARE(lines[15], u"Evidence: original message index and a verbatim supporting quote (12\u2013400 characters)."_s);
        QCOMPARE(lines[17], u"supports, contradicts, depends_on, part_of."_s);
        QCOMPARE(lines[32], u"Existing records (lookup context only, not evidence):"_s);
        QVERIFY(lines[33].contains(u"Run a marathon User Run a marathon User has goal Run a marathon marathon"_s));
        QVERIFY(lines[33].contains(QString(300, u'p') + u'"'));
        QVERIFY(lines[33].contains(u"{\"description\":\"\",\"key\":\"missing\"}"_s));
        QCOMPARE(lines[34], u"User messages:"_s);
        QCOMPARE(lines[35], u"[{\"message\":3,\"text\":\"I ran \\\"far\\\"/fast\"}]"_s);
        QVERIFY(!prompt.endsWith(u'\n'));
    }

    void repliesParse_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("proposals"); // -1: unusable
        QTest::addColumn<int>("retirements");
        QTest::addColumn<int>("dropped");
        const QString element = u"{\"id\":\"r1\",\"subject\":\"User\",\"predicate\":\"uses\",\"object\":\"Vim\",\"title\":\"t\","
                                u"\"summary\":\"s\",\"category\":\"tool\",\"evidence\":{\"message\":0,\"quote\":\"q\"}}"_s;
        QStringList fifteen(15, element);
        QTest::newRow("fenced empty") << u"```json\n[]\n```"_s << 0 << 0 << 0;
        QTest::newRow("bare empty") << u"  []  "_s << 0 << 0 << 0;
        QTest::newRow("object") << u"{}"_s << -1 << 0 << 0;
        QTest::newRow("prose first") << (u"Here you go: ["_s + element + u"]"_s) << -1 << 0 << 0;
        QTest::newRow("open fence only") << u"```json\n[]"_s << -1 << 0 << 0;
        QTest::newRow("fifteen") << (u"["_s + fifteen.join(u',') + u"]"_s) << 12 << 0 << 3;
        QTest::newRow("retire and junk") << u"[{\"retire\":\"k\",\"evidence\":{\"message\":1e300,\"quote\":\"q\"}},3,\"x\",{}]"_s
                                         << 0 << 1 << 3;
        QTest::newRow("ten megabytes") << (u"["_s + QString(10 * 1024 * 1024, u' ') + u"]"_s) << -1 << 0 << 0;
    }

    void repliesParse()
    {
        QFETCH(QString, reply);
        QFETCH(int, proposals);
        QFETCH(int, retirements);
        QFETCH(int, dropped);
        const auto parsed = MemoryRecordLogic::parseExtractionReply(reply);
        QCOMPARE(parsed.has_value(), proposals >= 0);
        if (!parsed)
            return;
        QCOMPARE(parsed->proposals.size(), proposals);
        QCOMPARE(parsed->retirements.size(), retirements);
        QCOMPARE(parsed->dropped, dropped);
    }
};

QTEST_GUILESS_MAIN(MemoryLifecycleLogicTest)
#include "memorylifecyclelogictest.moc"
