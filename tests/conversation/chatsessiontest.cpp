// Stored conversations, their messages and answer displays in JSON.
#include "conversation/ChatSession.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

const QString apiKey = u"sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789"_s;

QJsonObject parsed(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

StoredTurnDisplay fullDisplay()
{
    StoredTurnDisplay display;
    display.content = u"Here is the plan."_s;
    display.modelName = u"Model"_s;
    display.sources = { { u"https://a.example/x"_s, u"A"_s }, { u"https://b.example/"_s, std::nullopt } };
    display.toolActivities = { u"Searched Slack"_s };
    TurnContext context;
    context.source = TurnContext::Source::slack;
    context.activities = { u"Searched messages"_s };
    context.items = { { u"C1:1"_s, u"standup"_s, u"#team · Ann"_s, QUrl(u"https://slack.example/a"_s) },
        { u"C1:2"_s, u"no detail"_s, std::nullopt, std::nullopt } };
    context.corrections = { { u"stnadup"_s, u"standup"_s } };
    display.contexts = { context };
    ToolAttribution attribution;
    attribution.attached = { u"Slack"_s };
    attribution.recordRead(u"Slack"_s, true, false);
    display.toolAttribution = attribution;
    display.vaultNotes = { { u"a/b.md"_s, u"B"_s, u"Heading"_s, std::nullopt, u"c.md"_s } };
    display.vaultSkippedCount = 2;
    display.vaultWithheldCount = 1;
    display.thinkingSeconds = 1.5;
    display.answerSeconds = 3.25;
    return display;
}

} // namespace

class ChatSessionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void messageWithoutDisplayHasOnlyRoleAndContent()
    {
        const StoredMessage message { u"user"_s, u"hi"_s, std::nullopt };
        const QJsonObject object = message.toJson();
        QCOMPARE(object.keys(), (QStringList { u"content"_s, u"role"_s }));
        QCOMPARE(StoredMessage::fromJson(object), message);
        QCOMPARE(StoredMessage::fromJson(parsed(R"({"role":"user","content":"hi","display":null})")), message);
    }

    // A failed turn's question and answer carry the mark; a message without it is written and read
    // exactly as before the mark existed, and a present mark is read strictly.
    void interruptedMarkRoundTrips_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("interrupted");
        QTest::addColumn<std::optional<QString>>("error");
        QTest::addColumn<bool>("asksForKey");
        const QByteArray display
            = R"("display":{"content":"Half","sources":[],"toolActivities":[],"contexts":[],"vaultNotes":[])";
        QTest::newRow("finished answer, stored before the mark")
            << QByteArray(R"({"role":"assistant","content":"Half",)" + display + "}}") << false
            << std::optional<QString>() << false;
        QTest::newRow("cut answer with its error") << QByteArray(
            R"({"role":"assistant","content":"Half",)" + display + R"(,"error":"It stopped."},"interrupted":true})")
                                                   << true << std::optional(u"It stopped."_s) << false;
        QTest::newRow("refused key") << QByteArray(R"({"role":"assistant","content":"",)" + display
            + R"(,"error":"Key refused.","errorAsksForKey":true},"interrupted":true})")
                                     << true << std::optional(u"Key refused."_s) << true;
        QTest::newRow("failed turn's question")
            << QByteArray(R"({"role":"user","content":"tell me","interrupted":true})") << true
            << std::optional<QString>() << false;
        QTest::newRow("mark null") << QByteArray(R"({"role":"user","content":"q","interrupted":null})") << false
                                   << std::optional<QString>() << false;
    }
    void interruptedMarkRoundTrips()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, interrupted);
        QFETCH(std::optional<QString>, error);
        QFETCH(bool, asksForKey);
        const StoredMessage message = StoredMessage::fromJson(parsed(json));
        QCOMPARE(message.interrupted, interrupted);
        QCOMPARE(message.display ? message.display->error : std::nullopt, error);
        QCOMPARE(message.display && message.display->errorAsksForKey, asksForKey);

        const QJsonObject written = message.toJson();
        QCOMPARE(written.contains(u"interrupted"_s), interrupted);
        if (interrupted)
            QCOMPARE(written[u"interrupted"_s], QJsonValue(true));
        const QJsonObject writtenDisplay = written[u"display"_s].toObject();
        QCOMPARE(writtenDisplay.contains(u"error"_s), error.has_value());
        QCOMPARE(writtenDisplay.contains(u"errorAsksForKey"_s), asksForKey);
        QCOMPARE(StoredMessage::fromJson(written), message);
        QCOMPARE(StoredMessage::fromPayload(StoredMessage::payload({ message, message })),
            (QList<StoredMessage> { message, message }));
    }

    void payloadRoundTripsAndFailsAsAWhole_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("one message lacks content")
            << QByteArray(R"([{"role":"user","content":"a"},{"role":"assistant"}])");
        QTest::newRow("content not text") << QByteArray(R"([{"role":"user","content":3}])");
        QTest::newRow("display lacks vaultNotes") << QByteArray(
            R"([{"role":"assistant","content":"a","display":{"content":"a","sources":[],"toolActivities":[],"contexts":[]}}])");
        QTest::newRow("not an array") << QByteArray(R"({"role":"user","content":"a"})");
        QTest::newRow("not JSON") << QByteArray("[{");
        QTest::newRow("element not an object") << QByteArray(R"(["a"])");
        QTest::newRow("mark not a boolean") << QByteArray(R"([{"role":"user","content":"a","interrupted":"yes"}])");
        QTest::newRow("display error not text") << QByteArray(
            R"([{"role":"assistant","content":"a","display":{"content":"a","sources":[],"toolActivities":[],"contexts":[],"vaultNotes":[],"error":1}}])");
    }
    void payloadRoundTripsAndFailsAsAWhole()
    {
        QFETCH(QByteArray, payload);
        QCOMPARE(StoredMessage::fromPayload(payload), std::nullopt);

        const QList<StoredMessage> messages { { u"user"_s, u"question"_s, std::nullopt },
            { u"assistant"_s, u"answer"_s, fullDisplay() } };
        QCOMPARE(StoredMessage::fromPayload(StoredMessage::payload(messages)), messages);
        QCOMPARE(StoredMessage::fromPayload("[]"), QList<StoredMessage> {});
    }

    void displayLeavesOutAbsentOptionals()
    {
        StoredTurnDisplay display;
        display.content = u"x"_s;
        display.sources = { { u"https://a.example/"_s, std::nullopt } };
        const QJsonObject object = display.toJson();
        QCOMPARE(object.keys(),
            (QStringList { u"content"_s, u"contexts"_s, u"sources"_s, u"toolActivities"_s, u"vaultNotes"_s }));
        QVERIFY(!object[u"sources"_s].toArray().at(0).toObject().contains(u"title"_s));
        QCOMPARE(StoredTurnDisplay::fromJson(object), display);
        QCOMPARE(StoredTurnDisplay::fromJson(fullDisplay().toJson()), fullDisplay());

        // Restored sources get fresh identifiers every time.
        const QList<WebSource> first = display.webSources();
        QCOMPARE(first.at(0).url, u"https://a.example/"_s);
        QCOMPARE(first.at(0).title, std::nullopt);
        QVERIFY(first.at(0).id != display.webSources().at(0).id);
    }

    void turnContextRejectsUnknownSource()
    {
        QJsonObject object = fullDisplay().contexts.at(0).toJson();
        QCOMPARE(object[u"source"_s].toString(), u"slack"_s);
        object[u"source"_s] = u"fax"_s;
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, TurnContext::fromJson(object));
        object.remove(u"source"_s);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, TurnContext::fromJson(object));
    }

    void redactedMasksTextsButNotAddresses()
    {
        StoredTurnDisplay display = fullDisplay();
        display.content = u"key "_s + apiKey;
        display.error = u"Refused "_s + apiKey;
        display.toolActivities = { u"Used "_s + apiKey };
        display.contexts[0].activities = { u"Read "_s + apiKey };
        display.contexts[0].items[0].title = apiKey;
        display.contexts[0].items[0].detail = u"detail "_s + apiKey;
        display.contexts[0].items[0].url = QUrl(u"https://slack.example/"_s + apiKey);
        display.sources = { { u"https://a.example/"_s + apiKey, apiKey } };

        const StoredTurnDisplay masked = display.redacted();
        for (const QString &text :
            { masked.content, *masked.error, masked.toolActivities.at(0), masked.contexts[0].activities.at(0),
                masked.contexts[0].items[0].title, *masked.contexts[0].items[0].detail })
            QVERIFY2(!text.contains(apiKey) && text.contains(u"[REDACTED"_s), qPrintable(text));
        QCOMPARE(masked.contexts[0].items[0].url, display.contexts[0].items[0].url);
        QCOMPARE(masked.sources, display.sources);
        QCOMPARE(masked.vaultNotes, display.vaultNotes);
        QCOMPARE(masked.toolAttribution, display.toolAttribution);
    }

    void stripsAssistantMarkers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("google note and blank lines")
            << u"Done.\n\n[Google actions taken this turn: sent mail to a\nand b]\n\n"_s << u"Done."_s;
        QTest::newRow("image note") << u"Here you go. [Generated an image for: a cat]"_s << u"Here you go."_s;
        QTest::newRow("both") << u"Ok\n[Google actions taken this turn: x] [Generated an image for: y]"_s << u"Ok"_s;
        QTest::newRow("note not at the end kept")
            << u"[Generated an image for: y] and more"_s << u"[Generated an image for: y] and more"_s;
        QTest::newRow("plain") << u"  text \n"_s << u"text"_s;
    }
    void stripsAssistantMarkers()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(stripAssistantMarkers(stored), shown);
    }

    void sessionJson()
    {
        ChatSession session { u"id-1"_s, u"Title"_s, { { u"user"_s, u"q"_s, std::nullopt } }, u"model-x"_s,
            QDateTime::fromSecsSinceEpoch(JsonCoding::referenceDateUnixSeconds + 100, Qt::UTC), 1, std::nullopt };
        QJsonObject object = session.toJson();
        QVERIFY(!object.contains(u"projectID"_s));
        QCOMPARE(object[u"startedAt"_s].toDouble(), 100.0);
        QCOMPARE(ChatSession::fromJson(object), session);

        session.projectID = u"p"_s;
        QCOMPARE(ChatSession::fromJson(session.toJson()), session);

        object.remove(u"messageCount"_s);
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, ChatSession::fromJson(object));
    }
};

QTEST_GUILESS_MAIN(ChatSessionTest)
#include "chatsessiontest.moc"
