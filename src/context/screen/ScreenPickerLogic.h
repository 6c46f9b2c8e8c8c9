// The screen picker's selection rules and texts: how many items may be chosen, what a click on a
// cell does, and what the footer says.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ScreenPickerLogic {

/// The attachment limit of a conversation.
constexpr int attachmentLimit = 5;

/// How many items may be selected with `attached` documents already attached (never below 0).
[[nodiscard]] int capacity(qsizetype attached);
/// The selection after a click on `id`: a selected item is removed; an unselected one is added
/// unless the limit or the capacity is reached. Order of selection is kept.
[[nodiscard]] QStringList toggled(const QStringList &selected, const QString &id, qsizetype attached);
/// Whether a cell does not react: not selected while the selection has reached the capacity.
[[nodiscard]] bool isDisabled(const QStringList &selected, const QString &id, qsizetype attached);
/// "Add to Context" for fewer than two items, else "Add N to Context".
[[nodiscard]] QString addLabel(qsizetype selectedCount);
/// The footer's status: "N selected", the limit notice, or nothing.
[[nodiscard]] QString statusText(qsizetype selectedCount, qsizetype attached);
/// Whether the footer shows the limit notice.
[[nodiscard]] bool limitReached(qsizetype attached);
/// The title alone when the subtitle equals it, else "title — subtitle".
[[nodiscard]] QString tooltip(const QString &title, const QString &subtitle);

} // namespace ScreenPickerLogic
