// The per-turn system context and turn notes, and the size estimate that bounds the message list.
#pragma once

#include "models/AIModel.h"

#include <QtCore/QDate>
#include <QtCore/QString>

#include <optional>

namespace PromptAssembly {

/// The opening of the system context: date line, the user's name, custom instructions, project block.
[[nodiscard]] QString systemContextStart(const QDate &today, const QString &displayName,
    const QString &customInstructions, const std::optional<QString> &projectBlock);

/// How a turn's screen went into its message.
enum class ScreenReadKind { none, accessibility, recognition };

/// @brief The facts of a turn that pick its notes.
struct NoteFacts {
    AIModel model = AIModel::gpt6Luna;
    std::optional<QString> skillDirective;
    /// Attached images that go with the message.
    int inlineAttachmentImages = 0;
    /// An attached document carries an image (sent or not).
    bool attachmentHasImage = false;
    bool isMath = false;
    bool questionRefersToScreen = false;
    /// The conversation already has model-facing messages.
    bool laterTurn = false;
    /// A later turn's user content carries the re-read screen block.
    bool screenRefreshSent = false;
    /// The captured screen text is not blank.
    bool screenHasText = false;
    ScreenReadKind screenRead = ScreenReadKind::none;
    bool screenshotSent = false;
    bool webSearch = false;
    /// The "screenshotVisionEnabled" setting.
    bool screenshotVisionEnabled = false;
};

/// The screen text counts as sent: a re-read block on a later turn, or on a first turn that is not
/// a maths turn, screen text with a question about the screen.
[[nodiscard]] bool screenTextSent(const NoteFacts &facts);

/// The turn notes of the skill, attachments, screen, maths and web search, in that order; none when
/// there is nothing to say.
[[nodiscard]] std::optional<QString> turnNotes(const NoteFacts &facts);

/// Estimated tokens of everything but the messages: persona, system context, tool JSON and 1600 per
/// image.
[[nodiscard]] qsizetype overheadEstimate(
    const std::optional<QString> &systemContext, const std::optional<QString> &toolsText, int inlineImages);

} // namespace PromptAssembly
