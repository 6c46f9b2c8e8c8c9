// The signed-in account: session, token hand-out and refresh, sign-in flows, profile and deletion.
#pragma once

#include "account/AccountBackend.h"
#include "account/AccountBackendRecords.h"
#include "account/KeychainStoreRecords.h"
#include "account/SupabaseOAuthProvider.h"
#include "base/async/Clock.h"
#include "base/async/TaskHandle.h"

#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QNetworkAccessManager;

/// @brief The one main-thread object that knows whether the user is signed in to the account backend.
///
/// The session lives only in the keyring item "supabase-session" and is read again by every operation;
/// the properties below are rebuilt from it. Every other part of the application asks
/// validAccessToken() before a signed-in request and refreshedAccessToken() once after an HTTP 401.
/// A refresh that fails without a definite rejection keeps the session (the next request retries);
/// concurrent refreshes share one request.
class AuthManager : public QObject {
    Q_OBJECT
    /// True while a session is stored and was accepted.
    Q_PROPERTY(bool isAuthenticated READ isAuthenticated NOTIFY isAuthenticatedChanged)
    /// The signed-in address; empty when signed out (it may outlive a rejected refresh).
    Q_PROPERTY(QString email READ email NOTIFY emailChanged)
    /// The account's name; empty when unknown.
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    /// True while an e-mail sign-in, sign-up, code or resend request runs.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    /// The error sentence of the sign-in window; empty for none.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY errorMessageChanged)
    /// The notice sentence of the sign-in window; empty for none.
    Q_PROPERTY(QString infoMessage READ infoMessage NOTIFY infoMessageChanged)
    /// Raw names of the browser sign-in providers the backend enabled ("google").
    Q_PROPERTY(QStringList enabledOAuthProviders READ enabledOAuthProviderNames NOTIFY enabledOAuthProvidersChanged)
    /// Raw name of the browser sign-in in progress; empty when none runs.
    Q_PROPERTY(QString oauthProvider READ oauthProviderName NOTIFY oauthProviderChanged)
    /// True while the window shows the six-digit code step.
    Q_PROPERTY(bool awaitingOTP READ awaitingOTP NOTIFY awaitingOTPChanged)
    /// The address the code was sent to; kept after a successful verification.
    Q_PROPERTY(QString pendingEmail READ pendingEmail NOTIFY pendingEmailChanged)
    /// False in a build without a publishable key: sign-in stays disabled.
    Q_PROPERTY(bool isBackendConfigured READ isBackendConfigured CONSTANT)

public:
    /// What a feedback message is about; the raw value is written into the row.
    enum class FeedbackKind { issue, feature };
    Q_ENUM(FeedbackKind)

    /// How a refresh ended.
    enum class RefreshOutcome {
        refreshed, ///< a new session is stored
        rejected, ///< the backend refused the refresh token: the session is deleted, signed out
        unavailable, ///< no answer, a server error or an unusable one: the session is kept
    };

    /// The services the account uses; tests replace them.
    struct Services {
        QNetworkAccessManager *network = nullptr; ///< none: the manager makes its own
        Clock *clock = nullptr; ///< none: the system clock
        QString publishableKey = AccountBackend::buildPublishableKey();
        std::chrono::milliseconds requestTimeout { std::chrono::seconds(60) };
        QString appVersion; ///< empty: the build's version
        /// The backend's enabled browser sign-in providers; unset gives none.
        std::function<QCoro::Task<QSet<SupabaseOAuth::Provider>>(QUrl authBase, QString publishableKey)>
            fetchEnabledProviders;
        /// The whole Google sign-in, giving the token answer's bytes; unset fails the attempt.
        std::function<QCoro::Task<QByteArray>(QUrl authBase, QString publishableKey, std::stop_token)>
            signInWithGoogle;
        /// Opens an address in the default browser; unset uses the desktop's handler.
        std::function<void(const QUrl &)> openURL;
    };

    explicit AuthManager(QObject *parent = nullptr);
    explicit AuthManager(Services services, QObject *parent = nullptr);
    ~AuthManager() override;

    /// The application's instance, installed by the composition root; made with the default
    /// services on first use when none was installed.
    [[nodiscard]] static AuthManager &shared();
    /// Installs the application's instance (not owned).
    static void setShared(AuthManager *manager);

    [[nodiscard]] bool isAuthenticated() const { return m_isAuthenticated; }
    [[nodiscard]] QString email() const { return m_email; }
    [[nodiscard]] QString displayName() const { return m_displayName; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString errorMessage() const { return m_errorMessage.value_or(QString()); }
    [[nodiscard]] QString infoMessage() const { return m_infoMessage.value_or(QString()); }
    [[nodiscard]] QSet<SupabaseOAuth::Provider> enabledOAuthProviders() const { return m_enabledOAuthProviders; }
    [[nodiscard]] QStringList enabledOAuthProviderNames() const;
    [[nodiscard]] std::optional<SupabaseOAuth::Provider> oauthProvider() const { return m_oauthProvider; }
    [[nodiscard]] QString oauthProviderName() const;
    [[nodiscard]] bool awaitingOTP() const { return m_awaitingOTP; }
    [[nodiscard]] QString pendingEmail() const { return m_pendingEmail; }
    [[nodiscard]] bool isBackendConfigured() const;
    [[nodiscard]] const QString &publishableKey() const { return m_services.publishableKey; }

    // Session.

    /// Start-up: publishes the stored session and refreshes it when it expires within 60 seconds.
    void restoreSession();
    /// The stored session's access token, refreshed first when it expires within 60 seconds; none
    /// when signed out, or when the token has expired and could not be refreshed.
    [[nodiscard]] QCoro::Task<std::optional<QString>> validAccessToken();
    /// Refreshes whatever the expiry and gives the new token; none when signed out or the refresh
    /// failed. For callers that met an HTTP 401.
    [[nodiscard]] QCoro::Task<std::optional<QString>> refreshedAccessToken();
    /// Turns a token answer into the stored session and publishes it. False, with nothing
    /// published, when the keyring refused the session.
    bool storeSession(const TokenResponse &answer, const QString &fallbackEmail,
        const std::optional<QString> &fallbackName);
    /// The refresh grant; one request however many callers ask at once.
    [[nodiscard]] QCoro::Task<RefreshOutcome> refreshSession(QString refreshToken);
    /// Signs out locally at once (session, team keys, published state) and revokes the session on
    /// the backend afterwards. `message` becomes errorMessage.
    void signOut(std::optional<QString> message = std::nullopt);

    // Browser sign-in.

    [[nodiscard]] QCoro::Task<void> loadOAuthProviders();
    /// Starts one Google sign-in attempt unless one runs.
    void signInWithGoogle();
    void cancelGoogleSignIn();
    void openInBrowser(const QUrl &url);

    // E-mail sign-up, code and password sign-in.

    /// `path` "signup" (with a name) or "token" (query "grant_type" = "password").
    [[nodiscard]] QCoro::Task<void> submitCredentials(QString path, QueryItems query, QString email,
        QString password, std::optional<QString> name);
    [[nodiscard]] QCoro::Task<void> verifyEmailCode(QString code);
    [[nodiscard]] QCoro::Task<void> resendVerificationCode();
    /// Asks for a new code for `pendingEmail`; true when the backend accepted.
    [[nodiscard]] QCoro::Task<bool> resendCode();
    void cancelEmailVerification();
    /// Clears the error and notice sentences (the sign-in window does so when the user switches mode).
    void clearMessages();

    // Profile, feedback and deletion; none of these throws.

    [[nodiscard]] QCoro::Task<void> upsertProfile();
    [[nodiscard]] QCoro::Task<void> refreshProfile();
    [[nodiscard]] QCoro::Task<bool> submitFeedback(FeedbackKind kind, QString message, std::optional<QString> email);
    /// None when the account was deleted, else the sentence for the user.
    [[nodiscard]] QCoro::Task<std::optional<QString>> deleteAccount();

    // Requests.

    /// A request to "auth/v1/<path>": POST, "apikey", JSON content type, the time limit.
    [[nodiscard]] AccountRequest authRequest(const QString &path, const QueryItems &query = {}) const;
    /// A request to the backend for the signed-in user ("apikey" and the bearer token).
    [[nodiscard]] AccountRequest signedInRequest(QUrl url, QByteArray method, const QString &accessToken) const;
    /// Sends `body` as JSON to "auth/v1/<path>". Throws AccountTransportError, CancelledError, or
    /// AuthError "Unexpected response from server." for an answer without an HTTP status.
    [[nodiscard]] QCoro::Task<AccountReply> postAuth(QString path, QueryItems query, QJsonObject body);
    /// Sends any request; throws as AccountHttp::send does.
    [[nodiscard]] QCoro::Task<AccountReply> send(AccountRequest request);
    /// Sends a signed-in request; after an HTTP 401 asks refreshedAccessToken() once and, with a new
    /// token, sends the same request once more. The last answer is returned.
    [[nodiscard]] QCoro::Task<AccountReply> sendRetryingOn401(AccountRequest request);
    /// Best effort: the answer and any failure are ignored.
    [[nodiscard]] QCoro::Task<void> revokeRemoteSession(QString accessToken);

    // Answers.

    /// Nothing for a 2xx status; otherwise throws the AuthError the failure rule gives.
    static void checkAuthResponse(const QByteArray &body, const AccountReply &reply);
    [[nodiscard]] static QString friendlyAuthMessage(const QString &message);
    /// The "sub" claim of an access token; none when it cannot be read.
    [[nodiscard]] static std::optional<QString> userIdFromAccessToken(const QString &accessToken);
    [[nodiscard]] static QString rawValue(FeedbackKind kind);
    [[nodiscard]] static std::optional<FeedbackKind> feedbackKindFromRawValue(const QString &raw);

Q_SIGNALS:
    void isAuthenticatedChanged();
    void emailChanged();
    void displayNameChanged();
    void isLoadingChanged();
    void errorMessageChanged();
    void infoMessageChanged();
    void enabledOAuthProvidersChanged();
    void oauthProviderChanged();
    void awaitingOTPChanged();
    void pendingEmailChanged();
    /// The user was signed out: from the menu, for revoked access, or because the backend
    /// rejected the session's refresh.
    void signedOut();
    /// A shared refresh ended (internal: the callers waiting on it resume).
    void refreshSettled(AuthManager::RefreshOutcome outcome);

private:
    void setAuthenticated(bool value);
    void setEmail(const QString &value);
    void setDisplayName(const QString &value);
    void setLoading(bool value);
    void setErrorMessage(const std::optional<QString> &value);
    void setInfoMessage(const std::optional<QString> &value);
    void setEnabledOAuthProviders(const QSet<SupabaseOAuth::Provider> &value);
    void setOAuthProvider(std::optional<SupabaseOAuth::Provider> value);
    void setAwaitingOTP(bool value);
    void setPendingEmail(const QString &value);

    [[nodiscard]] Clock &clock() const;
    [[nodiscard]] bool expiresSoon(const KeychainStore::AuthSession &session) const;
    /// Runs a coroutine as a main-thread task owned by the manager.
    void startTask(TaskHandle::Body body);
    [[nodiscard]] QCoro::Task<RefreshOutcome> performRefresh(QString refreshToken);
    /// Upsert then read of the profile; skipped while a run is already under way (a refresh inside
    /// it would otherwise start another).
    [[nodiscard]] QCoro::Task<void> runProfileSteps();
    [[nodiscard]] QCoro::Task<void> completeGoogleSignIn(QUuid attempt, QUrl authBase, QString key, std::stop_token token);
    void finishGoogleAttempt(const QUuid &attempt);
    [[nodiscard]] QString appVersion() const;

    Services m_services;
    QNetworkAccessManager *m_network = nullptr;
    std::unique_ptr<AccountHttp> m_http;

    bool m_isAuthenticated = false;
    QString m_email;
    QString m_displayName;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_infoMessage;
    QSet<SupabaseOAuth::Provider> m_enabledOAuthProviders;
    std::optional<SupabaseOAuth::Provider> m_oauthProvider;
    bool m_awaitingOTP = false;
    QString m_pendingEmail;
    QString m_pendingName;

    TaskHandle m_oauthTask;
    std::optional<QUuid> m_oauthAttempt;
    bool m_refreshInFlight = false;
    bool m_profileStepsRunning = false;
    std::vector<TaskHandle> m_tasks;
};
