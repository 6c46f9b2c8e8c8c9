// The slash-command router as the first interceptor of a real view model, over real stores on a
// settings file: what each command does, the links opened, the floating windows requested, the
// reasoning level (also while an answer streams from a local server), and /recall.
// test-timeout: 120
#include "composer/commands/RepoBrowserFlow.h"
#include "integrations/ConnectionRecords.h"
#include "composer/commands/SlashCommandRouter.h"
#include "composer/stores/CopilotStore.h"
#include "composer/stores/ZuzLinkStore.h"
#include "conversation/ClockDriving.h"
#include "conversation/SpotlightViewModel.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/AnthropicClient.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray routerEvent(const QJsonObject &data)
{
    return "event: " + data[u"type"_s].toString().toUtf8() + "\ndata: "
        + QJsonDocument(data).toJson(QJsonDocument::Compact) + "\n\n";
}

/// An answer of one text block.
QList<QByteArray> routerTextReply(const QString &text)
{
    return {
        routerEvent({ { u"type"_s, u"message_start"_s },
            { u"message"_s,
                QJsonObject { { u"id"_s, u"m"_s }, { u"role"_s, u"assistant"_s }, { u"content"_s, QJsonArray() } } } }),
        routerEvent({ { u"type"_s, u"content_block_start"_s }, { u"index"_s, 0 },
            { u"content_block"_s, QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, u""_s } } } }),
        routerEvent({ { u"type"_s, u"content_block_delta"_s }, { u"index"_s, 0 },
            { u"delta"_s, QJsonObject { { u"type"_s, u"text_delta"_s }, { u"text"_s, text } } } }),
        routerEvent({ { u"type"_s, u"content_block_stop"_s }, { u"index"_s, 0 } }),
        routerEvent({ { u"type"_s, u"message_delta"_s },
            { u"delta"_s, QJsonObject { { u"stop_reason"_s, u"end_turn"_s } } } }),
        routerEvent({ { u"type"_s, u"message_stop"_s } }),
    };
}

/// Catches what the desktop would open.
class OpenedLinks : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

/// A vault is connected; records whether each turn was asked to recall from it.
class VaultRecallMemory : public TurnMemorySource {
public:
    QList<bool> forced;
    QCoro::Task<MemoryTurnRead> read(MemoryRecallRequest request, std::stop_token) override
    {
        forced.append(request.vaultForced);
        co_return MemoryTurnRead {};
    }
    bool vaultIsConnected() const override { return true; }
};

/// A screen with fixed text; counts the reads begun.
class CountingScreen : public TurnScreenSource {
public:
    int begun = 0;
    void beginCapture(bool) override { ++begun; }
    QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token) override
    {
        CapturedContext read = CapturedContext::empty(u"Editor"_s);
        read.ocrText = u"Release notes draft"_s;
        co_return read;
    }
};

} // namespace

class SlashCommandRouterTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ZuzLinkStore> m_links;
    std::unique_ptr<CopilotStore> m_windows;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    std::unique_ptr<ManualClock> m_clock;
    VaultRecallMemory m_memory;
    CountingScreen m_screen;
    OpenedLinks m_opened;
    QStringList m_handled; ///< "port:argument" per handler call
    bool m_vault = true;

    SlashCommandPorts ports(RepoBrowserFlow *browser)
    {
        SlashCommandPorts p;
        p.availability = [this] {
            ComposerAvailability a;
            a.vaultConnected = m_vault;
            return a;
        };
        p.links = m_links.get();
        p.windows = m_windows.get();
        p.openURL = [](const QUrl &url) { QDesktopServices::openUrl(url); };
        p.bus = &EventBus::shared();
        p.repoBrowser = browser;
        const auto record = [this](const char *name) {
            return [this, name](SpotlightViewModel &, const QString &argument) {
                m_handled << QString::fromLatin1(name) + u':' + argument;
            };
        };
        p.createProject = record("project");
        p.startPullRequest = record("pr");
        p.startEmail = record("email");
        p.draftNote = record("note");
        p.prepareRelease = record("release");
        return p;
    }

    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.clock = m_clock.get();
        environment.clients = ChatClients {};
        environment.clients.anthropic = &AnthropicChatClient::shared();
        environment.memory = &m_memory;
        environment.screen = &m_screen;
        auto viewModel = std::make_unique<SpotlightViewModel>(environment);
        viewModel->setSelectedModel(AIModel::claudeSonnet);
        viewModel->setWebSearchEnabled(false);
        auto *browser = new RepoBrowserFlow({}, viewModel.get());
        viewModel->setInterceptors({ SlashCommandRouter::interceptor(ports(browser)) });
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
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"shared.json"_s));
        for (const char *scheme : { "https", "http", "notes" })
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &m_opened, "open");
    }
    void cleanupTestCase()
    {
        for (const char *scheme : { "https", "http", "notes" })
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }

    void init()
    {
        QFile::remove(m_dir.filePath(u"stores.json"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"stores.json"_s));
        m_links = std::make_unique<ZuzLinkStore>(*m_settings);
        m_windows = std::make_unique<CopilotStore>(*m_settings);
        m_links->setCopilotStore(m_windows.get());
        m_windows->setZuzLinkStore(m_links.get());
        QVERIFY(m_links->add(u"GitHub"_s, u"github.com"_s));
        QVERIFY(m_links->add(u"Notes"_s, u"notes://today"_s));
        QVERIFY(m_windows->add(u"Lecture"_s, u"https://example.org/talk"_s));
        // A stored window and link of one slug, written outside the validation: the link wins.
        ConnectionRecords::of(*m_settings)
            .set({ { u"copilotWindows"_s,
                QJsonDocument(QJsonArray { m_windows->windows().first().toJson(),
                                  CopilotWindow { QUuid::createUuid(), u"Git Hub"_s, u"https://hub.example"_s }.toJson() })
                    .toJson() } });
        m_windows = std::make_unique<CopilotStore>(*m_settings);
        m_links->setCopilotStore(m_windows.get());
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::anthropic, m_server->baseUrl());
        KeychainStore::saveString(u"sk-ant-own-key"_s, KeychainStore::anthropicAPIKeyItem);
        m_clock = std::make_unique<ManualClock>();
        m_memory.forced.clear();
        m_screen.begun = 0;
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, false);
        m_opened.opened.clear();
        m_handled.clear();
        m_vault = true;
    }
    void cleanup()
    {
        m_endpoint.reset();
        m_server.reset();
        m_windows.reset();
        m_links.reset();
        m_settings.reset();
        KeychainStore::deleteAll();
    }

    void routesTheQuery_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("vault");
        QTest::addColumn<bool>("consumed");
        QTest::addColumn<QString>("queryAfter");
        QTest::addColumn<QString>("effect");
        const auto row = [](const char *name, const QString &query, bool vault, bool consumed, const QString &after,
                             const QString &effect) { QTest::newRow(name) << query << vault << consumed << after << effect; };
        row("capitals with a title", u"/PR Fix it"_s, true, true, QString(), u"pr:Fix it"_s);
        row("argument glued on", u"/pr-12"_s, true, true, QString(), u"pr:-12"_s);
        row("longer keyword falls through", u"/prx"_s, true, false, u"/prx"_s, QString());
        row("space after the slash", u"/ pr"_s, true, false, u"/ pr"_s, QString());
        row("slash not first", u"x /pr"_s, true, false, u"x /pr"_s, QString());
        row("recall not offered falls through", u"/recall auth"_s, false, false, u"/recall auth"_s, QString());
        row("e-mail keeps the query for its handler", u"/gmail hi"_s, true, true, u"/gmail hi"_s, u"email:hi"_s);
        row("new project", u"/createproject"_s, true, true, QString(), u"project: projects"_s);
        row("projects", u"/projects x"_s, true, true, QString(), u"projects"_s);
        row("actions", u"/actions"_s, true, true, QString(), u"actions"_s);
        row("release with a search", u"/release web app"_s, true, true, QString(), u"release:web app release"_s);
        row("clipboard closes history and projects", u"/clipboard"_s, true, true, QString(), u"clipboard"_s);
        row("note", u"/note  buy milk "_s, true, true, QString(), u"note:buy milk"_s);
        row("repositories end asking for a token", u"/repos web"_s, true, true, QString(), u"repos:needsToken"_s);
        row("reasoning level in capitals", u"/reasoning HIGH"_s, true, true, QString(), u"reasoning:high"_s);
        row("reasoning without a level", u"/reasoning"_s, true, true, u"/reasoning "_s, u"reasoning:auto"_s);
        row("reasoning with no level", u"/reasoning max"_s, true, true, u"/reasoning "_s, u"reasoning:auto"_s);
        row("Zuz Link, rest dropped", u"  /GitHub stars"_s, true, true, QString(), u"open:https://github.com"_s);
        row("app link", u"/notes"_s, true, true, QString(), u"open:notes://today"_s);
        row("floating window", u"/lecture now"_s, true, true, QString(), u"watch:https://example.org/talk"_s);
        row("alone", u"/pr"_s, true, true, QString(), u"pr:"_s);
    }
    void routesTheQuery()
    {
        QFETCH(QString, query);
        QFETCH(bool, vault);
        QFETCH(bool, consumed);
        QFETCH(QString, queryAfter);
        QFETCH(QString, effect);
        m_vault = vault;
        auto viewModel = makeViewModel();
        viewModel->setShowingHistory(true);
        viewModel->setProperty("showingProjects", query == u"/clipboard");
        QSignalSpy posted(&EventBus::shared(), &EventBus::posted);
        viewModel->setQuery(query);
        QCOMPARE(viewModel->routeSlashCommand(), consumed);
        QCOMPARE(viewModel->query(), queryAfter);

        QStringList effects = m_handled;
        for (const QUrl &url : std::as_const(m_opened.opened))
            effects << u"open:"_s + url.toString();
        for (const QList<QVariant> &signal : std::as_const(posted)) {
            if (signal.at(0).toString() == EventNames::openWatchRequested)
                effects << u"watch:"_s + signal.at(1).toUrl().toString();
        }
        for (const char *flag : { "showingProjects", "showingActions", "showingRelease", "showingClipboard" }) {
            if (viewModel->property(flag).toBool())
                effects << QString::fromLatin1(flag).mid(7).toLower();
        }
        if (query.startsWith(u"/reasoning"))
            effects << u"reasoning:"_s + viewModel->reasoningChoiceText();
        if (query.startsWith(u"/repos")) {
            effects << u"repos:"_s + viewModel->findChild<RepoBrowserFlow *>()->stageText();
        }
        if (query.startsWith(u"/note "))
            QCOMPARE(viewModel->reviewFlows()->pendingNoteRequest, u"buy milk"_s);
        if (query == u"/clipboard")
            QVERIFY(!viewModel->showingHistory());
        QCOMPARE(effects.join(u' '), effect);
        QVERIFY(m_server->requests().isEmpty());
    }

    // A reasoning command while an answer streams is consumed and changes nothing; the held
    // answer then ends as usual.
    void reasoningWaitsForTheStream()
    {
        m_server->on("POST", u"/v1/messages"_s)
            .reply(FakeHttpResponse::sse(routerTextReply(u"Hello."_s)).withStallAfterChunks(1));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"Say hello"_s);
        viewModel->send();
        QVERIFY(m_server->waitForStalled());
        QVERIFY(viewModel->isStreaming());
        viewModel->setQuery(u"/reasoning high"_s);
        viewModel->send();
        QCOMPARE(viewModel->query(), u"/reasoning high"_s);
        QCOMPARE(viewModel->reasoningChoice(), ReasoningChoice::automatic);
        QVERIFY(viewModel->isStreaming());
        QCOMPARE(m_server->requests().size(), 1);
        m_server->releaseStalled();
        drive(*viewModel);
        QCOMPARE(viewModel->turns().last().content, u"Hello."_s);
        viewModel->send(); // not streaming any more: the level is set
        QCOMPARE(viewModel->reasoningChoice(), ReasoningChoice::high);
        QCOMPARE(viewModel->query(), QString());
    }

    void recallsFromTheVaultForOneTurn()
    {
        m_server->on("POST", u"/v1/messages"_s).reply(FakeHttpResponse::sse(routerTextReply(u"You chose tokens."_s)));
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"/recall   \t"_s);
        viewModel->send();
        QCOMPARE(viewModel->turns().size(), 1);
        QCOMPARE(viewModel->turns().first().role, ConversationTurn::Role::assistant);
        QCOMPARE(viewModel->turns().first().content, SlashCommandRouter::recallHint());
        QVERIFY(!viewModel->turns().first().modelName);
        QVERIFY(viewModel->isInChatMode());
        QVERIFY(!viewModel->isStreaming());
        QCOMPARE(viewModel->query(), QString());

        viewModel->setQuery(u"/recall what did we decide about auth?"_s);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(m_server->requests().size(), 1);
        QVERIFY(m_server->lastRequest().body.contains("what did we decide about auth?"));
        QVERIFY(!m_server->lastRequest().body.contains("/recall"));
        QCOMPARE(viewModel->turns().at(1).content, u"what did we decide about auth?"_s);

        viewModel->setQuery(u"and after that?"_s);
        viewModel->send();
        drive(*viewModel);
        QCOMPARE(m_memory.forced, (QList<bool> { true, false }));
    }

    void closingTheNoteCardReadsTheScreenAgain()
    {
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, true);
        auto viewModel = makeViewModel();
        viewModel->setQuery(u"/note the plan"_s);
        viewModel->send();
        QCOMPARE(viewModel->reviewFlows()->pendingNoteRequest, u"the plan"_s);
        QVERIFY(!viewModel->screenContextCaptured());
        viewModel->closeNoteFlow();
        QCOMPARE(viewModel->reviewFlows()->pendingNoteRequest, QString());
        QCOMPARE(m_screen.begun, 1);
        QTRY_VERIFY(viewModel->screenContextCaptured());
        QCOMPARE(viewModel->screenContextAppName(), std::optional(u"Editor"_s));
    }
};

QTEST_MAIN(SlashCommandRouterTest)
#include "slashcommandroutertest.moc"
