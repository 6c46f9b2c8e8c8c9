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

const QRegularExpression &keyExpression()
{
    static const QRegularExpression expression = [] {
        QRegularExpression e(issueKeyPattern(), QRegularExpression::UseUnicodePropertiesOption);
        e.optimize();
        return e;
    }();
    return expression;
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
    QStringList keys;
    QSet<QStringView> seen;
    QRegularExpressionMatchIterator it = keyExpression().globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QStringView key = QStringView(text).mid(match.capturedStart(), match.capturedLength());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        keys.append(key.toString());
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
