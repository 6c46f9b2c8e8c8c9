// The settings window's model: navigation and search on a manual clock, the requests of other
// parts, provider keys on a private keyring checked against a local server, and the wipe.
// test-lock: memory-files
#include "account/AuthManager.h"
#include "integrations/github/GitHubOAuth.h"
#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/ConversationStore.h"
#include "conversation/ConversationTestSupport.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "platform/PrivateKeyring.h"
#include "platform/cloud/FolderCloudDatabase.h"
#include "settings/LocalDataWipe.h"
#include "settings/SettingsTexts.h"
#include "settings/ui/SettingsView.h"
#include "support/FakeHttpServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using KeyringTesting::PrivateKeyring;

namespace {

/// The folder database, reachable or not.
class SwitchableCloud final : public CloudDatabase {
public:
    explicit SwitchableCloud(const QString &root)
        : folder(root)
    {
    }
    FolderCloudDatabase folder;
    bool reachable = true;

    void check() const
    {
        if (!reachable)
            throw CloudError(CloudError::Code::networkUnavailable);
    }
    QCoro::Task<CloudAccountStatus> accountStatus() override { return folder.accountStatus(); }
    QCoro::Task<std::optional<QString>> userRecordName() override { return folder.userRecordName(); }
    QCoro::Task<QList<CloudRecordResult>> saveRecords(QList<CloudRecord> records) override
    {
        return folder.saveRecords(std::move(records));
    }
    QCoro::Task<CloudRecord> fetchRecord(QString name) override { return folder.fetchRecord(std::move(name)); }
    QCoro::Task<void> deleteRecord(QString name) override
    {
        check();
        co_await folder.deleteRecord(std::move(name));
    }
    QCoro::Task<CloudQueryPage> query(CloudQuery query, int limit) override
    {
        check();
        co_return co_await folder.query(std::move(query), limit);
    }
    QCoro::Task<CloudQueryPage> queryMore(CloudQueryCursor cursor, int limit) override
    {
        check();
        co_return co_await folder.queryMore(std::move(cursor), limit);
    }
};

} // namespace

class SettingsViewTest : public QObject {
    Q_OBJECT

    PrivateKeyring m_keyring;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<EventBus> m_bus;
    std::unique_ptr<AuthManager> m_auth;
    std::unique_ptr<LocalDataWipe> m_wipe;
    std::unique_ptr<SettingsView> m_view;
    SettingsView::Services m_services;

    SettingsView &view()
    {
        if (!m_view)
            m_view = std::make_unique<SettingsView>(m_services);
        return *m_view;
    }

    void settle() { QCoro::waitFor(view().idle()); }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_settings = std::make_unique<Settings>(m_dir->filePath(u"settings.json"_s));
        m_clock = std::make_unique<ManualClock>();
        m_bus = std::make_unique<EventBus>();
        AuthManager::Services auth;
        auth.publishableKey = u"configured-test-key"_s;
        m_auth = std::make_unique<AuthManager>(auth);
        m_wipe = std::make_unique<LocalDataWipe>();
        m_services = {};
        m_services.settings = m_settings.get();
        m_services.clock = m_clock.get();
        m_services.bus = m_bus.get();
        m_services.auth = m_auth.get();
        m_services.wipe = m_wipe.get();
        m_services.refreshProfile = []() -> QCoro::Task<void> { co_return; };
    }

    void cleanup()
    {
        m_view.reset();
        if (m_keyring.isLocked(m_keyring.defaultCollection()))
            QVERIFY(m_keyring.unlockDefaultCollection());
        KeychainStore::deleteAll();
    }

    // The download is offered where the app can install the speech model and its runtime runs;
    // whether it runs is asked when the section is read (the first ask loads the runtime), never
    // while the view is built.
    void dictationOfferAsksTheRuntimeWhenShown_data()
    {
        QTest::addColumn<bool>("installable");
        QTest::addColumn<int>("runs"); // -1: no runtime check set
        QTest::addColumn<bool>("offered");
        QTest::newRow("no install port") << false << 1 << false;
        QTest::newRow("installable, runtime runs") << true << 1 << true;
        QTest::newRow("installable, runtime does not run") << true << 0 << false;
        QTest::newRow("installable, no check set") << true << -1 << true;
    }
    void dictationOfferAsksTheRuntimeWhenShown()
    {
        QFETCH(bool, installable);
        QFETCH(int, runs);
        QFETCH(bool, offered);
        int asked = 0;
        if (installable) {
            m_services.installDictation = [](std::function<void(double)>) -> QCoro::Task<void> { co_return; };
            m_services.removeDictation = [] {};
        }
        if (runs >= 0)
            m_services.dictationRuns = [&asked, runs] {
                ++asked;
                return runs == 1;
            };
        SettingsView &v = view();
        QCOMPARE(asked, 0);
        QCOMPARE(v.onDeviceModels().value(u"dictationAvailable"_s).toBool(), offered);
        QCOMPARE(asked, installable && runs >= 0 ? 1 : 0);
    }

    void searchModeAndItsTexts()
    {
        SettingsView &v = view();
        QSignalSpy top(&v, &SettingsView::scrollToTopRequested);
        v.setSearchQuery(u"   "_s);
        QVERIFY(!v.isSearching());
        QCOMPARE(v.paneTitle(), u"Account"_s);
        QCOMPARE(top.count(), 0);

        v.setSearchQuery(u"git"_s);
        QVERIFY(v.isSearching());
        QCOMPARE(top.count(), 1);
        QCOMPARE(v.paneTitle(), u"Search"_s);
        QCOMPARE(v.paneSubtitle(), u"2 results for \u201Cgit\u201D \u00B7 Return opens the first"_s);
        QCOMPARE(v.searchResults().first().toMap().value(u"id"_s), u"integrations/GitHub"_s);

        // Return with nothing to open leaves text, focus and section as they are.
        v.setSearchFocused(true);
        v.setSearchQuery(u"zz"_s);
        QCOMPARE(v.paneSubtitle(), u"Nothing matches \u201Czz\u201D"_s);
        v.openFirstSearchResult();
        QCOMPARE(v.searchQuery(), u"zz"_s);
        QVERIFY(v.searchFocused());
        QCOMPARE(v.section(), SettingsSection::account);

        // Escape empties a search first, then takes the focus away.
        v.searchEscape();
        QCOMPARE(v.searchQuery(), QString());
        QVERIFY(v.searchFocused());
        v.searchEscape();
        QVERIFY(!v.searchFocused());
        v.focusSearchField();
        QVERIFY(v.searchFocused());
    }

    void returnOpensTheFirstResultAndRevealsIt()
    {
        SettingsView &v = view();
        QSignalSpy top(&v, &SettingsView::scrollToTopRequested);
        QSignalSpy scrolled(&v, &SettingsView::scrollToCardRequested);
        v.setSearchQuery(u"dock accent"_s);
        top.clear();
        v.openFirstSearchResult();
        QCOMPARE(v.searchQuery(), QString());
        QVERIFY(!v.searchFocused());
        QCOMPARE(v.section(), SettingsSection::desktop);
        QCOMPARE(v.highlightedCard(), SettingsCard::edgeDocks);
        // The section changed while the card scroll was pending: no jump to the top.
        QCOMPARE(top.count(), 0);
        m_clock->advance(79ms);
        QCOMPARE(scrolled.count(), 0);
        m_clock->advance(1ms);
        QCOMPARE(scrolled.count(), 1);
        QCOMPARE(scrolled.first().first().toString(), u"edgeDocks"_s);
        QCOMPARE(v.scrollTarget(), std::nullopt);
        m_clock->advance(1920ms);
        QCOMPARE(v.highlightedCard(), std::nullopt);
    }

    void aLaterRevealKeepsItsHighlight()
    {
        SettingsView &v = view();
        v.reveal(SettingsCard::apiKeys);
        m_clock->advance(1000ms);
        v.reveal(SettingsCard::webSearch);
        m_clock->advance(1000ms); // the first timer finds the second card highlighted
        QCOMPARE(v.highlightedCard(), SettingsCard::webSearch);
        m_clock->advance(999ms);
        QCOMPARE(v.highlightedCard(), SettingsCard::webSearch);
        m_clock->advance(1ms);
        QCOMPARE(v.highlightedCard(), std::nullopt);

        // Choosing a section drops a highlight at once and scrolls to the top even for the same one.
        v.reveal(SettingsCard::apiKeys);
        QSignalSpy top(&v, &SettingsView::scrollToTopRequested);
        v.selectSection(SettingsSection::account);
        QCOMPARE(v.highlightedCard(), std::nullopt);
        QCOMPARE(top.count(), 1);
    }

    void requestsFromOtherParts()
    {
        SettingsView &v = view();
        QSignalSpy anchors(&v, &SettingsView::scrollToAnchorRequested);
        v.setSearchQuery(u"slack"_s);
        v.handleCardRequest(u"integration-slack"_s);
        QCOMPARE(v.searchQuery(), QString());
        QCOMPARE(v.section(), SettingsSection::integrations);
        QCOMPARE(v.highlightedCard(), SettingsCard::integrations);
        m_clock->advance(199ms);
        QCOMPARE(anchors.count(), 0);
        m_clock->advance(1ms);
        QCOMPARE(anchors.count(), 1);
        QCOMPARE(anchors.first().first().toString(), u"integration-slack"_s);
        QCOMPARE(v.integrationServiceTarget(), QString());

        v.handleSectionRequest(u"general"_s);
        QCOMPARE(v.section(), SettingsSection::general);
        QCOMPARE(v.highlightedCard(), std::nullopt);
        v.handleCardRequest(u"vault"_s);
        QCOMPARE(v.section(), SettingsSection::integrations);
        QCOMPARE(v.highlightedCard(), SettingsCard::vault);

        // Texts that name nothing, other cases and other objects change nothing.
        for (const QVariant &object : { QVariant(u"Account"_s), QVariant(u"nothing"_s), QVariant(3), QVariant() }) {
            v.handleSectionRequest(object);
            v.handleCardRequest(object);
        }
        QCOMPARE(v.section(), SettingsSection::integrations);
        QCOMPARE(v.highlightedCard(), SettingsCard::vault);
    }

    void keysAreStoredTrimmedAndChecked()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        const Endpoints::ScopedOverride endpoint(&Endpoints::deepseek, server.baseUrl());
        server.on("POST", u"/chat/completions"_s)
            .once()
            .reply(FakeHttpResponse::json(QByteArray(R"({"choices":[{"message":{"content":"pong"}}]})")));

        SettingsView &v = view();
        v.setProviderText(AIProvider::deepseek, u" sk-deep-one\n"_s);
        v.saveProviderKey(AIProvider::deepseek);
        QCOMPARE(v.providerStatus(AIProvider::deepseek).kind, SettingsView::KeyFieldStatus::Kind::validating);
        QCOMPARE(KeychainStore::readData(u"deepseek-api-key"_s), QByteArray("sk-deep-one"));
        QCOMPARE(v.providerText(AIProvider::deepseek), u" sk-deep-one\n"_s);
        settle();
        QCOMPARE(v.providerStatus(AIProvider::deepseek).kind, SettingsView::KeyFieldStatus::Kind::valid);
        QCOMPARE(server.lastRequest().header("authorization"), QByteArray("Bearer sk-deep-one"));

        // A rejection shows the provider's own message, and the key stays stored.
        server.on("POST", u"/chat/completions"_s)
            .reply(FakeHttpResponse::json(
                QByteArray(R"({"error":{"message":"Your api key is invalid, please check it"}})"), 401));
        v.setProviderText(AIProvider::deepseek, u"sk-deep-two"_s);
        v.saveProviderKey(AIProvider::deepseek);
        settle();
        const SettingsView::KeyFieldStatus rejected = v.providerStatus(AIProvider::deepseek);
        QCOMPARE(rejected.kind, SettingsView::KeyFieldStatus::Kind::invalid);
        QVERIFY2(!rejected.message.isEmpty() && !rejected.message.contains(u'{'), qPrintable(rejected.message));
        QCOMPARE(KeychainStore::readString(u"deepseek-api-key"_s), u"sk-deep-two"_s);
        const QVariantMap row = v.providerKeys().at(4).toMap();
        QCOMPARE(row.value(u"status"_s), u"invalid"_s);
        QCOMPARE(row.value(u"message"_s).toString(), rejected.message);

        // A new view loads the stored key; removing it empties field and item.
        m_view.reset();
        view().loadStoredCredentials();
        QCOMPARE(view().providerText(AIProvider::deepseek), u"sk-deep-two"_s);
        view().removeProviderKey(AIProvider::deepseek);
        QCOMPARE(view().providerText(AIProvider::deepseek), QString());
        QCOMPARE(view().providerStatus(AIProvider::deepseek).kind, SettingsView::KeyFieldStatus::Kind::idle);
        QCOMPARE(KeychainStore::readString(u"deepseek-api-key"_s), std::nullopt);
        // No key text went into the user defaults.
        m_settings->sync();
        QFile file(m_settings->fileName());
        if (file.open(QIODevice::ReadOnly))
            QVERIFY(!file.readAll().contains("sk-deep"));
    }

    void aLockedKeyringRefusesTheSaveAndNothingIsChecked()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        const Endpoints::ScopedOverride endpoint(&Endpoints::deepseek, server.baseUrl());
        server.on("POST", u"/chat/completions"_s)
            .reply(FakeHttpResponse::json(QByteArray(R"({"choices":[{"message":{"content":"pong"}}]})")));
        QVERIFY(m_keyring.lockDefaultCollection());
        SettingsView &v = view();
        v.setProviderText(AIProvider::deepseek, u"sk-deep-locked"_s);
        v.saveProviderKey(AIProvider::deepseek);
        settle();
        QCOMPARE(v.providerStatus(AIProvider::deepseek),
            (SettingsView::KeyFieldStatus { SettingsView::KeyFieldStatus::Kind::invalid, SettingsTexts::keySaveFailure() }));
        QVERIFY(server.requests().isEmpty());
        QCOMPARE(v.providerText(AIProvider::deepseek), u"sk-deep-locked"_s);
    }

    void aTeamKeyIsNeverLoadedIntoTheField()
    {
        KeychainStore::saveString(u"team-openai-secret"_s, u"org-api-key-openai"_s);
        KeychainStore::saveString(u"sk-ant-YOUR-KEY"_s, u"anthropic-api-key"_s);
        KeychainStore::saveString(u"sk-gem-own"_s, u"gemini-api-key"_s);
        SettingsView &v = view();
        v.loadStoredCredentials();
        QCOMPARE(v.providerText(AIProvider::openAI), QString());
        QVERIFY(v.teamKeyInUse(AIProvider::openAI));
        QCOMPARE(v.providerKeys().at(1).toMap().value(u"help"_s).toString(), SettingsTexts::teamKeyHelp());
        QCOMPARE(v.providerText(AIProvider::anthropic), QString()); // the sample placeholder
        QCOMPARE(v.providerText(AIProvider::gemini), u"sk-gem-own"_s);
        QVERIFY(!v.teamKeyInUse(AIProvider::gemini));
        QCOMPARE(v.providerKeys().at(3).toMap().value(u"help"_s).toString(), u"aistudio.google.com/app/apikey"_s);
        // Removing the user's own key leaves the team's.
        v.removeProviderKey(AIProvider::openAI);
        QCOMPARE(KeychainStore::readString(u"org-api-key-openai"_s), u"team-openai-secret"_s);
    }

    void choosersWriteOnlyTheirCases_data()
    {
        QTest::addColumn<bool>("dictation");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("right Alt") << true << u"rightOption"_s << u"rightOption"_s << u"rightOption"_s;
        QTest::newRow("right Super") << true << u"rightCommand"_s << u"rightCommand"_s << u"rightCommand"_s;
        // The default "fn" stays stored and shows as right Ctrl, the key it means here.
        QTest::newRow("no such key") << true << u"leftOption"_s << u"fn"_s << u"rightControl"_s;
        QTest::newRow("key in another case") << true << u"RightControl"_s << u"fn"_s << u"rightControl"_s;
        QTest::newRow("fn is not offered") << true << u"fn"_s << u"fn"_s << u"rightControl"_s;
        QTest::newRow("huge") << false << u"huge"_s << u"huge"_s << u"huge"_s;
        QTest::newRow("compact") << false << u"compact"_s << u"compact"_s << u"compact"_s;
        QTest::newRow("no such size") << false << u"Huge"_s << u"standard"_s << u"standard"_s;
    }

    void choosersWriteOnlyTheirCases()
    {
        QFETCH(bool, dictation);
        QFETCH(QString, raw);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        SettingsView &v = view();
        QSignalSpy changed(&v, &SettingsView::choosersChanged);
        if (dictation)
            v.setDictationHotkey(raw);
        else
            v.setSearchBarSize(raw);
        QCOMPARE(dictation ? v.dictationHotkeyRaw() : v.searchBarSizeRaw(), shown);
        QCOMPARE(changed.count(), raw == stored && raw == shown ? 1 : 0);
        QCOMPARE(m_settings->value(dictation ? SettingsKeys::dictationHotkey : SettingsKeys::searchBarSize), stored);
    }

    void choosersOfferEveryCaseInOrder()
    {
        QStringList keys;
        for (const QVariant &choice : SettingsView::dictationKeyChoices())
            keys << choice.toMap().value(u"raw"_s).toString() + u'=' + choice.toMap().value(u"label"_s).toString();
        QCOMPARE(keys, (QStringList { u"rightCommand=right Super"_s, u"rightOption=right Alt"_s,
                           u"rightControl=right Ctrl"_s }));
        QStringList sizes;
        for (const QVariant &choice : SettingsView::searchBarSizeChoices())
            sizes << choice.toMap().value(u"raw"_s).toString() + u'=' + choice.toMap().value(u"label"_s).toString();
        QCOMPARE(sizes, (QStringList { u"compact=Compact"_s, u"standard=Standard"_s, u"large=Large"_s,
                            u"huge=Extra Large"_s }));
    }

    // The shortcut rows carry their full titles and a line saying what each does; the commands
    // show their chords as the panel answers to them.
    void shortcutRowsSayWhatTheyDo()
    {
        view().loadHotkeys();
        QStringList commands;
        for (const QVariant &row : view().commandShortcutRows()) {
            const QVariantMap map = row.toMap();
            QVERIFY2(!map.value(u"description"_s).toString().isEmpty(), qPrintable(map.value(u"title"_s).toString()));
            commands << map.value(u"title"_s).toString() + u'=' + map.value(u"text"_s).toString();
        }
        QCOMPARE(commands, (QStringList { u"History=Ctrl+H"_s, u"Pin window=Ctrl+P"_s, u"Settings=Ctrl+S"_s,
                               u"Attach file=Ctrl+Shift+A"_s, u"Clipboard history=Ctrl+Shift+V"_s }));
        for (const QVariant &row : view().hotkeys())
            QVERIFY(!row.toMap().value(u"description"_s).toString().isEmpty());
    }

    void aStoredTokenWithoutALoginLooksTheLoginUp()
    {
        QStringList asked;
        std::optional<QString> answer = u"octo"_s;
        m_services.refreshGitHubLogin = [&](QString token) -> QCoro::Task<std::optional<QString>> {
            asked << token;
            co_return answer;
        };
        KeychainStore::saveString(u"gh-token"_s, u"github-token"_s);
        view().loadStoredCredentials();
        QTRY_COMPARE(GitHubOAuth::loginOf(*m_settings), u"octo"_s);
        QCOMPARE(asked, QStringList { u"gh-token"_s });

        // A known login is not looked up again; no answer leaves the login empty.
        view().loadStoredCredentials();
        QTest::qWait(20);
        QCOMPARE(asked.size(), 1);
        GitHubOAuth::keepLogin(*m_settings, QString());
        answer = std::nullopt;
        view().loadStoredCredentials();
        QTRY_COMPARE(asked.size(), 2);
        QTest::qWait(20);
        QCOMPARE(GitHubOAuth::loginOf(*m_settings), QString());
    }

    void integrationsCount()
    {
        SettingsView &v = view();
        QCOMPARE(v.connectedServiceCountText(), u"None connected"_s);
        GitHubOAuth::keepLogin(*m_settings, u"octo"_s);
        QCOMPARE(v.connectedServiceCount(), 0); // a login without a token is not a connection
        KeychainStore::saveString(u"gh-token"_s, u"github-token"_s);
        v.loadStoredCredentials();
        QCOMPARE(v.connectedServiceCountText(), u"1 connected"_s);
        QCOMPARE(v.integrationRows().first().toMap().value(u"status"_s), u"@octo"_s);
        m_view.reset();
        m_services.notionIntegrationName = [] { return std::optional<QString>(u"Quorvel"_s); };
        m_services.slackUserName = [] { return std::optional<QString>(u"maya"_s); };
        view().loadStoredCredentials();
        QCOMPARE(view().connectedServiceCountText(), u"3 connected"_s);
        const QVariantList rows = view().integrationRows();
        QCOMPARE(rows.at(2).toMap().value(u"status"_s), u"@maya"_s);
        QCOMPARE(rows.at(3).toMap().value(u"status"_s), u"Connected"_s);
        QCOMPARE(rows.at(5).toMap().value(u"status"_s), u"Not connected"_s);
        // The vault counts with them.
        m_view.reset();
        m_services.vaultLocation = [] { return std::optional<QString>(u"/home/ada/Notes"_s); };
        view().loadStoredCredentials();
        QCOMPARE(view().connectedServiceCountText(), u"4 connected"_s);
    }

    void notionPagesListOnlyPagesOfAConnectedWorkspace()
    {
        using Result = SettingsView::NotionSearchResult;
        std::optional<QString> integration;
        std::optional<QList<Result>> answer = QList<Result> { { u"p1"_s, u"Roadmap"_s, u"page"_s },
            { u"d1"_s, u"Tasks"_s, u"database"_s }, { u"p2"_s, u"Inbox"_s, u"page"_s } };
        QList<std::pair<QString, int>> searches;
        std::function<void()> whileSearching;
        m_services.notionIntegrationName = [&] { return integration; };
        m_services.searchNotion = [&](QString query, int limit) -> QCoro::Task<std::optional<QList<Result>>> {
            searches.append({ query, limit });
            if (whileSearching)
                whileSearching();
            std::optional<QList<Result>> reply = answer;
            co_return reply;
        };
        SettingsView &v = view();
        QCoro::waitFor(v.loadNotionPages());
        QVERIFY(searches.isEmpty());
        integration = u"Quorvel"_s;
        QCoro::waitFor(v.loadNotionPages());
        QCOMPARE(searches, (QList<std::pair<QString, int>> { { QString(), 25 } }));
        QCOMPARE(v.notionPages(), (QList<Result> { answer->at(0), answer->at(2) }));
        // Disconnected: the list keeps what it held; a failed search empties it.
        integration.reset();
        QCoro::waitFor(v.loadNotionPages());
        QCOMPARE(v.notionPages().size(), 2);
        // The card goes away before the search answers: its answer is dropped.
        integration = u"Quorvel"_s;
        answer = QList<Result> { { u"p3"_s, u"Drafts"_s, u"page"_s } };
        whileSearching = [&] { v.integrationsCardHidden(); };
        v.integrationsCardShown();
        QTRY_COMPARE(searches.size(), 2);
        QCoro::waitFor(v.idle());
        QCOMPARE(v.notionPages().size(), 2);
        // Shown again, it takes the answer; a failed search empties the list.
        whileSearching = {};
        v.integrationsCardShown();
        QTRY_COMPARE(v.notionPages(), answer.value());
        answer.reset();
        QCoro::waitFor(v.loadNotionPages());
        QVERIFY(v.notionPages().isEmpty());
    }

    void wipeReportsUnreachableCopies_data()
    {
        QTest::addColumn<int>("cloud"); // 0 none installed, 1 reachable, 2 unreachable
        QTest::addColumn<bool>("signsOut");
        QTest::newRow("no synced folder") << 0 << true;
        QTest::newRow("reachable synced folder") << 1 << true;
        QTest::newRow("unreachable synced folder") << 2 << false;
    }
    void wipeReportsUnreachableCopies()
    {
        QFETCH(int, cloud);
        QFETCH(bool, signsOut);
        SQLiteConversationDatabase database(
            m_dir->filePath(u"conversations.sqlite3"_s), SQLiteConversationDatabase::Sealer::withKey(ConversationTestSupport::randomKey()));
        SwitchableCloud folder(m_dir->filePath(u"cloud"_s));
        folder.reachable = cloud == 1;
        ConversationStore store(ConversationStore::Services {
            &database,
            [&]() -> CloudDatabase & { return folder; },
            [&] { return cloud != 0; },
            m_settings.get(),
            m_clock.get(),
            [](const QString &) {},
            [] {},
            [](const QString &) {},
            [&] { return cloud != 0; },
        });
        const QList<AnthropicClient::Message> messages { AnthropicClient::Message::plain(u"user"_s, u"hello"_s),
            AnthropicClient::Message::plain(u"assistant"_s, u"hi"_s) };
        ConversationTestSupport::run(store.save(messages, AIModel::gpt56Luna, std::nullopt, u"c1"_s));
        QStringList order;
        m_wipe->registerStep(LocalDataWipe::Stage::secrets, u"keyring"_s, std::function<void()>([&] {
            order.append(u"keyring"_s);
            KeychainStore::deleteAll();
        }));
        m_wipe->registerStep(LocalDataWipe::Stage::conversations, u"conversations"_s,
            LocalDataWipe::Step([&]() -> QCoro::Task<bool> {
                order.append(u"conversations"_s);
                co_return co_await store.deleteAll();
            }));
        m_wipe->registerStep(LocalDataWipe::Stage::memories, u"memories"_s,
            std::function<void()>([&] { order.append(u"memories"_s); }));

        KeychainStore::saveString(u"sk-own"_s, u"openai-api-key"_s);
        SettingsView &v = view();
        v.loadStoredCredentials();
        QSignalSpy posted(m_bus.get(), &EventBus::posted);
        QCOMPARE(QCoro::waitFor(v.deleteAllLocalData()), signsOut);
        QCOMPARE(order, (QStringList { u"conversations"_s, u"memories"_s, u"keyring"_s }));
        QCOMPARE(v.providerText(AIProvider::openAI), QString());
        QCOMPARE(KeychainStore::readString(u"openai-api-key"_s), std::nullopt);
        QVERIFY(ConversationTestSupport::run(database.recentSessions(10)).isEmpty());

        // The button's flow: signs out when everything was reached, else says what is left.
        QCoro::waitFor(v.deleteEverythingFlow());
        QVERIFY(!v.isDeletingAll());
        bool signedOut = false;
        for (const QList<QVariant> &signal : posted)
            signedOut = signedOut || signal.first().toString() == EventNames::signOutRequested;
        QCOMPARE(signedOut, signsOut);
        QCOMPARE(v.deleteAllFailure(), signsOut ? QString() : SettingsTexts::wipePartialFailure());
    }

    void theApplicationsWipeErasesStoresInOrder()
    {
        // Steps added later go into their stage: a memory step runs before the keyring.
        LocalDataWipe &shared = LocalDataWipe::shared();
        const QStringList before = shared.stepNames();
        QCOMPARE(before, (QStringList { u"conversations"_s, u"action history"_s, u"answer style"_s, u"workspaces"_s,
                             u"documents"_s, u"clipboard history"_s, u"to-dos"_s, u"summaries"_s, u"second brain"_s,
                             u"memories"_s, u"connections"_s, u"files"_s, u"keyring"_s }));
        LocalDataWipe local;
        QStringList ran;
        local.registerStep(LocalDataWipe::Stage::secrets, u"b"_s, std::function<void()>([&] { ran << u"b"_s; }));
        local.registerStep(LocalDataWipe::Stage::memories, u"a"_s,
            LocalDataWipe::Step([&]() -> QCoro::Task<bool> {
                ran << u"a"_s;
                throw std::runtime_error("store gone");
                co_return true;
            }));
        local.registerStep(LocalDataWipe::Stage::secrets, u"c"_s, std::function<void()>([&] { ran << u"c"_s; }));
        QTest::ignoreMessage(QtWarningMsg, "The a step of the wipe failed: store gone");
        QVERIFY(!QCoro::waitFor(local.run()));
        QCOMPARE(ran, (QStringList { u"a"_s, u"b"_s, u"c"_s }));
    }

    void deleteAccountKeepsEverythingWhenRefused()
    {
        std::optional<QString> answer = u"Sign in again before deleting your account."_s;
        m_services.deleteAccount = [&answer]() -> QCoro::Task<std::optional<QString>> {
            const std::optional<QString> copy = answer;
            co_return copy;
        };
        bool wiped = false;
        m_wipe->registerStep(LocalDataWipe::Stage::secrets, u"mark"_s, std::function<void()>([&] { wiped = true; }));
        SettingsView &v = view();
        QSignalSpy posted(m_bus.get(), &EventBus::posted);
        QCoro::waitFor(v.deleteAccountFlow());
        QCOMPARE(v.deleteAccountFailure(), *answer);
        QVERIFY(!wiped);
        QVERIFY(posted.isEmpty());

        answer.reset();
        QCoro::waitFor(v.deleteAccountFlow());
        QVERIFY(wiped);
        QCOMPARE(v.deleteAccountFailure(), QString());
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.first().first().toString(), EventNames::signOutRequested);
    }
};

QTEST_MAIN(SettingsViewTest)
#include "settingsviewtest.moc"
