// Routes, fallbacks and the chat entry, with keys in a real keyring of the test's own.
// test-timeout: 180
#include "models/AccountTokenProvider.h"
#include "models/BackgroundJobs.h"
#include "models/OnDeviceLanguageModel.h"
#include "models/ChatEntry.h"
#include "models/ManagedClientError.h"
#include "models/ModelRouting.h"

#include "account/KeychainStore.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/PrivateKeyring.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

using ItemMap = QMap<QString, QString>;
Q_DECLARE_METATYPE(ItemMap)
Q_DECLARE_METATYPE(BackgroundRoute)

namespace {

class FakeAccount final : public AccountTokenProvider {
public:
    bool signedIn = false;
    [[nodiscard]] bool isAuthenticated() const override { return signedIn; }
    QCoro::Task<std::optional<QString>> validAccessToken() override { co_return std::nullopt; }
    QCoro::Task<std::optional<QString>> refreshedAccessToken() override { co_return std::nullopt; }
};

QCoro::AsyncGenerator<AssistantStreamChunk> replay(QList<AssistantStreamChunk> chunks)
{
    for (AssistantStreamChunk chunk : chunks)
        co_yield chunk;
}

// Records what it is asked and answers with a scripted reply.
class RecordingClient final : public ChatStreamingClient {
public:
    QList<ChatRequest> streamed;
    QList<std::pair<QString, AIModel>> completed;
    QList<AssistantStreamChunk> reply { AssistantStreamChunk::text(u"ok"_s) };
    std::optional<QString> failure;

    QCoro::AsyncGenerator<AssistantStreamChunk> stream(ChatRequest request, std::stop_token) override
    {
        streamed.append(request);
        return replay(reply);
    }
    QCoro::Task<QString> complete(QString prompt, AIModel model, std::stop_token) override
    {
        completed.append({ prompt, model });
        if (failure)
            throw std::runtime_error(failure->toStdString());
        co_return u"  completed by "_s + model.rawValue() + u"\n"_s;
    }
};

QCoro::Task<QList<AssistantStreamChunk>> collect(QCoro::AsyncGenerator<AssistantStreamChunk> stream)
{
    QList<AssistantStreamChunk> chunks;
    auto it = co_await stream.begin();
    while (it != stream.end()) {
        chunks.append(*it);
        co_await ++it;
    }
    co_return chunks;
}

QString routeLetters()
{
    QString letters;
    for (const AIModel model : AIModel::allCases()) {
        switch (routeForModel(model)) {
        case ChatRoute::direct:
            letters += u'd';
            break;
        case ChatRoute::relay:
            letters += u'r';
            break;
        case ChatRoute::unavailable:
            letters += u'-';
            break;
        }
    }
    return letters;
}

QString flagLetters(bool (*flag)(AIModel))
{
    QString letters;
    for (const AIModel model : AIModel::allCases())
        letters += flag(model) ? u'y' : u'-';
    return letters;
}

QString lockedMessage(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const ManagedClientError &managed) {
        return managed.kind() == ManagedClientError::Kind::locked ? managed.message() : u"other kind"_s;
    } catch (...) {
        return u"other error"_s;
    }
}

class FakeOnDevice final : public OnDeviceLanguageModel {
public:
    bool compact = false;
    QStringList prompts;
    [[nodiscard]] bool isCompactTier() const override { return compact; }
    QCoro::Task<QString> generate(QString prompt, int maxTokens, float temperature) override
    {
        prompts.append(prompt);
        co_return u"on device %1 %2"_s.arg(maxTokens).arg(double(temperature));
    }
};

QString promptOf(const std::optional<QString> &previous, const QList<AnthropicClient::Message> &messages)
{
    return previous.value_or(u"none"_s) + u" + "_s + QString::number(messages.size());
}

} // namespace

class ModelRoutingTest : public QObject {
    Q_OBJECT

private:
    PrivateKeyring m_keyring;
    QTemporaryDir m_settingsDir;
    FakeAccount m_account;
    RecordingClient m_anthropic, m_openAI, m_gemini, m_perplexity, m_deepSeek, m_relay;

    ChatClients clients()
    {
        return { &m_anthropic, &m_openAI, &m_gemini, &m_perplexity, &m_deepSeek, &m_relay };
    }

    void useKeys(const ItemMap &items)
    {
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            QVERIFY(KeychainStore::save(it.value().toUtf8(), it.key()));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QVERIFY(m_settingsDir.isValid());
        Settings::useIsolatedStorageForTests(m_settingsDir.filePath(u"settings.json"_s));
        AccountTokenProvider::setShared(&m_account);
    }

    void cleanupTestCase() { AccountTokenProvider::setShared(nullptr); }

    void cleanup()
    {
        KeychainStore::deleteAll();
        m_account.signedIn = false;
        Settings::shared().clear();
        for (RecordingClient *client : { &m_anthropic, &m_openAI, &m_gemini, &m_perplexity, &m_deepSeek, &m_relay }) {
            client->streamed.clear();
            client->completed.clear();
            client->failure.reset();
        }
        OnDeviceLanguageModel::setShared(nullptr);
    }

    // Model order: opus, fable, sonnet 5.5, sonnet, haiku | five GPT | two Gemini | sonar pro, sonar |
    // DeepSeek flash (relay only), DeepSeek pro.
    void routesFollowKeysAndSignIn_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<ItemMap>("items");
        QTest::addColumn<QString>("routes");
        QTest::addColumn<QString>("tools");
        QTest::addColumn<QString>("images");
        QTest::addColumn<QString>("defaultModel");
        QTest::addColumn<QString>("capable");

        QTest::newRow("signed out, no keys") << false << ItemMap {} << u"----------------"_s
                                             << u"----------------"_s << u"----------------"_s << QString()
                                             << u"gpt-6-luna"_s;
        QTest::newRow("signed out, team OpenAI key")
            << false << ItemMap { { u"org-api-key-openai"_s, u"sk-team"_s } } << u"-----ddddd------"_s
            << u"-----ddddd------"_s << u"-----yyyyy------"_s << u"gpt-6.1-sol"_s << u"gpt-6-luna"_s;
        QTest::newRow("signed in, no keys") << true << ItemMap {} << u"r-rrrrrrrrrr--rr"_s << u"r-rrrrrrrrrr--rr"_s
                                            << u"y-yyyyyyyyyy----"_s << u"gpt-6.1-sol"_s << u"gpt-6-luna"_s;
        QTest::newRow("signed in, Perplexity key")
            << true << ItemMap { { u"perplexity-api-key"_s, u"pplx-1"_s } } << u"r-rrrrrrrrrrddrr"_s
            << u"r-rrrrrrrrrr--rr"_s << u"y-yyyyyyyyyy----"_s << u"gpt-6.1-sol"_s << u"gpt-6-luna"_s;
        QTest::newRow("signed out, DeepSeek key")
            << false << ItemMap { { u"deepseek-api-key"_s, u"ds-1"_s } } << u"---------------d"_s
            << u"---------------d"_s << u"----------------"_s << u"deepseek-v4-pro"_s << u"gpt-6-luna"_s;
        QTest::newRow("signed out, blank Anthropic key, own Gemini key")
            << false << ItemMap { { u"anthropic-api-key"_s, u"  \n"_s }, { u"gemini-api-key"_s, u"g-1"_s } }
            << u"----------dd----"_s << u"----------dd----"_s << u"----------yy----"_s << u"gemini-3.5-pro"_s
            << u"gemini-3.1-flash-lite"_s;
        QTest::newRow("signed out, own Anthropic key")
            << false << ItemMap { { u"anthropic-api-key"_s, u"sk-ant-1"_s } } << u"ddddd-----------"_s
            << u"ddddd-----------"_s << u"yyyyy-----------"_s << u"claude-sonnet-5-5"_s << u"claude-haiku-5-5"_s;
    }

    void routesFollowKeysAndSignIn()
    {
        QFETCH(bool, signedIn);
        QFETCH(ItemMap, items);
        QFETCH(QString, routes);
        QFETCH(QString, tools);
        QFETCH(QString, images);
        QFETCH(QString, defaultModel);
        QFETCH(QString, capable);
        m_account.signedIn = signedIn;
        useKeys(items);

        QCOMPARE(routeLetters(), routes);
        QCOMPARE(flagLetters(&supportsClientTools).replace(u'y', u'r'), QString(tools).replace(u'd', u'r'));
        QCOMPARE(flagLetters(&supportsImageInput), images);
        const std::optional<AIModel> chosen = ::defaultModel();
        QCOMPARE(chosen ? chosen->rawValue() : QString(), defaultModel);
        QCOMPARE(defaultCapableModel().rawValue(), capable);
        QCOMPARE(hasAnyProviderKey(), routes.contains(u'd'));
    }

    void keysCountAtTheNextCall()
    {
        QCOMPARE(routeForModel(AIModel::gpt6Luna), ChatRoute::unavailable);
        KeychainStore::saveString(u"sk-own"_s, u"openai-api-key"_s);
        QCOMPARE(routeForModel(AIModel::gpt6Luna), ChatRoute::direct);
        m_account.signedIn = true;
        KeychainStore::deleteItem(u"openai-api-key"_s);
        QCOMPARE(routeForModel(AIModel::gpt6Luna), ChatRoute::relay);
    }

    void backgroundRoutes_data()
    {
        QTest::addColumn<bool>("onDevice");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("key");
        QTest::addColumn<BackgroundRoute>("route");
        QTest::newRow("on-device usable") << true << true << true << BackgroundRoute::onDevice;
        QTest::newRow("own key before relay") << false << true << true << BackgroundRoute::ownKey;
        QTest::newRow("relay") << false << true << false << BackgroundRoute::relay;
        QTest::newRow("nothing") << false << false << false << BackgroundRoute::none;
    }

    void backgroundRoutes()
    {
        QFETCH(bool, onDevice);
        QFETCH(bool, signedIn);
        QFETCH(bool, key);
        QFETCH(BackgroundRoute, route);
        m_account.signedIn = signedIn;
        if (key)
            KeychainStore::saveString(u"g-1"_s, u"gemini-api-key"_s);
        QCOMPARE(backgroundRoute(onDevice), route);
    }

    void entryPassesEachClientOnlyItsInputs()
    {
        useKeys({ { u"perplexity-api-key"_s, u"p"_s }, { u"anthropic-api-key"_s, u"a"_s } });
        ChatRequest request;
        request.messages = { AnthropicClient::Message::plain(u"user"_s, u"hi"_s) };
        request.system = u"context"_s;
        request.webSearch = true;
        request.tools = QList<QJsonObject> { QJsonObject { { u"name"_s, u"search_vault"_s } } };
        request.reasoning = ReasoningEffort::high;
        request.turnMeta = QJsonObject { { u"turn"_s, 1 } };

        request.model = AIModel::sonar;
        QVERIFY(QCoro::waitFor(collect(streamChat(request, clients()))).size() == 1);
        QCOMPARE(m_perplexity.streamed.size(), 1);
        const ChatRequest &toPerplexity = m_perplexity.streamed.first();
        QVERIFY(!toPerplexity.tools);
        QVERIFY(!toPerplexity.webSearch);
        QCOMPARE(toPerplexity.system, u"context"_s);
        QVERIFY(!toPerplexity.turnMeta);

        request.model = AIModel::claudeSonnet;
        QCOMPARE(QCoro::waitFor(collect(streamChat(request, clients()))).size(), 1);
        const ChatRequest &toAnthropic = m_anthropic.streamed.first();
        QCOMPARE(toAnthropic.tools->size(), 1);
        QVERIFY(toAnthropic.webSearch);
        QCOMPARE(toAnthropic.messages.first().content, u"hi"_s);
        QVERIFY(!toAnthropic.reasoning);
        QVERIFY(m_relay.streamed.isEmpty());
    }

    void openAIFlagsFollowToolsAndSetting_data()
    {
        QTest::addColumn<bool>("setting");
        QTest::addColumn<int>("toolCount");
        QTest::addColumn<bool>("webSearch");
        QTest::addColumn<bool>("reasoningWithTools");
        QTest::addColumn<bool>("responses");
        QTest::newRow("setting on, tools") << true << 1 << false << true << true;
        QTest::newRow("setting on, no tools") << true << 0 << false << false << false;
        QTest::newRow("setting on, no tools, web search") << true << 0 << true << false << true;
        QTest::newRow("setting off, tools") << false << 2 << false << false << false;
    }

    void openAIFlagsFollowToolsAndSetting()
    {
        QFETCH(bool, setting);
        QFETCH(int, toolCount);
        QFETCH(bool, webSearch);
        QFETCH(bool, reasoningWithTools);
        QFETCH(bool, responses);
        useKeys({ { u"openai-api-key"_s, u"o"_s } });
        Settings::shared().setValue(SettingsKeys::openAIToolReasoning, setting);
        ChatRequest request;
        request.model = AIModel::gpt56Sol;
        request.webSearch = webSearch;
        if (toolCount > 0)
            request.tools = QList<QJsonObject>(toolCount, QJsonObject { { u"name"_s, u"t"_s } });
        request.reasoning = ReasoningEffort::low;
        QCoro::waitFor(collect(streamChat(request, clients())));
        QCOMPARE(m_openAI.streamed.size(), 1);
        const ChatRequest &sent = m_openAI.streamed.first();
        QCOMPARE(sent.reasoningWithTools, reasoningWithTools);
        QCOMPARE(sent.responsesFlag, responses);
        QVERIFY(sent.tools.has_value()); // an empty list when none were given
        QCOMPARE(sent.tools->size(), toolCount);
        QCOMPARE(sent.reasoning, ReasoningEffort::low);
    }

    void relayGetsEveryInput()
    {
        m_account.signedIn = true;
        ChatRequest request;
        request.model = AIModel::deepseekV4Flash;
        request.system = u"context"_s;
        request.tools = QList<QJsonObject> { QJsonObject { { u"name"_s, u"t"_s } } };
        request.reasoning = ReasoningEffort::medium;
        request.turnMeta = QJsonObject { { u"turn"_s, 2 } };
        request.webSearch = true;
        QCoro::waitFor(collect(streamChat(request, clients())));
        QCOMPARE(m_relay.streamed.size(), 1);
        const ChatRequest &sent = m_relay.streamed.first();
        QCOMPARE(sent.tools->size(), 1);
        QCOMPARE(sent.reasoning, ReasoningEffort::medium);
        QCOMPARE(sent.turnMeta->value(u"turn"_s).toInt(), 2);
        QVERIFY(sent.webSearch);
    }

    void unreachableModelFailsAtOnce_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("model");
        QTest::addColumn<QString>("message");
        QTest::newRow("Fable while signed in") << true << int(AIModel::claudeFable)
                                               << u"Add your Anthropic API key in Settings."_s;
        QTest::newRow("Sonar") << true << int(AIModel::sonar) << u"Add your Perplexity API key in Settings."_s;
        QTest::newRow("relay model while signed out")
            << false << int(AIModel::geminiPro35)
            << u"Sign in from Settings ▸ Account to use Gemini 3.5 Pro, or add your own Google Gemini API key in Settings ▸ AI to use it now."_s;
    }

    void unreachableModelFailsAtOnce()
    {
        QFETCH(bool, signedIn);
        QFETCH(int, model);
        QFETCH(QString, message);
        m_account.signedIn = signedIn;
        ChatRequest request;
        request.model = AIModel(AIModel::Value(model));
        const auto outcome = QCoro::waitFor(settle(collect(streamChat(request, clients()))));
        QCOMPARE(lockedMessage(outcome.error()), message);
        for (RecordingClient *client : { &m_anthropic, &m_perplexity, &m_gemini, &m_relay })
            QVERIFY(client->streamed.isEmpty());
    }

    void backgroundCompletionFallsBack()
    {
        useKeys({ { u"deepseek-api-key"_s, u"d"_s } });
        QCOMPARE(QCoro::waitFor(completeInBackground(u"summarise"_s, std::nullopt, clients())),
            u"  completed by deepseek-v4-pro\n"_s);
        QCOMPARE(m_deepSeek.completed.size(), 1);
        QCOMPARE(m_deepSeek.completed.first().first, u"summarise"_s);

        // An unreachable model gives way to GPT-6 Luna once an OpenAI key is there.
        useKeys({ { u"org-api-key-openai"_s, u"o"_s } });
        QCOMPARE(QCoro::waitFor(completeInBackground(u"x"_s, AIModel::claudeHaiku55, clients())),
            u"  completed by gpt-6-luna\n"_s);
    }

    void backgroundCompletionThroughTheRelayJoinsText()
    {
        m_account.signedIn = true;
        m_relay.reply = { AssistantStreamChunk::webSearchStarted(), AssistantStreamChunk::text(u"Hello, "_s),
            AssistantStreamChunk::source(WebSource::make(u"https://example.com"_s)),
            AssistantStreamChunk::text(u"world"_s), AssistantStreamChunk::stopReason(u"end_turn"_s) };
        QCOMPARE(QCoro::waitFor(completeInBackground(u"x"_s, AIModel::gpt56Luna, clients())), u"Hello, world"_s);
        QCOMPARE(m_relay.streamed.size(), 1);
        const ChatRequest &sent = m_relay.streamed.first();
        QCOMPARE(sent.messages.size(), 1);
        QCOMPARE(sent.messages.first().role, u"user"_s);
        QVERIFY(!sent.system && !sent.tools && !sent.reasoning && !sent.turnMeta && !sent.webSearch);
    }

    void backgroundCompletionWithNothingReachable()
    {
        const auto outcome = QCoro::waitFor(settle(completeInBackground(u"x"_s, std::nullopt, clients())));
        QVERIFY(lockedMessage(outcome.error()).startsWith(u"No model is available right now."_s));
    }

    void summaryJobPicksItsRoute()
    {
        FakeOnDevice onDevice;
        const QList<AnthropicClient::Message> messages { AnthropicClient::Message::plain(u"user"_s, u"a"_s) };

        // Nothing reachable: no request, no summary.
        QTest::ignoreMessage(QtInfoMsg, "Conversation summary skipped — no model reachable — keeping the excerpt.");
        QCOMPARE(QCoro::waitFor(summarizeConversationInBackground(u"old"_s, messages, promptOf, clients())),
            std::nullopt);

        // A compact on-device model is passed over for the cloud.
        OnDeviceLanguageModel::setShared(&onDevice);
        Settings::shared().setValue(SettingsKeys::localLLMInstalled, true);
        onDevice.compact = true;
        useKeys({ { u"openai-api-key"_s, u"o"_s } });
        QCOMPARE(QCoro::waitFor(summarizeConversationInBackground(std::nullopt, messages, promptOf, clients())),
            u"completed by gpt-5.6-luna"_s);
        QCOMPARE(m_openAI.completed.first().first, u"none + 1"_s);

        onDevice.compact = false;
        QCOMPARE(QCoro::waitFor(summarizeConversationInBackground(u"old"_s, messages, promptOf, clients())),
            u"on device 500 0.2"_s);
        QCOMPARE(onDevice.prompts, QStringList { u"old + 1"_s });

        // A failing model call leaves the excerpt in place.
        Settings::shared().setValue(SettingsKeys::localLLMInstalled, false);
        m_openAI.failure = u"boom"_s;
        QCOMPARE(QCoro::waitFor(summarizeConversationInBackground(u"old"_s, messages, promptOf, clients())),
            std::nullopt);
    }

    void keyTestSendsPingToTheTestModel()
    {
        QCOMPARE(QCoro::waitFor(verifyProviderKey(AIProvider::openAI, clients())), std::nullopt);
        QCOMPARE(m_openAI.completed.size(), 1);
        QCOMPARE(m_openAI.completed.first().first, u"ping"_s);
        QCOMPARE(m_openAI.completed.first().second, AIModel::gpt6Luna);

        m_perplexity.failure = uR"(HTTP 401 {"error":{"message":"Invalid API key"}})"_s;
        QCOMPARE(QCoro::waitFor(verifyProviderKey(AIProvider::perplexity, clients())), u"Invalid API key"_s);
        QCOMPARE(m_perplexity.completed.first().second, AIModel::sonar);
        QCOMPARE(QCoro::waitFor(verifyProviderKey(AIProvider::openRouter, clients())), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(ModelRoutingTest)
#include "modelroutingtest.moc"
