// The backend chat relay against a local server: request body and headers, the size and sign-in
// checks, one refresh after a 401, the relay's event stream and its error sentences.
// test-timeout: 180
#include "ClientTestSupport.h"

#include "account/DeviceIdentity.h"
#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/AccountTokenProvider.h"
#include "models/AnthropicClient.h"
#include "models/ChatRelayClient.h"
#include "base/text/TokenEstimate.h"
#include "models/ClientToolBudget.h"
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

/// A session with scripted tokens that counts what it was asked.
class ScriptedSession : public AccountTokenProvider {
public:
    std::optional<QString> token = u"access-1"_s;
    std::optional<QString> refreshed = u"access-2"_s;
    int validCalls = 0;
    int refreshCalls = 0;

    bool isAuthenticated() const override { return token.has_value(); }
    QCoro::Task<std::optional<QString>> validAccessToken() override
    {
        ++validCalls;
        co_return token;
    }
    QCoro::Task<std::optional<QString>> refreshedAccessToken() override
    {
        ++refreshCalls;
        if (refreshed)
            token = refreshed;
        co_return refreshed;
    }
};

ChatRequest simpleRequest(AIModel model = AIModel::claudeSonnet)
{
    ChatRequest request;
    request.model = model;
    request.messages = { Message::plain(u"user"_s, u"Hi"_s) };
    return request;
}

QByteArray q(const char *text) { return QByteArray(text).replace('\'', '"'); }

} // namespace

class ChatRelayClientTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::backend };
    QTemporaryDir m_dir;
    std::unique_ptr<ScriptedSession> m_session;

    template <typename E> static E::Kind kindOf(const std::exception_ptr &error)
    {
        try {
            std::rethrow_exception(error);
        } catch (const E &typed) {
            return typed.kind();
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"defaults.json"_s));
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
    }

    void init()
    {
        Settings::shared().clear();
        QVERIFY(m_net.startServer());
        m_session = std::make_unique<ScriptedSession>();
        AccountTokenProvider::setShared(m_session.get());
    }

    void cleanup()
    {
        AccountTokenProvider::setShared(nullptr);
        m_session.reset();
        m_net.stopServer(false);
    }

    void bodyFieldsInOrder()
    {
        ChatRequest request = simpleRequest(AIModel::gpt56Sol);
        request.system = u"  Screen: inbox  "_s;
        request.webSearch = true;
        request.tools = QList<QJsonObject> { QJsonObject { { u"name"_s, u"t"_s } } };
        request.reasoning = ReasoningEffort::high;
        request.turnMeta = QJsonObject { { u"turn"_s, 3 } };
        Settings::shared().setValue(SettingsKeys::openAIToolReasoning, true);
        const QByteArray expected = q("{'model':'") + AIModel(AIModel::gpt56Sol).rawValue().toUtf8() + q("','max_tokens':4096,'system':")
            + OrderedJson(QString(AnthropicClient::defaultSystemPrompt() + u"\n\nContext for this conversation:\n  Screen: inbox  "_s)).toJson()
            + q(",'web_search':true,'messages':[{'role':'user','content':'Hi'}],'tools':[{'name':'t'}],"
                "'reasoning_replay':true,'reasoning_effort':'high','turn_meta':{'turn':3}}");
        QCOMPARE(ManagedClient::requestBody(request), expected);
    }

    void reasoningAndSearchRules_data()
    {
        QTest::addColumn<int>("model");
        QTest::addColumn<bool>("tools");
        QTest::addColumn<bool>("toolReasoning");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<bool>("webSearch");
        QTest::newRow("gpt, tools, setting off") << int(AIModel::gpt56Sol) << true << false << QStringList { u"tools"_s } << true;
        QTest::newRow("gpt, no tools") << int(AIModel::gpt56Sol) << false << false << QStringList { u"reasoning_effort"_s } << true;
        QTest::newRow("claude, tools, setting on") << int(AIModel::claudeSonnet) << true << true << QStringList { u"tools"_s } << true;
        QTest::newRow("deepseek never searches") << int(AIModel::deepseekV4Pro) << false << false
                                                 << QStringList { u"reasoning_effort"_s } << false;
    }

    void reasoningAndSearchRules()
    {
        QFETCH(int, model);
        QFETCH(bool, tools);
        QFETCH(bool, toolReasoning);
        QFETCH(QStringList, present);
        QFETCH(bool, webSearch);
        Settings::shared().setValue(SettingsKeys::openAIToolReasoning, toolReasoning);
        ChatRequest request = simpleRequest(AIModel::Value(model));
        request.webSearch = true;
        request.reasoning = ReasoningEffort::high;
        if (tools)
            request.tools = QList<QJsonObject> { QJsonObject { { u"name"_s, u"t"_s } } };
        const QJsonObject body = QJsonDocument::fromJson(ManagedClient::requestBody(request)).object();
        for (const QString &key : { u"tools"_s, u"reasoning_replay"_s, u"reasoning_effort"_s })
            QCOMPARE(body.contains(key), present.contains(key));
        QCOMPARE(body[u"web_search"_s].toBool(), webSearch);
        QVERIFY(!body.contains(u"turn_meta"_s));
    }

    void messageContentBlocks()
    {
        Message results = Message::plain(u"user"_s, QString());
        results.toolResults = { { u"call_1"_s, u"failed"_s, true } };
        results.replayItems = { u"{\"type\":\"reasoning\"}"_s, u"\"just text\""_s, u"[1]"_s, u"not json"_s };
        QCOMPARE(ManagedClient::messageContent(results).toJson(),
            q("[{'type':'tool_result','tool_use_id':'call_1','content':'failed','is_error':true},"
              "{'type':'replay_item','item':{'type':'reasoning'}},{'type':'replay_item','item':[1]}]"));

        Message uses = Message::plain(u"assistant"_s, u"On it"_s);
        uses.toolUses = { { u"call_2"_s, u"n"_s, u"[1,2]"_s }, { u"call_3"_s, u"m"_s, u"nope"_s } };
        QCOMPARE(ManagedClient::messageContent(uses).toJson(),
            q("[{'type':'text','text':'On it'},{'type':'tool_use','id':'call_2','name':'n','input':{}},"
              "{'type':'tool_use','id':'call_3','name':'m','input':{}}]"));

        Message image = Message::plain(u"user"_s, QString());
        image.images = { { u"image/png"_s, u"iVBO"_s } };
        image.replayItems = { u"{\"a\":1}"_s };
        QCOMPARE(ManagedClient::messageContent(image).toJson(),
            q("[{'type':'text','text':''},{'type':'image','source':{'type':'base64','media_type':'image/png','data':'iVBO'}}]"));
    }

    void checksBeforeAnythingIsSent()
    {
        m_net.server->on("POST", u"/functions/v1/premium-chat"_s).reply(FakeHttpResponse::sse({ sseData("[DONE]") }));

        StreamResult result = drain(ManagedClient::stream(simpleRequest(AIModel::claudeFable)));
        QCOMPARE(kindOf<ManagedClientError>(result.error), ManagedClientError::Kind::modelNotManaged);
        QCOMPARE(m_session->validCalls, 0);

        ChatRequest images = simpleRequest();
        for (int i = 0; i < 16; ++i)
            images.messages.first().images.append({ u"image/png"_s, u"x"_s });
        QCOMPARE(ManagedClient::estimatedPromptTokens(images), 25600 + estimatedTokenCount(u"\n\nHi"_s));
        result = drain(ManagedClient::stream(images));
        QCOMPARE(kindOf<ManagedClientError>(result.error), ManagedClientError::Kind::promptTooLarge);
        QCOMPARE(m_session->validCalls, 0);

        m_session->token.reset();
        result = drain(ManagedClient::stream(simpleRequest()));
        QCOMPARE(kindOf<ManagedClientError>(result.error), ManagedClientError::Kind::notSignedIn);
        QCOMPARE(errorText(result.error), u"Sign in to use managed premium models."_s);
        QVERIFY(m_net.server->requests().isEmpty());
    }

    void streamsRelayEventsWithHeaders()
    {
        m_net.server->on("POST", u"/functions/v1/premium-chat"_s).reply(FakeHttpResponse::sse(sseFixture("relay_stream.txt"), 1ms));
        const StreamResult result = drain(ManagedClient::stream(simpleRequest()));
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(result.withoutSourceIds(),
            (QList<Chunk> { Chunk::webSearchStarted(), source("https://example.org/x", u"X"_s), text("Split"),
                Chunk::replayItem(u"{\"id\":\"rs_1\",\"summary\":[],\"type\":\"reasoning\"}"_s),
                Chunk::toolUseStarted(u"create_event"_s),
                Chunk::toolCall({ u"call_1"_s, u"create_event"_s, u"{\"title\":\"Standup\"}"_s }), Chunk::searchPaused(),
                Chunk::stopReason(u"pause_turn"_s) }));

        const RecordedRequest sent = m_net.server->lastRequest();
        QCOMPARE(sent.header("authorization"), "Bearer access-1"_ba);
        QCOMPARE(sent.header("apikey"), "placeholder-publishable-key"_ba);
        QCOMPARE(sent.header("content-type"), "application/json"_ba);
        const QByteArray key = sent.header("idempotency-key");
        QCOMPARE(key.size(), 36);
        QCOMPARE(key, key.toUpper());
        QCOMPARE(sent.header(KeychainStore::deviceHeader), KeychainStore::deviceID().toUtf8());
        QVERIFY(!sent.header(KeychainStore::deviceNameHeader).isEmpty());
    }

    void unauthorizedIsRefreshedOnce()
    {
        m_net.server->on("POST", u"/functions/v1/premium-chat"_s).reply(FakeHttpResponse::sse({ sseData(
            R"({"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"ok"}})") }));
        m_net.server->on("POST", u"/functions/v1/premium-chat"_s).once().reply(FakeHttpResponse::json(R"({"error":"jwt expired"})", 401));
        StreamResult result = drain(ManagedClient::stream(simpleRequest()));
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        QCOMPARE(result.chunks, QList<Chunk> { text("ok") });
        QCOMPARE(m_net.server->requests().size(), 2);
        QCOMPARE(m_net.server->requests().at(1).header("authorization"), "Bearer access-2"_ba);
        QCOMPARE(m_net.server->requests().at(0).header("idempotency-key"), m_net.server->requests().at(1).header("idempotency-key"));
        QCOMPARE(m_session->refreshCalls, 1);

        // A second 401 is reported, not refreshed again.
        m_net.server->clearRoutes();
        m_net.server->clearRequests();
        m_net.server->on("POST", u"/functions/v1/premium-chat"_s).reply(FakeHttpResponse::json(R"({"error":"jwt expired"})", 401));
        result = drain(ManagedClient::stream(simpleRequest()));
        QCOMPARE(kindOf<ManagedClientError>(result.error), ManagedClientError::Kind::httpError);
        QCOMPARE(m_net.server->requests().size(), 2);
        QCOMPARE(m_session->refreshCalls, 2);
        QCOMPARE(errorText(result.error), ManagedClient::errorMessage(401, R"({"error":"jwt expired"})"));
    }

    void errorSentences_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("first match wins") << QByteArray(R"({"error":"rate_limited","detail":"duplicate_request"})")
                                          << u"You're sending requests faster than managed models allow. Wait about a minute and try again."_s;
        QTest::newRow("in flight") << QByteArray("too_many_in_flight")
                                   << u"Quorvel is already running several requests for you. Wait for one to finish, then try again."_s;
        QTest::newRow("duplicate") << QByteArray("duplicate_request") << u"That request already finished. Send it again as a new message."_s;
    }

    void errorSentences()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        QCOMPARE(ManagedClient::errorMessage(429, body), sentence);
    }

    void toolRejectionsTightenTheCeiling()
    {
        const QString adjusted = ManagedClient::errorMessage(400, R"({"error":"too_many_tools"})");
        QVERIFY2(adjusted.contains(u"It has adjusted"_s), qPrintable(adjusted));
        QCOMPARE(ClientToolBudget::maxSpecs(), 16);
        QVERIFY(ManagedClient::errorMessage(400, "tools_too_large").contains(u"It has adjusted"_s));
        QCOMPARE(ClientToolBudget::maxSpecs(), 8);
        QVERIFY(ManagedClient::errorMessage(400, "too_many_tools").startsWith(u"Quorvel attached too many integration tools"_s));
    }

    void secretsInErrorBodiesAreMasked()
    {
        const QString sentence = ManagedClient::errorMessage(
            400, R"({"error":{"message":"Invalid header apikey sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789 sent"}})");
        QVERIFY2(!sentence.contains(u"AbCdEfGhIjKlMnOp"_s), qPrintable(sentence));
    }
};

QTEST_GUILESS_MAIN(ChatRelayClientTest)
#include "chatrelayclienttest.moc"
