// A reply stream whose body ends before the provider's closing event ("message_stop",
// "response.completed", "[DONE]", a chunk's finish reason) is cut off, however the body ended: a dropped connection, a
// server that closes a length-less body, or a chunked body ended normally. The text that arrived
// is kept and the stream ends with StreamCutError; a whole stream still ends normally.
#include "ClientTestSupport.h"
#include "support/ClientServerFixture.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "models/AnthropicClient.h"
#include "models/DeepSeekClient.h"
#include "models/GeminiClient.h"
#include "models/OpenAIClient.h"
#include "models/PerplexityClient.h"
#include "models/RequestErrorText.h"
#include "models/StreamCutError.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

#include <list>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClientTesting;
using AnthropicClient::Message;

namespace {

enum class Road { anthropic, openAIChat, openAIResponses, deepSeek, perplexity, gemini };
enum class Cut { droppedConnection, closedWithoutLength, endedChunkedBody };

const QStringList pieces { u"Paris "_s, u"is the "_s, u"capital "_s, u"of France."_s };

/// The events of a text answer of `pieces` on a road: its opening, one event per piece, then its
/// closing events (the last of them the one that says the reply is whole).
struct Script {
    QList<QByteArray> opening;
    QList<QByteArray> deltas;
    QList<QByteArray> closing;
};

QByteArray jsonText(const QString &text)
{
    QByteArray quoted = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return quoted.mid(1, quoted.size() - 2);
}

Script script(Road road)
{
    Script s;
    switch (road) {
    case Road::anthropic:
        s.opening = { sseEvent("message_start",
                          R"({"type":"message_start","message":{"id":"m","role":"assistant","content":[]}})"),
            sseEvent("content_block_start",
                R"({"type":"content_block_start","index":0,"content_block":{"type":"text","text":""}})") };
        for (const QString &piece : pieces)
            s.deltas.append(sseEvent("content_block_delta",
                QByteArray(R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":)"
                    + jsonText(piece) + "}}")));
        s.closing = { sseEvent("content_block_stop", R"({"type":"content_block_stop","index":0})"),
            sseEvent("message_delta", R"({"type":"message_delta","delta":{"stop_reason":"end_turn"}})"),
            sseEvent("message_stop", R"({"type":"message_stop"})") };
        break;
    case Road::openAIChat:
        for (const QString &piece : pieces)
            s.deltas.append(sseData(QByteArray(R"({"choices":[{"index":0,"delta":{"content":)" + jsonText(piece) + "}}]}")));
        s.closing = { sseData(R"({"choices":[{"index":0,"delta":{},"finish_reason":"stop"}]})"), sseData("[DONE]") };
        break;
    case Road::openAIResponses:
        s.opening = { sseEvent("response.created", R"({"type":"response.created","response":{"id":"r"}})") };
        for (const QString &piece : pieces)
            s.deltas.append(sseEvent("response.output_text.delta",
                QByteArray(R"({"type":"response.output_text.delta","delta":)" + jsonText(piece) + "}")));
        s.closing = { sseEvent("response.output_text.done", R"({"type":"response.output_text.done","text":""})"),
            sseEvent("response.completed",
            R"({"type":"response.completed","response":{"id":"r","status":"completed","error":null}})") };
        break;
    case Road::deepSeek:
        for (const QString &piece : pieces)
            s.deltas.append(sseData(QByteArray(R"({"choices":[{"index":0,"delta":{"content":)" + jsonText(piece) + "}}]}")));
        s.closing = { sseData(R"({"choices":[{"index":0,"delta":{"content":""},"finish_reason":"stop"}]})"),
            sseData("[DONE]") };
        break;
    case Road::perplexity:
        // Its last chunk gives the finish reason (a "[DONE]" may follow it).
        for (const QString &piece : pieces)
            s.deltas.append(sseData(QByteArray(R"({"choices":[{"index":0,"delta":{"content":)" + jsonText(piece)
                + R"(}}],"citations":["https://example.com/paris"]})")));
        s.closing = { sseData(R"({"choices":[{"index":0,"delta":{"content":""},"finish_reason":"stop"}]})") };
        break;
    case Road::gemini:
        for (const QString &piece : pieces)
            s.deltas.append(sseData(QByteArray(R"({"candidates":[{"content":{"role":"model","parts":[{"text":)"
                + jsonText(piece) + "}]}}]}")));
        s.closing = { sseData(
            R"({"candidates":[{"content":{"role":"model","parts":[{"text":""}]},"finishReason":"STOP"}]})") };
        break;
    }
    return s;
}

QString path(Road road)
{
    switch (road) {
    case Road::anthropic:
        return u"/v1/messages"_s;
    case Road::openAIChat:
        return u"/v1/chat/completions"_s;
    case Road::openAIResponses:
        return u"/v1/responses"_s;
    case Road::deepSeek:
    case Road::perplexity:
        return u"/chat/completions"_s;
    case Road::gemini:
        return u"/v1beta/models/gemini-3.5-pro:streamGenerateContent"_s;
    }
    return {};
}

QString serviceName(Road road)
{
    switch (road) {
    case Road::anthropic:
        return u"Anthropic"_s;
    case Road::openAIChat:
    case Road::openAIResponses:
        return u"OpenAI"_s;
    case Road::deepSeek:
        return u"DeepSeek"_s;
    case Road::perplexity:
        return u"Perplexity"_s;
    case Road::gemini:
        return u"Google Gemini"_s;
    }
    return {};
}

const std::pair<Road, const char *> allRoads[] { { Road::anthropic, "anthropic" }, { Road::openAIChat, "openai chat" },
    { Road::openAIResponses, "openai responses" }, { Road::deepSeek, "deepseek" }, { Road::perplexity, "perplexity" },
    { Road::gemini, "gemini" } };

QString joinedText(const StreamResult &result)
{
    QString text;
    for (const AssistantStreamChunk &chunk : result.chunks) {
        if (const auto *piece = chunk.get<AssistantStreamChunk::Text>())
            text += piece->text;
    }
    return text;
}

} // namespace

Q_DECLARE_METATYPE(Road)
Q_DECLARE_METATYPE(Cut)

class StreamCutTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::anthropic };
    std::list<Endpoints::ScopedOverride> m_overrides;

    StreamResult streamOn(Road road)
    {
        const QList<Message> asked { Message::plain(u"user"_s, u"What is the capital of France?"_s) };
        switch (road) {
        case Road::anthropic:
            return drain(AnthropicClient::stream(asked, AIModel::claudeSonnet, std::nullopt, false, std::nullopt));
        case Road::deepSeek:
            return drain(DeepSeekClient::stream(asked, AIModel::deepseekV4Pro, std::nullopt, std::nullopt));
        case Road::perplexity:
            return drain(PerplexityClient::stream(asked, AIModel::sonar, std::nullopt));
        case Road::gemini:
            return drain(GeminiClient::stream(asked, AIModel::geminiPro35, std::nullopt, false, std::nullopt));
        case Road::openAIChat:
        case Road::openAIResponses:
            break;
        }
        OpenAIClient::StreamOptions options;
        options.useResponses = road == Road::openAIResponses;
        options.messages = asked;
        return drain(OpenAIClient::stream(std::move(options)));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }

    void init()
    {
        QVERIFY(m_net.startServer());
        for (QUrl Endpoints::*endpoint : { &Endpoints::openAI, &Endpoints::deepseek, &Endpoints::perplexity, &Endpoints::gemini })
            m_overrides.emplace_back(endpoint, m_net.server->baseUrl());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        KeychainStore::saveString(u"ds-own-key"_s, KeychainStore::deepseekAPIKeyItem);
        KeychainStore::saveString(u"pplx-own-key"_s, KeychainStore::perplexityAPIKeyItem);
        KeychainStore::saveString(u"gm-own-key"_s, KeychainStore::geminiAPIKeyItem);
    }

    void cleanup()
    {
        m_overrides.clear();
        m_net.stopServer();
    }

    void aCutStreamKeepsItsTextAndEndsInterrupted_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<Cut>("cut");
        QTest::addColumn<int>("deltas");
        QTest::addColumn<bool>("beforeTheClosingEvents");
        const std::pair<Cut, const char *> cuts[] { { Cut::droppedConnection, "dropped" },
            { Cut::closedWithoutLength, "closed, no length" }, { Cut::endedChunkedBody, "chunked body ended" } };
        for (const auto &[road, roadName] : allRoads) {
            for (const auto &[cut, cutName] : cuts) {
                QTest::addRow("%s, %s, after four deltas", roadName, cutName) << road << cut << 4 << false;
                QTest::addRow("%s, %s, after one delta", roadName, cutName) << road << cut << 1 << false;
            }
            // Everything but the very last event: the answer's text is all there, its end is not.
            QTest::addRow("%s, chunked body ended, before the last closing event", roadName)
                << road << Cut::endedChunkedBody << 4 << true;
        }
    }

    void aCutStreamKeepsItsTextAndEndsInterrupted()
    {
        QFETCH(Road, road);
        QFETCH(Cut, cut);
        QFETCH(int, deltas);
        QFETCH(bool, beforeTheClosingEvents);
        const Script s = script(road);
        QList<QByteArray> events = s.opening + s.deltas.mid(0, deltas);
        if (beforeTheClosingEvents)
            events += s.closing.mid(0, s.closing.size() - 1);
        FakeHttpResponse response = FakeHttpResponse::sse(events, 5ms);
        if (cut == Cut::droppedConnection) {
            // The whole answer is scripted; the connection goes down before its end.
            response = FakeHttpResponse::sse(s.opening + s.deltas + s.closing, 5ms)
                           .withDropAfterChunks(int(s.opening.size()) + deltas);
        } else if (cut == Cut::closedWithoutLength) {
            response = response.withFraming(FakeHttpResponse::Framing::closeDelimited);
        }
        m_net.server->on("POST", path(road)).reply(response);

        // One warning naming the provider, with counts only: none of the answer's words.
        QTest::ignoreMessage(QtWarningMsg,
            QRegularExpression(u"^The "_s + serviceName(road) + u" stream ended early \\(.*\\): %1 text pieces, \\d+ characters arrived\\.$"_s.arg(deltas)));
        const StreamResult result = streamOn(road);

        QCOMPARE(joinedText(result), pieces.mid(0, deltas).join(QString()));
        QVERIFY2(result.error, "a cut stream ended as a whole answer");
        StreamCutError storage(false);
        QVERIFY2(errorAs(result.error, storage), qPrintable(errorText(result.error)));
        QVERIFY(storage.receivedAnything());
        QCOMPARE(errorText(result.error), cutErrorText(true));
    }

    void aStreamCutBeforeAnyTextSaysNothingCame_data()
    {
        QTest::addColumn<Road>("road");
        for (const auto &[road, roadName] : allRoads)
            QTest::newRow(roadName) << road;
    }

    void aStreamCutBeforeAnyTextSaysNothingCame()
    {
        QFETCH(Road, road);
        m_net.server->on("POST", path(road)).reply(FakeHttpResponse::sse(script(road).opening));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"stream ended early .*: 0 text pieces"_s));
        const StreamResult result = streamOn(road);
        // The web search a Perplexity reply opens with is its only chunk.
        if (road == Road::perplexity)
            QVERIFY(joinedText(result).isEmpty());
        else
            QVERIFY(result.chunks.isEmpty());
        QCOMPARE(errorText(result.error), cutErrorText(false));
    }

    void aWholeStreamEndsNormally_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<bool>("closedWithoutLength");
        for (const auto &[road, roadName] : allRoads) {
            QTest::addRow("%s", roadName) << road << false;
            QTest::addRow("%s, closed, no length", roadName) << road << true;
        }
    }

    void aWholeStreamEndsNormally()
    {
        QFETCH(Road, road);
        QFETCH(bool, closedWithoutLength);
        const Script s = script(road);
        FakeHttpResponse response = FakeHttpResponse::sse(s.opening + s.deltas + s.closing, 2ms);
        if (closedWithoutLength)
            response = response.withFraming(FakeHttpResponse::Framing::closeDelimited);
        m_net.server->on("POST", path(road)).reply(response);
        QTest::failOnWarning(QRegularExpression(u"ended early"_s));
        const StreamResult result = streamOn(road);
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(joinedText(result), pieces.join(QString()));
    }

    // A prompt Gemini blocks gets a reply of no candidates that says so: whole, not cut off.
    void aGeminiReplyToABlockedPromptIsNotCut()
    {
        m_net.server->on("POST", path(Road::gemini))
            .reply(FakeHttpResponse::sse({ sseData(R"({"promptFeedback":{"blockReason":"SAFETY"}})") }));
        QTest::failOnWarning(QRegularExpression(u"ended early"_s));
        const StreamResult result = streamOn(Road::gemini);
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QVERIFY(joinedText(result).isEmpty());
    }
};

QTEST_GUILESS_MAIN(StreamCutTest)
#include "streamcuttest.moc"
