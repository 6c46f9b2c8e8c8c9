#include "integrations/linear/LinearOAuth.h"

#include "account/AccountBackend.h"
#include "account/AuthManager.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "models/Transport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <chrono>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace LinearOAuth {

namespace {

AuthManager *g_auth = nullptr;
Clock *g_clock = nullptr;

AuthManager &account()
{
    return g_auth ? *g_auth : AuthManager::shared();
}

Clock &oauthClock()
{
    return g_clock ? *g_clock : systemClock();
}

QString sentence(OAuthError::Kind kind, const QString &message)
{
    switch (kind) {
    case OAuthError::Kind::unexpected:
        return message;
    case OAuthError::Kind::notConfigured:
        return u"Linear sign-in isn't set up in this build. Paste a personal API key instead."_s;
    case OAuthError::Kind::notSignedIn:
        return u"Sign in to Quorvel before connecting Linear, or paste a personal API key instead."_s;
    case OAuthError::Kind::serverNotConfigured:
        return u"Linear sign-in isn't finished being set up on the server. Paste a personal API key instead."_s;
    case OAuthError::Kind::denied:
        return u"Linear authorization was declined — nothing was connected."_s;
    case OAuthError::Kind::timedOut:
        return u"Linear sign-in timed out before it was approved. Try connecting again."_s;
    case OAuthError::Kind::reconnectRequired:
        return u"Linear's authorization has expired. Reconnect Linear in Settings › Integrations."_s;
    }
    return message;
}

OAuthError unexpected(const QString &message)
{
    return OAuthError(OAuthError::Kind::unexpected, message);
}

/// The headers every call carries; "Content-Type" only with a body.
AccountRequest functionRequest(QUrl url, QByteArray method, const QString &sessionToken, bool withBody)
{
    AccountRequest request = AccountRequest::make(std::move(url), std::move(method), account().publishableKey());
    request.setBearer(sessionToken);
    if (withBody)
        request.setHeader("Content-Type", "application/json");
    request.setHeader("User-Agent", "Quorvel");
    return request;
}

QCoro::Task<AccountReply> sendToFunction(AccountRequest request, std::stop_token stop)
{
    const AccountHttp http(&Transport::network(), oauthClock());
    co_return co_await http.send(std::move(request), stop);
}

QJsonObject bodyObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

std::optional<QString> textMember(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

int statusOf(const AccountReply &reply)
{
    return reply.isHTTP ? reply.status : 0;
}

} // namespace

OAuthError::OAuthError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_utf8(sentence(kind, m_message).toStdString())
{
}

void setServices(AuthManager *auth, Clock *clock)
{
    g_auth = auth;
    g_clock = clock;
}

QCoro::Task<std::optional<QString>> sessionToken()
{
    co_return co_await account().validAccessToken();
}

std::optional<QUrl> functionURL()
{
    const QString base = Endpoints::shared().backend.toString().trimmed();
    if (base.isEmpty() || base.contains(u"YOUR_PROJECT_REF"_s, Qt::CaseInsensitive))
        return std::nullopt;
    const QString joined = base + (base.endsWith(u'/') ? u"functions/v1/linear-oauth"_s : u"/functions/v1/linear-oauth"_s);
    const QUrl url(joined, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return std::nullopt;
    return url;
}

bool isConfigured()
{
    return functionURL().has_value() && AccountBackend::isConfigured(account().publishableKey());
}

QCoro::Task<KeychainStore::LinearAccount> refresh(KeychainStore::LinearAccount stored, std::stop_token stop)
{
    const std::optional<QUrl> function = functionURL();
    if (!function)
        throw OAuthError(OAuthError::Kind::notConfigured);
    if (!stored.refreshToken || stored.refreshToken->isEmpty())
        throw OAuthError(OAuthError::Kind::reconnectRequired);
    const std::optional<QString> session = co_await account().validAccessToken();
    if (!session)
        throw OAuthError(OAuthError::Kind::notSignedIn);
    QUrl url = *function;
    QUrlQuery query;
    query.addQueryItem(u"refresh"_s, u"1"_s);
    url.setQuery(query);
    if (!url.isValid())
        throw unexpected(u"Could not build the Linear refresh URL."_s);
    AccountRequest request = functionRequest(url, "POST", *session, true);
    request.body = QJsonDocument(QJsonObject { { u"refresh_token"_s, *stored.refreshToken } }).toJson(QJsonDocument::Compact);
    AccountReply reply;
    try {
        reply = co_await sendToFunction(std::move(request), stop);
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        throw unexpected(u"Couldn't reach Linear to refresh: "_s + QString::fromUtf8(error.what()));
    }
    const QJsonObject answer = bodyObject(reply.body);
    const int status = statusOf(reply);
    const std::optional<QString> accessToken = textMember(answer, "access_token"_L1);
    if (status == 200 && accessToken && !accessToken->isEmpty()) {
        KeychainStore::LinearAccount renewed;
        renewed.accessToken = *accessToken;
        renewed.refreshToken = textMember(answer, "refresh_token"_L1).value_or(*stored.refreshToken);
        const QJsonValue expiresIn = answer.value("expires_in"_L1);
        if (expiresIn.isDouble())
            renewed.expiresAt = oauthClock().wallNow().addMSecs(qint64(std::clamp(expiresIn.toDouble(), 0.0, 1e12) * 1000));
        co_return renewed;
    }
    const std::optional<QString> code = textMember(answer, "error"_L1);
    if (status == 401) {
        if (code == u"unauthorized"_s)
            throw OAuthError(OAuthError::Kind::notSignedIn);
        throw OAuthError(OAuthError::Kind::reconnectRequired);
    }
    if (!code)
        throw unexpected(u"Linear refresh failed (HTTP "_s + QString::number(status) + u")."_s);
    if (*code == u"invalid_grant")
        throw OAuthError(OAuthError::Kind::reconnectRequired);
    if (*code == u"server_not_configured")
        throw OAuthError(OAuthError::Kind::serverNotConfigured);
    throw unexpected(u"Linear refresh failed ("_s + *code + u")."_s);
}

QCoro::Task<StartedFlow> startRequest(QUrl function, QString sessionToken, std::stop_token stop)
{
    AccountRequest request = functionRequest(function, "POST", sessionToken, true);
    request.body = "{}";
    AccountReply reply;
    try {
        reply = co_await sendToFunction(std::move(request), stop);
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        throw unexpected(u"Couldn't reach Linear sign-in: "_s + QString::fromUtf8(error.what()));
    }
    const QJsonObject answer = bodyObject(reply.body);
    const int status = statusOf(reply);
    if (status == 200) {
        const std::optional<QString> state = textMember(answer, "state"_L1);
        const std::optional<QString> authorize = textMember(answer, "authorize_url"_L1);
        const QUrl page = authorize ? QUrl(*authorize, QUrl::StrictMode) : QUrl();
        if (state && page.isValid() && !page.isRelative())
            co_return StartedFlow { *state, page };
        throw unexpected(u"Linear sign-in returned an unexpected response."_s);
    }
    if (status == 401)
        throw OAuthError(OAuthError::Kind::notSignedIn);
    const std::optional<QString> code = textMember(answer, "error"_L1);
    if (code == u"server_not_configured"_s)
        throw OAuthError(OAuthError::Kind::serverNotConfigured);
    if (code)
        throw unexpected(u"Linear sign-in couldn't start ("_s + *code + u")."_s);
    throw unexpected(u"Linear sign-in couldn't start (HTTP "_s + QString::number(status) + u")."_s);
}

QCoro::Task<Grant> poll(QUrl function, QString state, std::stop_token stop)
{
    Clock &clock = oauthClock();
    const auto began = clock.now();
    const auto deadline = began + 300s;
    for (;;) {
        if (clock.now() >= deadline)
            throw OAuthError(OAuthError::Kind::timedOut);
        const auto wait = clock.now() - began < 60s ? 2s : 5s;
        co_await clock.sleep(wait, stop);
        QUrl url = function;
        url.setQuery(u"poll="_s + QString::fromLatin1(QUrl::toPercentEncoding(state)), QUrl::StrictMode);
        if (!url.isValid())
            throw unexpected(u"Could not build the Linear sign-in poll URL."_s);
        const std::optional<QString> session = co_await account().validAccessToken();
        throwIfCancelled(stop);
        if (!session)
            throw OAuthError(OAuthError::Kind::notSignedIn);
        AccountReply reply;
        try {
            reply = co_await sendToFunction(functionRequest(url, "GET", *session, false), stop);
        } catch (const CancelledError &) {
            throw;
        } catch (const std::exception &) {
            continue;
        }
        const QJsonDocument document = QJsonDocument::fromJson(reply.body);
        if (!document.isObject())
            continue;
        if (statusOf(reply) == 401)
            throw OAuthError(OAuthError::Kind::notSignedIn);
        const QJsonObject answer = document.object();
        const std::optional<QString> phase = textMember(answer, "status"_L1);
        if (phase == u"error"_s) {
            const QString code = textMember(answer, "error"_L1).value_or(u"unknown_error"_s);
            if (code == u"access_denied")
                throw OAuthError(OAuthError::Kind::denied);
            if (code == u"server_not_configured")
                throw OAuthError(OAuthError::Kind::serverNotConfigured);
            throw unexpected(u"Linear sign-in failed ("_s + code + u")."_s);
        }
        if (phase == u"ready"_s) {
            const QJsonValue payload = answer.value("payload"_L1);
            const std::optional<QString> token
                = payload.isObject() ? textMember(payload.toObject(), "access_token"_L1) : std::nullopt;
            if (!token)
                throw unexpected(u"Linear's response was missing the access token."_s);
            const QJsonObject fields = payload.toObject();
            Grant grant;
            grant.accessToken = *token;
            grant.refreshToken = textMember(fields, "refresh_token"_L1);
            if (const QJsonValue lifetime = fields.value("expires_in"_L1); lifetime.isDouble())
                grant.expiresIn = lifetime.toDouble();
            grant.organizationName = textMember(fields, "organization_name"_L1);
            co_return grant;
        }
    }
}

} // namespace LinearOAuth
