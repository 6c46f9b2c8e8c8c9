/*
 * Builds the wording of the deletion card from a calendar event and the flow's stage. Each
 * function works from its arguments alone and keeps no state. The footnote and the progress detail
 * turn on the same test, whether the event has attendees, so the warning and the progress line
 * agree.
 */
#include "integrations/google/CalendarDeleteSheetLogic.h"

#include <QtCore/QRegularExpression>

using namespace Qt::StringLiterals;

namespace CalendarDeleteSheet {

QString whenText(const GoogleToolLogic::CalendarEvent &event, const QTimeZone &zone, const QLocale &locale)
{
    // The zone is applied before the date is taken, since it can move the day: 23:30 UTC on March
    // 4 is March 5 in a zone two hours ahead.
    const QDateTime start = event.start.toTimeZone(zone);
    QString text = locale.toString(start.date(), u"ddd, MMM d"_s);
    if (event.allDay)
        return text + u" · all day"_s;
    const QDateTime end = event.end.toTimeZone(zone);
    // Hours and minutes only, also for locales whose short style carries seconds.
    static const QRegularExpression seconds(u"[:.]ss"_s);
    // The separator goes together with the seconds, so "h:mm:ss AP" becomes "h:mm AP".
    const QString format = locale.timeFormat(QLocale::ShortFormat).remove(seconds);
    return text + u" · "_s + locale.toString(start.time(), format) + u" – "_s + locale.toString(end.time(), format);
}

QString guestsCaption(qsizetype count)
{
    return QString::number(count) + u" GUEST"_s + (count == 1 ? QString() : u"S"_s) + u" ON IT"_s;
}

QString shownTitle(const GoogleToolLogic::CalendarEvent &event)
{
    return event.title.isEmpty() ? u"(no title)"_s : event.title;
}

QString footnote(const GoogleToolLogic::CalendarEvent &event)
{
    return event.attendees.isEmpty() ? u"This can't be undone."_s : u"Guests will be told it's cancelled."_s;
}

QString deletingDetail(const GoogleToolLogic::CalendarEvent &event)
{
    return event.attendees.isEmpty() ? u"Google is deleting the event."_s
                                     : u"Google is deleting the event and cancelling it for the guests."_s;
}

QString headerTitle(CalendarDeleteFlowState::Stage stage)
{
    switch (stage) {
    case CalendarDeleteFlowState::Stage::approval:
        return u"Review before deleting"_s;
    case CalendarDeleteFlowState::Stage::running:
        return u"Deleting…"_s;
    case CalendarDeleteFlowState::Stage::failed:
        return u"Couldn't delete"_s;
    }
    // Reached only by a value outside the listed stages.
    return {};
}

} // namespace CalendarDeleteSheet
