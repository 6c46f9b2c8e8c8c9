// The profile row, feedback and account deletion of the signed-in user against the fake backend.
// test-timeout: 180
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include "base/EventBus.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

class AuthProfileTest : public QObject {
    Q_OBJECT

private:
    PrivateKeyring m_keyring;
    AccountTestFixture m_account;

    AuthManager &auth() { return *m_account.auth; }
    FakeAccountBackend &backend() { return *m_account.backend; }
    FakeHttpServer &server() { return m_account.backend->server(); }
    QList<RecordedRequest> requestsTo(const QString &path)
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : server().requests())
            if (request.path == path)
                found.append(request);
        return found;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void init() { QVERIFY(m_account.start()); }
    void cleanup() { m_account.stop(); }

    void upsertWritesTheRow_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("with a name") << u"Ada"_s;
        QTest::newRow("without a name") << QString();
    }

    void upsertWritesTheRow()
    {
        QFETCH(QString, name);
        const QString id = m_account.signIn(3600, u"ada@example.com"_s, name);
        QCoro::waitFor(auth().upsertProfile());
        const RecordedRequest upsert = server().lastRequest();
        QCOMPARE(upsert.method, "POST");
        QCOMPARE(upsert.path, u"/rest/v1/profiles"_s);
        QCOMPARE(upsert.header("apikey"), FakeAccountBackend::publishableKey().toUtf8());
        QCOMPARE(upsert.header("authorization"), "Bearer " + AccountTestFixture::stored()->accessToken.toUtf8());
        QCOMPARE(upsert.header("prefer"), "resolution=merge-duplicates");
        QCOMPARE(upsert.header("content-type"), "application/json");
        QJsonObject row { { u"id"_s, id }, { u"email"_s, u"ada@example.com"_s }, { u"platform"_s, u"Linux"_s },
            { u"app_version"_s, u"2.3.4"_s }, { u"last_seen_at"_s, u"2025-01-01T09:00:00Z"_s } };
        if (!name.isEmpty())
            row.insert(u"full_name"_s, name);
        QCOMPARE(upsert.json().array(), QJsonArray { row });
    }

    void refreshProfile_data()
    {
        QTest::addColumn<QString>("answer"); // "row", "empty", "500"
        QTest::addColumn<QJsonValue>("fullName");
        QTest::addColumn<QString>("displayName");
        QTest::newRow("new name") << u"row"_s << QJsonValue(u"Ada Lovelace"_s) << u"Ada Lovelace"_s;
        QTest::newRow("same name") << u"row"_s << QJsonValue(u"Ada"_s) << u"Ada"_s;
        QTest::newRow("empty name") << u"row"_s << QJsonValue(u""_s) << u"Ada"_s;
        QTest::newRow("null name") << u"row"_s << QJsonValue() << u"Ada"_s;
        QTest::newRow("no row") << u"empty"_s << QJsonValue(u"Other"_s) << u"Ada"_s;
        QTest::newRow("server error") << u"500"_s << QJsonValue(u"Other"_s) << u"Ada"_s;
    }

    void refreshProfile()
    {
        QFETCH(QString, answer);
        QFETCH(QJsonValue, fullName);
        QFETCH(QString, displayName);
        const QString id = m_account.signIn(3600);
        backend().profiles.insert(id, QJsonObject { { u"id"_s, id }, { u"full_name"_s, fullName } });
        if (answer == u"empty"_s)
            server().on("GET", u"/rest/v1/profiles"_s).once().reply(FakeHttpResponse::json(QJsonArray {}));
        if (answer == u"500"_s)
            server().on("GET", u"/rest/v1/profiles"_s).once().reply(FakeHttpResponse::json(R"([{"full_name":"Other"}])", 500));

        QCoro::waitFor(auth().refreshProfile());
        const RecordedRequest read = server().lastRequest();
        QCOMPARE(read.method, "GET");
        QCOMPARE(read.query.queryItemValue(u"id"_s), u"eq."_s + id);
        QCOMPARE(read.query.queryItemValue(u"select"_s, QUrl::FullyDecoded), u"full_name,access_revoked"_s);
        QCOMPARE(read.header("accept"), "application/json");
        QCOMPARE(auth().displayName(), displayName);
        QCOMPARE(AccountTestFixture::stored()->displayName, std::optional<QString>(displayName));
        QVERIFY(auth().isAuthenticated());
    }

    void revokedAccessSignsOut()
    {
        const QString id = m_account.signIn(3600);
        KeychainStore::syncOrganizationKeys({ { u"openai"_s, u"team-key"_s } });
        backend().profiles.insert(id, QJsonObject { { u"id"_s, id }, { u"access_revoked"_s, true } });
        QList<bool> signedInWhenPosted;
        const auto connection = connect(&EventBus::shared(), &EventBus::posted, this,
            [&](const QString &name) {
                if (name == u"pravel.accessRevoked"_s)
                    signedInWhenPosted.append(auth().isAuthenticated());
            });
        QCoro::waitFor(auth().refreshProfile());
        disconnect(connection);
        QCOMPARE(signedInWhenPosted, QList<bool> { false });
        QVERIFY(!AccountTestFixture::stored());
        QCOMPARE(auth().errorMessage(), u"Your access has been revoked. Contact support if you believe this is a mistake."_s);
        QVERIFY(!KeychainStore::readData(KeychainStore::organizationKeyItem(u"openai"_s)));
    }

    void feedback_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("email"); // "<none>": none
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("stored");
        QTest::newRow("issue with an address") << true << u"  It broke\n"_s << u" me@example.com "_s << 201 << true;
        QTest::newRow("blank address is left out") << true << u"It broke"_s << u"   "_s << 201 << true;
        QTest::newRow("no address") << true << u"It broke"_s << u"<none>"_s << 204 << true;
        QTest::newRow("blank message") << true << u"  \n\t "_s << u"<none>"_s << 201 << false;
        QTest::newRow("signed out") << false << u"It broke"_s << u"<none>"_s << 201 << false;
        QTest::newRow("refused") << true << u"It broke"_s << u"<none>"_s << 400 << false;
    }

    void feedback()
    {
        QFETCH(bool, signedIn);
        QFETCH(QString, message);
        QFETCH(QString, email);
        QFETCH(int, status);
        QFETCH(bool, stored);
        const QString id = signedIn ? m_account.signIn(3600) : QString();
        if (status != 201)
            server().on("POST", u"/rest/v1/feedback"_s).once().reply(FakeHttpResponse::empty(status));
        const bool result = QCoro::waitFor(auth().submitFeedback(AuthManager::FeedbackKind::issue, message,
            email == u"<none>"_s ? std::nullopt : std::optional<QString>(email)));
        QCOMPARE(result, stored);
        const QList<RecordedRequest> sent = requestsTo(u"/rest/v1/feedback"_s);
        const bool wellFormed = signedIn && !message.trimmed().isEmpty();
        QCOMPARE(sent.size(), wellFormed ? 1 : 0);
        if (!wellFormed)
            return;
        QCOMPARE(sent.first().header("prefer"), "return=minimal");
        QJsonObject row { { u"user_id"_s, id }, { u"kind"_s, u"issue"_s }, { u"message"_s, u"It broke"_s },
            { u"platform"_s, u"Linux"_s }, { u"app_version"_s, u"2.3.4"_s } };
        if (email.trimmed() != u""_s && email != u"<none>"_s)
            row.insert(u"email"_s, email.trimmed());
        QCOMPARE(sent.first().json().array(), QJsonArray { row });
    }

    // A 401 asks for a refreshed token once and repeats the same request once.
    void deleteAccount_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("result"); // empty: deleted
        const QString failed401 = u"Deleting your account failed (401). Nothing was deleted. Try again, or contact support."_s;
        QTest::newRow("deleted") << u"ok"_s << 1 << QString();
        QTest::newRow("expired token, refreshed, deleted") << u"expired"_s << 2 << QString();
        QTest::newRow("401 twice") << u"401-twice"_s << 2 << failed401;
        QTest::newRow("401, refresh rejected") << u"401-norefresh"_s << 1 << failed401;
        QTest::newRow("401 with detail, refresh rejected") << u"401-detail"_s << 1 << u"Your session ended."_s;
        QTest::newRow("500 with detail") << u"500-detail"_s << 1 << u"Try again in an hour."_s;
        QTest::newRow("500 with empty detail")
            << u"500-blank"_s << 1 << u"Deleting your account failed (500). Nothing was deleted. Try again, or contact support."_s;
        QTest::newRow("connection lost") << u"drop"_s << 1
                                         << u"Couldn't reach Quorvel's servers, so nothing was deleted. Check your connection and try again."_s;
    }

    void deleteAccount()
    {
        QFETCH(QString, script);
        QFETCH(int, requests);
        QFETCH(QString, result);
        const QString id = m_account.signIn(3600);
        const QString firstToken = AccountTestFixture::stored()->accessToken;
        auto &route = server().on("POST", u"/functions/v1/delete-account"_s).once();
        const auto unauthorized = FakeHttpResponse::json(R"({"message":"Invalid JWT"})", 401);
        const auto rejectRefresh = [this] {
            server().on("POST", u"/auth/v1/token"_s).once().reply(FakeHttpResponse::json(R"({"error":"invalid_grant"})", 400));
        };
        if (script == u"expired"_s)
            backend().expireAccessTokens();
        else if (script == u"401-twice"_s)
            route.reply(unauthorized).reply(unauthorized);
        else if (script == u"401-norefresh"_s) {
            route.reply(unauthorized);
            rejectRefresh();
        } else if (script == u"401-detail"_s) {
            route.reply(FakeHttpResponse::json(R"({"error":"unauthorized","detail":"Your session ended."})", 401));
            rejectRefresh();
        } else if (script == u"500-detail"_s)
            route.reply(FakeHttpResponse::json(R"({"error":"busy","detail":"Try again in an hour."})", 500));
        else if (script == u"500-blank"_s)
            route.reply(FakeHttpResponse::json(R"({"error":"busy","detail":""})", 500));
        else if (script == u"drop"_s)
            route.reply(FakeHttpResponse::json(R"({"ok":true,"padding":"xxxxxxxxxxxxxxxx"})").withDropAfterBytes(4));

        const std::optional<QString> answer = QCoro::waitFor(auth().deleteAccount());
        QCOMPARE(answer.value_or(QString()), result);
        const QList<RecordedRequest> sent = requestsTo(u"/functions/v1/delete-account"_s);
        QCOMPARE(sent.size(), requests);
        QCOMPARE(sent.first().body, "{}");
        QCOMPARE(sent.first().header("authorization"), "Bearer " + firstToken.toUtf8());
        if (requests == 2) {
            QCOMPARE(sent.at(1).body, sent.first().body);
            QVERIFY(sent.at(1).header("authorization") != sent.first().header("authorization"));
            QCOMPARE(backend().count(u"/auth/v1/token"_s, u"refresh_token"_s), 1);
        }
        QCOMPARE(backend().deletedUsers.contains(id), result.isEmpty());
    }

    void signedOutDeletionSendsNothing()
    {
        QCOMPARE(QCoro::waitFor(auth().deleteAccount()), std::optional<QString>(u"Sign in again before deleting your account."_s));
        QCOMPARE(server().requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(AuthProfileTest)
#include "authprofiletest.moc"
