// The Anthropic client against a local server: streamed replies from hand-written event streams,
// the one-shot completion, keys from a real keyring, error bodies, drops and stalls.
// test-timeout: 180
#include "ClientTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/json/JsonCoding.h"
#include "models/AnthropicClient.h"
#include "models/RequestErrorText.h"
#include "models/StreamCutError.h"
#include "models/StreamStalledError.h"
#include "models/TransportError.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClientTesting;
using AnthropicClient::Message;
using Chunk = AssistantStreamChunk;

class AnthropicClientTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::anthropic };

    static QList<Message> conversation() { return { Message::plain(u"user"_s, u"What's on my calendar?"_s) }; }

    StreamResult streamOnce(bool webSearch = false)
    {
        return drain(
            AnthropicClient::stream(conversation(), AIModel::claudeSonnet, std::nullopt, webSearch, std::nullopt));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
    }

    void init()
    {
        QVERIFY(m_net.startServer());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
    }

    void cleanup()
    {
        m_net.stopServer();
    }

    void streamsTextAndAssembledToolCalls()
    {
        KeychainStore::saveString(u"sk-ant-team-key"_s, KeychainStore::organizationKeyItem(u"anthropic"_s));
        m_net.server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(sseFixture("anthropic_text_and_tool.txt"), 1ms));

        const StreamResult result = streamOnce();
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        const QList<Chunk> expected { text("Let me "), text(""), Chunk::text(u"check été 😀 \"notes\"\n"_s),
            Chunk::toolUseStarted(u"search_notes"_s),
            Chunk::toolCall({ u"toolu_01A"_s, u"search_notes"_s, u"{\"query\": \"q3 plan\", \"limit\": 5}"_s }),
            Chunk::toolUseStarted(u"list_events"_s), Chunk::toolCall({ u"toolu_01B"_s, u"list_events"_s, u"{}"_s }),
            Chunk::stopReason(u"tool_use"_s) };
        QCOMPARE(result.chunks, expected);

        QCOMPARE(m_net.server->requests().size(), 1);
        const RecordedRequest sent = m_net.server->lastRequest();
        QCOMPARE(sent.header("x-api-key"), "sk-ant-team-key"_ba);
        QCOMPARE(sent.header("anthropic-version"), "2023-06-01"_ba);
        QCOMPARE(sent.header("content-type"), "application/json"_ba);
        QVERIFY(sent.header("anthropic-beta").isEmpty());
        QCOMPARE(sent.body,
            AnthropicClient::requestBody(conversation(), AIModel::claudeSonnet, true, std::nullopt, false, {}));
    }

    // Replies the length limit ended: the answer says it was cut; a tool call whose input it cut is
    // announced, then said to be cut, and never handed out.
    void lengthLimitEndsTheReply_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<Chunk>>("expected");
        QTest::newRow("in the text") << u"anthropic_max_tokens.txt"_s
                                     << QList<Chunk> { text("The first three steps are"),
                                            Chunk::text(AssistantStreamChunk::lengthLimitNotice),
                                            Chunk::stopReason(u"max_tokens"_s) };
        QTest::newRow("in a tool call's input")
            << u"anthropic_cut_tool_input.txt"_s
            << QList<Chunk> { text("Drafting the note."), Chunk::toolUseStarted(u"write_note"_s),
                   Chunk::toolCallCut(u"write_note"_s), Chunk::stopReason(u"max_tokens"_s) };
    }
    void lengthLimitEndsTheReply()
    {
        QFETCH(QString, fixture);
        QFETCH(QList<Chunk>, expected);
        m_net.server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(sseFixture(qPrintable(fixture))));
        const StreamResult result = streamOnce();
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(result.chunks, expected);
    }

    void webSearchSourcesOnceAndPause()
    {
        m_net.server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(sseFixture("anthropic_web_search.txt")));
        const StreamResult result = streamOnce(true);
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        const QList<Chunk> expected { Chunk::webSearchStarted(), source("https://example.org/a", u"First title"_s),
            text("Sunny."), source("https://example.org/b"), Chunk::searchPaused(),
            Chunk::stopReason(u"pause_turn"_s) };
        QCOMPARE(result.withoutSourceIds(), expected);
        const QJsonObject body = QJsonDocument::fromJson(m_net.server->lastRequest().body).object();
        QCOMPARE(body[u"tools"_s].toArray().first()[u"type"_s].toString(), u"web_search_20260209"_s);
    }

    void framingJoinsSplitDataAndSkipsUnreadable()
    {
        // Sent in uneven pieces so that lines arrive split across reads.
        QByteArray all;
        for (const QByteArray &piece : sseFixture("anthropic_odd_framing.txt"))
            all += piece;
        m_net.server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::stream({ { all, 0ms } }, "text/event-stream").withChunkSize(7));
        const StreamResult result = streamOnce();
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(result.chunks, (QList<Chunk> { text("joined"), text(" after done"), text(" end") }));
    }

    void errorStatusIsMaskedAndNothingYielded_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("401 echoing the key")
            << 401
            << QByteArray(
                   R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789"}})");
        QTest::newRow("201 is no success here") << 201 << QByteArray(R"({"content":[]})");
        QTest::newRow("529 overloaded")
            << 529 << QByteArray(R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})");
        QTest::newRow("500 not UTF-8") << 500
                                       << QByteArray("\xff\xfe sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789");
    }

    void errorStatusIsMaskedAndNothingYielded()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_net.server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::json(body, status));
        const StreamResult result = streamOnce();
        QVERIFY(result.chunks.isEmpty());
        AnthropicError storage = AnthropicError::missingAPIKey();
        const AnthropicError *error = errorAs(result.error, storage);
        QVERIFY2(error, qPrintable(errorText(result.error)));
        QCOMPARE(error->kind(), AnthropicError::Case::httpError);
        QCOMPARE(error->status(), status);
        QVERIFY(!error->message().isEmpty());
        QVERIFY2(!error->message().contains(u"AbCdEfGhIjKlMnOp"_s), qPrintable(error->message()));
        QCOMPARE(error->message(),
            providerErrorText(status, QByteArrayView(body).isValidUtf8() ? QString::fromUtf8(body) : QString(),
                ErrorService::provider(u"Anthropic"_s)));
    }

    // The service reports an overload inside the stream: the text before it stays delivered and the
    // reply ends with the overload's sentence, not as a finished answer.
    void errorEventEndsTheReplyWithItsSentence()
    {
        const QByteArray overloaded = R"({"type":"error","error":{"type":"overloaded_error","message":"Overloaded"}})";
        const QList<QByteArray> events { "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{}}\n\n",
            "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0,"
            "\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n",
            "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
            "\"delta\":{\"type\":\"text_delta\",\"text\":\"Half an \"}}\n\n",
            "event: error\ndata: " + overloaded + "\n\n",
            "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":0,"
            "\"delta\":{\"type\":\"text_delta\",\"text\":\"never\"}}\n\n" };
        m_net.server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(events));
        const StreamResult result = streamOnce();
        QCOMPARE(result.chunks, (QList<Chunk> { text("Half an ") }));
        AnthropicError storage = AnthropicError::missingAPIKey();
        const AnthropicError *error = errorAs(result.error, storage);
        QVERIFY2(error, qPrintable(errorText(result.error)));
        QCOMPARE(error->kind(), AnthropicError::Case::httpError);
        QCOMPARE(error->status(), 529);
        QCOMPARE(error->message(),
            providerErrorText(529, QString::fromUtf8(overloaded), ErrorService::provider(u"Anthropic"_s)));
    }

    void missingKeySendsNothing()
    {
        KeychainStore::deleteItem(KeychainStore::anthropicAPIKeyItem);
        m_net.server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse({ sseData("{}") }));
        const StreamResult result = streamOnce();
        AnthropicError storage = AnthropicError::missingAPIKey();
        const AnthropicError *error = errorAs(result.error, storage);
        QVERIFY(error);
        QCOMPARE(error->kind(), AnthropicError::Case::missingAPIKey);
        QCOMPARE(QString::fromUtf8(error->what()),
            u"Missing Anthropic API key. Add it to the keyring or to the build setting "
            "QUORVEL_DEFAULT_ANTHROPIC_KEY for development."_s);
        QVERIFY(m_net.server->requests().isEmpty());
    }

    void keyIsReadAtEveryRequest()
    {
        m_net.server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse({ sseData("[DONE]") }));
        QVERIFY(!streamOnce().error);
        KeychainStore::saveString(u"sk-ant-changed"_s, KeychainStore::anthropicAPIKeyItem);
        QVERIFY(!streamOnce().error);
        QCOMPARE(m_net.server->requests().size(), 2);
        QCOMPARE(m_net.server->requests().at(0).header("x-api-key"), "sk-ant-own-key"_ba);
        QCOMPARE(m_net.server->requests().at(1).header("x-api-key"), "sk-ant-changed"_ba);
    }

    void droppedConnectionKeepsWhatArrived()
    {
        // The connection goes down inside the tool block: the text already yielded stays delivered,
        // the unfinished tool call is never handed out, and the reply ends cut off.
        m_net.server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(sseFixture("anthropic_text_and_tool.txt")).withDropAfterChunks(10));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^The Anthropic stream ended early"_s));
        const StreamResult result = streamOnce();
        QCOMPARE(result.chunks.mid(0, 3),
            (QList<Chunk> { text("Let me "), text(""), Chunk::text(u"check été 😀 \"notes\"\n"_s) }));
        for (const Chunk &chunk : result.chunks)
            QVERIFY(!chunk.get<Chunk::ToolCall>());
        StreamCutError storage(false);
        QVERIFY2(errorAs(result.error, storage), qPrintable(errorText(result.error)));
    }

    void stalledStreamEndsThroughTheWatchdog()
    {
        ManualClock clock;
        m_net.server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(sseFixture("anthropic_text_and_tool.txt")).withStallAfterChunks(5));
        std::stop_source stop;
        auto watched = ActivityClock::watch(AnthropicClient::stream(conversation(), AIModel::claudeSonnet, std::nullopt,
                                                false, std::nullopt, stop.get_token()),
            stop, clock);
        int received = 0;
        auto task = drainTask(std::move(watched), [&received](const Chunk &) { ++received; });
        QTRY_COMPARE(received, 2);
        clock.advance(ActivityClock::nextChunkBudget + 2s);
        const StreamResult result = QCoro::waitFor(std::move(task));
        QCOMPARE(result.chunks.size(), 2);
        StreamStalledError storage(0, false);
        const StreamStalledError *stalled = errorAs(result.error, storage);
        QVERIFY2(stalled, qPrintable(errorText(result.error)));
        QVERIFY(stalled->receivedAnything());
        QVERIFY(stop.stop_requested());
    }

    void completeReturnsTheFirstTextBlock_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("text after a tool block") << QByteArray(
            R"({"id":"m","content":[{"type":"tool_use","id":"t","name":"n","input":{}},{"type":"text","text":"Done."}]})")
                                                 << u"Done."_s;
        QTest::newRow("only a tool block")
            << QByteArray(R"({"content":[{"type":"tool_use","id":"t","name":"n","input":{}}]})") << QString();
        QTest::newRow("text block without text") << QByteArray(R"({"content":[{"type":"text"}]})") << QString();
    }

    void completeReturnsTheFirstTextBlock()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        m_net.server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::json(reply));
        const Outcome<QString> answer = run(AnthropicClient::complete(u"Summarise"_s, AIModel::claudeHaiku55));
        QVERIFY2(answer, qPrintable(errorText(answer.error())));
        QCOMPARE(*answer, text);
        const QJsonObject body = QJsonDocument::fromJson(m_net.server->lastRequest().body).object();
        QCOMPARE(body[u"stream"_s], QJsonValue(false));
        QVERIFY(!body.contains(u"tools"_s));
        QCOMPARE(body[u"model"_s].toString(), AIModel(AIModel::claudeHaiku55).rawValue());
    }

    void completeFailures()
    {
        m_net.server->on("POST", u"/v1/messages"_s)
            .once()
            .reply(FakeHttpResponse::json(R"({"error":{"message":"busy"}})", 429));
        const Outcome<QString> refused = run(AnthropicClient::complete(u"x"_s, AIModel::claudeSonnet));
        AnthropicError storage = AnthropicError::missingAPIKey();
        const AnthropicError *error = errorAs(refused.error(), storage);
        QVERIFY2(error, qPrintable(errorText(refused.error())));
        QCOMPARE(error->kind(), AnthropicError::Case::httpError);
        QCOMPARE(error->status(), 429);

        m_net.server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::json(R"({"content":"not a list"})"));
        const Outcome<QString> unreadable = run(AnthropicClient::complete(u"x"_s, AIModel::claudeSonnet));
        JsonDecodeError decodeStorage(QString {});
        QVERIFY2(errorAs(unreadable.error(), decodeStorage), qPrintable(errorText(unreadable.error())));
    }
};

QTEST_GUILESS_MAIN(AnthropicClientTest)
#include "anthropicclienttest.moc"
