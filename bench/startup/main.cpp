// Start-up cost of the shell on an X display: from process start to the status item being in
// place, from the primary hot key to the panel on screen, and the peak resident memory once
// started. Ten runs, each in a fresh process. Needs a display (Xvfb): run it inside
// scripts/with-test-session. The runs sign in and wipe the keyring afterwards, so they use a
// private keyring that this program starts, never the one of the session it runs in.
#include "app/AppDelegate.h"
#include "app/ShellTestSupport.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "panel/ui/SpotlightPanel.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int runs = 10;

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

/// Peak resident memory of this process in KiB (VmHWM).
qint64 peakResidentKiB()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

/// One run: prints "tray <ms>", "hotkey <ms>" and "peak <KiB>".
int child(int argc, char *argv[], qint64 spawnedAtNs)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(u"tamsorvell"_s);
    QCoreApplication::setApplicationName(u"pravel"_s);
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
    AccountTestFixture account;
    if (!account.start())
        return 2;
    account.signIn(3600);

    AppDelegate::Services services = AppDelegate::Services::standard();
    services.settings = &Settings::shared();
    services.auth = account.auth.get();
    services.organizations = nullptr;
    services.removeRetiredAgentHooks = {};
    QQmlApplicationEngine engine;
    AppDelegate delegate(engine, services);
    double trayMs = -1;
    QObject::connect(&delegate, &AppDelegate::statusItemReady,
        [&] { trayMs = double(monotonicNs() - spawnedAtNs) / 1e6; });
    delegate.applicationDidFinishLaunching();
    QTest::qWait(200);
    const qint64 peak = peakResidentKiB();

    ShellTesting::Keyboard keyboard;
    SpotlightPanel *panel = delegate.panel();
    const qint64 pressed = monotonicNs();
    bool shown = false;
    keyboard.pressPrimaryHotkey([&] {
        shown = QTest::qWaitFor([panel] { return panel->isVisible() && panel->isExposed(); }, 5000);
    });
    const double hotkeyMs = shown ? double(monotonicNs() - pressed) / 1e6 : -1;
    std::printf("tray %.2f\nhotkey %.2f\npeak %lld\n", trayMs, hotkeyMs, static_cast<long long>(peak));
    std::fflush(stdout);
    account.stop();
    return shown && trayMs >= 0 ? 0 : 1;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void report(const char *label, const std::vector<double> &values, const char *unit)
{
    if (values.empty())
        return;
    std::printf("%-28s median %9.2f %s   min %9.2f   max %9.2f   (%zu runs)\n", label, median(values), unit,
        *std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()),
        values.size());
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc >= 3 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv, QByteArray(argv[2]).toLongLong());

    QCoreApplication app(argc, argv);
    // Every run inherits this bus (and its marker) through the environment.
    KeyringTesting::PrivateKeyring keyring;
    if (const QString failure = keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring); !failure.isEmpty()) {
        std::fprintf(stderr, "bench_startup: no private keyring (%s)\n", qPrintable(failure));
        return 1;
    }
    keyring.useForThisProcess();
    std::vector<double> tray;
    std::vector<double> hotkey;
    std::vector<double> peak;
    for (int run = 0; run < runs; ++run) {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
            { u"--child"_s, QString::number(monotonicNs()) });
        if (!process.waitForFinished(60000) || process.exitCode() != 0) {
            std::fprintf(stderr, "run %d failed (exit %d)\n", run + 1, process.exitCode());
            continue;
        }
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() != 2)
                continue;
            const double value = parts[1].toDouble();
            if (parts[0] == "tray")
                tray.push_back(value);
            else if (parts[0] == "hotkey")
                hotkey.push_back(value);
            else if (parts[0] == "peak")
                peak.push_back(value / 1024.0);
        }
    }
    report("process start -> status item", tray, "ms");
    report("hot key -> panel on screen", hotkey, "ms");
    report("peak resident after start", peak, "MiB");
    return tray.size() == size_t(runs) ? 0 : 1;
}
