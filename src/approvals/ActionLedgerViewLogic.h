// What the action list shows of each record: its status line, relative age, review button and the
// actions its request already carried out.
#pragma once

#include "conversation/ledger/ActionRecord.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtGui/QColor>

#include <optional>

namespace ActionLedgerViewLogic {

/// "Drafted", "Awaiting approval", "Done", "Failed", "Cancelled", "Sending", "Check outcome".
[[nodiscard]] QString stateLabel(ActionRecord::State state);
[[nodiscard]] QColor stateColor(ActionRecord::State state);
/// The symbol name of the service's icon.
[[nodiscard]] QString serviceSymbol(ActionRecord::Service service);

/// The age of `updatedAt` as of `now`: "just now" under a minute (also for a time after `now`),
/// "<n> min ago" under an hour, else the short time when it is today, "yesterday", or the
/// abbreviated month and day. "Today" is judged by `today` (the wall clock at drawing time).
[[nodiscard]] QString relativeTime(
    const QDateTime &updatedAt, const QDateTime &now, const QDate &today, const QLocale &locale = QLocale());
/// The state label, and " · " and the age when there is one.
[[nodiscard]] QString statusText(
    const ActionRecord &record, const QDateTime &now, const QDate &today, const QLocale &locale = QLocale());
/// "Review draft" for a drafted or awaiting record with a draft, "Review & retry" for any other with
/// a draft except one being sent; none without a draft.
[[nodiscard]] std::optional<QString> reviewButtonTitle(const ActionRecord &record);
/// "Already done: A · B": the completed records of the same request (newest first), for a record
/// with a draft; none when there are none.
[[nodiscard]] std::optional<QString> alreadyDoneLine(const ActionRecord &record, const QList<ActionRecord> &sorted);
/// The drafted and awaiting records.
[[nodiscard]] int waitingCount(const QList<ActionRecord> &records);
/// "Open <destination>", else the record's detail.
[[nodiscard]] QString openTooltip(const ActionRecord &record);

} // namespace ActionLedgerViewLogic
