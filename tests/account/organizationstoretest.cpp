// test-timeout: 240
#include "account/OrganizationStore.h"
#include "account/AccountBackend.h"
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/Outcome.h"
#include "base/json/JsonCoding.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeAccountBackend.h"
#include "support/FakeTeamBackend.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

#include <memory>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;


namespace {

// Reads the key from the keyring itself instead of asking the store, so a case sees what was
// really saved or deleted. The cases pass the provider in lower case, the form the store saves it
// under.
std::optional<QString> teamKey(const QString &provider)
{
    return KeychainStore::readString(KeychainStore::organizationKeyItem(provider));
}

/// The sentence a finished write failed with; empty when it succeeded.
template <typename T> QString failureOf(const Outcome<T> &outcome)
{
    if (!outcome.hasError())
        return {};
    // The outcome carries its exception as an opaque pointer, so rethrowing it is the way to reach
    // the message.
    try {
        std::rethrow_exception(outcome.error());
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
}

// Builds the answer in the server's row format and keeps the given order, which matters when two
// rows name the same provider.
QJsonArray keyRows(const QList<std::pair<QString, QString>> &rows)
{
    QJsonArray array;
    for (const auto &[provider, key] : rows)
        array.append(QJsonObject { { u"provider"_s, provider }, { u"api_key"_s, key } });
    return array;
}

} // namespace

// Each case runs the real store and AuthManager over HTTP against fakes: FakeAccountBackend owns
// the server and the sessions, and FakeTeamBackend adds the team functions on top of it. Cases
// compare three places: what the store publishes, what the keyring holds and which requests the
// server recorded. Replies queued on the server replace the fake's normal answer for one path.
class OrganizationStoreTest : public QObject {
    Q_OBJECT

private:
    // Started once and shared by the whole run, unlike the members below, which init builds anew
    // for every case. Its entries therefore outlive a case and have to be deleted explicitly.
    PrivateKeyring m_keyring;
    std::unique_ptr<FakeAccountBackend> m_backend;
    std::unique_ptr<FakeTeamBackend> m_team;
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoints;
    std::unique_ptr<AuthManager> m_auth;
    std::unique_ptr<OrganizationStore> m_store;
    QString m_userId;

    // Stores a session issued by the fake directly, without a sign-in request, so the server's
    // record holds nothing but what the store sends. A failing QVERIFY leaves this helper only:
    // the case is marked failed but its remaining lines still run.
    void signIn()
    {
        const QByteArray answer = QJsonDocument(m_backend->issueSession(m_userId)).toJson();
        QVERIFY(m_auth->storeSession(TokenResponse::decode(answer), u"ada@example.com"_s, std::nullopt));
    }

    void refresh() { QCoro::waitFor(m_store->refresh()); }

    // Turns a thrown exception into an Outcome so that failureOf can read its sentence. The
    // refresh helper above does without this, because a failed read is reported through lastError.
    template <typename T> Outcome<T> run(QCoro::Task<T> task) { return QCoro::waitFor(settle(std::move(task))); }

private Q_SLOTS:
    // The private keyring has to be in place before the first KeychainStore call, because init
    // begins by deleting the session and the team keys. start returns the reason for a failure, or
    // an empty string.
    void initTestCase()
    {
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void init()
    {
        // Entries left over from an interrupted case would make this one begin signed in or with
        // team keys, so they are removed here as well as in cleanup.
        KeychainStore::deleteAuthSession();
        KeychainStore::deleteOrganizationKeys();
        // The order follows the dependencies: the team fake needs the account fake, the address
        // override needs the started server's URL, and the store needs the AuthManager.
        m_backend = std::make_unique<FakeAccountBackend>();
        QVERIFY(m_backend->start());
        m_userId = m_backend->addUser(u"ada@example.com"_s, u"secret-pw"_s, u"Ada"_s);
        m_team = std::make_unique<FakeTeamBackend>(*m_backend);
        // The signed-in user is the first member and the other one the last. Later cases rely on
        // this when they change the role of the first or remove the last.
        m_team->addMember(m_userId, u"ada@example.com"_s, u"owner"_s);
        m_team->addMember(u"user-2"_s, u"grace@example.com"_s, u"member"_s);
        // The null creation time is deliberate: it has to be read as an absent value and must not
        // make the invite unreadable.
        m_team->invites.append({ { u"token"_s, u"invite-0"_s }, { u"email"_s, u"alan@example.com"_s },
            { u"role"_s, u"admin"_s }, { u"created_at"_s, QJsonValue() } });
        // The provider is spelled with a capital, while the cases expect it in lower case, so
        // every refresh also exercises the conversion.
        m_team->keyRows = keyRows({ { u"Anthropic"_s, u"sk-team-anthropic"_s } });
        m_endpoints = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::backend, m_backend->baseUrl());
        AuthManager::Services services;
        services.publishableKey = FakeAccountBackend::publishableKey();
        m_auth = std::make_unique<AuthManager>(services);
        // The store receives a plain pointer and does not own the AuthManager, which must
        // therefore live longer.
        m_store = std::make_unique<OrganizationStore>(OrganizationStore::Services { m_auth.get() });
    }

    void cleanup()
    {
        // Reverse order of init, so nothing is destroyed while an object that points to it is
        // still alive.
        m_store.reset();
        m_auth.reset();
        m_endpoints.reset();
        m_team.reset();
        m_backend.reset();
        KeychainStore::deleteAuthSession();
        KeychainStore::deleteOrganizationKeys();
    }

    void signedOutRefreshEmptiesTheStoreWithoutARequest()
    {
        signIn();
        refresh();
        // The store must be filled first, or the emptiness checked further down would prove
        // nothing.
        QVERIFY(m_store->membership());
        QCOMPARE(teamKey(u"anthropic"_s), std::optional<QString>(u"sk-team-anthropic"_s));
        // Forgets the requests of the first refresh, so that the list of called functions covers
        // the second one alone.
        m_backend->server().clearRequests();

        // The session vanishes from the keyring without the AuthManager or the store being told,
        // so the refresh has to find out for itself.
        KeychainStore::deleteAuthSession(); // signed out elsewhere
        QSignalSpy loading(m_store.get(), &OrganizationStore::isLoadingChanged);
        refresh();
        QVERIFY(m_team->calledFunctions().isEmpty());
        QVERIFY(!m_store->membership());
        QVERIFY(m_store->members().isEmpty());
        QVERIFY(m_store->invites().isEmpty());
        QVERIFY(m_store->configuredProviders().isEmpty());
        QCOMPARE(teamKey(u"anthropic"_s), std::nullopt);
        // Without a request there is no loading phase, so the signal must not fire even once.
        QCOMPARE(loading.count(), 0);

        // A write reports the missing session as its own failure, and it does so before anything
        // is sent.
        const Outcome<QString> write = run(m_store->invite(u"x@example.com"_s, OrganizationStore::Role::member));
        QCOMPARE(failureOf(write), u"Sign in to manage your team."_s);
        QVERIFY(m_team->calledFunctions().isEmpty());
    }

    void refreshReadsMembershipKeysMembersAndInvitesInOrder()
    {
        signIn();
        QSignalSpy loading(m_store.get(), &OrganizationStore::isLoadingChanged);
        refresh();
        // The sequence is compared exactly. Membership comes first because the role it returns
        // decides whether invites are requested at all.
        QCOMPARE(m_team->calledFunctions(),
            (QStringList { u"my_organization"_s, u"organization_provider_keys"_s, u"organization_members"_s,
                u"organization_invites"_s }));
        // No request for a session appears here, since signIn bypasses the server; that is why all
        // entries can be held to the same method, empty parameters and headers.
        for (const RecordedRequest &request : m_backend->server().requests()) {
            QCOMPARE(request.method, "POST");
            QCOMPARE(request.body, "{}");
            QCOMPARE(request.header("content-type"), "application/json");
            QCOMPARE(request.header("apikey"), FakeAccountBackend::publishableKey().toUtf8());
            QVERIFY(m_backend->bearerUser(request));
        }
        // Two changes: loading turned on and then off again.
        QCOMPARE(loading.count(), 2);
        QVERIFY(!m_store->isLoading());
        QCOMPARE(m_store->membership()->org_name, u"Analytical Engines"_s);
        QCOMPARE(m_store->membership()->org_role, u"owner"_s);
        QVERIFY(m_store->canManage());
        QCOMPARE(m_store->members().size(), 2);
        QCOMPARE(m_store->members().at(1).email, std::optional<QString>(u"grace@example.com"_s));
        QCOMPARE(m_store->invites().size(), 1);
        // The seeded null arrives as an empty optional.
        QCOMPARE(m_store->invites().first().created_at, std::nullopt);
        QCOMPARE(m_store->configuredProviderNames(), QStringList { u"anthropic"_s });
        QCOMPARE(m_store->lastError(), std::nullopt);
        // What the team card binds to.
        QCOMPARE(m_store->property("membership").value<OrganizationMembership>().org_id, u"org-1"_s);
        QCOMPARE(m_store->property("members").toList().size(), 2);
    }

    // The last two columns are the keys expected in the keyring afterwards, where an empty
    // optional means that the item is absent. The configured column is what the store lists, and
    // the two can differ.
    void providerRowsMerge_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("configured");
        QTest::addColumn<std::optional<QString>>("openai");
        QTest::addColumn<std::optional<QString>>("anthropic");

        const std::optional<QString> earlier = u"sk-team-anthropic"_s;
        // Both spellings become one lower-case name, so one entry remains; key-A is replaced by
        // key-B because rows are applied in order.
        QTest::newRow("same provider in two spellings: the later row wins")
            << QJsonDocument(keyRows({ { u"OpenAI"_s, u"key-A"_s }, { u"openai"_s, u"key-B"_s } })).toJson()
            << QStringList { u"openai"_s } << std::optional<QString>(u"key-B"_s) << std::optional<QString>();
        // A provider without a keyring item of its own is still listed. The names come out sorted:
        // the rows arrive as mistral, anthropic and are listed the other way round.
        QTest::newRow("unknown provider listed, no item")
            << QJsonDocument(keyRows({ { u"mistral"_s, u"key-M"_s }, { u"anthropic"_s, u"key-N"_s } })).toJson()
            << QStringList { u"anthropic"_s, u"mistral"_s } << std::optional<QString>()
            << std::optional<QString>(u"key-N"_s);
        // Being listed and having a key are separate: the row marks the provider as configured,
        // while its empty key removes the saved item.
        QTest::newRow("empty key listed, item deleted")
            << QJsonDocument(keyRows({ { u"Anthropic"_s, QString() } })).toJson() << QStringList { u"anthropic"_s }
            << std::optional<QString>() << std::optional<QString>();
        // An empty array is a valid answer saying that no keys are shared, so the old ones must
        // go. The null in the next row carries no such statement and leaves everything as it was.
        QTest::newRow("no rows deletes every team item")
            << QByteArray("[]") << QStringList {} << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("null keeps the earlier keys")
            << QByteArray("null") << QStringList { u"anthropic"_s } << std::optional<QString>() << earlier;
        // The missing field makes the whole answer unreadable. It is dropped as a unit, so the
        // provider it names is not listed either.
        QTest::newRow("a row without a key keeps the earlier keys")
            << QByteArray(R"([{"provider":"openai"}])") << QStringList { u"anthropic"_s } << std::optional<QString>()
            << earlier;
        // The text 500 is a marker, not a body: the case turns it into an error reply with that
        // status.
        QTest::newRow("a failed read keeps the earlier keys")
            << QByteArray("500") << QStringList { u"anthropic"_s } << std::optional<QString>() << earlier;
    }

    void providerRowsMerge()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, configured);
        QFETCH(std::optional<QString>, openai);
        QFETCH(std::optional<QString>, anthropic);
        signIn();
        refresh(); // the earlier state: the Anthropic key shared
        QCOMPARE(teamKey(u"anthropic"_s), std::optional<QString>(u"sk-team-anthropic"_s));
        // Lowers the member count on the server from 2 to 1. Finding 1 in the store later proves
        // that the members were read again after the key answer, not left over from the first
        // refresh.
        m_team->members.removeLast();
        m_backend->server().clearRequests();

        const FakeHttpResponse reply
            = answer == "500" ? FakeHttpResponse::json(R"({"message":"boom"})", 500) : FakeHttpResponse::json(answer);
        // The queued reply serves a single request; the other functions of the same refresh get
        // the fake's normal answers.
        m_backend->server().on("POST", FakeTeamBackend::rpcPath(u"organization_provider_keys"_s)).once().reply(reply);
        refresh();
        QCOMPARE(m_store->configuredProviderNames(), configured);
        QCOMPARE(teamKey(u"openai"_s), openai);
        QCOMPARE(teamKey(u"anthropic"_s), anthropic);
        // Key failures are silent: the members are still read and nothing is reported.
        QCOMPARE(m_store->members().size(), 1);
        QCOMPARE(m_store->lastError(), std::nullopt);
    }

    // Roles are compared exactly, so the capitalised spelling and an unknown role give no rights,
    // although the membership still shows them as received.
    void invitesOnlyForOwnersAndAdmins_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("manages");
        QTest::newRow("owner") << u"owner"_s << true;
        QTest::newRow("admin") << u"admin"_s << true;
        QTest::newRow("member") << u"member"_s << false;
        QTest::newRow("capital Owner") << u"Owner"_s << false;
        QTest::newRow("unknown role") << u"billing"_s << false;
    }

    void invitesOnlyForOwnersAndAdmins()
    {
        QFETCH(QString, role);
        QFETCH(bool, manages);
        m_team->members.first().insert(u"role"_s, role);
        signIn();
        refresh();
        QCOMPARE(m_store->membership()->org_role, role);
        QCOMPARE(m_store->canManage(), manages);
        // Counts requests, not results: without the right to manage, the invites are not asked for
        // at all, instead of being fetched and hidden.
        QCOMPARE(m_team->calls(u"organization_invites"_s).size(), manages ? 1 : 0);
        QCOMPARE(m_store->invites().size(), manages ? 1 : 0);
    }

    // A status of 0 stands for a connection that breaks before any answer. The expected name tells
    // whether the old team was kept or a new one was read.
    void membershipReadOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("keepsTeam");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("orgName");

        // An empty list is a successful answer meaning no team, so the store is cleared. The
        // failing rows further down keep the team that was read before.
        QTest::newRow("no team empties the store") << 200 << QByteArray("[]") << false << QString() << QString();
        // The first row is taken, so the name becomes Second; the unknown field called extra does
        // not disturb the reading.
        QTest::newRow("two rows: the first counts")
            << 200
            << QByteArray(R"([{"org_id":"o2","org_name":"Second","org_role":"admin","extra":1},)"
                          R"({"org_id":"o3","org_name":"Third","org_role":"owner"}])")
            << true << QString() << u"Second"_s;
        QTest::newRow("server message") << 500 << QByteArray(R"({"message":"boom"})") << true << u"boom"_s
                                        << u"Analytical Engines"_s;
        // The row lacks its name and role. Although the status is 200, this is reported with the
        // same sentence as a lost connection.
        QTest::newRow("unreadable rows") << 200 << QByteArray(R"([{"org_id":"o2"}])") << true
                                         << u"Couldn't reach the server."_s << u"Analytical Engines"_s;
        QTest::newRow("no connection") << 0 << QByteArray() << true << u"Couldn't reach the server."_s
                                       << u"Analytical Engines"_s;
    }

    void membershipReadOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, keepsTeam);
        QFETCH(QString, error);
        QFETCH(QString, orgName);
        signIn();
        refresh();
        QVERIFY(m_store->membership());

        // Dropping after zero bytes closes the connection before even a status line is sent, so
        // the client has no status or body to build a sentence from.
        if (status == 0)
            m_backend->server()
                .on("POST", FakeTeamBackend::rpcPath(u"my_organization"_s))
                .once()
                .reply(FakeHttpResponse::json(R"([])").withDropAfterBytes(0));
        else
            m_backend->server()
                .on("POST", FakeTeamBackend::rpcPath(u"my_organization"_s))
                .once()
                .reply(FakeHttpResponse::json(body, status));
        refresh();
        QVERIFY(!m_store->isLoading());
        // The text form gives an empty string when there is no error, which lets one column cover
        // both successes and failures.
        QCOMPARE(m_store->lastErrorText(), error);
        QCOMPARE(m_store->membership().has_value(), keepsTeam);
        if (keepsTeam) {
            QCOMPARE(m_store->membership()->org_name, orgName);
            QCOMPARE(m_store->members().size(), 2);
        } else {
            QVERIFY(m_store->members().isEmpty());
            QVERIFY(m_store->invites().isEmpty());
            QVERIFY(m_store->configuredProviders().isEmpty());
            // Losing the team also deletes its keys from the keyring, not just from the published
            // list.
            QCOMPARE(teamKey(u"anthropic"_s), std::nullopt);
        }
        if (!error.isEmpty()) {
            // The next good read clears the sentence.
            refresh();
            // The queued reply was used up by the previous refresh, so this one gets the normal
            // answer.
            QCOMPARE(m_store->lastError(), std::nullopt);
        }
    }

    // The sentence is the body's message if the body is an object with a non-empty text there.
    // Otherwise the status decides: 403 and 404 have wording of their own, and the other codes
    // shown are put into a general sentence.
    void errorSentences_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("backend message") << 500 << QByteArray(R"({"message":"Team name taken"})")
                                         << u"Team name taken"_s;
        QTest::newRow("500, empty body") << 500 << QByteArray() << u"The server rejected the request (500)."_s;
        QTest::newRow("404, empty body") << 404 << QByteArray()
                                         << u"That team action isn't available on this server yet."_s;
        // An empty message counts as none, so the wording for 403 is used instead of a blank
        // sentence.
        QTest::newRow("403, empty message")
            << 403 << QByteArray(R"({"message":""})") << u"You don't have permission to do that."_s;
        QTest::newRow("400, message not text")
            << 400 << QByteArray(R"({"message":3})") << u"The server rejected the request (400)."_s;
        // The body is valid JSON and contains the word message, but as an array element and not as
        // a field, so it is passed over.
        QTest::newRow("409, array body") << 409 << QByteArray(R"(["message"])")
                                         << u"The server rejected the request (409)."_s;
    }

    void errorSentences()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, sentence);
        // The sentence is checked twice: here from the static function alone, and below as the
        // failure of a real write that received the same body and status.
        QCOMPARE(OrganizationStore::serverMessage(body, status), sentence);

        signIn();
        refresh();
        m_backend->server().clearRequests();
        QSignalSpy errors(m_store.get(), &OrganizationStore::lastErrorChanged);
        m_backend->server()
            .on("POST", FakeTeamBackend::rpcPath(u"create_organization"_s))
            .once()
            .reply(FakeHttpResponse::bytes(body, "application/json", status));
        const Outcome<void> outcome = run(m_store->createOrganization(u"New team"_s));
        QCOMPARE(failureOf(outcome), sentence);
        // A failed write neither refreshes nor reports through lastError.
        QCOMPARE(m_team->calledFunctions(), QStringList { u"create_organization"_s });
        QCOMPARE(errors.count(), 0);
        QCOMPARE(m_store->membership()->org_name, u"Analytical Engines"_s);
    }

    // The calls column counts how often the write itself reached the server, without the token
    // request. An empty sentence means that the write succeeded.
    void unauthorizedIsRefreshedOnceAndRepeatedOnce_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("expired token: refresh, same request again") << u"expired"_s << 2 << QString();
        QTest::newRow("second 401 is not repeated") << u"always"_s << 2 << u"JWT expired"_s;
        QTest::newRow("no new token: the first answer decides")
            << u"norefresh"_s << 1 << u"You don't have permission to do that."_s;
    }

    void unauthorizedIsRefreshedOnceAndRepeatedOnce()
    {
        QFETCH(QString, scenario);
        QFETCH(int, calls);
        QFETCH(QString, sentence);
        signIn();
        m_backend->expireAccessTokens(); // the backend no longer takes the stored token
        const QString path = FakeTeamBackend::rpcPath(u"set_organization_provider_key"_s);
        // Queued without once, so the repeated request is refused too. The message of that second
        // refusal becomes the sentence, and no third attempt follows.
        if (scenario == u"always"_s)
            m_backend->server()
                .on("POST", path)
                .reply(FakeHttpResponse::json(QJsonObject { { u"message"_s, u"JWT expired"_s } }, 401));
        if (scenario == u"norefresh"_s) {
            // The write is refused with an empty body, and the token request then fails with 503.
            // Without a new token a repeat would be pointless, so the first answer stands and its
            // status supplies the sentence.
            m_backend->server().on("POST", path).once().reply(FakeHttpResponse::empty(401));
            m_backend->server().on("POST", u"/auth/v1/token"_s).once().reply(FakeHttpResponse::empty(503));
        }
        const Outcome<void> outcome = run(m_store->setProviderKey(u"Anthropic"_s, u"  sk-new  "_s));
        QCOMPARE(failureOf(outcome), sentence);
        const QList<RecordedRequest> sent = m_team->calls(u"set_organization_provider_key"_s);
        QCOMPARE(sent.size(), calls);
        if (calls == 2) {
            // The repeat must carry the same parameters under a different token. The token count
            // of 1 shows that a second refusal does not set off another refresh.
            QCOMPARE(sent.at(1).body, sent.at(0).body);
            QVERIFY(sent.at(1).header("authorization") != sent.at(0).header("authorization"));
            QCOMPARE(m_backend->count(u"/auth/v1/token"_s, u"refresh_token"_s), 1);
        }
        if (scenario == u"expired"_s) {
            QCOMPARE(m_store->configuredProviderNames(), QStringList { u"anthropic"_s });
            // The surrounding spaces are gone: "  sk-new  " was passed in and "sk-new" is saved.
            QCOMPARE(teamKey(u"anthropic"_s), std::optional<QString>(u"sk-new"_s));
        }
    }

    void writesSendTheirParametersAndRefresh_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("function");
        QTest::addColumn<QByteArray>("parameters");
        QTest::addColumn<QString>("result");

        // The team name goes out with its spaces untouched, unlike the provider key, which is
        // trimmed.
        QTest::newRow("create") << u"create"_s << u"create_organization"_s << QByteArray(R"({"p_name":" Team  "})")
                                << QString();
        QTest::newRow("invite gives the code")
            << u"invite"_s << u"invite_to_organization"_s
            << QByteArray(R"({"p_email":"b@example.com","p_role":"admin"})") << u"invite-1"_s;
        QTest::newRow("accept") << u"accept"_s << u"accept_organization_invite"_s
                                << QByteArray(R"({"p_token":"invite-0"})") << QString();
        QTest::newRow("remove") << u"remove"_s << u"remove_organization_member"_s
                                << QByteArray(R"({"p_user_id":"user-2"})") << QString();
        QTest::newRow("revoke") << u"revoke"_s << u"revoke_organization_invite"_s
                                << QByteArray(R"({"p_token":"invite-0"})") << QString();
        QTest::newRow("key trimmed, provider lower case")
            << u"key"_s << u"set_organization_provider_key"_s << QByteArray(R"({"p_key":"sk-x","p_provider":"openai"})")
            << QString();
        // Clearing is sent as an explicit null, and the parameter is not left out. A key of blanks
        // trims to nothing and is treated like no key at all.
        QTest::newRow("blank key clears") << u"blankKey"_s << u"set_organization_provider_key"_s
                                          << QByteArray(R"({"p_key":null,"p_provider":"anthropic"})") << QString();
        QTest::newRow("no key clears") << u"noKey"_s << u"set_organization_provider_key"_s
                                       << QByteArray(R"({"p_key":null,"p_provider":"anthropic"})") << QString();
    }

    void writesSendTheirParametersAndRefresh()
    {
        QFETCH(QString, operation);
        QFETCH(QString, function);
        QFETCH(QByteArray, parameters);
        QFETCH(QString, result);
        signIn();

        QString code;
        // Starts as a success because the invite branch yields a different type and leaves this
        // untouched; the common check below then passes for it as well.
        Outcome<void> done = Outcome<void>::success();
        if (operation == u"create"_s)
            done = run(m_store->createOrganization(u" Team  "_s));
        else if (operation == u"invite"_s) {
            const Outcome<QString> invited = run(m_store->invite(u"b@example.com"_s, OrganizationStore::Role::admin));
            QVERIFY2(invited.has_value(), qPrintable(failureOf(invited)));
            code = *invited;
        } else if (operation == u"accept"_s)
            done = run(m_store->acceptInvite(u"invite-0"_s));
        else if (operation == u"remove"_s)
            done = run(m_store->removeMember(u"user-2"_s));
        else if (operation == u"revoke"_s)
            done = run(m_store->revokeInvite(u"invite-0"_s));
        else if (operation == u"key"_s)
            done = run(m_store->setProviderKey(u"OpenAI"_s, u" sk-x\n"_s));
        else if (operation == u"blankKey"_s)
            done = run(m_store->setProviderKey(u"Anthropic"_s, u"   "_s));
        else
            done = run(m_store->setProviderKey(u"Anthropic"_s, std::nullopt));
        QVERIFY2(done.has_value(), qPrintable(failureOf(done)));
        QCOMPARE(code, result);

        const QStringList called = m_team->calledFunctions();
        // The write has to come before the reads that follow it, or they would publish the state
        // from before the change.
        QCOMPARE(called.first(), function);
        // Compared as parsed JSON, so the order of the fields and the spacing do not matter.
        QCOMPARE(m_team->calls(function).first().json(), QJsonDocument::fromJson(parameters));
        // The write ends with a full refresh, whose results are published before it returns.
        QCOMPARE(called.mid(1, 2), (QStringList { u"my_organization"_s, u"organization_provider_keys"_s }));
        // The input " sk-x\n" with a capitalised provider ends up trimmed under the lower-case
        // name, so the key has made the whole way through the write and the refresh into the
        // keyring.
        if (operation == u"key"_s)
            QCOMPARE(teamKey(u"openai"_s), std::optional<QString>(u"sk-x"_s));
        if (operation == u"blankKey"_s || operation == u"noKey"_s) {
            QCOMPARE(teamKey(u"anthropic"_s), std::nullopt);
            QVERIFY(m_store->configuredProviders().isEmpty());
        }
        // Two members were seeded and one was removed, so the published list already shows the
        // result when the write returns.
        if (operation == u"remove"_s)
            QCOMPARE(m_store->members().size(), 1);
        if (operation == u"revoke"_s)
            QVERIFY(m_store->invites().isEmpty());
    }

    // The status is 200, so the invite itself went through. An answer that is not a JSON string
    // costs the caller the code but is not reported as a failure.
    void inviteAnswerThatIsNoStringGivesAnEmptyCode_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("object") << QByteArray("{}");
        QTest::newRow("not JSON") << QByteArray("ok");
        QTest::newRow("number") << QByteArray("42");
    }

    void inviteAnswerThatIsNoStringGivesAnEmptyCode()
    {
        QFETCH(QByteArray, body);
        signIn();
        m_backend->server()
            .on("POST", FakeTeamBackend::rpcPath(u"invite_to_organization"_s))
            .once()
            .reply(FakeHttpResponse::bytes(body, "application/json", 200));
        const Outcome<QString> invited = run(m_store->invite(u"b@example.com"_s, OrganizationStore::Role::member));
        QVERIFY(invited.has_value());
        QCOMPARE(*invited, QString());
        // The refresh takes place even when the code could not be read, so the new invite can
        // still appear in the store's list.
        QVERIFY(m_team->calledFunctions().contains(u"my_organization"_s));
    }

    void rolesAndRecords()
    {
        QCOMPARE(OrganizationStore::roleFromRawValue(u"admin"_s), std::optional(OrganizationStore::Role::admin));
        QCOMPARE(OrganizationStore::roleFromRawValue(u"Admin"_s), std::nullopt);
        QCOMPARE(OrganizationStore::rawValue(OrganizationStore::Role::owner), u"owner"_s);
        // A single bad row makes the whole decode throw, and no shortened list is returned. This
        // is what lets a refresh keep its earlier data as a unit.
        QVERIFY_THROWS_EXCEPTION(
            JsonDecodeError, (void)OrganizationRecords::decodeMembers(R"([{"user_id":"u","role":null}])"));
        QVERIFY_THROWS_EXCEPTION(
            JsonDecodeError, (void)OrganizationRecords::decodeInvites(R"([{"token":"t","role":"m"}])"));
        // One row without the enclosing array is refused as well.
        QVERIFY_THROWS_EXCEPTION(JsonDecodeError, (void)OrganizationRecords::decodeKeyRows(R"({"provider":"x"})"));
        const auto members = OrganizationRecords::decodeMembers(R"([{"user_id":"u","role":"member","email":null}])");
        // The optional is tested before its size is read. Email may be null and is then an empty
        // optional, while a null role throws as shown above.
        QVERIFY(members && members->size() == 1);
        QCOMPARE(members->first().email, std::nullopt);
        // A null document gives an empty optional, not an empty list, which keeps no answer apart
        // from an answer without rows.
        QCOMPARE(OrganizationRecords::decodeInvites("null"), std::nullopt);
    }
};

// The cases need an event loop for HTTP and coroutines but no display, so a QCoreApplication is
// enough. The include below brings in the moc output for the class defined here.
QTEST_GUILESS_MAIN(OrganizationStoreTest)
#include "organizationstoretest.moc"
