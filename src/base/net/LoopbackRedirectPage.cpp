// The request line of a browser's redirect and the page that answers it.
#include "base/net/LoopbackRedirectServer.h"

#include <QtCore/QStringDecoder>
#include <QtCore/QUrlQuery>

using namespace Qt::StringLiterals;

namespace {

/// The value of the first item named exactly `name`, decoded; none when missing or empty.
std::optional<QString> queryValue(const QString &name, const QList<std::pair<QString, QString>> &items)
{
    // The first item with the name decides, even an empty one: for "code=&code=x" the result is
    // none, not "x".
    for (const auto &[key, value] : items) {
        if (key == name) {
            if (value.isEmpty())
                return std::nullopt;
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<LoopbackRedirectServer::Redirect> LoopbackRedirectServer::parseRedirect(const QByteArray &request)
{
    // The whole request is decoded, not just its first line, so one invalid UTF-8 byte in a header
    // also clears the text. The empty text then yields no pieces and the request is refused below.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(request);
    if (decoder.hasError())
        text.clear();
    const QString requestLine = text.section(u"\r\n"_s, 0, 0);
    // "GET /oauth/callback?code=a HTTP/1.1" gives three pieces. Two are enough, as the protocol
    // version is not looked at.
    const QStringList pieces = requestLine.split(u' ', Qt::SkipEmptyParts);
    if (pieces.size() < 2 || pieces.at(0) != u"GET"_s)
        return std::nullopt;
    const QString &target = pieces.at(1);
    if (!target.startsWith(u"/oauth/callback"_s))
        return std::nullopt;
    // The request line carries just a path and query, so a fixed scheme and host are put in front
    // to make an absolute URL that QUrl can parse strictly.
    const QUrl url(u"http://127.0.0.1"_s + target, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    // Items are split before decoding, so an encoded "&" or "=" inside a value stays in it.
    QList<std::pair<QString, QString>> items;
    for (const QString &item : url.query(QUrl::FullyEncoded).split(u'&', Qt::SkipEmptyParts)) {
        // Only the first "=" separates: "state=a=b" gives the name "state" and the value "a=b". An
        // item without "=" gets an empty value, which queryValue treats as missing.
        const qsizetype equals = item.indexOf(u'=');
        const QString name = equals < 0 ? item : item.left(equals);
        const QString value = equals < 0 ? QString() : item.mid(equals + 1);
        // Percent sequences are decoded, but a "+" stays a plus sign and does not become a space.
        const auto decode = [](const QString &part) { return QUrl::fromPercentEncoding(part.toUtf8()); };
        items.append({ decode(name), decode(value) });
    }
    Redirect redirect;
    redirect.code = queryValue(u"code"_s, items);
    redirect.state = queryValue(u"state"_s, items);
    redirect.error = queryValue(u"error"_s, items);
    return redirect;
}

QString LoopbackRedirectServer::pageMessage(const QString &serviceName, const std::optional<Redirect> &redirect)
{
    if (!redirect)
        return u"This wasn't the sign-in response Quorvel expected. You can close this tab."_s;
    if (redirect->error)
        return serviceName + u" sign-in was cancelled. You can close this tab and return to Quorvel."_s;
    return u"Quorvel is connected to "_s + serviceName + u". You can close this tab and return to Quorvel."_s;
}

QByteArray LoopbackRedirectServer::response(const QString &serviceName, const std::optional<Redirect> &redirect)
{
    // The service name and the sentences are our own texts; nothing from the request is echoed.
    const QByteArray body
        = QString(u"<!doctype html><html><head><meta charset=\"utf-8\"><title>Quorvel</title></head>\n"_s
                  u"<body style=\"font-family: -apple-system, sans-serif; display: flex; "_s
                  u"align-items: center; justify-content: center; height: 90vh; color: #333;\">\n"_s
                  u"<p style=\"font-size: 1.1em;\">"_s
            + pageMessage(serviceName, redirect) + u"</p></body></html>"_s)
              .toUtf8();
    // The length is taken from the body after its conversion to UTF-8, because Content-Length
    // counts bytes and not characters: an "é" in the service name adds two.
    QByteArray answer = "HTTP/1.1 200 OK\r\n"
                        "Content-Type: text/html; charset=utf-8\r\n"
                        "Content-Length: "
        + QByteArray::number(body.size())
        + "\r\n"
          "Connection: close\r\n"
          "\r\n";
    answer += body;
    return answer;
}
