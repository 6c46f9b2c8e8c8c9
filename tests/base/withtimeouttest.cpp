/*
 * Checks the race between a piece of work and a time limit on a hand-driven clock, so the advances
 * decide which side wins. Each test starts withTimeout, moves the clock, then settles the task
 * into an outcome whose value() returns the result or throws the error. The order matters: nothing
 * else moves this clock, so a wait before the advance would have nothing to wake it. A probe
 * shared with the coroutine shows how the work itself ended, which the outcome alone cannot tell.
 */
#include "base/async/WithTimeout.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/Outcome.h"

#include <QTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// A type of its own, so that a failure of the work cannot pass for a TimeoutError or a
// CancelledError.
struct ProbeError : std::runtime_error {
    ProbeError()
        : std::runtime_error("The probe failed.")
    {
    }
};

// Held by shared_ptr in both the test and the coroutine, so it stays valid whichever of them ends
// first.
struct TimeoutProbe {
    bool cancelled = false;
    // Set once the sleep is over and before the throw, so work that fails counts as finished too.
    bool finished = false;
};

// Sleeps for `duration` and returns `value`, or throws ProbeError when `fail` is set.
QCoro::Task<int> timedWork(ManualClock *clock, std::chrono::nanoseconds duration, int value, bool fail,
    std::shared_ptr<TimeoutProbe> probe, std::stop_token token)
{
    try {
        co_await clock->sleep(duration, token);
    } catch (const CancelledError &) {
        probe->cancelled = true;
        // Thrown on after the note is made, so the awaiting side still sees the cancellation
        // instead of a value.
        throw;
    }
    probe->finished = true;
    if (fail)
        throw ProbeError();
    co_return value;
}

enum class Expect { value, probeError, timeout };

} // namespace

class WithTimeoutTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void raceBetweenWorkAndTime_data()
    {
        QTest::addColumn<int>("workMs");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<Expect>("expected");
        QTest::newRow("work finishes first") << 1000 << 5000 << false << Expect::value;
        QTest::newRow("work fails first") << 1000 << 5000 << true << Expect::probeError;
        QTest::newRow("time runs out first") << 10'000 << 2000 << false << Expect::timeout;
        QTest::newRow("work needs no time") << 0 << 1000 << false << Expect::value;
        // The limit is already used up at the start, so the work's 1000 ms must lose.
        QTest::newRow("zero timeout") << 1000 << 0 << false << Expect::timeout;
    }
    void raceBetweenWorkAndTime()
    {
        QFETCH(int, workMs);
        QFETCH(int, timeoutMs);
        QFETCH(bool, fail);
        QFETCH(Expect, expected);
        ManualClock clock;
        auto probe = std::make_shared<TimeoutProbe>();

        auto task = withTimeout(
            std::chrono::milliseconds(timeoutMs),
            [&clock, workMs, fail, probe](std::stop_token token) {
                return timedWork(&clock, std::chrono::milliseconds(workMs), 42, fail, probe, token);
            },
            {}, clock);
        // 20 s lies past the longest entry in the table, 10 s of work. In the timeout row both the
        // 2 s limit and the work fall within this one advance, and the earlier one must still win.
        clock.advance(20s);
        const auto outcome = QCoro::waitFor(settle(std::move(task)));

        switch (expected) {
        case Expect::value:
            QCOMPARE(outcome.value(), 42);
            break;
        case Expect::probeError:
            QVERIFY_THROWS_EXCEPTION(ProbeError, outcome.value());
            break;
        case Expect::timeout:
            QVERIFY_THROWS_EXCEPTION(TimeoutError, outcome.value());
            // Polled, because the work's coroutine may see its stop only after the timeout has
            // been reported.
            QTRY_VERIFY(probe->cancelled); // the loser was stopped, not left running
            QVERIFY(!probe->finished);
            break;
        }
        QCOMPARE(clock.pendingSleepers(), 0); // neither the work nor the timer is left sleeping
    }

    // The timeout fires exactly at its deadline, not before, while the work is far from done.
    void timeoutFiresAtItsDeadline()
    {
        ManualClock clock;
        auto probe = std::make_shared<TimeoutProbe>();
        auto task = withTimeout(
            3s, [&clock, probe](std::stop_token token) { return timedWork(&clock, 1h, 1, false, probe, token); }, {},
            clock);
        clock.advance(2999ms);
        // Lets queued events run, so that a timeout fired too early would show in the next check.
        // 2999 ms is one short of the 3 s limit.
        QCoreApplication::processEvents();
        QVERIFY(!probe->cancelled);
        clock.advance(1ms);
        QVERIFY_THROWS_EXCEPTION(TimeoutError, QCoro::waitFor(settle(std::move(task))).value());
        QTRY_VERIFY(probe->cancelled);
    }

    void stoppedParentCancels_data()
    {
        QTest::addColumn<bool>("stopBeforeStart");
        QTest::newRow("stopped while running") << false;
        QTest::newRow("stopped before the call") << true;
    }
    void stoppedParentCancels()
    {
        QFETCH(bool, stopBeforeStart);
        ManualClock clock;
        std::stop_source parent;
        if (stopBeforeStart)
            parent.request_stop();
        auto probe = std::make_shared<TimeoutProbe>();
        auto task = withTimeout(
            10s, [&clock, probe](std::stop_token token) { return timedWork(&clock, 5s, 1, false, probe, token); },
            parent.get_token(), clock);
        // Stops the running work in the first row. In the second the source is already stopped,
        // and a repeated request changes nothing.
        parent.request_stop();
        QVERIFY_THROWS_EXCEPTION(CancelledError, QCoro::waitFor(settle(std::move(task))).value());
        // With a parent stopped before the call the work may never begin, so the probe is
        // consulted only in the other row.
        if (!stopBeforeStart)
            QTRY_VERIFY(probe->cancelled);
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    void voidWork()
    {
        ManualClock clock;
        auto finishes = withTimeout<void>(
            2s, [&clock](std::stop_token token) { return clock.sleep(1s, token); }, {}, clock);
        // Both tasks share the clock and a 2 s limit: 1 s of sleep fits in it and 3 s does not, so
        // a single advance of 5 s settles both.
        auto overruns = withTimeout<void>(
            2s, [&clock](std::stop_token token) { return clock.sleep(3s, token); }, {}, clock);
        clock.advance(5s);
        QVERIFY(!QCoro::waitFor(settle(std::move(finishes))).hasError());
        QVERIFY_THROWS_EXCEPTION(TimeoutError, QCoro::waitFor(settle(std::move(overruns))).value());
    }
};

QTEST_GUILESS_MAIN(WithTimeoutTest)
#include "withtimeouttest.moc"
