// test-env: display
// test-timeout: 240
// An answer that breaks off after its first words: the words stay on screen with the error under
// them, Try Again asks anew, and neither the broken answer nor its error reaches the model. (The
// minute-long stall watch itself runs on a manual clock in the conversation tests.)
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;
using namespace std::chrono_literals;

// Where the last user message of a request body begins, for a failure's message.
static QByteArray userPart(const QByteArray &body)
{
    const qsizetype at = body.lastIndexOf("\"role\":\"user\"");
    return at < 0 ? body.left(300) : body.mid(at, 300);
}

class StalledAnswerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void theStreamedTextStaysUnderTheError()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        // The first answer breaks off after its first words (the three events up to them); routes are
        // tried newest first, so the one-off lies over the standing answer.
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"A whole answer this time."_s));
        app.provider.on("POST", u"/v1/messages"_s)
            .once()
            .reply(FakeHttpResponse::sse(streamedText({ u"The first words "_s }, false), 300ms).withDropAfterChunks(3));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"tell me everything"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"The first words"_s), app.tail().constData());
        // The error comes under the words, with Try Again in place of Copy and Adjust.
        QVERIFY2(waitFor([&] { return app.element(u"Try Again"_s).has_value(); }, 30000),
            QByteArray(describe(app.pid()) + app.tail().right(1500)).constData());
        shot(u"stall-error"_s);
        QVERIFY2(!containing(app.pid(), u"The first words"_s).isEmpty(), "the streamed text was replaced by the error");
        QVERIFY(!app.element(u"Copy"_s).has_value());

        const qsizetype asked = app.answerRequests().size();
        QVERIFY2(app.clickOn(u"Try Again"_s), qPrintable(app.failure()));
        QVERIFY2(app.waitForText(u"A whole answer this time."_s), app.tail().constData());
        QVERIFY2(waitFor([&] { return app.requestWith("tell me everything", asked).has_value(); }, 5000),
            qPrintable(u"%1 answer requests before Try Again, %2 after; the last: %3"_s.arg(asked)
                           .arg(app.answerRequests().size())
                           .arg(QString::fromUtf8(userPart(app.answerRequests().constLast().body)))));
        // Neither the broken answer's words nor an error went back to the model as its turn.
        QVERIFY(!app.requestWith("The first words", asked).has_value());
    }
};

QTEST_MAIN(StalledAnswerTest)
#include "stalledanswertest.moc"
