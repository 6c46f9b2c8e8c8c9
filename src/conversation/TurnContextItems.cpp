// The context rows built from what the services read: a mail message, a calendar event, a Notion
// result, a Linear issue.
#include "conversation/ReviewFlowDrafts.h"
#include "conversation/TurnContext.h"
#include "integrations/google/GoogleMailLogic.h"

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString separator = u" · "_s;

/// A moment by an ICU skeleton, in the zone and locale; the locale's short date when ICU fails.
QString formatted(const QDateTime &when, const char *skeleton, const QTimeZone &zone, const QLocale &locale)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale icuLocale(locale.bcp47Name().toLatin1().constData());
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createInstanceForSkeleton(icu::UnicodeString::fromUTF8(skeleton), icuLocale, status));
    if (U_FAILURE(status) || !format)
        return locale.toString(when.toTimeZone(zone).date(), QLocale::ShortFormat);
    const QByteArray zoneID = zone.id();
    format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zoneID.constData())));
    icu::UnicodeString text;
    format->format(static_cast<UDate>(when.toMSecsSinceEpoch()), text);
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

/// The text as an address when it is one.
std::optional<QUrl> address(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    const QUrl url(*text);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

std::optional<QString> joined(const QStringList &parts)
{
    QStringList present;
    for (const QString &part : parts) {
        if (!part.isEmpty())
            present.append(part);
    }
    if (present.isEmpty())
        return std::nullopt;
    return present.join(separator);
}

} // namespace

TurnContext::Item TurnContext::Item::fromMailMessage(const GoogleMailLogic::MailMessage &message)
{
    // The display name before an address in angle brackets; a bare address stays as it is.
    const qsizetype bracket = message.from.indexOf(u'<');
    QString sender = (bracket < 0 ? message.from : message.from.left(bracket)).trimmed();
    if (sender.isEmpty())
        sender = message.from;
    return { message.id, message.subject.isEmpty() ? u"(no subject)"_s : message.subject,
        joined({ sender, message.date }), std::nullopt };
}

TurnContext::Item TurnContext::Item::fromCalendarEvent(
    const GoogleToolLogic::CalendarEvent &event, const QTimeZone &zone, const QLocale &locale)
{
    const QString start = formatted(event.start, event.allDay ? "EEEMMMd" : "EEEMMMdjmm", zone, locale);
    return { event.id, event.title, start, address(event.htmlLink) };
}

TurnContext::Item TurnContext::Item::fromNotionResult(
    const NotionResultFields &result, const QTimeZone &zone, const QLocale &locale)
{
    return { result.id, result.title.isEmpty() ? u"Untitled"_s : result.title,
        joined({ result.kind == u"database"_s ? u"Database"_s : QString(),
            result.lastEdited ? editedLabel(*result.lastEdited, zone, locale) : QString() }),
        address(result.url) };
}

TurnContext::Item TurnContext::Item::fromLinearIssue(const LinearIssueFields &issue)
{
    return { issue.id, issue.title,
        joined({ issue.identifier, issue.state.value_or(QString()), issue.assignee.value_or(QString()) }),
        address(issue.url) };
}

QString TurnContext::Item::editedLabel(const QDateTime &edited, const QTimeZone &zone, const QLocale &locale)
{
    return u"Edited "_s + formatted(edited, "MMMd", zone, locale);
}
