#include "readiness/ReleaseReadinessLogic.h"

#include "base/Endpoints.h"
#include "readiness/ReleaseReadinessTexts.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimeZone>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

using namespace Qt::StringLiterals;

namespace ReleaseReadinessLogic {

namespace ReadinessLogicDetail {

bool isNamePiece(const QString &piece)
{
    static const QRegularExpression allowed(u"^[A-Za-z0-9_.-]+$"_s);
    if (!allowed.match(piece).hasMatch())
        return false;
    for (const QChar c : piece) {
        if (c != u'.')
            return true;
    }
    return false;
}

/// A decimal integer with an optional sign; none when it does not fit 64 bits.
std::optional<qint64> decimal(const QString &text)
{
    static const QRegularExpression digits(u"^[+-]?[0-9]+$"_s);
    if (!digits.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

/// A word character of a Unicode word boundary: a letter, a number or "_".
bool isWordCharacter(char32_t c)
{
    return c == U'_' || QChar::isLetterOrNumber(c);
}

/// The code point that ends at `end` (exclusive) in `text` of `size` UTF-16 units; 0 at the start.
char32_t codePointBefore(const char16_t *text, qsizetype end)
{
    if (end <= 0)
        return 0;
    const char16_t last = text[end - 1];
    if (QChar::isLowSurrogate(last) && end >= 2 && QChar::isHighSurrogate(text[end - 2]))
        return QChar::surrogateToUcs4(text[end - 2], last);
    return last;
}

/// The code point that starts at `start`; 0 at the end.
char32_t codePointAt(const char16_t *text, qsizetype size, qsizetype start)
{
    if (start >= size)
        return 0;
    const char16_t first = text[start];
    if (QChar::isHighSurrogate(first) && start + 1 < size && QChar::isLowSurrogate(text[start + 1]))
        return QChar::surrogateToUcs4(first, text[start + 1]);
    return first;
}

constexpr bool isCapital(char16_t c) { return c >= u'A' && c <= u'Z'; }
constexpr bool isDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

/// The length of the key that starts at `start` (a capital), or 0. Matches what the key pattern
/// matches there with Unicode word boundaries: the run of capitals and digits is 2 to 16 long and
/// ends at "-"; the whole number must end at a boundary (a shorter one would end between digits).
qsizetype keyLengthAt(const char16_t *text, qsizetype size, qsizetype start)
{
    if (isWordCharacter(codePointBefore(text, start)))
        return 0;
    qsizetype i = start + 1;
    while (i < size && (isCapital(text[i]) || isDigit(text[i])))
        ++i;
    const qsizetype prefix = i - start;
    if (prefix < 2 || prefix > 16 || i >= size || text[i] != u'-')
        return 0;
    ++i;
    if (i >= size || text[i] < u'1' || text[i] > u'9')
        return 0;
    while (i < size && isDigit(text[i]))
        ++i;
    if (isWordCharacter(codePointAt(text, size, i)))
        return 0;
    return i - start;
}

} // namespace ReadinessLogicDetail

using namespace ReadinessLogicDetail;

QUrl pullRequestURL(const PullRequest &pullRequest)
{
    QUrl base = Endpoints::shared().githubWeb;
    base.setPath(u"/"_s);
    base.setQuery(QString());
    base.setFragment(QString());
    return Endpoints::appending(
        base, QString(pullRequest.owner + u'/' + pullRequest.repo + u"/pull/"_s + QString::number(pullRequest.number)));
}

std::optional<PullRequest> makePullRequest(const QString &repository, qint64 number)
{
    const QStringList pieces = repository.split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() != 2 || number < 1)
        return std::nullopt;
    if (!isNamePiece(pieces[0]) || !isNamePiece(pieces[1]))
        return std::nullopt;
    return PullRequest(pieces[0], pieces[1], number);
}

std::optional<PullRequest> parsePullRequest(const QString &text)
{
    const QString trimmed = text.trimmed();
    // QUrl lower-cases the scheme, so its spelling is read from the text itself.
    if (!trimmed.startsWith(u"https:"_s))
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != u"https"_s)
        return std::nullopt;
    const QString webHost = Endpoints::shared().githubWeb.host().toLower();
    if (webHost.isEmpty() || url.host().toLower() != webHost)
        return std::nullopt;
    if (!url.userName().isEmpty() || !url.password().isEmpty() || url.port() != -1 || trimmed.section(u'/', 2, 2).contains(u'@'))
        return std::nullopt;
    const QStringList pieces = url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    if (pieces.size() < 4 || pieces[2] != u"pull"_s)
        return std::nullopt;
    const std::optional<qint64> number = decimal(pieces[3]);
    if (!number)
        return std::nullopt;
    return makePullRequest(pieces[0] + u'/' + pieces[1], *number);
}

QString issueKeyPattern()
{
    return u"\\b[A-Z][A-Z0-9]{1,15}-[1-9][0-9]*\\b"_s;
}

QStringList issueKeys(const QString &text)
{
    // A single pass equal to a global match of issueKeyPattern() with Unicode properties (PCRE's
    // word characters: letters, numbers, "_"), several times faster on long discussions.
    QStringList keys;
    QSet<QStringView> seen;
    const char16_t *data = reinterpret_cast<const char16_t *>(text.utf16());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        // Most of a discussion is skipped here, one comparison per unit.
        while (i < size && !isCapital(data[i]))
            ++i;
        if (i >= size)
            break;
        const qsizetype length = keyLengthAt(data, size, i);
        if (length == 0) {
            ++i;
            continue;
        }
        const QStringView key(data + i, length);
        if (!seen.contains(key)) {
            seen.insert(key);
            keys.append(key.toString());
        }
        i += length;
    }
    return keys;
}

struct TimeFormat::Formatter {
    std::unique_ptr<icu::DateFormat> format;
};

TimeFormat::TimeFormat(const QString &localeName, const QByteArray &zoneID)
    : m_format(std::make_unique<Formatter>())
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale = icu::Locale::forLanguageTag(localeName.toStdString(), status);
    if (U_FAILURE(status))
        return;
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, locale));
    if (!format)
        return;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(
        icu::UnicodeString::fromUTF8(zoneID.isEmpty() ? "UTC" : zoneID.constData())));
    if (zone && *zone != icu::TimeZone::getUnknown())
        format->adoptTimeZone(zone.release());
    m_format->format = std::move(format);
}

TimeFormat::~TimeFormat() = default;

const TimeFormat &TimeFormat::shared()
{
    static const TimeFormat format(QLocale::system().bcp47Name(), QTimeZone::systemTimeZoneId());
    return format;
}

QString TimeFormat::format(const QDateTime &when) const
{
    if (!when.isValid() || !m_format->format)
        return {};
    icu::UnicodeString text;
    m_format->format->format(UDate(when.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

QString snapshotText(const QString &title, const QString &address, const QStringList &blockers,
    const QStringList &unknowns, const QStringList &linkedWork, const QStringList &notePaths, const QDateTime &time,
    const TimeFormat &format)
{
    namespace T = ReleaseReadinessTexts;
    QStringList lines { T::snapshotHeading + title, address, T::snapshotTime + format.format(time), QString() };
    const auto section = [&lines](const QString &heading, const QStringList &items) {
        lines << heading;
        for (const QString &item : items)
            lines << T::bullet + item;
    };
    if (blockers.isEmpty())
        lines << T::noBlockers;
    else
        section(T::blockersHeading, blockers);
    for (const auto &[heading, items] : { std::pair { &T::linkedWorkHeading, &linkedWork },
             std::pair { &T::notesHeading, &notePaths }, std::pair { &T::verificationHeading, &unknowns } }) {
        if (items->isEmpty())
            continue;
        lines << QString();
        section(*heading, *items);
    }
    return lines.join(u'\n');
}

} // namespace ReleaseReadinessLogic
