// The team card over the real team store on a fake account backend, with invite codes copied to
// the real clipboard as secret content.
#include "settings/cards/TeamCard.h"

#include "account/AccountBackend.h"
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "account/OrganizationStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "composer/ClipboardTestSupport.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"
#include "composer/clipboard/ClipboardSource.h"
#include "platform/PrivateKeyring.h"
#include "platform/clipboard/QtPasteboard.h"
#include "support/FakeAccountBackend.h"
#include "support/FakeTeamBackend.h"

#include <QJsonDocument>
#include <QtTest/QTest>

#include <QCoroTask>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Drives a team card through create, join, invite, copy, key and removal actions, and checks both
// the card's texts and the requests that reach a fake backend. Each test gets a fresh backend,
// auth manager and store with a signed-in user; the cards are locals, so they go before cleanup()
// takes the store away. Actions return while their request is still running, so tests wait on
// idle() before reading results. A refresh of the store comes before tests that depend on
// membership. The clock and the private keyring are shared by the whole run.
class TeamCardTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    std::unique_ptr<FakeAccountBackend> m_backend;
    std::unique_ptr<FakeTeamBackend> m_team;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoints;
    std::unique_ptr<AuthManager> m_auth;
    std::unique_ptr<OrganizationStore> m_store;
    // Time moves only through advance(), so the two-second copy mark is tested without real
    // waiting. init() doesn't replace it, so tests advance by steps and don't rely on an absolute
    // time.
    ManualClock m_clock;
    QtPasteboard m_pasteboard;
    // The id the fake gave the user in init(); sessions and member rows must use this same id to
    // mean the signed-in user.
    QString m_userId;

    // The card gets plain pointers to the fixture's store, clipboard and clock, so it must be
    // destroyed before they are.
    std::unique_ptr<TeamCard> card()
    {
        return std::make_unique<TeamCard>(TeamCard::Services { m_store.get(), &m_pasteboard, &m_clock });
    }

    // Skips the password form: the fake issues a session, which is turned into JSON bytes and read
    // back by the real decoder before it is stored.
    void signIn()
    {
        const QByteArray answer = QJsonDocument(m_backend->issueSession(m_userId)).toJson();
        QVERIFY(m_auth->storeSession(TokenResponse::decode(answer), u"ada@example.com"_s, std::nullopt));
    }

    // Returns the body of the latest call to the function, or an empty object if there was none. A
    // missing request then reads as an empty string and fails the comparison with the expected
    // value.
    QJsonObject lastParameters(const QString &function) const
    {
        const QList<RecordedRequest> calls = m_team->calls(function);
        return calls.isEmpty() ? QJsonObject() : calls.last().json().object();
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        // Must happen before init() first touches KeychainStore, so that the deletions there work
        // on the private keyring.
        m_keyring.useForThisProcess();
    }

    void init()
    {
        // The keyring lives as long as the process, so a session or key left by an earlier test
        // would otherwise be found by the new AuthManager.
        KeychainStore::deleteAuthSession();
        KeychainStore::deleteOrganizationKeys();
        m_backend = std::make_unique<FakeAccountBackend>();
        QVERIFY(m_backend->start());
        m_userId = m_backend->addUser(u"ada@example.com"_s, u"secret-pw"_s, u"Ada"_s);
        m_team = std::make_unique<FakeTeamBackend>(*m_backend);
        // The order matters: the backend has to be started before its address is read, and the
        // override has to be in place before the auth manager and store are made.
        m_endpoints = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::backend, m_backend->baseUrl());
        AuthManager::Services services;
        services.publishableKey = FakeAccountBackend::publishableKey();
        m_auth = std::make_unique<AuthManager>(services);
        m_store = std::make_unique<OrganizationStore>(OrganizationStore::Services { m_auth.get() });
        signIn();
    }

    void cleanup()
    {
        // Reverse order of init(): the store points to the auth manager, and the team backend was
        // built on the account backend, so each user goes before what it uses.
        m_store.reset();
        m_auth.reset();
        m_endpoints.reset();
        m_team.reset();
        m_backend.reset();
        KeychainStore::deleteAuthSession();
        KeychainStore::deleteOrganizationKeys();
    }

    void namesAndRoles_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("capitalized");
        QTest::addColumn<QString>("role");
        QTest::newRow("openai") << u"openai"_s << u"Openai"_s << u"Member"_s;
        QTest::newRow("deepseek") << u"deepseek"_s << u"Deepseek"_s << u"Member"_s;
        QTest::newRow("owner") << u"owner"_s << u"Owner"_s << u"Owner"_s;
        QTest::newRow("admin") << u"admin"_s << u"Admin"_s << u"Admin"_s;
        // Role matching is case-sensitive: "admin" gives Admin, while "Admin" falls through to
        // Member like an unknown word.
        QTest::newRow("capital Admin is a member") << u"Admin"_s << u"Admin"_s << u"Member"_s;
    }

    void namesAndRoles()
    {
        QFETCH(QString, raw);
        QFETCH(QString, capitalized);
        QFETCH(QString, role);
        QCOMPARE(TeamCard::capitalized(raw), capitalized);
        QCOMPARE(TeamCard::roleLabel(raw), role);
    }

    void createJoinAndInviteSendTheFormsAsTheyShould()
    {
        auto team = card();
        // Without this refresh, the missing membership could just mean that nothing was loaded
        // yet.
        QCoro::waitFor(m_store->refresh());
        QVERIFY(!team->hasMembership());

        // Spaces only keep Create disabled; a name with spaces around it is sent as typed.
        team->setNewOrgName(u"   "_s);
        QVERIFY(!team->canCreate());
        team->setNewOrgName(u"  Acme  "_s);
        team->createTeam();
        // Checked before any waiting: the card must be busy by the time createTeam() returns.
        QVERIFY(team->busy());
        QCoro::waitFor(team->idle());
        QVERIFY(!team->busy());
        QCOMPARE(lastParameters(u"create_organization"_s).value(u"p_name"_s).toString(), u"  Acme  "_s);
        QVERIFY(team->hasMembership() && team->canManage());
        // Three spaces stand before the dot: two belong to the typed name and one to the
        // separator.
        QCOMPARE(team->subtitle(), u"  Acme   \u00b7 Owner"_s);

        // No at sign: no invite. With one, the address goes trimmed and the code comes back.
        team->setInviteEmail(u"grace.example.com"_s);
        QVERIFY(!team->canInvite());
        team->setInviteEmail(u"  grace@example.com\n"_s);
        team->setInviteRole(u"admin"_s);
        team->sendInvite();
        QCoro::waitFor(team->idle());
        QCOMPARE(lastParameters(u"invite_to_organization"_s).value(u"p_email"_s).toString(), u"grace@example.com"_s);
        QVERIFY(!team->lastInviteToken().isEmpty());
        // A sent invite clears the address but keeps the chosen role, ready for the next one.
        QVERIFY(team->inviteEmail().isEmpty());
        QCOMPARE(team->inviteRole(), u"admin"_s);
        QCOMPARE(team->invites().size(), 1);

        // The owner's row never offers removal.
        QCOMPARE(team->members().size(), 1);
        QCOMPARE(team->members().first().toMap().value(u"removable"_s).toBool(), false);
    }

    void aFailedJoinKeepsTheCodeAndShowsTheError()
    {
        auto team = card();
        QCoro::waitFor(m_store->refresh());
        team->setJoinToken(u"  no-such-code\n"_s);
        team->join();
        QCoro::waitFor(team->idle());
        // The code is trimmed only for the request; the field keeps its spaces and newline, as
        // checked below.
        QCOMPARE(lastParameters(u"accept_organization_invite"_s).value(u"p_token"_s).toString(), u"no-such-code"_s);
        QVERIFY(!team->errorText().isEmpty());
        QCOMPARE(team->joinToken(), u"  no-such-code\n"_s);

        // The store's own error shows once the action's error is gone.
        m_backend->server()
            .on("POST", FakeTeamBackend::rpcPath(u"my_organization"_s))
            .once()
            .reply(FakeHttpResponse::json(R"([])").withDropAfterBytes(0));
        QCoro::waitFor(m_store->refresh());
        QVERIFY(!m_store->lastErrorText().isEmpty());
        const QString actionError = team->errorText();
        // The two texts must differ, or the comparison after createTeam() couldn't tell which
        // error is showing.
        QVERIFY(actionError != m_store->lastErrorText());
        team->setNewOrgName(u"Acme"_s);
        team->createTeam(); // starting an action clears the action's error at once
        QCOMPARE(team->errorText(), m_store->lastErrorText());
        // Lets the started request finish before the card and the backend are torn down.
        QCoro::waitFor(team->idle());
    }

    void inviteCodesAreCopiedAsSecretsAndMarkedForTwoSeconds()
    {
        auto team = card();
        // Reads the clipboard separately from the card's pasteboard object, so the secret mark is
        // checked as a clipboard reader would see it.
        QtClipboardSource clipboard;
        team->copyCode(u"code-one"_s);
        const ClipboardHistoryLogic::ClipboardContents copied = clipboard.contents();
        QCOMPARE(copied.text, std::optional<QString>(u"code-one"_s));
        QCOMPARE(ClipboardHistoryLogic::verdict(copied), ClipboardHistoryLogic::Verdict::concealed);
        QCOMPARE(team->copiedToken(), u"code-one"_s);

        m_clock.advance(1500ms);
        team->copyCode(u"code-two"_s);
        // Counted from the first copy, this is 2100 ms, past its end at 2000. The second code was
        // copied at 1500, so its mark lasts until 3500 and is gone after the next step, at 3600.
        m_clock.advance(600ms); // the first wait ends, but the mark is the second code's
        QCOMPARE(team->copiedToken(), u"code-two"_s);
        m_clock.advance(1500ms);
        QVERIFY(team->copiedToken().isEmpty());
        QCoro::waitFor(team->idle());
    }

    void theClipboardHistoryLeavesCopiedCodesOut()
    {
        HistoryFixture fixture;
        fixture.history->setEnabled(true);
        // Built directly and not through card(), because the history watches the fixture's
        // clipboard and the card must write to that one.
        TeamCard team({ m_store.get(), &fixture.clipboard, &m_clock });
        team.copyCode(u"invite-code-123"_s);
        fixture.history->checkPasteboard();
        QVERIFY(fixture.history->entries().isEmpty());
        // An ordinary copy must be recorded, which proves that the empty list above came from the
        // secret mark and not from an idle history.
        fixture.copy(u"an ordinary copy"_s);
        QCOMPARE(fixture.texts(), QStringList { u"an ordinary copy"_s });
        // The wait for the mark runs on the manual clock, so it has to be advanced before waiting
        // for idle().
        m_clock.advance(2s);
        QCoro::waitFor(team.idle());
    }

    void providerChipsSteerTheKeyRow()
    {
        m_team->addMember(m_userId, u"ada@example.com"_s, u"admin"_s);
        m_team->addMember(u"user-2"_s, QString(), u"member"_s);
        // One stored key, for the provider the card starts on, gives "Replace"; the other provider
        // has no row and gives "Set".
        m_team->keyRows = QJsonArray { QJsonObject { { u"provider"_s, u"Anthropic"_s }, { u"api_key"_s, u"sk-team"_s } } };
        auto team = card();
        QCoro::waitFor(m_store->refresh());
        QCOMPARE(team->subtitle(), u"Analytical Engines \u00b7 Admin"_s);
        QCOMPARE(team->keyPlaceholder(), u"Replace the Anthropic key"_s);
        QVERIFY(team->selectedProviderConfigured());
        team->setProviderKeyDraft(u"sk-typed"_s);
        team->selectProvider(u"openai"_s);
        QCOMPARE(team->keyPlaceholder(), u"Set the Openai key"_s);
        QCOMPARE(team->removeKeyTitle(), u"Remove the Openai key"_s);
        QVERIFY(!team->selectedProviderConfigured());
        // Changing the provider keeps the half-typed key.
        QCOMPARE(team->providerKeyDraft(), u"sk-typed"_s);
        // An admin may remove everyone but the owner, and a member without an address shows its id.
        const QVariantList members = team->members();
        QCOMPARE(members.size(), 2);
        QCOMPARE(members.at(1).toMap().value(u"label"_s).toString(), u"user-2"_s);
        // Row 1 is user-2, so row 0 is the admin's own, and it can be removed too.
        QVERIFY(members.at(0).toMap().value(u"removable"_s).toBool());
        team->askRemoval(u"user-2"_s);
        // Asking only marks the row as pending; the request goes out with confirmRemoval().
        QVERIFY(team->members().at(1).toMap().value(u"pending"_s).toBool());
        team->confirmRemoval(u"user-2"_s);
        QCoro::waitFor(team->idle());
        QCOMPARE(lastParameters(u"remove_organization_member"_s).value(u"p_user_id"_s).toString(), u"user-2"_s);
        QCOMPARE(team->members().size(), 1);
    }
};

// The clipboard needs a GUI application, so the guiless main won't do here.
QTEST_MAIN(TeamCardTest)
#include "teamcardtest.moc"
