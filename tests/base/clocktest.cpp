#include "base/async/Clock.h"
#include "base/async/Cancellation.h"
#include "base/async/Outcome.h"

#include <QTest>

#include <ctime>
#include <memory>
#include <vector>

using namespace std::chrono_literals;

namespace {

struct Log {
    QList<int> order;
    std::vector<std::chrono::nanoseconds> stamps;
};

QCoro::Task<void> sleepThenLog(ManualClock *clock, std::chrono::nanoseconds duration, int id, std::shared_ptr<Log> log)
{
    co_await clock->sleep(duration);
    log->order.push_back(id);
    log->stamps.push_back(clock->now());
}

// Sleeps `count` times for `step`, logging the time after each.
QCoro::Task<void> sleepRepeatedly(
    ManualClock *clock, std::chrono::nanoseconds step, int count, std::shared_ptr<Log> log)
{
    for (int i = 0; i < count; ++i) {
        co_await clock->sleep(step);
        log->order.push_back(i);
        log->stamps.push_back(clock->now());
    }
}

std::chrono::nanoseconds bootNow()
{
    timespec ts {};
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return std::chrono::seconds(ts.tv_sec) + std::chrono::nanoseconds(ts.tv_nsec);
}

} // namespace

class ClockTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void advanceResumesDueSleepersInDeadlineOrder_data()
    {
        QTest::addColumn<QList<int>>("delaysInSeconds");
        QTest::addColumn<int>("advanceSeconds");
        QTest::addColumn<QList<int>>("expectedOrder");
        QTest::newRow("started out of order") << QList<int> { 3, 1, 2 } << 3 << QList<int> { 1, 2, 0 };
        QTest::newRow("equal deadlines keep start order") << QList<int> { 2, 2, 1 } << 2 << QList<int> { 2, 0, 1 };
        QTest::newRow("deadline on the step's end is due") << QList<int> { 4 } << 4 << QList<int> { 0 };
        QTest::newRow("later deadlines stay pending") << QList<int> { 1, 5, 9 } << 2 << QList<int> { 0 };
        QTest::newRow("nothing due") << QList<int> { 10 } << 9 << QList<int> {};
    }
    void advanceResumesDueSleepersInDeadlineOrder()
    {
        QFETCH(QList<int>, delaysInSeconds);
        QFETCH(int, advanceSeconds);
        QFETCH(QList<int>, expectedOrder);
        ManualClock clock(100s);
        auto log = std::make_shared<Log>();
        std::vector<QCoro::Task<void>> sleepers;
        for (qsizetype i = 0; i < delaysInSeconds.size(); ++i)
            sleepers.push_back(sleepThenLog(&clock, std::chrono::seconds(delaysInSeconds[i]), int(i), log));
        QCOMPARE(clock.pendingSleepers(), int(delaysInSeconds.size()));

        clock.advance(std::chrono::seconds(advanceSeconds));

        QCOMPARE(log->order, expectedOrder);
        for (qsizetype i = 0; i < expectedOrder.size(); ++i) // each ran at its own deadline
            QCOMPARE(log->stamps[std::size_t(i)], 100s + std::chrono::seconds(delaysInSeconds[expectedOrder[i]]));
        QCOMPARE(clock.now(), 100s + std::chrono::seconds(advanceSeconds));
        QCOMPARE(clock.pendingSleepers(), int(delaysInSeconds.size() - expectedOrder.size()));
    }

    // A sleeper that sleeps again inside the step is resumed again when that deadline is due.
    void sleepsBegunDuringAdvanceAreResumedWhenDue()
    {
        ManualClock clock;
        auto log = std::make_shared<Log>();
        auto repeating = sleepRepeatedly(&clock, 1s, 5, log);
        auto single = sleepThenLog(&clock, 2500ms, 99, log);

        clock.advance(3s);
        QCOMPARE(log->order, (QList<int> { 0, 1, 99, 2 }));
        QCOMPARE(log->stamps, (std::vector<std::chrono::nanoseconds> { 1s, 2s, 2500ms, 3s }));
        QCOMPARE(clock.nextDeadline(), std::optional<std::chrono::nanoseconds>(4s));

        clock.advance(10s);
        QCOMPARE(log->order.size(), 6);
        QCOMPARE(clock.pendingSleepers(), 0);
        QCOMPARE(clock.nextDeadline(), std::nullopt);
    }

    void wallTimeMovesWithAdvance()
    {
        ManualClock clock;
        QCOMPARE(clock.wallNow(), ManualClock::defaultWallStart());
        clock.advance(90s);
        QCOMPARE(clock.wallNow(), ManualClock::defaultWallStart().addSecs(90));
        const QDateTime moved(QDate(2030, 6, 1), QTime(12, 0), Qt::UTC);
        clock.setWallNow(moved);
        QCOMPARE(clock.wallNow(), moved);
        QCOMPARE(clock.now(), 90s); // the monotonic time does not jump with the wall time
        clock.advance(1500ms);
        QCOMPARE(clock.wallNow(), moved.addMSecs(1500));
    }

    void zeroOrNegativeSleepDoesNotSuspend()
    {
        ManualClock clock;
        auto log = std::make_shared<Log>();
        auto zero = sleepThenLog(&clock, 0s, 1, log);
        auto negative = sleepThenLog(&clock, -5s, 2, log);
        QCOMPARE(log->order, (QList<int> { 1, 2 }));
        QCOMPARE(clock.pendingSleepers(), 0);
        clock.advance(-3s);
        QCOMPARE(clock.now(), 0s);
    }

    void destroyingTheClockCancelsItsSleepers()
    {
        auto clock = std::make_unique<ManualClock>();
        auto log = std::make_shared<Log>();
        auto sleeping = sleepThenLog(clock.get(), 1min, 1, log);
        clock.reset();
        const auto outcome = QCoro::waitFor(settle(std::move(sleeping)));
        QVERIFY(outcome.hasError());
        QVERIFY_THROWS_EXCEPTION(CancelledError, std::rethrow_exception(outcome.error()));
        QVERIFY(log->order.empty());
    }

    void systemClockCountsBootTime()
    {
        const auto before = bootNow();
        const auto reading = systemClock().now();
        const auto after = bootNow();
        QVERIFY(before <= reading);
        QVERIFY(reading <= after);
        const auto wallDelta = systemClock().wallNow().msecsTo(QDateTime::currentDateTime());
        QVERIFY(qAbs(wallDelta) < 1000);
    }

    // The real timer path: a very short sleep on the system clock ends, and not early.
    void systemClockSleepEndsAfterItsDuration()
    {
        Clock &clock = systemClock();
        const auto start = clock.now();
        QCoro::waitFor(clock.sleep(20ms));
        QVERIFY(clock.now() - start >= 20ms);
    }
};

QTEST_GUILESS_MAIN(ClockTest)
#include "clocktest.moc"
