// The OpenAI Responses form against a local server: request bodies (tools, store, include,
// reasoning), web search with citations, reasoning items kept for replay, tool calls from argument
// deltas or from the finished item, and the provider's ways of ending a response early.
// test-timeout: 180
#include "ClientTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "models/OpenAIClient.h"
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

// The entry has no type member, yet body() expects a tool of type "function", so the request
// builder supplies the type itself.
const QList<QJsonObject> oneTool { { { u"name"_s, u"search_notes"_s }, { u"description"_s, u"Search"_s } } };

// One user turn is enough here. body() takes this message with first() and adds the later turns
// itself, so the list must not become empty.
QList<Message> responsesConversation()
{
    return { Message::plain(u"user"_s, u"Weather this week?"_s) };
}

} // namespace

// Each streaming test registers a canned event stream on the local server, runs the real client
// against it and compares the chunks that come out; body() builds a request without sending it. Qt
// Test runs init() and cleanup() around every data row, so each row gets a freshly started server
// and a newly stored key.
class OpenAIResponsesTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::openAI };

    // Serves the events as the reply to the Responses path, then drains the client's stream into
    // one result. The reply has to be registered before the stream starts, or the request would
    // find nothing to answer it. Web search and one tool are switched on for all callers, so rows
    // differ only in their events and in capture.
    StreamResult streamFixture(QList<QByteArray> events, bool capture)
    {
        m_net.server->on("POST", u"/v1/responses"_s).reply(FakeHttpResponse::sse(std::move(events), 1ms));
        OpenAIClient::StreamOptions options;
        options.useResponses = true;
        options.captureReasoning = capture;
        options.webSearch = true;
        options.messages = responsesConversation();
        options.tools = oneTool;
        return drain(OpenAIClient::stream(std::move(options)));
    }

private Q_SLOTS:
    // Runs once before the first init(), which already writes a key and so needs the keyring
    // running.
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
    }

    void init()
    {
        QVERIFY(m_net.startServer());
        // The same key has to reappear in the Authorization header that body() checks, so the two
        // literals change together.
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
    }

    void cleanup()
    {
        m_net.stopServer();
    }

    // Each row gives the three flags and the effort, then the tool types and the reasoning member
    // that the request must contain.
    void body_data()
    {
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<bool>("withTools");
        QTest::addColumn<bool>("capture");
        QTest::addColumn<std::optional<ReasoningEffort>>("effort");
        QTest::addColumn<QJsonArray>("toolTypes");
        QTest::addColumn<QJsonValue>("reasoning");
        // QTestData's << checks the value's type against its column, so the missing effort must be
        // a typed empty optional; a bare std::nullopt would not match.
        const std::optional<ReasoningEffort> none;
        const auto effort = [](const char16_t *value) {
            return QJsonValue(QJsonObject { { u"effort"_s, QString::fromUtf16(value) } });
        };
        // Undefined is what QJsonObject::value() returns for a missing key, so this row demands
        // that "reasoning" is left out altogether; a JSON null would fail the comparison.
        QTest::newRow("web search only") << true << false << false << none << QJsonArray { u"web_search"_s }
                                         << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("nothing: an empty tool list")
            << false << false << false << none << QJsonArray() << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("capture keeps the effort") << false << true << true << std::optional(ReasoningEffort::medium)
                                                  << QJsonArray { u"function"_s } << effort(u"medium");
        QTest::newRow("capture without effort")
            << false << true << true << none << QJsonArray { u"function"_s } << QJsonValue(QJsonValue::Undefined);
        // With tools present and capture off, the requested high is replaced by an explicit "none"
        // instead of being dropped. The type list also fixes the order: web search comes before
        // the function tools.
        QTest::newRow("tools without capture switch reasoning off")
            << true << true << false << std::optional(ReasoningEffort::high)
            << QJsonArray { u"web_search"_s, u"function"_s } << effort(u"none");
        QTest::newRow("no tools: the effort")
            << false << false << false << std::optional(ReasoningEffort::low) << QJsonArray() << effort(u"low");
    }

    void body()
    {
        QFETCH(bool, webSearch);
        QFETCH(bool, withTools);
        QFETCH(bool, capture);
        QFETCH(std::optional<ReasoningEffort>, effort);
        QFETCH(QJsonArray, toolTypes);
        QFETCH(QJsonValue, reasoning);
        // The assistant turn has no text, only a replayed reasoning item and a call. Three
        // messages must therefore become exactly four input items: the user message, the
        // reasoning, the call and its output. An empty text must not add a message item of its
        // own.
        Message assistant = Message::plain(u"assistant"_s, QString());
        assistant.toolUses = { { u"call_1"_s, u"search_notes"_s, u"{}"_s } };
        // Replay items travel as serialized JSON text, and the type inside that text is what the
        // input check below sees.
        assistant.replayItems = { u"{\"type\":\"reasoning\",\"id\":\"rs_0\"}"_s };
        Message results = Message::plain(u"user"_s, QString());
        results.toolResults = { { u"call_1"_s, u"nothing found"_s, false } };
        const QList<Message> messages { responsesConversation().first(), assistant, results };

        const HttpRequest request = OpenAIClient::makeResponsesRequest(messages, AIModel::gpt56Terra, true,
            u"Screen: a calendar"_s, withTools ? oneTool : QList<QJsonObject>(), effort, webSearch, capture);
        QCOMPARE(request.url().path(), u"/v1/responses"_s);
        QCOMPARE(request.request.rawHeader("Authorization"), "Bearer sk-own-key"_ba);
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QCOMPARE(body[u"model"_s].toString(), u"gpt-5.6-terra"_s);
        QCOMPARE(body[u"stream"_s], QJsonValue(true));
        QCOMPARE(body[u"max_output_tokens"_s].toInt(), 4096);
        QCOMPARE(body[u"prompt_cache_key"_s].toString(), u"quorvel"_s);
        QVERIFY(
            body[u"instructions"_s].toString().endsWith(u"\n\nContext for this conversation:\nScreen: a calendar"_s));
        // Never kept by the provider, whatever the flags.
        QCOMPARE(body.value(u"store"_s), QJsonValue(false));
        // The encrypted content is requested only when reasoning is captured; otherwise the key
        // must be absent, not an empty list.
        QCOMPARE(body.value(u"include"_s),
            capture ? QJsonValue(QJsonArray { u"reasoning.encrypted_content"_s }) : QJsonValue(QJsonValue::Undefined));
        QCOMPARE(body.value(u"reasoning"_s), reasoning);
        QJsonArray types;
        for (const QJsonValue &tool : body[u"tools"_s].toArray())
            types.append(tool[u"type"_s]);
        QCOMPARE(types, toolTypes);
        QJsonArray inputTypes;
        // An input item without a type counts as "message" here, so the check holds whether or not
        // plain messages spell it out.
        for (const QJsonValue &item : body[u"input"_s].toArray())
            inputTypes.append(item.toObject().value(u"type"_s).toString(u"message"_s));
        QCOMPARE(
            inputTypes, (QJsonArray { u"message"_s, u"reasoning"_s, u"function_call"_s, u"function_call_output"_s }));
    }

    // Both rows play the same events; capture may change nothing but the leading replay item.
    void searchCitationsReasoningAndCalls_data()
    {
        QTest::addColumn<bool>("capture");
        QTest::newRow("reasoning captured") << true;
        QTest::newRow("reasoning not captured") << false;
    }

    void searchCitationsReasoningAndCalls()
    {
        QFETCH(bool, capture);
        const StreamResult result = streamFixture(sseFixture("openai_responses_search.txt"), capture);
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QList<Chunk> expected;
        if (capture) {
            // The item is compared as exact text, so the compact form and the alphabetical key
            // order are part of the expectation.
            expected << Chunk::replayItem(
                u"{\"encrypted_content\":\"gAAAA-opaque\",\"id\":\"rs_1\",\"summary\":[],\"type\":\"reasoning\"}"_s);
        }
        // The call whose arguments came only with its finished item is delivered but never announced.
        expected << Chunk::webSearchStarted() << text("Sunny ") << source("https://example.org/a", u"Forecast"_s)
                 << source("https://example.org/b") << text("all week.") << Chunk::toolUseStarted(u"list_events"_s)
                 << Chunk::toolCall({ u"call_X"_s, u"list_events"_s, u"{\"day\":\"mon\"}"_s })
                 << Chunk::toolCall({ u"call_Y"_s, u"search_notes"_s, u"{\"q\":\"rain\"}"_s })
                 << Chunk::stopReason(u"tool_use"_s);
        // The expected citations are built from address and title alone, hence the comparison
        // without source ids.
        QCOMPARE(result.withoutSourceIds(), expected);
    }

    // An empty failure text means that the stream must end without an error; otherwise it is the
    // exact message of the error.
    void earlyEnds_data()
    {
        QTest::addColumn<QList<QByteArray>>("events");
        QTest::addColumn<QList<Chunk>>("chunks");
        QTest::addColumn<QString>("failure");
        // A cut after text is no error: the notice arrives as ordinary text, the announced call is
        // still delivered with "{}" as its arguments, and the stop reason stays tool_use.
        QTest::newRow("length cut after text")
            << sseFixture("openai_responses_incomplete_after_text.txt")
            << QList<Chunk> { text("Partial answer"), Chunk::toolUseStarted(u"list_events"_s),
                   text("\n\n_Response cut off at the length limit._"),
                   Chunk::toolCall({ u"call_L"_s, u"list_events"_s, u"{}"_s }), Chunk::stopReason(u"tool_use"_s) }
            << QString();
        QTest::newRow("length cut before text")
            << sseFixture("openai_responses_incomplete_before_text.txt") << QList<Chunk>()
            << u"The response hit the length limit before producing any text."_s;
        QTest::newRow("content filter") << QList<QByteArray> {
            sseData(R"({"type":"response.incomplete","response":{"incomplete_details":{"reason":"content_filter"}}})")
        } << QList<Chunk>() << u"The response was stopped by OpenAI's content filter."_s;
        QTest::newRow("incomplete without details")
            << QList<QByteArray> { sseData(R"({"type":"response.incomplete","response":{}})") } << QList<Chunk>()
            << u"The model stopped before finishing this response."_s;
        // The announcement made before the failure stays in the output, but no finished call
        // follows it.
        QTest::newRow("failed after a call started, key masked")
            << sseFixture("openai_responses_failed.txt") << QList<Chunk> { Chunk::toolUseStarted(u"search_notes"_s) }
            << u"Upstream refused key [REDACTED_API_KEY]"_s;
        QTest::newRow("failed without an error")
            << QList<QByteArray> { sseData(R"({"type":"response.failed"})") } << QList<Chunk>()
            << u"The model stopped before finishing this response."_s;
        QTest::newRow("error event with its message")
            << QList<QByteArray> { sseEvent("error", R"({"type":"error","code":"rate_limit","message":"Slow down."})") }
            << QList<Chunk>() << u"Slow down."_s;
        QTest::newRow("error event with nothing") << QList<QByteArray> { sseData(R"({"type":"error"})") }
                                                  << QList<Chunk>() << u"The response stream failed."_s;
    }

    void earlyEnds()
    {
        QFETCH(QList<QByteArray>, events);
        QFETCH(QList<Chunk>, chunks);
        QFETCH(QString, failure);
        const StreamResult result = streamFixture(events, false);
        // Chunks are compared before the error, so what was delivered ahead of a failure is
        // checked too.
        QCOMPARE(result.chunks, chunks);
        if (failure.isEmpty()) {
            QVERIFY2(!result.error, qPrintable(errorText(result.error)));
            return;
        }
        // The starting value is deliberately of another kind: left untouched, it would fail the
        // streamFailed check below.
        OpenAIError storage = OpenAIError::missingAPIKey();
        const OpenAIError *error = errorAs(result.error, storage);
        QVERIFY2(error, qPrintable(errorText(result.error)));
        QCOMPARE(error->kind(), OpenAIError::Case::streamFailed);
        QCOMPARE(error->message(), failure);
    }

    void unreadableEventsAreOfferedAgainThenDropped()
    {
        // A payload spread over two data lines reads at the blank line; one that never reads is dropped.
        const QList<QByteArray> events {
            "data: {\"type\":\"response.output_text.delta\",\ndata: \"delta\":\"joined\"}\n\n",
            sseData(R"({"type":"response.output_text.delta","delta":7})"), sseData("{not json"),
            sseData(R"({"type":"response.output_text.delta","delta":" on"})"),
            sseData(R"({"type":"response.completed","response":{"id":"r"}})")
        };
        const StreamResult result = streamFixture(events, false);
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        // Exactly two chunks: the numeric delta and the broken JSON leave neither a chunk nor an
        // error, and the stream goes on to " on" after them.
        QCOMPARE(result.chunks, (QList<Chunk> { text("joined"), text(" on") }));
    }
};

// The client needs an event loop for its network traffic but no display, so a QCoreApplication is
// enough.
QTEST_GUILESS_MAIN(OpenAIResponsesTest)
#include "openairesponsestest.moc"
