// Failed turns kept beside the model-facing history: where they go back into the stored
// conversation, how a stored conversation is taken apart again, and that no request's history
// carries them.
#include "conversation/InterruptedTurns.h"
#include "conversation/ConversationTurn.h"
#include "conversation/TurnHistoryPlan.h"

#include <QtTest/QTest>

#include <algorithm>

using namespace Qt::StringLiterals;
using Message = AnthropicClient::Message;

namespace {

// Checks that failed exchanges survive a round trip through the stored conversation and stay out
// of requests. InterruptedTurns::stored() weaves exchanges into the history, split() separates
// them again, shown() filters them by the turns on screen, and TurnHistoryPlan::planned() builds
// what a request sends. Two things tie these together: the interrupted flag on a message, and an
// exchange's position, which is the number of unmarked messages before it.
Message marked(const QString &role, const QString &text)
{
    Message message = Message::plain(role, text);
    message.interrupted = true;
    return message;
}

/// "role: text" per message, marked ones starting with "*".
QStringList lines(const QList<Message> &messages)
{
    QStringList list;
    for (const Message &message : messages)
        list.append((message.interrupted ? u"*"_s : QString()) + message.role + u": "_s + message.content);
    return list;
}

// Four messages give the positions 0 to 4, where 0 is before the first question and 4 is after the
// last answer. The tests build on these exact texts.
const QList<Message> history { Message::plain(u"user"_s, u"q1"_s), Message::plain(u"assistant"_s, u"a1"_s),
    Message::plain(u"user"_s, u"q2"_s), Message::plain(u"assistant"_s, u"a2"_s) };

} // namespace

class InterruptedTurnsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Exchange number i is "*user: f<i>", "*assistant: cut<i>" at positions[i].
    void storesEachExchangeAtItsPlace_data()
    {
        QTest::addColumn<QList<qsizetype>>("positions");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QList<qsizetype>>("readBack"); // the positions split() finds
        QTest::newRow("none") << QList<qsizetype> {}
                              << QStringList { u"user: q1"_s, u"assistant: a1"_s, u"user: q2"_s, u"assistant: a2"_s }
                              << QList<qsizetype> {};
        QTest::newRow("the first turn failed") << QList<qsizetype> { 0 }
                                               << QStringList { u"*user: f0"_s, u"*assistant: cut0"_s, u"user: q1"_s,
                                                      u"assistant: a1"_s, u"user: q2"_s, u"assistant: a2"_s }
                                               << QList<qsizetype> { 0 };
        QTest::newRow("between two answered turns") << QList<qsizetype> { 2 }
                                                    << QStringList { u"user: q1"_s, u"assistant: a1"_s, u"*user: f0"_s,
                                                           u"*assistant: cut0"_s, u"user: q2"_s, u"assistant: a2"_s }
                                                    << QList<qsizetype> { 2 };
        // Equal positions keep the order of the list. Both read back as 4, not 4 and 6, because
        // the marked messages of the first exchange do not count towards the position of the
        // second.
        QTest::newRow("two in a row at the end, kept in order")
            << QList<qsizetype> { 4, 4 }
            << QStringList { u"user: q1"_s, u"assistant: a1"_s, u"user: q2"_s, u"assistant: a2"_s, u"*user: f0"_s,
                   u"*assistant: cut0"_s, u"*user: f1"_s, u"*assistant: cut1"_s }
            << QList<qsizetype> { 4, 4 };
        // Exchange 0 belongs at 4 and exchange 1 at 2, so f1 is stored before f0. Splitting walks
        // the conversation from the start and finds 2, then 4: the original list order is not
        // restored.
        QTest::newRow("out of order") << QList<qsizetype> { 4, 2 }
                                      << QStringList { u"user: q1"_s, u"assistant: a1"_s, u"*user: f1"_s,
                                             u"*assistant: cut1"_s, u"user: q2"_s, u"assistant: a2"_s, u"*user: f0"_s,
                                             u"*assistant: cut0"_s }
                                      << QList<qsizetype> { 2, 4 };
        // Position 7 lies beyond the four messages, so the exchange goes to the end and reads back
        // as 4. It is moved, not lost.
        QTest::newRow("past a history cut shorter since")
            << QList<qsizetype> { 7 }
            << QStringList { u"user: q1"_s, u"assistant: a1"_s, u"user: q2"_s, u"assistant: a2"_s, u"*user: f0"_s,
                   u"*assistant: cut0"_s }
            << QList<qsizetype> { 4 };
    }
    // Runs each row both ways: stored() must give the expected lines, and split() must give back
    // the untouched history with the expected positions.
    void storesEachExchangeAtItsPlace()
    {
        QFETCH(QList<qsizetype>, positions);
        QFETCH(QStringList, stored);
        QFETCH(QList<qsizetype>, readBack);
        QList<InterruptedExchange> exchanges;
        for (qsizetype i = 0; i < positions.size(); ++i) {
            const QString n = QString::number(i);
            exchanges.append({ positions.at(i), { marked(u"user"_s, u"f"_s + n), marked(u"assistant"_s, u"cut"_s + n) },
                QUuid::createUuid() });
        }
        const QList<Message> messages = InterruptedTurns::stored(history, exchanges);
        QCOMPARE(lines(messages), stored);

        // Taken apart again: the same history, each exchange where it was, named by its answer's turn.
        QList<QUuid> turnIDs;
        // split() takes one ID per message at the same index, marked or not, so the two lists must
        // have equal length.
        for (qsizetype i = 0; i < messages.size(); ++i)
            turnIDs.append(QUuid::createUuid());
        const InterruptedTurns::Split split = InterruptedTurns::split(messages, turnIDs);
        QCOMPARE(lines(split.history), lines(history));
        QList<qsizetype> found;
        for (const InterruptedExchange &exchange : split.exchanges) {
            found.append(exchange.position);
            QCOMPARE(exchange.messages.size(), 2);
            // Finds the answer's index by its text. This works because the number at the end makes
            // each "cut" text unique within a row, and the same index then gives the ID the
            // exchange should carry.
            const auto answer = std::find_if(messages.cbegin(), messages.cend(),
                [&](const Message &message) { return message.content == exchange.messages.last().content; });
            QCOMPARE(exchange.turnID, turnIDs.at(std::distance(messages.cbegin(), answer)));
        }
        QCOMPARE(found, readBack);
        // Storing the split result again must give as many messages as before, so nothing is lost
        // or doubled on a second save.
        QCOMPARE(InterruptedTurns::stored(split.history, split.exchanges).size(), messages.size());
    }

    // A marked question whose answer is missing (cut off before it was stored) stands alone; so does
    // the answer after it once an unmarked message comes between.
    void aQuestionWithoutItsAnswerIsAnExchangeOfItsOwn()
    {
        // Two lone questions: f0 is followed by an unmarked message, f1 by the end of the list.
        // Neither may be joined to a1, which is an ordinary answer.
        const QList<Message> messages { marked(u"user"_s, u"f0"_s), Message::plain(u"user"_s, u"q1"_s),
            Message::plain(u"assistant"_s, u"a1"_s), marked(u"user"_s, u"f1"_s) };
        const QList<QUuid> turnIDs { QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(),
            QUuid::createUuid() };
        const InterruptedTurns::Split split = InterruptedTurns::split(messages, turnIDs);
        QCOMPARE(lines(split.history), (QStringList { u"user: q1"_s, u"assistant: a1"_s }));
        QCOMPARE(split.exchanges.size(), 2);
        QCOMPARE(split.exchanges.at(0).position, 0);
        // With no answer to take it from, the exchange carries the ID of the question's own turn,
        // here index 0 and below index 3.
        QCOMPARE(split.exchanges.at(0).turnID, turnIDs.at(0));
        // f1 is at index 3 of the messages, but its position is 2, as only q1 and a1 before it are
        // unmarked.
        QCOMPARE(split.exchanges.at(1).position, 2);
        QCOMPARE(split.exchanges.at(1).turnID, turnIDs.at(3));
    }

    // An exchange lasts while its answer is on screen: Try Again and an edited prompt remove it.
    void keepsTheExchangesStillShown()
    {
        ConversationTurn question = ConversationTurn::user(u"f"_s);
        ConversationTurn answer;
        answer.role = ConversationTurn::Role::assistant;
        // What ties an exchange to the screen is the answer turn's ID. The message list can stay
        // empty because shown() is expected to go by that ID.
        const InterruptedExchange shown { 0, {}, answer.id };
        // A fresh ID that matches neither turn, as for an answer since removed. It is passed first
        // below, so keeping simply the first entry would fail the check.
        const InterruptedExchange gone { 2, {}, QUuid::createUuid() };
        const QList<InterruptedExchange> kept = InterruptedTurns::shown({ gone, shown }, { question, answer });
        QCOMPARE(InterruptedTurns::turnIDs(kept), QList<QUuid> { answer.id });
        // With no turns on screen, no exchange is kept, not even one at position 0.
        QVERIFY(InterruptedTurns::shown({ shown }, {}).isEmpty());
    }

    // The history a request sends never holds a marked message, whatever it is given.
    void theRequestHistoryLeavesOutMarkedMessages()
    {
        const QList<Message> conversation { Message::plain(u"user"_s, u"q1"_s), Message::plain(u"assistant"_s, u"a1"_s),
            marked(u"user"_s, u"f"_s), marked(u"assistant"_s, u"cut"_s) };
        QCOMPARE(lines(TurnHistoryPlan::planned(conversation, u"S"_s, nullptr)),
            (QStringList { u"user: q1"_s, u"assistant: a1"_s }));
        // If the marked messages are the whole conversation, the result is an empty history.
        QVERIFY(TurnHistoryPlan::planned({ marked(u"user"_s, u"f"_s) }, u"S"_s, nullptr).isEmpty());
    }
};

QTEST_GUILESS_MAIN(InterruptedTurnsTest)
#include "interruptedturnstest.moc"
