// A click on the panel's buttons leaves the keyboard where it was: the composer keeps typing and its
// keys (Escape closing a screen), and Tab still reaches each button.
#include "platform/ui/QmlEngineSetup.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

using namespace Qt::StringLiterals;

class PanelButtonFocusTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QQmlEngine> m_engine;
    // Declared after the engine so that it is destroyed first; the objects in the scene depend on
    // the engine that created them.
    std::unique_ptr<QObject> m_scene;

    QQuickWindow *window() const { return qobject_cast<QQuickWindow *>(m_scene.get()); }
    // Searches the whole object tree by objectName and gives null when nothing matches, so callers
    // check the result before using it.
    QQuickItem *item(const QString &name) const { return window()->findChild<QQuickItem *>(name); }

private Q_SLOTS:
    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        QmlEngineSetup::prepare(*m_engine);
        QQmlComponent component(m_engine.get());
        // The chips and header read plain maps from their controls; the calls only count.
        component.setData(R"(
            import QtQuick
            import Quorvel
            Window {
                width: 640; height: 360; color: "#1c1d22"
                property int calls: 0
                QtObject {
                    id: controls
                    property var skillChip: ({ visible: true, title: "Summarize", symbol: "sparkles" })
                    property var commandChip: ({ visible: false })
                    property var sourcesChip: ({ visible: false })
                    property var projectChip: ({ visible: true, name: "Trees", tooltip: "" })
                    property var header: ({ title: "Last prompt", titleEnabled: true, historyTooltip: "History" })
                    function openProjects() { calls++ }
                    function leaveProject() { calls++ }
                    function clearQuery() { calls++ }
                    function startPromptTitleEdit() { calls++ }
                    function toggleHistory() { calls++ }
                }
                Column {
                    x: 12; y: 12; spacing: 14
                    TextInput { objectName: "field"; width: 300; height: 22; color: "white"; focus: true }
                    ComposerChips { controls: controls }
                    ConversationHeaderButtons { width: 400; controls: controls }
                    SpotlightToolButton { objectName: "toolButton"; title: "Projects"; symbol: "folder" }
                    ContextItemRow { objectName: "contextRow"; width: 300; item: ({ id: "a", title: "A note", detail: "", url: "", tooltip: "" }) }
                }
            }
        )",
            QUrl(u"qrc:/panelbuttonfocustest.qml"_s));
        // A QML error makes create() return null, and the component then holds the reason, which
        // the next check prints.
        m_scene.reset(component.create());
        QVERIFY2(m_scene, qPrintable(component.errorString()));
        window()->show();
        window()->requestActivate();
        // An item has active focus only while its window is active, so the focus checks need this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(window()));
    }

    void cleanup()
    {
        // The scene goes before its engine, the same order the member declarations give.
        m_scene.reset();
        m_engine.reset();
    }

    void aClickKeepsTheKeysInTheField_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("project name") << u"projectNameButton"_s;
        QTest::newRow("leave project") << u"projectLeaveButton"_s;
        QTest::newRow("chip remove") << u"chipRemoveButton"_s;
        QTest::newRow("header title") << u"recentPromptTitle"_s;
        QTest::newRow("header history") << u"historyButton"_s;
        QTest::newRow("tool button") << u"toolButton"_s;
        QTest::newRow("context row") << u"contextRow"_s;
    }

    void aClickKeepsTheKeysInTheField()
    {
        QFETCH(QString, button);
        QQuickItem *field = item(u"field"_s);
        QQuickItem *target = item(button);
        QVERIFY(field);
        QVERIFY2(target, qPrintable(button));
        QTRY_VERIFY(field->hasActiveFocus());
        // Layout may finish after the window shows; an item still without width would put the
        // click in the wrong place.
        QTRY_VERIFY(target->isVisible() && target->width() > 0);
        // The click position is in window coordinates, so the item's centre is mapped to the scene
        // first.
        QTest::mouseClick(window(), Qt::LeftButton, {}, target->mapToScene(target->boundingRect().center()).toPoint());
        QVERIFY2(field->hasActiveFocus(), qPrintable(u"the keyboard went to "_s + button));
        QTest::keyClick(window(), Qt::Key_A);
        QTest::keyClick(window(), Qt::Key_B);
        // The field starts empty in each row, so exactly "ab" proves that both keys arrived there.
        QCOMPARE(field->property("text").toString(), u"ab"_s);
        // Tab still reaches it.
        target->forceActiveFocus(Qt::TabFocusReason);
        QVERIFY(target->hasActiveFocus());
        // forceActiveFocus ignores the policy, so the Tab bit is tested separately. A missing
        // property reads as 0 and fails here too.
        QCOMPARE(target->property("focusPolicy").toInt() & Qt::TabFocus, int(Qt::TabFocus));
    }
};

QTEST_MAIN(PanelButtonFocusTest)
#include "panelbuttonfocustest.moc"
