// test-env: display
// test-timeout: 240
// The program's floating windows stay out of the taskbar and the pager: the to-do dock each time
// it slides in (a window manager drops the states of a window it unmapped), and the capture picker.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// The program's mapped window whose title begins so (the desktop adds the program's name).
std::optional<ScreenWindow> windowTitled(const App &app, const QString &title)
{
    for (const ScreenWindow &window : app.windows()) {
        if (window.title.startsWith(title) && window.isOnScreen)
            return window;
    }
    return std::nullopt;
}

/// What is missing of the taskbar and pager states of a window; empty when both are there.
QString missingStates(quint32 window)
{
    const QStringList states = netWmState(window);
    QStringList missing;
    for (const QString &wanted : { u"_NET_WM_STATE_SKIP_TASKBAR"_s, u"_NET_WM_STATE_SKIP_PAGER"_s }) {
        if (!states.contains(wanted))
            missing.append(wanted);
    }
    return missing.isEmpty() ? QString() : missing.join(u", "_s) + u" missing from: "_s + states.join(u' ');
}

/// A hand's move to the right edge of the screen, then a rest there.
bool restAtTheRightEdge()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->geometry();
    const int y = area.top() + area.height() / 2;
    if (!xdotool({ u"mousemove"_s, QString::number(area.right() - 40), QString::number(y) }))
        return false;
    for (int step = 0; step < 45; ++step) {
        if (!xdotool({ u"mousemove_relative"_s, u"1"_s, u"0"_s }))
            return false;
    }
    return true;
}

} // namespace

class WindowTaskbarTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void theDockSkipsTheTaskbarEachTimeItComes()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QScreen *screen = QGuiApplication::primaryScreen();
        QVERIFY(screen);
        for (int round = 0; round < 2; ++round) {
            QVERIFY(restAtTheRightEdge());
            std::optional<ScreenWindow> dock;
            QVERIFY2(waitFor(
                         [&] {
                             dock = windowTitled(app, u"To-dos"_s);
                             return dock.has_value();
                         },
                         10000),
                app.tail().constData());
            QTest::qWait(300);
            const QString missing = missingStates(dock->windowID);
            QVERIFY2(missing.isEmpty(), qPrintable(u"round %1: "_s.arg(round) + missing));
            // Away to the middle: the dock slides out and its window is unmapped.
            QVERIFY(xdotool({ u"mousemove"_s, QString::number(screen->geometry().center().x()),
                QString::number(screen->geometry().center().y()) }));
            QVERIFY(xdotool({ u"mousemove_relative"_s, u"5"_s, u"5"_s }));
            QVERIFY2(waitFor([&] { return !windowTitled(app, u"To-dos"_s); }, 10000), app.tail().constData());
        }
    }

    void theCapturePickerSkipsTheTaskbar()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY2(app.clickOn(u"Capture"_s), qPrintable(app.failure()));
        std::optional<ScreenWindow> picker;
        QVERIFY2(waitFor(
                     [&] {
                         picker = windowTitled(app, u"Choose What to Capture"_s);
                         return picker.has_value();
                     },
                     10000),
            app.tail().constData());
        QTest::qWait(300);
        const QString missing = missingStates(picker->windowID);
        QVERIFY2(missing.isEmpty(), qPrintable(missing));
        QVERIFY(key(u"Escape"_s));
    }
};

QTEST_MAIN(WindowTaskbarTest)
#include "windowtaskbartest.moc"
