// The issue composer's rules: due-date presets and wording, the glyphs' initials, hues and colours,
// the state symbols, the chip titles, and how a draft follows the team's loaded options.
#pragma once

#include "conversation/ReviewFlowDrafts.h"
#include "integrations/linear/LinearRecords.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QTimeZone>
#include <QtGui/QColor>

#include <optional>

namespace LinearComposerLogic {

/// @brief A quick choice of the due-date menu.
struct DuePreset {
    QString title;
    /// "yyyy-MM-dd".
    QString value;
    friend bool operator==(const DuePreset &, const DuePreset &) = default;
};

/// A day as a due-date text.
[[nodiscard]] QString dueText(const QDate &day);
/// A due-date text read back; invalid for anything but a real date in that form.
[[nodiscard]] QDate readDue(const QString &text);
/// Today, Tomorrow, End of week, Next Monday, In one week, In two weeks; a day already offered
/// keeps its earlier title.
[[nodiscard]] QList<DuePreset> duePresets(const QDateTime &now, const QTimeZone &zone);
/// "Today", "Tomorrow", "Overdue · Mar 5", "Mar 5"; an unreadable text as it stands.
[[nodiscard]] QString dueLabel(const QString &text, const QDateTime &now, const QTimeZone &zone);

/// Up to two initials of the name's first pieces (split at spaces, dots and hyphens); "?" for none.
[[nodiscard]] QString initials(const QString &name);
[[nodiscard]] quint16 avatarHash(const QString &text);
/// The avatar's circle colour for `seed`.
[[nodiscard]] QColor avatarColor(const QString &seed);
/// Six hex digits (an optional "#", spaces and tabs around) as an sRGB colour; none otherwise.
[[nodiscard]] std::optional<QColor> color(const std::optional<QString> &hex);
/// The symbol of a workflow state type ("circle" when unknown).
[[nodiscard]] QString stateSymbol(const std::optional<QString> &type);

/// "ENG · Engineering".
[[nodiscard]] QString teamDisplayName(const LinearClient::Team &team);
/// "Urgent", "High", "Medium", "Low" for 1 to 4, else "Priority".
[[nodiscard]] QString priorityTitle(std::optional<int> priority);
/// "Labels", "Design", "Design, Docs", "3 labels".
[[nodiscard]] QString labelsTitle(const std::optional<QList<LinearWriteDraft::LabelRef>> &labels);
[[nodiscard]] QString teamKeyLabel(const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options);
[[nodiscard]] QString teamNameLabel(const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options);

/// The draft's status, or the team's default, among the loaded states.
[[nodiscard]] std::optional<LinearClient::WorkflowState> effectiveStatus(
    const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options);
/// The draft made consistent with a team's options: a missing assignee, labels or status dropped,
/// a project's name filled in.
[[nodiscard]] LinearWriteDraft applyOptions(LinearWriteDraft edit, const LinearClient::IssueOptions &options);
/// Another team chosen: the draft for it (a project of other teams and the status cleared); none
/// when nothing changes.
[[nodiscard]] std::optional<LinearWriteDraft> selectTeam(
    const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options, const QString &teamID);
[[nodiscard]] bool canSubmit(const LinearWriteDraft &edit);
/// What "Create issue" hands over: trimmed texts, and the default status's name when none is set.
[[nodiscard]] std::optional<LinearWriteDraft> submitted(
    const LinearWriteDraft &edit, const std::optional<LinearClient::IssueOptions> &options);

/// The labels after switching `label` on or off (the picking order kept; none when empty).
[[nodiscard]] std::optional<QList<LinearWriteDraft::LabelRef>> toggledLabels(
    const std::optional<QList<LinearWriteDraft::LabelRef>> &labels, const LinearClient::Label &label, bool on);
/// A member row: "Ada  @ada  (you)".
[[nodiscard]] QString memberRowText(const LinearClient::Member &member, const std::optional<QString> &viewerID);

} // namespace LinearComposerLogic
