// The sign-in window's logic: when the credentials may be sent, the code cap, the derived texts,
// mode changes, key order, and the Google flow through a real AuthManager with fake services.
#include "account/AuthManager.h"
#include "account/AuthViewLogic.h"
#include "account/ui/AuthViewModel.h"
#include "base/async/ManualClock.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

#include <memory>
#include <stop_token>

using namespace Qt::StringLiterals;
using Field = AuthViewModel::Field;

namespace {

AuthViewModel::AccountState configuredAccountState()
{
    AuthViewModel::AccountState state;
    state.backendConfigured = true;
    return state;
}

} // namespace

class AuthViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void canSubmit_data()
    {
        QTest::addColumn<bool>("configured");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("oauth");
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("expected");

        const QString mail = u"a@b.co"_s;
        QTest::newRow("sign in, complete") << true << false << false << false << QString() << mail << u"pw"_s << true;
        QTest::newRow("e-mail of two spaces")
            << true << false << false << false << QString() << u"  "_s << u"pw"_s << false;
        QTest::newRow("e-mail of tabs") << true << false << false << false << QString() << u"\t \t"_s << u"pw"_s
                                        << false;
        QTest::newRow("password of spaces counts")
            << true << false << false << false << QString() << mail << u"   "_s << true;
        QTest::newRow("empty password") << true << false << false << false << QString() << mail << QString() << false;
        QTest::newRow("unconfigured backend")
            << false << false << false << false << QString() << mail << u"pw"_s << false;
        QTest::newRow("loading") << true << true << false << false << QString() << mail << u"pw"_s << false;
        QTest::newRow("browser sign-in running")
            << true << false << true << false << QString() << mail << u"pw"_s << false;
        QTest::newRow("create account, name of spaces")
            << true << false << false << true << u"   "_s << mail << u"pw"_s << false;
        QTest::newRow("sign in ignores a blank name")
            << true << false << false << false << u"   "_s << mail << u"pw"_s << true;
        QTest::newRow("create account, complete")
            << true << false << false << true << u" Maya "_s << mail << u"pw"_s << true;
    }
    void canSubmit()
    {
        QFETCH(bool, configured);
        QFETCH(bool, loading);
        QFETCH(bool, oauth);
        QFETCH(bool, creating);
        QFETCH(QString, name);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, expected);

        AuthViewModel model;
        AuthViewModel::AccountState state;
        state.backendConfigured = configured;
        state.isLoading = loading;
        state.oauthInProgress = oauth;
        model.setAccountState(state);
        model.chooseMode(creating);
        model.setName(name);
        model.setEmail(email);
        model.setPassword(password);
        QCOMPARE(model.canSubmit(), expected);
    }

    void codeIsCleaned_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("letters and a seventh digit") << u"12a34b56789"_s << u"123456"_s;
        QTest::newRow("pasted with a space") << u"123 456"_s << u"123456"_s;
        QTest::newRow("digits of another script") << u"١٢٣٤"_s << u"١٢٣٤"_s;
        QTest::newRow("no digits") << u"abc"_s << QString();
    }
    void codeIsCleaned()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        AuthViewModel model;
        model.setOtpCode(typed);
        QCOMPARE(model.otpCode(), stored);
    }

    void codeReadyAtExactlySixWhileIdle()
    {
        AuthViewModel model;
        auto state = configuredAccountState();
        state.awaitingOTP = true;
        model.setAccountState(state);
        model.setOtpCode(u"12345"_s);
        QVERIFY(!model.codeReady());
        model.setOtpCode(u"123456"_s);
        QVERIFY(model.codeReady());
        state.isLoading = true;
        model.setAccountState(state);
        QVERIFY(!model.codeReady());
    }

    void texts_data()
    {
        QTest::addColumn<bool>("awaiting");
        QTest::addColumn<bool>("creating");
        QTest::addColumn<QString>("headline");
        QTest::addColumn<QString>("subheadline");
        QTest::addColumn<QString>("primary");
        QTest::newRow("sign in") << false << false << u"Welcome back."_s
                                 << u"Sign in to return to your conversations and settings."_s << u"Sign in"_s;
        QTest::newRow("create account") << false << true << u"Make your computer askable."_s
                                        << u"Create an account, then try Quorvel over any app."_s
                                        << u"Create account"_s;
        QTest::newRow("code entry, whatever the mode")
            << true << true << u"One last check."_s << u"We sent a six-digit code to maya@example.com."_s
            << u"Create account"_s;
    }
    void texts()
    {
        QFETCH(bool, awaiting);
        QFETCH(bool, creating);
        AuthViewModel model;
        auto state = configuredAccountState();
        state.awaitingOTP = awaiting;
        state.pendingEmail = u"maya@example.com"_s;
        model.setAccountState(state);
        model.chooseMode(creating);
        QTEST(model.headline(), "headline");
        QTEST(model.subheadline(), "subheadline");
        QTEST(model.primaryTitle(), "primary");
    }

    void modeChangeClearsMessagesAndMovesFocus()
    {
        AuthViewModel model;
        auto state = configuredAccountState();
        state.errorMessage = u"Wrong password."_s;
        state.infoMessage = u"Code sent."_s;
        model.setAccountState(state);
        QSignalSpy modeChanges(&model, &AuthViewModel::isCreatingAccountChanged);

        QVERIFY(!model.chooseMode(false)); // already signing in
        QCOMPARE(modeChanges.size(), 0);
        QCOMPARE(model.errorMessage(), u"Wrong password."_s);

        QVERIFY(model.chooseMode(true));
        QCOMPARE(modeChanges.size(), 1);
        QVERIFY(model.errorMessage().isEmpty());
        QVERIFY(model.infoMessage().isEmpty());
        QCOMPARE(model.focusedField(), Field::name);

        QVERIFY(model.chooseMode(false));
        QCOMPARE(model.focusedField(), Field::email);
    }

    void returnKeyOrderAndChangeEmail()
    {
        AuthViewModel model;
        model.returnPressed(Field::name);
        QCOMPARE(model.focusedField(), Field::email);
        QCOMPARE(model.focusedFieldName(), u"email"_s);
        model.returnPressedIn(u"email"_s);
        QCOMPARE(model.focusedField(), Field::password);

        // Code entry: "Change email" empties the code and keeps what was typed.
        auto state = configuredAccountState();
        state.awaitingOTP = true;
        model.setAccountState(state);
        model.setEmail(u"maya@example.com"_s);
        model.setPassword(u"secret"_s);
        model.setOtpCode(u"123"_s);
        model.changeEmail();
        QVERIFY(!model.awaitingOTP());
        QCOMPARE(model.otpCode(), QString());
        QCOMPARE(model.email(), u"maya@example.com"_s);
        QCOMPARE(model.password(), u"secret"_s);
    }

    void googleSignInThroughTheManager()
    {
        AuthManager::Services services;
        services.publishableKey = u"configured-test-key"_s;
        services.fetchEnabledProviders = [](QUrl, QString) -> QCoro::Task<QSet<SupabaseOAuth::Provider>> {
            co_return QSet<SupabaseOAuth::Provider> { SupabaseOAuth::Provider::google };
        };
        bool stopped = false;
        ManualClock browserClock;
        services.signInWithGoogle
            = [&stopped, &browserClock](QUrl, QString, std::stop_token token) -> QCoro::Task<QByteArray> {
            // The user's browser never answers; only a cancellation ends the wait.
            try {
                co_await browserClock.sleep(std::chrono::hours(1), token);
            } catch (...) {
                stopped = true;
                throw;
            }
            co_return QByteArray();
        };
        AuthManager manager(services);
        AuthViewModel model;
        model.setManager(&manager);
        QVERIFY(model.backendConfigured());
        model.setEmail(u"a@b.co"_s);
        model.setPassword(u"pw"_s);
        model.setFocusedField(Field::email);

        model.contentShown();
        QTRY_VERIFY(model.googleEnabled());
        QVERIFY(model.canSubmit());

        model.startGoogleSignIn();
        QCOMPARE(model.focusedField(), Field::none);
        QTRY_VERIFY(model.oauthInProgress());
        QVERIFY(!model.canSubmit());

        model.cancelGoogleSignIn();
        QTRY_VERIFY(!model.oauthInProgress());
        QVERIFY(model.canSubmit());

        // Closing the window while the browser sign-in waits cancels it.
        model.startGoogleSignIn();
        QTRY_VERIFY(model.oauthInProgress());
        stopped = false;
        model.contentHidden();
        QTRY_VERIFY(!model.oauthInProgress());
        QTRY_VERIFY(stopped);
    }

    // The provider load belongs to the content: hiding it or destroying the view model ends the
    // view's task while the backend still answers; the manager takes the answer, the gone view
    // model is never touched (ASan would catch it).
    void providerLoadEndsWithTheContent()
    {
        ManualClock backend;
        int fetches = 0;
        AuthManager::Services services;
        services.publishableKey = u"configured-test-key"_s;
        services.fetchEnabledProviders
            = [&backend, &fetches](QUrl, QString) -> QCoro::Task<QSet<SupabaseOAuth::Provider>> {
            ++fetches;
            co_await backend.sleep(std::chrono::seconds(5));
            co_return QSet<SupabaseOAuth::Provider> { SupabaseOAuth::Provider::google };
        };
        AuthManager manager(services);

        AuthViewModel hidden;
        hidden.setManager(&manager);
        hidden.contentShown();
        QVERIFY(hidden.isLoadingProviders());
        hidden.contentHidden();
        QTRY_VERIFY(!hidden.isLoadingProviders());

        auto destroyed = std::make_unique<AuthViewModel>();
        destroyed->setManager(&manager);
        destroyed->contentShown();
        QVERIFY(destroyed->isLoadingProviders());
        // Shown again while loading: the earlier load of this showing is given up.
        destroyed->contentShown();
        QCOMPARE(fetches, 3);
        destroyed.reset();

        backend.advance(std::chrono::seconds(5));
        QTRY_VERIFY(manager.enabledOAuthProviders().contains(SupabaseOAuth::Provider::google));
        QCoreApplication::processEvents();
        QVERIFY(hidden.googleEnabled());
    }
};

QTEST_MAIN(AuthViewTest)
#include "authviewtest.moc"
