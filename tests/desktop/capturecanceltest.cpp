// test-env: display
// test-timeout: 240
// test-lock: mousepad
// Capture ▸ Cancel over an editor that holds a selection: the picker goes and the panel is back
// with the keyboard, as after Add to Context; the click on Cancel, in our own window, starts no
// selection check and no bubble shows.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class CaptureCancelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_EDITOR_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void cancelReturnsToThePanel()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return app.log().contains("The selection bubble is on"); }, 10000), app.tail().constData());
        Editor editor;
        QVERIFY2(editor.start(), "mousepad did not start with its text area on the accessibility bus");
        // A word selected in the editor, and any bubble it brought put away.
        const std::optional<Element> area = editor.textArea();
        QVERIFY(area);
        const QPointF word(area->frame.left() + 14, area->frame.top() + 8);
        QVERIFY(xdotool({ u"mousemove"_s, QString::number(qRound(word.x())), QString::number(qRound(word.y())) }));
        QTest::qWait(150);
        QVERIFY(xdotool({ u"click"_s, u"--repeat"_s, u"2"_s, u"--delay"_s, u"80"_s, u"1"_s }));
        QTest::qWait(800);

        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY2(app.clickOn(u"Capture"_s), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return app.element(u"Cancel"_s).has_value(); }, 15000), describe(app.pid()).constData());
        QTest::qWait(500);
        const qsizetype checksBefore = app.log().count("Left release elsewhere");
        const qsizetype bubblesBefore = app.log().count("Bubble shown for a selection");
        QVERIFY2(app.clickOn(u"Cancel"_s), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return !app.element(u"Cancel"_s).has_value(); }, 5000), describe(app.pid()).constData());
        QTest::qWait(1200);
        shot(u"capture-cancelled"_s);
        QCOMPARE(app.log().count("Left release elsewhere"), checksBefore);
        QCOMPARE(app.log().count("Bubble shown for a selection"), bubblesBefore);
        // The panel is still there, with the keyboard: what is typed next is the composer's.
        QVERIFY2(app.isActive(), app.tail().constData());
        QVERIFY(type(u"still here"_s));
        QVERIFY2(app.waitForText(u"still here"_s, 5000), describe(app.pid()).constData());
        QVERIFY(!editor.text().contains(u"still here"_s));
        QVERIFY(key(u"ctrl+a"_s) && key(u"BackSpace"_s) && key(u"Escape"_s));
    }
};

QTEST_MAIN(CaptureCancelTest)
#include "capturecanceltest.moc"
