// What the composer's text means: the open suggestion list, the armed command or skill, the part
// of the text the field edits, the placeholder, the named sources, and whether installed
// applications may be offered. Pure reads of the query and the vocabularies.
#pragma once

#include "composer/ComposerVocabulary.h"

#include <limits>

namespace ComposerQueryLogic {

/// A cursor at the end of any query.
inline constexpr qsizetype maxCursor = std::numeric_limits<qsizetype>::max();

/// The @token the cursor at `cursor` (a UTF-16 index; past the end means the end) is typing: one that
/// ends right at the cursor with no letter after it. A bare "@" before the cursor counts.
[[nodiscard]] std::optional<MentionSources::Token> openMentionToken(const QString &text, qsizetype cursor);
/// @brief A text after an edit and where the cursor stands in it.
struct Edit {
    QString text;
    qsizetype cursor = 0;
    friend bool operator==(const Edit &, const Edit &) = default;
};
/// `text` with the @token open at `cursor` completed to "@source ", or "@source " put at the cursor;
/// the cursor lands after the mention's space.
[[nodiscard]] Edit insertingMentionAt(const QString &text, MentionSource source, qsizetype cursor);

/// The rows of the suggestion panel with the cursor at `cursor` (past the end: at the end); empty
/// means no panel is open.
[[nodiscard]] QList<SlashSuggestion> slashSuggestions(
    const QString &query, const ComposerVocabulary &vocabulary, qsizetype cursor = maxCursor);
/// The cursor stands after an @token: the source chooser is shown rather than the command palette.
[[nodiscard]] bool isMentionQuery(const QString &query, qsizetype cursor = maxCursor);
/// The command armed at the head of the message (a space follows its keyword).
[[nodiscard]] std::optional<SlashCommand> typedCommand(const QString &query, const ComposerVocabulary &vocabulary);
/// The skill armed at the head of the message ("/" + its slug and a space).
[[nodiscard]] std::optional<AISkill> typedSkill(const QString &query, const ComposerVocabulary &vocabulary);
/// The part of the query the field edits: after the first space while a command or skill is armed.
[[nodiscard]] QString messageBody(const QString &query, const ComposerVocabulary &vocabulary);
/// The query after the field set its text to `body`.
[[nodiscard]] QString queryWithMessageBody(
    const QString &query, const QString &body, const ComposerVocabulary &vocabulary);
/// The field's placeholder.
[[nodiscard]] QString composerPlaceholder(
    const QString &query, const ComposerVocabulary &vocabulary, bool isConversationVisible, bool hasActiveProject);
/// The sources the message names, for the sources chip.
[[nodiscard]] QList<MentionSource> mentionedSources(const QString &query);

/// @brief What, besides the query, decides whether installed applications are offered.
struct ApplicationGate {
    bool isInChatMode = false;
    bool isConversationVisible = false;
    bool anyScreenShown = false; ///< projects, history, actions, release or clipboard
    bool anyFlowOpen = false; ///< a note, repository, folder, vault, calendar, memory or Slack flow
    bool hasActiveProject = false;
    int attachedDocumentCount = 0;
    int loadingDocumentCount = 0;
    bool isDictating = false; ///< recording or transcribing
};

/// Whether the query may be matched against the installed applications (at most 6 of them).
[[nodiscard]] bool offersApplications(
    const QString &query, const ComposerVocabulary &vocabulary, const ApplicationGate &gate);
inline constexpr int applicationSuggestionLimit = 6;

} // namespace ComposerQueryLogic
