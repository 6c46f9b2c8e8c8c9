// The stall watchdog of reply streams, on the manual clock.
#include "models/RequestErrorText.h"
#include "models/StreamStalledError.h"

#include "base/async/Cancellation.h"
#include "base/async/ManualClock.h"

#include <QtCore/QCoreApplication>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Yields one text chunk after each delay, then ends; winds down when `stop` is stopped.
QCoro::AsyncGenerator<AssistantStreamChunk> paced(
    QList<std::chrono::seconds> delays, ManualClock *clock, std::stop_token stop, bool *cancelled)
{
    int index = 0;
    for (const std::chrono::seconds delay : delays) {
        try {
            co_await clock->sleep(delay, stop);
        } catch (const CancelledError &) {
            *cancelled = true;
            throw;
        }
        co_yield AssistantStreamChunk::text(QString::number(index++));
    }
}

QCoro::AsyncGenerator<AssistantStreamChunk> failingAfterOne(ManualClock *clock, std::stop_token stop)
{
    co_yield AssistantStreamChunk::text(u"a"_s);
    co_await clock->sleep(5s, stop);
    throw std::runtime_error("inner failure");
}

struct Consumed {
    QStringList texts;
    std::exception_ptr error;
    bool done = false;
    std::chrono::nanoseconds endedAt {};
};

QCoro::Task<void> consume(QCoro::AsyncGenerator<AssistantStreamChunk> stream, Consumed *into, ManualClock *clock)
{
    try {
        auto it = co_await stream.begin();
        while (it != stream.end()) {
            if (const auto *piece = (*it).get<AssistantStreamChunk::Text>())
                into->texts.append(piece->text);
            co_await ++it;
        }
    } catch (...) {
        into->error = std::current_exception();
    }
    into->endedAt = clock->now();
    into->done = true;
}

// Moves the clock a second at a time, letting posted resumptions run, until the consumer ends.
void runUntilDone(ManualClock &clock, const Consumed &consumed, std::chrono::seconds limit = 400s)
{
    QCoreApplication::processEvents();
    for (std::chrono::seconds passed { 0 }; !consumed.done && passed < limit; passed += 1s) {
        clock.advance(1s);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
}

std::optional<StreamStalledError> stallOf(const std::exception_ptr &error)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const StreamStalledError &stalled) {
        return stalled;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

class StreamWatchdogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void chunksWithinTheirBudgetsNeverStall()
    {
        ManualClock clock;
        std::stop_source stop;
        bool cancelled = false;
        Consumed consumed;
        auto watched = ActivityClock::watch(paced({ 119s, 59s, 59s, 30s }, &clock, stop.get_token(), &cancelled), stop, clock);
        consume(std::move(watched), &consumed, &clock);
        runUntilDone(clock, consumed);
        QVERIFY(consumed.done);
        QVERIFY(!consumed.error);
        QCOMPARE(consumed.texts, (QStringList { u"0"_s, u"1"_s, u"2"_s, u"3"_s }));
        QVERIFY(!cancelled);
    }

    void silenceAfterAChunkIsAPartwayStall()
    {
        ManualClock clock;
        std::stop_source stop;
        bool cancelled = false;
        Consumed consumed;
        auto watched = ActivityClock::watch(paced({ 0s, 500s }, &clock, stop.get_token(), &cancelled), stop, clock);
        consume(std::move(watched), &consumed, &clock);
        runUntilDone(clock, consumed);
        const auto stall = stallOf(consumed.error);
        QVERIFY(stall);
        QVERIFY(stall->receivedAnything());
        QVERIFY2(stall->seconds() == 60 || stall->seconds() == 61, qPrintable(QString::number(stall->seconds())));
        QCOMPARE(QString::fromUtf8(stall->what()), stallErrorText(stall->seconds(), true));
        QCOMPARE(consumed.texts, QStringList { u"0"_s });
        QVERIFY(consumed.endedAt > 60s && consumed.endedAt <= 62s);
        QTRY_VERIFY(cancelled); // the producer was told to stop
    }

    void silenceFromTheStartIsANoResponseStall()
    {
        ManualClock clock;
        std::stop_source stop;
        bool cancelled = false;
        Consumed consumed;
        auto watched = ActivityClock::watch(paced({ 1000s }, &clock, stop.get_token(), &cancelled), stop, clock);
        consume(std::move(watched), &consumed, &clock);
        runUntilDone(clock, consumed);
        const auto stall = stallOf(consumed.error);
        QVERIFY(stall);
        QVERIFY(!stall->receivedAnything());
        QVERIFY2(stall->seconds() == 120 || stall->seconds() == 121, qPrintable(QString::number(stall->seconds())));
        QVERIFY(consumed.endedAt > 120s && consumed.endedAt <= 122s);
        QVERIFY(consumed.texts.isEmpty());
        QTRY_VERIFY(cancelled);
    }

    void innerFailurePassesThrough()
    {
        ManualClock clock;
        std::stop_source stop;
        Consumed consumed;
        consume(ActivityClock::watch(failingAfterOne(&clock, stop.get_token()), stop, clock), &consumed, &clock);
        runUntilDone(clock, consumed);
        QVERIFY(consumed.error);
        QVERIFY(!stallOf(consumed.error));
        try {
            std::rethrow_exception(consumed.error);
        } catch (const std::runtime_error &error) {
            QCOMPARE(QByteArray(error.what()), "inner failure"_ba);
        }
        QCOMPARE(consumed.texts, QStringList { u"a"_s });
        // The watchdog stopped with the stream: nothing is left sleeping on the clock.
        QTRY_COMPARE(clock.pendingSleepers(), 0);
    }

    void droppingTheStreamStopsTheProducer()
    {
        ManualClock clock;
        std::stop_source stop;
        bool cancelled = false;
        {
            auto watched = ActivityClock::watch(paced({ 0s, 30s }, &clock, stop.get_token(), &cancelled), stop, clock);
            auto first = [](QCoro::AsyncGenerator<AssistantStreamChunk> stream) -> QCoro::Task<QString> {
                auto it = co_await stream.begin();
                co_return (*it).get<AssistantStreamChunk::Text>()->text;
            };
            QCOMPARE(QCoro::waitFor(first(std::move(watched))), u"0"_s);
        }
        QVERIFY(stop.stop_requested());
        QTRY_VERIFY(cancelled);
        QTRY_COMPARE(clock.pendingSleepers(), 0);
    }
};

QTEST_GUILESS_MAIN(StreamWatchdogTest)
#include "streamwatchdogtest.moc"
