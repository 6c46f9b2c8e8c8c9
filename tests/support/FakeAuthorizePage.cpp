#include "support/FakeAuthorizePage.h"

#include <QCryptographicHash>

using namespace Qt::StringLiterals;

FakeAuthorizePage::FakeAuthorizePage(FakeAccountBackend &backend, QString userId)
    : m_backend(backend)
    , m_userId(std::move(userId))
{
    backend.server().on("GET", u"/auth/v1/authorize"_s).reply([this](const RecordedRequest &r) {
        return authorize(r);
    });
    backend.server()
        .on("POST", u"/auth/v1/token"_s)
        .withQueryItem(u"grant_type"_s, u"pkce"_s)
        .reply([this](const RecordedRequest &r) { return exchange(r); });
}

FakeHttpResponse FakeAuthorizePage::authorize(const RecordedRequest &request)
{
    ++m_authorizeCount;
    m_lastTarget = request.target;
    const auto value = [&](const QString &key) { return request.query.queryItemValue(key, QUrl::FullyDecoded); };
    const QUrl redirectTo(value(u"redirect_to"_s));
    if (value(u"provider"_s) != u"google"_s || value(u"code_challenge_method"_s) != u"s256"_s
        || value(u"code_challenge"_s).isEmpty() || !redirectTo.isValid())
        return FakeHttpResponse::json(QJsonObject { { u"msg"_s, u"Unsupported request"_s } }, 400);
    const QString code = u"auth-code-%1"_s.arg(++m_serial);
    m_challenges.insert(code, value(u"code_challenge"_s));
    QString query;
    switch (outcome) {
    case Outcome::authorized:
        query = u"code="_s + code;
        break;
    case Outcome::declinedWithCode:
        query = u"error=access_denied&error_description=The+user+declined&code="_s + code;
        break;
    case Outcome::failed:
        query = u"error=server_error"_s;
        break;
    case Outcome::withoutCode:
        break;
    }
    QUrl location = redirectTo;
    location.setQuery(query);
    return FakeHttpResponse::empty(302).withHeader("Location", location.toEncoded());
}

FakeHttpResponse FakeAuthorizePage::exchange(const RecordedRequest &request)
{
    ++m_exchangeCount;
    if (request.header("apikey") != FakeAccountBackend::publishableKey().toUtf8())
        return FakeHttpResponse::json(QJsonObject { { u"message"_s, u"Invalid API key"_s } }, 401);
    const QJsonObject body = request.json().object();
    const QString code = body.value(u"auth_code"_s).toString();
    m_lastVerifier = body.value(u"code_verifier"_s).toString();
    const QString challenge
        = QString::fromLatin1(QCryptographicHash::hash(m_lastVerifier.toUtf8(), QCryptographicHash::Sha256)
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    if (!m_challenges.contains(code) || m_challenges.value(code) != challenge || body.size() != 2)
        return FakeHttpResponse::json(
            QJsonObject { { u"error"_s, u"invalid_grant"_s },
                { u"error_description"_s, u"invalid flow state, no valid flow state found"_s } },
            400);
    m_challenges.remove(code);
    return FakeHttpResponse::json(m_backend.issueSession(m_userId));
}
