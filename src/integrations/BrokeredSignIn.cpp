/*
 * Signs the user in to an outside service through a function on the app's own backend.
 * signInPayload runs the steps in order: functionURL checks the configuration, startRequest posts
 * for a state and an authorize page, the browser opens that page, and pollPayload asks the
 * function about the state until the payload with the access token is there. Failures are thrown
 * as OAuthError in the service's own words, while CancelledError passes through unchanged.
 * Environment can replace the account, clock, network and browser opener.
 */
#include "integrations/BrokeredSignIn.h"

#include "account/AccountBackend.h"
#include "account/AuthManager.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/Clock.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QNetworkAccessManager>

using namespace Qt::StringLiterals;
namespace BrokeredSignIn {

namespace {

using Kind = SignInKit::OAuthError::Kind;

AuthManager &accountOf(const Environment &environment)
{
    return environment.account ? *environment.account : AuthManager::shared();
}

Clock &clockOf(const Environment &environment)
{
    return environment.clock ? *environment.clock : systemClock();
}

QNetworkAccessManager *networkOf(const Environment &environment)
{
    if (environment.network)
        return environment.network;
    // Created on first use and kept until the process ends. A QNetworkAccessManager belongs to the
    // thread that created it, so calls that rely on this one have to come from that same thread.
    static QNetworkAccessManager *shared = new QNetworkAccessManager();
    return shared;
}

// An empty body, malformed JSON and a top-level array all give nullopt, so callers have one case
// to handle for an unusable answer.
std::optional<QJsonObject> jsonObject(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

AccountRequest functionRequest(const Environment &environment, QUrl url, QByteArray method, const QString &token)
{
    AccountRequest request
        = AccountRequest::make(std::move(url), std::move(method), accountOf(environment).publishableKey());
    request.setBearer(token);
    request.setHeader("User-Agent", "Quorvel");
    request.timeout = std::chrono::seconds(60);
    return request;
}

SignInKit::OAuthError failure(Kind kind, const Service &service)
{
    return SignInKit::OAuthError::of(kind, service.words);
}

} // namespace

std::optional<QUrl> functionURL(const Service &service, const Environment &environment)
{
    const QString base = Endpoints::shared().backend.toString().trimmed();
    // A base that is empty or still contains YOUR_PROJECT_REF counts as not configured, which
    // signInPayload reports before it makes any request.
    if (base.isEmpty() || base.contains(u"YOUR_PROJECT_REF"_s, Qt::CaseInsensitive))
        return std::nullopt;
    if (!AccountBackend::isConfigured(accountOf(environment).publishableKey()))
        return std::nullopt;
    // The slash is added only if the base lacks one, so both spellings lead to the same path.
    const QString text = base + (base.endsWith(u'/') ? u""_s : u"/"_s) + u"functions/v1/"_s + service.function;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isConfigured(const Service &service, const Environment &environment)
{
    return functionURL(service, environment).has_value();
}

// Decides what may be handed to the browser: https with any host, and plain http only for this
// machine. Other schemes are refused, since the desktop could pass them to some other program.
bool isOpenableAuthorizeURL(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    if (scheme != u"http")
        return false;
    if (url.host().compare(u"localhost"_s, Qt::CaseInsensitive) == 0)
        return true;
    // QHostAddress parses literal addresses and does no name lookup: a host name gives a null
    // address and is refused.
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

// A missing key, a JSON null and a value of another type all give nullopt, whereas an empty string
// is returned as it is.
std::optional<QString> optionalText(const QJsonObject &payload, const QString &key)
{
    const QJsonValue value = payload.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// The parameters are taken by value because a coroutine outlives the call expression; references
// to the caller's temporaries could dangle after the first suspension.
QCoro::Task<StartedFlow> startRequest(
    Service service, QUrl function, QString accessToken, Environment environment, std::stop_token stop)
{
    const QString &word = service.words.service;
    AccountRequest request = functionRequest(environment, function, "POST", accessToken);
    request.setHeader("Content-Type", "application/json");
    request.body = "{}";
    const AccountHttp http(networkOf(environment), clockOf(environment));
    AccountReply reply;
    try {
        reply = co_await http.send(std::move(request), stop);
    } catch (const CancelledError &) {
        throw;
    } catch (const std::exception &error) {
        // If a stop was requested meanwhile, the network error is reported as a cancellation and
        // not as a failed sign-in.
        throwIfCancelled(stop);
        throw SignInKit::OAuthError::unexpected(
            u"Couldn't reach "_s + word + u" sign-in: "_s + QString::fromUtf8(error.what()));
    }
    const std::optional<QJsonObject> answer = jsonObject(reply.body);
    // A reply that is not HTTP becomes status 0, matches none of the codes below and ends in one
    // of the general errors.
    const int status = reply.isHTTP ? reply.status : 0;
    if (status == 200) {
        // Without a usable JSON object both values are null, so a bad body and a missing field end
        // in the same error.
        const QJsonValue state = answer ? answer->value(u"state"_s) : QJsonValue();
        const QJsonValue address = answer ? answer->value(u"authorize_url"_s) : QJsonValue();
        const QUrl url = address.isString() ? QUrl(address.toString(), QUrl::StrictMode) : QUrl();
        // Only a page on the open web (or a local stand-in) is handed to the browser.
        if (state.isString() && isOpenableAuthorizeURL(url))
            co_return StartedFlow { state.toString(), url };
        throw SignInKit::OAuthError::unexpected(word + u" sign-in returned an unexpected response."_s);
    }
    // Tested before the error code, so a 401 means not signed in whatever the body says.
    if (status == 401)
        throw failure(Kind::notSignedIn, service);
    const QJsonValue code = answer ? answer->value(u"error"_s) : QJsonValue();
    if (code.isString()) {
        if (code.toString() == u"server_not_configured")
            throw failure(Kind::serverNotConfigured, service);
        throw SignInKit::OAuthError::unexpected(word + u" sign-in couldn't start ("_s + code.toString() + u")."_s);
    }
    throw SignInKit::OAuthError::unexpected(
        word + u" sign-in couldn't start (HTTP "_s + QString::number(status) + u")."_s);
}

QCoro::Task<QJsonObject> pollPayload(
    Service service, QUrl function, QString state, Environment environment, std::stop_token stop)
{
    using namespace std::chrono_literals;
    const QString &word = service.words.service;
    Clock &clock = clockOf(environment);
    AuthManager &account = accountOf(environment);
    const AccountHttp http(networkOf(environment), clock);
    const auto start = clock.now();
    const auto deadline = start + std::chrono::nanoseconds(pollDeadline);
    for (;;) {
        // Tested before the wait, so a round that starts just ahead of the deadline still sleeps
        // and polls once more.
        if (clock.now() >= deadline)
            throw failure(Kind::timedOut, service);
        // Waits 2 seconds per round during the first minute and 5 seconds after it. Leaving out
        // the time the requests take, polls fall at 2, 4 and so on up to 60 seconds, then at 65
        // and 70.
        co_await clock.sleep(
            clock.now() - start < 60s ? std::chrono::nanoseconds(2s) : std::chrono::nanoseconds(5s), stop);

        QUrl address = function;
        // The state is opaque: every reserved character of it goes encoded.
        address.setQuery(u"poll="_s + QString::fromLatin1(QUrl::toPercentEncoding(state)), QUrl::StrictMode);
        if (!address.isValid())
            throw SignInKit::OAuthError::unexpected(u"Could not build the "_s + word + u" sign-in poll URL."_s);

        // Asked for in every round, because the user may take longer in the browser than one
        // access token lasts.
        const std::optional<QString> token = co_await account.validAccessToken();
        throwIfCancelled(stop);
        if (!token)
            throw failure(Kind::notSignedIn, service);

        AccountReply reply;
        try {
            reply = co_await http.send(functionRequest(environment, address, "GET", *token), stop);
        } catch (const CancelledError &) {
            throw;
        } catch (const std::exception &) {
            throwIfCancelled(stop);
            continue; // the network may come back before the deadline
        }
        // An answer that is not a JSON object counts as not ready yet, whatever its status, and
        // the loop goes on until the deadline.
        const std::optional<QJsonObject> answer = jsonObject(reply.body);
        if (!answer)
            continue;
        if (reply.isHTTP && reply.status == 401)
            throw failure(Kind::notSignedIn, service);
        const QJsonValue status = answer->value(u"status"_s);
        // A missing status is treated like "pending". An unknown status string passes the tests
        // below as well and leads to another round.
        if (!status.isString() || status.toString() == u"pending")
            continue;
        if (status.toString() == u"error") {
            const QJsonValue code = answer->value(u"error"_s);
            const QString name = code.isString() ? code.toString() : u"unknown_error"_s;
            if (name == u"access_denied")
                throw failure(Kind::denied, service);
            if (name == u"server_not_configured")
                throw failure(Kind::serverNotConfigured, service);
            throw SignInKit::OAuthError::unexpected(word + u" sign-in failed ("_s + name + u")."_s);
        }
        if (status.toString() == u"ready") {
            const QJsonValue payload = answer->value(u"payload"_s);
            // Only the access token is required. The payload is returned whole, and optionalText
            // can read fields that may be absent.
            if (payload.isObject() && payload.toObject().value(u"access_token"_s).isString())
                co_return payload.toObject();
            throw SignInKit::OAuthError::unexpected(word + u"'s response was missing the access token."_s);
        }
    }
}

QCoro::Task<QJsonObject> signInPayload(Service service, Environment environment, std::stop_token stop)
{
    const std::optional<QUrl> function = functionURL(service, environment);
    if (!function)
        throw failure(Kind::notConfigured, service);
    const std::optional<QString> token = co_await accountOf(environment).validAccessToken();
    // Comes before the token test, so a cancelled sign-in ends as cancelled and not as "not signed
    // in".
    throwIfCancelled(stop);
    if (!token)
        throw failure(Kind::notSignedIn, service);
    const StartedFlow flow = co_await startRequest(service, *function, *token, environment, stop);
    // startRequest has already checked this address with isOpenableAuthorizeURL. Polling starts
    // right after, without waiting for the browser.
    if (environment.openBrowser)
        environment.openBrowser(flow.authorizeURL);
    else
        QDesktopServices::openUrl(flow.authorizeURL);
    const QJsonObject payload = co_await pollPayload(service, *function, flow.state, environment, stop);
    co_return payload;
}

} // namespace BrokeredSignIn
