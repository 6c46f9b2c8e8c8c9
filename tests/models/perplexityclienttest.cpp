// The Perplexity client against a local server: text-only requests, citations once per URL, keys
// from a real keyring (the team's first).
// test-timeout: 180
#include "ClientTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "models/AnthropicClient.h"
#include "models/PerplexityClient.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace ClientTesting;
using AnthropicClient::Message;
using Chunk = AssistantStreamChunk;

class PerplexityClientTest : public QObject {
    Q_OBJECT

    ClientServerFixture m_net { &Endpoints::perplexity };

    // Runs one streamed request to its end and gathers the chunks and any error, so tests can
    // check both at once. The default message serves tests that don't care about the prompt.
    StreamResult streamOnce(QList<Message> messages = { Message::plain(u"user"_s, u"News?"_s) })
    {
        return drain(PerplexityClient::stream(std::move(messages), AIModel::sonar, std::nullopt));
    }

private Q_SLOTS:
    // The keyring is started once for the whole run, whereas the server is started for each test.
    // If this fails, QTest runs none of the test functions.
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
    }

    // The key is saved again before each test because failuresSendNothingOrAreMasked() deletes it
    // along the way.
    void init()
    {
        QVERIFY(m_net.startServer());
        KeychainStore::saveString(u"pplx-own"_s, KeychainStore::perplexityAPIKeyItem);
    }

    // QTest calls this after a failed test as well, so the server is stopped before the next
    // init() starts one.
    void cleanup()
    {
        m_net.stopServer();
    }

    void systemPromptExtendsTheDefault()
    {
        const QString &text = PerplexityClient::webSearchSystemPrompt();
        // The exact length, in UTF-16 units, catches edits between the checked start and end. Any
        // deliberate change to the prompt, or to the default prompt it begins with, has to update
        // this number.
        QCOMPARE(text.size(), 2404);
        QVERIFY(text.startsWith(QString(AnthropicClient::defaultSystemPrompt() + u"\n\nYou have a live web search tool"_s)));
        QVERIFY(text.endsWith(u"rather than presenting stale data as current."_s));
    }

    void streamsSearchSourcesAndText()
    {
        // Both keys are now stored, the user's own from init() and the team's, so the
        // authorization header below shows which one wins.
        KeychainStore::saveString(u"pplx-team"_s, KeychainStore::organizationKeyItem(u"perplexity"_s));
        m_net.server->on("POST", u"/chat/completions"_s).reply(FakeHttpResponse::sse(sseFixture("perplexity_stream.txt"), 1ms));

        Message mixed = Message::plain(u"user"_s, u"Compare these"_s);
        // The image must not reach the request: the message is sent with its text as a plain
        // string.
        mixed.images = { { u"image/png"_s, u"iVBO"_s } };
        Message results = Message::plain(u"user"_s, QString());
        // Tool results are left out too, but the message itself is still sent, with empty content,
        // as messages[3].
        results.toolResults = { { u"t"_s, u"tool output"_s, false } };
        const StreamResult result = streamOnce({ mixed, Message::plain(u"assistant"_s, u"Sure"_s), results });
        QVERIFY2(!result.error, qPrintable(errorText(result.error)));
        // Source ids are stripped before comparing. The search is announced first, and each source
        // takes its place among the text pieces.
        QCOMPARE(result.withoutSourceIds(),
            (QList<Chunk> { Chunk::webSearchStarted(), source("https://news.example/a"), text("Hello"),
                source("https://news.example/b"), text(" world"), text("."), text("!") }));

        const RecordedRequest sent = m_net.server->lastRequest();
        QCOMPARE(sent.header("authorization"), "Bearer pplx-team"_ba);
        const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
        // QJsonObject::keys() returns sorted names, hence the alphabetical list. Matching the full
        // list also proves that no other field, such as tools, is sent.
        QCOMPARE(body.keys(), (QStringList { u"messages"_s, u"model"_s, u"stream"_s }));
        QCOMPARE(body[u"model"_s].toString(), AIModel(AIModel::sonar).rawValue());
        QCOMPARE(body[u"stream"_s], QJsonValue(true));
        const QJsonArray messages = body[u"messages"_s].toArray();
        // The system prompt plus the three messages given.
        QCOMPARE(messages.size(), 4);
        QCOMPARE(messages[0].toObject(),
            (QJsonObject { { u"role"_s, u"system"_s }, { u"content"_s, PerplexityClient::webSearchSystemPrompt() } }));
        QCOMPARE(messages[1].toObject(), (QJsonObject { { u"role"_s, u"user"_s }, { u"content"_s, u"Compare these"_s } }));
        QCOMPARE(messages[3].toObject(), (QJsonObject { { u"role"_s, u"user"_s }, { u"content"_s, QString() } }));
    }

    // Neither broken JSON nor a "choices" of the wrong type ends the stream with an error. Such
    // events add no text, yet the search is still announced exactly once.
    void unreadableEventsStillAnnounceTheSearch()
    {
        m_net.server->on("POST", u"/chat/completions"_s)
            .reply(FakeHttpResponse::sse({ sseData("{oops"), sseData(R"({"choices":"no"})"), sseData("[DONE]") }));
        const StreamResult result = streamOnce();
        QVERIFY(!result.error);
        QCOMPARE(result.chunks, QList<Chunk> { Chunk::webSearchStarted() });
    }

    void failuresSendNothingOrAreMasked()
    {
        KeychainStore::deleteItem(KeychainStore::perplexityAPIKeyItem);
        m_net.server->on("POST", u"/chat/completions"_s)
            .reply(FakeHttpResponse::json(R"({"error":{"message":"Invalid key pplx-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789abcd"}})", 401));
        StreamResult result = streamOnce();
        PerplexityError storage = PerplexityError::missingAPIKey();
        QVERIFY(errorAs(result.error, storage));
        QCOMPARE(storage.kind(), PerplexityError::Case::missingAPIKey);
        QCOMPARE(errorText(result.error), u"Missing Perplexity API key. Add it in Settings."_s);
        // The missing key is noticed before anything is sent, even though the server has a reply
        // ready.
        QVERIFY(m_net.server->requests().isEmpty());

        // With the key back, the request reaches the server and gets the 401 registered above.
        KeychainStore::saveString(u"pplx-own"_s, KeychainStore::perplexityAPIKeyItem);
        result = streamOnce();
        QVERIFY(result.chunks.isEmpty());
        QVERIFY(errorAs(result.error, storage));
        QCOMPARE(storage.kind(), PerplexityError::Case::httpError);
        QCOMPARE(storage.status(), 401);
        // The server's message echoes a key, and the text shown to the user must not contain its
        // middle part.
        QVERIFY2(!errorText(result.error).contains(u"AbCdEfGhIjKlMnOp"_s), qPrintable(errorText(result.error)));

        // A prompt of 200000 characters is refused locally. The request count stays at 1, which is
        // the earlier 401.
        const QString huge(200000, u'w');
        result = streamOnce({ Message::plain(u"user"_s, huge) });
        QVERIFY(errorAs(result.error, storage));
        QCOMPARE(storage.kind(), PerplexityError::Case::promptTooLarge);
        QCOMPARE(m_net.server->requests().size(), 1);
    }

    // Only the first choice is read, so "x" in the second is ignored. An empty list or a choice
    // without a message gives an empty answer, not an error.
    void completeReadsTheFirstChoice_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("text");
        QTest::newRow("content") << QByteArray(R"({"choices":[{"message":{"content":"Answer"}},{"message":{"content":"x"}}]})")
                                 << u"Answer"_s;
        QTest::newRow("no choices") << QByteArray(R"({"choices":[]})") << QString();
        QTest::newRow("no message") << QByteArray(R"({"choices":[{"index":0}]})") << QString();
    }

    void completeReadsTheFirstChoice()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, text);
        m_net.server->on("POST", u"/chat/completions"_s).reply(FakeHttpResponse::json(reply));
        const Outcome<QString> answer = run(PerplexityClient::complete(u"Q"_s, AIModel::sonarPro));
        QVERIFY2(answer, qPrintable(errorText(answer.error())));
        QCOMPARE(*answer, text);
        // A missing key would read as undefined, which doesn't equal false, so this requires
        // "stream" to be sent explicitly.
        QCOMPARE(QJsonDocument::fromJson(m_net.server->lastRequest().body).object()[u"stream"_s], QJsonValue(false));
    }
};

// No GUI is needed; the client and the local server work with QCoreApplication's event loop.
QTEST_GUILESS_MAIN(PerplexityClientTest)
#include "perplexityclienttest.moc"
