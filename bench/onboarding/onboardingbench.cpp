// The first-run windows' costs beside references measured in the same run: the onboarding and
// permission windows to their first frame against a bare Qt Quick window of the same size (warm: the
// median of later windows of one engine; cold: the first window of a fresh engine), and one
// permission read (what the checklist does every 750 ms on the main thread) against the three bare
// queries it is made of: the accessibility status Get, an X connection and the audio input list.
// The software renderer draws the windows, offscreen unless a display is given. Run inside
// scripts/with-test-session (the accessibility bus and the X display are the test session's). With
// `--png <file>` it writes the onboarding window once it has settled (to compare looks) and stops.
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "onboarding/AudioInputProbe.h"
#include "onboarding/OnboardingSources.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PermissionSetupView.h"
#include "onboarding/ui/FirstRunWindow.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/permissions/PermissionProbes.h"

#include <QAudioDevice>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMediaDevices>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int windowRuns = 10;
constexpr int readRuns = 200;

double onboardingBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

int onboardingBenchItems(QQuickItem *item)
{
    int count = 1;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        count += onboardingBenchItems(child);
    return count;
}

bool onboardingBenchFirstFrame(QQuickWindow *window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    return swapped.count() > 0 || swapped.wait(10000);
}

// The three queries of a permission read, written out by hand.
bool onboardingBenchBareRead()
{
    QDBusMessage get = QDBusMessage::createMethodCall(u"org.a11y.Bus"_s, u"/org/a11y/bus"_s,
        u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
    get << u"org.a11y.Status"_s << u"IsEnabled"_s;
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, 300);
    xcb_connection_t *connection = xcb_connect(QFile::encodeName(qEnvironmentVariable("DISPLAY")).constData(), nullptr);
    const bool x = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    const bool audio = !QMediaDevices::audioInputs().isEmpty();
    return reply.type() == QDBusMessage::ReplyMessage && x && audio;
}

std::vector<double> onboardingBenchTimes(int runs, const std::function<void()> &work)
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        work();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QUICK_BACKEND", "software");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
    AudioInputProbe::install();

    QQmlApplicationEngine engine;
    QmlEngineSetup::prepare(engine);
    ManualClock clock;
    EventBus bus;
    OnboardingSources sources(Settings::shared());
    PermissionEnvironment permissions;
    permissions.clock = &clock;

    std::vector<double> bare;
    std::vector<double> onboarding;
    std::vector<double> permissionWindow;
    double bareCold = 0;
    double onboardingCold = 0;
    double permissionCold = 0;
    bool failed = false;
    const auto environment = [&] {
        OnboardingView::Environment made;
        made.permissions = permissions;
        made.sources = &sources;
        made.bus = &bus;
        return made;
    };
    const QStringList arguments = app.arguments();
    if (const qsizetype pngAt = arguments.indexOf(u"--png"_s); pngAt >= 0 && pngAt + 1 < arguments.size()) {
        OnboardingView view(environment());
        FirstRunWindow window(engine, u"OnboardingWindow.qml"_s, { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
        window.show();
        failed |= !onboardingBenchFirstFrame(window.window());
        QTest::qWait(3000);
        failed |= !window.window()->grabWindow().save(arguments.at(pngAt + 1));
        std::printf("wrote %s\n", qPrintable(arguments.at(pngAt + 1)));
        return failed ? 1 : 0;
    }
    int onboardingItems = 0;
    // One of each first, counted apart as the cold open: it loads fonts and the module.
    for (int run = -1; run < windowRuns; ++run) {
        {
            QElapsedTimer timer;
            timer.start();
            QQuickWindow window;
            window.resize(760, 620);
            window.show();
            failed |= !onboardingBenchFirstFrame(&window);
            (run >= 0 ? bare.push_back(double(timer.nsecsElapsed()) / 1e6)
                      : void(bareCold = double(timer.nsecsElapsed()) / 1e6));
        }
        {
            QElapsedTimer timer;
            timer.start();
            OnboardingView view(environment());
            FirstRunWindow window(engine, u"OnboardingWindow.qml"_s, { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
            window.show();
            failed |= !onboardingBenchFirstFrame(window.window());
            onboardingItems = onboardingBenchItems(window.window()->contentItem());
            (run >= 0 ? onboarding.push_back(double(timer.nsecsElapsed()) / 1e6)
                      : void(onboardingCold = double(timer.nsecsElapsed()) / 1e6));
        }
        {
            QElapsedTimer timer;
            timer.start();
            PermissionSetupView view(permissions);
            FirstRunWindow window(engine, u"PermissionSetupWindow.qml"_s, { { u"model"_s, QVariant::fromValue<QObject *>(&view) } });
            window.show();
            failed |= !onboardingBenchFirstFrame(window.window());
            (run >= 0 ? permissionWindow.push_back(double(timer.nsecsElapsed()) / 1e6)
                      : void(permissionCold = double(timer.nsecsElapsed()) / 1e6));
        }
        QCoreApplication::processEvents();
    }
    const double bareMs = onboardingBenchMedian(bare);
    const double onboardingMs = onboardingBenchMedian(onboarding);
    const double permissionMs = onboardingBenchMedian(permissionWindow);
    std::printf("first frame, warm (median of %d fresh windows of one engine):\n", windowRuns);
    std::printf("  bare QQuickWindow      %8.2f ms\n", bareMs);
    std::printf("  onboarding window      %8.2f ms   ratio %.2f (target <= 10 ms)\n", onboardingMs,
        bareMs > 0 ? onboardingMs / bareMs : 0.0);
    std::printf("  permission window      %8.2f ms   ratio %.2f\n", permissionMs,
        bareMs > 0 ? permissionMs / bareMs : 0.0);
    std::printf("  items in the onboarding window's first frame: %d\n", onboardingItems);
    std::printf("first frame, cold (the first window of a fresh engine):\n");
    std::printf("  bare QQuickWindow      %8.2f ms\n", bareCold);
    std::printf("  onboarding window      %8.2f ms   ratio %.2f\n", onboardingCold,
        bareCold > 0 ? onboardingCold / bareCold : 0.0);
    std::printf("  permission window      %8.2f ms   ratio %.2f\n", permissionCold,
        bareCold > 0 ? permissionCold / bareCold : 0.0);

    volatile bool sink = false;
    (void)PermissionSnapshot::current();
    (void)onboardingBenchBareRead();
    // The two reads take turns, so a change of load in the run weighs on both alike.
    std::vector<double> snapshotTimes;
    std::vector<double> bareTimes;
    for (int run = 0; run < readRuns; ++run) {
        const std::vector<double> snapshot
            = onboardingBenchTimes(1, [&sink] { sink = PermissionSnapshot::current().allGranted(); });
        const std::vector<double> bareRead = onboardingBenchTimes(1, [&sink] { sink = onboardingBenchBareRead(); });
        snapshotTimes.push_back(snapshot.front());
        bareTimes.push_back(bareRead.front());
    }
    const double snapshotMs = onboardingBenchMedian(snapshotTimes);
    const double bareReadMs = onboardingBenchMedian(bareTimes);
    std::printf("permission read, median of %d:\n", readRuns);
    std::printf("  bare Get + X check + audio inputs %8.3f ms\n", bareReadMs);
    std::printf("  PermissionSnapshot::current()     %8.3f ms   ratio %.2f (targets <= 1.2, <= 5 ms)\n", snapshotMs,
        bareReadMs > 0 ? snapshotMs / bareReadMs : 0.0);
    if (failed)
        std::printf("a window drew no frame\n");
    return failed ? 1 : 0;
}
