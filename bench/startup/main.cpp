// Start-up cost of the shell on an X display, beside a bare Qt Quick window measured by the same
// program: from the primary hot key (Control+Space typed through XTest) to the window's first
// frame, and the resident memory once started. Each run is a fresh process; the two kinds take
// turns. The software renderer draws both. Needs a display (Xvfb) and a Secret Service: run it
// inside scripts/with-test-session, which it checks, as the account fixture wipes the keyring.
#include "app/AppDelegate.h"
#include "app/ShellTestSupport.h"

#include "base/settings/Settings.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/keys/KeyCodeTable.h"
#include "platform/keys/X11KeyGrabber.h"
#include "platform/secrets/SecretStorage.h"
#include "support/AccountTestFixture.h"
#include "support/TestSessionGuard.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The same executable is both the driver and the measured process. The driver starts itself again
// with --child, a kind and a monotonic time stamp, and reads the "name value" lines that the child
// writes to standard output into one Series per kind. Both kinds of child settle, print their
// memory and then go through hotkeyToFirstFrameMs, so key press, clock and waiting are the same
// for the two. After the last run the driver prints percentiles and compares the shell with the
// bare window.
constexpr int runsPerKind = 15;
/// How long a started process is left alone before its memory is read.
constexpr int settleMs = 500;
/// Space, in the stored key numbering.
constexpr quint32 spaceKeyCode = 49;

// CLOCK_MONOTONIC counts from one origin for the whole machine, so a stamp taken in the driver can
// be subtracted from one taken in its child.
qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
qint64 statusKiB(const QByteArray &field)
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The colon makes the match cover the whole field name and not a longer name that starts the
    // same.
    const QByteArray prefix = field + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        // "VmRSS:   51200 kB" loses its prefix, is trimmed to "51200 kB" and yields 51200.
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

/// Types the hot key and waits for `window`'s first frame after it; -1 when none came.
double hotkeyToFirstFrameMs(QQuickWindow *window)
{
    qint64 frameAt = 0;
    const QMetaObject::Connection frames = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&frameAt] {
            // Later frames leave the stamp alone, so 0 means that no frame has come yet.
            if (frameAt == 0)
                frameAt = monotonicNs();
        },
        Qt::DirectConnection);
    ShellTesting::Keyboard keyboard;
    // Read after the keyboard helper is built, so its setup is not part of the figure.
    const qint64 pressed = monotonicNs();
    // The wait runs the event loop, which has to deliver the key and draw the window. Its result
    // is dropped because frameAt still being 0 already tells of the 5 s timeout.
    keyboard.pressPrimaryHotkey([&] { (void)QTest::qWaitFor([&] { return frameAt != 0; }, 5000); });
    // The lambda refers to a local variable, so the connection must not outlive this call.
    QObject::disconnect(frames);
    return frameAt != 0 ? double(frameAt - pressed) / 1e6 : -1;
}

// Called before the hot key is typed, so both figures describe the started but idle process. The
// peak covers the process's life up to here.
void printMemory()
{
    std::printf("rss %lld\npeak %lld\n", static_cast<long long>(statusKiB("VmRSS")),
        static_cast<long long>(statusKiB("VmHWM")));
}

/// One run of the shell: prints "tray <ms>", "rss <KiB>", "peak <KiB>" and "hotkey <ms>".
int appChild(int argc, char *argv[], qint64 spawnedAtNs)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"tamsorvell"_s);
    QCoreApplication::setApplicationName(u"pravel"_s);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    // Storage is redirected before Settings::shared() is first used below, and the file goes away
    // with `dir`.
    Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
    AccountTestFixture account;
    if (!account.start())
        return 2;
    account.signIn(3600);

    AppDelegate::Services services = AppDelegate::Services::standard();
    services.settings = &Settings::shared();
    // The delegate gets a raw pointer, so `account` has to outlive it.
    services.auth = account.auth.get();
    services.organizations = nullptr;
    services.removeRetiredAgentHooks = {};
    double trayMs = -1;
    double hotkeyMs = -1;
    {
        // The block destroys the delegate, then the engine, before account.stop() runs below.
        QQmlApplicationEngine engine;
        AppDelegate delegate(engine, services);
        // Connected before the launch call, so a signal sent during launch is caught as well. If
        // it never comes, trayMs stays -1 and the run counts as failed.
        QObject::connect(&delegate, &AppDelegate::statusItemReady,
            [&] { trayMs = double(monotonicNs() - spawnedAtNs) / 1e6; });
        delegate.applicationDidFinishLaunching();
        QTest::qWait(settleMs);
        printMemory();
        // Splits the keyring calls into those made up to here and those made by showing the panel:
        // 4 now and 6 afterwards print as 4 and 2.
        const quint64 callsAtStart = SecretStorage::callCount();
        hotkeyMs = hotkeyToFirstFrameMs(delegate.panel());
        std::printf("keyringStart %llu\nkeyringShow %llu\n", static_cast<unsigned long long>(callsAtStart),
            static_cast<unsigned long long>(SecretStorage::callCount() - callsAtStart));
    }
    std::printf("tray %.2f\nhotkey %.2f\n", trayMs, hotkeyMs);
    // Standard output is a pipe here and therefore buffered; the figures are pushed out before the
    // account is torn down.
    std::fflush(stdout);
    account.stop();
    return hotkeyMs >= 0 && trayMs >= 0 ? 0 : 1;
}

/// One run of the reference: a bare Qt Quick window with one line of text, made hidden at start
/// and shown by the same key grab. Prints "rss", "peak" and "hotkey".
int bareChild(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    QQmlComponent component(&engine);
    // `visible` is not set and is false by default for a Window, so creating it draws nothing
    // until the key press shows it.
    component.setData("import QtQuick\n"
                      "Window {\n"
                      "    width: 696; height: 242; flags: Qt.Tool | Qt.FramelessWindowHint; color: \"#1c1c20\"\n"
                      "    Text { x: 60; y: 60; text: \"Ask anything\"; color: \"white\"; font.pixelSize: 17 }\n"
                      "}\n",
        QUrl(u"bare.qml"_s));
    // A component that fails to compile gives a null object, which the cast passes on, so the one
    // check below covers both cases.
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window)
        return 2;
    X11KeyGrabber grabber;
    // Without the grab the key would not show the window and the run would just wait for its
    // timeout, so it ends here.
    if (!grabber.grab(1, spaceKeyCode, KeyCodeTable::controlMask))
        return 2;
    QObject::connect(&grabber, &GlobalKeyGrabber::pressed, window, [window] { window->show(); });
    QTest::qWait(settleMs);
    printMemory();
    const double hotkeyMs = hotkeyToFirstFrameMs(window);
    std::printf("hotkey %.2f\n", hotkeyMs);
    std::fflush(stdout);
    return hotkeyMs >= 0 ? 0 : 1;
}

// One value per successful run: times in ms, memory in MiB, keyring calls as counts. The bare
// window leaves `tray` and the keyring lists empty.
struct Series {
    std::vector<double> tray;
    std::vector<double> hotkey;
    std::vector<double> rss;
    std::vector<double> peak;
    std::vector<double> keyringStart;
    std::vector<double> keyringShow;
};

// Nearest-rank percentile on a sorted copy. With 15 values, 0.5 gives ceil(7.5) - 1 = 7, the
// eighth smallest, and 0.95 gives ceil(14.25) - 1 = 14, which is the largest.
double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t rank = size_t(std::ceil(p * double(values.size()))) - 1;
    return values[std::min(rank, values.size() - 1)];
}

void report(const char *label, const std::vector<double> &values, const char *unit)
{
    // Also keeps min_element and max_element below from being dereferenced on an empty list.
    if (values.empty())
        return;
    std::printf("%-34s p50 %8.2f %s   p95 %8.2f   min %8.2f   max %8.2f   (%zu runs)\n", label,
        percentile(values, 0.5), unit, percentile(values, 0.95), *std::min_element(values.begin(), values.end()),
        *std::max_element(values.begin(), values.end()), values.size());
}

bool runChild(const QString &kind, Series &into)
{
    QProcess process;
    // Error output goes straight to the terminal, while standard output stays captured for the
    // parsing below.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QUICK_BACKEND"_s, u"software"_s);
    environment.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
    process.setProcessEnvironment(environment);
    // The stamp is taken before the process is started, so the tray time includes creating and
    // loading it.
    process.start(QCoreApplication::applicationFilePath(), { u"--child"_s, kind, QString::number(monotonicNs()) });
    // Returning before the parsing means a failed or timed-out child adds no values, even if it
    // had printed some.
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        std::fprintf(stderr, "%s run failed (exit %d)\n", qPrintable(kind), process.exitCode());
        return false;
    }
    for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        // Skips the empty piece after the last newline and anything else that is not a name and a
        // value.
        if (parts.size() != 2)
            continue;
        const double value = parts[1].toDouble();
        if (parts[0] == "tray")
            into.tray.push_back(value);
        else if (parts[0] == "hotkey")
            into.hotkey.push_back(value);
        else if (parts[0] == "rss")
            into.rss.push_back(value / 1024.0);
        else if (parts[0] == "peak")
            into.peak.push_back(value / 1024.0);
        else if (parts[0] == "keyringStart")
            into.keyringStart.push_back(value);
        else if (parts[0] == "keyringShow")
            into.keyringShow.push_back(value);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // Comes before the driver's own QCoreApplication, since the child makes its own application
    // object and a process may have just one.
    if (argc >= 4 && qstrcmp(argv[1], "--child") == 0) {
        if (qstrcmp(argv[2], "bare") == 0)
            return bareChild(argc, argv);
        return appChild(argc, argv, QByteArray(argv[3]).toLongLong());
    }
    if (!TestSessionGuard::secretsArePrivate() || qEnvironmentVariableIsEmpty("DISPLAY")) {
        std::fprintf(stderr, "bench_startup wipes the keyring it runs against and needs a display: "
                             "run it inside scripts/with-test-session\n");
        return 2;
    }

    QCoreApplication app(argc, argv);
    Series shell;
    Series bare;
    int failures = 0;
    for (int run = 0; run < runsPerKind; ++run) {
        // Taking turns spreads a drift in the machine's load over both kinds. A failed run is
        // counted and the loop goes on.
        failures += runChild(u"bare"_s, bare) ? 0 : 1;
        failures += runChild(u"app"_s, shell) ? 0 : 1;
    }
    std::printf("software renderer, %d runs of each kind, alternating\n", runsPerKind);
    report("bare window: hot key -> frame", bare.hotkey, "ms");
    report("panel: hot key -> first frame", shell.hotkey, "ms");
    report("process start -> status item", shell.tray, "ms");
    report("bare window: resident", bare.rss, "MiB");
    report("panel: resident after start", shell.rss, "MiB");
    report("panel: peak resident", shell.peak, "MiB");
    report("keyring calls: start-up", shell.keyringStart, "");
    report("keyring calls: hot key -> frame", shell.keyringShow, "");

    const double p50 = percentile(shell.hotkey, 0.5);
    const double p95 = percentile(shell.hotkey, 0.95);
    const double bareP50 = percentile(bare.hotkey, 0.5);
    const double rss = percentile(shell.rss, 0.5);
    const double bareRss = percentile(bare.rss, 0.5);
    // A bare window at 80 MiB allows 1.5 x 80 + 40 = 160 MiB.
    const double memoryLimit = 1.5 * bareRss + 40;
    std::printf("hot key -> first frame: p50 %.1f ms (target <= 50), p95 %.1f ms (target <= 80); "
                "%.2fx the bare window's p50\n",
        p50, p95, bareP50 > 0 ? p50 / bareP50 : 0);
    std::printf("resident after start: %.1f MiB against a limit of 1.5 x %.1f + 40 = %.1f MiB (%.2fx the bare "
                "window)\n",
        rss, bareRss, memoryLimit, bareRss > 0 ? rss / bareRss : 0);
    // Failed runs alone decide the exit code; a missed target shows in the printed lines and
    // nowhere else.
    return failures == 0 ? 0 : 1;
}
