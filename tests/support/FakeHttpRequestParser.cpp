#include "support/FakeHttpRequestParser.h"

#include <QUrl>

#include <optional>

using namespace Qt::StringLiterals;

namespace FakeHttpRequestParser {

namespace {

using Status = Result::Status;

constexpr qsizetype maxChunkLineBytes = 1024;

Result needMore()
{
    return {};
}

Result malformed(QByteArray error)
{
    Result result;
    result.status = Status::malformed;
    result.error = std::move(error);
    return result;
}

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

bool isVisible(char c)
{
    return c > 0x20 && c < 0x7f;
}

// Bytes a request line may hold so far: visible ASCII and spaces.
bool isPlausibleRequestLine(QByteArrayView text)
{
    for (char c : text) {
        if (!isVisible(c) && c != ' ')
            return false;
    }
    return true;
}

std::optional<qint64> parseDecimal(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<qint64> parseHex(QByteArrayView text)
{
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

// Splits the target into path and query. Origin form ("/p?q"), absolute form ("http://h/p?q") and "*".
bool applyTarget(RecordedRequest &request)
{
    const QByteArray &target = request.target;
    if (target == "*") {
        request.path = u"*"_s;
        return true;
    }
    QByteArray rawPath;
    QByteArray rawQuery;
    if (target.startsWith('/')) {
        const qsizetype mark = target.indexOf('?');
        rawPath = mark < 0 ? target : target.left(mark);
        rawQuery = mark < 0 ? QByteArray() : target.mid(mark + 1);
    } else if (target.startsWith("http://") || target.startsWith("https://")) {
        const QUrl url = QUrl::fromEncoded(target, QUrl::StrictMode);
        if (!url.isValid())
            return false;
        rawPath = url.path(QUrl::FullyEncoded).toUtf8();
        if (rawPath.isEmpty())
            rawPath = "/";
        rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    } else {
        return false;
    }
    request.path = QUrl::fromPercentEncoding(rawPath);
    request.query = QUrlQuery(QString::fromUtf8(rawQuery));
    return true;
}

// The de-chunked body starting at `from`; sets `end` past the trailers.
Result parseChunkedBody(const QByteArray &buffer, qsizetype from, QByteArray &body, qsizetype &end)
{
    qsizetype pos = from;
    while (true) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return buffer.size() - pos > maxChunkLineBytes ? malformed("chunk size line too long") : needMore();
        if (lineEnd - pos > maxChunkLineBytes)
            return malformed("chunk size line too long");
        QByteArrayView sizeField = QByteArrayView(buffer).sliced(pos, lineEnd - pos);
        if (const qsizetype semicolon = sizeField.indexOf(';'); semicolon >= 0)
            sizeField = sizeField.first(semicolon);
        const std::optional<qint64> size = parseHex(sizeField.trimmed());
        if (!size)
            return malformed("bad chunk size");
        if (body.size() + *size > maxBodyBytes)
            return malformed("body too large");
        pos = lineEnd + 2;
        if (*size == 0)
            break;
        if (buffer.size() - pos < *size + 2)
            return needMore();
        body.append(QByteArrayView(buffer).sliced(pos, *size));
        if (QByteArrayView(buffer).sliced(pos + *size, 2) != "\r\n")
            return malformed("chunk not followed by CRLF");
        pos += *size + 2;
    }
    // Trailer fields, ignored, up to an empty line.
    while (true) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", pos);
        if (lineEnd < 0)
            return buffer.size() - pos > maxHeadBytes ? malformed("trailers too long") : needMore();
        if (lineEnd == pos) {
            end = pos + 2;
            Result done;
            done.status = Status::complete;
            return done;
        }
        pos = lineEnd + 2;
    }
}

} // namespace

Result parse(const QByteArray &buffer)
{
    // A client may send empty lines before a request.
    qsizetype start = 0;
    while (buffer.sliced(start).startsWith("\r\n"))
        start += 2;

    const qsizetype lineEnd = buffer.indexOf("\r\n", start);
    const QByteArrayView lineSoFar
        = QByteArrayView(buffer).sliced(start, (lineEnd < 0 ? buffer.size() : lineEnd) - start);
    if (!isPlausibleRequestLine(lineSoFar))
        return malformed("bad request line");
    if (lineEnd < 0)
        return lineSoFar.size() > maxHeadBytes ? malformed("request line too long") : needMore();

    const QList<QByteArray> parts = buffer.sliced(start, lineEnd - start).split(' ');
    if (parts.size() != 3 || !isToken(parts[0]) || parts[1].isEmpty())
        return malformed("bad request line");
    if (parts[2] != "HTTP/1.1" && parts[2] != "HTTP/1.0")
        return malformed("unsupported HTTP version");

    const qsizetype headEnd = buffer.indexOf("\r\n\r\n", lineEnd);
    if (headEnd < 0)
        return buffer.size() - start > maxHeadBytes ? malformed("header section too large") : needMore();
    if (headEnd + 4 - start > maxHeadBytes)
        return malformed("header section too large");

    Result result;
    RecordedRequest &request = result.request;
    request.method = parts[0];
    request.target = parts[1];
    request.version = parts[2];
    if (!applyTarget(request))
        return malformed("bad request target");

    if (headEnd > lineEnd) {
        const QList<QByteArray> lines = buffer.sliced(lineEnd + 2, headEnd - lineEnd - 2).split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            // Every line but the last ends in CR (the last one's CRLF starts the blank line).
            QByteArray line = lines[i];
            const bool last = i == lines.size() - 1;
            if (last != !line.endsWith('\r'))
                return malformed("bare CR or LF in header section");
            if (!last)
                line.chop(1);
            if (line.startsWith(' ') || line.startsWith('\t'))
                return malformed("folded header line");
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0 || !isToken(QByteArrayView(line).first(colon)))
                return malformed("bad header line");
            const QByteArray value = line.sliced(colon + 1).trimmed();
            for (char c : value) {
                if (c == '\r' || c == '\n' || c == '\0')
                    return malformed("bad header value");
            }
            request.headers.append({ line.first(colon), value });
        }
    }

    qsizetype end = headEnd + 4;
    const bool chunked = request.hasHeader("Transfer-Encoding");
    const QList<QByteArray> lengths = request.headerValues("Content-Length");
    if (chunked && !lengths.isEmpty())
        return malformed("both Content-Length and Transfer-Encoding");
    if (chunked) {
        if (request.header("Transfer-Encoding").trimmed().toLower() != "chunked")
            return malformed("unsupported transfer coding");
        Result body = parseChunkedBody(buffer, end, request.body, end);
        if (body.status != Status::complete)
            return body;
    } else if (!lengths.isEmpty()) {
        const std::optional<qint64> length = parseDecimal(lengths.first());
        for (const QByteArray &other : lengths) {
            if (other != lengths.first())
                return malformed("conflicting Content-Length");
        }
        if (!length)
            return malformed("bad Content-Length");
        if (*length > maxBodyBytes)
            return malformed("body too large");
        if (buffer.size() - end < *length)
            return needMore();
        request.body = buffer.sliced(end, *length);
        end += *length;
    }

    result.status = Status::complete;
    result.consumed = end;
    return result;
}

bool wantsKeepAlive(const RecordedRequest &request)
{
    const QList<QByteArray> tokens = request.header("Connection").toLower().split(',');
    const auto has = [&tokens](QByteArrayView token) {
        for (const QByteArray &t : tokens) {
            if (t.trimmed() == token)
                return true;
        }
        return false;
    };
    if (request.version == "HTTP/1.0")
        return has("keep-alive");
    return !has("close");
}

} // namespace FakeHttpRequestParser
