/*
 * Decides what the composer's keys do without doing it: most functions map plain arguments to an
 * enum, a flag or a small struct, and the caller carries out the answer. The shortcut half keeps
 * one letter per command in Settings and reads it again on each lookup, so a changed letter counts
 * from the next key press. The key half keeps no state of its own; highlight and screen flags live
 * in structs that the caller passes in and gets back changed. Delete and Escape first have the
 * query parsed, because an armed command or an open mention changes their meaning.
 */
#include "panel/composer/ComposerKeyLogic.h"

#include "base/settings/Settings.h"
#include "panel/composer/ComposerQueryLogic.h"

#include <QGuiApplication>
#include <QKeySequence>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace CommandShortcuts {

namespace {
// Both the lookup and the swap in assignKey walk this list, so a command left out of it could be
// neither found by its key nor made to give that key up.
constexpr std::array<CommandShortcut, 5> allCommands { CommandShortcut::history, CommandShortcut::pin,
    CommandShortcut::settings, CommandShortcut::attachment, CommandShortcut::clipboard };
}

// These names become part of the settings keys, so changing one cuts the command off from the
// choice already stored under the old name.
QString rawValue(CommandShortcut command)
{
    switch (command) {
    case CommandShortcut::history:
        return u"history"_s;
    case CommandShortcut::pin:
        return u"pin"_s;
    case CommandShortcut::settings:
        return u"settings"_s;
    case CommandShortcut::attachment:
        return u"attachment"_s;
    case CommandShortcut::clipboard:
        return u"clipboard"_s;
    }
    return {};
}

QString defaultsKey(CommandShortcut command)
{
    return u"commandShortcut_"_s + rawValue(command);
}

QString boundKey(CommandShortcut command, const Settings &settings)
{
    // Only the first character of a stored choice counts; an empty one means the default.
    const QVariant stored = settings.storedValue(defaultsKey(command));
    // A value of another type is passed over in the same way as an empty one, and the built-in
    // letter applies.
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString().toLower();
        // A character outside the basic plane fills two UTF-16 units; cutting after one would
        // leave half a pair that no typed character equals.
        if (!text.isEmpty())
            return text.left(text.at(0).isHighSurrogate() ? 2 : 1);
    }
    switch (command) {
    case CommandShortcut::history:
        return u"h"_s;
    case CommandShortcut::pin:
        return u"p"_s;
    case CommandShortcut::settings:
        return u"s"_s;
    case CommandShortcut::attachment:
        return u"a"_s;
    case CommandShortcut::clipboard:
        return u"v"_s;
    }
    return {};
}

// The whole lower-cased string is compared with a one-character key, so "H" finds history by
// default while "hi" finds nothing.
std::optional<CommandShortcut> command(const QString &character, const Settings &settings)
{
    const QString key = character.toLower();
    if (key.isEmpty())
        return std::nullopt;
    for (const CommandShortcut c : allCommands) {
        if (boundKey(c, settings) == key)
            return c;
    }
    return std::nullopt;
}

// With the default keys, giving history "P" makes key "p" and current "h": pin is stored as "h"
// first, then history as "p". Choosing the key a command already has displaces nobody and just
// stores it.
void assignKey(CommandShortcut command, const QString &character, Settings &settings)
{
    const QString lower = character.toLower();
    const QString key = lower.left(!lower.isEmpty() && lower.at(0).isHighSurrogate() ? 2 : 1);
    if (key.isEmpty())
        return;
    // Must be read before the final write, since it is the key handed to the displaced command.
    const QString current = boundKey(command, settings);
    for (const CommandShortcut other : allCommands) {
        if (other != command && boundKey(other, settings) == key)
            settings.setStoredValue(defaultsKey(other), current);
    }
    settings.setStoredValue(defaultsKey(command), key);
}

} // namespace CommandShortcuts

namespace ComposerKeyLogic {

bool canSend(const QString &query, int attachedDocumentCount)
{
    return !query.trimmed().isEmpty() || attachedDocumentCount > 0;
}

std::optional<AcceptTarget> acceptTarget(int highlightedIndex, int slashCount, int applicationCount)
{
    // std::clamp needs an upper bound not below the lower one, so this may run only for a count
    // above zero, which both callers below check. With 3 rows, index 7 becomes 2 and -1 becomes 0.
    const auto clamp = [highlightedIndex](int count) { return std::clamp(highlightedIndex, 0, count - 1); };
    if (slashCount > 0)
        return AcceptTarget { AcceptTarget::List::slashSuggestions, clamp(slashCount) };
    // Reached only without slash rows, so the index counts from the first application and needs no
    // offset.
    if (applicationCount > 0)
        return AcceptTarget { AcceptTarget::List::applications, clamp(applicationCount) };
    return std::nullopt;
}

bool moveHighlight(SuggestionHighlight &highlight, int step, int slashCount, int applicationCount)
{
    const int n = slashCount + applicationCount;
    if (n < 1)
        return false;
    highlight.source = SuggestionHighlight::Source::keyboard;
    // The remainder keeps the sign of its left side in C++, hence the added n: from row 0 of 4,
    // step -1 gives -1, then 3; from row 3, step 1 gives 0.
    highlight.index = ((highlight.index + step) % n + n) % n;
    return true;
}

// An armed head is removed as a whole once nothing follows it: "/gmail " clears the query, while
// "/gmail hi" is ignored here. The project is left only when the query is completely empty.
DeleteAction deleteAction(const QString &query, const ComposerVocabulary &vocabulary, bool hasActiveProject)
{
    if (const auto skill = ComposerQueryLogic::typedSkill(query, vocabulary)) {
        const bool onlyPrefix = query == u'/' + SlashSuggestions::commandSlug(skill->name.toLower()) + u' ';
        return onlyPrefix ? DeleteAction::clearQuery : DeleteAction::ignored;
    }
    if (const auto command = ComposerQueryLogic::typedCommand(query, vocabulary)) {
        const bool onlyPrefix = query == u'/' + SlashCommands::keyword(*command) + u' ';
        return onlyPrefix ? DeleteAction::clearQuery : DeleteAction::ignored;
    }
    if (!query.isEmpty())
        return DeleteAction::ignored;
    return hasActiveProject ? DeleteAction::leaveProject : DeleteAction::ignored;
}

bool isShortcutChord(bool control, bool command)
{
    return control && !command;
}

bool leavesKeyToField(int key, Qt::KeyboardModifiers modifiers)
{
    // The editing chords of a text field on this desktop (select all, paste, copy, ...): a command
    // bound to one of their letters answers to the same letter with Shift added instead.
    static constexpr std::array editing { QKeySequence::SelectAll, QKeySequence::Paste, QKeySequence::Copy,
        QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo };
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false; // the bindings come from the desktop's theme
    // The keypad flag is dropped so that a keypad key compares like its twin on the main block.
    // Shift stays in, which keeps Ctrl+Shift+V distinct from Ctrl+V.
    const QKeyCombination chord(modifiers & ~Qt::KeypadModifier, Qt::Key(key));
    for (const QKeySequence::StandardKey standard : editing) {
        for (const QKeySequence &binding : QKeySequence::keyBindings(standard)) {
            // Bindings of several strokes are passed over, because a single key press cannot
            // complete them.
            if (binding.count() == 1 && binding[0] == chord)
                return true;
        }
    }
    return false;
}

// The other two screens are closed before the toggle, so at most history is showing afterwards; a
// second call closes it again.
bool historyShortcut(Screens &screens, bool isInChatMode, bool hasContentOrStreaming)
{
    screens.showingProjects = false;
    const bool fresh = !isInChatMode && hasContentOrStreaming;
    screens.showingClipboard = false;
    screens.showingHistory = !screens.showingHistory;
    return fresh;
}

void clipboardShortcut(Screens &screens)
{
    screens.showingProjects = false;
    screens.showingHistory = false;
    screens.showingClipboard = !screens.showingClipboard;
}

bool attachmentOpensPicker(bool canAttachMoreDocuments, bool isStreaming)
{
    return canAttachMoreDocuments && !isStreaming;
}

// The order of the tests is the priority: each call names one thing to undo, and the panel is
// dismissed only when nothing else is left.
EscapeAction escapeAction(
    const QString &query, int suggestionTotal, bool showingProjects, bool hasContentOrStreaming, bool showingRepoBrowser)
{
    using K = EscapeAction::Kind;
    const QList<MentionSources::Token> tokens = MentionSources::tokens(query);
    // For "hi @gm" the token starts at 3, so "hi " remains. In "hi @gm " the token stops before
    // the end, and the later tests decide.
    if (!tokens.isEmpty() && tokens.last().reachesEnd)
        return { K::cutMention, query.left(tokens.last().start) };
    if (suggestionTotal >= 1)
        return { K::clearQuery, {} };
    if (showingRepoBrowser)
        return { K::closeRepoBrowser, {} };
    if (showingProjects)
        return { K::closeProjects, {} };
    if (hasContentOrStreaming)
        return { K::freshConversation, {} };
    return { K::dismissPanel, {} };
}

// An accepted row wins over an intent, so one Return never does both.
SubmitAction submitAction(bool acceptedSuggestion, bool offersIntent)
{
    if (acceptedSuggestion)
        return SubmitAction::acceptedSuggestion;
    return offersIntent ? SubmitAction::acceptIntent : SubmitAction::send;
}

} // namespace ComposerKeyLogic
