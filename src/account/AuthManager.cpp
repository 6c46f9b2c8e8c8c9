#include "account/AuthManager.h"

#include "BuildConfig.h"
#include "account/AccountLogging.h"
#include "account/AccountTexts.h"
#include "account/AuthError.h"
#include "account/KeychainStore.h"
#include "base/async/Cancellation.h"
#include "base/json/JsonCoding.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkAccessManager>

#include <QCoroSignal>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

AuthManager *g_shared = nullptr;

} // namespace

AuthManager::AuthManager(QObject *parent)
    : AuthManager(Services {}, parent)
{
}

AuthManager::AuthManager(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
{
    m_network = m_services.network ? m_services.network : new QNetworkAccessManager(this);
    m_http = std::make_unique<AccountHttp>(m_network, clock());
}

AuthManager::~AuthManager()
{
    if (g_shared == this)
        g_shared = nullptr;
}

AuthManager &AuthManager::shared()
{
    if (!g_shared)
        g_shared = new AuthManager(QCoreApplication::instance());
    return *g_shared;
}

void AuthManager::setShared(AuthManager *manager)
{
    g_shared = manager;
}

QStringList AuthManager::enabledOAuthProviderNames() const
{
    return SupabaseOAuth::rawValues(m_enabledOAuthProviders);
}

QString AuthManager::oauthProviderName() const
{
    return m_oauthProvider ? SupabaseOAuth::rawValue(*m_oauthProvider) : QString();
}

bool AuthManager::isBackendConfigured() const
{
    return AccountBackend::isConfigured(m_services.publishableKey);
}

Clock &AuthManager::clock() const
{
    return m_services.clock ? *m_services.clock : systemClock();
}

QString AuthManager::appVersion() const
{
    if (!m_services.appVersion.isEmpty())
        return m_services.appVersion;
    const QString built = QString::fromUtf8(BuildConfig::version);
    return built.isEmpty() ? u"1.0"_s : built;
}

bool AuthManager::expiresSoon(const KeychainStore::AuthSession &session) const
{
    return !session.expiresAt.isValid() || session.expiresAt <= clock().wallNow().addSecs(60);
}

void AuthManager::startTask(TaskHandle::Body body)
{
    std::erase_if(m_tasks, [](const TaskHandle &task) { return !task.isRunning(); });
    m_tasks.push_back(TaskHandle::start(std::move(body)));
}

// Published state.

void AuthManager::setAuthenticated(bool value)
{
    if (m_isAuthenticated == value)
        return;
    m_isAuthenticated = value;
    Q_EMIT isAuthenticatedChanged();
}

void AuthManager::setEmail(const QString &value)
{
    if (m_email == value)
        return;
    m_email = value;
    Q_EMIT emailChanged();
}

void AuthManager::setDisplayName(const QString &value)
{
    if (m_displayName == value)
        return;
    m_displayName = value;
    Q_EMIT displayNameChanged();
}

void AuthManager::setLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}

void AuthManager::setErrorMessage(const std::optional<QString> &value)
{
    if (m_errorMessage == value)
        return;
    m_errorMessage = value;
    Q_EMIT errorMessageChanged();
}

void AuthManager::setInfoMessage(const std::optional<QString> &value)
{
    if (m_infoMessage == value)
        return;
    m_infoMessage = value;
    Q_EMIT infoMessageChanged();
}

void AuthManager::setEnabledOAuthProviders(const QSet<SupabaseOAuth::Provider> &value)
{
    if (m_enabledOAuthProviders == value)
        return;
    m_enabledOAuthProviders = value;
    Q_EMIT enabledOAuthProvidersChanged();
}

void AuthManager::setOAuthProvider(std::optional<SupabaseOAuth::Provider> value)
{
    if (m_oauthProvider == value)
        return;
    m_oauthProvider = value;
    Q_EMIT oauthProviderChanged();
}

void AuthManager::setAwaitingOTP(bool value)
{
    if (m_awaitingOTP == value)
        return;
    m_awaitingOTP = value;
    Q_EMIT awaitingOTPChanged();
}

void AuthManager::setPendingEmail(const QString &value)
{
    if (m_pendingEmail == value)
        return;
    m_pendingEmail = value;
    Q_EMIT pendingEmailChanged();
}

// Session.

void AuthManager::restoreSession()
{
    const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession();
    if (!session) {
        setAuthenticated(false);
        return;
    }
    setEmail(session->email);
    setDisplayName(session->displayName.value_or(QString()));
    if (!expiresSoon(*session)) {
        setAuthenticated(true);
        startTask([this](std::stop_token) { return runProfileSteps(); });
        return;
    }
    startTask([this, refreshToken = session->refreshToken](std::stop_token) -> QCoro::Task<void> {
        QPointer<AuthManager> self(this);
        const RefreshOutcome outcome = co_await refreshSession(refreshToken);
        // Offline at launch: the session was not rejected, so the user stays signed in and the
        // next request tries the refresh again.
        if (self && outcome == RefreshOutcome::unavailable && KeychainStore::loadAuthSession())
            setAuthenticated(true);
    });
}

bool AuthManager::storeSession(
    const TokenResponse &answer, const QString &fallbackEmail, const std::optional<QString> &fallbackName)
{
    const QDateTime now = clock().wallNow().toUTC();
    QDateTime expiresAt;
    if (answer.expires_at && std::isfinite(*answer.expires_at) && std::abs(*answer.expires_at) < 1e13)
        expiresAt = QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*answer.expires_at * 1000.0)), Qt::UTC);
    else
        expiresAt = now.addSecs(answer.expires_in.value_or(3600));

    const std::optional<TokenResponse::UserPayload> &user = answer.user;
    const QString email = user && user->email ? *user->email : fallbackEmail;
    QString userId;
    if (user && user->id)
        userId = *user->id;
    else
        userId = userIdFromAccessToken(answer.access_token).value_or(QString());
    QString name;
    if (user && user->displayName)
        name = *user->displayName;
    else
        name = fallbackName.value_or(QString());

    KeychainStore::AuthSession session;
    session.accessToken = answer.access_token;
    session.refreshToken = answer.refresh_token;
    session.expiresAt = expiresAt;
    session.email = email;
    session.userId = userId;
    if (!name.isEmpty())
        session.displayName = name;
    if (!KeychainStore::save(session.toJson(), KeychainStore::sessionItem)) {
        qCWarning(lcAccount) << "the keyring refused the session; not signed in";
        return false;
    }
    setEmail(email);
    setDisplayName(name);
    setAuthenticated(true);
    return true;
}

QCoro::Task<std::optional<QString>> AuthManager::validAccessToken()
{
    const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession();
    if (!session)
        co_return std::nullopt;
    if (!expiresSoon(*session))
        co_return session->accessToken;
    QPointer<AuthManager> self(this);
    const RefreshOutcome outcome = co_await refreshSession(session->refreshToken);
    if (!self)
        co_return std::nullopt;
    const std::optional<KeychainStore::AuthSession> after = KeychainStore::loadAuthSession();
    if (!after)
        co_return std::nullopt;
    if (outcome == RefreshOutcome::refreshed || !expiresSoon(*after))
        co_return after->accessToken;
    // No refresh could be made: the kept token serves while it has not expired yet.
    if (after->expiresAt.isValid() && after->expiresAt > clock().wallNow())
        co_return after->accessToken;
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AuthManager::refreshedAccessToken()
{
    const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession();
    if (!session)
        co_return std::nullopt;
    QPointer<AuthManager> self(this);
    const RefreshOutcome outcome = co_await refreshSession(session->refreshToken);
    if (!self || outcome != RefreshOutcome::refreshed)
        co_return std::nullopt;
    const std::optional<KeychainStore::AuthSession> after = KeychainStore::loadAuthSession();
    if (!after)
        co_return std::nullopt;
    co_return after->accessToken;
}

QCoro::Task<AuthManager::RefreshOutcome> AuthManager::refreshSession(QString refreshToken)
{
    if (m_refreshInFlight) {
        const RefreshOutcome shared = co_await qCoro(this, &AuthManager::refreshSettled);
        co_return shared;
    }
    m_refreshInFlight = true;
    QPointer<AuthManager> self(this);
    RefreshOutcome outcome = RefreshOutcome::unavailable;
    try {
        outcome = co_await performRefresh(std::move(refreshToken));
    } catch (const CancelledError &) {
        outcome = RefreshOutcome::unavailable;
    }
    if (!self)
        co_return outcome;
    m_refreshInFlight = false;
    Q_EMIT refreshSettled(outcome);
    if (outcome == RefreshOutcome::refreshed)
        co_await runProfileSteps();
    co_return outcome;
}

QCoro::Task<AuthManager::RefreshOutcome> AuthManager::performRefresh(QString refreshToken)
{
    QPointer<AuthManager> self(this);
    AccountReply reply;
    // Arguments built before the co_await: g++ 12 cannot keep an initializer list's array
    // across a suspension.
    const QueryItems query { { u"grant_type"_s, u"refresh_token"_s } };
    const QJsonObject body { { u"refresh_token"_s, refreshToken } };
    try {
        reply = co_await postAuth(u"token"_s, query, body);
    } catch (const std::exception &) {
        logAccountInfo("session refresh got no answer; the session is kept");
        co_return RefreshOutcome::unavailable;
    }
    if (!self)
        co_return RefreshOutcome::unavailable;
    if (!reply.isSuccess()) {
        // Only the token endpoint's refusal of the refresh token ends the session; a server error
        // or a rate limit is passing, and the next request tries again.
        if (reply.status == 400 || reply.status == 401) {
            logAccountInfo("session refresh rejected with status", reply.status);
            KeychainStore::deleteAuthSession();
            KeychainStore::deleteOrganizationKeys();
            setAuthenticated(false);
            Q_EMIT signedOut();
            co_return RefreshOutcome::rejected;
        }
        logAccountInfo("session refresh failed with status", reply.status);
        co_return RefreshOutcome::unavailable;
    }
    TokenResponse answer;
    try {
        answer = TokenResponse::decode(reply.body);
    } catch (const std::exception &) {
        logAccountInfo("session refresh answer unreadable; the session is kept");
        co_return RefreshOutcome::unavailable;
    }
    if (!storeSession(answer, m_email, std::nullopt))
        co_return RefreshOutcome::unavailable;
    co_return RefreshOutcome::refreshed;
}

QCoro::Task<void> AuthManager::runProfileSteps()
{
    if (m_profileStepsRunning)
        co_return;
    m_profileStepsRunning = true;
    QPointer<AuthManager> self(this);
    co_await upsertProfile();
    if (!self)
        co_return;
    co_await refreshProfile();
    if (!self)
        co_return;
    m_profileStepsRunning = false;
}

void AuthManager::signOut(std::optional<QString> message)
{
    const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession();
    KeychainStore::deleteAuthSession();
    // The team's shared keys belong to the signed-in member only.
    KeychainStore::deleteOrganizationKeys();
    setEmail(QString());
    setDisplayName(QString());
    setErrorMessage(message);
    setInfoMessage(std::nullopt);
    setAwaitingOTP(false);
    setPendingEmail(QString());
    m_pendingName.clear();
    cancelGoogleSignIn();
    setAuthenticated(false);
    Q_EMIT signedOut();
    if (session)
        startTask([this, token = session->accessToken](std::stop_token) { return revokeRemoteSession(token); });
    startTask([this](std::stop_token) { return loadOAuthProviders(); });
}

// Browser sign-in.

QCoro::Task<void> AuthManager::loadOAuthProviders()
{
    if (!isBackendConfigured())
        co_return;
    QSet<SupabaseOAuth::Provider> providers;
    if (m_services.fetchEnabledProviders) {
        QPointer<AuthManager> self(this);
        const auto fetch = m_services.fetchEnabledProviders;
        auto task = fetch(AccountBackend::authBase(), m_services.publishableKey);
        providers = co_await task;
        if (!self)
            co_return;
    }
    setEnabledOAuthProviders(providers);
}

void AuthManager::signInWithGoogle()
{
    if (m_oauthAttempt)
        return;
    setErrorMessage(std::nullopt);
    setInfoMessage(std::nullopt);
    setOAuthProvider(SupabaseOAuth::Provider::google);
    const QUuid attempt = QUuid::createUuid();
    m_oauthAttempt = attempt;
    const QUrl authBase = AccountBackend::authBase();
    const QString key = m_services.publishableKey;
    m_oauthTask = TaskHandle::start([this, attempt, authBase, key](std::stop_token token) {
        return completeGoogleSignIn(attempt, authBase, key, std::move(token));
    });
}

void AuthManager::cancelGoogleSignIn()
{
    m_oauthTask.cancel();
    m_oauthTask = TaskHandle();
    setOAuthProvider(std::nullopt);
    m_oauthAttempt.reset();
}

void AuthManager::openInBrowser(const QUrl &url)
{
    const auto open = m_services.openURL;
    QMetaObject::invokeMethod(
        this,
        [open, url] {
            if (open)
                open(url);
            else
                QDesktopServices::openUrl(url);
        },
        Qt::QueuedConnection);
}

QCoro::Task<void> AuthManager::completeGoogleSignIn(QUuid attempt, QUrl authBase, QString key, std::stop_token token)
{
    QPointer<AuthManager> self(this);
    const auto isCurrent = [&] { return self && m_oauthAttempt == attempt; };
    try {
        if (!m_services.signInWithGoogle)
            throw AccountTransportError(AccountTransportError::Kind::other);
        const auto signIn = m_services.signInWithGoogle;
        auto task = signIn(authBase, key, token);
        const QByteArray bytes = co_await task;
        if (!self)
            co_return;
        const TokenResponse answer = TokenResponse::decode(bytes);
        if (!answer.access_token.isEmpty()) {
            const QString email = answer.user && answer.user->email ? *answer.user->email : QString();
            if (storeSession(answer, email, std::nullopt))
                co_await runProfileSteps();
            else if (isCurrent())
                setErrorMessage(AccountTexts::sessionNotStored);
        } else if (isCurrent()) {
            setErrorMessage(AccountTexts::googleNoSession);
        }
    } catch (const CancelledError &) {
    } catch (const AccountTransportError &) {
        if (isCurrent())
            setErrorMessage(AccountTexts::couldNotReachServer);
    } catch (const JsonDecodeError &) {
        if (isCurrent())
            setErrorMessage(AccountTexts::couldNotReachServer);
    } catch (const std::exception &error) {
        // The sign-in's own errors carry the sentence the user sees.
        if (isCurrent()) {
            const QString description = QString::fromUtf8(error.what());
            setErrorMessage(description.isEmpty() ? std::nullopt : std::optional<QString>(description));
        }
    } catch (...) {
        if (isCurrent())
            setErrorMessage(AccountTexts::couldNotReachServer);
    }
    if (!self)
        co_return;
    finishGoogleAttempt(attempt);
}

void AuthManager::finishGoogleAttempt(const QUuid &attempt)
{
    if (m_oauthAttempt != attempt)
        return;
    setOAuthProvider(std::nullopt);
    m_oauthAttempt.reset();
    m_oauthTask = TaskHandle();
}

// Requests.

AccountRequest AuthManager::authRequest(const QString &path, const QueryItems &query) const
{
    AccountRequest request = AccountRequest::make(AccountBackend::authURL(path, query), "POST", m_services.publishableKey);
    request.setHeader("Content-Type", "application/json");
    request.timeout = m_services.requestTimeout;
    return request;
}

AccountRequest AuthManager::signedInRequest(QUrl url, QByteArray method, const QString &accessToken) const
{
    AccountRequest request = AccountRequest::make(std::move(url), std::move(method), m_services.publishableKey);
    request.setBearer(accessToken);
    request.timeout = m_services.requestTimeout;
    return request;
}

QCoro::Task<AccountReply> AuthManager::send(AccountRequest request)
{
    auto task = m_http->send(std::move(request));
    AccountReply reply = co_await task;
    co_return reply;
}

QCoro::Task<AccountReply> AuthManager::postAuth(QString path, QueryItems query, QJsonObject body)
{
    AccountRequest request = authRequest(path, query);
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    AccountReply reply = co_await send(std::move(request));
    if (!reply.isHTTP)
        throw AuthError::message(AccountTexts::unexpectedResponse);
    co_return reply;
}

QCoro::Task<AccountReply> AuthManager::sendRetryingOn401(AccountRequest request)
{
    QPointer<AuthManager> self(this);
    AccountReply first = co_await send(request);
    if (!self || !first.isHTTP || first.status != 401)
        co_return first;
    const std::optional<QString> token = co_await refreshedAccessToken();
    if (!self || !token)
        co_return first;
    request.setBearer(*token);
    AccountReply second = co_await send(std::move(request));
    co_return second;
}

QCoro::Task<void> AuthManager::revokeRemoteSession(QString accessToken)
{
    AccountRequest request = authRequest(u"logout"_s);
    request.setBearer(accessToken);
    try {
        co_await send(std::move(request));
    } catch (...) {
        // Best effort: the local sign-out has happened already.
    }
}
