/*
 * Gets, and later renews, the OAuth credentials for the Granola server. A sign-in runs in a fixed
 * order: discover the endpoints, listen on a loopback port, register a client for that port's
 * redirect address, send the user to the consent page, check the redirect that comes back, then
 * trade its code for tokens. A refresh skips discovery and works from the token endpoint, client
 * id and resource stored in the account. Requests to the server go through one send coroutine,
 * which turns transport and server failures into OAuthError, while a cancellation passes through
 * unchanged. The one piece of shared state is a replaceable clock, used to turn token lifetimes
 * into expiry times.
 */
#include "integrations/granola/GranolaOAuth.h"

#include "account/SupabaseOAuth.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/net/LoopbackRedirectServer.h"
#include "integrations/SignInKit.h"
#include "integrations/granola/GranolaMCPClient.h"
#include "models/Transport.h"

#include <QtNetwork/QHostAddress>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QScopeGuard>
#include <QtGui/QDesktopServices>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace GranolaOAuth {

namespace {

// Not owned. Null means the system clock, and a clock given in a sign-in's environment wins over
// both.
Clock *g_clock = nullptr;

// These labels go into the error sentences send builds, such as "Couldn't reach Granola token
// exchange: ...".
const QString discoveryLabel = u"Granola authorization discovery"_s;
const QString registrationLabel = u"Granola client registration"_s;
const QString exchangeLabel = u"Granola token exchange"_s;

// A missing key, a null and a number all give none, but an empty string counts as present. Callers
// that need real content must therefore test for emptiness as well.
std::optional<QString> textOf(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

HttpRequest granolaRequest(QUrl url, QByteArray method, QByteArray body = {})
{
    HttpRequest request = HttpRequest::make(std::move(url), std::move(method), std::move(body));
    // In milliseconds, so one minute. Qt aborts a transfer that moves no bytes for that long.
    request.request.setTransferTimeout(60 * 1000);
    request.setHeader("User-Agent", "Quorvel");
    return request;
}

/// One request and its JSON object; the shared error rules of every Granola sign-in request.
QCoro::Task<QJsonObject> send(HttpRequest request, QString label, std::stop_token stop)
{
    HttpReply reply;
    try {
        reply = co_await Transport::data(std::move(request), stop);
    } catch (const CancelledError &) {
        // Caught ahead of the general handler so that a cancelled sign-in reaches the caller as a
        // cancellation and not as "Couldn't reach".
        throw;
    } catch (const std::exception &failure) {
        throw OAuthError::unexpected(u"Couldn't reach "_s + label + u": "_s + QString::fromUtf8(failure.what()));
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    // A body that is empty, broken JSON or a top-level array counts as no object. It fails below
    // even with a success status, since callers read members from the result.
    const bool isObject = parseError.error == QJsonParseError::NoError && document.isObject();
    const QJsonObject object = isObject ? document.object() : QJsonObject();
    if (reply.response.isSuccess() && isObject)
        co_return object;
    // OAuth's code for a grant the server no longer accepts. It gets its own kind, so the caller
    // can ask for a new sign-in instead of showing a general failure.
    if (textOf(object, "error"_L1) == u"invalid_grant"_s)
        throw OAuthError::of(OAuthError::Kind::reconnectRequired);
    // The most specific text wins: error_description, then the error code, then the status phrase.
    // A 404 with an HTML body during discovery reads "Granola authorization discovery failed (not
    // found)."
    const QString detail = textOf(object, "error_description"_L1)
                               .value_or(textOf(object, "error"_L1).value_or(GranolaMCPClient::statusPhrase(reply.response.status)));
    throw OAuthError::unexpected(label + u" failed ("_s + detail + u")."_s);
}

QCoro::Task<QJsonObject> getJSON(QUrl url, std::stop_token stop)
{
    HttpRequest request = granolaRequest(std::move(url), "GET");
    request.setHeader("Accept", "application/json");
    co_return co_await send(std::move(request), discoveryLabel, std::move(stop));
}

// Serves both the code exchange and the refresh, so a failed refresh also carries the token
// exchange label.
QCoro::Task<QJsonObject> postForm(QUrl url, SignInKit::FormFields fields, std::stop_token stop)
{
    HttpRequest request = granolaRequest(std::move(url), "POST", SignInKit::formBody(fields).toUtf8());
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("Accept", "application/json");
    co_return co_await send(std::move(request), exchangeLabel, std::move(stop));
}

// Accepts absolute URLs with a host only. "/token" is relative and gives none, as does text that
// strict parsing rejects. Whether the scheme is acceptable is a separate question, answered by
// isAllowedAddress.
std::optional<QUrl> endpointOf(const QJsonObject &metadata, QLatin1StringView key)
{
    const std::optional<QString> text = textOf(metadata, key);
    if (!text)
        return std::nullopt;
    const QUrl url(*text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

struct Registration {
    QString clientID;
    std::optional<QString> clientSecret;
};

// Registers a new client for each sign-in, because the redirect address contains the port that was
// just opened. The discovery is held by reference across the suspension, so the caller must keep
// it alive until this finishes; signIn does so by awaiting it directly.
QCoro::Task<Registration> registerClient(const Discovery &discovery, QUrl redirectURI, std::stop_token stop)
{
    const QJsonObject body {
        { u"client_name"_s, u"Quorvel"_s },
        { u"redirect_uris"_s, QJsonArray { redirectURI.toString() } },
        { u"grant_types"_s, QJsonArray { u"authorization_code"_s, u"refresh_token"_s } },
        { u"response_types"_s, QJsonArray { u"code"_s } },
        { u"token_endpoint_auth_method"_s, u"none"_s },
    };
    HttpRequest request
        = granolaRequest(discovery.registrationEndpoint, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact));
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Accept", "application/json");
    const QJsonObject reply = co_await send(std::move(request), registrationLabel, std::move(stop));
    const std::optional<QString> clientID = textOf(reply, "client_id"_L1);
    if (!clientID || clientID->isEmpty())
        throw OAuthError::unexpected(u"Granola did not return an OAuth client id."_s);
    // The registration asks for a public client (auth method "none"), yet a server may still issue
    // a secret. It is kept so that the exchange and later refreshes can send it.
    co_return Registration { *clientID, textOf(reply, "client_secret"_L1) };
}

Clock &oauthClock(Clock *given)
{
    if (given)
        return *given;
    return g_clock ? *g_clock : systemClock();
}

} // namespace

// The text for what() is built from the member, since the parameter has already been moved from.
// This relies on m_description being declared before m_what, because members are initialised in
// declaration order.
OAuthError::OAuthError(Kind kind, QString description)
    : m_kind(kind)
    , m_description(std::move(description))
    , m_what(m_description.toStdString())
{
}

OAuthError OAuthError::unsupported(const QString &message)
{
    return OAuthError(Kind::unsupported, message);
}

OAuthError OAuthError::unexpected(const QString &message)
{
    return OAuthError(Kind::unexpected, message);
}

// Only the three kinds with a fixed sentence have text here. The other two come back with an empty
// description, so create those through unsupported() and unexpected(), which take a message.
OAuthError OAuthError::of(Kind kind)
{
    switch (kind) {
    case Kind::denied:
        return OAuthError(kind, u"Granola authorization was declined \u2014 nothing was connected."_s);
    case Kind::stateMismatch:
        return OAuthError(kind,
            u"Granola's response didn't match this sign-in attempt, so it was discarded. Try connecting again."_s);
    case Kind::reconnectRequired:
        return OAuthError(kind, u"Granola authorization has expired. Reconnect Granola in Settings \u25B8 Integrations."_s);
    case Kind::unsupported:
    case Kind::unexpected:
        break;
    }
    return OAuthError(kind, {});
}

// The clock must outlive every sign-in that picked it up: signIn looks it up once and holds the
// reference until it ends, so a later change affects only new lookups. Null restores the system
// clock.
void setClock(Clock *clock)
{
    g_clock = clock;
}

QUrl protectedResourceMetadataURL()
{
    QUrl url = GranolaMCPClient::endpoint();
    // Replaces the endpoint's whole path, so "/mcp" is gone and the document is looked up at the
    // root of the same host and port.
    url.setPath(u"/.well-known/oauth-protected-resource"_s);
    url.setQuery(QString());
    url.setFragment(QString());
    return url;
}

QUrl authorizationServerMetadataURL(const QUrl &issuer)
{
    QUrl url = issuer;
    QString path = issuer.path();
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/.well-known/oauth-authorization-server"_s);
    return url;
}

bool isAllowedAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https"_s)
        return !url.host().isEmpty();
    if (scheme != u"http"_s)
        return false;
    const QString host = url.host().toLower();
    // "localhost" is compared by name because QHostAddress parses numeric addresses only and does
    // no lookup. Any other host name becomes a null address, which is not loopback.
    return host == u"localhost"_s || QHostAddress(host).isLoopback();
}

// Adds offline_access, the scope by which a refresh token is requested, whether or not the server
// listed it. Sorting comes first because std::unique drops only neighbouring duplicates: "openid",
// "email", "openid" becomes "email offline_access openid".
QString requestedScope(const QStringList &scopes)
{
    QStringList all = scopes;
    all.append(u"offline_access"_s);
    std::sort(all.begin(), all.end());
    all.erase(std::unique(all.begin(), all.end()), all.end());
    return all.join(u' ');
}

QUrl authorizationURL(const Discovery &discovery, const QString &clientID, const QUrl &redirectURI,
    const QString &scope, const QString &challenge, const QString &state)
{
    QUrl url = discovery.authorizationEndpoint;
    QStringList items;
    const auto add = [&items](const QString &name, const QString &value) {
        // Values are encoded here, before the query is joined, so that a "&", "=" or space inside
        // one cannot split or alter the parameters. "email openid" becomes "email%20openid". The
        // names are fixed literals that need no encoding.
        items.append(name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    };
    add(u"client_id"_s, clientID);
    add(u"redirect_uri"_s, redirectURI.toString());
    add(u"response_type"_s, u"code"_s);
    add(u"scope"_s, scope);
    add(u"resource"_s, discovery.resource);
    // Only the challenge travels through the browser. The verifier it was made from stays in
    // signIn until the token exchange.
    add(u"code_challenge"_s, challenge);
    add(u"code_challenge_method"_s, u"S256"_s);
    add(u"state"_s, state);
    url.setQuery(items.join(u'&'), QUrl::TolerantMode);
    return url;
}

// Expects a reply whose access token the caller has already checked, since a missing one would
// simply become an empty string here.
KeychainStore::GranolaAccount accountFromTokenReply(const QJsonObject &reply, const QDateTime &now,
    const QString &clientID, const std::optional<QString> &clientSecret, const QString &tokenEndpoint,
    const QString &resource, const QString &requestedScope)
{
    KeychainStore::GranolaAccount account;
    account.accessToken = textOf(reply, "access_token"_L1).value_or(QString());
    account.refreshToken = textOf(reply, "refresh_token"_L1);
    // Without a numeric lifetime the expiry stays unset. 3600 seconds becomes 3,600,000 ms after
    // now; the clamp keeps the product within 1e15, far inside qint64, however large a number the
    // server sends.
    if (const QJsonValue lifetime = reply.value("expires_in"_L1); lifetime.isDouble())
        account.expiresAt = now.addMSecs(qint64(std::clamp(lifetime.toDouble(), -1e12, 1e12) * 1000));
    account.clientID = clientID;
    account.clientSecret = clientSecret;
    account.tokenEndpoint = tokenEndpoint;
    account.resource = resource;
    // A server may leave the scope out when it granted what was asked for, so the requested one
    // stands in.
    account.scope = textOf(reply, "scope"_L1).value_or(requestedScope);
    return account;
}

// Two documents are read in turn: the resource's metadata names the issuer, and the issuer's
// metadata names the endpoints. A malformed first document is reported as unexpected, while a
// server that lacks something this client needs is reported as unsupported.
QCoro::Task<Discovery> discover(std::stop_token stop)
{
    const QJsonObject resourceMetadata = co_await getJSON(protectedResourceMetadataURL(), stop);
    const std::optional<QString> resource = textOf(resourceMetadata, "resource"_L1);
    const QJsonArray servers = resourceMetadata.value("authorization_servers"_L1).toArray();
    // True for an empty list as well, which is why emptiness is tested separately. Only the first
    // issuer is used, but one entry that is not text rejects the whole list.
    const bool allText = std::all_of(servers.begin(), servers.end(), [](const QJsonValue &v) { return v.isString(); });
    const QUrl issuer = servers.isEmpty() ? QUrl() : QUrl(servers.first().toString(), QUrl::StrictMode);
    if (!resource || servers.isEmpty() || !allText || !issuer.isValid() || issuer.host().isEmpty())
        throw OAuthError::unexpected(u"Granola returned invalid OAuth resource metadata."_s);
    // Credentials only ever travel over TLS (a local server excepted): an issuer reached without it
    // gives no endpoint this client can use.
    if (!isAllowedAddress(issuer))
        throw OAuthError::unsupported(u"Granola sign-in is missing an OAuth endpoint Quorvel needs."_s);
    const QJsonObject serverMetadata = co_await getJSON(authorizationServerMetadataURL(issuer), stop);
    Discovery discovery;
    discovery.resource = *resource;
    const std::optional<QUrl> authorization = endpointOf(serverMetadata, "authorization_endpoint"_L1);
    const std::optional<QUrl> token = endpointOf(serverMetadata, "token_endpoint"_L1);
    const std::optional<QUrl> registration = endpointOf(serverMetadata, "registration_endpoint"_L1);
    if (!authorization || !token || !registration || !isAllowedAddress(*authorization) || !isAllowedAddress(*token)
        || !isAllowedAddress(*registration))
        throw OAuthError::unsupported(u"Granola sign-in is missing an OAuth endpoint Quorvel needs."_s);
    discovery.authorizationEndpoint = *authorization;
    discovery.tokenEndpoint = *token;
    discovery.registrationEndpoint = *registration;
    // A missing or non-array member reads as an empty list, so a server that says nothing about
    // S256 is refused just like one that lists other methods.
    const QJsonArray methods = serverMetadata.value("code_challenge_methods_supported"_L1).toArray();
    if (!methods.contains(QJsonValue(u"S256"_s)))
        throw OAuthError::unsupported(u"Granola sign-in did not advertise secure PKCE support."_s);
    const QJsonValue scopes = resourceMetadata.value("scopes_supported"_L1);
    if (scopes.isArray()) {
        const QJsonArray list = scopes.toArray();
        // One entry that is not text discards the whole list. Scopes are optional: with none,
        // requestedScope still asks for offline_access alone.
        if (std::all_of(list.begin(), list.end(), [](const QJsonValue &v) { return v.isString(); })) {
            for (const QJsonValue &scope : list)
                discovery.scopes.append(scope.toString());
        }
    }
    co_return discovery;
}

QCoro::Task<KeychainStore::GranolaAccount> signIn(Environment environment, std::stop_token stop)
{
    const Discovery discovery = co_await discover(stop);
    // A fresh verifier and state for each attempt. The state ties the redirect to this attempt,
    // and the verifier lets the token endpoint check that the code is redeemed by whoever started
    // it.
    const QString verifier = SupabaseOAuth::randomURLSafeString(64);
    const QString state = SupabaseOAuth::randomURLSafeString(32);
    const QString challenge = SupabaseOAuth::codeChallenge(verifier);
    Clock &clock = oauthClock(environment.clock);

    LoopbackRedirectServer server { u"Granola"_s, std::nullopt, &clock };
    // Every way out frees the port, a failed start included.
    const auto stopListening = qScopeGuard([&server] { server.stop(); });
    // Must come before registration and the consent URL, since both carry the port chosen here. It
    // also means the server is already listening when the browser is sent back.
    const quint16 port = server.start();
    const QUrl redirectURI = LoopbackRedirectServer::redirectURI(port);
    const Registration client = co_await registerClient(discovery, redirectURI, stop);
    const QString scope = requestedScope(discovery.scopes);
    const QUrl consent = authorizationURL(discovery, client.clientID, redirectURI, scope, challenge, state);
    if (!consent.isValid() || consent.isEmpty())
        throw OAuthError::unexpected(u"Could not build the Granola authorization URL."_s);
    if (environment.openBrowser)
        environment.openBrowser(consent);
    else
        QDesktopServices::openUrl(consent);

    // Suspends until the browser comes back, the timeout runs out or the stop token fires. The
    // answer is judged against the state before any code from it is used.
    const LoopbackRedirectServer::Redirect answer = co_await server.waitForRedirect(environment.redirectTimeout, stop);
    const LoopbackRedirectServer::Verdict verdict = LoopbackRedirectServer::judge(answer, state);
    switch (verdict.kind) {
    case LoopbackRedirectServer::Verdict::Kind::authorized:
        break;
    case LoopbackRedirectServer::Verdict::Kind::denied:
        throw OAuthError::of(OAuthError::Kind::denied);
    case LoopbackRedirectServer::Verdict::Kind::failed:
        throw OAuthError::unexpected(u"Granola sign-in failed ("_s + verdict.value + u")."_s);
    case LoopbackRedirectServer::Verdict::Kind::stateMismatch:
        throw OAuthError::of(OAuthError::Kind::stateMismatch);
    case LoopbackRedirectServer::Verdict::Kind::missingCode:
        throw OAuthError::unexpected(u"Granola's response was missing the authorization code."_s);
    }

    // The redirect address must be the same text that was sent for consent, because the token
    // endpoint compares the two. All uses take redirectURI.toString() for that reason.
    SignInKit::FormFields fields {
        { u"client_id"_s, client.clientID },
        { u"code"_s, verdict.value },
        { u"code_verifier"_s, verifier },
        { u"grant_type"_s, u"authorization_code"_s },
        { u"redirect_uri"_s, redirectURI.toString() },
        { u"resource"_s, discovery.resource },
    };
    if (client.clientSecret)
        fields.append({ u"client_secret"_s, *client.clientSecret });
    const QJsonObject reply = co_await postForm(discovery.tokenEndpoint, fields, stop);
    // send accepts any success status with a JSON object, so a reply without a token, even one
    // that describes an error, has to be caught here.
    const std::optional<QString> accessToken = textOf(reply, "access_token"_L1);
    if (!accessToken || accessToken->isEmpty())
        throw OAuthError::unexpected(textOf(reply, "error_description"_L1)
                                         .value_or(textOf(reply, "error"_L1).value_or(u"Granola did not return an access token."_s)));
    // The clock is read after the reply arrived, so the lifetime counts from then and not from the
    // start of the sign-in, which may have waited long for the user.
    co_return accountFromTokenReply(reply, clock.wallNow(), client.clientID, client.clientSecret,
        discovery.tokenEndpoint.toString(QUrl::FullyEncoded), discovery.resource, scope);
}

// Takes the account by value, so the coroutine keeps its own copy while suspended. The caller gets
// a new account back and has to store it, as the server may have replaced the refresh token.
QCoro::Task<KeychainStore::GranolaAccount> refresh(KeychainStore::GranolaAccount account, std::stop_token stop)
{
    if (!account.refreshToken || account.refreshToken->isEmpty())
        throw OAuthError::of(OAuthError::Kind::reconnectRequired);
    const QUrl endpoint(account.tokenEndpoint, QUrl::StrictMode);
    // A stored address that is not https (or local) never receives the refresh token.
    if (!endpoint.isValid() || endpoint.host().isEmpty() || !isAllowedAddress(endpoint))
        throw OAuthError::of(OAuthError::Kind::reconnectRequired);
    SignInKit::FormFields fields {
        { u"client_id"_s, account.clientID },
        { u"grant_type"_s, u"refresh_token"_s },
        { u"refresh_token"_s, *account.refreshToken },
        { u"resource"_s, account.resource },
    };
    if (account.clientSecret)
        fields.append({ u"client_secret"_s, *account.clientSecret });
    // The stored scope is sent only if there is text in it; otherwise the parameter is left out
    // altogether.
    if (account.scope && !account.scope->isEmpty())
        fields.append({ u"scope"_s, *account.scope });
    const QJsonObject reply = co_await postForm(endpoint, fields, stop);
    const std::optional<QString> accessToken = textOf(reply, "access_token"_L1);
    if (!accessToken || accessToken->isEmpty())
        throw OAuthError::of(OAuthError::Kind::reconnectRequired);
    // Starts from the old account so that client id, secret, endpoint and resource carry over;
    // only what the reply can change is overwritten.
    KeychainStore::GranolaAccount renewed = account;
    renewed.accessToken = *accessToken;
    // A server that rotates refresh tokens sends a new one, which must replace the old. One that
    // does not leaves it out, and the current token stays in use.
    renewed.refreshToken = textOf(reply, "refresh_token"_L1).value_or(*account.refreshToken);
    // The old expiry belonged to the old access token. Without a lifetime in the reply the new
    // expiry is unknown and must not inherit it.
    renewed.expiresAt.reset();
    if (const QJsonValue lifetime = reply.value("expires_in"_L1); lifetime.isDouble())
        renewed.expiresAt = oauthClock(nullptr).wallNow().addMSecs(qint64(std::clamp(lifetime.toDouble(), -1e12, 1e12) * 1000));
    // Without a scope in the reply, the stored one stays as it was.
    if (const std::optional<QString> scope = textOf(reply, "scope"_L1))
        renewed.scope = scope;
    co_return renewed;
}

} // namespace GranolaOAuth
