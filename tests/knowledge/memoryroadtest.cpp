// Memory extraction along its two real roads: a conversation ended in the panel, saved to its
// database file and handed to the cloud route; and the on-device route through a tiny real model.
// Both end in sealed memory files read back with the envelope.
// test-timeout: 240
// test-lock: memory-files
#include "knowledge/AnthropicTextAnswer.h"
#include "knowledge/SealedMemoryFile.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryExtractionJob.h"

#include "conversation/ClockDriving.h"
#include "conversation/ConversationTestSupport.h"
#include "support/FakeHttpServer.h"
#include "support/TinyGgufModel.h"
#include "support/TinyModelHub.h"

#include "account/AtRestEnvelope.h"
#include "account/KeychainStore.h"
#include "base/AppPaths.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/SpotlightViewModel.h"
#include "models/AnthropicClient.h"
#include "models/local/LocalLLM.h"
#include "models/local/LocalLLMOnDeviceModel.h"
#include "models/local/LocalLLMTier.h"
#include "platform/PrivateKeyring.h"
#include "platform/cloud/FolderCloudDatabase.h"

#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

const QString said = u"I work at Globex now, and I moved to Lisbon."_s;

/// One proposal whose evidence quotes the user's first message.
QString globexProposals()
{
    return u"[{\"id\":\"r1\",\"subject\":\"User\",\"predicate\":\"works_at\",\"object\":\"Globex\",\"title\":\"Works at "
           u"Globex\",\"summary\":\"User works at Globex.\",\"category\":\"company\",\"aliases\":[],\"evidence\":"
           u"{\"message\":0,\"quote\":\"I work at Globex now\"},\"relationships\":[]}]"_s;
}

} // namespace

class MemoryRoadTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::vector<std::unique_ptr<Endpoints::ScopedOverride>> m_endpoints;
    CloudAccount m_account;
    std::shared_ptr<FolderCloudDatabase> m_cloud;

    QStringList openAIPrompts() const
    {
        QStringList prompts;
        for (const RecordedRequest &request : m_server->requests()) {
            if (request.path != u"/v1/chat/completions"_s)
                continue;
            const QJsonArray messages = QJsonDocument::fromJson(request.body).object().value(u"messages"_s).toArray();
            prompts.append(messages.last().toObject().value(u"content"_s).toString());
        }
        return prompts;
    }

    /// The one memory the store holds, checked on disk and in the cloud: its record names the
    /// conversation and the extractor.
    void checkGlobexSaved(const CloudKitManager &store, const QString &conversationID, const QString &extractor)
    {
        const CloudKitManager::Memories memories = store.currentMemories();
        QCOMPARE(memories.size(), 1);
        const QString key = memories.firstKey();
        QVERIFY2(key.startsWith(u"user_works_at_"_s), qPrintable(key));
        QCOMPARE(memories.value(key), u"User works at Globex."_s);
        QCOMPARE(openedSealedFile(CloudKitManager::memoriesFilePath()).keys(), QStringList { key });
        const QJsonObject records = openedSealedFile(CloudKitManager::recordsFilePath());
        QCOMPARE(records.keys(), QStringList { key });
        const std::optional<MemoryRecordLogic::Record> record = MemoryRecordLogic::decodeRecord(
            QJsonDocument(records.value(key).toObject()).toJson(QJsonDocument::Compact));
        QVERIFY(record);
        QCOMPARE(record->extractor, extractor);
        QCOMPARE(record->evidence.first().conversationID, conversationID);
        QCOMPARE(record->evidence.first().quote, u"I work at Globex now"_s);
        // Nothing of the memory is readable in the files without the key.
        QFile raw(CloudKitManager::recordsFilePath());
        QVERIFY(raw.open(QIODevice::ReadOnly));
        QVERIFY(!raw.readAll().contains("Globex"));
        const CloudRecord cloud = QCoro::waitFor(m_cloud->fetchRecord(u"mem-_u-"_s + key));
        QCOMPARE(cloud.text(u"source"_s), u"extracted"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
    }

    void init()
    {
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        for (QUrl Endpoints::*entry : { &Endpoints::anthropic, &Endpoints::openAI, &Endpoints::modelHub })
            m_endpoints.push_back(std::make_unique<Endpoints::ScopedOverride>(entry, m_server->baseUrl()));
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        QDir(m_dir.filePath(u"cloud"_s)).removeRecursively();
        QVERIFY(QDir().mkpath(m_dir.filePath(u"cloud"_s)));
        m_cloud = std::make_shared<FolderCloudDatabase>(m_dir.filePath(u"cloud"_s), u"_u"_s);
        CloudDatabase::setShared(m_cloud);
        QCoro::waitFor(m_account.refresh(*m_cloud));
    }

    void cleanup()
    {
        OnDeviceLanguageModel::setShared(nullptr);
        CloudDatabase::setShared(nullptr);
        m_endpoints.clear();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    // A request answered in the panel, then the conversation ended: it is saved to its database file,
    // and the background model (the user's own OpenAI key) proposes the fact, which is checked
    // against the user's words and kept.
    void anEndedConversationBecomesAMemory()
    {
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        KeychainStore::saveString(u"sk-own-openai-key"_s, KeychainStore::openAIAPIKeyItem);
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, false);
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse({ anthropicAnswer("Congratulations!") }));
        const QJsonObject message { { u"role"_s, u"assistant"_s }, { u"content"_s, globexProposals() } };
        m_server->on("POST", u"/v1/chat/completions"_s)
            .reply(FakeHttpResponse::json(QJsonObject {
                { u"choices"_s, QJsonArray { QJsonObject { { u"message"_s, message } } } } }));

        ManualClock clock;
        ConversationTestSupport::StoreOnFile conversations(clock);
        CloudKitManager store(m_account);
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = &clock;
        environment.clients = ChatClients::shared();
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.conversations = &conversations.store;
        environment.memories = &store;
        SpotlightViewModel viewModel(environment);
        viewModel.setSelectedModel(AIModel::claudeSonnet);
        viewModel.setWebSearchEnabled(false);

        viewModel.setQuery(said);
        viewModel.send();
        QVERIFY(driveWithClock(viewModel.waitForTurn(), clock, 5ms, 60s));
        QCOMPARE(viewModel.turns().size(), 2);
        const QString conversationID = viewModel.conversationSessionID();
        viewModel.endConversation();
        QVERIFY(driveWithClock(viewModel.waitForEndOfConversation(), clock, 5ms, 60s));

        const QList<ChatSession> saved = QCoro::waitFor(conversations.store.recentSessions(10));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().id, conversationID);
        const QStringList prompts = openAIPrompts();
        QCOMPARE(prompts.size(), 1);
        QVERIFY(prompts.first().contains(said));
        checkGlobexSaved(store, conversationID, u"AIService background routing"_s);
    }

    // With the on-device model installed, the same job asks it instead of any provider: a tiny real
    // model scripted to the proposal, downloaded from a local hub and run through llama.cpp.
    void theOnDeviceRouteAsksTheLocalModel()
    {
        if (!TinyGgufModel::available())
            QSKIP("built without llama.cpp");
        KeychainStore::saveString(u"sk-own-openai-key"_s, KeychainStore::openAIAPIKeyItem);
        TinyGgufModel::Spec spec;
        spec.script = { globexProposals() };
        spec.contextLength = 32768; // the extraction prompt, byte by byte, and the answer
        const QByteArray model = TinyGgufModel::bytes(spec);
        QVERIFY(!model.isEmpty());
        const LocalLLMTiers::HubFile file = TinyGgufModel::serveOnHub(*m_server, u"tiny/memory"_s, model);
        LocalLLM llm(TinyGgufModel::localOptions(m_dir.filePath(u"hub"_s), file));
        QVERIFY(QCoro::waitFor(settle(llm.install())).has_value());
        LocalLLMOnDeviceModel onDevice(llm);
        OnDeviceLanguageModel::setShared(&onDevice);

        CloudKitManager store(m_account);
        const EndedConversationMemoryInput input { { AnthropicClient::Message::plain(u"user"_s, said),
                                                       AnthropicClient::Message::plain(u"assistant"_s, u"Nice!"_s) },
            0, false, u"conv-local"_s, u"Editor"_s, std::nullopt, {} };
        QCoro::waitFor(MemoryExtractionJob::run(input, store));

        QVERIFY(openAIPrompts().isEmpty());
        checkGlobexSaved(store, u"conv-local"_s, LocalLLMTiers::displayName(LocalLLMTiers::current()));
    }
};

QTEST_GUILESS_MAIN(MemoryRoadTest)
#include "memoryroadtest.moc"
