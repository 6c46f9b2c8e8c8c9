// The browser sign-in attempt of the account (its one-at-a-time rule, its messages, a cancelled
// attempt that ends late) and the enabled-provider list, with the browser flow scripted.
// test-timeout: 120
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include "account/AuthError.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using KeyringTesting::PrivateKeyring;

namespace {

// What the scripted browser flow ends with, after 10 s on the manual clock.
struct Script {
    QString outcome = u"session"_s; // "session", "no-session", "garbage", "described", "plain-error"
    bool honoursCancel = true;
    int calls = 0;
    QStringList keys;
};

} // namespace

class AuthBrowserSignInTest : public QObject {
    Q_OBJECT

private:
    PrivateKeyring m_keyring;
    AccountTestFixture m_account;
    std::shared_ptr<Script> m_script;

    void makeManager(const QString &publishableKey)
    {
        m_script = std::make_shared<Script>();
        AuthManager::Services services;
        services.clock = m_account.clock.get();
        services.publishableKey = publishableKey;
        FakeAccountBackend *backend = m_account.backend.get();
        Clock *clock = m_account.clock.get();
        services.signInWithGoogle = [script = m_script, backend, clock](
                                        QUrl, QString key, std::stop_token token) -> QCoro::Task<QByteArray> {
            ++script->calls;
            script->keys.append(key);
            // Named first: g++ 12 destroys a non-trivial temporary inside a co_await expression twice.
            const std::stop_token waitToken = script->honoursCancel ? token : std::stop_token();
            auto sleeping = clock->sleep(10s, waitToken);
            co_await sleeping;
            if (script->outcome == u"session"_s) {
                const QString id = backend->addUser(u"gia@example.com"_s, u"unused"_s, u"Gia"_s);
                co_return QJsonDocument(backend->issueSession(id)).toJson();
            }
            if (script->outcome == u"no-session"_s)
                co_return QByteArray(R"({"access_token":""})");
            if (script->outcome == u"garbage"_s)
                co_return QByteArray("<html>");
            if (script->outcome == u"described"_s)
                throw AuthError::message(u"Google sign-in was cancelled."_s);
            throw std::runtime_error("");
        };
        services.fetchEnabledProviders = [](QUrl, QString) -> QCoro::Task<QSet<SupabaseOAuth::Provider>> {
            co_return QSet<SupabaseOAuth::Provider> { SupabaseOAuth::Provider::google };
        };
        m_account.auth = std::make_unique<AuthManager>(std::move(services));
    }

    AuthManager &auth() { return *m_account.auth; }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void init()
    {
        QVERIFY(m_account.start());
        makeManager(FakeAccountBackend::publishableKey());
    }

    void cleanup() { m_account.stop(); }

    void attemptOutcome_data()
    {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("error");
        const QString unreachable = u"Couldn't reach the server. Check your connection and try again."_s;
        QTest::newRow("session") << u"session"_s << true << QString();
        QTest::newRow("answer without a session")
            << u"no-session"_s << false << u"Google sign-in didn't return a session. Try again."_s;
        QTest::newRow("unreadable answer") << u"garbage"_s << false << unreachable;
        QTest::newRow("failure with a sentence") << u"described"_s << false << u"Google sign-in was cancelled."_s;
        QTest::newRow("failure without a sentence") << u"plain-error"_s << false << QString();
    }

    void attemptOutcome()
    {
        QFETCH(QString, outcome);
        QFETCH(bool, signedIn);
        QFETCH(QString, error);
        m_script->outcome = outcome;
        auth().signInWithGoogle();
        auth().signInWithGoogle(); // ignored while the first runs
        QCOMPARE(m_script->calls, 1);
        QCOMPARE(m_script->keys, QStringList { FakeAccountBackend::publishableKey() });
        QCOMPARE(auth().oauthProviderName(), u"google"_s);

        m_account.clock->advance(10s);
        QTRY_COMPARE(auth().oauthProviderName(), QString());
        QCOMPARE(auth().isAuthenticated(), signedIn);
        QCOMPARE(auth().errorMessage(), error);
        if (signedIn) {
            QCOMPARE(auth().email(), u"gia@example.com"_s);
            QTRY_COMPARE(m_account.backend->count(u"/rest/v1/profiles"_s), 2);
        }
        // A finished attempt lets the next one start.
        auth().signInWithGoogle();
        QCOMPARE(m_script->calls, 2);
    }

    void cancelledAttemptEndingLateChangesNothing()
    {
        m_script->outcome = u"described"_s;
        m_script->honoursCancel = false;
        auth().signInWithGoogle();
        auth().cancelGoogleSignIn();
        QCOMPARE(auth().oauthProviderName(), QString());
        m_account.clock->advance(5s);
        auth().signInWithGoogle(); // a new attempt, 5 s behind the first
        QCOMPARE(m_script->calls, 2);

        m_account.clock->advance(5s); // the first attempt fails now
        QTest::qWait(0);
        QCOMPARE(auth().errorMessage(), QString());
        QCOMPARE(auth().oauthProviderName(), u"google"_s);

        m_account.clock->advance(5s); // the second one fails as the current attempt
        QTRY_COMPARE(auth().errorMessage(), u"Google sign-in was cancelled."_s);
        QCOMPARE(auth().oauthProviderName(), QString());
    }

    void providers()
    {
        QCoro::waitFor(auth().loadOAuthProviders());
        QCOMPARE(auth().enabledOAuthProviderNames(), QStringList { u"google"_s });
        QVERIFY(auth().isBackendConfigured());

        // A build without a publishable key offers no sign-in and asks nothing.
        makeManager(u"placeholder-publishable-key"_s);
        QVERIFY(!auth().isBackendConfigured());
        QCoro::waitFor(auth().loadOAuthProviders());
        QCOMPARE(auth().enabledOAuthProviderNames(), QStringList());
    }
};

QTEST_GUILESS_MAIN(AuthBrowserSignInTest)
#include "authbrowsersignintest.moc"
