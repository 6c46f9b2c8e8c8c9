// test-env: display
// test-timeout: 300
// An answer that stalls after its first words: the words stay on screen with the error under them,
// Try Again asks anew, and the error never reaches the model.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;
using namespace std::chrono_literals;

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
        // The first answer stops after its first words (the three events up to them) and says no more.
        app.provider.on("POST", u"/v1/messages"_s)
            .once()
            .reply(FakeHttpResponse::sse(streamedText({ u"The first words "_s }, false), 10ms).withStallAfterChunks(3));
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"A whole answer this time."_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"tell me everything"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"The first words"_s), app.tail().constData());
        // The stream watch gives up after a minute of silence.
        QVERIFY2(app.waitForText(u"stopped partway"_s, 100000), app.tail().constData());
        QVERIFY2(!containing(app.pid(), u"The first words"_s).isEmpty(), "the streamed text was replaced by the error");
        shot(u"stall-error"_s);
        QVERIFY(app.element(u"Try Again"_s).has_value());
        app.provider.releaseStalled();

        const qsizetype asked = app.answerRequests().size();
        QVERIFY2(app.clickOn(u"Try Again"_s), qPrintable(app.failure()));
        QVERIFY2(app.waitForText(u"A whole answer this time."_s), app.tail().constData());
        QVERIFY(app.requestWith("tell me everything", asked).has_value());
        QVERIFY(!app.requestWith("stopped partway").has_value());
    }
};

QTEST_MAIN(StalledAnswerTest)
#include "stalledanswertest.moc"
