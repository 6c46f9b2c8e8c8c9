// test-env: display
// test-timeout: 240
// A provider key typed into Settings ▸ AI key by key stays whole: the field keeps the keyboard, and
// the key the check sends is every character typed.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class ApiKeyTypingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void aTypedKeyReachesTheProviderWhole()
    {
        KeychainStore::deleteAll();
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s)
            .reply(answering(u"pong"_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        // The program holds the keys typed right after its hot key for the panel, the hot key's own
        // release among them, a moment past the panel's activation. Told to clear the modifiers
        // meanwhile, xdotool would take that Control for one held by hand and press it again after
        // the shortcut: it would stay down, and the key typed below would come as Control shortcuts.
        // The shortcut is pressed as it stands instead.
        // The panel's settings shortcut, then the AI section.
        QVERIFY(xdotool({ u"key"_s, u"ctrl+s"_s }));
        QVERIFY2(app.clickOn(u"AI"_s), qPrintable(app.failure()));
        QTest::qWait(1000);
        shot(u"key-section"_s);

        // The first key row is Anthropic's: its field runs from the row's start to the eye button.
        std::optional<Element> eye;
        QVERIFY2(waitFor(
                     [&] {
                         eye = app.element(u"Show key"_s);
                         return eye && !eye->frame.isEmpty();
                     },
                     20000),
            describe(app.pid()).constData());
        QVERIFY(click(QPointF(eye->frame.left() - 120, eye->frame.center().y())));
        const QString typed = u"sk-ant-api03-typed-by-hand-0123456789"_s;
        QVERIFY(type(typed));
        // Save once the field holds every character, as a person checks it by showing the key: on a
        // busy machine the keys can still be on their way when the pointer is already free to click.
        // The row grows its remove button once the field holds text, so the eye is looked up again.
        QVERIFY2(app.clickOn(u"Show key"_s), qPrintable(app.failure()));
        QVERIFY2(app.waitForText(typed, 15000), describe(app.pid()).constData());
        shot(u"key-typed"_s);
        // The first masked field is the Anthropic key; its Save sends the check with the key.
        const QList<Element> saves = named(app.pid(), u"Save"_s);
        QVERIFY(!saves.isEmpty());
        QVERIFY(click(saves.constFirst().frame.center()));
        QVERIFY2(waitFor([&] { return !app.answerRequests().isEmpty(); }, 20000), app.tail().constData());
        QCOMPARE(app.answerRequests().constLast().header("x-api-key"), typed.toUtf8());
        QVERIFY2(app.waitForText(u"Valid"_s), describe(app.pid()).constData());
        shot(u"key-valid"_s);
    }
};

QTEST_MAIN(ApiKeyTypingTest)
#include "apikeytypingtest.moc"
