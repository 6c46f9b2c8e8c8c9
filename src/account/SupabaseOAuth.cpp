#include "account/SupabaseOAuth.h"

#include "account/AccountBackend.h"
#include "account/AccountLogging.h"
#include "account/AuthManager.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>
#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkAccessManager>

#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace SupabaseOAuth {

namespace {

const QString randomSourceFailed
    = u"Sign-in couldn't start because the system's secure random source failed. Try again."_s;
const QString cannotBuildURL = u"Could not build the Google sign-in URL."_s;
const QString unexpectedServerResponse = u"Unexpected response from the sign-in server."_s;

QString base64URL(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

/// The caller's network access manager, or one owned for the length of the call.
struct Network {
    explicit Network(QNetworkAccessManager *given)
        : owned(given ? nullptr : std::make_unique<QNetworkAccessManager>())
        , manager(given ? given : owned.get())
    {
    }
    std::unique_ptr<QNetworkAccessManager> owned;
    QNetworkAccessManager *manager;
};

Clock &clockOf(const Environment &environment)
{
    return environment.clock ? *environment.clock : systemClock();
}

} // namespace

OAuthError::OAuthError(Kind kind, QString description)
    : m_kind(kind)
    , m_description(std::move(description))
    , m_what(m_description.toStdString())
{
}

OAuthError OAuthError::denied(QString providerName)
{
    return OAuthError(Kind::denied, providerName + u" sign-in was cancelled."_s);
}

OAuthError OAuthError::unexpected(QString text)
{
    return OAuthError(Kind::unexpected, std::move(text));
}

OAuthError OAuthError::noPortAvailable()
{
    QStringList ports;
    for (const quint16 port : loopbackPorts)
        ports.append(QString::number(port));
    return OAuthError(Kind::noPortAvailable,
        u"Couldn't open a local port for sign-in. Quit anything using ports "_s + ports.join(u", "_s)
            + u" and try again."_s);
}

bool secureRandomBytes(QByteArray &buffer)
{
    return RAND_bytes(reinterpret_cast<unsigned char *>(buffer.data()), int(buffer.size())) == 1;
}

QString randomURLSafeString(int byteCount, const RandomBytesSource &source)
{
    QByteArray bytes(qMax(byteCount, 1), Qt::Uninitialized);
    if (!source || !source(bytes))
        throw OAuthError::unexpected(randomSourceFailed);
    return base64URL(bytes);
}

QString codeChallenge(const QString &verifier)
{
    return base64URL(QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256));
}

QUrl authorizeURL(const QUrl &authBase, const QUrl &redirectURI, const QString &challenge)
{
    QUrl url = Endpoints::appending(authBase, u"authorize");
    if (!url.isValid() || !redirectURI.isValid())
        return {};
    QUrlQuery query;
    // QUrlQuery leaves "+" as it is, which a server reads as a space: encode it in values.
    const auto value = [](QString text) { return text.replace(u'+', u"%2B"_s); };
    query.addQueryItem(u"provider"_s, rawValue(Provider::google));
    query.addQueryItem(u"redirect_to"_s, value(redirectURI.toString(QUrl::FullyEncoded)));
    query.addQueryItem(u"code_challenge"_s, value(challenge));
    query.addQueryItem(u"code_challenge_method"_s, u"s256"_s);
    url.setQuery(query);
    return url.isValid() ? url : QUrl();
}

QCoro::Task<QSet<Provider>> fetchEnabledProviders(QUrl authBase, QString publishableKey, Environment environment)
{
    Network network(environment.network);
    AccountHttp http(network.manager, clockOf(environment));
    AccountRequest request = AccountRequest::make(Endpoints::appending(authBase, u"settings"), "GET", publishableKey);
    request.timeout = providersTimeout;
    AccountReply reply;
    try {
        reply = co_await http.send(std::move(request));
    } catch (...) {
        co_return QSet<Provider> {};
    }
    if (!reply.isSuccess())
        co_return QSet<Provider> {};
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    const QJsonValue google = document.object().value(u"external"_s).toObject().value(u"google"_s);
    if (document.isObject() && google.isBool() && google.toBool())
        co_return QSet<Provider> { Provider::google };
    co_return QSet<Provider> {};
}

std::pair<std::unique_ptr<LoopbackRedirectServer>, quint16> startLoopbackServer(
    const QString &serviceName, Clock *clock)
{
    for (const quint16 port : loopbackPorts) {
        auto server = std::make_unique<LoopbackRedirectServer>(serviceName, port, clock);
        try {
            const quint16 bound = server->start();
            return { std::move(server), bound };
        } catch (const LoopbackRedirectServer::LoopbackError &) {
            server->stop();
        }
    }
    throw OAuthError::noPortAvailable();
}

QCoro::Task<QByteArray> signInWithGoogle(
    QUrl authBase, QString publishableKey, Environment environment, std::stop_token token)
{
    throwIfCancelled(token);
    const QString verifier = randomURLSafeString(64, environment.randomBytes);
    const QString challenge = codeChallenge(verifier);
    auto started = startLoopbackServer(googleDisplayName, environment.clock);
    const std::unique_ptr<LoopbackRedirectServer> server = std::move(started.first);
    const quint16 port = started.second;
    // Stopped exactly once on every way out, as soon as the outcome is known.
    const auto stopServer = qScopeGuard([&server] { server->stop(); });

    const QUrl authorize = authorizeURL(authBase, LoopbackRedirectServer::redirectURI(port), challenge);
    if (!authorize.isValid())
        throw OAuthError::unexpected(cannotBuildURL);
    if (environment.openInBrowser)
        environment.openInBrowser(authorize);
    else
        AuthManager::shared().openInBrowser(authorize);

    const LoopbackRedirectServer::Redirect redirect = co_await server->waitForRedirect(redirectTimeout, token);
    const LoopbackRedirectServer::Verdict verdict = LoopbackRedirectServer::judge(redirect, std::nullopt);
    switch (verdict.kind) {
    case LoopbackRedirectServer::Verdict::Kind::denied:
        throw OAuthError::denied(googleDisplayName);
    case LoopbackRedirectServer::Verdict::Kind::failed:
        throw OAuthError::unexpected(u"Google sign-in failed ("_s + verdict.value + u")."_s);
    case LoopbackRedirectServer::Verdict::Kind::stateMismatch: // no state is sent: PKCE binds the code
    case LoopbackRedirectServer::Verdict::Kind::missingCode:
        throw OAuthError::unexpected(
            QString(googleDisplayName) + u" sign-in came back without an authorization code."_s);
    case LoopbackRedirectServer::Verdict::Kind::authorized:
        break;
    }
    QByteArray answer = co_await exchangeCode(
        verdict.value, verifier, authBase, publishableKey, std::move(environment), std::move(token));
    co_return answer;
}

QCoro::Task<QByteArray> exchangeCode(QString code, QString verifier, QUrl authBase, QString publishableKey,
    Environment environment, std::stop_token token)
{
    Network network(environment.network);
    AccountHttp http(network.manager, clockOf(environment));
    QUrl url = Endpoints::appending(authBase, u"token");
    url.setQuery(u"grant_type=pkce"_s);
    AccountRequest request = AccountRequest::make(url, "POST", publishableKey);
    request.setHeader("Content-Type", "application/json");
    request.timeout = exchangeTimeout;
    const QJsonObject body { { u"auth_code"_s, code }, { u"code_verifier"_s, verifier } };
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);

    const AccountReply reply = co_await http.send(std::move(request), std::move(token));
    if (!reply.isHTTP)
        throw OAuthError::unexpected(unexpectedServerResponse);
    if (reply.isSuccess())
        co_return reply.body;
    logAccountInfo("code exchange refused", reply.status);
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    if (document.isObject()) {
        const QJsonObject object = document.object();
        for (const QString &key : { u"error_description"_s, u"msg"_s, u"message"_s }) {
            const QJsonValue value = object.value(key);
            if (value.isString())
                throw OAuthError::unexpected(value.toString());
        }
    }
    throw OAuthError::unexpected(u"Sign-in couldn't be completed (%1)."_s.arg(reply.status));
}

std::function<QCoro::Task<QByteArray>(QUrl, QString, std::stop_token)> googleSignInService(Environment environment)
{
    return [environment](QUrl authBase, QString key, std::stop_token token) {
        return signInWithGoogle(std::move(authBase), std::move(key), environment, std::move(token));
    };
}

std::function<QCoro::Task<QSet<Provider>>(QUrl, QString)> enabledProvidersService(Environment environment)
{
    return [environment](QUrl authBase, QString key) {
        return fetchEnabledProviders(std::move(authBase), std::move(key), environment);
    };
}

} // namespace SupabaseOAuth
