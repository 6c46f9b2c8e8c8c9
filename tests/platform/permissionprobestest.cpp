// test-env: display
// test-run: alone
#include "platform/permissions/PermissionProbes.h"
#include "platform/x11/X11InsertPlatform.h"
#include "platform/x11/X11ScreenPlatform.h"

#include "support/TestSessionGuard.h"

#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QScopeGuard>
#include <QtCore/QStandardPaths>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtTest/QTest>

#include <signal.h>

Q_DECLARE_METATYPE(PermissionSnapshot)

namespace {

using PermissionEnvironmentValues = QList<QPair<QString, QString>>;

QProcessEnvironment permissionEnvironmentOf(const PermissionEnvironmentValues &values)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : values)
        environment.insert(name, value);
    return environment;
}

} // namespace

// The probes against the private test session: its session bus, accessibility bus and Xvfb display.
class PermissionProbesTest : public QObject {
    Q_OBJECT

    PermissionProbes m_probes = PermissionProbes::forThisProcess();

    static bool a11yBusRunning()
    {
        const auto *bus = QDBusConnection::sessionBus().interface();
        return bus && bus->isServiceRegistered(QStringLiteral("org.a11y.Bus")).value();
    }

    // Starts Xvfb on display `number`; true once the display's socket is there and its lock names
    // this server (another session may have taken the number a moment before).
    static bool startXvfb(QProcess &server, const QString &xvfb, int number)
    {
        server.start(xvfb, { u":%1"_qs.arg(number), u"-nolisten"_qs, u"tcp"_qs });
        if (!server.waitForStarted())
            return false;
        QFile lock(u"/tmp/.X%1-lock"_qs.arg(number));
        const QString socket = u"/tmp/.X11-unix/X%1"_qs.arg(number);
        for (int wait = 0; wait < 200 && server.state() == QProcess::Running; ++wait) {
            if (QFile::exists(socket) && lock.open(QIODevice::ReadOnly)) {
                const bool ours = lock.readAll().trimmed().toLongLong() == server.processId();
                lock.close();
                if (ours)
                    return true;
            }
            QTest::qWait(100);
        }
        server.kill();
        server.waitForFinished();
        return false;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The tests switch the desktop's accessibility and claim bus names: only in a throwaway session.
        if (!TestSessionGuard::secretsArePrivate())
            QSKIP("Needs the private test session (run under scripts/with-test-session).");
    }

    void accessibilityFollowsTheDesktopSwitch()
    {
        if (!a11yBusRunning())
            QSKIP("The accessibility bus is not running in this session.");
        const auto restore = qScopeGuard([this] { m_probes.setAccessibilityEnabled(true); });
        X11ScreenPlatform screen;
        X11InsertPlatform insert;

        // The bus stays reachable while switched off: only the status tells the truth.
        QVERIFY(m_probes.setAccessibilityEnabled(false));
        QVERIFY(!m_probes.accessibility());
        QVERIFY(!screen.accessibilityTrusted());
        QVERIFY(!insert.accessibilityTrusted());
        QVERIFY(!PermissionSnapshot::current().accessibility);

        QVERIFY(m_probes.setAccessibilityEnabled(true));
        QVERIFY(m_probes.accessibility());
        QVERIFY(screen.accessibilityTrusted());
        QVERIFY(insert.accessibilityTrusted());
        QVERIFY(PermissionSnapshot::current().accessibility);
    }

    // Every read asks the accessibility bus again: a registry that stops answering shows at the next
    // read, and one that answers again at the read after.
    void accessibilityNeedsTheRegistryToAnswerAtEachRead()
    {
        if (!a11yBusRunning())
            QSKIP("The accessibility bus is not running in this session.");
        QDBusMessage getAddress = QDBusMessage::createMethodCall(u"org.a11y.Bus"_qs, u"/org/a11y/bus"_qs,
            u"org.a11y.Bus"_qs, u"GetAddress"_qs);
        const QDBusMessage address = QDBusConnection::sessionBus().call(getAddress);
        QCOMPARE(address.type(), QDBusMessage::ReplyMessage);
        const QString busName = u"permission-probes-a11y"_qs;
        const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(busName); });
        const QDBusConnection a11yBus
            = QDBusConnection::connectToBus(address.arguments().constFirst().toString(), busName);
        QVERIFY(a11yBus.isConnected());
        const uint registry = a11yBus.interface()->servicePid(u"org.a11y.atspi.Registry"_qs).value();
        QVERIFY(registry > 0);

        QVERIFY(PermissionSnapshot::current().accessibility);
        QVERIFY(PermissionSnapshot::current().accessibility);
        QCOMPARE(::kill(pid_t(registry), SIGSTOP), 0);
        const auto resume = qScopeGuard([registry] { ::kill(pid_t(registry), SIGCONT); });
        QVERIFY(!PermissionSnapshot::current().accessibility);
        QCOMPARE(::kill(pid_t(registry), SIGCONT), 0);
        QVERIFY(PermissionSnapshot::current().accessibility);
    }

    void screenCaptureNeedsAnAnsweringX11Session_data()
    {
        QTest::addColumn<PermissionEnvironmentValues>("values");
        QTest::addColumn<bool>("granted");
        const QString display = qEnvironmentVariable("DISPLAY");
        const QPair<QString, QString> answering { u"DISPLAY"_qs, display };
        QTest::newRow("x11 session") << PermissionEnvironmentValues { { u"XDG_SESSION_TYPE"_qs, u"x11"_qs }, answering }
                                     << true;
        QTest::newRow("no session type") << PermissionEnvironmentValues { answering } << true;
        QTest::newRow("wayland session type")
            << PermissionEnvironmentValues { { u"XDG_SESSION_TYPE"_qs, u"wayland"_qs }, answering } << false;
        QTest::newRow("wayland display under an x11 type") << PermissionEnvironmentValues {
            { u"XDG_SESSION_TYPE"_qs, u"x11"_qs }, { u"WAYLAND_DISPLAY"_qs, u"wayland-0"_qs }, answering
        } << false;
        QTest::newRow("no server on the display")
            << PermissionEnvironmentValues { { u"DISPLAY"_qs, u":7391"_qs } } << false;
        QTest::newRow("no display") << PermissionEnvironmentValues {} << false;
    }
    void screenCaptureNeedsAnAnsweringX11Session()
    {
        QFETCH(PermissionEnvironmentValues, values);
        QFETCH(bool, granted);
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("No X display in this session.");
        const PermissionProbes probes(permissionEnvironmentOf(values));
        QCOMPARE(probes.screenCapture(), granted);
        QCOMPARE(probes.snapshot().screenRecording, granted);
    }

    // The X connection stays open between reads: a server that went away shows at the next read, and
    // a new server on the same display at the read after.
    void screenCaptureFollowsTheServerBetweenReads()
    {
        const QString xvfb = QStandardPaths::findExecutable(u"Xvfb"_qs);
        if (xvfb.isEmpty())
            QSKIP("Xvfb is not installed.");
        QProcess first;
        QProcess second;
        const auto stop = qScopeGuard([&] {
            for (QProcess *server : { &first, &second }) {
                server->terminate();
                server->waitForFinished();
            }
        });
        int number = 170;
        while (number < 230
            && (QFile::exists(u"/tmp/.X11-unix/X%1"_qs.arg(number)) || QFile::exists(u"/tmp/.X%1-lock"_qs.arg(number))
                || !startXvfb(first, xvfb, number)))
            ++number;
        QVERIFY(number < 230);
        const PermissionProbes probes(permissionEnvironmentOf({ { u"DISPLAY"_qs, u":%1"_qs.arg(number) } }));

        QVERIFY(probes.screenCapture());
        QVERIFY(probes.screenCapture());
        first.terminate();
        QVERIFY(first.waitForFinished());
        QVERIFY(!probes.screenCapture());

        QVERIFY(startXvfb(second, xvfb, number));
        QVERIFY(probes.screenCapture());
    }

    void platformCaptureIsFalseInAWaylandSession()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("No X display in this session.");
        X11ScreenPlatform screen;
        QVERIFY(screen.screenCaptureGranted());
        const auto unset = qScopeGuard([] { qunsetenv("WAYLAND_DISPLAY"); });
        qputenv("WAYLAND_DISPLAY", "wayland-0");
        QVERIFY(!screen.screenCaptureGranted());
        QVERIFY(!PermissionSnapshot::current().screenRecording);
    }

    void notificationsNeedAnOwnerOnTheSessionBus()
    {
        const QString name = QStringLiteral("org.freedesktop.Notifications");
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (bus.interface()->isServiceRegistered(name).value())
            QSKIP("Something in this session already shows notifications.");
        QVERIFY(!m_probes.notifications());
        QVERIFY(bus.registerService(name));
        const auto release = qScopeGuard([&] { bus.unregisterService(name); });
        QVERIFY(m_probes.notifications());
        QVERIFY(bus.unregisterService(name));
        QVERIFY(!m_probes.notifications());
    }

    void microphoneAsksTheAudioProbe()
    {
        // Without an installed probe there is no audio input to name.
        QVERIFY(!PermissionProbes(QProcessEnvironment()).microphone());
        const auto uninstall = qScopeGuard([] { PermissionProbes::installAudioInputProbe({}); });
        bool inputs = true;
        PermissionProbes::installAudioInputProbe([&] { return inputs; });
        QVERIFY(PermissionSnapshot::current().microphone);
        inputs = false;
        QVERIFY(!PermissionSnapshot::current().microphone);
        // One given to the probes wins over the installed one.
        QVERIFY(PermissionProbes(QProcessEnvironment(), [] { return true; }).microphone());
    }

    void derivedCounts_data()
    {
        QTest::addColumn<PermissionSnapshot>("snapshot");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("screenReady");
        QTest::addColumn<int>("granted");
        QTest::addColumn<int>("screenGranted");
        QTest::newRow("none") << PermissionSnapshot {} << false << false << 0 << 0;
        QTest::newRow("microphone only") << PermissionSnapshot { false, false, true } << false << false << 1 << 0;
        QTest::newRow("screen access") << PermissionSnapshot { true, true, false } << false << true << 2 << 2;
        QTest::newRow("capture and microphone") << PermissionSnapshot { false, true, true } << false << false << 2 << 1;
        QTest::newRow("all") << PermissionSnapshot { true, true, true } << true << true << 3 << 2;
    }
    void derivedCounts()
    {
        QFETCH(PermissionSnapshot, snapshot);
        QFETCH(bool, all);
        QFETCH(bool, screenReady);
        QFETCH(int, granted);
        QFETCH(int, screenGranted);
        QCOMPARE(snapshot.allGranted(), all);
        QCOMPARE(snapshot.screenAccessReady(), screenReady);
        QCOMPARE(snapshot.grantedCount(), granted);
        QCOMPARE(snapshot.screenAccessGrantedCount(), screenGranted);
    }
};

QTEST_MAIN(PermissionProbesTest)
#include "permissionprobestest.moc"
