#include "base/text/TextHelpers.h"

#include "base/text/Graphemes.h"

#include <QStringDecoder>

using namespace Qt::StringLiterals;

std::optional<QString> nonEmptyTrimmed(const QString &text)
{
    // QString::trimmed removes exactly the Unicode space separators, line and paragraph
    // separators, U+0009…U+000D and U+0085.
    QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

QString trimmedOfSpacesAndTabs(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

namespace {

// Reads exactly `count` ASCII digits at `pos`; -1 when any is missing.
int digits(QStringView text, qsizetype pos, int count)
{
    if (pos + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + int(c - u'0');
    }
    return value;
}

bool charAt(QStringView text, qsizetype pos, char16_t c)
{
    return pos < text.size() && text[pos].unicode() == c;
}

} // namespace

std::optional<QDateTime> parseISO8601Date(QStringView text)
{
    // yyyy-MM-ddTHH:mm:ss[.f+](Z|±hh:mm)
    const int year = digits(text, 0, 4);
    const int month = digits(text, 5, 2);
    const int day = digits(text, 8, 2);
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0)
        return std::nullopt;
    if (!charAt(text, 4, u'-') || !charAt(text, 7, u'-') || !charAt(text, 10, u'T') || !charAt(text, 13, u':')
        || !charAt(text, 16, u':'))
        return std::nullopt;

    qsizetype pos = 19;
    int milliseconds = 0;
    if (charAt(text, pos, u'.')) {
        ++pos;
        // Millisecond precision: digits past the third are read and dropped.
        const qsizetype start = pos;
        while (pos < text.size() && text[pos].unicode() >= u'0' && text[pos].unicode() <= u'9') {
            if (pos - start < 3)
                milliseconds = milliseconds * 10 + int(text[pos].unicode() - u'0');
            ++pos;
        }
        if (pos == start)
            return std::nullopt;
        for (qsizetype n = pos - start; n < 3; ++n)
            milliseconds *= 10;
    }

    int offsetSeconds = 0;
    if (charAt(text, pos, u'Z')) {
        ++pos;
    } else if (charAt(text, pos, u'+') || charAt(text, pos, u'-')) {
        const int sign = text[pos].unicode() == u'-' ? -1 : 1;
        const int offsetHours = digits(text, pos + 1, 2);
        const int offsetMinutes = digits(text, pos + 4, 2);
        if (offsetHours < 0 || offsetMinutes < 0 || !charAt(text, pos + 3, u':') || offsetHours > 23
            || offsetMinutes > 59)
            return std::nullopt;
        offsetSeconds = sign * (offsetHours * 3600 + offsetMinutes * 60);
        pos += 6;
    } else {
        return std::nullopt;
    }
    if (pos != text.size())
        return std::nullopt;

    if (year < 1)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, milliseconds);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime local(date, time, Qt::UTC);
    return QDateTime::fromMSecsSinceEpoch(local.toMSecsSinceEpoch() - qint64(offsetSeconds) * 1000, Qt::UTC);
}

QString stemTerm(const QString &term)
{
    const qsizetype length = Graphemes::count(term);
    if (length >= 6 && Graphemes::endsWith(term, u"ing"))
        return term.chopped(3);
    if (length >= 5 && Graphemes::endsWith(term, u"ies"))
        return QString(term.chopped(3) % u'y');
    if (length >= 5 && Graphemes::endsWith(term, u"ed"))
        return term.chopped(2);
    if (length >= 4 && Graphemes::endsWith(term, u"s") && !Graphemes::endsWith(term, u"ss")
        && !Graphemes::endsWith(term, u"us") && !Graphemes::endsWith(term, u"is"))
        return term.chopped(1);
    return term;
}

std::optional<QString> decodeUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}
