#include "support/FakeHttpRanges.h"

#include <optional>

namespace {

struct ByteRange {
    qint64 first = 0;
    qint64 last = 0; // inclusive
};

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

enum class RangeKind { ignore, unsatisfiable, satisfiable };

// One "bytes=" range against a body of `size` bytes. A header we cannot serve is ignored, which means
// the whole body, as HTTP allows.
RangeKind parseRange(QByteArrayView header, qint64 size, ByteRange &range)
{
    header = header.trimmed();
    if (!header.startsWith("bytes="))
        return RangeKind::ignore;
    const QByteArrayView spec = header.sliced(6).trimmed();
    const qsizetype dash = spec.indexOf('-');
    if (dash < 0 || spec.contains(','))
        return RangeKind::ignore;
    const QByteArrayView firstText = spec.first(dash).trimmed();
    const QByteArrayView lastText = spec.sliced(dash + 1).trimmed();
    if (firstText.isEmpty()) {
        const std::optional<qint64> suffix = parseDecimal(lastText);
        if (!suffix)
            return RangeKind::ignore;
        if (*suffix == 0 || size == 0)
            return RangeKind::unsatisfiable;
        range = { std::max<qint64>(0, size - *suffix), size - 1 };
        return RangeKind::satisfiable;
    }
    const std::optional<qint64> first = parseDecimal(firstText);
    const std::optional<qint64> last = lastText.isEmpty() ? std::optional<qint64>(size - 1) : parseDecimal(lastText);
    if (!first || !last || (!lastText.isEmpty() && *last < *first))
        return RangeKind::ignore;
    if (*first >= size)
        return RangeKind::unsatisfiable;
    range = { *first, std::min(*last, size - 1) };
    return RangeKind::satisfiable;
}

// The pieces of `chunks` that fall inside `range`, keeping each piece's delay.
QList<FakeHttpResponse::Chunk> slice(const QList<FakeHttpResponse::Chunk> &chunks, ByteRange range)
{
    QList<FakeHttpResponse::Chunk> out;
    qint64 at = 0;
    for (const FakeHttpResponse::Chunk &chunk : chunks) {
        const qint64 begin = std::max(at, range.first);
        const qint64 end = std::min(at + chunk.data.size(), range.last + 1);
        if (begin < end)
            out.append({ chunk.data.mid(begin - at, end - begin), chunk.delay });
        at += chunk.data.size();
    }
    return out;
}

} // namespace

FakeHttpResponse applyRangeRequest(FakeHttpResponse response, const RecordedRequest &request)
{
    if (!response.servesRanges)
        return response;
    response = response.withHeader("Accept-Ranges", "bytes");
    const bool readable = request.method == "GET" || request.method == "HEAD";
    if (!readable || response.status != 200 || !request.hasHeader("Range"))
        return response;
    // A conditional range is served only while the validator still names this body.
    if (request.hasHeader("If-Range")) {
        const QByteArray validator = request.header("If-Range");
        const QByteArray etag = response.header("ETag");
        const QByteArray modified = response.header("Last-Modified");
        if ((etag.isEmpty() || validator != etag) && (modified.isEmpty() || validator != modified))
            return response;
    }

    const qint64 size = response.body().size();
    ByteRange range;
    switch (parseRange(request.header("Range"), size, range)) {
    case RangeKind::ignore:
        return response;
    case RangeKind::unsatisfiable: {
        FakeHttpResponse refusal = FakeHttpResponse::empty(416);
        refusal.headers = response.headers;
        refusal.headers.removeIf([](const auto &header) {
            return QByteArrayView(header.first).compare("Content-Type", Qt::CaseInsensitive) == 0;
        });
        refusal.headers.append({ "Content-Range", "bytes */" + QByteArray::number(size) });
        refusal.headerDelay = response.headerDelay;
        refusal.closeConnection = response.closeConnection;
        return refusal;
    }
    case RangeKind::satisfiable:
        break;
    }
    response.status = 206;
    response.reason.clear();
    response.chunks = slice(response.chunks, range);
    return response.withHeader("Content-Range",
        "bytes " + QByteArray::number(range.first) + '-' + QByteArray::number(range.last) + '/'
            + QByteArray::number(size));
}
