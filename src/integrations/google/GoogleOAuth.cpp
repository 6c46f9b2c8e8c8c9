/*
 * Signs a Google account in, refreshes its access token and revokes tokens, using SignInKit for
 * the browser step and the form posts. Sign-in sends the user to the consent address, trades the
 * returned code and its verifier at the token endpoint, and turns the reply into an account
 * record. Refresh posts to the same endpoint and lays the reply over a copy of the old record. The
 * functions that read replies take the JSON and the current time as arguments and do no network
 * work. Nothing here stores the record, so the caller has to keep what it gets back.
 */
#include "integrations/google/GoogleOAuth.h"

#include "integrations/google/GoogleDataDisclosure.h"

#include "BuildConfig.h"
#include "base/Endpoints.h"
#include "models/Transport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QUrlQuery>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace GoogleOAuth {

namespace {

const QString googleUnexpectedAnswer = u"Google returned an unexpected response."_s;

// A number sent as a string, such as "3600" in quotes, counts as missing, and both callers then
// treat the reply as failed.
std::optional<double> googleLifetime(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

// A negative lifetime is accepted and gives a time in the past, so the record starts out expired.
QDateTime googleExpiry(const QDateTime &now, double seconds)
{
    // A lifetime is believed up to a year, so that it always makes a valid date.
    const double bounded = std::clamp(seconds, -1.0e9, 3.2e7);
    // 3600 seconds become 3,600,000 ms. The upper bound of 3.2e7 seconds is about 370 days, so a
    // larger value ends there.
    return now.addMSecs(qint64(std::llround(bounded * 1000.0)));
}

// Prefers the readable description to the short error code, and uses the caller's sentence when
// neither is a string.
QString googleFailureText(const QJsonObject &reply, const QString &fallback)
{
    const QJsonValue description = reply.value(u"error_description"_s);
    if (description.isString())
        return description.toString();
    const QJsonValue error = reply.value(u"error"_s);
    if (error.isString())
        return error.toString();
    return fallback;
}

QUrl googleTokenURL()
{
    return Endpoints::appending(Endpoints::shared().googleOAuth, u"token");
}

} // namespace

// The static lives until the program ends, so callers may keep the reference.
const SignInKit::ServiceWords &words()
{
    static const SignInKit::ServiceWords google { QString(serviceName), {} };
    return google;
}

QString clientID()
{
    return QString::fromUtf8(BuildConfig::googleClientId).trimmed();
}

QString clientSecret()
{
    return QString::fromUtf8(BuildConfig::googleClientSecret).trimmed();
}

// Trims again because a caller may pass its own values instead of the defaults. The prefix test is
// case-sensitive: "YOUR_CLIENT_ID" counts as not configured.
bool isConfigured(const QString &id, const QString &secret)
{
    const QString trimmedID = id.trimmed();
    const QString trimmedSecret = secret.trimmed();
    return !trimmedID.isEmpty() && !trimmedID.startsWith(u"YOUR_"_s) && !trimmedSecret.isEmpty()
        && !trimmedSecret.startsWith(u"YOUR_"_s);
}

const QStringList &requestedScopes()
{
    // The notice before the sign-in lists the same accesses.
    static const QStringList scopes = GoogleDataDisclosure::scopes(true);
    return scopes;
}

// The answer has three states: no record or no recorded scopes means unknown, which is not the
// same as lacking the scope. canSendMail relies on this and refuses only on a definite true.
std::optional<bool> lacksMailSendScope(const std::optional<KeychainStore::GoogleAccount> &account)
{
    if (!account || !account->grantedScopes)
        return std::nullopt;
    // Whole scopes are compared, so a longer scope that merely contains this one doesn't match.
    // "openid email" gives true.
    const QStringList granted = account->grantedScopes->split(u' ', Qt::SkipEmptyParts);
    return !granted.contains(QString(mailSendScope));
}

std::optional<QString> emailFromIDToken(const QString &idToken)
{
    // Empty pieces are dropped before the count, so "a..c" or a token with nothing after its last
    // dot has two pieces and is refused.
    const QStringList pieces = idToken.split(u'.', Qt::SkipEmptyParts);
    if (pieces.size() != 3)
        return std::nullopt;
    QString payload = pieces.at(1);
    // Token parts use the URL alphabet and leave the padding off. The two swaps and the "=" signs
    // restore standard base64: a payload of 10 characters gets two.
    payload.replace(u'-', u'+').replace(u'_', u'/');
    while (payload.size() % 4 != 0)
        payload += u'=';
    // With this option a stray character makes decoding fail, where the default would skip it and
    // decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(payload.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonValue email = document.object().value(u"email"_s);
    if (!email.isString())
        return std::nullopt;
    return email.toString();
}

namespace {

// Not a coroutine itself: the form body is built during the call and the kit's task is returned,
// so `fields` isn't needed once this returns.
QCoro::Task<QJsonObject> postForm(QUrl url, FormFields fields, std::stop_token stop = {})
{
    return SignInKit::postForm(
        std::move(url), SignInKit::formBody(fields).toUtf8(), googleUnexpectedAnswer, std::move(stop));
}

} // namespace

// signIn hands this function to the kit as its consentURL, so the signature has to fit that
// callback.
QUrl authorizationURL(const QUrl &redirectURI, const QString &challenge, const QString &state)
{
    QUrl url = Endpoints::appending(Endpoints::shared().googleAccounts, u"o/oauth2/v2/auth");
    QUrlQuery query;
    query.addQueryItem(u"client_id"_s, clientID());
    query.addQueryItem(u"redirect_uri"_s, redirectURI.toString());
    query.addQueryItem(u"response_type"_s, u"code"_s);
    query.addQueryItem(u"scope"_s, requestedScopes().join(u' '));
    // Google is given only the hash here. The verifier it was made from follows in the code
    // exchange, which ties the exchange to this request.
    query.addQueryItem(u"code_challenge"_s, challenge);
    query.addQueryItem(u"code_challenge_method"_s, u"S256"_s);
    query.addQueryItem(u"state"_s, state);
    // Offline access is what makes Google issue a refresh token, and accountFromExchange fails
    // without one. Forcing the consent prompt gets a new one even when the user has approved the
    // app before.
    query.addQueryItem(u"access_type"_s, u"offline"_s);
    query.addQueryItem(u"prompt"_s, u"consent"_s);
    url.setQuery(query);
    return url;
}

KeychainStore::GoogleAccount accountFromExchange(const QJsonObject &reply, const QDateTime &now)
{
    const QJsonValue access = reply.value(u"access_token"_s);
    const QJsonValue refreshToken = reply.value(u"refresh_token"_s);
    const auto lifetime = googleLifetime(reply.value(u"expires_in"_s));
    // All three values are required: without a refresh token or a lifetime the record couldn't be
    // renewed in time.
    if (!access.isString() || !refreshToken.isString() || !lifetime)
        throw OAuthError::unexpected(googleFailureText(reply, u"Google didn't return the expected tokens."_s));
    KeychainStore::GoogleAccount account;
    account.accessToken = access.toString();
    account.refreshToken = refreshToken.toString();
    account.expiresAt = googleExpiry(now, *lifetime);
    const QJsonValue idToken = reply.value(u"id_token"_s);
    // The address is only a label here, so an absent or unreadable ID token doesn't fail the
    // sign-in.
    account.email
        = (idToken.isString() ? emailFromIDToken(idToken.toString()) : std::nullopt).value_or(u"Google account"_s);
    const QJsonValue scope = reply.value(u"scope"_s);
    // OAuth lets a server leave the scope out when it granted exactly what was asked, so the
    // requested list is recorded in that case.
    account.grantedScopes = scope.isString() ? scope.toString() : requestedScopes().join(u' ');
    return account;
}

KeychainStore::GoogleAccount accountFromRefresh(
    const KeychainStore::GoogleAccount &account, const QJsonObject &reply, const QDateTime &now)
{
    const QJsonValue access = reply.value(u"access_token"_s);
    const auto lifetime = googleLifetime(reply.value(u"expires_in"_s));
    if (!access.isString() || !lifetime) {
        // Looked at only when the reply has no usable token. An "error" that isn't a string reads
        // as empty and falls through to the general failure.
        if (reply.value(u"error"_s).toString() == u"invalid_grant"_s)
            throw OAuthError::of(OAuthError::Kind::revoked, words());
        throw OAuthError::unexpected(googleFailureText(reply, u"Google didn't return a refreshed token."_s));
    }
    // Starting from a copy keeps the email, and also the refresh token and scopes when the reply
    // doesn't repeat them.
    KeychainStore::GoogleAccount refreshed = account;
    refreshed.accessToken = access.toString();
    refreshed.expiresAt = googleExpiry(now, *lifetime);
    // A new refresh token replaces the old one, so the caller must store the returned record and
    // not just its access token.
    if (const QJsonValue token = reply.value(u"refresh_token"_s); token.isString())
        refreshed.refreshToken = token.toString();
    if (const QJsonValue scope = reply.value(u"scope"_s); scope.isString())
        refreshed.grantedScopes = scope.toString();
    return refreshed;
}

QCoro::Task<KeychainStore::GoogleAccount> signIn(std::stop_token stop, Clock *clock)
{
    SignInKit::BrowserRedirect redirect;
    redirect.words = words();
    redirect.consentURL = &authorizationURL;
    redirect.timeout = redirectTimeout;
    // `stop` is passed as a copy because the exchange below needs it too.
    const SignInKit::AuthorizationCode granted
        = co_await SignInKit::authorizeInBrowser(std::move(redirect), stop, clock);

    // The redirect address has to equal the one in the consent request, so it comes from the kit's
    // result and isn't built again.
    FormFields fields { { u"code"_s, granted.code }, { u"client_id"_s, clientID() },
        { u"client_secret"_s, clientSecret() }, { u"redirect_uri"_s, granted.redirectURI.toString() },
        { u"grant_type"_s, u"authorization_code"_s }, { u"code_verifier"_s, granted.verifier } };
    const QJsonObject reply = co_await postForm(googleTokenURL(), std::move(fields), stop);
    // The time is read after the reply has arrived, so the time the user spent on the consent page
    // doesn't count against the lifetime.
    co_return accountFromExchange(reply, QDateTime::currentDateTimeUtc());
}

// The account is taken by value so that it lives in the coroutine and can still be read after the
// wait.
QCoro::Task<KeychainStore::GoogleAccount> refresh(KeychainStore::GoogleAccount account, std::stop_token stop)
{
    FormFields fields { { u"client_id"_s, clientID() }, { u"client_secret"_s, clientSecret() },
        { u"refresh_token"_s, account.refreshToken }, { u"grant_type"_s, u"refresh_token"_s } };
    const QJsonObject reply = co_await postForm(googleTokenURL(), std::move(fields), std::move(stop));
    co_return accountFromRefresh(account, reply, QDateTime::currentDateTimeUtc());
}

QCoro::Task<void> revoke(QString token)
{
    // The token goes in the body, so no proxy or server log keeps it with the address.
    const QUrl url = Endpoints::appending(Endpoints::shared().googleOAuth, u"revoke");
    HttpRequest request = HttpRequest::make(url, "POST", SignInKit::formBody({ { u"token"_s, token } }).toUtf8());
    request.request.setTransferTimeout(int(std::chrono::milliseconds(SignInKit::formTimeout).count()));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("User-Agent", "Quorvel");
    try {
        // The answer is dropped, so a caller can't learn whether Google accepted the request.
        co_await Transport::data(std::move(request));
    } catch (...) {
        // Revoking is best effort: the keyring item is already gone.
    }
}

} // namespace GoogleOAuth
