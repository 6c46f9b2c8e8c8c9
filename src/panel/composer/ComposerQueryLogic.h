// What the composer's text means: the open suggestion list, the armed command or skill, the part
// of the text the field edits, the placeholder, the named sources, and whether installed
// applications may be offered. Pure reads of the query and the vocabularies.
#pragma once

#include "panel/composer/ComposerVocabulary.h"

namespace ComposerQueryLogic {

/// The rows of the suggestion panel; empty means no panel is open.
[[nodiscard]] QList<SlashSuggestion> slashSuggestions(const QString &query, const ComposerVocabulary &vocabulary);
/// The query ends in an @token: the source chooser is shown rather than the command palette.
[[nodiscard]] bool isMentionQuery(const QString &query);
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
