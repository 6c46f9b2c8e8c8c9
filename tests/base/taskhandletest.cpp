#include "base/async/TaskHandle.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"

#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

struct Probe {
    int steps = 0;
    bool cancelled = false;
    bool ended = false;
    QString seen;
};

// Sleeps in one-second steps until stopped, counting the steps.
QCoro::Task<void> tick(ManualClock *clock, std::shared_ptr<Probe> probe, std::stop_token token)
{
    try {
        for (;;) {
            co_await clock->sleep(1s, token);
            ++probe->steps;
        }
    } catch (const CancelledError &) {
        probe->cancelled = true;
        probe->ended = true;
        throw;
    }
}

} // namespace

class TaskHandleTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cancelStopsTheBodyPromptly()
    {
        QTest::failOnWarning(QRegularExpression(u".*"_s)); // a cancellation is not an error
        ManualClock clock;
        auto probe = std::make_shared<Probe>();
        auto handle = TaskHandle::start([&clock, probe](std::stop_token token) { return tick(&clock, probe, token); });
        clock.advance(3s);
        QCOMPARE(probe->steps, 3);
        QVERIFY(handle.isRunning());

        handle.cancel();
        QCoro::waitFor(handle.join());

        QVERIFY(probe->cancelled);
        QVERIFY(!handle.isRunning());
        QCOMPARE(clock.pendingSleepers(), 0);
        QCoro::waitFor(handle.join()); // joining an ended task returns at once
    }

    void destroyingTheHandleCancelsWithoutWaiting()
    {
        ManualClock clock;
        auto probe = std::make_shared<Probe>();
        QCoro::Task<void> joined;
        {
            auto handle
                = TaskHandle::start([&clock, probe](std::stop_token token) { return tick(&clock, probe, token); });
            joined = handle.join();
        }
        QVERIFY(!probe->ended); // the destructor returned before the body wound down
        QCoro::waitFor(joined);
        QVERIFY(probe->cancelled);
    }

    void assigningOverAHandleCancelsItsTask()
    {
        ManualClock clock;
        auto first = std::make_shared<Probe>();
        auto second = std::make_shared<Probe>();
        auto handle = TaskHandle::start([&clock, first](std::stop_token token) { return tick(&clock, first, token); });
        auto firstJoined = handle.join();
        handle = TaskHandle::start([&clock, second](std::stop_token token) { return tick(&clock, second, token); });
        QCoro::waitFor(firstJoined);
        QVERIFY(first->cancelled);
        QVERIFY(handle.isRunning());
        clock.advance(2s);
        QCOMPARE(second->steps, 2);

        TaskHandle moved = std::move(handle);
        QVERIFY(moved.isRunning());
        QVERIFY(!handle.isRunning()); // NOLINT(bugprone-use-after-move): an emptied handle is valid
        moved.cancel();
        QCoro::waitFor(moved.join());
        QVERIFY(second->cancelled);
    }

    void escapingErrorIsLoggedNotRethrown_data()
    {
        QTest::addColumn<bool>("throwBeforeSuspending");
        QTest::newRow("after a suspension") << false;
        QTest::newRow("before the first suspension") << true;
    }
    void escapingErrorIsLoggedNotRethrown()
    {
        QFETCH(bool, throwBeforeSuspending);
        ManualClock clock;
        QTest::ignoreMessage(QtWarningMsg, "A background task failed: disk on fire");
        auto handle = TaskHandle::start([&clock, throwBeforeSuspending](std::stop_token token) -> QCoro::Task<void> {
            if (!throwBeforeSuspending)
                co_await clock.sleep(1s, token);
            throw std::runtime_error("disk on fire");
        });
        clock.advance(1s);
        QCoro::waitFor(handle.join());
        QVERIFY(!handle.isRunning());
    }

    // The handle keeps the callable alive, so a capturing coroutine lambda may use its captures
    // after every suspension.
    void capturesOfACoroutineLambdaStayValid()
    {
        ManualClock clock;
        auto probe = std::make_shared<Probe>();
        auto handle
            = TaskHandle::start([&clock, probe, text = u"kept alive"_s](std::stop_token token) -> QCoro::Task<void> {
                  co_await clock.sleep(1s, token);
                  co_await clock.sleep(1s, token);
                  probe->seen = text;
              });
        clock.advance(2s);
        QCoro::waitFor(handle.join());
        QCOMPARE(probe->seen, u"kept alive"_s);
    }

    void emptyHandleIsHarmless()
    {
        TaskHandle handle;
        QVERIFY(!handle.isRunning());
        handle.cancel();
        QCoro::waitFor(handle.join());
    }
};

QTEST_GUILESS_MAIN(TaskHandleTest)
#include "taskhandletest.moc"
