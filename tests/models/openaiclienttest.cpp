// The OpenAI client against a local server: request bodies of both forms, keys from a real keyring
// (the team's first), the one-shot completion, chat-completions streams with tool calls in
// fragments, error bodies, stalls, and the chat entry handing requests to it.
// test-timeout: 180
#include "ClientTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/json/JsonCoding.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/AnthropicClient.h"
#include "models/ChatEntry.h"
#include "models/OpenAIClient.h"
#include "models/RequestErrorText.h"
#include "models/StreamStalledError.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClientTesting;
using AnthropicClient::Message;
using Chunk = AssistantStreamChunk;


namespace {

const QList<QJsonObject> twoTools { { { u"name"_s, u"search_notes"_s }, { u"description"_s, u"Search"_s } },
    { { u"name"_s, u"list_events"_s } } };

QJsonObject bodyOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

QList<Message> conversation()
{
    return { Message::plain(u"user"_s, u"What's on my calendar?"_s) };
}

} // namespace

class OpenAIClientTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::openAI };
    QTemporaryDir m_settingsDir;

    static StreamResult streamChatForm(std::stop_token stop = {})
    {
        OpenAIClient::StreamOptions options;
        options.messages = conversation();
        options.tools = twoTools;
        return drain(OpenAIClient::stream(std::move(options), std::move(stop)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QVERIFY(m_settingsDir.isValid());
        Settings::useIsolatedStorageForTests(m_settingsDir.filePath(u"settings.json"_s));
    }

    void init()
    {
        QVERIFY(m_net.startServer());
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
    }

    void cleanup()
    {
        m_net.stopServer();
        Settings::shared().clear();
    }

    void chatBody_data()
    {
        QTest::addColumn<bool>("withTools");
        QTest::addColumn<std::optional<ReasoningEffort>>("effort");
        QTest::addColumn<QString>("context");
        QTest::addColumn<QJsonValue>("reasoningEffort");
        QTest::addColumn<QString>("systemTail");
        QTest::newRow("tools switch reasoning off")
            << true << std::optional(ReasoningEffort::high) << QString() << QJsonValue(u"none"_s) << QString();
        QTest::newRow("no tools: the effort")
            << false << std::optional(ReasoningEffort::high) << u" \n\t"_s << QJsonValue(u"high"_s) << QString();
        QTest::newRow("no tools, no effort")
            << false << std::optional<ReasoningEffort>() << u"x"_s << QJsonValue(QJsonValue::Undefined)
            << u"\n\nContext for this conversation:\nx"_s;
    }

    void chatBody()
    {
        QFETCH(bool, withTools);
        QFETCH(std::optional<ReasoningEffort>, effort);
        QFETCH(QString, context);
        QFETCH(QJsonValue, reasoningEffort);
        QFETCH(QString, systemTail);
        const HttpRequest request = OpenAIClient::makeChatRequest(conversation(), AIModel::gpt56Sol, true,
            context.isNull() ? std::nullopt : std::optional(context), withTools ? twoTools : QList<QJsonObject>(),
            effort);
        QCOMPARE(request.url().path(), u"/v1/chat/completions"_s);
        QCOMPARE(request.method, "POST"_ba);
        QCOMPARE(request.request.rawHeader("Content-Type"), "application/json"_ba);
        QCOMPARE(request.request.rawHeader("Authorization"), "Bearer sk-own-key"_ba);
        QCOMPARE(request.request.transferTimeout(), 60000);
        const QJsonObject body = bodyOf(request.body);
        QStringList keys { u"max_completion_tokens"_s, u"messages"_s, u"model"_s, u"prompt_cache_key"_s, u"stream"_s };
        if (withTools)
            keys << u"tools"_s;
        if (!reasoningEffort.isUndefined())
            keys << u"reasoning_effort"_s;
        keys.sort();
        QCOMPARE(body.keys(), keys);
        QCOMPARE(body[u"model"_s].toString(), u"gpt-5.6-sol"_s);
        QCOMPARE(body[u"stream"_s], QJsonValue(true));
        QCOMPARE(body[u"max_completion_tokens"_s].toInt(), 4096);
        QCOMPARE(body[u"prompt_cache_key"_s].toString(), u"quorvel"_s);
        QCOMPARE(body.value(u"reasoning_effort"_s), reasoningEffort);
        const QJsonArray messages = body[u"messages"_s].toArray();
        QCOMPARE(messages.size(), 2);
        QCOMPARE(messages[0][u"role"_s].toString(), u"system"_s);
        QCOMPARE(messages[0][u"content"_s].toString(), AnthropicClient::defaultSystemPrompt() + systemTail);
        QCOMPARE(messages[1].toObject(),
            (QJsonObject { { u"role"_s, u"user"_s }, { u"content"_s, u"What's on my calendar?"_s } }));
        if (withTools)
            QCOMPARE(body[u"tools"_s].toArray().size(), 2);
    }

    void keyChoice_data()
    {
        QTest::addColumn<QString>("team");
        QTest::addColumn<QString>("own");
        QTest::addColumn<QByteArray>("sent");
        QTest::newRow("team key first") << u"sk-team"_s << u"sk-own"_s << "Bearer sk-team"_ba;
        QTest::newRow("blank team key") << u"   "_s << u"sk-own"_s << "Bearer sk-own"_ba;
        QTest::newRow("neither") << QString() << QString() << QByteArray();
    }

    void keyChoice()
    {
        QFETCH(QString, team);
        QFETCH(QString, own);
        QFETCH(QByteArray, sent);
        KeychainStore::deleteAll();
        if (!team.isEmpty())
            QVERIFY(KeychainStore::save(team.toUtf8(), KeychainStore::organizationKeyItem(u"openai"_s)));
        if (!own.isEmpty())
            KeychainStore::saveString(own, KeychainStore::openAIAPIKeyItem);
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply(FakeHttpResponse::sse({ sseData("[DONE]") }));
        const StreamResult result = streamChatForm();
        if (sent.isEmpty()) {
            OpenAIError storage = OpenAIError::missingAPIKey();
            const OpenAIError *error = errorAs(result.error, storage);
            QVERIFY2(error, qPrintable(errorText(result.error)));
            QCOMPARE(error->kind(), OpenAIError::Case::missingAPIKey);
            QCOMPARE(error->message(), u"Missing OpenAI API key. Add it in Settings."_s);
            QVERIFY(m_net.server->requests().isEmpty());
        } else {
            QVERIFY2(!result.error, qPrintable(errorText(result.error)));
            QCOMPARE(m_net.server->lastRequest().header("authorization"), sent);
        }
    }

    void promptGuard_data()
    {
        QTest::addColumn<qsizetype>("characters");
        QTest::addColumn<bool>("refused");
        QTest::newRow("exactly the limit") << qsizetype(96000) << false;
        QTest::newRow("one token over") << qsizetype(96001) << true;
    }

    void promptGuard()
    {
        QFETCH(qsizetype, characters);
        QFETCH(bool, refused);
        const QList<Message> messages { Message::plain(u"user"_s, QString(characters, u'a')) };
        for (const bool responses : { false, true }) {
            try {
                const HttpRequest request = responses
                    ? OpenAIClient::makeResponsesRequest(
                        messages, AIModel::gpt6Luna, true, std::nullopt, {}, std::nullopt, false, false)
                    : OpenAIClient::makeChatRequest(messages, AIModel::gpt6Luna, true, std::nullopt, {}, std::nullopt);
                QVERIFY(!refused);
            } catch (const OpenAIError &error) {
                QVERIFY2(refused, error.what());
                QCOMPARE(error.kind(), OpenAIError::Case::promptTooLarge);
                QCOMPARE(error.estimated(), qsizetype(24001));
                QCOMPARE(error.message(), u"Prompt is too large: estimated 24001 tokens, limit 24000."_s);
            }
        }
    }

    void chatStreamAssemblesFragmentsAfterTheEnd()
    {
        m_net.server->on("POST", u"/v1/chat/completions"_s)
            .reply(FakeHttpResponse::sse(sseFixture("openai_chat_tools.txt"), 1ms));
        const StreamResult result = streamChatForm();
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        const QList<Chunk> expected { text("Let me "), Chunk::text(u"check été 😀 \"notes\"\n"_s),
            Chunk::toolUseStarted(u"list_events"_s), Chunk::toolUseStarted(u"search_notes"_s),
            Chunk::toolCall({ u"call_1"_s, u"list_events"_s, u"{\"day\":\"mon\"}"_s }),
            Chunk::toolCall({ u"call_A"_s, u"search_notes"_s, u"{\"query\": \"q3\"}"_s }),
            Chunk::stopReason(u"tool_use"_s) };
        QCOMPARE(result.chunks, expected);
        QCOMPARE(m_net.server->requests().size(), 1);
        QCOMPARE(m_net.server->lastRequest().body,
            OpenAIClient::makeChatRequest(conversation(), AIModel::gpt6Luna, true, std::nullopt, twoTools, std::nullopt)
                .body);
    }

    // Replies that end unusually: a refusal is the answer; the length limit adds a notice, or cuts a
    // call that is then never made.
    void chatStreamEndsUnusually_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QList<Chunk>>("expected");
        QTest::newRow("refusal") << u"openai_chat_refusal.txt"_s
                                 << QList<Chunk> { text("I'm sorry, "), text("I can't help with that.") };
        QTest::newRow("length limit") << u"openai_chat_length.txt"_s
                                      << QList<Chunk> { text("The first three"), text(" steps are"),
                                             Chunk::text(AssistantStreamChunk::lengthLimitNotice) };
        QTest::newRow("length limit inside a call")
            << u"openai_chat_cut_tool.txt"_s
            << QList<Chunk> { Chunk::toolUseStarted(u"write_note"_s), Chunk::toolCallCut(u"write_note"_s) };
    }
    void chatStreamEndsUnusually()
    {
        QFETCH(QString, fixture);
        QFETCH(QList<Chunk>, expected);
        m_net.server->on("POST", u"/v1/chat/completions"_s)
            .reply(FakeHttpResponse::sse(sseFixture(qPrintable(fixture))));
        const StreamResult result = streamChatForm();
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(result.chunks, expected);
    }

    void chatStreamFraming()
    {
        // Sent in uneven pieces so that lines arrive split across reads.
        QByteArray all;
        for (const QByteArray &piece : sseFixture("openai_chat_framing.txt"))
            all += piece;
        m_net.server->on("POST", u"/v1/chat/completions"_s)
            .reply(FakeHttpResponse::stream({ { all, 0ms } }, "text/event-stream").withChunkSize(7));
        const StreamResult result = streamChatForm();
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(result.chunks,
            (QList<Chunk> { text("joined"), text(" after done"), text("two"), text(" choices"), text(" end") }));
    }

    void errorStatusIsMasked_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("401 echoing the key")
            << 401
            << QByteArray(
                   R"({"error":{"message":"Incorrect API key provided: sk-proj-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789.","type":"invalid_request_error"}})");
        QTest::newRow("201 is no success here") << 201 << QByteArray(R"({"choices":[]})");
        QTest::newRow("500 not UTF-8") << 500 << QByteArray("\xff\xfe sk-proj-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789");
    }

    void errorStatusIsMasked()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply(FakeHttpResponse::json(body, status));
        const QString expected
            = providerErrorText(status, QByteArrayView(body).isValidUtf8() ? QString::fromUtf8(body) : QString(),
                ErrorService::provider(u"OpenAI"_s));
        QVERIFY(!expected.contains(u"AbCdEfGhIjKlMnOp"_s));

        const StreamResult streamed = streamChatForm();
        const Outcome<QString> completed = run(OpenAIClient::complete(u"ping"_s, AIModel::gpt6Luna));
        for (const std::exception_ptr &failure : { streamed.error, completed.error() }) {
            OpenAIError storage = OpenAIError::missingAPIKey();
            const OpenAIError *error = errorAs(failure, storage);
            QVERIFY2(error, qPrintable(errorText(failure)));
            QCOMPARE(error->kind(), OpenAIError::Case::httpError);
            QCOMPARE(error->status(), status);
            QCOMPARE(error->message(), expected);
        }
        QVERIFY(streamed.chunks.isEmpty());
    }

    // The wait a 429 names reaches the sentence, streamed or not.
    void rateLimitSaysTheWaitItNames()
    {
        m_net.server->on("POST", u"/v1/chat/completions"_s)
            .reply(FakeHttpResponse::json(R"({"error":{"message":"Rate limit reached"}})", 429)
                    .withHeader("Retry-After", "12"));
        const StreamResult streamed = streamChatForm();
        const Outcome<QString> completed = run(OpenAIClient::complete(u"ping"_s, AIModel::gpt6Luna));
        for (const std::exception_ptr &failure : { streamed.error, completed.error() }) {
            OpenAIError storage = OpenAIError::missingAPIKey();
            const OpenAIError *error = errorAs(failure, storage);
            QVERIFY2(error, qPrintable(errorText(failure)));
            QCOMPARE(error->status(), 429);
            QCOMPARE(error->message(),
                u"OpenAI is rate limiting your API key. Wait 12 seconds and try again. (Rate limit reached)"_s);
        }
    }

    void completeReadsTheFirstChoice_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("content") << QByteArray(R"({"choices":[{"message":{"role":"assistant","content":"pong"}}]})")
                                 << u"pong"_s;
        QTest::newRow("no choices") << QByteArray(R"({"choices":[]})") << QString();
        QTest::newRow("no message") << QByteArray(R"({"choices":[{"finish_reason":"stop"}]})") << QString();
    }

    void completeReadsTheFirstChoice()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        m_net.server->on("POST", u"/v1/chat/completions"_s).reply(FakeHttpResponse::json(reply));
        const Outcome<QString> answer = run(OpenAIClient::complete(u"Summarise"_s, AIModel::gpt56Luna));
        QVERIFY2(answer, qPrintable(errorText(answer.error())));
        QCOMPARE(*answer, text);
        const QJsonObject body = bodyOf(m_net.server->lastRequest().body);
        QCOMPARE(body[u"stream"_s], QJsonValue(false));
        QVERIFY(!body.contains(u"tools"_s));
        QVERIFY(!body.contains(u"reasoning_effort"_s));
        QCOMPARE(body[u"messages"_s].toArray().size(), 2);
    }

    void completeRetriesALostConnectionOnce()
    {
        m_net.server->on("POST", u"/v1/chat/completions"_s)
            .reply(FakeHttpResponse::json(R"({"choices":[{"message":{"content":"second try"}}]})"));
        m_net.server->on("POST", u"/v1/chat/completions"_s)
            .once()
            .reply(FakeHttpResponse::json(R"({"choices":[{"message":{"content":"lost"}}]})").withDropAfterBytes(4));
        const Outcome<QString> answer = run(OpenAIClient::complete(u"x"_s, AIModel::gpt6Luna));
        QVERIFY2(answer, qPrintable(errorText(answer.error())));
        QCOMPARE(*answer, u"second try"_s);
        QCOMPARE(m_net.server->requests().size(), 2);

        m_net.server->on("POST", u"/v1/chat/completions"_s).reply(FakeHttpResponse::json(R"({"choices":"none"})"));
        const Outcome<QString> unreadable = run(OpenAIClient::complete(u"x"_s, AIModel::gpt6Luna));
        JsonDecodeError decodeStorage(QString {});
        QVERIFY2(errorAs(unreadable.error(), decodeStorage), qPrintable(errorText(unreadable.error())));
    }

    void stalledStreamEndsThroughTheWatchdog()
    {
        ManualClock clock;
        m_net.server->on("POST", u"/v1/chat/completions"_s)
            .reply(FakeHttpResponse::sse(sseFixture("openai_chat_tools.txt")).withStallAfterChunks(5));
        std::stop_source stop;
        OpenAIClient::StreamOptions options;
        options.messages = conversation();
        auto watched = ActivityClock::watch(OpenAIClient::stream(std::move(options), stop.get_token()), stop, clock);
        int received = 0;
        auto task = drainTask(std::move(watched), [&received](const Chunk &) { ++received; });
        QTRY_COMPARE(received, 4);
        clock.advance(ActivityClock::nextChunkBudget + 2s);
        const StreamResult result = QCoro::waitFor(std::move(task));
        QCOMPARE(result.chunks.size(), 4);
        for (const Chunk &chunk : result.chunks)
            QVERIFY(!chunk.get<Chunk::ToolCall>());
        StreamStalledError storage(0, false);
        QVERIFY2(errorAs(result.error, storage), qPrintable(errorText(result.error)));
        QVERIFY(stop.stop_requested());
    }

    void chatEntryPicksTheForm_data()
    {
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<bool>("toolReasoning");
        QTest::addColumn<bool>("withTools");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QJsonArray>("toolTypes");
        QTest::newRow("web search, no tools")
            << true << false << false << u"/v1/responses"_s << QJsonArray { u"web_search"_s };
        QTest::newRow("tool reasoning with tools")
            << false << true << true << u"/v1/responses"_s << QJsonArray { u"function"_s, u"function"_s };
        QTest::newRow("tool reasoning without tools")
            << false << true << false << u"/v1/chat/completions"_s << QJsonArray();
        QTest::newRow("plain chat with tools")
            << false << false << true << u"/v1/chat/completions"_s << QJsonArray { u"function"_s, u"function"_s };
    }

    void chatEntryPicksTheForm()
    {
        QFETCH(bool, webSearch);
        QFETCH(bool, toolReasoning);
        QFETCH(bool, withTools);
        QFETCH(QString, path);
        QFETCH(QJsonArray, toolTypes);
        Settings::shared().setValue(SettingsKeys::openAIToolReasoning, toolReasoning);
        m_net.server->on("POST", path).reply(FakeHttpResponse::sse({ sseData("[DONE]") }));
        ChatRequest request;
        request.messages = conversation();
        request.model = AIModel::gpt61Sol;
        request.webSearch = webSearch;
        if (withTools)
            request.tools = twoTools;
        const StreamResult result = drain(streamChat(std::move(request), ChatClients::shared()));
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(m_net.server->requests().size(), 1);
        QCOMPARE(m_net.server->lastRequest().path, path);
        const QJsonObject body = bodyOf(m_net.server->lastRequest().body);
        QJsonArray types;
        for (const QJsonValue &tool : body[u"tools"_s].toArray())
            types.append(tool[u"type"_s]);
        QCOMPARE(types, toolTypes);
        QCOMPARE(body.contains(u"include"_s), toolReasoning && withTools);
    }
};

QTEST_GUILESS_MAIN(OpenAIClientTest)
#include "openaiclienttest.moc"
