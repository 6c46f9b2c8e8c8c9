// The Gemini client against a local server: streamed replies from hand-written event streams
// (text, function calls, grounding sources, errors mid-stream), the one-shot completion, keys from
// a real keyring, error bodies, drops, stalls and the chat entry's route to it.
// test-timeout: 180
#include "ClientTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/json/JsonCoding.h"
#include "models/AnthropicClient.h"
#include "models/ChatEntry.h"
#include "models/GeminiClient.h"
#include "models/RequestErrorText.h"
#include "models/StreamCutError.h"
#include "models/StreamStalledError.h"
#include "models/TransportError.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClientTesting;
using AnthropicClient::Message;
using Chunk = AssistantStreamChunk;

namespace {

const QString streamPath = u"/v1beta/models/gemini-3.5-pro:streamGenerateContent"_s;
const QString oneShotPath = u"/v1beta/models/gemini-3.1-flash-lite:generateContent"_s;
/// A reply's last chunk, as Gemini ends every whole reply: its candidate's finish reason.
const QByteArray finishedReply = R"({"candidates":[{"content":{"parts":[]},"finishReason":"STOP"}]})";

QJsonObject searchTool()
{
    return QJsonDocument::fromJson(R"({"name":"search_vault","description":"Searches notes.",
        "input_schema":{"type":"object","properties":{"query":{"type":"string"}},"required":["query"]}})")
        .object();
}

} // namespace

class GeminiClientTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::gemini };

    static QList<Message> conversation() { return { Message::plain(u"user"_s, u"What's new in Q3?"_s) }; }

    StreamResult streamOnce(bool webSearch = false, std::optional<QList<QJsonObject>> tools = std::nullopt,
        std::optional<QString> context = std::nullopt)
    {
        return drain(GeminiClient::stream(
            conversation(), AIModel::geminiPro35, std::move(context), webSearch, std::move(tools)));
    }

    static GeminiError geminiError(const std::exception_ptr &error, bool *ok)
    {
        GeminiError storage = GeminiError::missingAPIKey();
        *ok = errorAs(error, storage) != nullptr;
        return storage;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
    }

    void init()
    {
        QVERIFY(m_net.startServer());
        KeychainStore::saveString(u"g-own-key"_s, KeychainStore::geminiAPIKeyItem);
    }

    void cleanup()
    {
        m_net.stopServer();
    }

    void streamsTextCallsAndSources()
    {
        KeychainStore::saveString(u"g-team-key"_s, KeychainStore::organizationKeyItem(u"gemini"_s));
        m_net.server->on("POST", streamPath)
            .reply(FakeHttpResponse::sse(sseFixture("gemini_calls_and_grounding.txt"), 1ms));

        const StreamResult result = streamOnce(true, QList<QJsonObject> { searchTool() }, u"Project: Atlas"_s);
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        const QList<Chunk> expected { text("Looking it up."), Chunk::toolUseStarted(u"search_vault"_s),
            Chunk::toolUseStarted(u"list_events"_s), text("Found "), Chunk::webSearchStarted(),
            source("https://example.org/a", u"First title"_s), source("https://example.org/b"),
            Chunk::toolUseStarted(u"read_note"_s), Chunk::text(u"été 😀 \"done\""_s),
            Chunk::toolCall(
                { u"gemini-call-0-search_vault"_s, u"search_vault"_s, u"{\"limit\":5,\"query\":\"q3 plan\"}"_s }),
            Chunk::toolCall({ u"gemini-call-1-list_events"_s, u"list_events"_s, u"{}"_s }),
            Chunk::toolCall({ u"gemini-call-2-read_note"_s, u"read_note"_s, u"{\"id\":\"n-1\"}"_s }),
            Chunk::stopReason(u"tool_use"_s) };
        QCOMPARE(result.withoutSourceIds(), expected);

        QCOMPARE(m_net.server->requests().size(), 1);
        const RecordedRequest sent = m_net.server->lastRequest();
        QCOMPARE(sent.query.query(), u"alt=sse"_s);
        QCOMPARE(sent.header("x-goog-api-key"), "g-team-key"_ba);
        QCOMPARE(sent.header("content-type"), "application/json"_ba);
        const QJsonObject body = sent.json().object();
        QCOMPARE(
            body.keys(), (QStringList { u"contents"_s, u"generationConfig"_s, u"system_instruction"_s, u"tools"_s }));
        QCOMPARE(body[u"system_instruction"_s][u"parts"_s][0][u"text"_s].toString(),
            AnthropicClient::defaultSystemPrompt() + u"\n\nContext for this conversation:\nProject: Atlas"_s);
        QCOMPARE(body[u"generationConfig"_s].toObject(), (QJsonObject { { u"maxOutputTokens"_s, 4096 } }));
        QCOMPARE(body[u"contents"_s].toArray(), GeminiClient::contents(conversation()));
        // Declarations only, although web search was asked for.
        const QJsonArray tools = body[u"tools"_s].toArray();
        QCOMPARE(tools.size(), 1);
        QCOMPARE(tools[0].toObject().keys(), QStringList { u"functionDeclarations"_s });
    }

    void textOnlyStreamHasNoStopReason()
    {
        m_net.server->on("POST", streamPath).reply(FakeHttpResponse::sse(sseFixture("gemini_text_only.txt")));
        const StreamResult result = streamOnce();
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(result.chunks, (QList<Chunk> { text("Sunny "), text("today.") }));
    }

    void requestTools_data()
    {
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<QList<QJsonObject>>("tools");
        QTest::addColumn<QByteArray>("expected");
        const QJsonObject unnamed { { u"name"_s, u""_s }, { u"description"_s, u"x"_s } };
        QTest::newRow("nothing") << false << QList<QJsonObject>() << QByteArray();
        QTest::newRow("search only") << true << QList<QJsonObject>() << QByteArray(R"([{"google_search":{}}])");
        QTest::newRow("no usable tool, search")
            << true << QList<QJsonObject> { unnamed } << QByteArray(R"([{"google_search":{}}])");
        QTest::newRow("no usable tool, no search") << false << QList<QJsonObject> { unnamed } << QByteArray();
        QTest::newRow("tools win over search")
            << true << QList<QJsonObject> { searchTool(), unnamed }
            << QByteArray(
                   R"([{"functionDeclarations":[{"description":"Searches notes.","name":"search_vault","parameters":{"properties":{"query":{"type":"string"}},"required":["query"],"type":"object"}}]}])");
    }

    void requestTools()
    {
        QFETCH(bool, webSearch);
        QFETCH(QList<QJsonObject>, tools);
        QFETCH(QByteArray, expected);
        const QJsonObject body
            = QJsonDocument::fromJson(GeminiClient::requestBody(conversation(), u" \n\t "_s, webSearch, tools))
                  .object();
        QCOMPARE(
            body[u"system_instruction"_s][u"parts"_s][0][u"text"_s].toString(), AnthropicClient::defaultSystemPrompt());
        if (expected.isEmpty())
            QVERIFY(!body.contains(u"tools"_s));
        else
            QCOMPARE(QJsonDocument(body[u"tools"_s].toArray()).toJson(QJsonDocument::Compact), expected);
    }

    void promptLimit_data()
    {
        QTest::addColumn<qsizetype>("characters");
        QTest::addColumn<bool>("refused");
        QTest::newRow("exactly at the limit") << qsizetype(96000) << false;
        QTest::newRow("one token over") << qsizetype(96001) << true;
    }

    void promptLimit()
    {
        QFETCH(qsizetype, characters);
        QFETCH(bool, refused);
        m_net.server->on("POST", streamPath).reply(FakeHttpResponse::sse({ sseData(finishedReply) }));
        const QList<Message> messages { Message::plain(u"user"_s, QString(characters, u'x')) };
        const StreamResult result
            = drain(GeminiClient::stream(messages, AIModel::geminiPro35, std::nullopt, false, std::nullopt));
        if (!refused) {
            QVERIFY2(!result.error, qPrintable(errorText(result.error)));
            QCOMPARE(m_net.server->requests().size(), 1);
            return;
        }
        bool ok = false;
        const GeminiError error = geminiError(result.error, &ok);
        QVERIFY2(ok, qPrintable(errorText(result.error)));
        QCOMPARE(error.kind(), GeminiError::Case::promptTooLarge);
        QCOMPARE(error.estimated(), 24001);
        QCOMPARE(error.limit(), 24000);
        QCOMPARE(error.message(), u"Prompt is too large: estimated 24001 tokens, limit 24000."_s);
        QVERIFY(m_net.server->requests().isEmpty());
    }

    void keysAreReadAtEveryRequest()
    {
        m_net.server->on("POST", streamPath).reply(FakeHttpResponse::sse({ sseData(finishedReply) }));
        QVERIFY(!streamOnce().error);
        KeychainStore::saveString(u"g-team-key"_s, KeychainStore::organizationKeyItem(u"gemini"_s));
        QVERIFY(!streamOnce().error);
        KeychainStore::deleteAll();
        const StreamResult missing = streamOnce();
        bool ok = false;
        const GeminiError error = geminiError(missing.error, &ok);
        QVERIFY(ok);
        QCOMPARE(error.kind(), GeminiError::Case::missingAPIKey);
        QCOMPARE(error.message(), u"Missing Google Gemini API key. Add it in Settings."_s);

        QCOMPARE(m_net.server->requests().size(), 2);
        QCOMPARE(m_net.server->requests().at(0).header("x-goog-api-key"), "g-own-key"_ba);
        QCOMPARE(m_net.server->requests().at(1).header("x-goog-api-key"), "g-team-key"_ba);
    }

    void errorStatusIsMasked_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("400 echoing the key")
            << 400
            << QByteArray(
                   R"({"error":{"code":400,"message":"API key not valid: AIzaSyAbCdEfGhIjKlMnOpQrStUvWxYz0123456 sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789","status":"INVALID_ARGUMENT"}})");
        QTest::newRow("429 quota")
            << 429
            << QByteArray(
                   R"({"error":{"code":429,"message":"Resource has been exhausted (e.g. check quota).","status":"RESOURCE_EXHAUSTED"}})");
        QTest::newRow("201 is not 200") << 201 << QByteArray("{}");
        QTest::newRow("500 not UTF-8") << 500
                                       << QByteArray("\xff\xfe sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789");
    }

    void errorStatusIsMasked()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_net.server->on("POST", streamPath).reply(FakeHttpResponse::json(body, status));
        m_net.server->on("POST", oneShotPath).reply(FakeHttpResponse::json(body, status));
        const QString expected
            = providerErrorText(status, QByteArrayView(body).isValidUtf8() ? QString::fromUtf8(body) : QString(),
                ErrorService::provider(u"Google Gemini"_s));
        QVERIFY(!expected.contains(u"AbCdEfGhIjKlMnOp"_s));

        const StreamResult streamed = streamOnce();
        QVERIFY(streamed.chunks.isEmpty());
        const Outcome<QString> answered = run(GeminiClient::complete(u"x"_s, AIModel::geminiFlashLite));
        for (const std::exception_ptr &failure : { streamed.error, answered.error() }) {
            bool ok = false;
            const GeminiError error = geminiError(failure, &ok);
            QVERIFY2(ok, qPrintable(errorText(failure)));
            QCOMPARE(error.kind(), GeminiError::Case::httpError);
            QCOMPARE(error.status(), status);
            QCOMPARE(error.message(), expected);
        }
    }

    void droppedConnectionKeepsWhatArrived()
    {
        // The connection goes down after the second event: what was yielded stays, the announced
        // calls are never handed out. (Qt now and then reads a cut chunked body as a normal end;
        // the client cannot tell that apart, so only the reported drop is checked.)
        m_net.server->on("POST", streamPath)
            .reply(FakeHttpResponse::sse(sseFixture("gemini_calls_and_grounding.txt"), 10ms).withDropAfterChunks(3));
        const StreamResult result = streamOnce();
        QCOMPARE(result.chunks.mid(0, 3),
            (QList<Chunk> { text("Looking it up."), Chunk::toolUseStarted(u"search_vault"_s),
                Chunk::toolUseStarted(u"list_events"_s) }));
        if (!result.error)
            return;
        // A connection lost once the stream was open cuts the answer.
        StreamCutError storage(false);
        QVERIFY2(errorAs(result.error, storage), qPrintable(errorText(result.error)));
        for (const Chunk &chunk : result.chunks) {
            QVERIFY(!chunk.get<Chunk::ToolCall>());
            QVERIFY(!chunk.get<Chunk::StopReason>());
        }
    }

    void chatEntryStreamsThroughTheWatchdog()
    {
        ManualClock clock;
        m_net.server->on("POST", streamPath)
            .reply(FakeHttpResponse::sse(sseFixture("gemini_calls_and_grounding.txt")).withStallAfterChunks(2));
        ChatRequest request;
        request.messages = conversation();
        request.model = AIModel::geminiPro35;
        ChatClients clients;
        clients.gemini = &GeminiChatClient::shared();
        QCOMPARE(ChatClients::shared().gemini, clients.gemini);
        int received = 0;
        auto task
            = drainTask(streamChat(std::move(request), clients, clock), [&received](const Chunk &) { ++received; });
        QTRY_COMPARE(received, 3);
        clock.advance(ActivityClock::nextChunkBudget + 2s);
        const StreamResult result = QCoro::waitFor(std::move(task));
        QCOMPARE(result.chunks.size(), 3);
        StreamStalledError storage(0, false);
        const StreamStalledError *stalled = errorAs(result.error, storage);
        QVERIFY2(stalled, qPrintable(errorText(result.error)));
        QVERIFY(stalled->receivedAnything());
    }

    void completeJoinsTheFirstCandidate_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("two parts") << QByteArray(
            R"({"candidates":[{"content":{"parts":[{"text":"Two "},{"functionCall":{"name":"x"}},{"text":"parts."}]}},{"content":{"parts":[{"text":"other"}]}}]})")
                                   << u"Two parts."_s;
        QTest::newRow("no candidates") << QByteArray(R"({"candidates":[]})") << QString();
        QTest::newRow("candidate without content")
            << QByteArray(R"({"candidates":[{"finishReason":"SAFETY"}]})") << QString();
    }

    void completeJoinsTheFirstCandidate()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        KeychainStore::saveString(u"g-team-key"_s, KeychainStore::organizationKeyItem(u"gemini"_s));
        m_net.server->on("POST", oneShotPath).reply(FakeHttpResponse::json(reply));
        const Outcome<QString> answer
            = run(GeminiChatClient::shared().complete(u"Summarise"_s, AIModel::geminiFlashLite));
        QVERIFY2(answer, qPrintable(errorText(answer.error())));
        QCOMPARE(*answer, text);
        const RecordedRequest sent = m_net.server->lastRequest();
        QVERIFY(sent.query.isEmpty());
        QCOMPARE(sent.header("x-goog-api-key"), "g-team-key"_ba);
        const QJsonObject body = sent.json().object();
        QVERIFY(!body.contains(u"tools"_s));
        QCOMPARE(
            body[u"system_instruction"_s][u"parts"_s][0][u"text"_s].toString(), AnthropicClient::defaultSystemPrompt());
        QCOMPARE(body[u"contents"_s].toArray(), GeminiClient::contents({ Message::plain(u"user"_s, u"Summarise"_s) }));
    }

    void completeRefusesAnUnreadableReply()
    {
        m_net.server->on("POST", oneShotPath).reply(FakeHttpResponse::json(R"({"candidates":{"content":"not a list"}})"));
        const Outcome<QString> unreadable = run(GeminiClient::complete(u"x"_s, AIModel::geminiFlashLite));
        JsonDecodeError storage(QString {});
        QVERIFY2(errorAs(unreadable.error(), storage), qPrintable(errorText(unreadable.error())));
    }
};

QTEST_GUILESS_MAIN(GeminiClientTest)
#include "geminiclienttest.moc"
