/*
 * Renews a stored Linear credential through the account backend's function and binds the shared
 * sign-in kit to Linear's service row and payload reader. Callers of startRequest and poll supply
 * the function address; refresh looks it up itself, obtains an account session token, posts the
 * refresh token and turns the reply into a new credential or a typed error. The account and clock
 * come from two replaceable globals, so setServices has to run before any operation that should
 * use substitutes.
 */
#include "integrations/linear/LinearOAuth.h"

#include "account/AccountBackend.h"
#include "account/AuthManager.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "models/Transport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <chrono>

using namespace Qt::StringLiterals;

namespace LinearOAuth {

namespace {

// Neither pointer is owned here, so whatever setServices received must stay alive while operations
// may still use it.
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

QCoro::Task<AccountReply> sendToFunction(AccountRequest request, std::stop_token stop)
{
    const AccountHttp http(&Transport::network(), oauthClock());
    co_return co_await http.send(std::move(request), stop);
}

// Malformed JSON and a non-object such as an array both become an empty object, so the lookups in
// refresh find nothing and the outcome rests on the status alone.
QJsonObject bodyObject(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    return document.isObject() ? document.object() : QJsonObject();
}

// Keeps "absent or not text" apart from "empty text": {"error": 5} gives nullopt, while {"error":
// ""} gives an empty string.
std::optional<QString> textMember(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

} // namespace

Grant readPayload(const QJsonObject &payload)
{
    Grant grant;
    grant.accessToken = payload.value(u"access_token"_s).toString();
    grant.refreshToken = BrokeredSignIn::optionalText(payload, u"refresh_token"_s);
    if (const QJsonValue lifetime = payload.value(u"expires_in"_s); lifetime.isDouble())
        grant.expiresIn = lifetime.toDouble();
    grant.organizationName = BrokeredSignIn::optionalText(payload, u"organization_name"_s);
    return grant;
}

const BrokeredSignIn::Row<Grant> &row()
{
    // Built on the first call and kept until the program ends, so references to the row stay valid
    // inside suspended coroutines.
    static const BrokeredSignIn::Row<Grant> linear { { u"linear-oauth"_s, { u"Linear"_s, u"a personal API key"_s } },
        &readPayload };
    return linear;
}

OAuthError error(OAuthError::Kind kind)
{
    return OAuthError::of(kind, row().service.words);
}

void setServices(AuthManager *auth, Clock *clock)
{
    g_auth = auth;
    g_clock = clock;
}

BrokeredSignIn::Environment environment()
{
    BrokeredSignIn::Environment kit;
    kit.account = &account();
    kit.clock = &oauthClock();
    return kit;
}

QCoro::Task<std::optional<QString>> sessionToken()
{
    co_return co_await account().validAccessToken();
}

std::optional<QUrl> functionURL()
{
    return BrokeredSignIn::functionURL(row().service, environment());
}

bool isConfigured()
{
    return functionURL().has_value();
}

namespace {

/// The headers every call of the function carries.
AccountRequest refreshRequest(QUrl url, const QString &sessionToken)
{
    AccountRequest request = AccountRequest::make(std::move(url), "POST", account().publishableKey());
    request.setBearer(sessionToken);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("User-Agent", "Quorvel");
    return request;
}

} // namespace

// Takes the credential by value because the coroutine reads its refresh token again after two
// suspensions, when a caller's object could be gone.
QCoro::Task<KeychainStore::LinearAccount> refresh(KeychainStore::LinearAccount stored, std::stop_token stop)
{
    const std::optional<QUrl> function = functionURL();
    if (!function)
        throw error(OAuthError::Kind::notConfigured);
    // Without a refresh token there is nothing to exchange, so the user has to connect again; this
    // is settled before a session token is requested.
    if (!stored.refreshToken || stored.refreshToken->isEmpty())
        throw error(OAuthError::Kind::reconnectRequired);
    const std::optional<QString> session = co_await account().validAccessToken();
    if (!session)
        throw error(OAuthError::Kind::notSignedIn);
    QUrl url = *function;
    QUrlQuery query;
    query.addQueryItem(u"refresh"_s, u"1"_s);
    url.setQuery(query);
    if (!url.isValid())
        throw OAuthError::unexpected(u"Could not build the Linear refresh URL."_s);
    // The bearer is the account session's token. Linear's own refresh token travels only in the
    // JSON body.
    AccountRequest request = refreshRequest(url, *session);
    request.body = QJsonDocument(QJsonObject { { u"refresh_token"_s, *stored.refreshToken } }).toJson(QJsonDocument::Compact);
    AccountReply reply;
    try {
        reply = co_await sendToFunction(std::move(request), stop);
    } catch (const CancelledError &) {
        // Cancellation passes through unchanged, so callers can tell it from a failed connection.
        throw;
    } catch (const std::exception &failure) {
        throw OAuthError::unexpected(u"Couldn't reach Linear to refresh: "_s + QString::fromUtf8(failure.what()));
    }
    const QJsonObject answer = bodyObject(reply.body);
    // A reply that is not HTTP counts as status 0, which matches neither the 200 nor the 401
    // branch.
    const int status = reply.isHTTP ? reply.status : 0;
    const std::optional<QString> accessToken = textMember(answer, "access_token"_L1);
    // A 200 without a usable token is still a failure. With no error code in the body it ends as
    // "Linear refresh failed (HTTP 200)."
    if (status == 200 && accessToken && !accessToken->isEmpty()) {
        KeychainStore::LinearAccount renewed;
        renewed.accessToken = *accessToken;
        // An answer that carries no new refresh token leaves the old one in use.
        renewed.refreshToken = textMember(answer, "refresh_token"_L1).value_or(*stored.refreshToken);
        const QJsonValue expiresIn = answer.value("expires_in"_L1);
        // Seconds become milliseconds: 3600 puts the expiry 3,600,000 ms from now, and a negative
        // value means now. The upper clamp gives at most 1e15 ms, which keeps the conversion to
        // qint64 in range. Without a number the expiry is left at its default.
        if (expiresIn.isDouble())
            renewed.expiresAt = oauthClock().wallNow().addMSecs(qint64(std::clamp(expiresIn.toDouble(), 0.0, 1e12) * 1000));
        co_return renewed;
    }
    const std::optional<QString> code = textMember(answer, "error"_L1);
    if (status == 401) {
        // A 401 has two meanings: "unauthorized" concerns the account session, while any other
        // code, or none, means the Linear connection must be made again.
        if (code == u"unauthorized"_s)
            throw error(OAuthError::Kind::notSignedIn);
        throw error(OAuthError::Kind::reconnectRequired);
    }
    if (!code)
        throw OAuthError::unexpected(u"Linear refresh failed (HTTP "_s + QString::number(status) + u")."_s);
    if (*code == u"invalid_grant")
        throw error(OAuthError::Kind::reconnectRequired);
    if (*code == u"server_not_configured")
        throw error(OAuthError::Kind::serverNotConfigured);
    throw OAuthError::unexpected(u"Linear refresh failed ("_s + *code + u")."_s);
}

QCoro::Task<BrokeredSignIn::StartedFlow> startRequest(QUrl function, QString sessionToken, std::stop_token stop)
{
    // Not a coroutine itself: it hands back the kit's task, with the arguments moved into that
    // call.
    return BrokeredSignIn::startRequest(row().service, std::move(function), std::move(sessionToken), environment(),
        std::move(stop));
}

QCoro::Task<Grant> poll(QUrl function, QString state, std::stop_token stop)
{
    return BrokeredSignIn::poll(row(), std::move(function), std::move(state), environment(), std::move(stop));
}

} // namespace LinearOAuth
