#include "base/async/OneShot.h"
#include "base/async/Cancellation.h"
#include "base/async/Outcome.h"

#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>
#include <stdexcept>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

struct DeniedError : std::runtime_error {
    DeniedError()
        : std::runtime_error("The request was denied.")
    {
    }
};

QCoro::Task<QString> awaitAndNote(OneShot<QString> shot, std::shared_ptr<QThread *> resumedOn)
{
    QString value = co_await shot.wait();
    *resumedOn = QThread::currentThread();
    co_return value;
}

} // namespace

class OneShotTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resumesExactlyOnce_data()
    {
        QTest::addColumn<bool>("resumeBeforeWait");
        QTest::newRow("resumed before the wait") << true;
        QTest::newRow("resumed during the wait") << false;
    }
    void resumesExactlyOnce()
    {
        QFETCH(bool, resumeBeforeWait);
        OneShot<QString> shot;
        OneShot<QString> resumer = shot;
        std::optional<QCoro::Task<QString>> waiting;
        if (!resumeBeforeWait)
            waiting = shot.wait();

        QVERIFY(!resumer.isResolved());
        QVERIFY(resumer.resume(u"first"_s));
        QVERIFY(!resumer.resume(u"second"_s));
        QVERIFY(!resumer.resumeWithError(std::make_exception_ptr(DeniedError())));
        QVERIFY(shot.isResolved());

        if (resumeBeforeWait)
            waiting = shot.wait();
        QCOMPARE(QCoro::waitFor(*waiting), u"first"_s);
    }

    void errorReachesTheWaiter()
    {
        OneShot<int> shot;
        OneShot<int> resumer = shot;
        auto waiting = settle(shot.wait());
        QVERIFY(resumer.resumeWithError(std::make_exception_ptr(DeniedError())));
        QVERIFY(!resumer.resume(1));
        QVERIFY_THROWS_EXCEPTION(DeniedError, QCoro::waitFor(waiting).value());
    }

    // The waiter's own handle does not count: once no resumer handle is left, nobody can resume.
    void losingTheLastResumerCancelsTheWaiter_data()
    {
        QTest::addColumn<int>("resumers");
        QTest::newRow("no resumer handed out") << 0;
        QTest::newRow("one resumer dropped") << 1;
        QTest::newRow("three resumers dropped") << 3;
    }
    void losingTheLastResumerCancelsTheWaiter()
    {
        QFETCH(int, resumers);
        OneShot<int> shot;
        auto copies = std::make_unique<QList<OneShot<int>>>();
        for (int i = 0; i < resumers; ++i)
            copies->append(shot);
        auto waiting = settle(shot.wait());
        QCoreApplication::processEvents();
        QCOMPARE(shot.isResolved(), resumers == 0);
        copies.reset();
        QVERIFY_THROWS_EXCEPTION(CancelledError, QCoro::waitFor(waiting).value());
    }

    // The usual bridge: a callback connected to an object that dies before it fires.
    void callbackOwnerDestroyedCancelsTheWaiter()
    {
        OneShot<int> shot;
        auto *sender = new QTimer();
        QObject::connect(sender, &QTimer::timeout, sender, [resumer = shot]() mutable { resumer.resume(1); });
        auto waiting = settle(shot.wait());
        QVERIFY(!shot.isResolved());
        delete sender;
        QVERIFY_THROWS_EXCEPTION(CancelledError, QCoro::waitFor(waiting).value());
    }

    void resumeFromAnotherThreadWakesOnTheWaitersThread()
    {
        OneShot<QString> shot;
        OneShot<QString> resumer = shot;
        auto resumedOn = std::make_shared<QThread *>(nullptr);
        auto waiting = awaitAndNote(std::move(shot), resumedOn);
        std::thread([resumer]() mutable { resumer.resume(u"from the worker"_s); }).join();
        resumer = OneShot<QString>(); // drop the last resumer: already resolved, so no cancellation
        QCOMPARE(QCoro::waitFor(waiting), u"from the worker"_s);
        QCOMPARE(*resumedOn, QThread::currentThread());
    }

    void voidOneShot()
    {
        OneShot<void> shot;
        OneShot<void> resumer = shot;
        auto waiting = settle(shot.wait());
        QVERIFY(resumer.resume());
        QVERIFY(!resumer.resume());
        QVERIFY(!QCoro::waitFor(waiting).hasError());
    }
};

QTEST_GUILESS_MAIN(OneShotTest)
#include "oneshottest.moc"
