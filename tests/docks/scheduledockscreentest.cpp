// The schedule dock's screens rendered offscreen over a model whose store loaded a day from a
// local Calendar: the timeline with bars, rows and the selection panel, a click on the empty
// timeline opening the editor, the editor's form, and the month picker. No QML warning is allowed.
// test-timeout: 180
#include "docks/schedule/ScheduleStore.h"
#include "docks/ui/ScheduleDockModel.h"

#include "account/KeychainStore.h"
#include "platform/ui/AccessibilitySettings.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/ClientServerFixture.h"

#include <QJSValue>
#include <QSet>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace ScheduleScreenFixture {

const QTimeZone zone("Europe/Berlin");

// Written with single quotes, read with double ones.
QByteArray dayJson()
{
    return QByteArray(
    "{'items':["
    " {'id':'a','summary':'Design review','start':{'dateTime':'2026-07-01T09:00:00+02:00'},'end':{'dateTime':'2026-07-01T10:00:00+02:00'},"
    "  'location':'Room 4','hangoutLink':'https://meet.google.com/abc-defg-hij','htmlLink':'https://calendar.google.com/event?eid=a',"
    "  'attendees':[{'email':'ada@example.com','responseStatus':'needsAction'},{'email':'bob@example.com','organizer':true}]},"
    " {'id':'b','summary':'Lunch','start':{'dateTime':'2026-07-01T09:30:00+02:00'},'end':{'dateTime':'2026-07-01T10:30:00+02:00'}},"
    " {'id':'h','summary':'Holiday','start':{'date':'2026-07-01'},'end':{'date':'2026-07-02'}}]}").replace('\'', '"');
}

/// Items below `item` with that object name, following the item tree (Repeater rows included).
QList<QQuickItem *> itemsNamed(QQuickItem *item, const QString &name)
{
    QList<QQuickItem *> found;
    for (QQuickItem *child : item->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        found += itemsNamed(child, name);
    }
    return found;
}

/// How many animations below `root` with that object name are running, following both the object
/// tree and the item tree (a Repeater's delegates are not the children of any object).
int running(QObject *root, const QString &name)
{
    int count = 0;
    QSet<QObject *> seen;
    QList<QObject *> todo { root };
    while (!todo.isEmpty()) {
        QObject *object = todo.takeLast();
        if (seen.contains(object))
            continue;
        seen.insert(object);
        if (object->objectName() == name && object->property("running").toBool())
            ++count;
        todo += object->children();
        if (auto *item = qobject_cast<QQuickItem *>(object))
            for (QQuickItem *child : item->childItems())
                todo.append(child);
    }
    return count;
}

} // namespace ScheduleScreenFixture

using namespace ScheduleScreenFixture;

class ScheduleDockScreenTest : public QObject {
    Q_OBJECT
    ClientTesting::ClientServerFixture m_net { &Endpoints::googleCalendar };
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<EventBus> m_bus;
    std::unique_ptr<ScheduleStore> m_store;
    std::unique_ptr<ScheduleDockModel> m_model;
    QQmlEngine m_engine;

    /// The screen `file` in a 300 × 700 window with the model as its `dock`.
    std::unique_ptr<QQuickWindow> show(const QString &file, std::unique_ptr<QObject> &object)
    {
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(file));
        object.reset(component.createWithInitialProperties(
            { { u"dock"_s, QVariant::fromValue<QObject *>(m_model.get()) }, { u"accent"_s, QColor(u"#F0A268"_s) } }));
        if (!object) {
            qWarning().noquote() << component.errorString();
            return nullptr;
        }
        auto window = std::make_unique<QQuickWindow>();
        window->resize(300, 700);
        auto *item = qobject_cast<QQuickItem *>(object.get());
        item->setParentItem(window->contentItem());
        item->setSize(QSizeF(300, 700));
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return nullptr;
        return window;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QmlEngineSetup::prepare(m_engine);
    }
    void init()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s)); // any QML warning
        QVERIFY(m_net.startServer());
        const KeychainStore::GoogleAccount account { u"token"_s, u"refresh"_s, QDateTime::currentDateTimeUtc().addSecs(3600),
            u"ada@example.com"_s, u"openid email"_s };
        QVERIFY(KeychainStore::save(account.toJson(), QString(KeychainStore::googleAccountItem)));
        m_net.server->on("GET", u"/calendar/v3/calendars/primary/events"_s).reply(FakeHttpResponse::json(dayJson()));
        m_clock = std::make_unique<ManualClock>(std::chrono::nanoseconds {}, QDateTime(QDate(2026, 7, 1), QTime(11, 0), zone));
        m_bus = std::make_unique<EventBus>();
        m_store = std::make_unique<ScheduleStore>(ScheduleStore::Services { m_clock.get(), m_bus.get(), {}, [] { return zone; } });
        m_store->reload(true);
        QVERIFY(QTest::qWaitFor([this] { return m_store->events().size() == 3; }, 5000));
        m_model = std::make_unique<ScheduleDockModel>(*m_store, m_clock.get());
    }
    void cleanup()
    {
        AccessibilitySettings::shared().setReduceMotion(false);
        m_model.reset();
        m_store.reset();
        m_bus.reset();
        m_clock.reset();
        m_net.stopServer();
    }

    void timelineSelectionAndAClickOnTheSpine()
    {
        std::unique_ptr<QObject> root;
        const auto window = show(u"ScheduleTimelineLayer.qml"_s, root);
        QVERIFY(window);
        QCOMPARE(itemsNamed(qobject_cast<QQuickItem *>(root.get()), u"scheduleBar"_s).size(), 2);
        QCOMPARE(root->findChild<QObject *>(u"scheduleDayTitle"_s)->property("text").toString(), u"Today"_s);
        auto *panel = root->findChild<QQuickItem *>(u"scheduleSelection"_s);
        QVERIFY(panel && !panel->isVisible());

        // Selected: the panel opens under its row and reports its height back to the rows.
        m_model->toggleSelection(u"a"_s);
        QTRY_VERIFY(panel->isVisible());
        QTRY_COMPARE(m_model->measuredDetailHeight().value_or(0), panel->height());
        QVERIFY(panel->height() > 60);
        m_model->askToDelete();
        QTRY_VERIFY(panel->findChild<QQuickItem *>(u"scheduleConfirmDelete"_s)->isVisible());
        // The actions fading out under the confirmation take no click meanwhile.
        QVERIFY(!panel->findChild<QQuickItem *>(u"scheduleDelete"_s)->isEnabled());
        m_model->keepEvent();

        // A click on empty timeline late in the day opens a one-hour draft there.
        const double y = m_model->timelineTop() + m_model->span() * (20 * 60.0) / 1440.0;
        QTest::mouseClick(window.get(), Qt::LeftButton, Qt::NoModifier, QPoint(200, int(y)));
        QTRY_VERIFY(m_model->hasDraft());
        QCOMPARE(m_model->draft()->durationMinutes, 60);
        QCOMPARE(m_model->draft()->start.toTimeZone(zone).time().hour(), 20);
        m_model->cancelEditing();

        // Dragging Lunch's bar an hour down writes the new times to Google.
        m_net.server->on("PATCH", u"/calendar/v3/calendars/primary/events/b"_s).reply(FakeHttpResponse::json(
            R"({"id":"b","summary":"Lunch","start":{"dateTime":"2026-07-01T10:30:00+02:00"},"end":{"dateTime":"2026-07-01T11:30:00+02:00"}})"));
        QVariantMap bar;
        for (const QVariant &entry : m_model->bars())
            if (entry.toMap().value(u"id"_s) == u"b"_s)
                bar = entry.toMap();
        const QPoint from(int(bar.value(u"bandX"_s).toDouble() + bar.value(u"bandWidth"_s).toDouble() / 2),
            int(bar.value(u"y"_s).toDouble() + 4));
        QCOMPARE(m_model->hitTest(from.x(), from.y()).value(u"kind"_s).toString(), u"move"_s);
        const int hour = int(m_model->span() / 24);
        QTest::mousePress(window.get(), Qt::LeftButton, Qt::NoModifier, from);
        for (int step = 1; step <= 4; ++step)
            QTest::mouseMove(window.get(), from + QPoint(0, hour * step / 4));
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::NoModifier, from + QPoint(0, hour));
        QTRY_VERIFY(m_net.server->lastRequest().method == "PATCH");
        const QJsonObject body = m_net.server->lastRequest().json().object();
        QCOMPARE(body.value(u"start"_s).toObject().value(u"dateTime"_s).toString(), u"2026-07-01T10:30:00+02:00"_s);
        QTRY_VERIFY(!m_model->isWorking());
    }

    void editorAndPicker()
    {
        m_model->beginDraft(600, 45);
        m_model->commitGuests(u"Grace Hopper <grace.hopper@example.com>"_s);
        std::unique_ptr<QObject> editor;
        auto window = show(u"ScheduleEventEditor.qml"_s, editor);
        QVERIFY(window);
        QTRY_VERIFY(editor->findChild<QQuickItem *>(u"scheduleEditorTitle"_s)->hasActiveFocus());
        QVERIFY(!editor->findChild<QQuickItem *>(u"scheduleEditorNotice"_s)->isVisible());
        QCOMPARE(editor->findChild<QObject *>(u"scheduleEditorSave"_s)->property("label").toString(), u"Add to calendar"_s);
        QMetaObject::invokeMethod(editor.get(), "submit");
        QTRY_VERIFY(editor->findChild<QQuickItem *>(u"scheduleEditorNotice"_s)->isVisible());
        QCOMPARE(editor->findChild<QObject *>(u"scheduleEditorNotice"_s)->property("message").toString(), u"Give the event a title."_s);
        window.reset();
        editor.reset();

        m_model->cancelEditing();
        m_model->setPickingDate(true);
        std::unique_ptr<QObject> picker;
        window = show(u"ScheduleMonthPicker.qml"_s, picker);
        QVERIFY(window);
        QVERIFY(!picker->findChild<QObject *>(u"schedulePickerTitle"_s)->property("text").toString().isEmpty());
        QCOMPARE(m_model->picker().value(u"cells"_s).toList().size(), 42);
        // Another month: its name cross-fades and its days fade in.
        const QString month = picker->findChild<QObject *>(u"schedulePickerTitle"_s)->property("text").toString();
        m_model->stepPickerMonth(1);
        QVERIFY(picker->findChild<QObject *>(u"schedulePickerTitle"_s)->property("text").toString() != month);
        QVERIFY(picker->findChild<QObject *>(u"schedulePickerTitle"_s)->property("fading").toBool());
        QCOMPARE(running(picker.get(), u"schedulePickerMonthFade"_s), 1);
    }
    // The blur is a real one on every renderer: a blurred capsule lights the dark around it a
    // few deviations out and fades to nothing further away (a flat stand-in would stop at its edge).
    void blurSpreadsBeyondTheShape()
    {
        QQmlComponent component(&m_engine);
        component.setData(R"(import QtQuick
            import Quorvel
            Rectangle {
                width: 120; height: 120; color: "black"
                EdgeDockBlurredShape { x: 50; y: 30; width: 20; height: 60; color: "white"; radius: 4.5 }
            })", QUrl(u"qrc:/blurtest.qml"_s));
        std::unique_ptr<QObject> object(component.create());
        QVERIFY2(object, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(120, 120);
        qobject_cast<QQuickItem *>(object.get())->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const qreal ratio = window.devicePixelRatio();
        const auto level = [&](const QImage &image, double x, double y) {
            return qGray(image.pixel(int(x * ratio), int(y * ratio)));
        };
        QImage image;
        QTRY_VERIFY((image = window.grabWindow(), level(image, 60, 60) > 200));
        const int nearOutside = level(image, 70 + 4, 60); // a deviation out from the right edge
        QVERIFY2(nearOutside > 10 && nearOutside < level(image, 60, 60), qPrintable(QString::number(nearOutside)));
        QVERIFY(level(image, 70 + 2, 60) > nearOutside);
        QCOMPARE(level(image, 70 + 25, 60), 0);
        QVERIFY(level(image, 60, 30 - 4) > 10); // above the top too
    }

    void selectionAndDayMotion_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // The panel settles in and the one it replaces leaves; the glow and the halo are blurred
    // shapes; a day change cross-fades the header's texts. Under reduce motion nothing runs and
    // every change is at its end at once.
    void selectionAndDayMotion()
    {
        QFETCH(bool, reduceMotion);
        AccessibilitySettings::shared().setReduceMotion(reduceMotion);
        std::unique_ptr<QObject> root;
        const auto window = show(u"ScheduleTimelineLayer.qml"_s, root);
        QVERIFY(window);
        auto *layer = qobject_cast<QQuickItem *>(root.get());
        auto *panel = root->findChild<QQuickItem *>(u"scheduleSelection"_s);
        auto *leaving = root->findChild<QQuickItem *>(u"scheduleLeavingSelection"_s);
        QCOMPARE(itemsNamed(layer, u"schedulePresentHalo"_s).size(), 1);
        QCOMPARE(itemsNamed(layer, u"schedulePresentHalo"_s).constFirst()->property("radius").toDouble(), 5.0);
        QVERIFY(itemsNamed(layer, u"scheduleBarGlow"_s).isEmpty());

        m_model->toggleSelection(u"a"_s);
        // Lunch's row, under the panel, moves down to make room; the selected bar widens and glows.
        QCOMPARE(running(root.get(), u"scheduleRowMove"_s) > 0, !reduceMotion);
        QCOMPARE(running(root.get(), u"scheduleBarChange"_s), reduceMotion ? 0 : 1);
        QTRY_VERIFY(panel->isVisible());
        QCOMPARE(running(root.get(), u"scheduleSelectionSettleIn"_s), reduceMotion ? 0 : 1);
        if (reduceMotion)
            QCOMPARE(panel->opacity(), 1.0);
        QTRY_COMPARE(panel->opacity(), 1.0);
        QTRY_COMPARE(running(root.get(), u"scheduleBarChange"_s), 0);
        const QList<QQuickItem *> glows = itemsNamed(layer, u"scheduleBarGlow"_s);
        QCOMPARE(glows.size(), 1);
        QCOMPARE(glows.constFirst()->property("radius").toDouble(), 4.5);

        // Another event: the first panel leaves, showing what it showed, while the new one comes.
        m_model->toggleSelection(u"b"_s);
        QTRY_COMPARE(m_model->selectedEventID(), u"b"_s);
        QCOMPARE(leaving->isVisible(), !reduceMotion);
        if (!reduceMotion) {
            QVariant shown = leaving->property("panel");
            if (shown.metaType() == QMetaType::fromType<QJSValue>())
                shown = shown.value<QJSValue>().toVariant();
            QCOMPARE(shown.toMap().value(u"id"_s).toString(), u"a"_s);
            QCOMPARE(running(root.get(), u"scheduleSelectionSettleIn"_s), 1);
        }
        m_model->toggleSelection(u"b"_s);
        QVERIFY(!panel->isVisible());
        QCOMPARE(leaving->isVisible(), !reduceMotion);
        QCOMPARE(itemsNamed(layer, u"scheduleBarGlow"_s).isEmpty(), reduceMotion); // fading out
        QTRY_VERIFY(!leaving->isVisible());
        QTRY_VERIFY(itemsNamed(layer, u"scheduleBarGlow"_s).isEmpty());

        m_model->stepDay(1);
        auto *title = root->findChild<QObject *>(u"scheduleDayTitle"_s);
        QTRY_COMPARE(title->property("text").toString(), u"Tomorrow"_s);
        QCOMPARE(title->property("fading").toBool(), !reduceMotion);
        QCOMPARE(root->findChild<QObject *>(u"scheduleDayLine"_s)->property("fading").toBool(), !reduceMotion);
    }

    void notesCounterRolls_data()
    {
        QTest::addColumn<bool>("reduceMotion");
        QTest::newRow("motion") << false;
        QTest::newRow("reduce motion") << true;
    }
    // The counter shows from 1600 characters on without rolling in; afterwards only the digits that
    // change roll, matched by place value, and not at all under reduce motion.
    void notesCounterRolls()
    {
        QFETCH(bool, reduceMotion);
        AccessibilitySettings::shared().setReduceMotion(reduceMotion);
        m_model->beginDraft(600, 45);
        std::unique_ptr<QObject> editor;
        const auto window = show(u"ScheduleEventEditor.qml"_s, editor);
        QVERIFY(window);
        auto *counter = editor->findChild<QQuickItem *>(u"scheduleNotesCounter"_s);
        QVERIFY(counter && !counter->isVisible());

        m_model->setDraftNotes(QString(1600, u'x'));
        QTRY_VERIFY(counter->isVisible());
        QCOMPARE(counter->property("shown").toString(), u"1600 / 2000"_s);

        // All day folds the Duration row away (at once under reduce motion).
        auto *duration = editor->findChild<QQuickItem *>(u"scheduleDurationRow"_s);
        m_model->setDraftAllDay(true);
        QCOMPARE(duration->isVisible(), !reduceMotion);
        QTRY_VERIFY(!duration->isVisible());
        m_model->setDraftAllDay(false);
        QTRY_COMPARE(duration->height(), 40.0);
        QCOMPARE(running(counter, u"edgeDockRollStep"_s), 0);

        m_model->setDraftNotes(QString(1609, u'x'));
        QCOMPARE(counter->property("shown").toString(), u"1609 / 2000"_s);
        QCOMPARE(running(counter, u"edgeDockRollStep"_s), reduceMotion ? 0 : 1);
        m_model->setDraftNotes(QString(1610, u'x'));
        QCOMPARE(counter->property("shown").toString(), u"1610 / 2000"_s);
        QCOMPARE(running(counter, u"edgeDockRollStep"_s), reduceMotion ? 0 : 2);
        QCOMPARE(counter->property("rolling").toBool(), !reduceMotion);
        QTRY_VERIFY(!counter->property("rolling").toBool());

        // One digit more: the text is rebuilt, the new leading digit and every changed place roll.
        m_model->setDraftNotes(QString(10000, u'x'));
        QCOMPARE(counter->property("shown").toString(), u"10000 / 2000"_s);
        QCOMPARE(running(counter, u"edgeDockRollStep"_s), reduceMotion ? 0 : 4);
        QCOMPARE(counter->property("color").value<QColor>(), QColor(u"#EC8276"_s));
        // One digit fewer while those roll: the cells are rebuilt mid-roll and the roll still ends.
        m_model->setDraftNotes(QString(1611, u'x'));
        QCOMPARE(counter->property("shown").toString(), u"1611 / 2000"_s);
        QTRY_VERIFY(!counter->property("rolling").toBool());
    }
};

QTEST_MAIN(ScheduleDockScreenTest)
#include "scheduledockscreentest.moc"
