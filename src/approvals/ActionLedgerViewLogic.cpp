/*
 * Turns action records into the words, colours and symbol names that a list row shows. The
 * functions keep no state: the caller passes in the current time, the day and the locale, and only
 * the system's time zone is read from outside. statusText joins stateLabel with relativeTime,
 * which hands older dates to ledgerMonthDay. The review title and the "Already done" line are
 * optional, so a row can leave them out.
 */
#include "approvals/ActionLedgerViewLogic.h"

#include "base/text/LocalizedDate.h"

using namespace Qt::StringLiterals;

namespace {

/// The month abbreviation and day in the locale's order ("Mar 4", "4 Mar").
QString ledgerMonthDay(const QDate &date, const QLocale &locale)
{
    // Noon in UTC, formatted in UTC as well, keeps the calendar day: no zone conversion can shift
    // it to the day before or after.
    const QDateTime noon(date, QTime(12, 0), Qt::UTC);
    if (std::optional<QString> text = LocalizedDate::format(noon, u"MMMd", locale, QTimeZone::utc()))
        return *std::move(text);
    // This fallback has a fixed month-then-day order; the locale then only chooses the month's
    // name.
    return locale.toString(date, u"MMM d"_s);
}

} // namespace

namespace ActionLedgerViewLogic {

QString stateLabel(ActionRecord::State state)
{
    switch (state) {
    case ActionRecord::State::drafted:
        return u"Drafted"_s;
    case ActionRecord::State::awaiting:
        return u"Awaiting approval"_s;
    case ActionRecord::State::completed:
        return u"Done"_s;
    case ActionRecord::State::failed:
        return u"Failed"_s;
    case ActionRecord::State::cancelled:
        return u"Cancelled"_s;
    case ActionRecord::State::submitting:
        return u"Sending"_s;
    case ActionRecord::State::uncertain:
        return u"Check outcome"_s;
    }
    // Reached only by a value outside the enumerators. Without a default case the compiler can
    // warn when a new state is not handled here.
    return {};
}

// Drafted and awaiting share a colour, and so do submitting and uncertain, so only the label tells
// the two in each pair apart.
QColor stateColor(ActionRecord::State state)
{
    switch (state) {
    case ActionRecord::State::drafted:
    case ActionRecord::State::awaiting:
        return QColor::fromRgbF(1, 0.8f, 0.35f, 0.8f);
    case ActionRecord::State::completed:
        return QColor::fromRgbF(0.2f, 0.78f, 0.35f, 0.62f);
    case ActionRecord::State::failed:
        return QColor::fromRgbF(1, 0.42f, 0.38f, 0.78f);
    case ActionRecord::State::cancelled:
        return QColor::fromRgbF(1, 1, 1, 0.4f);
    case ActionRecord::State::submitting:
    case ActionRecord::State::uncertain:
        return QColor::fromRgbF(1, 0.58f, 0, 0.8f);
    }
    return {};
}

QString serviceSymbol(ActionRecord::Service service)
{
    switch (service) {
    case ActionRecord::Service::slack:
        return u"number"_s;
    case ActionRecord::Service::github:
        return u"arrow.triangle.pull"_s;
    case ActionRecord::Service::email:
        return u"envelope"_s;
    case ActionRecord::Service::linear:
        return u"square.stack.3d.down.right"_s;
    case ActionRecord::Service::notes:
        return u"book.closed"_s;
    case ActionRecord::Service::tasks:
        return u"checklist"_s;
    }
    return {};
}

QString relativeTime(const QDateTime &updatedAt, const QDateTime &now, const QDate &today, const QLocale &locale)
{
    // Whole seconds: 59 gives "just now", 60 to 119 give "1 min ago" and 3599 gives "59 min ago".
    // An invalid time makes secsTo return 0 and so also reads "just now".
    const qint64 seconds = updatedAt.secsTo(now);
    if (seconds < 60)
        return u"just now"_s;
    if (seconds < 3600)
        return QString::number(seconds / 60) + u" min ago"_s;
    // From an hour on, the local calendar day decides, not the elapsed time: an update at 23:30
    // seen at 00:40 is 70 minutes old and reads "yesterday", while at 00:20 it was still "50 min
    // ago".
    const QDateTime local = updatedAt.toLocalTime();
    if (local.date() == today)
        return locale.toString(local.time(), QLocale::ShortFormat);
    if (local.date() == today.addDays(-1))
        return u"yesterday"_s;
    return ledgerMonthDay(local.date(), locale);
}

QString statusText(const ActionRecord &record, const QDateTime &now, const QDate &today, const QLocale &locale)
{
    const QString age = relativeTime(record.updatedAt, now, today, locale);
    return age.isEmpty() ? stateLabel(record.state) : stateLabel(record.state) + u" · "_s + age;
}

std::optional<QString> reviewButtonTitle(const ActionRecord &record)
{
    if (!record.recovery || record.state == ActionRecord::State::submitting)
        return std::nullopt;
    if (record.state == ActionRecord::State::drafted || record.state == ActionRecord::State::awaiting)
        return u"Review draft"_s;
    return u"Review & retry"_s;
}

std::optional<QString> alreadyDoneLine(const ActionRecord &record, const QList<ActionRecord> &sorted)
{
    // Without the workflow test, records that have no workflow id would match each other and be
    // listed as one request.
    if (!record.workflowID || !record.recovery)
        return std::nullopt;
    QStringList titles;
    for (const ActionRecord &other : sorted) {
        // The record itself is left out by id. With A completed, B failed and C completed in one
        // workflow, the line for B is "Already done: A · C", in the order of the given list.
        if (other.id != record.id && other.workflowID == record.workflowID
            && other.state == ActionRecord::State::completed)
            titles.append(other.title);
    }
    if (titles.isEmpty())
        return std::nullopt;
    return u"Already done: "_s + titles.join(u" · "_s);
}

int waitingCount(const QList<ActionRecord> &records)
{
    // Records count with or without a recovery value, so the count can be higher than the number
    // of "Review draft" buttons.
    return int(std::count_if(records.cbegin(), records.cend(), [](const ActionRecord &record) {
        return record.state == ActionRecord::State::drafted || record.state == ActionRecord::State::awaiting;
    }));
}

QString openTooltip(const ActionRecord &record)
{
    if (const auto destination = record.destination())
        return u"Open "_s + destination->toString();
    return record.detail;
}

} // namespace ActionLedgerViewLogic
