// The dictation overlay of the search bar: its texts follow the recording state and the stored
// hold key, and only recording offers a stop button. The follow-up composer and the main bar give
// way to it while dictation records or transcribes, and its stop button ends the recording.
#include "RootScreenScene.h"
#include "../support/QuickItems.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "dictation/DictationState.h"
#include "platform/ui/QmlEngineSetup.h"
#include "panel/ui/SpotlightView.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using QuickTesting::itemsNamed;

// Checks the dictation overlay in three settings: the content item alone with its properties set
// by hand, the follow-up composer in a small window, and the whole root screen scene. In the last
// two a change to a DictationState passes through SpotlightView into the QML items, and the tests
// read the result back from items found by object name. Settings go to a temporary file before the
// first test runs, and the hold key that the first test stores stays there for those that follow.
class DictationSearchContentTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Qt Test runs this once, ahead of the tests. If a check fails here no test runs, so none of
    // them can write its hotkey to settings that were not redirected.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
    }

    void showsTheStateOfTheRecording()
    {
        // The key is stored before the content is created, so its hint is built from this value:
        // "rightOption" has to come out as "right Alt".
        Settings::shared().setValue(SettingsKeys::dictationHotkey, u"rightOption"_s);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(
            "import Quorvel\nDictationSearchContent { isRecording: true; isAskSession: true; levels: [0, 0.5, 1] }",
            QUrl(u"qrc:/test/Probe.qml"_s));
        // Declared after the engine and so destroyed before it, as objects made by a QML engine
        // need.
        std::unique_ptr<QObject> content(component.create());
        QVERIFY2(content, qPrintable(component.errorString()));

        // Reads the map afresh on each call. A copy taken once would still hold the recording
        // texts after isRecording changes below.
        const auto texts = [&] { return content->property("texts").toMap(); };
        QCOMPARE(texts().value(u"title"_s).toString(), u"Listening"_s);
        QCOMPARE(texts().value(u"hint"_s).toString(), u"Release right Alt to ask"_s);
        auto *stop = content->findChild<QQuickItem *>(u"stopButton"_s);
        QVERIFY(stop);
        QVERIFY(stop->isVisible());
        QVERIFY(content->findChild<QQuickItem *>(u"levelMeter"_s)->isVisible());

        // The same content object is switched over, not created again, so this also proves that
        // its texts and its items follow the property. The stop pointer found above stays in use:
        // the button is hidden, not looked up anew.
        content->setProperty("isRecording", false);
        QCOMPARE(texts().value(u"title"_s).toString(), u"Transcribing"_s);
        QCOMPARE(texts().value(u"hint"_s).toString(), u"Preparing your question"_s);
        QVERIFY(!stop->isVisible());
        QVERIFY(content->findChild<QQuickItem *>(u"transcribingSpinner"_s)->isVisible());
        QVERIFY(!content->findChild<QQuickItem *>(u"levelMeter"_s)->isVisible());
    }

    // The follow-up composer's row fades out and takes no pointer input while dictation records
    // or transcribes; the overlay lies over it only then, and its stop button ends the recording.
    void theFollowUpComposerGivesWayToDictation()
    {
        // Each warning that names a qrc or file address now fails the test. A broken binding in
        // the QML is then noticed even if the checks below pass; it stands first so that loading
        // the component is covered too.
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        ManualClock clock;
        EventBus bus;
        SpotlightViewModel model;
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&model);
        DictationState dictation;
        view.setDictation(&dictation);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine);
        component.setData(
            "import Quorvel\nFollowUpComposer { width: 600; height: 46 }", QUrl(u"qrc:/test/Probe.qml"_s));
        // The view goes in as an initial property, so it is there when the composer's bindings are
        // first evaluated. A failed creation and a root that is no QQuickItem both end as a null
        // pointer, which the next check catches.
        std::unique_ptr<QQuickItem> composer(qobject_cast<QQuickItem *>(component.createWithInitialProperties(
            { { u"viewState"_s, QVariant::fromValue(static_cast<QObject *>(&view)) } })));
        QVERIFY2(composer, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(600, 46);
        // This sets the visual parent only. The unique_ptr still owns the composer, and the window
        // merely draws it and delivers its input.
        composer->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *row = composer->findChild<QQuickItem *>(u"followUpComposerRow"_s);
        auto *overlay = composer->findChild<QQuickItem *>(u"followUpDictationOverlay"_s);
        auto *shield = composer->findChild<QQuickItem *>(u"followUpPointerShield"_s);
        auto *field = composer->findChild<QQuickItem *>(u"followUpField"_s);
        QVERIFY(row && overlay && shield && field);
        // The idle state, taken as a baseline: without it the checks during recording could pass
        // on an overlay that is always up.
        QCOMPARE(row->opacity(), 1.0);
        QVERIFY(!overlay->isVisible());
        QVERIFY(!shield->property("enabled").toBool()); // the MouseArea's own flag

        dictation.setAudioLevels({ 0.2, 0.9 });
        dictation.setRecording(true, false);
        // The row fades over time, so this waits for the end of the fade. The checks after it then
        // see the settled state and need no wait of their own.
        QTRY_COMPARE(row->opacity(), 0.0);
        QVERIFY(overlay->isVisible());
        // Both items take up the same place, so the stacking order decides which one is drawn on
        // top.
        QVERIFY(overlay->z() > row->z());
        QVERIFY(shield->property("enabled").toBool());
        QCOMPARE(overlay->property("levels").value<QList<double>>(), (QList<double> { 0.2, 0.9 }));
        // A click on the faded field does not reach it.
        const QPoint onField = field->mapToScene(QPointF(10, field->height() / 2)).toPoint();
        // The point lies 10 units into the field at half its height, so only what covers the field
        // can keep the click from giving it focus.
        QTest::mouseClick(&window, Qt::LeftButton, {}, onField);
        QVERIFY(!field->hasActiveFocus());

        // Stop ends the recording (nothing was captured, so nothing is transcribed).
        const QList<QQuickItem *> stop = itemsNamed(overlay, u"stopButton"_s, QuickTesting::Visibility::VisibleOnly);
        // Searched below the overlay and among visible items only, so a hidden stop button
        // elsewhere in the composer cannot be the one that is clicked.
        QCOMPARE(stop.size(), 1);
        QCOMPARE(stop.first()->property("tooltip").toString(), u"Stop dictation"_s);
        const QPoint onStop = stop.first()->mapToScene(QPointF(11, 11)).toPoint();
        QTest::mouseClick(&window, Qt::LeftButton, {}, onStop);
        // The recording flag has to change within the click itself, so it is read at once. The
        // overlay and the row's opacity follow in their own time, so they are waited for.
        QVERIFY(!dictation.isRecording());
        QTRY_VERIFY(!overlay->isVisible());
        QTRY_COMPARE(row->opacity(), 1.0);
        QVERIFY(!shield->property("enabled").toBool()); // the MouseArea's own flag

        // Transcribing shows the overlay too, without a stop button.
        dictation.setTranscribing(true);
        QTRY_VERIFY(overlay->isVisible());
        QVERIFY(itemsNamed(overlay, u"stopButton"_s, QuickTesting::Visibility::VisibleOnly).isEmpty());
    }

    void theMainBarShowsDictation()
    {
        QTest::failOnWarning(QRegularExpression(u"qrc:/|file:/"_s));
        SpotlightViewModel model;
        RootScreenScene scene;
        QVERIFY2(scene.create(&model, { { u"showsWithoutPanel"_s, true } }), qPrintable(scene.error));
        QQuickItem *root = scene.root.get();
        SpotlightView *state = scene.viewState();
        QVERIFY(state);
        // The view starts out with the shared state. The test checks that default first, then puts
        // in a local object, so its recording does not remain in the shared one.
        QCOMPARE(state->dictation(), &DictationState::shared());
        DictationState dictation;
        state->setDictation(&dictation);
        auto *overlay = root->findChild<QQuickItem *>(u"dictationOverlay"_s);
        QVERIFY(overlay);
        QVERIFY(!overlay->isVisible());
        // The second argument arrives at the overlay as isAskSession, checked below; the composer
        // test passes false for it.
        dictation.setRecording(true, true);
        // The view's own answers change at once with the state, while the overlay item gets time
        // to follow.
        QCOMPARE(state->barContent(), u"dictation"_s);
        QVERIFY(!state->showsDragHandle());
        QTRY_VERIFY(overlay->isVisible());
        QCOMPARE(overlay->property("isAskSession").toBool(), true);
        // Recording is ended on the state itself here, not through the button, and the bar has to
        // return to its input without further help.
        dictation.stopRecording();
        QCOMPARE(state->barContent(), u"input"_s);
        QTRY_VERIFY(!overlay->isVisible());
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(DictationSearchContentTest)
#include "dictationsearchcontenttest.moc"
