/*
 * Defines the words the composer understands and turns typed text into either a parsed command or
 * a list of suggestion rows. For a command, the leading slash word is cut out, lowercased, looked
 * up and then checked against what is connected. For suggestions, commands, links, copilot windows
 * and skills are matched by prefix and wrapped in one row type, whose kind decides which of its
 * fields counts. Availability is passed in by the caller, and now() refreshes it.
 */
#include "composer/ComposerVocabulary.h"

#include "composer/ComposerVocabularyText.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace SlashCommands {

// The typed word without its slash. It must be lowercase, because leadingKeyword() lowercases the
// input before fromKeyword() compares it, and unique, because the first match wins. It also forms
// part of a row's id.
QString keyword(SlashCommand command)
{
    switch (command) {
    case SlashCommand::createProject:
        return u"createproject"_s;
    case SlashCommand::projects:
        return u"projects"_s;
    case SlashCommand::createPR:
        return u"pr"_s;
    case SlashCommand::gmail:
        return u"gmail"_s;
    case SlashCommand::recall:
        return u"recall"_s;
    case SlashCommand::note:
        return u"note"_s;
    case SlashCommand::repos:
        return u"repos"_s;
    case SlashCommand::actions:
        return u"actions"_s;
    case SlashCommand::release:
        return u"release"_s;
    case SlashCommand::clipboard:
        return u"clipboard"_s;
    case SlashCommand::reasoning:
        return u"reasoning"_s;
    }
    // Reached only by a value outside the enumerators, since every case above returns.
    return {};
}

// This is also the title of a command's row, which suggestions() compares with the typed word to
// find an exact match.
QString typedText(SlashCommand command)
{
    return u'/' + keyword(command);
}

QString title(SlashCommand command)
{
    switch (command) {
    case SlashCommand::createProject:
        return u"Create Project"_s;
    case SlashCommand::projects:
        return u"Projects"_s;
    case SlashCommand::createPR:
        return u"Pull Request"_s;
    case SlashCommand::gmail:
        return u"Gmail"_s;
    case SlashCommand::recall:
        return u"Recall"_s;
    case SlashCommand::note:
        return u"Note"_s;
    case SlashCommand::repos:
        return u"Repos"_s;
    case SlashCommand::actions:
        return u"Actions"_s;
    case SlashCommand::release:
        return u"Release readiness"_s;
    case SlashCommand::clipboard:
        return u"Clipboard"_s;
    case SlashCommand::reasoning:
        return u"Reasoning"_s;
    }
    return {};
}

QString subtitle(SlashCommand command)
{
    switch (command) {
    case SlashCommand::createProject:
        return u"Create a new project workspace"_s;
    case SlashCommand::projects:
        return u"Browse and open your projects"_s;
    case SlashCommand::createPR:
        return u"Open a GitHub pull request or issue"_s;
    case SlashCommand::gmail:
        return u"Compose an email \u2014 write it or generate with AI"_s;
    case SlashCommand::recall:
        return u"Answer from your Obsidian notes"_s;
    case SlashCommand::note:
        return u"Format a note from your screen and save it to Obsidian or Notion"_s;
    case SlashCommand::repos:
        return u"Browse, search, and clone your GitHub repositories"_s;
    case SlashCommand::actions:
        return u"What Quorvel has drafted, sent, saved, or failed to"_s;
    case SlashCommand::release:
        return u"Check a PR, linked issues and notes before release"_s;
    case SlashCommand::clipboard:
        return u"Search and paste text you copied earlier"_s;
    case SlashCommand::reasoning:
        return u"Set reasoning effort \u2014 auto, low, medium, or high"_s;
    }
    return {};
}

QString symbolName(SlashCommand command)
{
    switch (command) {
    case SlashCommand::createProject:
        return u"folder.badge.plus"_s;
    case SlashCommand::projects:
        return u"folder"_s;
    case SlashCommand::createPR:
        return u"arrow.triangle.pull"_s;
    case SlashCommand::gmail:
        return u"envelope"_s;
    // These two share a symbol, and the rows for the individual reasoning choices use it as well.
    case SlashCommand::recall:
    case SlashCommand::reasoning:
        return u"brain"_s;
    case SlashCommand::note:
        return u"square.and.pencil"_s;
    case SlashCommand::repos:
        return u"square.stack.3d.up"_s;
    case SlashCommand::actions:
        return u"checklist.checked"_s;
    case SlashCommand::release:
        return u"checklist"_s;
    case SlashCommand::clipboard:
        return u"doc.on.clipboard"_s;
    }
    return {};
}

// Commands without a logo give nullopt; symbolName() still has a symbol for them. Recall needs no
// availability check here because isOffered() already withholds it without a vault.
std::optional<QString> logoAsset(SlashCommand command, const Availability &availability)
{
    switch (command) {
    case SlashCommand::gmail:
        return u"GmailLogo"_s;
    case SlashCommand::recall:
        return u"ObsidianLogo"_s;
    case SlashCommand::note:
        // The order decides when both are connected: the vault's logo wins. With neither, the note
        // command has no logo.
        if (availability.vaultConnected)
            return u"ObsidianLogo"_s;
        if (availability.notionConnected)
            return u"NotionLogo"_s;
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// Compares exactly, so the word must already be lowercase and without its slash: "pr" is found,
// "PR" and "/pr" are not.
std::optional<SlashCommand> fromKeyword(const QString &word)
{
    for (const SlashCommand c : all) {
        if (keyword(c) == word)
            return c;
    }
    return std::nullopt;
}

// Both parse() and suggestions() ask this, so a command that needs a missing connection is neither
// listed nor recognised when typed.
bool isOffered(SlashCommand command, const Availability &availability)
{
    switch (command) {
    case SlashCommand::recall:
        return availability.vaultConnected;
    case SlashCommand::note:
        return availability.vaultConnected || availability.notionConnected;
    default:
        return true;
    }
}

bool runsWithoutArgument(SlashCommand command)
{
    return command == SlashCommand::projects || command == SlashCommand::actions || command == SlashCommand::clipboard;
}

// Kept apart from runsWithoutArgument(), which is false for repos; no command answers true to
// both.
bool opensWithoutArgument(SlashCommand command)
{
    return command == SlashCommand::repos;
}

// Finds a slash word at the start without checking that such a command exists. For "  /PR fix" the
// trimmed text is "/PR fix", the keyword "pr" and the end 3. That end counts in the trimmed text,
// not in the caller's string, which is why both are returned together.
std::optional<LeadingKeyword> leadingKeyword(const QString &text)
{
    const QString trimmed = ComposerVocabularyText::trimSpacesAndTabs(text);
    if (!trimmed.startsWith(u'/'))
        return std::nullopt;
    const qsizetype end = ComposerVocabularyText::endOfWord(trimmed, 1);
    // No word follows the slash directly, as in a lone "/".
    if (end == 1)
        return std::nullopt;
    return LeadingKeyword { trimmed, trimmed.mid(1, end - 1).toLower(), end };
}

// An unknown word and a command that is not offered both give nullopt, so the caller cannot tell
// them apart. The gmail command is accepted here although suggestions() leaves it out.
std::optional<Parsed> parse(const QString &text, const Availability &availability)
{
    const std::optional<LeadingKeyword> lead = leadingKeyword(text);
    if (!lead)
        return std::nullopt;
    const std::optional<SlashCommand> command = fromKeyword(lead->keyword);
    if (!command || !isOffered(*command, availability))
        return std::nullopt;
    // Continues from the example "/PR fix": the text from index 3 is " fix", so the argument
    // becomes "fix". With nothing after the keyword it is empty.
    return Parsed { *command, ComposerVocabularyText::trimSpacesAndTabs(lead->trimmedText.mid(lead->end)) };
}

} // namespace SlashCommands

namespace ReasoningChoices {

QString rawValue(ReasoningChoice choice)
{
    // The leading :: picks the global function; without it this one would call itself without end.
    return ::rawValue(choice);
}

QString title(ReasoningChoice choice)
{
    const QString raw = ::rawValue(choice);
    // Only the first letter changes, so a raw value "low" becomes "Low"; an empty one stays empty.
    return raw.left(1).toUpper() + raw.mid(1);
}

QString subtitle(ReasoningChoice choice)
{
    switch (choice) {
    case ReasoningChoice::automatic:
        return u"Quorvel chooses per message"_s;
    case ReasoningChoice::low:
        return u"Faster answers with less reasoning"_s;
    case ReasoningChoice::medium:
        return u"Balance speed and depth"_s;
    case ReasoningChoice::high:
        return u"More thorough reasoning, takes longer"_s;
    }
    return {};
}

} // namespace ReasoningChoices

// Like the factories below, it sets the kind and the one field that belongs to it. The other
// fields keep their defaults and mean nothing, so readers must switch on the kind first.
SlashSuggestion SlashSuggestion::ofReasoning(ReasoningChoice choice)
{
    SlashSuggestion s;
    s.kind = Kind::reasoning;
    s.reasoning = choice;
    return s;
}

SlashSuggestion SlashSuggestion::ofMention(MentionSource source)
{
    SlashSuggestion s;
    s.kind = Kind::mention;
    s.mention = source;
    return s;
}

SlashSuggestion SlashSuggestion::ofCommand(SlashCommand command)
{
    SlashSuggestion s;
    s.kind = Kind::command;
    s.command = command;
    return s;
}

SlashSuggestion SlashSuggestion::ofZuzLink(const UserZuzLink &link)
{
    SlashSuggestion s;
    s.kind = Kind::zuzLink;
    s.zuzLink = link;
    return s;
}

SlashSuggestion SlashSuggestion::ofCopilot(const CopilotWindow &window)
{
    SlashSuggestion s;
    s.kind = Kind::copilot;
    s.copilot = window;
    return s;
}

SlashSuggestion SlashSuggestion::ofSkill(const AISkill &skill)
{
    SlashSuggestion s;
    s.kind = Kind::skill;
    s.skill = skill;
    return s;
}

// The prefix keeps kinds apart, so a command and a skill cannot collide. Links, windows and skills
// use their UUID rather than their name, so two of the same name still differ and a rename keeps
// the id.
QString SlashSuggestion::id() const
{
    switch (kind) {
    case Kind::reasoning:
        return u"reasoning-"_s + ReasoningChoices::rawValue(reasoning);
    case Kind::mention:
        return u"mention-"_s + MentionSources::rawValue(mention);
    case Kind::command:
        return u"cmd-"_s + SlashCommands::keyword(command);
    case Kind::zuzLink:
        return u"zuzLink-"_s + zuzLink.id.toString(QUuid::WithoutBraces).toUpper();
    case Kind::copilot:
        return u"copilot-"_s + copilot.id.toString(QUuid::WithoutBraces).toUpper();
    case Kind::skill:
        return u"skill-"_s + skill.id.toString(QUuid::WithoutBraces).toUpper();
    }
    return {};
}

QString SlashSuggestion::title() const
{
    using SlashSuggestions::commandSlug;
    switch (kind) {
    case Kind::reasoning:
        return ReasoningChoices::title(reasoning);
    case Kind::mention:
        return MentionSources::token(mention);
    case Kind::command:
        return SlashCommands::typedText(command);
    case Kind::zuzLink:
        // The name is lowercased and then reduced to a slug, so "Daily Notes" shows as
        // "/dailynotes", the same form that suggestions() matches against.
        return u'/' + commandSlug(zuzLink.name.toLower());
    case Kind::copilot:
        return u'/' + commandSlug(copilot.name.toLower());
    case Kind::skill:
        return u'/' + commandSlug(skill.name.toLower());
    }
    return {};
}

QString SlashSuggestion::subtitle(const ComposerAvailability &availability) const
{
    switch (kind) {
    case Kind::reasoning:
        return ReasoningChoices::subtitle(reasoning);
    case Kind::mention:
        // A hint about why the source is unavailable takes the place of its description. The
        // description is computed either way, since value_or() evaluates its argument.
        return MentionSources::unavailableHint(mention, availability).value_or(MentionSources::description(mention));
    case Kind::command:
        return SlashCommands::subtitle(command);
    case Kind::zuzLink:
        return zuzLink.subtitle();
    case Kind::copilot:
        return copilot.subtitle();
    case Kind::skill:
        return skill.instructions;
    }
    return {};
}

QString SlashSuggestion::symbolName() const
{
    switch (kind) {
    case Kind::reasoning:
        return u"brain"_s;
    case Kind::mention:
        return MentionSources::symbolName(mention);
    case Kind::command:
        return SlashCommands::symbolName(command);
    case Kind::zuzLink:
        return u"bolt.fill"_s;
    case Kind::copilot:
        return u"macwindow.on.rectangle"_s;
    case Kind::skill:
        return u"wand.and.stars"_s;
    }
    return {};
}

// Only mentions and commands can have a logo; the other kinds rely on symbolName().
std::optional<QString> SlashSuggestion::logoAsset(const ComposerAvailability &availability) const
{
    switch (kind) {
    case Kind::mention:
        return MentionSources::logoAsset(mention);
    case Kind::command:
        return SlashCommands::logoAsset(command, availability);
    default:
        return std::nullopt;
    }
}

// Returns a copy and leaves this object as it was. Without a reader function the stored
// availability is kept, and the links, windows and skills are copied unchanged in either case.
ComposerVocabulary ComposerVocabulary::now() const
{
    ComposerVocabulary out = *this;
    if (readAvailability)
        out.availability = readAvailability();
    return out;
}

namespace SlashSuggestions {

// Keeps letters, numbers and combining marks and drops the rest, so "fix: bug #2" becomes
// "fixbug2". It does not lowercase; callers do that first. A name made only of symbols gives an
// empty slug.
QString commandSlug(const QString &lowercasedName)
{
    QString out;
    // Walks whole code points, because a letter outside the basic plane is two QChars and neither
    // half would pass as a letter.
    for (const char32_t c : lowercasedName.toUcs4()) {
        if (QChar::isLetterOrNumber(c) || QChar::isMark(c))
            out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

// The rows keep the order in which the sources were matched.
QList<SlashSuggestion> mentionSuggestions(const QString &tokenText)
{
    QList<SlashSuggestion> out;
    for (const MentionSource s : MentionSources::matching(tokenText))
        out.append(SlashSuggestion::ofMention(s));
    return out;
}

// Expects the typed word lowercased and without its slash; an empty prefix matches everything on
// offer. Rows are gathered as commands, links, windows and then skills, each group in its stored
// order.
QList<SlashSuggestion> suggestions(const QString &lowercasedPrefix, const ComposerVocabulary &vocabulary)
{
    QList<SlashSuggestion> out;
    for (const SlashCommand c : SlashCommands::all) {
        // Gmail is left out of the list whatever is connected, though isOffered() says yes to it.
        if (c != SlashCommand::gmail && SlashCommands::isOffered(c, vocabulary.availability)
            && SlashCommands::keyword(c).startsWith(lowercasedPrefix))
            out.append(SlashSuggestion::ofCommand(c));
    }
    // The name becomes a slug but the prefix does not, so for "Daily Notes" the prefix "dailyn"
    // matches and "daily-n" does not.
    const auto matches = [&](const QString &name) { return commandSlug(name.toLower()).startsWith(lowercasedPrefix); };
    for (const UserZuzLink &link : vocabulary.zuzLinks) {
        if (matches(link.name))
            out.append(SlashSuggestion::ofZuzLink(link));
    }
    for (const CopilotWindow &window : vocabulary.copilotWindows) {
        if (matches(window.name))
            out.append(SlashSuggestion::ofCopilot(window));
    }
    for (const AISkill &skill : vocabulary.skills) {
        if (matches(skill.name))
            out.append(SlashSuggestion::ofSkill(skill));
    }
    // The row whose whole word was typed comes first, so Return runs it ("/pr" before "/projects").
    const QString typed = u'/' + lowercasedPrefix;
    // The partition is stable, so the other rows keep their order and ties do too: with a skill
    // named "PR", typing "pr" puts the command first and the skill second, as both titles are
    // "/pr".
    std::stable_partition(out.begin(), out.end(),
        [&](const SlashSuggestion &row) { return row.title().toLower() == typed; });
    return out;
}

} // namespace SlashSuggestions
