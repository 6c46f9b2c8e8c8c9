/*
 * Turns typed search text into a Query. parseQuery splits the text with tokenizeQuery, compares
 * the lower-case form of each token with the known operators and cuts values from the original
 * token, so their case survives. Ages go through parseAge and become absolute moments counted back
 * from the caller's `now`. Free-text terms keep their quotes here and lose the outer ones later,
 * in termText. The functions share no state.
 */
#include "platform/mail/LocalMailQuery.h"

#include <limits>

using namespace Qt::StringLiterals;

namespace LocalMailStore {

namespace {

QString withoutQueryEndQuotes(QStringView value)
{
    // Whole runs of quotes go from both ends while inner ones stay: ""a"b" gives a"b. The second
    // loop stops at `start`, so a value of nothing but quotes gives an empty text, not a negative
    // length.
    qsizetype start = 0;
    qsizetype end = value.size();
    while (start < end && value.at(start) == u'"')
        ++start;
    while (end > start && value.at(end - 1) == u'"')
        --end;
    return value.sliced(start, end - start).toString();
}

qint64 saturatedQueryMoment(qint64 now, qint64 age)
{
    qint64 moment = 0;
    // An age from parseAge is positive, so only the lower limit can be passed, and that takes a
    // `now` before 1970 together with a huge age.
    if (__builtin_sub_overflow(now, age, &moment))
        return std::numeric_limits<qint64>::min();
    return moment;
}

} // namespace

QStringList tokenizeQuery(const QString &text)
{
    QStringList tokens;
    QString current;
    bool inQuotes = false;
    for (const QChar c : text) {
        if (c == u'"') {
            current.append(c);
            // With the text subject:"tax form" paid, the space inside the quotes is kept and two
            // tokens result. Runs of white space add no empty tokens.
            inQuotes = !inQuotes;
        } else if (!inQuotes && c.isSpace()) {
            if (!current.isEmpty())
                tokens.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

std::optional<qint64> parseAge(const QString &text)
{
    if (text.size() < 2)
        return std::nullopt;
    qint64 unit = 0;
    switch (text.back().unicode()) {
    case u'd': unit = secondsPerDay; break;
    case u'w': unit = 7 * secondsPerDay; break;
    case u'm': unit = 30 * secondsPerDay; break;
    case u'y': unit = 365 * secondsPerDay; break;
    default: return std::nullopt;
    }
    const QStringView count = QStringView(text).chopped(1);
    const qsizetype digitsFrom = (count.front() == u'+' || count.front() == u'-') ? 1 : 0;
    if (digitsFrom == count.size())
        return std::nullopt;
    // toLongLong would accept white space around the number, so the characters are checked first.
    for (qsizetype i = digitsFrom; i < count.size(); ++i) {
        if (count.at(i) < u'0' || count.at(i) > u'9')
            return std::nullopt;
    }
    bool ok = false;
    // A count too long for 64 bits fails here and gives nothing, while one that fits but overflows
    // in the multiplication saturates. "2w" gives 2 * 604,800 = 1,209,600 seconds.
    const qint64 n = count.toLongLong(&ok, 10);
    if (!ok || n <= 0)
        return std::nullopt;
    qint64 seconds = 0;
    if (__builtin_mul_overflow(n, unit, &seconds))
        return std::numeric_limits<qint64>::max();
    return seconds;
}

Query parseQuery(const QString &text, int maxResults, const QDateTime &now)
{
    Query query;
    query.maxResults = maxResults;
    const qint64 nowSeconds = now.toSecsSinceEpoch();
    for (const QString &token : tokenizeQuery(text)) {
        const QString lower = token.toLower();
        const auto rest = [&](qsizetype prefix) { return withoutQueryEndQuotes(QStringView(token).sliced(prefix)); };
        if (lower.startsWith(u"from:"_s)) {
            query.from = rest(5);
        } else if (lower.startsWith(u"to:"_s)) {
            query.to = rest(3);
        } else if (lower.startsWith(u"subject:"_s)) {
            query.subject = rest(8);
        } else if (const auto age = lower.startsWith(u"newer_than:"_s) ? parseAge(rest(11)) : std::nullopt) {
            query.newerThan = saturatedQueryMoment(nowSeconds, *age);
        } else if (const auto older = lower.startsWith(u"older_than:"_s) ? parseAge(rest(11)) : std::nullopt) {
            query.olderThan = saturatedQueryMoment(nowSeconds, *older);
        } else if (lower == u"is:unread"_s) {
            query.unreadOnly = true;
        } else if (lower == u"is:read"_s) {
        } else if (lower == u"has:attachment"_s) {
            query.hasAttachment = true;
        } else if (lower.startsWith(u"in:"_s) || lower.startsWith(u"label:"_s)) {
        } else {
            query.freeText.append(token);
        }
    }
    return query;
}

QString termText(const QString &term)
{
    return withoutQueryEndQuotes(term);
}

} // namespace LocalMailStore
