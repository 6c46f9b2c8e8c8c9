// The prompt that asks a language model for the text of a "/pr" run, and the reading of its answer into a
// complete draft (every missing field filled from fixed fallbacks). Pure; safe on any thread.
#pragma once

#include "integrations/github/PullRequestRecords.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace PRDrafter {

/// At most this many characters (graphemes) of the masked diff go into a prompt.
inline constexpr qsizetype diffLimit = 12000;
/// At most this many characters of the masked screen text go into a prompt.
inline constexpr qsizetype screenLimit = 2000;
/// What follows a diff that was cut.
inline constexpr auto truncationMarker = "\n…(diff truncated)…";

/// The one-shot prompt for `mode`. The description is already masked; the diff and the screen text are
/// masked here in full before they are cut, so a secret that straddles the cut cannot leak in part.
[[nodiscard]] QString prompt(const QString &description, const PRMode &mode, const QStringList &changedFiles,
    const QString &diff, const std::optional<QString> &screenText);

/// The draft the reply describes; fields the reply lacks (or a reply without a usable object) fall back to
/// the description, the title and a checklist made from the changed files and the diff.
[[nodiscard]] PRDraft parse(const QString &reply, const QString &description, const PRMode &mode,
    const QStringList &changedFiles, const QString &diff);

/// The title made from the description's first line (at most 70 characters), else "Update".
[[nodiscard]] QString fallbackTitle(const QString &description);
/// Up to three code-aware checks made without the model.
[[nodiscard]] QStringList fallbackChecks(const QStringList &changedFiles, const QString &diff);

} // namespace PRDrafter
