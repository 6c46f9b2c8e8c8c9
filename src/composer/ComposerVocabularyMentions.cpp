#include "composer/ComposerVocabulary.h"
#include "composer/LogoTints.h"

#include "composer/ComposerVocabularyText.h"

using namespace Qt::StringLiterals;

namespace MentionSources {

// named() and matching() compare typed text with these names. They have to stay lower-case,
// because named() lower-cases the word before it compares.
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

QString token(MentionSource source)
{
    return u'@' + rawValue(source);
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

QString symbolName(MentionSource source)
{
    switch (source) {
    case MentionSource::gmail:
        return u"envelope"_s;
    case MentionSource::calendar:
        return u"calendar"_s;
    case MentionSource::todos:
        return u"checklist"_s;
    case MentionSource::obsidian:
    case MentionSource::memory:
        return u"brain"_s;
    case MentionSource::notion:
        return u"square.and.pencil"_s;
    case MentionSource::granola:
        return u"waveform.and.mic"_s;
    case MentionSource::slack:
        return u"number"_s;
    case MentionSource::linear:
        return u"square.stack.3d.down.right"_s;
    }
    return {};
}

QString description(MentionSource source)
{
    switch (source) {
    case MentionSource::gmail:
        return u"Write an email, or search and read your mail"_s;
    case MentionSource::calendar:
        return u"Add, move, or check events on your calendar"_s;
    case MentionSource::todos:
        return u"Jot something down, with a time if it has one"_s;
    case MentionSource::obsidian:
        return u"Search, read, and save notes in your vault"_s;
    case MentionSource::notion:
        return u"Search, read, create, and append to your pages"_s;
    case MentionSource::granola:
        return u"Read meeting notes, summaries, and transcripts"_s;
    case MentionSource::slack:
        return u"Search and read channels, or post a message you approve"_s;
    case MentionSource::linear:
        return u"File an issue you approve, or search what's already tracked"_s;
    case MentionSource::memory:
        return u"Search what Quorvel remembers about you, or correct it"_s;
    }
    return {};
}

bool isAvailable(MentionSource source, const ComposerAvailability &availability)
{
    switch (source) {
    case MentionSource::gmail:
        // Readable local mail is enough by itself. Without it, the stored account also needs the
        // send scope, so an account lacking that scope makes calendar available but not gmail.
        return availability.localMailReadable || (availability.googleAccountStored && availability.gmailSendGranted);
    case MentionSource::calendar:
        return availability.googleAccountStored;
    case MentionSource::todos:
        return availability.todoDockEnabled;
    case MentionSource::obsidian:
        return availability.vaultConnected;
    case MentionSource::notion:
        return availability.notionConnected;
    case MentionSource::granola:
        return availability.granolaConnected;
    case MentionSource::slack:
        return availability.slackConnected;
    case MentionSource::linear:
        return availability.linearConnected;
    case MentionSource::memory:
        return true;
    }
    return false;
}

std::optional<QString> unavailableHint(MentionSource source, const ComposerAvailability &availability)
{
    if (isAvailable(source, availability))
        return std::nullopt;
    switch (source) {
    case MentionSource::gmail:
        return u"Set up local mail to read, or connect Google to send"_s;
    case MentionSource::calendar:
        return u"Not connected \u2014 connect Google in Settings \u25B8 Integrations"_s;
    case MentionSource::todos:
        return u"The to-do dock is switched off in Settings \u25B8 Desktop \u25B8 Edge Docks"_s;
    case MentionSource::obsidian:
        return u"No vault connected \u2014 add one in Settings \u25B8 Integrations"_s;
    case MentionSource::notion:
        return u"Not connected \u2014 connect Notion in Settings \u25B8 Integrations"_s;
    case MentionSource::granola:
        return u"Not connected \u2014 connect Granola in Settings \u25B8 Integrations"_s;
    case MentionSource::slack:
        return u"Not connected \u2014 connect Slack in Settings \u25B8 Integrations"_s;
    case MentionSource::linear:
        return u"Not connected \u2014 connect Linear in Settings \u25B8 Integrations"_s;
    case MentionSource::memory:
        // isAvailable() is true for memory, so the early return has already answered; this case
        // only completes the switch.
        return std::nullopt;
    }
    return std::nullopt;
}

QColor tint(MentionSource source)
{
    const std::optional<QString> asset = logoAsset(source);
    return asset ? LogoTints::logoTint(*asset).value_or(QColor(Qt::white)) : QColor(Qt::white);
}

std::optional<MentionSource> named(const QString &word)
{
    const QString lower = word.toLower();
    for (const MentionSource s : all) {
        if (rawValue(s) == lower)
            return s;
    }
    if (lower == u"todo" || lower == u"task" || lower == u"tasks")
        return MentionSource::todos;
    return std::nullopt;
}

QList<Token> tokens(const QString &text)
{
    using namespace ComposerVocabularyText;
    QList<Token> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // An "@" inside a word starts no token, so "me@slack" has none.
        if (text[i] != u'@' || (i > 0 && !followsWhitespace(text, i)))
            continue;
        // For "hi @" this gives an empty token from 3 to 4 that reaches the end. As a prefix, its
        // empty text matches all the sources in matching().
        if (i + 1 == text.size()) {
            out.append(Token { QString(), i, text.size(), true });
            break;
        }
        const qsizetype end = endOfWord(text, i + 1);
        // An "@" followed by a space or punctuation is skipped. In "@@slack" the first is dropped
        // here and the second by the whitespace test, so there is no token.
        if (end == i + 1)
            continue;
        // In "ask @Slack now" the "@" is at 4 and the word ends at 10, which gives the text
        // "slack", start 4 and end 10.
        out.append(Token { text.mid(i + 1, end - i - 1).toLower(), i, end, end == text.size() });
        // The loop's ++i then lands on `end`, the first character after the token.
        i = end - 1;
    }
    return out;
}

QList<MentionSource> matching(const QString &prefix)
{
    QList<MentionSource> out;
    for (const MentionSource s : all) {
        // The comparison is case-sensitive, so the prefix must already be lower-case, as
        // Token::text is.
        if (rawValue(s).startsWith(prefix))
            out.append(s);
    }
    return out;
}

QList<MentionSource> mentioned(const QString &text)
{
    // One flag for each source, indexed by its enum value; this holds while the enumerators count
    // up from 0 and `all` lists each of them. The flags drop repeats, and the second loop puts the
    // result in the order of `all`, not of the text.
    std::array<bool, all.size()> found {};
    for (const Token &t : tokens(text)) {
        if (const auto source = named(t.text))
            found[std::size_t(*source)] = true;
    }
    QList<MentionSource> out;
    for (const MentionSource s : all) {
        if (found[std::size_t(s)])
            out.append(s);
    }
    return out;
}

QList<Segment> segments(const QString &text)
{
    QList<Segment> out;
    qsizetype from = 0;
    for (const Token &t : tokens(text)) {
        const std::optional<MentionSource> source = named(t.text);
        // `from` stays where it is, so an unknown token becomes part of the next plain piece: "ask
        // @slack or @bob" splits into "ask ", "@slack" and " or @bob".
        if (!source)
            continue;
        // Skips the empty piece that a mention at the very start would otherwise leave before it.
        if (t.start > from)
            out.append(Segment { std::nullopt, text.mid(from, t.start - from) });
        out.append(Segment { source, text.mid(t.start, t.end - t.start) });
        from = t.end;
    }
    if (from < text.size())
        out.append(Segment { std::nullopt, text.mid(from) });
    return out;
}

QString insertingMention(const QString &text, MentionSource source)
{
    const QList<Token> found = tokens(text);
    // The space ends the token, so tokens() no longer reports it as reaching the end and further
    // typing does not extend the name.
    const QString mention = token(source) + u' ';
    if (!found.isEmpty() && found.last().reachesEnd)
        return text.left(found.last().start) + mention;
    return text + mention;
}

QString removingTrailingMention(const QString &text)
{
    const QList<Token> found = tokens(text);
    // Only the position counts, not whether the token names a source: "ask @sl" and "ask @slack"
    // both become "ask ", with the space before the "@" kept.
    if (!found.isEmpty() && found.last().reachesEnd)
        return text.left(found.last().start);
    return text;
}

std::optional<MentionSource> quickIntent(const QString &message)
{
    const QString trimmed = message.trimmed();
    if (!trimmed.startsWith(u'@'))
        return std::nullopt;
    return named(trimmed.mid(1));
}

std::optional<QString> todoCaptureText(MentionSource source, const QString &message)
{
    const QString trimmed = message.trimmed();
    if (!trimmed.startsWith(u'@'))
        return std::nullopt;
    const qsizetype end = ComposerVocabularyText::endOfWord(trimmed, 1);
    // A word that names no source gives an empty optional, which never equals `source`, so one
    // test covers both unknown and different sources.
    if (named(trimmed.mid(1, end - 1)) != source)
        return std::nullopt;
    return trimmed.mid(end).trimmed();
}

} // namespace MentionSources
