#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/Outcome.h"
#include "base/async/Sleep.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

struct Probe {
    bool cancelled = false;
    QThread *resumedOn = nullptr;
};

QCoro::Task<void> sleepAndRecord(
    std::chrono::nanoseconds duration, std::stop_token token, Clock *clock, std::shared_ptr<Probe> probe)
{
    try {
        co_await sleep(duration, token, *clock);
    } catch (const CancelledError &) {
        probe->cancelled = true;
        probe->resumedOn = QThread::currentThread();
        throw;
    }
    probe->resumedOn = QThread::currentThread();
}

} // namespace

class CancellationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void errorsReadAsSentences()
    {
        QCOMPARE(CancelledError().what(), "The operation was cancelled.");
        QCOMPARE(TimeoutError().what(), "The operation timed out.");
    }

    void throwIfCancelledFollowsTheToken()
    {
        std::stop_source source;
        throwIfCancelled(source.get_token());
        throwIfCancelled(std::stop_token());
        source.request_stop();
        QVERIFY_THROWS_EXCEPTION(CancelledError, throwIfCancelled(source.get_token()));
    }

    // A long real sleep must end as soon as its token stops, not at the deadline.
    void stoppedSleepResumesPromptly_data()
    {
        QTest::addColumn<bool>("useManualClock");
        QTest::addColumn<bool>("stopFromOtherThread");
        QTest::newRow("system clock, same thread") << false << false;
        QTest::newRow("system clock, other thread") << false << true;
        QTest::newRow("manual clock, same thread") << true << false;
        QTest::newRow("manual clock, other thread") << true << true;
    }
    void stoppedSleepResumesPromptly()
    {
        QFETCH(bool, useManualClock);
        QFETCH(bool, stopFromOtherThread);
        ManualClock manual;
        Clock *clock = useManualClock ? static_cast<Clock *>(&manual) : &systemClock();
        std::stop_source source;
        auto probe = std::make_shared<Probe>();
        QElapsedTimer elapsed;
        elapsed.start();

        auto sleeping = sleepAndRecord(1h, source.get_token(), clock, probe);
        QVERIFY(!probe->cancelled);
        if (stopFromOtherThread)
            std::thread([&source] { source.request_stop(); }).join();
        else
            source.request_stop();
        const auto outcome = QCoro::waitFor(settle(std::move(sleeping)));

        QVERIFY(outcome.hasError());
        QVERIFY(probe->cancelled);
        QCOMPARE(probe->resumedOn, QThread::currentThread());
        QCOMPARE(manual.pendingSleepers(), 0);
        QVERIFY(elapsed.elapsed() < 10'000);
    }

    void stoppedTokenFailsBeforeSleeping()
    {
        ManualClock clock;
        std::stop_source source;
        source.request_stop();
        auto probe = std::make_shared<Probe>();
        const auto outcome = QCoro::waitFor(settle(sleepAndRecord(1s, source.get_token(), &clock, probe)));
        QVERIFY(probe->cancelled);
        QVERIFY(outcome.hasError());
        QCOMPARE(clock.pendingSleepers(), 0);
    }

    // An unstopped token changes nothing: the sleep still ends at its deadline.
    void unstoppedSleepEndsAtDeadline()
    {
        ManualClock clock;
        std::stop_source source;
        auto probe = std::make_shared<Probe>();
        auto sleeping = sleepAndRecord(5s, source.get_token(), &clock, probe);
        clock.advance(4s);
        QCOMPARE(probe->resumedOn, nullptr);
        clock.advance(1s);
        QCOMPARE(probe->resumedOn, QThread::currentThread());
        QVERIFY(!QCoro::waitFor(settle(std::move(sleeping))).hasError());
        source.request_stop(); // too late to matter
    }
};

QTEST_GUILESS_MAIN(CancellationTest)
#include "cancellationtest.moc"
