// What the pull-request card and its review form show and allow, as pure functions of the flow's state and
// the form's edits; the screens only draw these values.
#pragma once

#include "integrations/github/pr/PRFlowState.h"

#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

namespace PRReviewCardLogic {

/// The card for a state: "title", "subtitle", "trailing" (the slug or ""), "body" ("status", "form" or
/// "picker"), and for a status body "status": { glyph, symbol, layout, title, detail, footnote, link,
/// lines (0 = no limit), selectable } and "buttons": [{ label, role, key, action }] where action is one of
/// "browseRepos", "chooseFolder", "dismiss", "open", "tryAgain", "openSettings".
[[nodiscard]] QVariantMap card(const PRFlowState &state);

/// "1 file", else the count and " files".
[[nodiscard]] QString fileCount(qsizetype count);
/// "1 repository", else the count and " repositories".
[[nodiscard]] QString repositoryCount(qsizetype count);

} // namespace PRReviewCardLogic

namespace PRReviewFormLogic {

[[nodiscard]] bool canSubmit(const QString &title, const QString &branch, const PRMode &mode);
/// The trimmed description, with the ticked checklist appended (never for an issue).
[[nodiscard]] QString composedBody(
    const QString &bodyText, const PRMode &mode, const QStringList &tests, const QSet<int> &checked);
[[nodiscard]] QString modeCaption(const PRMode &mode, const QString &baseBranch);
[[nodiscard]] QString submitTitle(const PRMode &mode, const QString &baseBranch);
/// "primary", or "warning" for a direct push.
[[nodiscard]] QString submitRole(const PRMode &mode);
[[nodiscard]] QString modeTitle(const PRMode &mode, const QString &baseBranch);
[[nodiscard]] QString modeSymbol(const PRMode &mode);
[[nodiscard]] QString titlePlaceholder(const PRMode &mode);
[[nodiscard]] QString bodyPlaceholder(const PRMode &mode);
/// The mode menu: [{ title, symbol, mode ("updatePullRequest", "pullRequest", "pushToBase", "issue", or ""
/// for the line that cannot be chosen), enabled }], current mode checked.
[[nodiscard]] QVariantList modeMenu(const PRContext &context, const PRMode &current);
/// The mode of a menu entry's name; the update carries the context's open pull request.
[[nodiscard]] std::optional<PRMode> modeNamed(const QString &name, const PRContext &context);
[[nodiscard]] QString modeName(const PRMode &mode);
/// "A secret was on screen (…). It was hidden from the draft — double-check the diff doesn't commit it."
[[nodiscard]] QString secretWarning(const QStringList &labels);
/// The diff's lines (at most 400), empty ones kept.
[[nodiscard]] QStringList diffLines(const QString &diff);
/// "added", "removed", "hunk", "header" or "context".
[[nodiscard]] QString diffLineKind(const QString &line);
/// The checklist's count, "2/3".
[[nodiscard]] QString checklistCount(qsizetype ticked, qsizetype total);
[[nodiscard]] QString checklistCaption(const PRMode &mode);

} // namespace PRReviewFormLogic
