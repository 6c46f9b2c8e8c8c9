/*
 * Runs GitHub's device sign-in and keeps the login that belongs to a token. requestDeviceCode
 * obtains a code with its expiry, and pollForToken takes that code and asks at intervals until a
 * token, a refusal or the expiry ends the wait. refreshLogin is a separate step that asks the API
 * whose token it is and stores the name. Sign-in failures are thrown as OAuthError, while
 * refreshLogin answers a transport failure or an unusable reply with no value.
 */
#include "integrations/github/GitHubOAuth.h"

#include "BuildConfig.h"
#include "base/Endpoints.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/ConnectionRecords.h"
#include "integrations/github/GitHubClient.h"
#include "models/Transport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include <algorithm>
#include <chrono>
#include <cmath>

using namespace Qt::StringLiterals;

namespace GitHubOAuth {

namespace {

const QString oauthUnexpectedAnswer = u"GitHub returned an unexpected response."_s;

// Gives a number only for a JSON number, so a numeric string such as "5" counts as missing and the
// caller decides what that means.
std::optional<double> oauthNumber(const QJsonValue &value)
{
    if (!value.isDouble() || std::isnan(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

std::optional<QUrl> oauthWebAddress(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    // Strict mode rejects a malformed address instead of repairing it. The checks below admit only
    // web addresses with a host, so a file: address gives none.
    const QUrl url(value.toString(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (scheme != u"https" && scheme != u"http"))
        return std::nullopt;
    return url;
}

std::chrono::nanoseconds oauthWait(double seconds)
{
    // Goes through nanoseconds so that fractions survive: 5.5 seconds becomes 5,500,000,000.
    return std::chrono::nanoseconds(qint64(std::llround(seconds * 1e9)));
}

} // namespace

const SignInKit::ServiceWords &words()
{
    static const SignInKit::ServiceWords github { u"GitHub"_s, {} };
    return github;
}

QString clientID()
{
    return QString::fromUtf8(BuildConfig::githubClientId).trimmed();
}

// An id that is blank after trimming or begins with YOUR_ counts as not configured.
bool isConfigured(const QString &clientId)
{
    const QString id = clientId.trimmed();
    return !id.isEmpty() && !id.startsWith(u"YOUR_"_s);
}

double clampedPollSeconds(double seconds)
{
    // NaN needs its own branch because std::clamp compares, and comparisons with NaN are false, so
    // it would come back unchanged.
    if (std::isnan(seconds))
        return minimumPollSeconds;
    return std::clamp(seconds, minimumPollSeconds, maximumPollSeconds);
}

// Not a coroutine itself: it hands SignInKit's task back, with the text to use for an unexpected
// answer.
QCoro::Task<QJsonObject> postForm(QUrl url, QString form, std::stop_token stop)
{
    return SignInKit::postForm(std::move(url), form.toUtf8(), oauthUnexpectedAnswer, std::move(stop));
}

// The clock is held by reference across the wait for the reply, so it must outlive the task.
QCoro::Task<DeviceCode> requestDeviceCode(QString clientId, Clock &clock, std::stop_token stop)
{
    const QUrl url = Endpoints::appending(Endpoints::shared().githubWeb, u"login/device/code");
    QString form = u"client_id="_s + clientId.trimmed() + u"&scope=repo"_s;
    const QJsonObject answer = co_await postForm(url, std::move(form), std::move(stop));

    const QJsonValue userCode = answer.value(u"user_code"_s);
    const QJsonValue deviceCode = answer.value(u"device_code"_s);
    const auto verification = oauthWebAddress(answer.value(u"verification_uri"_s));
    const auto expiresIn = oauthNumber(answer.value(u"expires_in"_s));
    // A missing or unreadable interval means GitHub's usual five seconds.
    const double interval = oauthNumber(answer.value(u"interval"_s)).value_or(5);
    // The interval is not among the required fields because it has a fallback. GitHub's own
    // description, when present, is preferred to the general hint.
    if (!userCode.isString() || !deviceCode.isString() || !verification || !expiresIn) {
        const QJsonValue detail = answer.value(u"error_description"_s);
        throw OAuthError::unexpected(u"GitHub didn't issue a device code. "_s
            + (detail.isString()
                    ? detail.toString()
                    : u"Check that the OAuth app's client ID is right and Device Flow is enabled on it."_s));
    }
    // A lifetime is believed up to a day, so that it always makes a valid date.
    const double lifetime = std::clamp(*expiresIn, 0.0, maximumCodeLifetimeSeconds);
    // The relative lifetime becomes a fixed time on the wall clock: 900 adds 900,000 ms. A
    // negative lifetime was clamped to 0, so pollForToken would report that code as expired at
    // once. The interval is stored as received and clamped when polling starts.
    co_return DeviceCode { userCode.toString(), *verification, deviceCode.toString(), interval,
        clock.wallNow().addMSecs(qint64(std::llround(lifetime * 1000.0))) };
}

QCoro::Task<QString> pollForToken(DeviceCode code, QString clientId, Clock &clock, std::stop_token stop)
{
    if (clock.wallNow() >= code.expiresAt)
        throw OAuthError::of(OAuthError::Kind::expired, words());
    const QUrl url = Endpoints::appending(Endpoints::shared().githubWeb, u"login/oauth/access_token");
    const QString form = u"client_id="_s + clientId.trimmed() + u"&device_code="_s + code.deviceCode
        + u"&grant_type=urn:ietf:params:oauth:grant-type:device_code"_s;
    // Kept outside the loop so that a slower pace, once asked for, holds for the later polls.
    double wait = clampedPollSeconds(code.interval);
    for (;;) {
        // Waits before the first request too, as the user needs time to enter the code. stop is
        // copied here because each round uses it again.
        co_await clock.sleep(oauthWait(wait), stop);
        const QJsonObject answer = co_await postForm(url, form, stop);
        const QJsonValue token = answer.value(u"access_token"_s);
        if (token.isString())
            co_return token.toString();
        const QJsonValue error = answer.value(u"error"_s);
        if (error.isString()) {
            const QString name = error.toString();
            if (name == u"authorization_pending" || name == u"slow_down") {
                if (name == u"slow_down") {
                    const auto asked = oauthNumber(answer.value(u"interval"_s));
                    // Without a new interval the wait grows by five seconds, for example from 5 to
                    // 10, before the limits apply.
                    wait = clampedPollSeconds(asked ? *asked : wait + 5);
                }
                // Checked only after a "not yet" answer, so a token that arrives in a poll sent
                // just past the expiry is still accepted.
                if (clock.wallNow() >= code.expiresAt)
                    throw OAuthError::of(OAuthError::Kind::expired, words());
                continue;
            }
            if (name == u"expired_token")
                throw OAuthError::of(OAuthError::Kind::expired, words());
            if (name == u"access_denied")
                throw OAuthError::of(OAuthError::Kind::denied, words());
        }
        // Any other error name, or an answer with neither token nor error, ends the sign-in here
        // instead of polling on.
        const QJsonValue detail = answer.value(u"error_description"_s);
        throw OAuthError::unexpected(detail.isString()
                ? detail.toString()
                : u"GitHub returned an unexpected response while waiting for approval."_s);
    }
}

QString loginOf(Settings &settings)
{
    return ConnectionRecords::of(settings).text(SettingsKeys::githubLogin.name).value_or(QString()).trimmed();
}

void keepLogin(Settings &settings, const QString &login)
{
    // A login that is blank after trimming is passed on as no value, not as an empty text.
    const QString kept = login.trimmed();
    ConnectionRecords::of(settings).setText(
        { { SettingsKeys::githubLogin.name, kept.isEmpty() ? std::nullopt : std::optional(kept) } });
}

std::optional<QString> storedLogin()
{
    const QString login = loginOf(Settings::shared());
    if (login.isEmpty())
        return std::nullopt;
    return login;
}

QCoro::Task<std::optional<QString>> refreshLogin(QString token, std::stop_token stop)
{
    // The same headers as every other GitHub request, the API version among them.
    HttpRequest request
        = GitHubClient::makeRequest(Endpoints::appending(Endpoints::shared().githubAPI, u"user"), token);
    std::optional<HttpReply> reply;
    try {
        reply = co_await Transport::data(std::move(request), std::move(stop));
    } catch (const TransportError &) {
        // Only transport errors become "no login"; other exceptions pass to the caller. No failure
        // path here reaches keepLogin, so a login stored earlier stays.
        co_return std::nullopt;
    }
    if (reply->response.status != 200)
        co_return std::nullopt;
    // A body that is not JSON parses to a null document whose object is empty, so it fails the
    // string test below without a separate parse check.
    const QJsonValue login = QJsonDocument::fromJson(reply->body).object().value(u"login"_s);
    if (!login.isString() || login.toString().isEmpty())
        co_return std::nullopt;
    // Stored in the shared settings, the same place storedLogin reads.
    keepLogin(Settings::shared(), login.toString());
    co_return login.toString();
}

} // namespace GitHubOAuth
