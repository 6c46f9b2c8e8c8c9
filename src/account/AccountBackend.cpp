#include "account/AccountBackend.h"

#include "BuildConfig.h"
#include "account/AccountLogging.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/WithTimeout.h"

#include "models/Transport.h"

#include <QtCore/QUrlQuery>
#include <QtNetwork/QNetworkReply>

using namespace Qt::StringLiterals;

namespace AccountBackend {

QString buildPublishableKey()
{
    return QString::fromUtf8(BuildConfig::backendKey);
}

bool isConfigured(const QString &key)
{
    const QString trimmed = key.trimmed();
    return !trimmed.isEmpty() && trimmed != placeholderPublishableKey;
}

QUrl baseAddress()
{
    return Endpoints::shared().backend;
}

QUrl authBase()
{
    return Endpoints::appending(baseAddress(), u"auth/v1");
}

namespace {

QUrl withQuery(QUrl url, const QueryItems &query)
{
    if (query.isEmpty())
        return url;
    QUrlQuery items;
    for (const auto &[key, value] : query)
        items.addQueryItem(QString(key).replace(u'+', u"%2B"_s), QString(value).replace(u'+', u"%2B"_s));
    url.setQuery(items);
    return url;
}

} // namespace

QUrl authURL(QStringView path, const QueryItems &query)
{
    return withQuery(Endpoints::appending(authBase(), path), query);
}

QUrl restURL(QStringView path, const QueryItems &query)
{
    return withQuery(Endpoints::appending(Endpoints::appending(baseAddress(), u"rest/v1"), path), query);
}

QUrl functionURL(QStringView name)
{
    return Endpoints::appending(Endpoints::appending(baseAddress(), u"functions/v1"), name);
}

} // namespace AccountBackend

AccountRequest AccountRequest::make(QUrl url, QByteArray method, const QString &publishableKey)
{
    AccountRequest request;
    request.url = std::move(url);
    request.method = std::move(method);
    request.setHeader("apikey", publishableKey.toUtf8());
    return request;
}

void AccountRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0) {
            header.second = value;
            return;
        }
    }
    headers.append({ name, value });
}

void AccountRequest::setBearer(const QString &accessToken)
{
    setHeader("Authorization", "Bearer " + accessToken.toUtf8());
}

QByteArray AccountRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    return {};
}

AccountTransportError::AccountTransportError(Kind kind)
    : m_kind(kind)
{
    switch (kind) {
    case Kind::connectionLost:
        m_what = "The connection to the server was lost.";
        break;
    case Kind::timedOut:
        m_what = "The server took too long to answer.";
        break;
    case Kind::hostUnreachable:
        m_what = "The server could not be reached.";
        break;
    case Kind::other:
        m_what = "The request could not be sent.";
        break;
    }
}

const char *AccountTransportError::what() const noexcept
{
    return m_what.c_str();
}

namespace {

AccountTransportError::Kind transportKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::RemoteHostClosedError:
        return AccountTransportError::Kind::connectionLost;
    case QNetworkReply::TimeoutError:
        return AccountTransportError::Kind::timedOut;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
        return AccountTransportError::Kind::hostUnreachable;
    default:
        return AccountTransportError::Kind::other;
    }
}

QCoro::Task<AccountReply> exchange(
    QPointer<QNetworkAccessManager> network, AccountRequest request, std::stop_token token)
{
    throwIfCancelled(token);
    if (!network)
        throw AccountTransportError(AccountTransportError::Kind::other);
    HttpRequest wire = HttpRequest::make(request.url, request.method, std::move(request.body));
    for (const auto &[name, value] : std::as_const(request.headers))
        wire.setHeader(name, value);
    wire.request.setTransferTimeout(0); // the time limit is ours, on the injected clock
    HttpReply reply;
    try {
        reply = co_await Transport::dataThrough(*network, std::move(wire), token);
    } catch (const TransportError &failure) {
        // Errors below the content range mean no (complete) answer came: the connection, the
        // host or the proxy failed. Any other failure left an answer without an HTTP status.
        if (failure.networkError() < QNetworkReply::ContentAccessDenied
            || failure.code() == TransportError::Code::connectionLost)
            throw AccountTransportError(transportKind(failure.networkError()));
        AccountReply answer;
        answer.isHTTP = false;
        co_return answer;
    }
    AccountReply answer;
    answer.body = std::move(reply.body);
    answer.isHTTP = reply.response.status > 0;
    answer.status = reply.response.status;
    co_return answer;
}

} // namespace

AccountHttp::AccountHttp(QNetworkAccessManager *network, Clock &clock)
    : m_network(network)
    , m_clock(&clock)
{
}

QCoro::Task<AccountReply> AccountHttp::send(AccountRequest request, std::stop_token token) const
{
    const std::chrono::milliseconds timeout = request.timeout;
    auto work = [network = m_network, request = std::move(request)](std::stop_token stop) {
        return exchange(network, request, std::move(stop));
    };
    auto task = withTimeout(timeout, std::move(work), std::move(token), *m_clock);
    try {
        AccountReply reply = co_await task;
        co_return reply;
    } catch (const TimeoutError &) {
        logAccountInfo("request timed out");
        throw AccountTransportError(AccountTransportError::Kind::timedOut);
    }
}
