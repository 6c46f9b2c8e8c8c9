// The DeepSeek client against a local server: exact request bodies, keys from a real keyring (the
// team's first), lines decoded one by one, tool calls after the end, and error bodies.
// test-timeout: 180
#include "ClientTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "models/AnthropicClient.h"
#include "models/ChatEntry.h"
#include "models/DeepSeekClient.h"
#include "models/RequestErrorText.h"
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

const QList<QJsonObject> oneTool { { { u"name"_s, u"search_notes"_s } } };

QList<Message> conversation()
{
    return { Message::plain(u"user"_s, u"Plan my week"_s) };
}

QJsonObject bodyOf(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace

class DeepSeekClientTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::deepseek };

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
    }

    void init()
    {
        QVERIFY(m_net.startServer());
        KeychainStore::saveString(u"ds-own"_s, KeychainStore::deepseekAPIKeyItem);
    }

    void cleanup()
    {
        m_net.stopServer();
    }

    void streamDecodesLinesOneByOne()
    {
        KeychainStore::saveString(u"ds-team"_s, KeychainStore::organizationKeyItem(u"deepseek"_s));
        m_net.server->on("POST", u"/chat/completions"_s)
            .reply(FakeHttpResponse::sse(sseFixture("deepseek_stream.txt"), 1ms));
        const StreamResult result
            = drain(DeepSeekClient::stream(conversation(), AIModel::deepseekV4Pro, u"  \n "_s, oneTool));
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        // Entries without an index merge under 0; a chunk split over two lines is never joined.
        const QList<Chunk> expected { text("Hello "), text("there"), Chunk::toolUseStarted(u"search_notes"_s),
            text(" after blanks"), Chunk::toolCall({ u"call_D2"_s, u"search_notes"_s, u"{\"q\":\"plan\"}"_s }),
            Chunk::stopReason(u"tool_use"_s) };
        QCOMPARE(result.chunks, expected);

        const RecordedRequest sent = m_net.server->lastRequest();
        QCOMPARE(sent.header("authorization"), "Bearer ds-team"_ba);
        QCOMPARE(sent.header("content-type"), "application/json"_ba);
        const QJsonObject body = bodyOf(sent.body);
        QCOMPARE(body.keys(), (QStringList { u"messages"_s, u"model"_s, u"stream"_s, u"tools"_s }));
        QCOMPARE(body[u"model"_s].toString(), u"deepseek-v4-pro"_s);
        QCOMPARE(body[u"stream"_s], QJsonValue(true));
        const QJsonArray messages = body[u"messages"_s].toArray();
        QCOMPARE(messages[0].toObject(),
            (QJsonObject { { u"role"_s, u"system"_s }, { u"content"_s, AnthropicClient::defaultSystemPrompt() } }));
        QCOMPARE(body[u"tools"_s].toArray().first()[u"function"_s][u"name"_s].toString(), u"search_notes"_s);
    }

    void completeSendsTheBareBody_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("content") << QByteArray(R"({"choices":[{"message":{"content":"pong"}}]})") << u"pong"_s;
        QTest::newRow("first choice without a message") << QByteArray(R"({"choices":[{}]})") << QString();
    }

    void completeSendsTheBareBody()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        m_net.server->on("POST", u"/chat/completions"_s).reply(FakeHttpResponse::json(reply));
        const Outcome<QString> answer = run(DeepSeekClient::complete(u"ping"_s, AIModel::deepseekV4Pro));
        QVERIFY2(answer, qPrintable(errorText(answer.error())));
        QCOMPARE(*answer, text);
        const QJsonObject body = bodyOf(m_net.server->lastRequest().body);
        QCOMPARE(body.keys(), (QStringList { u"messages"_s, u"model"_s, u"stream"_s }));
        QCOMPARE(body[u"stream"_s], QJsonValue(false));
        QCOMPARE(body[u"messages"_s].toArray().size(), 2);
        QCOMPARE(
            body[u"messages"_s][1].toObject(), (QJsonObject { { u"role"_s, u"user"_s }, { u"content"_s, u"ping"_s } }));
    }

    void failuresBeforeAndAfterSending()
    {
        const QByteArray refusal(
            R"({"error":{"message":"Authentication Fails, your api key: sk-AbCdEfGhIjKlMnOpQrStUvWxYz is invalid"}})");
        m_net.server->on("POST", u"/chat/completions"_s).reply(FakeHttpResponse::json(refusal, 401));
        const StreamResult streamed
            = drain(DeepSeekClient::stream(conversation(), AIModel::deepseekV4Pro, std::nullopt, std::nullopt));
        DeepSeekError storage = DeepSeekError::missingAPIKey();
        const DeepSeekError *error = errorAs(streamed.error, storage);
        QVERIFY2(error, qPrintable(errorText(streamed.error)));
        QCOMPARE(error->kind(), DeepSeekError::Case::httpError);
        QCOMPARE(error->status(), 401);
        QVERIFY2(!error->message().contains(u"AbCdEfGhIjKlMnOp"_s), qPrintable(error->message()));
        QCOMPARE(error->message(),
            providerErrorText(401, QString::fromUtf8(refusal), ErrorService::provider(u"DeepSeek"_s)));
        QVERIFY(streamed.chunks.isEmpty());

        m_net.server->clearRequests();
        const QList<Message> huge { Message::plain(u"user"_s, QString(96001, u'a')) };
        const StreamResult tooLarge
            = drain(DeepSeekClient::stream(huge, AIModel::deepseekV4Pro, std::nullopt, std::nullopt));
        QVERIFY(errorAs(tooLarge.error, storage));
        QCOMPARE(storage.kind(), DeepSeekError::Case::promptTooLarge);
        QCOMPARE(storage.message(), u"Prompt is too large: estimated 24001 tokens, limit 24000."_s);

        KeychainStore::deleteAll();
        const Outcome<QString> missing = run(DeepSeekClient::complete(u"ping"_s, AIModel::deepseekV4Pro));
        QVERIFY(errorAs(missing.error(), storage));
        QCOMPARE(storage.kind(), DeepSeekError::Case::missingAPIKey);
        QCOMPARE(storage.message(), u"Missing DeepSeek API key. Add it in Settings."_s);
        QVERIFY(m_net.server->requests().isEmpty());
    }

    void chatEntryHandsToolsButNoWebSearch()
    {
        m_net.server->on("POST", u"/chat/completions"_s)
            .reply(FakeHttpResponse::sse({ sseData(R"({"choices":[{"delta":{"content":"ok"}}]})"), sseData("[DONE]") }));
        ChatRequest request;
        request.messages = conversation();
        request.model = AIModel::deepseekV4Pro;
        request.webSearch = true;
        request.tools = oneTool;
        const StreamResult result = drain(streamChat(std::move(request), ChatClients::shared()));
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(result.chunks, (QList<Chunk> { text("ok") }));
        QCOMPARE(bodyOf(m_net.server->lastRequest().body)[u"tools"_s].toArray().size(), 1);
    }
};

QTEST_GUILESS_MAIN(DeepSeekClientTest)
#include "deepseekclienttest.moc"
