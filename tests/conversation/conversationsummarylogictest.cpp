// Rolling summary plans: verbatim tail, checkpoint use, excerpts, jobs and the coverage hash.
#include "conversation/ConversationSummaryLogic.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ConversationSummaryLogic;

namespace {

// One token per character keeps budgets readable: a message of 3000 tokens is 3000 characters.
const TokenCounter byLength = [](const QString &text) { return qint64(text.size()); };

QList<Turn> turnsOfSizes(const QList<int> &sizes)
{
    QList<Turn> turns;
    for (qsizetype i = 0; i < sizes.size(); ++i)
        turns.append({ i % 2 == 0 ? u"user"_s : u"assistant"_s, QString(sizes.at(i), QChar(char16_t(u'a' + i % 26))) });
    return turns;
}

Checkpoint checkpointOver(const QList<Turn> &turns, qint64 count, const QString &summary = u"S"_s)
{
    return { summary, count, coverageHash(turns.first(count)), QDateTime::fromSecsSinceEpoch(1000, Qt::UTC) };
}

const QString header = u"[Earlier conversation summary — use as context, not as a new request]\n"_s;
const QString footer = u"\n[End of summary]"_s;

} // namespace

class ConversationSummaryLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tailStart_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<qint64>("start");
        QTest::newRow("empty") << QList<int> {} << qint64(0);
        QTest::newRow("two huge") << QList<int> { 50000, 50000 } << qint64(0);
        QTest::newRow("ten of 3000") << QList<int>(10, 3000) << qint64(8);
        QTest::newRow("last two over 8000") << QList<int> { 10, 10, 5000, 5000 } << qint64(2);
        QTest::newRow("exactly 8000 fits") << QList<int> { 1, 2000, 3000, 3000 } << qint64(1);
        QTest::newRow("everything fits") << QList<int> { 100, 100, 100 } << qint64(0);
    }
    void tailStart()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(qint64, start);
        QCOMPARE(verbatimTailStart(turnsOfSizes(sizes), byLength), start);
    }

    void planWithoutCheckpointFollowsTheExample()
    {
        const QList<Turn> turns = turnsOfSizes(QList<int>(10, 3000));
        const Plan first = plan(turns, std::nullopt, historyBudget, true, byLength);
        QCOMPARE(first.verbatimStart, 8);
        QCOMPARE(*first.summaryText, header + excerpt(turns.first(8), byLength) + footer);
        QVERIFY(first.job);
        QCOMPARE(first.job->base, std::nullopt);
        QCOMPARE(first.job->newTurns, turns.first(2));
        QCOMPARE(first.job->coveredCount, 2);
        QCOMPARE(first.job->coveredHash, ConversationSummaryLogic::coverageHash(turns.first(2)));

        const Checkpoint stored = checkpointOver(turns, 2, u"Summary one"_s);
        const Plan second = plan(turns, stored, historyBudget, true, byLength);
        QCOMPARE(*second.summaryText, header + u"Summary one\n\n"_s + excerpt(turns.mid(2, 6), byLength) + footer);
        QCOMPARE(second.job->base, stored);
        QCOMPARE(second.job->newTurns, turns.mid(2, 2));
        QCOMPARE(second.job->coveredCount, 4);

        // Without permission the text is the same; only the job is missing.
        const Plan denied = plan(turns, stored, historyBudget, false, byLength);
        QCOMPARE(denied.summaryText, second.summaryText);
        QCOMPARE(denied.job, std::nullopt);
    }

    void noSummaryWithinBudgetOrForTwoMessages_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::newRow("within budget") << QList<int> { 6000, 6000, 6000 };
        QTest::newRow("two huge messages") << QList<int> { 30000, 30000 };
    }
    void noSummaryWithinBudgetOrForTwoMessages()
    {
        QFETCH(QList<int>, sizes);
        const QList<Turn> turns = turnsOfSizes(sizes);
        const Plan result = plan(turns, checkpointOver(turns, 1), historyBudget, true, byLength);
        QCOMPARE(result, Plan {});
    }

    void unusableCheckpointsAreIgnored_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("covers nothing") << 0;
        QTest::newRow("beyond the tail") << 1;
        QTest::newRow("hash does not match") << 2;
    }
    void unusableCheckpointsAreIgnored()
    {
        QFETCH(int, kind);
        const QList<Turn> turns = turnsOfSizes(QList<int>(10, 3000));
        Checkpoint checkpoint = checkpointOver(turns, 2);
        if (kind == 0)
            checkpoint.coveredCount = 0;
        else if (kind == 1)
            checkpoint = checkpointOver(turns, 9);
        else
            checkpoint.coveredHash = ConversationSummaryLogic::coverageHash(turnsOfSizes({ 3000, 2999 }));
        QVERIFY(!isUsable(checkpoint, turns, 8));
        const Plan result = plan(turns, checkpoint, historyBudget, true, byLength);
        QCOMPARE(*result.summaryText, header + excerpt(turns.first(8), byLength) + footer);
        QCOMPARE(result.job->base, std::nullopt);
        QCOMPARE(result.job->newTurns.first(), turns.first());
    }

    void jobThresholdAndSize_data()
    {
        QTest::addColumn<QList<int>>("sizes");
        QTest::addColumn<qint64>("covered");
        QTest::addColumn<int>("jobTurns"); // -1: no job
        // Checkpoint over message 0; the tail is the last two (4000 each).
        QTest::newRow("uncovered 2999: no job") << QList<int> { 20000, 2999, 4000, 4000 } << qint64(1) << -1;
        QTest::newRow("uncovered 3000: job") << QList<int> { 20000, 3000, 4000, 4000 } << qint64(1) << 1;
        QTest::newRow("checkpoint reaches the tail") << QList<int> { 20000, 3000, 7000, 2000 } << qint64(2) << -1;
        QTest::newRow("first message alone over 6000") << QList<int> { 20000, 7000, 10, 9000 } << qint64(0) << 1;
        QTest::newRow("two fit, third would not") << QList<int> { 3000, 3000, 1, 9000, 9000 } << qint64(0) << 2;
    }
    void jobThresholdAndSize()
    {
        QFETCH(QList<int>, sizes);
        QFETCH(qint64, covered);
        QFETCH(int, jobTurns);
        const QList<Turn> turns = turnsOfSizes(sizes);
        const std::optional<Checkpoint> checkpoint
            = covered > 0 ? std::optional(checkpointOver(turns, covered)) : std::nullopt;
        const Plan result = plan(turns, checkpoint, 18000, true, byLength);
        QVERIFY(result.summaryText);
        if (jobTurns < 0) {
            QCOMPARE(result.job, std::nullopt);
        } else {
            QVERIFY(result.job);
            QCOMPARE(result.job->newTurns.size(), jobTurns);
            QCOMPARE(result.job->coveredCount, covered + jobTurns);
        }
        if (covered == result.verbatimStart)
            QCOMPARE(*result.summaryText, header + u"S"_s + footer);
    }

    void excerptKeepsTheNewestLines()
    {
        const QList<Turn> turns { { u"user"_s, u"first"_s }, { u"assistant"_s, QString(300, u'b') },
            { u"user"_s, u"last"_s } };
        QCOMPARE(excerpt(turns, byLength),
            u"Excerpt of later messages:\n- user: first\n- assistant: "_s + QString(220, u'b') + u"\n- user: last"_s);

        // A newest line of more than 1500 tokens is still shown; the others count as omitted.
        const TokenCounter heavy
            = [](const QString &text) { return text.contains(u"last"_s) ? qint64(2000) : qint64(1); };
        QCOMPARE(excerpt(turns, heavy), u"Excerpt of later messages (2 earlier ones omitted):\n- user: last"_s);
    }

    void coverageHashSeparatesFields_data()
    {
        QTest::addColumn<QList<Turn>>("a");
        QTest::addColumn<QList<Turn>>("b");
        QTest::newRow("content changed") << QList<Turn> { { u"user"_s, u"abc"_s } }
                                         << QList<Turn> { { u"user"_s, u"abd"_s } };
        QTest::newRow("role changed") << QList<Turn> { { u"user"_s, u"abc"_s } }
                                      << QList<Turn> { { u"assistant"_s, u"abc"_s } };
        QTest::newRow("character moved from role to content")
            << QList<Turn> { { u"users"_s, u"abc"_s } } << QList<Turn> { { u"user"_s, u"sabc"_s } };
        QTest::newRow("character moved to the next message") << QList<Turn> { { u"user"_s, u"ab"_s },
            { u"assistant"_s, u"c"_s } } << QList<Turn> { { u"user"_s, u"a"_s }, { u"assistant"_s, u"bc"_s } };
    }
    void coverageHashSeparatesFields()
    {
        QFETCH(QList<Turn>, a);
        QFETCH(QList<Turn>, b);
        const QString hash = ConversationSummaryLogic::coverageHash(a);
        QCOMPARE(hash.size(), 64);
        QVERIFY(QRegularExpression(u"^[0-9a-f]{64}$"_s).match(hash).hasMatch());
        QVERIFY(hash != ConversationSummaryLogic::coverageHash(b));
        // SHA-256 of "user" 0x1F "hi" 0x1E.
        QCOMPARE(ConversationSummaryLogic::coverageHash({ { u"user"_s, u"hi"_s } }),
            QString::fromLatin1(QCryptographicHash::hash("user\x1fhi\x1e", QCryptographicHash::Sha256).toHex()));
    }

    void summarizerPrompt()
    {
        const QList<Turn> turns { { u"user"_s, u"hello"_s }, { u"assistant"_s, QString(1600, u'z') } };
        const QString lines = u"user: hello\n\nassistant: "_s + QString(1500, u'z');
        const QString fresh = ConversationSummaryLogic::summarizerPrompt(std::nullopt, turns);
        QVERIFY(fresh.startsWith(u"Summarize this conversation in 3-6 sentences"_s));
        QVERIFY(fresh.endsWith(u"no preamble.\n\n"_s + lines));
        QCOMPARE(ConversationSummaryLogic::summarizerPrompt(u""_s, turns), fresh);
        const QString update = ConversationSummaryLogic::summarizerPrompt(u"Old."_s, turns);
        QVERIFY(update.startsWith(u"Below is the summary of a conversation so far"_s));
        QVERIFY(update.endsWith(u"no preamble.\n\nSummary so far:\nOld.\n\nNew messages:\n"_s + lines));
    }
};

QTEST_GUILESS_MAIN(ConversationSummaryLogicTest)
#include "conversationsummarylogictest.moc"
