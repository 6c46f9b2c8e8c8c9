/*
 * Reads meaning out of the raw query text and keeps no state, so each answer is worked out afresh
 * from the arguments. An @token at the cursor is looked for first and decides whether suggestions
 * list sources; otherwise the text is tried as a slash command. The armed command or skill splits
 * the query into a head and a body: the body is what the field edits, and the head is put back in
 * front of it after an edit. Placeholder and application offers build on those same parsers, so
 * they follow any change made there.
 */
#include "panel/composer/ComposerQueryLogic.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ComposerQueryLogic {

std::optional<MentionSources::Token> openMentionToken(const QString &text, qsizetype cursor)
{
    // Brings maxCursor down to the end of the text and a negative cursor up to 0, so the indexing
    // below stays in range.
    cursor = std::clamp<qsizetype>(cursor, 0, text.size());
    // Inside a word, as between "@gm" and "ail", no token is open; completing there would split
    // the word.
    if (cursor < text.size() && !text[cursor].isSpace())
        return std::nullopt;
    // Only the text before the cursor is scanned, so reachesEnd here means "ends at the cursor".
    // For "a @gm b" with cursor 5 the scan sees "a @gm" and returns the token starting at 2.
    const QList<MentionSources::Token> found = MentionSources::tokens(text.left(cursor));
    if (found.isEmpty() || !found.last().reachesEnd)
        return std::nullopt;
    return found.last();
}

// For "hi @gm there" with cursor 6 and gmail, start is 3 and the rest becomes "there". The result
// is "hi @gmail there" with the cursor at 3 + 7 = 10.
Edit insertingMentionAt(const QString &text, MentionSource source, qsizetype cursor)
{
    cursor = std::clamp<qsizetype>(cursor, 0, text.size());
    const auto open = openMentionToken(text, cursor);
    const qsizetype start = open ? open->start : cursor;
    QString rest = text.mid(cursor);
    // The mention brings its own space; one already after the cursor is not doubled.
    if (rest.startsWith(u' '))
        rest.remove(0, 1);
    const QString mention = MentionSources::token(source) + u' ';
    return Edit { text.left(start) + mention + rest, start + mention.size() };
}

QList<SlashSuggestion> slashSuggestions(const QString &query, const ComposerVocabulary &vocabulary, qsizetype cursor)
{
    // Tested before the slash forms, so a mention typed inside a command's argument still opens
    // the source list.
    if (const auto open = openMentionToken(query, cursor))
        return SlashSuggestions::mentionSuggestions(open->text);

    // Must precede the palette branch, where a space closes the panel. An empty argument is a
    // prefix of every level, so a bare "/reasoning" already lists them all.
    if (const auto parsed = SlashCommands::parse(query, vocabulary.availability);
        parsed && parsed->command == SlashCommand::reasoning) {
        const QString argument = parsed->argument.toLower();
        QList<SlashSuggestion> out;
        for (const ReasoningChoice level : ReasoningChoices::all) {
            if (ReasoningChoices::rawValue(level).startsWith(argument))
                out.append(SlashSuggestion::ofReasoning(level));
        }
        return out;
    }

    if (query.startsWith(u'/')) {
        const QString rest = query.mid(1);
        // After a space the user is writing an argument, so the palette closes.
        if (rest.contains(u' '))
            return {};
        return SlashSuggestions::suggestions(rest.toLower(), vocabulary);
    }
    return {};
}

bool isMentionQuery(const QString &query, qsizetype cursor)
{
    return openMentionToken(query, cursor).has_value();
}

std::optional<SlashCommand> typedCommand(const QString &query, const ComposerVocabulary &vocabulary)
{
    // The space is looked for in the raw query because parse trims it away: "/gmail" is still
    // being typed, "/gmail " is armed.
    if (!query.startsWith(u'/') || !query.contains(u' '))
        return std::nullopt;
    const auto parsed = SlashCommands::parse(query, vocabulary.availability);
    if (!parsed || SlashCommands::runsWithoutArgument(parsed->command))
        return std::nullopt;
    return parsed->command;
}

std::optional<AISkill> typedSkill(const QString &query, const ComposerVocabulary &vocabulary)
{
    if (!query.startsWith(u'/'))
        return std::nullopt;
    const qsizetype space = query.indexOf(u' ');
    if (space < 0)
        return std::nullopt;
    // For "/sum text" the space is at 4, so three characters from index 1 give "sum". The first
    // skill with that slug wins.
    const QString word = query.mid(1, space - 1).toLower();
    for (const AISkill &skill : vocabulary.skills) {
        if (SlashSuggestions::commandSlug(skill.name.toLower()) == word)
            return skill;
    }
    return std::nullopt;
}

QString messageBody(const QString &query, const ComposerVocabulary &vocabulary)
{
    const qsizetype space = query.indexOf(u' ');
    // Only the first space belongs to the head; further ones stay in the body, so spaces typed at
    // its start are kept.
    if (space >= 0 && (typedSkill(query, vocabulary) || typedCommand(query, vocabulary)))
        return query.mid(space + 1);
    return query;
}

// The head is rebuilt from the keyword or slug instead of copied, so "/GMAIL x" becomes "/gmail "
// plus the new body. With nothing armed the body is the whole query.
QString queryWithMessageBody(const QString &query, const QString &body, const ComposerVocabulary &vocabulary)
{
    if (const auto command = typedCommand(query, vocabulary))
        return u'/' + SlashCommands::keyword(*command) + u' ' + body;
    if (const auto skill = typedSkill(query, vocabulary))
        return u'/' + SlashSuggestions::commandSlug(skill->name.toLower()) + u' ' + body;
    return body;
}

QString composerPlaceholder(
    const QString &query, const ComposerVocabulary &vocabulary, bool isConversationVisible, bool hasActiveProject)
{
    if (const auto command = typedCommand(query, vocabulary)) {
        switch (*command) {
        case SlashCommand::createProject:
            return u"Name the project…"_s;
        case SlashCommand::createPR:
            return u"Describe the change…"_s;
        case SlashCommand::gmail:
            return u"Who to email, and about what…"_s;
        case SlashCommand::recall:
            return u"What do you want to remember…"_s;
        case SlashCommand::note:
            return u"What to note — or leave blank to use your screen…"_s;
        case SlashCommand::repos:
            return u"Search your repositories…"_s;
        case SlashCommand::release:
            return u"Paste a GitHub pull request URL…"_s;
        case SlashCommand::reasoning:
            return u"Choose auto, low, medium, or high…"_s;
        // Covers the commands that run without an argument, which typedCommand does not return.
        default:
            break;
        }
    }
    if (const auto skill = typedSkill(query, vocabulary))
        return u"Ask with "_s + skill->name + u"…"_s;
    if (isConversationVisible)
        return u"Follow up…"_s;
    if (hasActiveProject)
        return u"Ask in this project…"_s;
    return u"Ask anything…"_s;
}

QList<MentionSource> mentionedSources(const QString &query)
{
    return MentionSources::mentioned(query);
}

bool offersApplications(const QString &query, const ComposerVocabulary &vocabulary, const ApplicationGate &gate)
{
    // Open suggestion rows come first, so the two lists do not compete for the same arrows and
    // Return. The check takes the cursor to be at the end.
    if (!slashSuggestions(query, vocabulary).isEmpty())
        return false;
    if (gate.isInChatMode || gate.isConversationVisible || gate.anyScreenShown || gate.anyFlowOpen
        || gate.hasActiveProject)
        return false;
    if (gate.attachedDocumentCount > 0 || gate.loadingDocumentCount > 0)
        return false;
    return !gate.isDictating;
}

} // namespace ComposerQueryLogic
