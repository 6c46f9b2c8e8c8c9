// The sheets' check box, drop-down and alert on the dark glass: their labels are light on a dark well
// (the desktop's style drew a black label there, and a light alert box), the drop-down lists the labels
// of a model of maps, and all answer the keyboard as controls do.
#include "platform/ui/QmlEngineSetup.h"
#include "support/ScreenLight.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

using QuickTesting::Light;
using QuickTesting::lightOf;

// Loads one small window with a check box, a drop-down and an alert, and works them by key and
// mouse as a user would. The QML handlers write each outcome into properties of the window
// (chosen, toggles, answer), and the tests read them from there. Legibility is judged from a grab
// of the window, by the brightest and the mean light within a label's area. The scene is built
// anew for each test and data row, so these properties start out empty or at zero.
class GlassChoicesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    // The root Window, which owns the controls. It is declared after the engine and so would be
    // destroyed first even without cleanup.
    std::unique_ptr<QObject> m_scene;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_scene.get()); }
    // Looks an item up by its objectName and gives null if there is none. The alert is no
    // QQuickItem, so its test searches for a QObject instead.
    QQuickItem *item(const char *name) const { return window()->findChild<QQuickItem *>(QString::fromLatin1(name)); }

private Q_SLOTS:
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        QmlEngineSetup::prepare(*m_engine);
        QQmlComponent component(m_engine.get());
        // The maps in the model carry different labels and values ("App" and "app"), so a mix-up
        // of textRole and valueRole shows in the results.
        component.setData(R"(
            import QtQuick
            import Quorvel
            Window {
                width: 360; height: 300; color: "#1c1d22"
                property string chosen: ""
                property int toggles: 0
                property string answer: ""
                Column {
                    x: 12; y: 12; spacing: 12
                    GlassCheckBox { objectName: "box"; text: "Sort into category folders"; onToggled: toggles++ }
                    GlassComboBox {
                        objectName: "combo"; width: 160
                        textRole: "label"; valueRole: "value"
                        model: [ { label: "Text", value: "text" }, { label: "App", value: "app" },
                            { label: "Domain", value: "domain" } ]
                        onActivated: chosen = currentValue
                    }
                }
                GlassAlert {
                    objectName: "alert"
                    title: "That folder does not look like an Obsidian vault."
                    informativeText: "You can still connect it."
                    showsCancel: true
                    onAccepted: answer = "accepted"
                    onRejected: answer = "rejected"
                }
            }
        )",
            QUrl(u"qrc:/test/GlassChoicesScene.qml"_s));
        m_scene.reset(component.create());
        QVERIFY2(m_scene, qPrintable(component.errorString()));
        // The scene does not set visible, and a QML Window starts hidden, so it has to be shown
        // before it can be grabbed or take input.
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
    }
    // The window's objects depend on the engine, so they go first.
    void cleanup()
    {
        m_scene.reset();
        m_engine.reset();
    }

    void theLabelsReadOnTheDarkGlass_data()
    {
        QTest::addColumn<QByteArray>("control");
        QTest::newRow("check box") << QByteArray("box");
        QTest::newRow("drop-down") << QByteArray("combo");
    }
    void theLabelsReadOnTheDarkGlass()
    {
        QFETCH(QByteArray, control);
        QQuickItem *shown = item(control.constData());
        QVERIFY(shown);
        // For both controls the contentItem is the item that draws the label.
        auto *label = shown->property("contentItem").value<QQuickItem *>();
        QVERIFY(label);
        // The width is zero until the label has been laid out, and an empty area would leave
        // nothing to measure.
        QTRY_VERIFY(label->width() > 0);
        // The label's own room: right of the box or the chevron's well, which the label's item may span.
        QRectF area = label->mapRectToScene(QRectF(0, 0, label->width(), label->height()));
        if (auto *indicator = shown->property("indicator").value<QQuickItem *>()) {
            const QRectF mark = indicator->mapRectToScene(QRectF(0, 0, indicator->width(), indicator->height()));
            // Only a mark on the left half is cut off. If a label spans 0 to 200 and the check
            // mark ends at 16, the area starts at 18; a chevron that ends right of the centre at
            // 100 leaves it unchanged. The mark's own light pixels would otherwise count as the
            // label's.
            if (mark.right() < area.center().x())
                area.setLeft(mark.right() + 2);
        }
        const Light light = lightOf(window()->grabWindow(), area);
        // Light glyphs over a dark ground: a dark label, or a light box behind it, fails one of the two.
        QVERIFY2(light.brightest > 170, qPrintable(u"brightest "_s + QString::number(light.brightest)));
        QVERIFY2(light.mean < 90, qPrintable(u"mean "_s + QString::number(light.mean)));
    }

    void theDropDownListsTheLabelsAndChoosesByKeyboard()
    {
        QQuickItem *combo = item("combo");
        QCOMPARE(combo->property("displayText").toString(), u"Text"_s);
        // The drop-down has to hold the focus before Space is sent, since the window passes keys
        // to its focused item.
        combo->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Space);
        auto *popup = combo->property("popup").value<QObject *>();
        QVERIFY(popup);
        // The popup reports opened only once its opening transition is over, which is later than
        // visible. Keys sent from then on reach a list that is ready.
        QTRY_VERIFY(popup->property("opened").toBool());
        // The choices show the maps' labels.
        auto *list = popup->property("contentItem").value<QQuickItem *>();
        QVERIFY(list);
        auto *rows = list->property("contentItem").value<QQuickItem *>();
        QVERIFY(rows);
        // The list's content item can hold other children than rows, so only visible item
        // delegates count. Their order among the children need not be that of the model, so the
        // labels are sorted before they are compared.
        const auto labels = [rows] {
            QStringList shown;
            for (QQuickItem *row : rows->childItems()) {
                if (row->inherits("QQuickItemDelegate") && row->isVisible())
                    shown.append(row->property("contentItem").value<QQuickItem *>()->property("text").toString());
            }
            shown.sort();
            return shown;
        };
        QTRY_COMPARE(labels(), (QStringList { u"App"_s, u"Domain"_s, u"Text"_s }));
        // The list opens on the current choice, Text at index 0. One step down reaches App, and
        // Return takes it and closes the list.
        QTest::keyClick(window(), Qt::Key_Down);
        QTest::keyClick(window(), Qt::Key_Return);
        QTRY_VERIFY(!popup->property("visible").toBool());
        // The handler stored currentValue, so the value "app" is expected here, while the control
        // itself shows the label "App".
        QCOMPARE(window()->property("chosen").toString(), u"app"_s);
        QCOMPARE(combo->property("displayText").toString(), u"App"_s);
    }

    // The alert reads light on dark, and each way out gives one answer.
    void theAlertAnswersOnceForEachWayOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("answer");
        // For the two keys the first column names the key to press; for the two buttons it is the
        // objectName by which the test finds them.
        QTest::newRow("Return") << u"Return"_s << u"accepted"_s;
        QTest::newRow("Escape") << u"Escape"_s << u"rejected"_s;
        QTest::newRow("OK") << u"alertAccept"_s << u"accepted"_s;
        QTest::newRow("Cancel") << u"alertCancel"_s << u"rejected"_s;
    }
    void theAlertAnswersOnceForEachWayOut()
    {
        QFETCH(QString, way);
        QFETCH(QString, answer);
        auto *alert = window()->findChild<QObject *>(u"alert"_s);
        QVERIFY(alert);
        QMetaObject::invokeMethod(alert, "open");
        // Waits until the opening transition is over, as a half-faded alert would spoil the light
        // measurement.
        QTRY_VERIFY(alert->property("opened").toBool());
        auto *title = window()->findChild<QQuickItem *>(u"alertTitle"_s);
        QVERIFY(title);
        // The grab lays the wrapped title out first; its place is read after.
        const QImage shot = window()->grabWindow();
        const Light light = lightOf(shot, title->mapRectToScene(title->boundingRect()));
        QVERIFY2(light.brightest > 170, qPrintable(u"brightest "_s + QString::number(light.brightest)));
        QVERIFY2(light.mean < 90, qPrintable(u"mean "_s + QString::number(light.mean)));

        // The keys go to the window, not to a button, so the open alert has to take them by
        // itself.
        if (way == u"Return")
            QTest::keyClick(window(), Qt::Key_Return);
        else if (way == u"Escape")
            QTest::keyClick(window(), Qt::Key_Escape);
        else {
            auto *button = window()->findChild<QQuickItem *>(way);
            QVERIFY(button && button->isVisible());
            QTest::mouseClick(window(), Qt::LeftButton, {},
                button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
        }
        QTRY_VERIFY(!alert->property("visible").toBool());
        // The answer starts out empty in each row, so a way out that closes the alert without a
        // signal fails here.
        QCOMPARE(window()->property("answer").toString(), answer);
    }

    void theCheckBoxTogglesByKeyboardAndPointer()
    {
        // Goes through both kinds of input on one box: Space checks it, the click unchecks it
        // again, and the handler has counted two toggles by the end.
        QQuickItem *box = item("box");
        box->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(window(), Qt::Key_Space);
        QVERIFY(box->property("checked").toBool());
        // Clicks 10 units from the left edge at half the height, where the box's mark is, not its
        // text.
        QTest::mouseClick(window(), Qt::LeftButton, {}, box->mapToScene(QPointF(10, box->height() / 2)).toPoint());
        QVERIFY(!box->property("checked").toBool());
        QCOMPARE(window()->property("toggles").toInt(), 2);
    }
};

QTEST_MAIN(GlassChoicesTest)
#include "glasschoicestest.moc"
