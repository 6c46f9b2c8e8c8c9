#include "base/async/RunningTasks.h"
#include "base/async/Cancellation.h"
#include "base/async/ManualClock.h"

#include <QCoreApplication>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

struct Probe {
    bool finished = false;
    bool cancelled = false;
};

// Sleeps for `duration`, noting whether it got to the end or was stopped.
TaskHandle sleeper(ManualClock &clock, std::chrono::seconds duration, std::shared_ptr<Probe> probe)
{
    return TaskHandle::start([&clock, duration, probe](std::stop_token token) -> QCoro::Task<void> {
        try {
            co_await clock.sleep(duration, token);
            probe->finished = true;
        } catch (const CancelledError &) {
            probe->cancelled = true;
            throw;
        }
    });
}

void settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}

} // namespace

class RunningTasksTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void trackDropsEndedTasksAndKeepsRunningOnes()
    {
        ManualClock clock;
        auto first = std::make_shared<Probe>();
        auto second = std::make_shared<Probe>();
        auto last = std::make_shared<Probe>();
        QCoro::Task<void> lastJoined;
        {
            RunningTasks tasks;
            QCoro::waitFor(tasks.idle()); // nothing tracked: returns at once
            tasks.track(sleeper(clock, 1s, first));
            tasks.track(sleeper(clock, 2s, second));
            QCOMPARE(tasks.size(), 2U);

            clock.advance(1s);
            QVERIFY(first->finished);
            tasks.track(TaskHandle::start([](std::stop_token) -> QCoro::Task<void> { co_return; }));
            QCOMPARE(tasks.size(), 1U); // the ended one and the one that ended at once are gone

            clock.advance(1s);
            QVERIFY(second->finished); // kept, not cancelled, by the track that dropped the others
            TaskHandle handle = sleeper(clock, 60s, last);
            lastJoined = handle.join();
            tasks.track(std::move(handle));
            QCOMPARE(tasks.size(), 1U);
        }
        QCoro::waitFor(lastJoined);
        QVERIFY(last->cancelled); // the list's end cancels what still runs
    }

    void idleWaitsForATaskStartedWhileIdling()
    {
        ManualClock clock;
        RunningTasks tasks;
        auto second = std::make_shared<Probe>();
        tasks.track(TaskHandle::start([&clock, &tasks, second](std::stop_token token) -> QCoro::Task<void> {
            co_await clock.sleep(1s, token);
            tasks.track(sleeper(clock, 1s, second));
        }));

        bool idle = false;
        auto wait = [&tasks, &idle]() -> QCoro::Task<void> {
            co_await tasks.idle();
            idle = true;
        };
        QCoro::Task<void> waiting = wait();
        settle();
        QVERIFY(!idle);

        clock.advance(1s); // the first ends, having started the second
        settle();
        QVERIFY(!idle);

        clock.advance(1s);
        QTRY_VERIFY(idle);
        QVERIFY(second->finished);
        QCoro::waitFor(waiting);
    }
};

QTEST_GUILESS_MAIN(RunningTasksTest)
#include "runningtaskstest.moc"
