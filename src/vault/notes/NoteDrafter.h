// Drafting a note with the background model: the typed text (credentials masked) and the screen
// read become a title, a Markdown body, tags and links to existing notes; the destination is the
// caller's, else the saved default, with "File it for me" settled beside similar notes.
#pragma once

#include "context/screen/CapturedContext.h"
#include "conversation/ReviewFlowDrafts.h"
#include "vault/VaultToolLogic.h"
#include "vault/notes/ObsidianWriter.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>

namespace NoteDrafter {

inline constexpr qsizetype screenLimit = 6000;
inline constexpr int linkCandidateLimit = 8;
inline constexpr int linkLimit = 4;

/// Sends a prompt to the background model and gives its whole reply.
using Completion = std::function<QCoro::Task<QString>(QString prompt)>;

/// `completeInBackground` with the drafting model.
[[nodiscard]] Completion backgroundCompletion();

[[nodiscard]] QString prompt(const QString &maskedText, const QString &screenText,
    const std::optional<QString> &appName, const QStringList &linkCandidates);
/// The first balanced JSON object of a reply (inside its code fence when it has one).
[[nodiscard]] std::optional<QByteArray> jsonObjectData(const QString &reply);
[[nodiscard]] NoteDraft parseDraft(const QString &reply, const QString &fallbackBody, const QStringList &linkCandidates,
    const std::optional<QString> &sourceApp, const QStringList &secretNames, bool usesScreen);
/// Later duplicates removed (canonically equal texts are the same), order kept.
[[nodiscard]] QStringList uniquedPreservingOrder(const QStringList &list);

/// Drafts a note; fails only with the completion's error.
[[nodiscard]] QCoro::Task<NoteDraft> draft(ObsidianWriter::Services services, Completion complete, QString text,
    std::optional<CapturedContext> context, bool includeScreen, std::optional<NoteDestination> destination);

} // namespace NoteDrafter
