// The prompt texts that carry screen text, attachments and the active project into a request.
#pragma once

#include "context/documents/AttachedDocument.h"
#include "context/screen/CapturedContext.h"
#include "projects/Project.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

namespace ContextBlocks {

/// The lead line of a screen block, by how the screen text was read.
[[nodiscard]] QString leadLine(CapturedContext::Source source);

/// The text's distinct non-empty lines (trimmed of horizontal white space), at most `maxLines`,
/// joined by "\n" and cut to the token budget.
[[nodiscard]] QString condensedScreenText(const QString &text, qsizetype maxLines, qsizetype tokenBudget);

/// The block one attachment contributes to a message.
[[nodiscard]] QString promptBlock(const AttachedDocument &document);

/// The first user message of a request: screen text when the question is about the screen, the
/// attachments, then the question.
[[nodiscard]] QString composeUserMessage(
    const QString &question, const std::optional<CapturedContext> &context, const QList<AttachedDocument> &documents);

/// The notice that the screen was re-read, for a later message; none when the screen does not apply.
[[nodiscard]] std::optional<QString> rereadNotice(
    const std::optional<CapturedContext> &context, const QString &question);

/// The active project's part of the system prompt; none without a project or when it has neither
/// instructions nor files.
[[nodiscard]] std::optional<QString> projectBlock(const std::optional<Project> &project);

} // namespace ContextBlocks
