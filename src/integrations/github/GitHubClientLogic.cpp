/*
 * Turns the status and header texts of a reply into a classification, a reset time and the address
 * of the next page. The functions keep no state and take the current time as an argument, so equal
 * input gives equal results. outcome asks isRateLimited before it works out a reset time. For
 * paging, nextPageURL looks up one entry of the map that linkRelations builds from the pieces of
 * splitLinkValues.
 */
#include "integrations/github/GitHubClientLogic.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace GitHubClientLogic {

std::optional<double> parseHeaderNumber(const QString &text)
{
    QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty() || text.trimmed().size() != bytes.size())
        return std::nullopt;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    // from_chars takes no leading plus sign, which the C library's reading does.
    if (*begin == '+') {
        ++begin;
        // from_chars accepts a minus sign, so without this test "+-5" would be read as -5.
        if (begin == end || *begin == '-' || *begin == '+')
            return std::nullopt;
    }
    double value = 0;
    const auto [rest, error] = std::from_chars(begin, end, value);
    if (error == std::errc::result_out_of_range) {
        // Too large or too small to hold: the C library gives infinity or zero, with the sign.
        const bool negative = *begin == '-';
        const QByteArray digits(begin, end - begin);
        bool tiny = false;
        // On a range error from_chars leaves the value untouched, so the result is taken from the
        // text: the sign of the exponent tells the two cases apart. "1e-999" gives zero and
        // "1e999" gives infinity.
        const int e = digits.toLower().lastIndexOf('e');
        if (e >= 0 && digits.mid(e + 1).startsWith('-'))
            tiny = true;
        // Trailing text is refused here as well, so "1e999x" is not a number.
        if (rest != end)
            return std::nullopt;
        if (tiny)
            return negative ? -0.0 : 0.0;
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    // "inf" and "nan" are valid input to from_chars, so callers must be ready for values that are
    // not finite.
    if (error != std::errc() || rest != end)
        return std::nullopt;
    return value;
}

std::optional<qint64> parseHeaderInteger(const QString &text)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty() || text.trimmed().size() != bytes.size())
        return std::nullopt;
    const char *begin = bytes.constData();
    const char *end = begin + bytes.size();
    bool negative = false;
    if (*begin == '+' || *begin == '-') {
        negative = *begin == '-';
        ++begin;
    }
    if (begin == end)
        return std::nullopt;
    // The one permitted sign has been consumed, so only digits may follow: "+-5" and "1.0" both
    // yield nothing.
    for (const char *c = begin; c != end; ++c) {
        if (*c < '0' || *c > '9')
            return std::nullopt;
    }
    // Read the magnitude as unsigned so that the most negative value fits.
    quint64 magnitude = 0;
    const auto [rest, error] = std::from_chars(begin, end, magnitude);
    if (error != std::errc() || rest != end)
        return std::nullopt;
    constexpr quint64 maxPositive = quint64(std::numeric_limits<qint64>::max());
    // The negative range reaches one further than the positive. A magnitude of 9223372036854775808
    // is valid only with a minus sign, and is returned as the minimum directly because it does not
    // fit in a qint64 to be negated.
    if (negative) {
        if (magnitude > maxPositive + 1)
            return std::nullopt;
        return magnitude == maxPositive + 1 ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
    }
    if (magnitude > maxPositive)
        return std::nullopt;
    return qint64(magnitude);
}

bool isRateLimited(const std::optional<QString> &remaining, const std::optional<QString> &retryAfter)
{
    // Any numeric retry-after is enough, whatever its value. A retry-after written as a date does
    // not parse and leaves the decision to the remaining count.
    if (retryAfter && parseHeaderNumber(*retryAfter))
        return true;
    if (remaining) {
        const auto count = parseHeaderInteger(*remaining);
        if (count && *count == 0)
            return true;
    }
    return false;
}

namespace {

// A usable retry-after wins over the reset header. One that is missing, negative, NaN or not
// numeric falls through to the reset header, which holds seconds since the epoch rather than a
// delay.
std::optional<QDateTime> githubResetTime(
    const std::optional<QString> &retryAfter, const std::optional<QString> &reset, const QDateTime &now)
{
    const QDateTime latest = now.addSecs(maxResetSeconds);
    if (retryAfter) {
        const auto seconds = parseHeaderNumber(*retryAfter);
        if (seconds && *seconds >= 0) {
            // The cap is applied before the conversion to milliseconds, so a huge or infinite
            // value never reaches llround. With the limit of 3600, "7200" gives one hour from now,
            // and "1.5" gives now plus 1500 ms.
            if (*seconds >= double(maxResetSeconds))
                return latest;
            return now.addMSecs(qint64(std::llround(*seconds * 1000.0)));
        }
    }
    if (reset) {
        const auto epoch = parseHeaderNumber(*reset);
        // NaN would fail both comparisons below and end up in llround, so it is excluded first.
        if (epoch && !std::isnan(*epoch)) {
            const double nowSeconds = double(now.toMSecsSinceEpoch()) / 1000.0;
            // A reset that has already passed gives no time at all, so a rate-limited outcome can
            // come without resetAt.
            if (*epoch <= nowSeconds)
                return std::nullopt;
            if (*epoch >= nowSeconds + double(maxResetSeconds))
                return latest;
            return QDateTime::fromMSecsSinceEpoch(qint64(std::llround(*epoch * 1000.0)), Qt::UTC);
        }
    }
    return std::nullopt;
}

} // namespace

Outcome outcome(int status, const std::optional<QString> &remaining, const std::optional<QString> &retryAfter,
    const std::optional<QString> &reset, const QDateTime &now)
{
    using K = Outcome::Kind;
    if (status >= 200 && status <= 299)
        return Outcome::of(K::success);
    if (status == 304)
        return Outcome::of(K::notModified);
    if (status == 401)
        return Outcome::of(K::badToken);
    if (status == 403 || status == 429) {
        // The rate-limit test must come before the plain meaning of the status. A 403 with
        // remaining "0" is rateLimited, while with remaining "12" and no retry-after it is
        // forbidden. A 429 without either sign becomes other.
        if (isRateLimited(remaining, retryAfter))
            return Outcome::of(K::rateLimited, githubResetTime(retryAfter, reset, now));
        return Outcome::of(status == 403 ? K::forbidden : K::other);
    }
    if (status == 404)
        return Outcome::of(K::notFound);
    if (status == 422)
        return Outcome::of(K::validation);
    return Outcome::of(K::other);
}

QStringList splitLinkValues(const QString &link)
{
    QStringList pieces;
    QString current;
    bool inside = false;
    // The flag records whether the scan is between angle brackets, where a comma belongs to the
    // address. For example, <a,b>; rel="next", <c>; rel="last" gives two pieces, not three.
    for (const QChar c : link) {
        if (c == u'<')
            inside = true;
        else if (c == u'>')
            inside = false;
        if (c == u',' && !inside) {
            pieces.append(current);
            current.clear();
            continue;
        }
        current.append(c);
    }
    // The last value has no comma after it, so it is added once the loop ends.
    if (!current.trimmed().isEmpty())
        pieces.append(current);
    QStringList result;
    for (const QString &piece : std::as_const(pieces)) {
        if (!piece.trimmed().isEmpty())
            result.append(piece);
    }
    return result;
}

namespace {

QString stripLinkQuotes(QString text)
{
    auto isQuote = [](QChar c) { return c == u'"' || c == u'\''; };
    while (!text.isEmpty() && isQuote(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && isQuote(text.back()))
        text.chop(1);
    return text;
}

} // namespace

QMap<QString, QString> linkRelations(const std::optional<QString> &link)
{
    QMap<QString, QString> relations;
    if (!link || link->trimmed().isEmpty())
        return relations;
    for (const QString &piece : splitLinkValues(*link)) {
        QStringList segments;
        for (const QString &segment : piece.split(u';', Qt::SkipEmptyParts))
            segments.append(segment.trimmed());
        if (segments.isEmpty())
            continue;
        const QString &first = segments.front();
        // The target must be enclosed in angle brackets with at least one character between them.
        // Otherwise the whole link value is skipped and the others are still read.
        if (first.size() < 3 || !first.startsWith(u'<') || !first.endsWith(u'>'))
            continue;
        const QString url = first.mid(1, first.size() - 2);
        for (qsizetype i = 1; i < segments.size(); ++i) {
            const QString &segment = segments.at(i);
            // The first "=" with text before it splits the parameter; empty parts are dropped.
            QStringList parts;
            qsizetype cut = -1;
            for (qsizetype at = segment.indexOf(u'='); at >= 0; at = segment.indexOf(u'=', at + 1)) {
                if (at > 0) {
                    cut = at;
                    break;
                }
            }
            // rel="next" splits into rel and the quoted "next", and a=b=c into a and b=c. A
            // parameter with no "=" or with an empty value leaves a single part, which the size
            // test below rejects.
            if (cut < 0) {
                if (!segment.isEmpty())
                    parts.append(segment);
            } else {
                const QString name = segment.left(cut);
                const QString value = segment.mid(cut + 1);
                if (!name.isEmpty())
                    parts.append(name.trimmed());
                if (!value.isEmpty())
                    parts.append(value.trimmed());
            }
            if (parts.size() != 2 || parts.at(0).toLower() != u"rel")
                continue;
            // Lower-casing the relation lets the lookup in nextPageURL use an exact key, so
            // rel="Next" and rel=next are found alike.
            const QString relation = stripLinkQuotes(parts.at(1)).toLower();
            if (!relation.isEmpty())
                relations.insert(relation, url);
        }
    }
    return relations;
}

std::optional<QUrl> nextPageURL(const std::optional<QString> &link)
{
    const auto relations = linkRelations(link);
    const auto found = relations.constFind(QStringLiteral("next"));
    if (found == relations.cend())
        return std::nullopt;
    // Strict mode rejects a malformed address instead of repairing it. Any host passes here, and
    // comparing it with the API base is left to the caller.
    const QUrl url(*found, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return std::nullopt;
    return url;
}

bool isFeatureBranch(const QString &branch, const QString &defaultBranch)
{
    // "HEAD" is the name git gives for a detached head, so it counts as no branch. The comparison
    // is case-sensitive, and with an empty default branch any other named branch is a feature
    // branch.
    const QString name = branch.trimmed();
    if (name.isEmpty() || name == u"HEAD")
        return false;
    return name != defaultBranch.trimmed();
}

} // namespace GitHubClientLogic
