#include "base/async/TaskGroup.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/Outcome.h"

#include <QTest>

#include <algorithm>
#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

struct ReadError : std::runtime_error {
    ReadError()
        : std::runtime_error("The read failed.")
    {
    }
};

struct Log {
    QList<int> finished;
    QList<int> cancelled;
};

// Sleeps, then returns `id` * 10 (or throws ReadError when `fail`); logs how it ended.
QCoro::Task<int> child(ManualClock *clock, std::chrono::nanoseconds duration, int id, bool fail,
    std::shared_ptr<Log> log, std::stop_token token)
{
    try {
        co_await clock->sleep(duration, token);
    } catch (const CancelledError &) {
        log->cancelled.append(id);
        throw;
    }
    log->finished.append(id);
    if (fail)
        throw ReadError();
    co_return id * 10;
}

QList<int> sorted(QList<int> list)
{
    std::sort(list.begin(), list.end());
    return list;
}

struct Fixture {
    ManualClock clock;
    std::shared_ptr<Log> log = std::make_shared<Log>();

    template <typename Group> void add(Group &group, std::chrono::nanoseconds duration, int id, bool fail = false)
    {
        group.add([clock = &clock, log = log, duration, id, fail](
                      std::stop_token token) { return child(clock, duration, id, fail, log, token); });
    }
};

} // namespace

class TaskGroupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resultsKeepAddOrder()
    {
        Fixture f;
        TaskGroup<int> group;
        f.add(group, 3s, 1);
        f.add(group, 1s, 2);
        f.add(group, 2s, 3);
        auto results = group.results();
        f.clock.advance(3s);
        QCOMPARE(QCoro::waitFor(results), (std::vector<int> { 10, 20, 30 }));
        QCOMPARE(f.log->finished, (QList<int> { 2, 3, 1 })); // they did finish out of order
    }

    // Children run concurrently: all three are asleep at once, so the group takes the longest
    // child's time, not the sum.
    void childrenRunConcurrently()
    {
        Fixture f;
        TaskGroup<int> group;
        for (int id = 1; id <= 3; ++id)
            f.add(group, 2s, id);
        QCOMPARE(f.clock.pendingSleepers(), 3);
        auto results = group.results();
        f.clock.advance(2s);
        QCOMPARE(QCoro::waitFor(results).size(), 3u);
    }

    void failureCancelsTheOthersAndIsRethrown_data()
    {
        QTest::addColumn<bool>("failBeforeAwaiting");
        QTest::newRow("fails while results are awaited") << false;
        QTest::newRow("failed before results were asked for") << true;
    }
    void failureCancelsTheOthersAndIsRethrown()
    {
        QFETCH(bool, failBeforeAwaiting);
        Fixture f;
        TaskGroup<int> group;
        f.add(group, 5s, 1);
        f.add(group, 1s, 2, true);
        f.add(group, 5s, 3);
        if (failBeforeAwaiting)
            f.clock.advance(1s);
        auto results = settle(group.results());
        if (!failBeforeAwaiting)
            f.clock.advance(1s);

        const auto outcome = QCoro::waitFor(results);
        QVERIFY_THROWS_EXCEPTION(ReadError, outcome.value());
        QTRY_COMPARE(sorted(f.log->cancelled), (QList<int> { 1, 3 }));
        QCOMPARE(f.clock.pendingSleepers(), 0);
    }

    // A turn's concurrent reads: one failing keeps the other two.
    void settledKeepsEachOutcome()
    {
        Fixture f;
        TaskGroup<int> group;
        f.add(group, 2s, 1);
        f.add(group, 1s, 2, true);
        f.add(group, 3s, 3);
        auto settled = group.resultsSettled();
        f.clock.advance(3s);

        const auto outcomes = QCoro::waitFor(settled);
        QCOMPARE(outcomes.size(), 3u);
        QCOMPARE(*outcomes[0], 10);
        QVERIFY(!outcomes[1]);
        QVERIFY_THROWS_EXCEPTION(ReadError, std::rethrow_exception(outcomes[1].error()));
        QCOMPARE(*outcomes[2], 30);
        QVERIFY(f.log->cancelled.isEmpty());
    }

    void cancellationReachesEveryChild_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("parent stopped") << u"parent"_s;
        QTest::newRow("group cancelled") << u"cancel"_s;
        QTest::newRow("group destroyed") << u"destroy"_s;
    }
    void cancellationReachesEveryChild()
    {
        QFETCH(QString, how);
        Fixture f;
        std::stop_source parent;
        auto group = std::make_unique<TaskGroup<int>>(parent.get_token());
        f.add(*group, 1s, 1);
        f.add(*group, 2s, 2);
        auto results = settle(group->results());

        if (how == u"parent")
            parent.request_stop();
        else if (how == u"cancel")
            group->cancel();
        else
            group.reset();

        QVERIFY_THROWS_EXCEPTION(CancelledError, QCoro::waitFor(results).value());
        QCOMPARE(f.clock.pendingSleepers(), 0);
        QTRY_COMPARE(sorted(f.log->cancelled), (QList<int> { 1, 2 }));
    }

    // Cancelling settles the unfinished children at once, so settled results come promptly too.
    void cancelledSettledResultsArePrompt()
    {
        Fixture f;
        TaskGroup<int> group;
        f.add(group, 1s, 1);
        f.add(group, 1h, 2);
        auto settled = group.resultsSettled();
        f.clock.advance(1s);
        group.cancel();
        const auto outcomes = QCoro::waitFor(settled);
        QCOMPARE(*outcomes[0], 10);
        QVERIFY_THROWS_EXCEPTION(CancelledError, std::rethrow_exception(outcomes[1].error()));
    }

    void childOfAStoppedParentIsNeverCalled()
    {
        Fixture f;
        std::stop_source parent;
        parent.request_stop();
        TaskGroup<int> group(parent.get_token());
        f.add(group, 1s, 1);
        QCOMPARE(f.clock.pendingSleepers(), 0);
        const auto outcomes = QCoro::waitFor(group.resultsSettled());
        QCOMPARE(outcomes.size(), 1u);
        QVERIFY_THROWS_EXCEPTION(CancelledError, std::rethrow_exception(outcomes[0].error()));
        QVERIFY(f.log->cancelled.isEmpty()); // not started at all
    }

    void emptyGroupAndVoidGroup()
    {
        TaskGroup<int> empty;
        QVERIFY(QCoro::waitFor(empty.results()).empty());

        ManualClock clock;
        TaskGroup<void> group;
        int ended = 0;
        for (int i = 1; i <= 2; ++i) {
            group.add([&clock, &ended, i](std::stop_token token) -> QCoro::Task<void> {
                co_await clock.sleep(std::chrono::seconds(i), token);
                ++ended;
            });
        }
        auto done = group.results();
        clock.advance(2s);
        QCoro::waitFor(done);
        QCOMPARE(ended, 2);
    }

    void resultsAreTakenOnce()
    {
        TaskGroup<int> group;
        QVERIFY(QCoro::waitFor(group.results()).empty());
        QVERIFY_THROWS_EXCEPTION(std::logic_error, QCoro::waitFor(settle(group.resultsSettled())).value());
    }
};

QTEST_GUILESS_MAIN(TaskGroupTest)
#include "taskgrouptest.moc"
