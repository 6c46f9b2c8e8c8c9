// A reply stream whose body ends before the provider's closing event ("message_stop",
// "response.completed", "[DONE]") is cut off, however the body ended: a dropped connection, a
// server that closes a length-less body, or a chunked body ended normally. The text that arrived
// is kept and the stream ends with StreamCutError; a whole stream still ends normally.
#include "ClientTestSupport.h"
#include "support/ClientServerFixture.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "models/AnthropicClient.h"
#include "models/OpenAIClient.h"
#include "models/RequestErrorText.h"
#include "models/StreamCutError.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClientTesting;
using AnthropicClient::Message;

namespace {

enum class Road { anthropic, openAIChat, openAIResponses };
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
    }
    return {};
}

QString serviceName(Road road)
{
    return road == Road::anthropic ? u"Anthropic"_s : u"OpenAI"_s;
}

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
    std::unique_ptr<Endpoints::ScopedOverride> m_openAI;

    StreamResult streamOn(Road road)
    {
        const QList<Message> asked { Message::plain(u"user"_s, u"What is the capital of France?"_s) };
        if (road == Road::anthropic)
            return drain(AnthropicClient::stream(asked, AIModel::claudeSonnet, std::nullopt, false, std::nullopt));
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
        m_openAI = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::openAI, m_net.server->baseUrl());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
    }

    void cleanup()
    {
        m_openAI.reset();
        m_net.stopServer();
    }

    void aCutStreamKeepsItsTextAndEndsInterrupted_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<Cut>("cut");
        QTest::addColumn<int>("deltas");
        QTest::addColumn<bool>("beforeTheClosingEvents");
        const std::pair<Road, const char *> roads[] { { Road::anthropic, "anthropic" },
            { Road::openAIChat, "openai chat" }, { Road::openAIResponses, "openai responses" } };
        const std::pair<Cut, const char *> cuts[] { { Cut::droppedConnection, "dropped" },
            { Cut::closedWithoutLength, "closed, no length" }, { Cut::endedChunkedBody, "chunked body ended" } };
        for (const auto &[road, roadName] : roads) {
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
        QTest::newRow("anthropic") << Road::anthropic;
        QTest::newRow("openai chat") << Road::openAIChat;
        QTest::newRow("openai responses") << Road::openAIResponses;
    }

    void aStreamCutBeforeAnyTextSaysNothingCame()
    {
        QFETCH(Road, road);
        m_net.server->on("POST", path(road)).reply(FakeHttpResponse::sse(script(road).opening));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"stream ended early .*: 0 text pieces"_s));
        const StreamResult result = streamOn(road);
        QVERIFY(result.chunks.isEmpty());
        QCOMPARE(errorText(result.error), cutErrorText(false));
    }

    void aWholeStreamEndsNormally_data()
    {
        QTest::addColumn<Road>("road");
        QTest::addColumn<bool>("closedWithoutLength");
        QTest::newRow("anthropic") << Road::anthropic << false;
        QTest::newRow("anthropic, closed, no length") << Road::anthropic << true;
        QTest::newRow("openai chat") << Road::openAIChat << false;
        QTest::newRow("openai chat, closed, no length") << Road::openAIChat << true;
        QTest::newRow("openai responses") << Road::openAIResponses << false;
        QTest::newRow("openai responses, closed, no length") << Road::openAIResponses << true;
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
};

QTEST_GUILESS_MAIN(StreamCutTest)
#include "streamcuttest.moc"
