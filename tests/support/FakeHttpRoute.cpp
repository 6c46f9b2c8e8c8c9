#include "support/FakeHttpRoute.h"

FakeHttpRoute::FakeHttpRoute(QByteArray method, PathMatch match, QString path, QRegularExpression pattern)
    : m_method(std::move(method))
    , m_match(match)
    , m_path(std::move(path))
    , m_pattern(QRegularExpression::anchoredPattern(pattern.pattern()), pattern.patternOptions())
{
}

FakeHttpRoute &FakeHttpRoute::reply(FakeHttpResponse response)
{
    m_answers.append(std::move(response));
    return *this;
}

FakeHttpRoute &FakeHttpRoute::reply(Handler handler)
{
    Q_ASSERT(handler);
    m_answers.append(std::move(handler));
    return *this;
}

FakeHttpRoute &FakeHttpRoute::serveBytesWithRanges(QByteArray body)
{
    return reply(FakeHttpResponse::bytesWithRanges(std::move(body)));
}

FakeHttpRoute &FakeHttpRoute::once()
{
    m_once = true;
    return *this;
}

FakeHttpRoute &FakeHttpRoute::withQueryItem(QString key, QString value)
{
    m_queryItems.append({ std::move(key), std::move(value) });
    return *this;
}

bool FakeHttpRoute::exhausted() const
{
    return m_once && m_next >= m_answers.size();
}

bool FakeHttpRoute::matches(const RecordedRequest &request) const
{
    if (exhausted())
        return false;
    if (m_method != "*" && m_method != request.method)
        return false;
    bool pathMatches = false;
    switch (m_match) {
    case PathMatch::exact:
        pathMatches = request.path == m_path;
        break;
    case PathMatch::prefix:
        pathMatches = request.path.startsWith(m_path);
        break;
    case PathMatch::regex:
        pathMatches = m_pattern.match(request.path).hasMatch();
        break;
    }
    if (!pathMatches)
        return false;
    for (const auto &[key, value] : m_queryItems) {
        if (!request.query.hasQueryItem(key)
            || !request.query.allQueryItemValues(key, QUrl::FullyDecoded).contains(value))
            return false;
    }
    return true;
}

FakeHttpResponse FakeHttpRoute::take(const RecordedRequest &request)
{
    ++m_hits;
    if (m_answers.isEmpty())
        return FakeHttpResponse::empty(200);
    // A copy: a handler may queue more answers on this route.
    const auto answer = m_answers.at(std::min(m_next, m_answers.size() - 1));
    if (m_next < m_answers.size())
        ++m_next;
    if (const auto *handler = std::get_if<Handler>(&answer))
        return (*handler)(request);
    return std::get<FakeHttpResponse>(answer);
}
