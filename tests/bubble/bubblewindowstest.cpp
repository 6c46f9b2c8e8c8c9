// The bubble's window between shows: parked (mapped, nothing drawn, no input, off the screens) it
// counts as hidden for every check, the next show brings it back at its new place, and a window
// that took the keyboard is really hidden so that it gives the keyboard back.
#include "bubble/BubblePlacement.h"
#include "bubble/QuorvelResultModel.h"
#include "bubble/ui/BubbleWindows.h"
#include "bubble/ui/QuorvelBubblePanel.h"

#include "base/settings/Settings.h"
#include "platform/screens/PanelScreens.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// A release point (y-up points) well inside the primary screen.
PanelPoint releaseAt(double fx, double fy)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    return PanelScreens::pointFromQt(QPointF(screen.x() + screen.width() * fx, screen.y() + screen.height() * fy));
}

struct Scene {
    QTemporaryDir dir;
    QQmlEngine engine;
    QuorvelResultModel model { QuorvelResultModel::Services {} };
    std::unique_ptr<BubbleWindows> windows;

    Scene()
    {
        Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
        QmlEngineSetup::prepare(engine);
        windows = std::make_unique<BubbleWindows>(engine, model);
    }
    void show(PanelPoint mouseUp) { windows->showBubble(BubblePlacement::anchorFor(mouseUp), mouseUp); }
    QuorvelBubblePanel &panel() const { return *windows->bubblePanel(); }
};

} // namespace

class BubbleWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parkedWindowCountsAsHidden()
    {
        Scene scene;
        scene.show(releaseAt(0.3, 0.4));
        QVERIFY(scene.windows->isBubbleVisible());
        QVERIFY(scene.panel().root());
        QTRY_VERIFY(!scene.panel().contentRect().isEmpty());
        const QPoint inside = scene.panel().contentRect().center();
        QVERIFY(scene.windows->containsOwnInput(inside));

        scene.windows->hideBubble();
        QTRY_VERIFY(scene.panel().isParked());
        QVERIFY(scene.panel().isVisible());
        QVERIFY(!scene.windows->isBubbleVisible());
        QVERIFY(!scene.windows->containsOwnInput(inside));
        QVERIFY(!scene.panel().root()->isVisible());
        for (const QScreen *screen : QGuiApplication::screens())
            QVERIFY(!screen->geometry().intersects(scene.panel().geometry()));

        // The next show is at its own place, drawn and taking input again.
        scene.show(releaseAt(0.6, 0.7));
        QVERIFY(scene.windows->isBubbleVisible());
        QVERIFY(!scene.panel().isParked());
        QVERIFY(scene.panel().root()->isVisible());
        const QPoint moved = scene.panel().contentRect().center();
        QVERIFY((moved - inside).manhattanLength() > 100);
        QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(moved));
        QVERIFY(scene.windows->containsOwnInput(moved));
        QVERIFY(!scene.windows->containsOwnInput(inside));
    }

    void windowThatTookTheKeyboardIsHidden()
    {
        Scene scene;
        scene.show(releaseAt(0.3, 0.4));
        scene.panel().makeKey();
        scene.windows->hideBubble();
        QTRY_VERIFY(!scene.panel().isVisible());
        QVERIFY(!scene.panel().isParked());
        QVERIFY(scene.panel().flags().testFlag(Qt::WindowDoesNotAcceptFocus));
        // Shown again it parks as before.
        scene.show(releaseAt(0.5, 0.5));
        QVERIFY(scene.windows->isBubbleVisible());
        scene.windows->hideBubble();
        QTRY_VERIFY(scene.panel().isParked());
    }
};

QTEST_MAIN(BubbleWindowsTest)
#include "bubblewindowstest.moc"
