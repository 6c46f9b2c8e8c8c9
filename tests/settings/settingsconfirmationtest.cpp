// The confirmation laid over the settings window (Delete All Local Data's): its card hides the
// settings text under it; only the dimmed rest of the window lets it through.
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <cstdlib>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

/// How many pixels of `area` differ between two grabs by more than a faint step in a channel.
int differingPixels(const QImage &a, const QImage &b, const QRect &area)
{
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 3 || std::abs(qGreen(p) - qGreen(q)) > 3
                || std::abs(qBlue(p) - qBlue(q)) > 3)
                ++differing;
        }
    }
    return differing;
}

} // namespace

class SettingsConfirmationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theCardHidesTheSettingsUnderIt()
    {
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(R"(
            import QtQuick
            import Quorvel
            Window {
                width: 560; height: 360
                property color under: "#ff2020"
                // The settings text behind: stripes of the colour under test.
                Repeater {
                    model: 36
                    Rectangle { y: index * 10; width: parent.width; height: 5; color: under }
                }
                SettingsConfirmation {
                    anchors.fill: parent
                    title: "Delete all local data?"
                    message: "Your conversations, memories and settings on this computer are deleted."
                    confirmTitle: "Delete All"
                }
            }
        )",
            QUrl(u"qrc:/test/SettingsConfirmationScene.qml"_s));
        std::unique_ptr<QObject> scene(component.create());
        QVERIFY2(scene, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(scene.get());
        QVERIFY(window);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The middle of the card (420 wide, centred, as tall as its texts and buttons).
        const QRect area(window->width() / 2 - 180, window->height() / 2 - 40, 360, 80);
        const QImage red = window->grabWindow();
        window->setProperty("under", QColor(u"#2050ff"_s));
        QImage blue;
        QTRY_VERIFY((blue = window->grabWindow()).pixel(2, 2) != red.pixel(2, 2));
        QCOMPARE(blue.size(), red.size());
        // The dimmed window around the card shows what is under it; the card does not.
        QVERIFY(differingPixels(red, blue, QRect(2, 2, 40, 40)) > 0);
        QCOMPARE(differingPixels(red, blue, area), 0);
    }
};

QTEST_MAIN(SettingsConfirmationTest)
#include "settingsconfirmationtest.moc"
