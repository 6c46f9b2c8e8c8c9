// test-env: display
// test-timeout: 240
// An answer whose connection closes after four pieces, with no closing event: the pieces stay on
// screen with the error under them and Try Again in place of Copy, Insert and the answer's time;
// Try Again asks anew, and the cut pieces never go back to the model as its answer. Quit with the
// cut answer on screen and started again, the conversation resumed from History shows it the same
// way, and Try Again there asks anew without the pieces too.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;
using namespace std::chrono_literals;

class CutAnswerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    /// Starts `app` (an API key saved, the default preferences) with the cut reply first, asks, and
    /// waits until the cut answer shows.
    static void askForTheCutAnswer(App &app)
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        app.prepare();
        // Four pieces, then the server closes a body that announced no length: to the transport
        // that is a normal end, and only the missing "message_stop" tells the answer was cut.
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"A whole answer this time."_s));
        app.provider.on("POST", u"/v1/messages"_s)
            .once()
            .reply(FakeHttpResponse::sse(
                streamedText({ u"Four "_s, u"pieces "_s, u"then "_s, u"nothing"_s }, false), 150ms)
                    .withFraming(FakeHttpResponse::Framing::closeDelimited));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"tell me the whole thing"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Four pieces then nothing"_s), app.tail().constData());
        QVERIFY2(waitFor([&] { return app.element(u"Try Again"_s).has_value(); }, 30000),
            QByteArray(describe(app.pid()) + app.tail().right(1500)).constData());
    }

    /// Clicks Try Again and checks the request it sends: the question asked anew, none of the cut
    /// pieces nor the error with it.
    static void tryAgainAsksAnew(App &app)
    {
        const qsizetype asked = app.answerRequests().size();
        QVERIFY2(app.clickOn(u"Try Again"_s), qPrintable(app.failure()));
        QVERIFY2(app.waitForText(u"A whole answer this time."_s), app.tail().constData());
        QVERIFY2(waitFor([&] { return app.requestWith("tell me the whole thing", asked).has_value(); }, 5000),
            qPrintable(u"%1 answer requests before Try Again, %2 after"_s.arg(asked).arg(app.answerRequests().size())));
        QVERIFY(!app.requestWith("Four pieces", asked).has_value());
        QVERIFY(!app.requestWith("stopped partway", asked).has_value());
    }

    void aClosedConnectionShowsTheErrorWithTryAgain()
    {
        App app;
        askForTheCutAnswer(app);
        if (QTest::currentTestFailed())
            return;
        shot(u"cut-answer-error"_s);
        QVERIFY2(!containing(app.pid(), u"The response stopped partway through"_s).isEmpty(),
            "the error sentence is not shown");
        QVERIFY2(!containing(app.pid(), u"Four pieces then nothing"_s).isEmpty(), "the cut text was replaced");
        QVERIFY(!app.element(u"Copy"_s).has_value());
        QVERIFY(!app.element(u"Insert"_s).has_value());
        QVERIFY(containing(app.pid(), u"answered in"_s).isEmpty());
        // The log says which provider's stream ended early, in counts: none of the answer's words.
        // (The program's log reaches this test a moment after the screen shows the error.)
        QByteArray warning;
        (void)waitFor(
            [&] {
                for (const QByteArray &line : app.log().split('\n')) {
                    if (line.contains("stream ended early"))
                        warning = line;
                }
                return !warning.isEmpty();
            },
            10000);
        QVERIFY2(warning.contains("The Anthropic stream ended early"), app.tail().right(1500).constData());
        QVERIFY2(!warning.contains("pieces then") && !warning.contains("Four"), warning.constData());

        tryAgainAsksAnew(app);
    }

    // The desktop quits the program (SIGTERM) with the cut answer on screen; started again over the
    // same data, the history lists the conversation, and resumed it shows the cut pieces with the
    // error and Try Again, as before the quit.
    void aCutAnswerComesBackAfterARestart()
    {
        App app;
        askForTheCutAnswer(app);
        if (QTest::currentTestFailed())
            return;
        app.stop();
        QVERIFY(!QTest::currentTestFailed());

        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(key(u"ctrl+h"_s));
        QVERIFY2(app.waitForText(u"tell me the whole thing"_s, 10000),
            qPrintable(u"the history does not list the conversation with the cut answer\n"_s
                + QString::fromUtf8(describe(app.pid()))));
        // Return in the history's filter opens the newest match: the conversation, resumed.
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Four pieces then nothing"_s, 10000), describe(app.pid()).constData());
        QVERIFY2(waitFor([&] { return app.element(u"Try Again"_s).has_value(); }, 10000),
            QByteArray(describe(app.pid()) + app.tail().right(1500)).constData());
        shot(u"cut-answer-resumed"_s);
        QVERIFY2(!containing(app.pid(), u"The response stopped partway through"_s).isEmpty(),
            "the resumed answer shows no error sentence");
        QVERIFY(!app.element(u"Copy"_s).has_value());
        tryAgainAsksAnew(app);
    }
};

QTEST_MAIN(CutAnswerTest)
#include "cutanswertest.moc"
