// One program per session: the first start owns the bus name, a later one asks it to open its
// panel. Two service objects on their own connections to the private session bus stand for the
// two processes; the later start runs on a thread of its own, as its blocking call would stall the
// first one's answers otherwise.
#include "app/SingleInstance.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <QtTest/QTest>

#include <atomic>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

class SingleInstanceTest : public QObject {
    Q_OBJECT

    QString m_service;
    int m_connections = 0;

    QDBusConnection newConnection()
    {
        return QDBusConnection::connectToBus(
            QDBusConnection::SessionBus, u"single-instance-test-%1"_s.arg(++m_connections));
    }
    /// What a later start on its own connection answers; it runs on a thread of its own.
    SingleInstance::Outcome laterStart()
    {
        QDBusConnection bus = newConnection();
        std::atomic<int> outcome { -1 };
        std::thread start([&] {
            SingleInstance second(bus, m_service);
            outcome = int(second.claim());
        });
        const bool finished = QTest::qWaitFor([&] { return outcome.load() >= 0; }, 10000);
        start.join();
        return finished ? SingleInstance::Outcome(outcome.load()) : SingleInstance::Outcome::noBus;
    }

private Q_SLOTS:
    void init()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(), "needs the private session bus");
        m_service = u"tamsorvell.pravel.test%1"_s.arg(QCoreApplication::applicationPid());
    }

    void laterStartOpensTheFirstOnesPanel()
    {
        auto first = std::make_unique<SingleInstance>(newConnection(), m_service);
        QSignalSpy opened(first.get(), &SingleInstance::openPanelRequested);
        QCOMPARE(first->claim(), SingleInstance::Outcome::primary);
        QCOMPARE(first->claim(), SingleInstance::Outcome::primary); // asked again: same answer

        QCOMPARE(laterStart(), SingleInstance::Outcome::secondary);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(laterStart(), SingleInstance::Outcome::secondary);
        QCOMPARE(opened.size(), 2);

        // The first one ends: the name is free again for the next start.
        first.reset();
        QTRY_VERIFY(!QDBusConnection::sessionBus().interface()->isServiceRegistered(m_service).value());
        SingleInstance next(newConnection(), m_service);
        QCOMPARE(next.claim(), SingleInstance::Outcome::primary);
    }

    void withoutABusTheStartRunsAlone()
    {
        SingleInstance alone(QDBusConnection(u"no-such-connection"_s), m_service);
        QCOMPARE(alone.claim(), SingleInstance::Outcome::noBus);
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "singleinstancetest.moc"
