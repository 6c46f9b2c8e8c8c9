// Whole turns through the real view model, the real Anthropic client against a local server, the
// tool dispatcher and the vault over an indexed folder: the prompt's vault parts and the tools.
// test-timeout: 180
#include "conversation/SpotlightViewModel.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/ledger/ActionLedger.h"
#include "vault/ObsidianIndexer.h"
#include "vault/VaultTools.h"

#include "conversation/ClockDriving.h"
#include "conversation/ConversationTestSupport.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/AnthropicClient.h"
#include "platform/PrivateKeyring.h"
#include "support/AnthropicReplies.h"
#include "support/FakeHttpServer.h"

#include "VaultFixtures.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using AnthropicReplies::body;
using AnthropicReplies::reply;
using AnthropicReplies::systemText;
using AnthropicReplies::textBlock;
using AnthropicReplies::toolBlock;

} // namespace

class VaultTurnTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ConversationSummaryStore> m_summaries;
    std::unique_ptr<ConversationTestSupport::StoreOnFile> m_conversations;
    std::unique_ptr<ObsidianIndex> m_index;
    std::unique_ptr<ObsidianVault> m_vault;
    std::unique_ptr<VaultRecall> m_recall;
    std::unique_ptr<ToolDispatcher> m_dispatcher;
    std::unique_ptr<VaultTurnToolService> m_service;
    std::unique_ptr<VaultMemorySource> m_memory;

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = m_clock.get();
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.memory = m_memory.get();
        environment.summaries = m_summaries.get();
        environment.conversations = &m_conversations->store;
        environment.services = TurnToolServices { { m_service.get() } };
        environment.tools = m_dispatcher.get();
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);
        return viewModel;
    }

    void drive(SpotlightViewModel &viewModel)
    {
        QVERIFY(driveWithClock(viewModel.waitForTurn(), *m_clock, 5ms, 60s));
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        const QString root = m_dir.filePath(u"Vault"_s);
        QVERIFY(VaultFixtures::writeNote(root, u"garden/tomatoes.md"_s,
            "---\ntags: [garden]\n---\n# Plan\nTomato beds get the sunny corner of the garden this year."));
        QVERIFY(VaultFixtures::writeNote(root, u"money/budget.md"_s, "The budget for seeds is small."));
        m_index = std::make_unique<ObsidianIndex>(m_dir.filePath(u"index.sqlite3"_s));
        QVERIFY(ObsidianIndexer::crawl(*m_index, root, false, true, {}).listed);
        m_vault = std::make_unique<ObsidianVault>();
        m_vault->connectTo(root);
        m_recall = std::make_unique<VaultRecall>(*m_vault, [this]() -> ObsidianIndex & { return *m_index; },
            VaultSpelling::least(), [] { return RecallExclusion::none(); },
            [] { return QDateTime::currentDateTimeUtc(); });
        m_dispatcher = std::make_unique<ToolDispatcher>();
        QVERIFY(m_dispatcher->add(ToolOrder::vault, std::make_unique<VaultToolExecutor>(*m_vault, *m_recall)));
        m_service = std::make_unique<VaultTurnToolService>(*m_vault, *m_recall);
        m_memory = std::make_unique<VaultMemorySource>(*m_vault, *m_recall);
    }

    void init()
    {
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_server->baseUrl());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        m_clock = std::make_unique<ManualClock>();
        const auto same = [](QByteArrayView text) -> std::optional<QByteArray> { return text.toByteArray(); };
        m_summaries = std::make_unique<ConversationSummaryStore>(
            std::make_shared<ConversationSummaryFile>(QString(), same, same),
            [](std::optional<QString>, QList<ConversationSummaryStore::Turn>) -> QCoro::Task<std::optional<QString>> {
                co_return std::nullopt;
            },
            *m_clock);
        QTRY_VERIFY(m_summaries->isLoaded());
        m_conversations = std::make_unique<ConversationTestSupport::StoreOnFile>(*m_clock);
    }

    void cleanup()
    {
        m_conversations.reset();
        m_summaries.reset();
        m_endpoint.reset();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    void recallAndSearchVaultReachTheModel()
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(reply({ textBlock(0, u"Looking."_s),
                                                     toolBlock(1, u"toolu_1"_s, u"search_vault"_s,
                                                         { { u"query"_s, u"seeds budget"_s } }),
                                                     toolBlock(2, u"toolu_2"_s, u"read_note"_s,
                                                         { { u"path"_s, u"../secrets.md"_s } }) },
                u"tool_use"_s)))
            .reply(FakeHttpResponse::sse(reply({ textBlock(0, u"Sunny corner."_s) }, u"end_turn"_s)));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"where do the tomato beds go in the garden?"_s);
        viewModel->send();
        drive(*viewModel);

        QCOMPARE(m_server->requests().size(), 2);
        const QJsonObject first = body(m_server->requests().at(0));
        const QString system = systemText(first);
        QVERIFY(system.contains(u"Obsidian vault: connected."_s));
        QVERIFY(system.contains(u"Search it with search_vault whenever"_s));
        // The recalled notes ride with the user message.
        const QString messages = QString::fromUtf8(QJsonDocument(first[u"messages"_s].toArray()).toJson());
        QVERIFY(messages.contains(u"<vault>"_s));
        QVERIFY(messages.contains(u"path=\\\"garden/tomatoes.md\\\""_s));
        QStringList tools;
        for (const QJsonValue &tool : first[u"tools"_s].toArray())
            tools.append(tool[u"name"_s].toString());
        QCOMPARE(tools, (QStringList { u"search_vault"_s, u"read_note"_s, u"save_note"_s }));

        const QJsonArray results = body(m_server->requests().at(1))[u"messages"_s].toArray().last()[u"content"_s].toArray();
        QCOMPARE(results.size(), 2);
        const QString search = QString::fromUtf8(QJsonDocument(results.at(0).toObject()).toJson());
        QVERIFY(search.contains(u"1 result from the user's vault."_s));
        QVERIFY(search.contains(u"path: money/budget.md"_s));
        const QString read = QString::fromUtf8(QJsonDocument(results.at(1).toObject()).toJson());
        QVERIFY(read.contains(u"No note at \\\"../secrets.md\\\""_s));

        const ConversationTurn &answer = viewModel->turns().last();
        QStringList cited;
        for (const VaultCitation &citation : answer.vaultNotes)
            cited.append(citation.path);
        QVERIFY(cited.contains(u"garden/tomatoes.md"_s));
        // The note the tool found is cited by the tool.
        QStringList toolCited;
        for (const VaultCitation &citation : viewModel->vaultToolCitations())
            toolCited.append(citation.path);
        QCOMPARE(toolCited, QStringList { u"money/budget.md"_s });
    }

    void oneProposedNotePerResponse()
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(reply({ toolBlock(0, u"toolu_1"_s, u"save_note"_s,
                                                     { { u"title"_s, u"Beds"_s }, { u"body"_s, u"Sunny corner."_s },
                                                         { u"folder"_s, u"/garden/"_s } }),
                                                     toolBlock(1, u"toolu_2"_s, u"save_note"_s,
                                                         { { u"title"_s, u"Again"_s }, { u"body"_s, u"More."_s } }) },
                u"tool_use"_s)))
            .reply(FakeHttpResponse::sse(reply({ textBlock(0, u"Saved."_s) }, u"end_turn"_s)));
        auto viewModel = makeViewModel();
        ReviewFlows *flows = viewModel->reviewFlows();
        std::optional<NoteDraft> shown;
        QObject::connect(flows, &ReviewFlows::noteFlowChanged, flows, [flows, &shown] {
            const auto &state = flows->note().state();
            if (!state || state->stage != NoteFlowState::Stage::review || shown)
                return;
            shown = state->draft;
            QTimer::singleShot(0, flows, [flows] { flows->note().resolve(NoteReviewOutcome::saved(u"garden/Beds.md"_s)); });
        });
        viewModel->setQuery(u"save where the tomato beds go"_s);
        viewModel->send();
        drive(*viewModel);

        QVERIFY(shown);
        QCOMPARE(shown->destination, (NoteDestination { NoteDestination::Kind::folder, u"garden"_s, QString() }));
        QVERIFY(shown->isProposed);
        const QJsonArray results = body(m_server->requests().at(1))[u"messages"_s].toArray().last()[u"content"_s].toArray();
        QCOMPARE(results.size(), 2);
        QVERIFY(QJsonDocument(results.at(0).toObject()).toJson().contains("Note saved to garden/Beds.md."));
        QVERIFY(QJsonDocument(results.at(1).toObject()).toJson().contains("A note was already proposed in this response."));
        QCOMPARE(viewModel->ledger().records().first().title, u"Note: Beds"_s);
    }

    void vaultBlockGoesWithTurnsWithoutTools_data()
    {
        QTest::addColumn<bool>("toolsAllowed");
        QTest::addColumn<bool>("isMath");
        QTest::addColumn<QStringList>("attached");
        QTest::addColumn<QString>("expected");
        QTest::newRow("attached") << true << false << QStringList { u"vault"_s } << u"Search it with search_vault"_s;
        QTest::newRow("maths turn") << false << true << QStringList() << u"You cannot search or write"_s;
        QTest::newRow("model without tools") << false << false << QStringList() << u"You cannot search or write"_s;
        QTest::newRow("dropped by the budget") << true << false << QStringList() << QString();
    }
    void vaultBlockGoesWithTurnsWithoutTools()
    {
        QFETCH(bool, toolsAllowed);
        QFETCH(bool, isMath);
        QFETCH(QStringList, attached);
        QFETCH(QString, expected);
        ToolTurnFacts facts;
        facts.toolsAllowed = toolsAllowed;
        facts.isMath = isMath;
        const std::optional<QString> section = QCoro::waitFor(m_service->standingSection(facts, attached));
        QCOMPARE(section.has_value(), !expected.isEmpty());
        if (section) {
            QVERIFY(section->startsWith(u"Obsidian vault: connected."_s));
            QVERIFY(section->contains(expected));
            QVERIFY(section->contains(u"Top-level folders: garden, money"_s));
        }
    }
};

QTEST_GUILESS_MAIN(VaultTurnTest)
#include "vaultturntest.moc"
