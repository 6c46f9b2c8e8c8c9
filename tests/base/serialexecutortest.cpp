#include "base/async/SerialExecutor.h"
#include "base/async/Cancellation.h"
#include "base/async/Outcome.h"

#include <QProcess>
#include <QTest>
#include <QThread>

#include <chrono>
#include <cstdio>
#include <latch>
#include <thread>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

struct StoreError : std::runtime_error {
    StoreError()
        : std::runtime_error("The store could not be written.")
    {
    }
};

struct Threads {
    QThread *job = nullptr;
    QThread *resumed = nullptr;
    QString jobThreadName;
};

QCoro::Task<int> runAndNote(SerialExecutor *executor, std::shared_ptr<Threads> threads)
{
    // Named first: g++ 12 destroys a capturing lambda written inside a co_await expression twice.
    auto job = [threads] {
        threads->job = QThread::currentThread();
        threads->jobThreadName = QThread::currentThread()->objectName();
        return 7;
    };
    const int value = co_await executor->run(std::move(job));
    threads->resumed = QThread::currentThread();
    co_return value;
}

// Says when the coroutine frame that holds it goes.
struct FrameMarker {
    FrameMarker() = default;
    FrameMarker(const FrameMarker &) = delete;
    FrameMarker &operator=(const FrameMarker &) = delete;
    ~FrameMarker() { std::fprintf(stdout, "frame destroyed\n"); }
};

QCoro::Task<void> saveAndNote(SerialExecutor *executor)
{
    const FrameMarker marker;
    auto job = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 1;
    };
    const int value = co_await executor->run(std::move(job));
    std::fprintf(stdout, "resumed with %d\n", value);
}

constexpr char endChild[] = "QUORVEL_SERIAL_EXECUTOR_END_CHILD";

} // namespace

class SerialExecutorTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A save queued as the program ends (its executor goes, writing what is queued) resumes its
    // caller before the program is gone, though the event loop never turns again: its frame is
    // destroyed, not left for good. Run in a child, whose end is the point (and whose leak check
    // would fail it).
    void aJobEndingAsTheProgramEndsResumesItsCaller()
    {
        if (qEnvironmentVariableIsSet(endChild)) {
            auto executor = std::make_unique<SerialExecutor>(u"end-store"_s, SerialExecutor::AtDestruction::runQueued);
            auto saving = saveAndNote(executor.get());
            Q_UNUSED(saving)
            executor.reset();
            return;
        }
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(endChild), u"1"_s);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), { u"aJobEndingAsTheProgramEndsResumesItsCaller"_s });
        QVERIFY(child.waitForFinished(60000));
        const QByteArray output = child.readAll();
        QVERIFY2(output.contains("resumed with 1\nframe destroyed\n"), output.constData());
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
    }

    void jobsRunOnTheWorkerAndResumeOnTheCaller()
    {
        SerialExecutor executor(u"test-store"_s);
        QCOMPARE(executor.name(), u"test-store"_s);
        auto threads = std::make_shared<Threads>();
        QCOMPARE(QCoro::waitFor(runAndNote(&executor, threads)), 7);
        QCOMPARE(threads->job, executor.thread());
        QVERIFY(threads->job != QThread::currentThread());
        QCOMPARE(threads->jobThreadName, u"test-store"_s);
        QCOMPARE(threads->resumed, QThread::currentThread());
    }

    // Jobs run one at a time in submission order, run() and post() alike, whatever order their
    // waiters are awaited in.
    void jobsRunInSubmissionOrder()
    {
        SerialExecutor executor(u"ordering"_s);
        auto order = std::make_shared<std::vector<int>>(); // touched on the worker only
        auto running = std::make_shared<std::atomic<int>>(0);
        auto overlapped = std::make_shared<std::atomic<bool>>(false);
        std::vector<QCoro::Task<int>> waiters;
        for (int i = 0; i < 40; ++i) {
            auto job = [order, running, overlapped, i] {
                if (running->fetch_add(1) != 0)
                    *overlapped = true;
                order->push_back(i);
                running->fetch_sub(1);
                return i;
            };
            if (i % 4 == 3)
                executor.post(job);
            else
                waiters.push_back(executor.run(job));
        }
        for (auto it = waiters.rbegin(); it != waiters.rend(); ++it)
            QCoro::waitFor(*it);
        const auto snapshot = QCoro::waitFor(executor.run([order] { return *order; }));

        std::vector<int> expected(40);
        std::iota(expected.begin(), expected.end(), 0);
        QCOMPARE(snapshot, expected);
        QVERIFY(!*overlapped);
    }

    void exceptionsTravelBack()
    {
        SerialExecutor executor(u"errors"_s);
        auto failing = settle(executor.run([]() -> int { throw StoreError(); }));
        QVERIFY_THROWS_EXCEPTION(StoreError, QCoro::waitFor(failing).value());
        QTest::ignoreMessage(QtWarningMsg, "A queued job failed: The store could not be written.");
        executor.post([] { throw StoreError(); });
        // The worker carries on after both.
        QCOMPARE(QCoro::waitFor(executor.run([] { return u"still working"_s; })), u"still working"_s);
    }

    void moveOnlyResultsAndJobs()
    {
        SerialExecutor executor(u"move-only"_s);
        auto made = executor.run([owned = std::make_unique<int>(5)]() mutable { return std::move(owned); });
        const auto result = QCoro::waitFor(made);
        QVERIFY(result);
        QCOMPARE(*result, 5);
    }

    // Destruction lets the running job finish, drops what is queued (its waiters are cancelled and
    // the jobs never run) and joins the worker.
    void destructionFinishesTheRunningJobAndDropsTheRest()
    {
        auto executor = std::make_unique<SerialExecutor>(u"shutdown"_s);
        std::latch started(1);
        std::latch queuedJobDestroyed(1);
        auto ranLater = std::make_shared<std::atomic<int>>(0);

        auto running = settle(executor->run([&started, &queuedJobDestroyed] {
            started.count_down();
            queuedJobDestroyed.wait(); // until the destructor has thrown the queued jobs away
            return 1;
        }));
        started.wait();
        std::shared_ptr<void> guard(nullptr, [&queuedJobDestroyed](void *) { queuedJobDestroyed.count_down(); });
        auto queued = settle(executor->run([guard = std::move(guard), ranLater] { return ++*ranLater; }));
        auto alsoQueued = settle(executor->run([ranLater] { return ++*ranLater; }));

        executor.reset();

        QCOMPARE(QCoro::waitFor(running).value(), 1);
        QVERIFY_THROWS_EXCEPTION(CancelledError, QCoro::waitFor(queued).value());
        QVERIFY_THROWS_EXCEPTION(CancelledError, QCoro::waitFor(alsoQueued).value());
        QCOMPARE(ranLater->load(), 0);
    }

    // An executor that owns writes runs what is queued before its worker ends: nothing is dropped.
    void destructionRunsTheQueuedJobsWhenAskedTo()
    {
        auto executor = std::make_unique<SerialExecutor>(u"writes"_s, SerialExecutor::AtDestruction::runQueued);
        std::latch release(1);
        auto order = std::make_shared<QList<int>>();
        auto first = settle(executor->run([&release, order] {
            release.wait();
            order->append(1);
            return 1;
        }));
        auto second = settle(executor->run([order] {
            order->append(2);
            return 2;
        }));
        auto third = settle(executor->run([order] {
            order->append(3);
            return 3;
        }));
        // The first job is let go a moment after the destruction began, so the destructor is the one
        // that finds the other two still queued.
        std::thread releaser([&release] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            release.count_down();
        });
        executor.reset();
        releaser.join();
        QCOMPARE(*order, (QList<int> { 1, 2, 3 }));
        QCOMPARE(QCoro::waitFor(third).value(), 3);
        QCOMPARE(QCoro::waitFor(second).value(), 2);
        QCOMPARE(QCoro::waitFor(first).value(), 1);
    }
};

QTEST_GUILESS_MAIN(SerialExecutorTest)
#include "serialexecutortest.moc"
