// E-mail sign-up, the six-digit code step and password sign-in against the fake backend.
// test-timeout: 180
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

namespace {

const QueryItems passwordGrant { { u"grant_type"_s, u"password"_s } };
const QString couldNotReach = u"Couldn't reach the server. Check your connection and try again."_s;

} // namespace

class AuthEmailTest : public QObject {
    Q_OBJECT

private:
    PrivateKeyring m_keyring;
    AccountTestFixture m_account;

    AuthManager &auth() { return *m_account.auth; }
    FakeAccountBackend &backend() { return *m_account.backend; }
    int requestCount() { return int(backend().server().requests().size()); }

    void signUp(const QString &email, const QString &password, const std::optional<QString> &name)
    {
        QCoro::waitFor(auth().submitCredentials(u"signup"_s, {}, email, password, name));
    }
    void signIn(const QString &email, const QString &password)
    {
        QCoro::waitFor(auth().submitCredentials(u"token"_s, passwordGrant, email, password, std::nullopt));
    }
    // Leaves the form with a code mailed to "ada@example.com".
    void enterCodeStep()
    {
        signUp(u"ada@example.com"_s, u"secret1"_s, u"Ada"_s);
        QVERIFY(auth().awaitingOTP());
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

    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("name"); // "<none>": none
        QTest::addColumn<QString>("error");
        const QString invalidEmail = u"Enter a valid email address."_s;
        QTest::newRow("empty e-mail") << u"token"_s << u"  \n"_s << u"secret1"_s << u"<none>"_s << invalidEmail;
        QTest::newRow("no @") << u"signup"_s << u"ada.example.com"_s << u"secret1"_s << u"Ada"_s << invalidEmail;
        QTest::newRow("five-character password") << u"token"_s << u"ada@example.com"_s << u"12345"_s << u"<none>"_s
                                                 << u"Password must be at least 6 characters."_s;
        QTest::newRow("e-mail checked before password")
            << u"token"_s << u"ada"_s << u"1"_s << u"<none>"_s << invalidEmail;
        QTest::newRow("sign-up with a blank name")
            << u"signup"_s << u"ada@example.com"_s << u"secret1"_s << u" \t"_s << u"Enter your name."_s;
        QTest::newRow("sign-up without a name")
            << u"signup"_s << u"ada@example.com"_s << u"secret1"_s << u"<none>"_s << u"Enter your name."_s;
    }

    void refusedBeforeSending()
    {
        QFETCH(QString, path);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, name);
        QFETCH(QString, error);
        QSignalSpy loading(&auth(), &AuthManager::isLoadingChanged);
        QCoro::waitFor(auth().submitCredentials(path, path == u"token"_s ? passwordGrant : QueryItems {}, email,
            password, name == u"<none>"_s ? std::nullopt : std::optional<QString>(name)));
        QCOMPARE(auth().errorMessage(), error);
        QCOMPARE(loading.count(), 0);
        QCOMPARE(requestCount(), 0);
        QVERIFY(!auth().awaitingOTP());
    }

    void signUpMailsACodeAndTheCodeSignsIn()
    {
        signUp(u"  Ada@Example.COM \n"_s, u" 12 45"_s, u"  Ada Lovelace "_s);
        const QJsonObject sent = backend().server().lastRequest().json().object();
        QCOMPARE(sent.value(u"email"_s).toString(), u"ada@example.com"_s);
        QCOMPARE(sent.value(u"password"_s).toString(), u" 12 45"_s);
        const QJsonObject data = sent.value(u"data"_s).toObject();
        QCOMPARE(data.value(u"full_name"_s).toString(), u"Ada Lovelace"_s);
        QCOMPARE(data.value(u"display_name"_s).toString(), u"Ada Lovelace"_s);

        QVERIFY(auth().awaitingOTP());
        QVERIFY(!auth().isAuthenticated());
        QVERIFY(!auth().isLoading());
        QCOMPARE(auth().pendingEmail(), u"ada@example.com"_s);
        QCOMPARE(auth().infoMessage(),
            u"We sent a 6-digit code to ada@example.com. It can take a minute \u2014 check your spam or junk folder if you don't see it."_s);

        QCoro::waitFor(auth().verifyEmailCode(u" 123456\n"_s));
        const RecordedRequest verify = backend().server().requests().at(1);
        QCOMPARE(verify.path, u"/auth/v1/verify"_s);
        QCOMPARE(verify.json().object(),
            (QJsonObject { { u"type"_s, u"signup"_s }, { u"email"_s, u"ada@example.com"_s }, { u"token"_s, u"123456"_s } }));
        QVERIFY(auth().isAuthenticated());
        QVERIFY(!auth().awaitingOTP());
        QVERIFY(!auth().isLoading());
        QCOMPARE(auth().pendingEmail(), u"ada@example.com"_s);
        QCOMPARE(auth().email(), u"ada@example.com"_s);
        QCOMPARE(auth().displayName(), u"Ada Lovelace"_s);
        QCOMPARE(auth().errorMessage(), QString());
        // The profile steps ran: the row was written, then read back.
        QCOMPARE(backend().count(u"/rest/v1/profiles"_s), 2);
        QCOMPARE(backend().profiles.value(AccountTestFixture::stored()->userId).value(u"full_name"_s).toString(),
            u"Ada Lovelace"_s);
    }

    void signUpWithoutConfirmationSignsInAtOnce()
    {
        backend().requireConfirmation = false;
        signUp(u"bo@example.com"_s, u"secret1"_s, u"Bo"_s);
        QVERIFY(auth().isAuthenticated());
        QVERIFY(!auth().awaitingOTP());
        QCOMPARE(auth().displayName(), u"Bo"_s);
    }

    void codeChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("sent");
        QTest::newRow("five digits") << u"12345"_s << false;
        QTest::newRow("seven digits") << u"1234567"_s << false;
        QTest::newRow("a letter among six") << u"12a456"_s << false;
        QTest::newRow("blank") << u"   "_s << false;
        QTest::newRow("Arabic-Indic digits are numbers") << u"\u0661\u0662\u0663\u0664\u0665\u0666"_s << true;
        QTest::newRow("wrong six digits") << u"654321"_s << true;
    }

    void codeChecks()
    {
        QFETCH(QString, code);
        QFETCH(bool, sent);
        enterCodeStep();
        const int before = requestCount();
        QCoro::waitFor(auth().verifyEmailCode(code));
        QCOMPARE(requestCount(), before + (sent ? 1 : 0));
        QCOMPARE(auth().errorMessage(), sent ? u"Token has expired or is invalid"_s : u"Enter the 6-digit code from your email."_s);
        QVERIFY(auth().awaitingOTP());
        QVERIFY(!auth().isAuthenticated());
        QVERIFY(!auth().isLoading());
    }

    void verifyAnswerWithoutSession()
    {
        enterCodeStep();
        backend().server().on("POST", u"/auth/v1/verify"_s).once().reply(FakeHttpResponse::json(R"({"user":{}})"));
        QCoro::waitFor(auth().verifyEmailCode(u"123456"_s));
        QCOMPARE(auth().errorMessage(), u"That code didn't work. Request a new one and try again."_s);
        QVERIFY(auth().awaitingOTP());
    }

    void withoutCodeStepNothingHappens()
    {
        QCoro::waitFor(auth().verifyEmailCode(u"123456"_s));
        QCoro::waitFor(auth().resendVerificationCode());
        QCOMPARE(requestCount(), 0);
        QCOMPARE(auth().errorMessage(), QString());
        QCOMPARE(auth().infoMessage(), QString());
    }

    void resendAndLeaveTheCodeStep()
    {
        enterCodeStep();
        QCoro::waitFor(auth().resendVerificationCode());
        const RecordedRequest resend = backend().server().lastRequest();
        QCOMPARE(resend.path, u"/auth/v1/resend"_s);
        QCOMPARE(resend.json().object(), (QJsonObject { { u"type"_s, u"signup"_s }, { u"email"_s, u"ada@example.com"_s } }));
        QCOMPARE(auth().infoMessage(),
            u"Sent a new code to ada@example.com. Check your spam or junk folder if it doesn't arrive."_s);

        auth().cancelEmailVerification();
        QVERIFY(!auth().awaitingOTP());
        QCOMPARE(auth().pendingEmail(), QString());
        QCOMPARE(auth().infoMessage(), QString());
    }

    void unconfirmedSignInEntersTheCodeStep_data()
    {
        QTest::addColumn<bool>("resendFails");
        QTest::newRow("new code mailed") << false;
        QTest::newRow("new code refused") << true;
    }

    void unconfirmedSignInEntersTheCodeStep()
    {
        QFETCH(bool, resendFails);
        backend().addUser(u"cy@example.com"_s, u"secret1"_s, u"Cy"_s, false);
        if (resendFails)
            backend().server().on("POST", u"/auth/v1/resend"_s).once().reply(FakeHttpResponse::json(
                R"({"msg":"for security purposes, you can only request this once every 60 seconds"})", 429));
        signIn(u"CY@example.com "_s, u"secret1"_s);
        QVERIFY(auth().awaitingOTP());
        QCOMPARE(auth().pendingEmail(), u"cy@example.com"_s);
        QCOMPARE(backend().count(u"/auth/v1/resend"_s), 1);
        QVERIFY(!auth().isLoading());
        QVERIFY(!auth().isAuthenticated());
        if (resendFails) {
            QCOMPARE(auth().errorMessage(), u"For security purposes, you can only request this once every 60 seconds"_s);
            QCOMPARE(auth().infoMessage(), QString());
        } else {
            QCOMPARE(auth().errorMessage(), QString());
            QCOMPARE(auth().infoMessage(), u"Verify your email to finish signing in. We sent a 6-digit code to cy@example.com."_s);
        }
    }

    void signInOutcomes_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("script"); // "", "down", "no-session", "not-http-json"
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("info");
        QTest::newRow("right password") << u"secret1"_s << QString() << true << QString() << QString();
        QTest::newRow("wrong password") << u"secret2"_s << QString() << false << u"That email or password isn't right."_s
                                        << QString();
        QTest::newRow("server unreachable") << u"secret1"_s << u"down"_s << false << couldNotReach << QString();
        QTest::newRow("unreadable answer") << u"secret1"_s << u"garbage"_s << false << couldNotReach << QString();
        QTest::newRow("answer without a session") << u"secret1"_s << u"no-session"_s << false << QString()
                                                  << u"Confirmation email sent. Check your inbox, then sign in."_s;
    }

    void signInOutcomes()
    {
        QFETCH(QString, password);
        QFETCH(QString, script);
        QFETCH(bool, signedIn);
        QFETCH(QString, error);
        QFETCH(QString, info);
        backend().addUser(u"di@example.com"_s, u"secret1"_s, u"Di"_s);
        auto &server = backend().server();
        if (script == u"down"_s)
            server.stop();
        else if (script == u"garbage"_s)
            server.on("POST", u"/auth/v1/token"_s).once().reply(FakeHttpResponse::text("<html>ok</html>"));
        else if (script == u"no-session"_s)
            server.on("POST", u"/auth/v1/token"_s).once().reply(FakeHttpResponse::json(R"({"access_token":""})"));
        signIn(u"di@example.com"_s, password);
        QCOMPARE(auth().isAuthenticated(), signedIn);
        QCOMPARE(auth().errorMessage(), error);
        QCOMPARE(auth().infoMessage(), info);
        QVERIFY(!auth().isLoading());
        QVERIFY(!auth().awaitingOTP());
        if (signedIn) {
            QCOMPARE(auth().email(), u"di@example.com"_s);
            QCOMPARE(auth().displayName(), u"Di"_s);
            QVERIFY(!server.requests().first().json().object().contains(u"data"_s));
        }
    }

    void alreadyRegistered()
    {
        backend().addUser(u"ed@example.com"_s, u"secret1"_s);
        signUp(u"ed@example.com"_s, u"secret1"_s, u"Ed"_s);
        QCOMPARE(auth().errorMessage(), u"That email already has an account. Try signing in."_s);
        QVERIFY(!auth().awaitingOTP());
    }
};

QTEST_GUILESS_MAIN(AuthEmailTest)
#include "authemailtest.moc"
