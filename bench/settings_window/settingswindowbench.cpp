// The settings window's costs beside references measured in the same run: opening a fresh window to
// its first frame against a bare Qt Quick window of the same size (warm: the median of later windows
// of one engine; cold: the first window of a fresh engine) and to every card of its page (the cards
// are made after the first frame), switching to the AI page, and the
// settings search per keystroke against a plain prefix scan of the titles. The software renderer
// draws both windows, offscreen unless a display is given. Run inside scripts/with-test-session (the
// window reads the keyring when it opens).
#include "account/AuthManager.h"
#include "base/settings/Settings.h"
#include "platform/ui/QmlEngineSetup.h"
#include "settings/SettingsCatalog.h"
#include "settings/ui/SettingsWindowController.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int windowRuns = 10;

double settingsBenchMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

bool settingsBenchFirstFrame(QQuickWindow *window)
{
    QSignalSpy swapped(window, &QQuickWindow::frameSwapped);
    return swapped.count() > 0 || swapped.wait(10000);
}

// A plain scan: every entry whose lower-cased title starts with the lower-cased query.
int settingsBenchPrefixScan(const QString &query)
{
    const QString lower = query.toLower();
    int found = 0;
    for (const SettingsSearchEntry &entry : SettingsSearchEntry::all())
        found += entry.title.toLower().startsWith(lower) ? 1 : 0;
    return found;
}

// Counts the cards under `item` and whether each has made its content (the cards below the first
// are made after the first frame).
void settingsBenchCountCards(QQuickItem *item, int &cards, int &made)
{
    if (item->objectName().startsWith(u"card-"_s)) {
        ++cards;
        made += item->property("content").value<QQuickItem *>() ? 1 : 0;
    }
    for (QQuickItem *child : item->childItems())
        settingsBenchCountCards(child, cards, made);
}

bool settingsBenchCardsMade(QQuickWindow *window)
{
    int cards = 0;
    int made = 0;
    settingsBenchCountCards(window->contentItem(), cards, made);
    return cards > 0 && made == cards;
}

bool settingsBenchAllCards(QQuickWindow *window)
{
    QElapsedTimer waited;
    waited.start();
    while (!settingsBenchCardsMade(window)) {
        if (waited.elapsed() > 10000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
    return true;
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
    AuthManager::Services authServices;
    AuthManager auth(authServices);

    QQmlApplicationEngine engine;
    QmlEngineSetup::prepare(engine);
    SettingsView::Services services;
    services.auth = &auth;
    services.refreshProfile = []() -> QCoro::Task<void> { co_return; };

    std::vector<double> bare;
    std::vector<double> settings;
    std::vector<double> switches;
    std::vector<double> keyringReads;
    std::vector<double> allCards;
    double allCardsCold = 0;
    double bareCold = 0;
    double settingsCold = 0;
    bool failed = false;
    // One of each first, counted apart as the cold open: it loads fonts and the module.
    for (int run = -1; run < windowRuns; ++run) {
        {
            QElapsedTimer timer;
            timer.start();
            QQuickWindow window;
            window.resize(1020, 780);
            window.show();
            failed |= !settingsBenchFirstFrame(&window);
            (run >= 0 ? bare.push_back(double(timer.nsecsElapsed()) / 1e6)
                      : void(bareCold = double(timer.nsecsElapsed()) / 1e6));
        }
        {
            SettingsWindowController controller(engine, services);
            QElapsedTimer timer;
            timer.start();
            controller.show();
            failed |= !settingsBenchFirstFrame(controller.window());
            (run >= 0 ? settings.push_back(double(timer.nsecsElapsed()) / 1e6)
                      : void(settingsCold = double(timer.nsecsElapsed()) / 1e6));
            failed |= !settingsBenchAllCards(controller.window());
            (run >= 0 ? allCards.push_back(double(timer.nsecsElapsed()) / 1e6)
                      : void(allCardsCold = double(timer.nsecsElapsed()) / 1e6));

            timer.restart();
            controller.view()->selectSection(SettingsSection::ai);
            failed |= !settingsBenchFirstFrame(controller.window());
            if (run >= 0)
                switches.push_back(double(timer.nsecsElapsed()) / 1e6);

            // The keyring reads of the start-up step, which run after the first frame.
            timer.restart();
            controller.view()->loadStoredCredentials();
            if (run >= 0)
                keyringReads.push_back(double(timer.nsecsElapsed()) / 1e6);
        }
        QCoreApplication::processEvents();
    }
    const double bareMs = settingsBenchMedian(bare);
    const double settingsMs = settingsBenchMedian(settings);
    std::printf("first frame, warm (median of %d fresh windows of one engine):\n", windowRuns);
    std::printf("  bare QQuickWindow      %8.2f ms\n", bareMs);
    std::printf("  settings window        %8.2f ms   ratio %.2f (target <= 25 ms)\n", settingsMs,
        bareMs > 0 ? settingsMs / bareMs : 0.0);
    std::printf("  every card of the page %8.2f ms   (made after the first frame)\n", settingsBenchMedian(allCards));
    std::printf("first frame, cold (the first window of a fresh engine):\n");
    std::printf("  bare QQuickWindow      %8.2f ms\n", bareCold);
    std::printf("  settings window        %8.2f ms   ratio %.2f\n", settingsCold,
        bareCold > 0 ? settingsCold / bareCold : 0.0);
    std::printf("  every card of the page %8.2f ms\n", allCardsCold);
    std::printf("switch to the AI page    %8.2f ms   (target <= 100)\n", settingsBenchMedian(switches));
    std::printf("keyring reads at start   %8.2f ms   (after the first frame, not in it)\n",
        settingsBenchMedian(keyringReads));

    // The search per keystroke, typing two queries letter by letter.
    QStringList keystrokes;
    for (const QString &query : { u"screen share"_s, u"github token"_s }) {
        for (qsizetype n = 1; n <= query.size(); ++n)
            keystrokes.append(query.left(n));
    }
    constexpr int rounds = 200;
    volatile qsizetype sink = 0;
    QElapsedTimer timer;
    timer.start();
    for (int r = 0; r < rounds; ++r) {
        for (const QString &text : std::as_const(keystrokes))
            sink = sink + SettingsSearchEntry::results(text).size();
    }
    const double searchUs = double(timer.nsecsElapsed()) / 1e3 / double(rounds * keystrokes.size());
    timer.restart();
    for (int r = 0; r < rounds; ++r) {
        for (const QString &text : std::as_const(keystrokes))
            sink = sink + settingsBenchPrefixScan(text);
    }
    const double scanUs = double(timer.nsecsElapsed()) / 1e3 / double(rounds * keystrokes.size());
    std::printf("search per keystroke     %8.2f us   (target < 50; plain prefix scan %.2f us, ratio %.2f)\n",
        searchUs, scanUs, scanUs > 0 ? searchUs / scanUs : 0.0);
    if (failed)
        std::printf("a window drew no frame\n");
    return failed ? 1 : 0;
}
