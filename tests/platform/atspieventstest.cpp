// test-env: display
// libatspi's own work (the accessibility events it defers to update its cache) runs only under the
// accessibility lock: while a worker holds the lock, the main thread's event loop must not handle
// them, however many arrive; while nobody reads, they are still handled as they come. Our own window
// is the event source (Qt answers for it on the bus).
#include "platform/accessibility/AtspiElement.h"
#include "platform/x11/X11ScreenPlatform.h"

#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <atspi/atspi.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> lockHeldByWorker { false };
std::atomic<int> eventsSeen { 0 };
std::atomic<int> eventsSeenWhileHeld { 0 };

void onNameChanged(AtspiEvent *event, void *)
{
    ++eventsSeen;
    if (lockHeldByWorker)
        ++eventsSeenWhileHeld;
    g_boxed_free(ATSPI_TYPE_EVENT, event);
}

} // namespace

class AtspiEventsTest : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_label = nullptr;
    AtspiEventListener *m_listener = nullptr;
    int m_names = 0;

    void rename() { m_label->setProperty("name", u"name %1"_s.arg(++m_names)); }

    // Renames until events arrive and are handled while nobody reads (the listener's registration
    // reaches the window's bridge in its own time).
    bool eventsFlow()
    {
        return QTest::qWaitFor(
            [&] {
                rename();
                return eventsSeen > 0;
            },
            15000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        X11ScreenPlatform platform;
        if (qEnvironmentVariableIsEmpty("DISPLAY") || !platform.accessibilityTrusted())
            QSKIP("No accessibility bus (run under scripts/with-test-session).");
        QQmlComponent component(&m_engine);
        component.setData(R"(
            import QtQuick
            Window {
                width: 200; height: 100; visible: true; title: "Accessibility events"
                Text { objectName: "label"; property string name: "first"; text: "label"; Accessible.role: Accessible.StaticText; Accessible.name: name }
            })",
            QUrl());
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        m_label = m_window->findChild<QQuickItem *>(u"label"_s);
        QVERIFY(m_label);
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        const QMutexLocker lock(&Atspi::lock());
        QVERIFY(Atspi::available());
        m_listener = atspi_event_listener_new(onNameChanged, nullptr, nullptr);
        QVERIFY(atspi_event_listener_register(m_listener, "object:property-change:accessible-name", nullptr));
    }

    void cleanupTestCase()
    {
        if (m_listener) {
            const QMutexLocker lock(&Atspi::lock());
            atspi_event_listener_deregister(m_listener, "object:property-change:accessible-name", nullptr);
            g_object_unref(m_listener);
        }
    }

    void eventsWaitWhileAWorkerHoldsTheLock()
    {
        QVERIFY(eventsFlow());

        auto worker = QtConcurrent::run([] {
            const QMutexLocker lock(&Atspi::lock());
            lockHeldByWorker = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            lockHeldByWorker = false;
        });
        QTRY_VERIFY(lockHeldByWorker);
        const int before = eventsSeen;
        for (int i = 0; i < 8; ++i) {
            rename();
            QTest::qWait(100);
        }
        QTRY_VERIFY_WITH_TIMEOUT(worker.isFinished(), 5000);
        QCOMPARE(eventsSeenWhileHeld.load(), 0);
        // They were kept, and handled once the lock was free.
        QTRY_VERIFY_WITH_TIMEOUT(eventsSeen > before, 5000);
    }

    // A flood of events (a busy editor sends thousands) is handled as it comes, not a few at a time:
    // left waiting, it piles up in memory on the connection.
    void aFloodIsHandledWhileNobodyReads()
    {
        QVERIFY(eventsFlow());
        QTest::qWait(300);
        const int before = eventsSeen;
        constexpr int flood = 1000;
        for (int i = 0; i < flood; ++i) {
            rename();
            if (i % 50 == 0)
                QCoreApplication::processEvents();
        }
        QTRY_VERIFY_WITH_TIMEOUT(eventsSeen >= before + flood, 2500);
    }
};

QTEST_MAIN(AtspiEventsTest)
#include "atspieventstest.moc"
