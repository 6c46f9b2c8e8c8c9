/*
 * Holds the words the composer understands and the scanners that find them in text. Mentions and
 * slash commands share one word scanner, which stops at the first character that is neither letter
 * nor digit, so names and slugs must consist of letters and digits to be found. Typed words are
 * lower-cased and then compared with fixed lower-case names. Matches become SlashSuggestion
 * values, tagged by kind, which supply the row's identity and the text it stands for.
 */
#include "panel/composer/ComposerVocabulary.h"

#include "panel/ActivityDisplay.h"

using namespace Qt::StringLiterals;

namespace {

// Besides newline and carriage return this covers the Unicode line separator, paragraph separator
// and next-line character, which isSpace also accepts and trimming would otherwise remove.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029) || c == QChar(0x85);
}

/// Trims whitespace from both ends, keeping line breaks.
QString trimmedKeepingLineBreaks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text[from].isSpace() && !isLineBreak(text[from]))
        ++from;
    // Bounded by from, so text made only of blanks ends as an empty string. A line break stops
    // either loop: " \n/note" keeps its leading break, and parse then sees no slash at the start.
    while (to > from && text[to - 1].isSpace() && !isLineBreak(text[to - 1]))
        --to;
    return text.mid(from, to - from);
}

/// The end of the run of letters and digits starting at `from`.
qsizetype endOfWord(const QString &text, qsizetype from)
{
    // The result is a UTF-16 index one past the word; it equals from when no letter or digit
    // stands there.
    qsizetype i = from;
    while (i < text.size()) {
        const QChar c = text[i];
        // A surrogate pair is judged as one code point and stepped over as two units, so letters
        // outside the basic plane belong to words too.
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            if (!QChar::isLetterOrNumber(QChar::surrogateToUcs4(c, text[i + 1])))
                break;
            i += 2;
            continue;
        }
        if (!c.isLetterOrNumber())
            break;
        ++i;
    }
    return i;
}

} // namespace

namespace MentionSources {

// Typed tokens are compared with these names after lower-casing, so a name with a capital or a
// punctuation mark could not be matched.
QString rawValue(MentionSource source)
{
    switch (source) {
    case MentionSource::gmail:
        return u"gmail"_s;
    case MentionSource::calendar:
        return u"calendar"_s;
    case MentionSource::todos:
        return u"todos"_s;
    case MentionSource::obsidian:
        return u"obsidian"_s;
    case MentionSource::notion:
        return u"notion"_s;
    case MentionSource::granola:
        return u"granola"_s;
    case MentionSource::slack:
        return u"slack"_s;
    case MentionSource::linear:
        return u"linear"_s;
    case MentionSource::memory:
        return u"memory"_s;
    }
    return {};
}

std::optional<QString> logoAsset(MentionSource source)
{
    switch (source) {
    case MentionSource::gmail:
        return u"GmailLogo"_s;
    case MentionSource::calendar:
        return u"GoogleCalendarLogo"_s;
    case MentionSource::obsidian:
        return u"ObsidianLogo"_s;
    case MentionSource::notion:
        return u"NotionLogo"_s;
    case MentionSource::granola:
        return u"GranolaLogo"_s;
    case MentionSource::slack:
        return u"SlackLogo"_s;
    case MentionSource::linear:
        return u"LinearLogo"_s;
    case MentionSource::todos:
    case MentionSource::memory:
        return std::nullopt;
    }
    return std::nullopt;
}

QColor tint(MentionSource source)
{
    const std::optional<QString> asset = logoAsset(source);
    // White stands in twice: when the source has no logo, and when no tint is known for the logo
    // it has.
    return asset ? LogoTints::logoTint(*asset).value_or(QColor(Qt::white)) : QColor(Qt::white);
}

// For "ask @Gmail now" the token has text "gmail", start 4 and end 10, and reachesEnd is false. A
// bare "@" yields a token with empty text.
QList<Token> tokens(const QString &text)
{
    QList<Token> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An @ glued to the character before it, as in "a@b", is ordinary text and starts no
        // mention.
        if (text[i] != u'@' || (i > 0 && !text[i - 1].isSpace()))
            continue;
        const qsizetype end = endOfWord(text, i + 1);
        out.append(Token { text.mid(i + 1, end - i - 1).toLower(), i, end, end == text.size() });
        // Continues from the token's last character, so the loop's own increment lands on end. For
        // a bare "@" this leaves i unchanged, and the scan still advances.
        i = end - 1;
    }
    return out;
}

// The prefix must already be lower-case. An empty one matches every name, which is why a bare "@"
// lists all sources.
QList<MentionSource> matching(const QString &prefix)
{
    QList<MentionSource> out;
    for (const MentionSource s : all) {
        if (rawValue(s).startsWith(prefix))
            out.append(s);
    }
    return out;
}

// Walking the fixed list rather than the tokens gives a stable order and adds a source once even
// if the text names it twice.
QList<MentionSource> mentioned(const QString &text)
{
    const QList<Token> found = tokens(text);
    QList<MentionSource> out;
    for (const MentionSource s : all) {
        const bool named = std::any_of(found.begin(), found.end(), [s](const Token &t) {
            return t.text == rawValue(s)
                || (s == MentionSource::todos && (t.text == u"todo" || t.text == u"task" || t.text == u"tasks"));
        });
        if (named)
            out.append(s);
    }
    return out;
}

QString insertingMention(const QString &text, MentionSource source)
{
    const QList<Token> found = tokens(text);
    const QString mention = u'@' + rawValue(source) + u' ';
    // An unfinished token at the end is replaced, not extended: "see @no" with notion becomes "see
    // @notion ".
    if (!found.isEmpty() && found.last().reachesEnd)
        return text.left(found.last().start) + mention;
    return text + mention;
}

} // namespace MentionSources

namespace SlashCommands {

// The keyword is both what parse compares and what gets written back into the query, so it must
// stay lower-case and free of spaces and punctuation.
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
    return {};
}

// Used by the palette and by parse alike, so a command that is not listed is not recognised when
// typed either. A new command is offered unless it gets a case here.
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

// Such a command is never armed in the field, so text typed after it does not become a message
// body.
bool runsWithoutArgument(SlashCommand command)
{
    return command == SlashCommand::projects || command == SlashCommand::actions || command == SlashCommand::clipboard;
}

// For "/Note buy milk " the word ends at 5, giving "note" and the argument "buy milk". Any
// character that is not a letter or digit ends the word, so "/pr: fix" gives the pr command with
// ": fix".
std::optional<Parsed> parse(const QString &text, const Availability &availability)
{
    const QString trimmed = trimmedKeepingLineBreaks(text);
    if (!trimmed.startsWith(u'/'))
        return std::nullopt;
    const qsizetype end = endOfWord(trimmed, 1);
    const QString word = trimmed.mid(1, end - 1).toLower();
    for (const SlashCommand c : all) {
        // The full keyword is needed, so "/no" is not yet a command. A command that is not offered
        // reads like an unknown word.
        if (keyword(c) == word && isOffered(c, availability))
            return Parsed { c, trimmed.mid(end).trimmed() };
    }
    return std::nullopt;
}

} // namespace SlashCommands

namespace ReasoningChoices {

QString rawValue(ReasoningChoice choice)
{
    // The leading :: picks the function at global scope; inside this namespace the plain name
    // would find this function as well.
    return ::rawValue(choice);
}

} // namespace ReasoningChoices

// Like the other factories, sets the kind together with the one field that belongs to it. Code
// reading a suggestion must check the kind first, as the remaining fields hold only defaults.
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

// The prefix keeps kinds apart where names coincide: "mention-gmail" and "cmd-gmail" are different
// rows. Links, windows and skills use their UUID, so renaming one keeps its id.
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

QString SlashSuggestion::typedText() const
{
    using SlashSuggestions::commandSlug;
    switch (kind) {
    case Kind::reasoning: {
        const QString raw = ReasoningChoices::rawValue(reasoning);
        // Capitalises the first letter, turning "low" into "Low"; a level has no slash or @ form
        // of its own.
        return raw.left(1).toUpper() + raw.mid(1);
    }
    case Kind::mention:
        return u'@' + MentionSources::rawValue(mention);
    case Kind::command:
        return u'/' + SlashCommands::keyword(command);
    case Kind::zuzLink:
        // The name is shown as its slug, the same form the palette filters on, so typing the shown
        // text finds the row again.
        return u'/' + commandSlug(zuzLink.name.toLower());
    case Kind::copilot:
        return u'/' + commandSlug(copilot.name.toLower());
    case Kind::skill:
        return u'/' + commandSlug(skill.name.toLower());
    }
    return {};
}

namespace SlashSuggestions {

// Turns "my notes 2" into "mynotes2". Lower-casing is left to the caller, and a name without
// letters or digits gives an empty slug. Working on code points keeps surrogate pairs whole.
QString commandSlug(const QString &lowercasedName)
{
    QString out;
    for (const char32_t c : lowercasedName.toUcs4()) {
        if (QChar::isLetterOrNumber(c))
            out.append(QString::fromUcs4(&c, 1));
    }
    return out;
}

QList<SlashSuggestion> mentionSuggestions(const QString &tokenText)
{
    QList<SlashSuggestion> out;
    for (const MentionSource s : MentionSources::matching(tokenText))
        out.append(SlashSuggestion::ofMention(s));
    return out;
}

// Rows come in a fixed order of commands, links, windows and skills, and the highlight index
// counts through that order. An empty prefix, from a lone "/", matches all of them.
QList<SlashSuggestion> suggestions(const QString &lowercasedPrefix, const ComposerVocabulary &vocabulary)
{
    QList<SlashSuggestion> out;
    for (const SlashCommand c : SlashCommands::all) {
        // Gmail is left out of the palette only; parse still accepts it when typed in full.
        if (c != SlashCommand::gmail && SlashCommands::isOffered(c, vocabulary.availability)
            && SlashCommands::keyword(c).startsWith(lowercasedPrefix))
            out.append(SlashSuggestion::ofCommand(c));
    }
    // Names are slugged before comparing, so "myn" finds "My Notes" although the name contains a
    // space and capitals.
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
    return out;
}

} // namespace SlashSuggestions
