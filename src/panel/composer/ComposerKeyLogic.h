// The composer key map shared by the main bar and the follow-up field: Return, Tab, the arrows,
// Delete, the Control shortcuts and Escape, and the test that enables sending.
#pragma once

#include "composer/ComposerVocabulary.h"
#include "panel/composer/SpotlightViewLogic.h"

class Settings;

/// @brief A panel command bound to a Control shortcut.
enum class CommandShortcut { history, pin, settings, attachment, clipboard };

namespace CommandShortcuts {
[[nodiscard]] QString rawValue(CommandShortcut command);
/// "commandShortcut_" + the raw name: where the user's choice of key is stored.
[[nodiscard]] QString defaultsKey(CommandShortcut command);
/// The bound key: user default "commandShortcut_" + the raw name, else h, p, s, a, v.
[[nodiscard]] QString boundKey(CommandShortcut command, const Settings &settings);
/// The command whose bound key equals the lower-cased character, checked in declaration order.
[[nodiscard]] std::optional<CommandShortcut> command(const QString &character, const Settings &settings);
/// Gives `command` the lower-cased first character of `character`; a command that has that key
/// now takes the edited command's current key, so no two commands share one. Empty does nothing.
void assignKey(CommandShortcut command, const QString &character, Settings &settings);
} // namespace CommandShortcuts

namespace ComposerKeyLogic {

/// The trimmed query is not empty, or a document is attached.
[[nodiscard]] bool canSend(const QString &query, int attachedDocumentCount);

/// @brief The row that Return or Tab picks.
struct AcceptTarget {
    enum class List { slashSuggestions, applications };
    List list = List::slashSuggestions;
    int index = 0;
    friend bool operator==(const AcceptTarget &, const AcceptTarget &) = default;
};
/// The highlighted row clamped into the open list: the slash suggestions first, then the
/// applications; none when neither list has rows.
[[nodiscard]] std::optional<AcceptTarget> acceptTarget(int highlightedIndex, int slashCount, int applicationCount);

/// Up (−1) or Down (+1), wrapping over all rows; false (the key goes on) when there are none.
[[nodiscard]] bool moveHighlight(SuggestionHighlight &highlight, int step, int slashCount, int applicationCount);

enum class DeleteAction { ignored, clearQuery, leaveProject };
/// Delete in a field that shows only the message body.
[[nodiscard]] DeleteAction deleteAction(
    const QString &query, const ComposerVocabulary &vocabulary, bool hasActiveProject);

/// A key counts as a shortcut with Control held and Command not held.
[[nodiscard]] bool isShortcutChord(bool control, bool command);
/// The chord is one of the text field's own editing keys here (Ctrl+A, Ctrl+V, Ctrl+C, ...), which
/// the shortcuts leave to the field.
[[nodiscard]] bool leavesKeyToField(int key, Qt::KeyboardModifiers modifiers);

/// @brief The three screens the shortcuts switch.
struct Screens {
    bool showingProjects = false;
    bool showingHistory = false;
    bool showingClipboard = false;
    friend bool operator==(const Screens &, const Screens &) = default;
};
/// Control-H: close projects and clipboard, toggle history; true when a fresh conversation runs first
/// (a compact panel with something on screen).
[[nodiscard]] bool historyShortcut(Screens &screens, bool isInChatMode, bool hasContentOrStreaming);
/// Control-V: close projects and history, toggle the clipboard.
void clipboardShortcut(Screens &screens);
/// Control-A opens the file picker only when more documents fit and nothing streams.
[[nodiscard]] bool attachmentOpensPicker(bool canAttachMoreDocuments, bool isStreaming);

/// @brief What Escape does (always consumed).
struct EscapeAction {
    enum class Kind { cutMention, clearQuery, closeRepoBrowser, closeProjects, freshConversation, dismissPanel };
    Kind kind = Kind::dismissPanel;
    QString query; ///< cutMention: the query before the last @token
    friend bool operator==(const EscapeAction &, const EscapeAction &) = default;
};
/// `showingRepoBrowser`: the repository browser is open in the panel's body.
[[nodiscard]] EscapeAction escapeAction(const QString &query, int suggestionTotal, bool showingProjects,
    bool hasContentOrStreaming, bool showingRepoBrowser = false);

/// @brief What Return does in a field, once no suggestion took it.
enum class SubmitAction { acceptedSuggestion, acceptIntent, send };
/// `acceptedSuggestion`: a highlighted row took the key; `offersIntent` (main bar only): the intent
/// suggestion shows under the bar and an intent is present.
[[nodiscard]] SubmitAction submitAction(bool acceptedSuggestion, bool offersIntent);

} // namespace ComposerKeyLogic
