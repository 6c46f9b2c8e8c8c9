#include "integrations/SignInKit.h"

#include "account/SupabaseOAuth.h"
#include "base/net/LoopbackRedirectServer.h"
#include "base/text/ForeignText.h"
#include "models/Transport.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringList>
#include <QtGui/QDesktopServices>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SignInKit {

OAuthError::OAuthError(Kind kind, QString description)
    : m_kind(kind)
    , m_description(std::move(description))
    , m_what(m_description.toStdString())
{
}

OAuthError OAuthError::unexpected(const QString &message)
{
    // The message often carries a sign-in server's own words (its error_description).
    return OAuthError(Kind::unexpected, ForeignText::bounded(message));
}

OAuthError OAuthError::of(Kind kind, const ServiceWords &words)
{
    return OAuthError(kind, sentence(kind, words));
}

QString sentence(OAuthError::Kind kind, const ServiceWords &words)
{
    const QString &s = words.service;
    switch (kind) {
    case OAuthError::Kind::unexpected:
        return {};
    case OAuthError::Kind::notConfigured:
        return s + u" sign-in isn't set up in this build. Paste "_s + words.token + u" instead."_s;
    case OAuthError::Kind::notSignedIn:
        return u"Sign in to Quorvel before connecting "_s + s + u", or paste "_s + words.token + u" instead."_s;
    case OAuthError::Kind::serverNotConfigured:
        return s + u" sign-in isn't finished being set up on the server. Paste "_s + words.token + u" instead."_s;
    case OAuthError::Kind::denied:
        return s + u" authorization was declined \u2014 nothing was connected."_s;
    case OAuthError::Kind::timedOut:
        return s + u" sign-in timed out before it was approved. Try connecting again."_s;
    case OAuthError::Kind::stateMismatch:
        return u"The response didn't match this sign-in attempt, so it was discarded. Try connecting again."_s;
    case OAuthError::Kind::revoked:
        return s + u" access was revoked. Reconnect "_s + s + u" in Settings \u2192 Integrations."_s;
    case OAuthError::Kind::expired:
        return u"The code expired before it was entered on "_s + s + u". Try connecting again."_s;
    case OAuthError::Kind::reconnectRequired:
        return s + u"'s authorization has expired. Reconnect "_s + s + u" in Settings \u203A Integrations."_s;
    }
    return {};
}

QString formBody(const FormFields &fields)
{
    QStringList parts;
    parts.reserve(fields.size());
    for (const auto &[name, value] : fields)
        parts.append(name + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value)));
    std::sort(parts.begin(), parts.end());
    return parts.join(u'&');
}

QCoro::Task<QJsonObject> postForm(QUrl url, QByteArray body, QString unexpectedText, std::stop_token stop)
{
    HttpRequest request = HttpRequest::make(std::move(url), "POST", std::move(body));
    request.request.setTransferTimeout(int(std::chrono::milliseconds(formTimeout).count()));
    request.setHeader("Content-Type", "application/x-www-form-urlencoded");
    request.setHeader("Accept", "application/json");
    request.setHeader("User-Agent", "Quorvel");
    const HttpReply reply = co_await Transport::data(std::move(request), std::move(stop));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        throw OAuthError::unexpected(unexpectedText);
    co_return document.object();
}

QCoro::Task<AuthorizationCode> authorizeInBrowser(BrowserRedirect redirect, std::stop_token stop, Clock *clock)
{
    const QString verifier = SupabaseOAuth::randomURLSafeString(64);
    const QString state = SupabaseOAuth::randomURLSafeString(32);
    const QString challenge = SupabaseOAuth::codeChallenge(verifier);
    const ServiceWords words = redirect.words;

    LoopbackRedirectServer server { words.service, std::nullopt, clock };
    // Every way out of this function frees the port, a throw from start() included.
    const auto stopListening = qScopeGuard([&server] { server.stop(); });
    const quint16 port = server.start();
    const QUrl redirectURI = LoopbackRedirectServer::redirectURI(port);
    const QUrl consent = redirect.consentURL ? redirect.consentURL(redirectURI, challenge, state) : QUrl();
    if (!consent.isValid() || consent.isEmpty())
        throw OAuthError::unexpected(u"Could not build the "_s + words.service + u" sign-in URL."_s);
    if (redirect.openBrowser)
        redirect.openBrowser(consent);
    else
        QDesktopServices::openUrl(consent);

    const LoopbackRedirectServer::Redirect answer = co_await server.waitForRedirect(redirect.timeout, stop);
    const LoopbackRedirectServer::Verdict verdict = LoopbackRedirectServer::judge(answer, state);
    switch (verdict.kind) {
    case LoopbackRedirectServer::Verdict::Kind::authorized:
        break;
    case LoopbackRedirectServer::Verdict::Kind::denied:
        throw OAuthError::of(OAuthError::Kind::denied, words);
    case LoopbackRedirectServer::Verdict::Kind::failed:
        throw OAuthError::unexpected(words.service + u" sign-in failed ("_s + verdict.value + u")."_s);
    case LoopbackRedirectServer::Verdict::Kind::stateMismatch:
        throw OAuthError::of(OAuthError::Kind::stateMismatch, words);
    case LoopbackRedirectServer::Verdict::Kind::missingCode:
        throw OAuthError::unexpected(words.service + u"'s response was missing the authorization code."_s);
    }
    co_return AuthorizationCode { verdict.value, verifier, redirectURI };
}

} // namespace SignInKit
