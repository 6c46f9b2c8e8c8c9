// The texts of the calendar-event deletion card: the event's date and time, the guests caption,
// the footer's consequence and the progress detail.
#pragma once

#include "conversation/ReviewFlowStates.h"

#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QTimeZone>

namespace CalendarDeleteSheet {

/// "Tue, Mar 4 · all day", or "Tue, Mar 4 · 9:00 AM – 10:00 AM": the start's date only, also for an
/// event that ends on another day.
[[nodiscard]] QString whenText(
    const GoogleToolLogic::CalendarEvent &event, const QTimeZone &zone, const QLocale &locale = QLocale());
/// "1 GUEST ON IT", "3 GUESTS ON IT".
[[nodiscard]] QString guestsCaption(qsizetype count);
/// The event's title, or "(no title)".
[[nodiscard]] QString shownTitle(const GoogleToolLogic::CalendarEvent &event);
/// "Guests will be told it's cancelled." with guests, else "This can't be undone.".
[[nodiscard]] QString footnote(const GoogleToolLogic::CalendarEvent &event);
/// The detail under "Removing it from your calendar".
[[nodiscard]] QString deletingDetail(const GoogleToolLogic::CalendarEvent &event);
/// "Review before deleting", "Deleting…" or "Couldn't delete".
[[nodiscard]] QString headerTitle(CalendarDeleteFlowState::Stage stage);

} // namespace CalendarDeleteSheet
