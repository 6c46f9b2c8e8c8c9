// The context rows built from what the services read: a mail message, a calendar event, a Notion
// result, a Linear issue.
#include "conversation/ReviewFlowDrafts.h"
#include "conversation/TurnContext.h"
#include "platform/mail/MailText.h"

#include "base/text/LocalizedDate.h"

using namespace Qt::StringLiterals;

namespace {

const QString separator = u" · "_s;

/// A moment by a localized template, in the zone and locale; the locale's short date when ICU fails.
QString formatted(const QDateTime &when, QStringView skeleton, const QTimeZone &zone, const QLocale &locale)
{
    if (std::optional<QString> text = LocalizedDate::format(when, skeleton, locale, zone))
        return *std::move(text);
    return locale.toString(when.toTimeZone(zone).date(), QLocale::ShortFormat);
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

TurnContext::Item TurnContext::Item::fromMailMessage(const MailText::MailMessage &message)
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
    const QString start = formatted(event.start, event.allDay ? u"EEEMMMd" : u"EEEMMMdjmm", zone, locale);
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
    return u"Edited "_s + formatted(edited, u"MMMd", zone, locale);
}
