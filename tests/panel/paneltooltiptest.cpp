// test-env: display
// The panel's tooltips in a window of their own: a control at the panel's right or bottom edge,
// with the panel in a screen corner, gets a tip that is whole on the screen and outside the panel's
// window; it goes when the control is no longer hovered, or when the user types.
#include "panel/ui/PanelToolTip.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class PanelToolTipTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void staysWholeOnScreen_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("bottom");
        QTest::newRow("lower right corner") << true << true;
        QTest::newRow("upper right corner") << true << false;
        QTest::newRow("lower left corner") << false << true;
    }
    void staysWholeOnScreen()
    {
        QFETCH(bool, right);
        QFETCH(bool, bottom);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quorvel
            Window {
                width: 320; height: 60; flags: Qt.FramelessWindowHint
                property alias tip: tip
                Rectangle {
                    id: button
                    width: 24; height: 24; x: parent.width - 24; y: parent.height - 24
                    PanelToolTip {
                        id: tip
                        delay: 0
                        text: "Choose the model that answers, or let Quorvel pick one for each question"
                    }
                }
            }
        )",
            QUrl(u"qrc:/test/PanelToolTipScene.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY(window);
        const QRect screen = window->screen()->geometry();
        window->setPosition(right ? screen.right() + 1 - window->width() : screen.left(),
            bottom ? screen.bottom() + 1 - window->height() : screen.top());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        auto *tip = object->property("tip").value<PanelToolTip *>();
        QVERIFY(tip);
        tip->setShown(true);
        QTRY_VERIFY(PanelToolTip::tipWindow());
        QWidget *shown = PanelToolTip::tipWindow();
        QTRY_VERIFY(shown->width() > 100);
        QVERIFY2(screen.contains(shown->frameGeometry()),
            qPrintable(u"tip at %1,%2 %3x%4"_s.arg(shown->x()).arg(shown->y()).arg(shown->width()).arg(shown->height())));
        QVERIFY(shown->windowHandle() != window);
        QVERIFY(shown->palette().color(QPalette::ToolTipBase).lightness() < 80);

        // Typing puts the tip away while the pointer stays; it comes back after the pointer left.
        QTest::keyClick(window, Qt::Key_A);
        QTRY_VERIFY(!PanelToolTip::tipWindow());
        QTest::qWait(50);
        QVERIFY(!PanelToolTip::tipWindow());
        tip->setShown(false);
        tip->setShown(true);
        QTRY_VERIFY(PanelToolTip::tipWindow());

        tip->setShown(false);
        QTRY_VERIFY(!PanelToolTip::tipWindow());
    }

    // Where a tip goes: over a list it leaves the next row free (the pointer goes there next),
    // and it stays within the window's width, even for a control at the window's right edge. It
    // is drawn dark, whatever the desktop's palette.
    void tipsKeepClearOfTheNextRowAndInsideTheWindow_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QString>("text");
        QTest::newRow("a row of a list") << u"middle"_s << u"Add @todos to this message"_s;
        QTest::newRow("a button at the right edge") << u"edge"_s << u"Insert into the field you were typing in"_s;
    }
    void tipsKeepClearOfTheNextRowAndInsideTheWindow()
    {
        QFETCH(QString, control);
        QFETCH(QString, text);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quorvel
            Window {
                width: 360; height: 160; flags: Qt.FramelessWindowHint; color: "#202126"
                property string tipText
                property string hoveredName
                Column {
                    y: 10
                    component ListRow: Rectangle {
                        width: 360; height: 40; color: "#2a2b31"
                        PanelToolTip.text: tipText
                        PanelToolTip.visible: hoveredName === objectName
                        PanelToolTip.delay: 0
                    }
                    ListRow { objectName: "first" }
                    ListRow { objectName: "middle" }
                    ListRow { objectName: "last" }
                }
                Rectangle {
                    objectName: "edge"
                    x: parent.width - 40; y: parent.height - 30; width: 40; height: 24
                    PanelToolTip.text: tipText
                    PanelToolTip.visible: hoveredName === "edge"
                    PanelToolTip.delay: 0
                }
            }
        )",
            QUrl(u"qrc:/test/PanelToolTipPlaceScene.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        QVERIFY(window);
        window->setPosition(window->screen()->geometry().center() - QPoint(180, 80));
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QPalette light = QToolTip::palette();
        light.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
        light.setColor(QPalette::ToolTipText, Qt::black);
        QToolTip::setPalette(light);
        object->setProperty("tipText", text);
        object->setProperty("hoveredName", control);
        QTRY_VERIFY(PanelToolTip::tipWindow());
        QWidget *shown = PanelToolTip::tipWindow();
        QTRY_VERIFY(shown->width() > 60);
        const QRect tip = shown->frameGeometry();
        const QString at = u"tip at %1,%2 %3x%4, window at %5,%6"_s.arg(tip.x()).arg(tip.y()).arg(tip.width())
                               .arg(tip.height()).arg(window->x()).arg(window->y());
        QVERIFY2(tip.left() >= window->x() && tip.right() <= window->geometry().right(), qPrintable(at));
        if (control == u"middle"_s) {
            const auto *next = window->findChild<QQuickItem *>(u"last"_s);
            QVERIFY(next);
            const QRect nextRow = next->mapRectToScene(QRectF(0, 0, next->width(), next->height()))
                                      .toRect()
                                      .translated(window->position());
            QVERIFY2(!tip.intersects(nextRow), qPrintable(at));
        }
        // Drawn dark: most of the tip's pixels are.
        const QImage drawn = shown->grab().toImage();
        int dark = 0;
        for (int y = 0; y < drawn.height(); ++y) {
            for (int x = 0; x < drawn.width(); ++x)
                dark += drawn.pixelColor(x, y).lightness() < 110 ? 1 : 0;
        }
        QVERIFY2(dark * 2 > drawn.width() * drawn.height(), qPrintable(u"%1 of %2 pixels dark"_s.arg(dark).arg(drawn.width() * drawn.height())));
        object->setProperty("hoveredName", QString());
        QTRY_VERIFY(!PanelToolTip::tipWindow());
    }

    // Attached to a control, as the sheets write it: the bindings read the control's own names (a
    // tip declared as a child object would look them up on the file's root instead).
    void theAttachedFormFollowsTheControl()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quorvel
            Window {
                id: root
                width: 320; height: 60; flags: Qt.FramelessWindowHint
                property alias control: control
                Item {
                    Rectangle {
                        id: control
                        property bool hovered: false
                        property string help: "Scan again for repositories"
                        width: 24; height: 24
                        PanelToolTip.text: help
                        PanelToolTip.visible: hovered && help.length > 0
                        PanelToolTip.delay: 0
                    }
                }
            }
        )",
            QUrl(u"qrc:/test/PanelToolTipAttachedScene.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject *control = object->property("control").value<QObject *>();
        QVERIFY(!PanelToolTip::tipWindow());
        control->setProperty("hovered", true);
        QTRY_VERIFY(PanelToolTip::tipWindow());
        QVERIFY(PanelToolTip::tipWindow()->windowHandle() != window);
        control->setProperty("hovered", false);
        QTRY_VERIFY(!PanelToolTip::tipWindow());
    }

    // Two rows, each with its tip, their hover set by hand: a tip goes once the pointer moves
    // out of its row (even when the row's hover lags), one row's late leave does not take the
    // other's tip away, and a desktop theme that reset the toolkit's tip palette does not make the
    // next tip light.
    void tipsFollowThePointerAndStayDark()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quorvel
            Window {
                width: 320; height: 120; flags: Qt.FramelessWindowHint
                property alias first: first
                property alias second: second
                Rectangle {
                    id: first
                    property bool hovered: false
                    width: 320; height: 30
                    PanelToolTip.text: "Coral"
                    PanelToolTip.visible: hovered
                    PanelToolTip.delay: 0
                }
                Rectangle {
                    id: second
                    property bool hovered: false
                    y: 30; width: 320; height: 30
                    PanelToolTip.text: "Ocean"
                    PanelToolTip.visible: hovered
                    PanelToolTip.delay: 0
                }
            }
        )",
            QUrl(u"qrc:/test/PanelToolTipRowsScene.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(object.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QObject *first = object->property("first").value<QObject *>();
        QObject *second = object->property("second").value<QObject *>();
        const auto tipText = [] {
            QWidget *tip = PanelToolTip::tipWindow();
            return tip ? tip->property("text").toString() : QString();
        };

        // The second row's tip shows before the first row hears that the pointer left.
        QTest::mouseMove(window, QPoint(100, 10));
        first->setProperty("hovered", true);
        QTRY_COMPARE(tipText(), u"Coral"_s);
        second->setProperty("hovered", true);
        QTRY_COMPARE(tipText(), u"Ocean"_s);
        first->setProperty("hovered", false);
        QTest::qWait(500); // a tip put away goes after 300 ms
        QCOMPARE(tipText(), u"Ocean"_s);
        second->setProperty("hovered", false);
        QTRY_VERIFY(!PanelToolTip::tipWindow());

        // The pointer moved on while the row still counts as hovered.
        first->setProperty("hovered", true);
        QTRY_COMPARE(tipText(), u"Coral"_s);
        QTest::mouseMove(window, QPoint(100, 100));
        QTRY_VERIFY(!PanelToolTip::tipWindow());
        first->setProperty("hovered", false);

        QPalette light = QToolTip::palette();
        light.setColor(QPalette::ToolTipBase, QColor(255, 255, 220));
        light.setColor(QPalette::ToolTipText, Qt::black);
        QToolTip::setPalette(light);
        second->setProperty("hovered", true);
        QTRY_COMPARE(tipText(), u"Ocean"_s);
        QVERIFY(PanelToolTip::tipWindow()->palette().color(QPalette::ToolTipBase).lightness() < 80);
        second->setProperty("hovered", false);
        QTRY_VERIFY(!PanelToolTip::tipWindow());
    }
};

QTEST_MAIN(PanelToolTipTest)
#include "paneltooltiptest.moc"
