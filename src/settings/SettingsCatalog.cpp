/*
 * Holds the fixed catalogue of settings sections and cards and the search over it. Two tables
 * describe the sections and cards, and the lookups by enum value index straight into them, so row
 * order and enum order have to agree. The search index is a separate hand-written list in which
 * each entry points to a card, and a prepared lower-case copy of it is built once, position for
 * position. A query is cut into tokens, each entry is scored against all of them, and the entries
 * that match come back with the best first.
 */
#include "settings/SettingsCatalog.h"

#include "base/text/Graphemes.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// One section's fixed texts. The pointers refer to string literals, which live as long as the
// program, so rows can be constant data, and QString copies are made only when a text is asked
// for.
struct SectionRow {
    SettingsSection section;
    const char16_t *raw;
    const char16_t *title;
    const char16_t *icon;
    const char16_t *subtitle;
};

// The row's position is the enum's numeric value, because settingsSectionRow() indexes with it; a
// section inserted in the middle of the enum needs its row at the same place here. The size is
// part of the type: a row too many does not compile, but a row too few leaves a zero-filled row at
// the end. The same order is what SettingsSections::all() hands out.
const std::array<SectionRow, 8> settingsSectionRows { {
    { SettingsSection::account, u"account", u"Account", u"person.crop.circle", u"" },
    { SettingsSection::ai, u"ai", u"AI", u"sparkles", u"Choose providers and shape how Quorvel responds" },
    { SettingsSection::integrations, u"integrations", u"Integrations", u"puzzlepiece.extension.fill",
        u"Connect the services and notes Quorvel works with" },
    { SettingsSection::screen, u"screen", u"Context", u"rectangle.on.rectangle",
        u"Control what Quorvel can see and remember" },
    { SettingsSection::desktop, u"desktop", u"Desktop", u"menubar.dock.rectangle",
        u"The surfaces Quorvel shows without being summoned" },
    { SettingsSection::launchers, u"launchers", u"Launchers", u"bolt.fill",
        u"Everything you can type after a / or an @, and the windows they open" },
    { SettingsSection::shortcuts, u"shortcuts", u"Shortcuts", u"command",
        u"Make Quorvel quick to summon without leaving your work" },
    { SettingsSection::general, u"general", u"General", u"gearshape",
        u"Tune appearance, performance, updates, and feedback" },
} };

// One card's identifier, its section and its icon. The visible title and subtitle are not here but
// in the switches of SettingsCards::title() and SettingsCards::subtitle(), so a new card has to be
// added in those places as well.
struct CardRow {
    SettingsCard card;
    const char16_t *raw;
    SettingsSection section;
    const char16_t *icon;
};

// Indexed by the card's enum value, just as the section table is by the section's, so rows follow
// the enum and not the alphabet. The order also shows: SettingsCards::page() lists a section's
// cards as they come here, so for the AI section the API keys come before web search. Only the
// desktop section has an order of its own.
const std::array<CardRow, 28> settingsCardRows { {
    { SettingsCard::account, u"account", SettingsSection::account, u"person.crop.circle" },
    { SettingsCard::team, u"team", SettingsSection::account, u"person.2.fill" },
    { SettingsCard::betaProgram, u"betaProgram", SettingsSection::account, u"flask" },
    { SettingsCard::dataPrivacy, u"dataPrivacy", SettingsSection::account, u"hand.raised.fill" },
    { SettingsCard::apiKeys, u"apiKeys", SettingsSection::ai, u"key.fill" },
    { SettingsCard::webSearch, u"webSearch", SettingsSection::ai, u"globe" },
    { SettingsCard::customInstructions, u"customInstructions", SettingsSection::ai, u"text.bubble" },
    { SettingsCard::yourStyle, u"yourStyle", SettingsSection::ai, u"text.badge.checkmark" },
    { SettingsCard::skills, u"skills", SettingsSection::ai, u"wand.and.stars" },
    { SettingsCard::dictation, u"dictation", SettingsSection::ai, u"mic" },
    { SettingsCard::onDeviceModels, u"onDeviceModels", SettingsSection::ai, u"cpu" },
    { SettingsCard::integrations, u"integrations", SettingsSection::integrations, u"puzzlepiece.extension.fill" },
    { SettingsCard::vault, u"vault", SettingsSection::integrations, u"books.vertical.fill" },
    { SettingsCard::screenContext, u"screenContext", SettingsSection::screen, u"doc.text.magnifyingglass" },
    { SettingsCard::memory, u"memory", SettingsSection::screen, u"brain" },
    { SettingsCard::brain, u"brain", SettingsSection::screen, u"point.3.connected.trianglepath.dotted" },
    { SettingsCard::magicBubble, u"magicBubble", SettingsSection::desktop, u"bubble.and.pencil" },
    { SettingsCard::edgeDocks, u"edgeDocks", SettingsSection::desktop, u"inset.filled.leadinghalf.rectangle" },
    { SettingsCard::clipboardHistory, u"clipboardHistory", SettingsSection::desktop, u"doc.on.clipboard" },
    { SettingsCard::builtInCommands, u"builtInCommands", SettingsSection::launchers, u"slash.circle" },
    { SettingsCard::zuzLinks, u"zuzLinks", SettingsSection::launchers, u"bolt.fill" },
    { SettingsCard::copilot, u"copilot", SettingsSection::launchers, u"macwindow.on.rectangle" },
    { SettingsCard::hotkeys, u"hotkeys", SettingsSection::shortcuts, u"command" },
    { SettingsCard::commands, u"commands", SettingsSection::shortcuts, u"keyboard" },
    { SettingsCard::appearance, u"appearance", SettingsSection::general, u"paintbrush.fill" },
    { SettingsCard::performance, u"performance", SettingsSection::general, u"gauge.with.dots.needle.50percent" },
    { SettingsCard::updates, u"updates", SettingsSection::general, u"arrow.down.circle" },
    { SettingsCard::feedback, u"feedback", SettingsSection::general, u"bubble.left.and.bubble.right" },
} };

// No bounds check and no search: the section must be one of the enum's values, and its row must
// stand at that position. A value cast from an arbitrary number would read outside the array, so
// stored text should come in through fromRawValue() instead.
const SectionRow &settingsSectionRow(SettingsSection section)
{
    return settingsSectionRows[std::size_t(section)];
}

// The same direct lookup as for sections, with the same precondition. Section, icon and raw value
// of a card are all read through here, so one misplaced row would give the wrong answer for all
// three.
const CardRow &settingsCardRow(SettingsCard card)
{
    return settingsCardRows[std::size_t(card)];
}

// Starts with `prefix` and ends the match on a whole character.
bool settingsStartsWithWhole(const QString &text, const QString &prefix)
{
    // The second test matters for text with combining marks. If a word starts with "e" followed by
    // a combining acute accent, the token "e" is a prefix in code units but ends inside the
    // visible character, so it does not match.
    return text.startsWith(prefix) && Graphemes::isBoundary(text, prefix.size());
}

// An index entry with its texts lower-cased and split once, for the per-keystroke search.
struct PreparedSettingsEntry {
    // The whole title in lower case, spaces and punctuation included. It is kept beside its words
    // because a match at the very start of the title scores higher than one at a later word.
    QString title;
    QStringList titleWords;
    // Keywords are kept whole here and cut into words in the next list. For the keyword "synced
    // folder" this one holds the phrase, the other "synced" and "folder", so that the token
    // "folder" can still match, at a lower score.
    QStringList keywords;
    QStringList keywordWords;
    QStringList detailWords;
    QStringList sectionWords;
};

// Returns the search texts in the same order and number as SettingsSearchEntry::all(). Both
// score() and results() depend on that: they take a position in one list and read the other with
// it, so no entry may be skipped or moved here. The list is built on the first call and then
// shared. Later changes to it are not expected, since its source is constant too.
const QList<PreparedSettingsEntry> &preparedSettingsEntries()
{
    static const QList<PreparedSettingsEntry> prepared = [] {
        QList<PreparedSettingsEntry> list;
        for (const SettingsSearchEntry &entry : SettingsSearchEntry::all()) {
            PreparedSettingsEntry p;
            p.title = entry.title.toLower();
            p.titleWords = SettingsSearch::words(p.title);
            for (const QString &keyword : entry.keywords) {
                // Lower case on both sides makes the search ignore case, because
                // SettingsSearch::tokens() lowers the query in the same way. The comparisons
                // themselves are exact, so a text left in mixed case here would not be found.
                p.keywords.append(keyword.toLower());
                p.keywordWords.append(SettingsSearch::words(keyword.toLower()));
            }
            p.detailWords = SettingsSearch::words(entry.detail.toLower());
            // The section's title comes by way of the entry's card, so an entry moved to a card in
            // another section is found under the new section's name without any change to its own
            // texts.
            p.sectionWords = SettingsSearch::words(SettingsSections::title(SettingsCards::section(entry.card)).toLower());
            list.append(p);
        }
        return list;
    }();
    return prepared;
}

// Each text is tested at its own start only. Matches inside a word are left out on purpose of the
// scoring: "board" does not find "keyboard".
bool settingsAnyStartsWith(const QStringList &texts, const QString &token)
{
    return std::any_of(texts.begin(), texts.end(), [&](const QString &t) { return settingsStartsWithWhole(t, token); });
}

// Gives the score of the best place where the token matches, tested from the highest score down,
// so the first hit decides and places are not added up. For the entry "API keys", "api" starts the
// title and gives 100, "keys" starts a later title word and gives 70, "byok" is a keyword and
// gives 50, "bring" occurs only in the detail and gives 20, and "ai" matches only the section's
// title and gives 10. Zero means no match anywhere.
int settingsTokenScore(const PreparedSettingsEntry &entry, const QString &token)
{
    if (settingsStartsWithWhole(entry.title, token))
        return 100;
    if (settingsAnyStartsWith(entry.titleWords, token))
        return 70;
    // Whole keywords are tried before their words because tokens keep their punctuation while
    // words lose it. The token "to-do" matches the start of the keyword "to-dos", but the words of
    // that keyword are "to" and "dos", and neither starts with "to-do".
    if (settingsAnyStartsWith(entry.keywords, token))
        return 50;
    if (settingsAnyStartsWith(entry.keywordWords, token))
        return 40;
    if (settingsAnyStartsWith(entry.detailWords, token))
        return 20;
    if (settingsAnyStartsWith(entry.sectionWords, token))
        return 10;
    return 0;
}

// Adds up the token scores, but every token has to match somewhere. For "api key" the entry "API
// keys" gets 100 + 70 = 170, and "Team provider key" gets 50 from its keyword "api key" and 70
// from its title word, 120 in all, so it comes second of the two. The token order makes no
// difference to the sum.
int settingsEntryScore(const PreparedSettingsEntry &entry, const QStringList &tokens)
{
    int total = 0;
    for (const QString &token : tokens) {
        const int s = settingsTokenScore(entry, token);
        // One token without a match rules the entry out, whatever the others scored, so each word
        // added to a query can only narrow the results. An empty token list also ends at zero.
        if (s == 0)
            return 0;
        total += s;
    }
    return total;
}

} // namespace

// Taken from the table once, on the first call, so the list and the lookups cannot disagree about
// which sections exist. Callers get a reference to the shared list, which stays valid for the rest
// of the program.
const QList<SettingsSection> &SettingsSections::all()
{
    static const QList<SettingsSection> list = [] {
        QList<SettingsSection> l;
        for (const SectionRow &row : settingsSectionRows)
            l.append(row.section);
        return l;
    }();
    return list;
}

// The identifier in text form, the counterpart of fromRawValue(). Changing a raw text in the table
// makes that function reject the old one, so text kept from before would no longer lead back to
// its section.
QString SettingsSections::rawValue(SettingsSection section)
{
    return QString::fromUtf16(settingsSectionRow(section).raw);
}

// Exact and case-sensitive: "ai" gives the AI section, while its title "AI" gives nothing. Unknown
// and empty text give an empty optional, and the caller decides what to fall back to. The rows are
// scanned in order, so raw values have to differ from one another.
std::optional<SettingsSection> SettingsSections::fromRawValue(const QString &text)
{
    for (const SectionRow &row : settingsSectionRows) {
        if (text == QStringView(row.raw))
            return row.section;
    }
    return std::nullopt;
}

QString SettingsSections::title(SettingsSection section)
{
    return QString::fromUtf16(settingsSectionRow(section).title);
}

QString SettingsSections::icon(SettingsSection section)
{
    return QString::fromUtf16(settingsSectionRow(section).icon);
}

// Empty for the account section, whose row has an empty literal, so a caller has to cope with a
// section that has no line under its title.
QString SettingsSections::subtitle(SettingsSection section)
{
    return QString::fromUtf16(settingsSectionRow(section).subtitle);
}

// All cards in table order, which groups them by section. For the order in which one section shows
// its cards use page(), because the desktop section differs from the table.
const QList<SettingsCard> &SettingsCards::all()
{
    static const QList<SettingsCard> list = [] {
        QList<SettingsCard> l;
        for (const CardRow &row : settingsCardRows)
            l.append(row.card);
        return l;
    }();
    return list;
}

QString SettingsCards::rawValue(SettingsCard card)
{
    return QString::fromUtf16(settingsCardRow(card).raw);
}

// Searches cards only. Some raw values, such as "account" and "integrations", name both a section
// and a card, so the caller has to know which of the two a stored text stands for.
std::optional<SettingsCard> SettingsCards::fromRawValue(const QString &text)
{
    for (const CardRow &row : settingsCardRows) {
        if (text == QStringView(row.raw))
            return row.card;
    }
    return std::nullopt;
}

// The table is the one place that ties a card to its section. Both page() and the section words of
// the search index follow from it.
SettingsSection SettingsCards::section(SettingsCard card)
{
    return settingsCardRow(card).section;
}

QString SettingsCards::icon(SettingsCard card)
{
    return QString::fromUtf16(settingsCardRow(card).icon);
}

// The visible name, which may differ a good deal from the raw value: the card with the raw value
// "dataPrivacy" is titled "Privacy", and "screenContext" is titled "App Context". Neither can be
// derived from the other. The switch has no default, so a compiler that checks enum switches can
// point out a card that was added without a title.
QString SettingsCards::title(SettingsCard card)
{
    switch (card) {
    case SettingsCard::account:
        return u"Account"_s;
    case SettingsCard::team:
        return u"Team"_s;
    case SettingsCard::betaProgram:
        return u"Beta program"_s;
    case SettingsCard::dataPrivacy:
        return u"Privacy"_s;
    case SettingsCard::apiKeys:
        return u"API Keys"_s;
    case SettingsCard::webSearch:
        return u"Web Search"_s;
    case SettingsCard::customInstructions:
        return u"Custom Instructions"_s;
    case SettingsCard::yourStyle:
        return u"Your style"_s;
    case SettingsCard::skills:
        return u"Skills"_s;
    case SettingsCard::dictation:
        return u"Dictation"_s;
    case SettingsCard::onDeviceModels:
        return u"On-device models"_s;
    case SettingsCard::integrations:
        return u"Integrations"_s;
    case SettingsCard::vault:
        return u"Obsidian vault"_s;
    case SettingsCard::screenContext:
        return u"App Context"_s;
    case SettingsCard::memory:
        return u"Memory"_s;
    case SettingsCard::brain:
        return u"Second Brain"_s;
    case SettingsCard::magicBubble:
        return u"Magic Bubble"_s;
    case SettingsCard::edgeDocks:
        return u"Edge Docks"_s;
    case SettingsCard::clipboardHistory:
        return u"Clipboard History"_s;
    case SettingsCard::builtInCommands:
        return u"Commands & Mentions"_s;
    case SettingsCard::zuzLinks:
        return u"Zuz Links"_s;
    case SettingsCard::copilot:
        return u"Dedorav"_s;
    case SettingsCard::hotkeys:
        return u"Hotkeys"_s;
    case SettingsCard::commands:
        return u"Commands"_s;
    case SettingsCard::appearance:
        return u"Appearance"_s;
    case SettingsCard::performance:
        return u"Performance"_s;
    case SettingsCard::updates:
        return u"Updates"_s;
    case SettingsCard::feedback:
        return u"Feedback"_s;
    }
    // Reached only for a value that none of the cases names; the title is then empty.
    return {};
}

QString SettingsCards::subtitle(SettingsCard card)
{
    switch (card) {
    case SettingsCard::betaProgram:
        return u"Private measurements while you're testing Quorvel"_s;
    case SettingsCard::dataPrivacy:
        return u"Who can see Quorvel, and what it keeps on this computer"_s;
    case SettingsCard::apiKeys:
        return u"Stored securely in your desktop keyring"_s;
    case SettingsCard::webSearch:
        return u"Live results behind the answers, so today's question gets today's facts"_s;
    case SettingsCard::customInstructions:
        return u"Applied to every response, across all models"_s;
    case SettingsCard::onDeviceModels:
        return u"These models run privately on this computer, with no account and no network."_s;
    case SettingsCard::screenContext:
        return u"Choose what Quorvel can read and suggest"_s;
    case SettingsCard::edgeDocks:
        return u"Surfaces that open when the pointer reaches a screen edge"_s;
    case SettingsCard::builtInCommands:
        return u"What Quorvel answers to when you type / or @ in the search bar"_s;
    case SettingsCard::hotkeys:
        return u"Each must include Ctrl, Alt or Super"_s;
    case SettingsCard::commands:
        return u"Quick keys while the Quorvel panel is open"_s;
    case SettingsCard::feedback:
        return u"Request a feature or report an issue"_s;
    // Cards without a line of their own, such as the memory and appearance cards, come here and
    // get an empty subtitle. Because of this default, the compiler does not point out a new card
    // that was left out of the switch.
    default:
        return {};
    }
}

// The cards of one section in the order its page shows them. A section without cards would give an
// empty list.
QList<SettingsCard> SettingsCards::page(SettingsSection section)
{
    // The desktop page puts the edge docks first, whereas the table has the magic bubble first. As
    // this list is written out, a card added to the desktop section in the table does not show on
    // the page until it is added here too.
    if (section == SettingsSection::desktop)
        return { SettingsCard::edgeDocks, SettingsCard::magicBubble, SettingsCard::clipboardHistory };
    QList<SettingsCard> cards;
    for (const CardRow &row : settingsCardRows) {
        if (row.section == section)
            cards.append(row.card);
    }
    return cards;
}

// Card and title together, as in "dictation/Smart cleanup", because one card can have several
// entries and its raw value alone would not tell them apart. The titles within one card therefore
// have to differ, and rewording a title changes the id.
QString SettingsSearchEntry::id() const
{
    return SettingsCards::rawValue(card) + u'/' + title;
}

// Cuts the query at white space only, so "to-do" stays one token. For "  API key " the lower-case
// text has ten units: a token starts at 2 and ends at the space at 5, giving "api", the next runs
// from 6 to 9, giving "key", and the trailing space adds nothing. A blank query gives an empty
// list.
QStringList SettingsSearch::tokens(const QString &query)
{
    QStringList tokens;
    const QString lower = query.toLower();
    qsizetype start = -1;
    for (qsizetype i = 0; i <= lower.size(); ++i) {
        // The loop runs one step past the last character and treats the end as a space, which
        // closes a token that reaches the end of the text. The end test has to come first, since
        // at() may not be called with that position.
        const bool space = i == lower.size() || lower.at(i).isSpace();
        if (space && start >= 0) {
            tokens.append(lower.mid(start, i - start));
            start = -1;
        } else if (!space && start < 0) {
            start = i;
        }
    }
    return tokens;
}

// Cuts text into runs of letters and digits, and everything else separates: "quorvel.md" becomes
// "quorvel" and "md", and "you're" becomes "you" and "re". Case is left as it is, so callers pass
// text that is already lower-case. Text without a letter or digit gives an empty list.
QStringList SettingsSearch::words(const QString &text)
{
    QStringList words;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char32_t c = Graphemes::codePointAt(text, i);
        // Code points above 0xFFFF take two UTF-16 units. Both units are copied together and the
        // index then moves on by one more, so the second half is not looked at as a character of
        // its own, which would break the word.
        const bool wide = c > 0xFFFF;
        if (QChar::isLetterOrNumber(c)) {
            current.append(text.mid(i, wide ? 2 : 1));
        } else if (!current.isEmpty()) {
            words.append(current);
            current.clear();
        }
        if (wide)
            ++i;
    }
    // A word that runs to the end of the text has no separator after it, so it is added here.
    if (!current.isEmpty())
        words.append(current);
    return words;
}

// Scores one entry by finding its position in the index and using the prepared texts at that
// position. The tokens have to be lower-case, as SettingsSearch::tokens() returns them. results()
// does not go through here, which spares it a search of the index for each entry.
int SettingsSearchEntry::score(const QStringList &tokens) const
{
    const QList<SettingsSearchEntry> &index = all();
    const auto it = std::find(index.begin(), index.end(), *this);
    // An entry that is not equal to any in the index has no prepared texts, so it scores zero
    // instead of being prepared on the spot. This test also keeps the position below inside the
    // list.
    if (it == index.end() || tokens.isEmpty())
        return 0;
    return settingsEntryScore(preparedSettingsEntries().at(it - index.begin()), tokens);
}

// The entries that match all words of the query, best first. It scans the whole index on each
// call, which stays cheap because lower-casing and splitting the index texts was done once
// beforehand; only the query is cut up anew.
QList<SettingsSearchEntry> SettingsSearchEntry::results(const QString &query)
{
    const QStringList tokens = SettingsSearch::tokens(query);
    // A blank query gives no results, not the whole index; a caller that wants to show everything
    // uses all().
    if (tokens.isEmpty())
        return {};
    const QList<SettingsSearchEntry> &index = all();
    const QList<PreparedSettingsEntry> &prepared = preparedSettingsEntries();
    // Sorting works on these small pairs, and the entries with their texts and keyword lists are
    // copied only at the end, once the order is known.
    struct Scored {
        int score;
        qsizetype position;
    };
    std::vector<Scored> scored;
    for (qsizetype i = 0; i < index.size(); ++i) {
        if (const int s = settingsEntryScore(prepared.at(i), tokens); s > 0)
            scored.push_back({ s, i });
    }
    // Higher scores come first, and equal scores are ordered by title. For "memory" both "Memory"
    // and "Memory limit" score 100, and the shorter title comes first because it is a prefix of
    // the other. Titles are compared in their original case, by code unit. If the titles are equal
    // too, the stable sort keeps the order of the index, so the same query gives the same order
    // each time.
    std::stable_sort(scored.begin(), scored.end(), [&](const Scored &a, const Scored &b) {
        if (a.score != b.score)
            return a.score > b.score;
        return index.at(a.position).title < index.at(b.position).title;
    });
    QList<SettingsSearchEntry> results;
    results.reserve(qsizetype(scored.size()));
    for (const Scored &s : scored)
        results.append(index.at(s.position));
    return results;
}

// The hand-written search index, built on the first call. Its order counts twice:
// preparedSettingsEntries() mirrors it position for position, and it settles ties between entries
// with equal score and title. The texts here are for searching and for the result rows, and they
// are separate from the card titles, so renaming a card does not rename its entries.
const QList<SettingsSearchEntry> &SettingsSearchEntry::all()
{
    // Each entry gives its title, its detail, the card it leads to and its keywords, in that
    // order. Several entries may lead to one card, one for each setting a user might look for.
    // Keywords may be phrases and may be in any case, and they need not repeat the title, which
    // already scores higher. A general keyword such as "work" makes an entry turn up for many
    // queries, though below entries that have the word in their title.
    static const QList<SettingsSearchEntry> index {
        {u"Sign out"_s, u"Sign out of your Quorvel account on this computer"_s, SettingsCard::account,
            {u"sign out"_s, u"log out"_s, u"logout"_s, u"signout"_s, u"switch account"_s}},
        {u"Team provider key"_s, u"One API key for everyone on the team, billed to the company"_s, SettingsCard::team,
            {u"team key"_s, u"shared key"_s, u"company key"_s, u"org key"_s, u"provider key"_s, u"api key"_s, u"central billing"_s, u"byo key"_s, u"bring your own key"_s, u"anthropic"_s, u"openai"_s, u"rotate"_s, u"revoke"_s}},
        {u"Beta program"_s, u"Share private usage measurements while you are testing Quorvel"_s, SettingsCard::betaProgram,
            {u"beta"_s, u"telemetry"_s, u"analytics"_s, u"measurement"_s, u"metrics"_s, u"study"_s, u"research"_s, u"tester"_s, u"opt in"_s, u"opt out"_s, u"tracking"_s, u"usage data"_s, u"export"_s, u"instrumentation"_s}},
        {u"Delete all local data"_s, u"Erase conversations, projects, memories, and saved API keys"_s, SettingsCard::dataPrivacy,
            {u"delete"_s, u"erase"_s, u"wipe"_s, u"reset"_s, u"privacy"_s, u"clear"_s, u"remove"_s, u"synced folder"_s, u"conversations"_s, u"history"_s}},
        {u"Hide from screen sharing"_s, u"Keep Quorvel out of recordings, screenshots, and Zoom shares"_s, SettingsCard::dataPrivacy,
            {u"screen share"_s, u"screen sharing"_s, u"recording"_s, u"zoom"_s, u"meet"_s, u"teams"_s, u"invisible"_s, u"hidden"_s, u"privacy"_s, u"stealth"_s, u"screenshot"_s}},
        {u"Slash commands"_s, u"The built-in / commands, and which ones your setup has switched on"_s, SettingsCard::builtInCommands,
            {u"slash"_s, u"command"_s, u"commands"_s, u"built in"_s, u"builtin"_s, u"palette"_s, u"autocomplete"_s, u"trigger"_s, u"triggers"_s, u"shortcut"_s, u"pr"_s, u"pull request"_s, u"repos"_s, u"repositories"_s, u"release"_s, u"actions"_s, u"note"_s, u"recall"_s, u"projects"_s, u"create project"_s, u"features"_s}},
        {u"Mentions"_s, u"Aim a question at one service by name — @linear, @slack, @gmail"_s, SettingsCard::builtInCommands,
            {u"mention"_s, u"mentions"_s, u"source"_s, u"sources"_s, u"gmail"_s, u"mail"_s, u"email"_s, u"calendar"_s, u"todos"_s, u"to-dos"_s, u"obsidian"_s, u"notion"_s, u"slack"_s, u"linear"_s, u"tag"_s, u"address"_s, u"ask"_s, u"target"_s, u"route"_s, u"tools"_s}},
        {u"Zuz Links"_s, u"Slash triggers that jump straight to an app or site"_s, SettingsCard::zuzLinks,
            {u"zuz link"_s, u"zaplink"_s, u"quicklick"_s, u"slash"_s, u"trigger"_s, u"launcher"_s, u"shortcut"_s, u"link"_s, u"bookmark"_s, u"open app"_s, u"website"_s}},
        {u"Dedorav windows"_s, u"Float a site over your work in a small always-on-top window"_s, SettingsCard::copilot,
            {u"copilot"_s, u"float"_s, u"floating"_s, u"floating window"_s, u"always on top"_s, u"on top"_s, u"pip"_s, u"picture in picture"_s, u"mini window"_s, u"small window"_s, u"side by side"_s, u"multitask"_s, u"watch"_s, u"video"_s, u"youtube"_s, u"netflix"_s, u"player"_s, u"overlay"_s, u"pin window"_s, u"second screen"_s, u"docs"_s}},
        {u"API keys"_s, u"Bring your own key for Anthropic, OpenAI, Gemini, Perplexity, or DeepSeek"_s, SettingsCard::apiKeys,
            {u"api key"_s, u"key"_s, u"byok"_s, u"token"_s, u"provider"_s, u"model"_s, u"anthropic"_s, u"claude"_s, u"openai"_s, u"gpt"_s, u"chatgpt"_s, u"gemini"_s, u"google"_s, u"perplexity"_s, u"deepseek"_s}},
        {u"Search the web by default"_s, u"Ground every answer in a live search — on unless you turn the globe off"_s, SettingsCard::webSearch,
            {u"web"_s, u"web search"_s, u"search"_s, u"browse"_s, u"browsing"_s, u"internet"_s, u"online"_s, u"globe"_s, u"grounding"_s, u"grounded"_s, u"sources"_s, u"citations"_s, u"links"_s, u"current"_s, u"up to date"_s, u"out of date"_s, u"outdated"_s, u"stale"_s, u"latest"_s, u"news"_s, u"today"_s, u"recent"_s, u"real time"_s, u"live"_s, u"knowledge cutoff"_s, u"training data"_s, u"always search"_s, u"default"_s}},
        {u"Which models can browse"_s, u"Web search runs on the provider's side, so only some models can do it"_s, SettingsCard::webSearch,
            {u"web"_s, u"browse"_s, u"model"_s, u"models"_s, u"claude"_s, u"anthropic"_s, u"openai"_s, u"gpt"_s, u"gemini"_s, u"perplexity"_s, u"deepseek"_s, u"auto"_s, u"routing"_s, u"capability"_s, u"supports"_s, u"local"_s, u"offline"_s, u"on-device"_s}},
        {u"Custom instructions"_s, u"Tone, format, and language applied to every response"_s, SettingsCard::customInstructions,
            {u"custom instructions"_s, u"system prompt"_s, u"prompt"_s, u"tone"_s, u"persona"_s, u"style"_s, u"language"_s, u"personality"_s}},
        {u"Your style"_s, u"How Quorvel adapts its explanations to you, and what it learned"_s, SettingsCard::yourStyle,
            {u"style"_s, u"your style"_s, u"taste"_s, u"intelligence taste"_s, u"personalization"_s, u"personalize"_s, u"adapt"_s, u"simpler"_s, u"shorter"_s, u"detail"_s, u"length"_s, u"tone"_s, u"wording"_s, u"jargon"_s, u"technical"_s, u"plain"_s, u"explain"_s, u"basics"_s, u"learned"_s, u"profile"_s, u"reset"_s}},
        {u"Skills"_s, u"Reusable instructions you can invoke by name"_s, SettingsCard::skills,
            {u"skill"_s, u"skills"_s, u"preset"_s, u"template"_s, u"workflow"_s, u"custom action"_s}},
        {u"Ask by dictation"_s, u"Hold your dictation key from any app to speak a question"_s, SettingsCard::dictation,
            {u"dictation"_s, u"voice"_s, u"speech"_s, u"speak"_s, u"microphone"_s, u"mic"_s, u"push to talk"_s, u"transcribe"_s, u"transcription"_s, u"talk"_s}},
        {u"Dictation key"_s, u"Choose which key to hold while speaking"_s, SettingsCard::dictation,
            {u"dictation key"_s, u"fn"_s, u"push to talk"_s, u"hotkey"_s, u"voice key"_s, u"microphone"_s}},
        {u"Smart cleanup"_s, u"Strip filler words and false starts from your transcript"_s, SettingsCard::dictation,
            {u"cleanup"_s, u"filler"_s, u"um"_s, u"uh"_s, u"transcript"_s, u"tidy"_s, u"dictation"_s}},
        {u"GitHub"_s, u"Connect GitHub so /pr can open pull requests and issues"_s, SettingsCard::integrations,
            {u"github"_s, u"git"_s, u"pull request"_s, u"pr"_s, u"issue"_s, u"oauth"_s, u"connect"_s, u"integration"_s, u"integrations"_s, u"token"_s, u"pat"_s, u"personal access token"_s, u"repo"_s, u"repository"_s}},
        {u"Google (Gmail + Calendar)"_s, u"Connect Google so you can write email with @gmail and chat can manage your calendar"_s, SettingsCard::integrations,
            {u"google"_s, u"gmail"_s, u"calendar"_s, u"email"_s, u"mail"_s, u"compose"_s, u"event"_s, u"events"_s, u"meeting"_s, u"schedule"_s, u"appointment"_s, u"send email"_s, u"oauth"_s, u"connect"_s, u"integration"_s, u"integrations"_s}},
        {u"Reading mail (mail on this computer)"_s, u"@gmail searches read the mail kept on this computer, so this account has to sync into a local mail folder that Quorvel can read"_s, SettingsCard::integrations,
            {u"mail"_s, u"mail app"_s, u"local mail"_s, u"maildir"_s, u"mail folder"_s, u"read email"_s, u"read mail"_s, u"search email"_s, u"search mail"_s, u"gmail"_s, u"inbox"_s, u"permission"_s, u"sync"_s}},
        {u"Slack"_s, u"Connect Slack so chat can search channels, read threads, and post messages you approve"_s, SettingsCard::integrations,
            {u"slack"_s, u"channel"_s, u"channels"_s, u"thread"_s, u"threads"_s, u"message"_s, u"messages"_s, u"post"_s, u"dm"_s, u"workspace"_s, u"search"_s, u"xoxp"_s, u"token"_s, u"connect"_s, u"integration"_s, u"integrations"_s}},
        {u"Notion"_s, u"Connect Notion so chat can search and read pages, and /note can save into one"_s, SettingsCard::integrations,
            {u"notion"_s, u"page"_s, u"pages"_s, u"database"_s, u"wiki"_s, u"doc"_s, u"docs"_s, u"note"_s, u"notes"_s, u"workspace"_s, u"token"_s, u"secret"_s, u"connect"_s, u"integration"_s, u"integrations"_s}},
        {u"Linear"_s, u"Connect Linear so chat can search issues, and file issues, comments, and updates you approve"_s, SettingsCard::integrations,
            {u"linear"_s, u"issue"_s, u"issues"_s, u"ticket"_s, u"tickets"_s, u"bug"_s, u"bugs"_s, u"backlog"_s, u"sprint"_s, u"cycle"_s, u"triage"_s, u"tracker"_s, u"project"_s, u"projects"_s, u"team"_s, u"teams"_s, u"api key"_s, u"lin_api"_s, u"connect"_s, u"integration"_s, u"integrations"_s}},
        {u"Granola"_s, u"Connect your Granola account so chat can search meetings and read their context"_s, SettingsCard::integrations,
            {u"granola"_s, u"meeting"_s, u"meetings"_s, u"meeting notes"_s, u"transcript"_s, u"transcripts"_s, u"summary"_s, u"summaries"_s, u"call notes"_s, u"oauth"_s, u"account"_s, u"connect"_s, u"integration"_s, u"integrations"_s}},
        {u"Plan follow-ups when a call ends"_s, u"Turn a finished call's Granola notes into a recap, next steps, a draft follow-up email and to-dos"_s, SettingsCard::integrations,
            {u"follow up"_s, u"follow-up"_s, u"followup"_s, u"after call"_s, u"call ended"_s, u"meeting ended"_s, u"next steps"_s, u"sales"_s, u"sdr"_s, u"bdr"_s, u"recap"_s, u"granola"_s, u"notification"_s}},
        {u"Magic bubble"_s, u"Show a bubble with quick actions when you highlight text"_s, SettingsCard::magicBubble,
            {u"bubble"_s, u"selection"_s, u"highlight"_s, u"popup"_s, u"summarize"_s, u"explain"_s, u"rewrite"_s, u"magic"_s}},
        {u"Clipboard history"_s, u"Keep the text you copy and paste it again with /clipboard"_s, SettingsCard::clipboardHistory,
            {u"clipboard"_s, u"copy"_s, u"copied"_s, u"paste"_s, u"pasteboard"_s, u"history"_s, u"clip"_s, u"snippets"_s, u"manager"_s}},
        {u"Schedule on the left edge"_s, u"Push the pointer against the left edge to see and edit today's calendar"_s, SettingsCard::edgeDocks,
            {u"schedule"_s, u"calendar"_s, u"timeline"_s, u"day"_s, u"agenda"_s, u"edge"_s, u"dock"_s, u"hover"_s, u"left"_s, u"events"_s, u"google calendar"_s, u"meeting"_s, u"meetings"_s, u"join"_s, u"video call"_s, u"zoom"_s, u"meet"_s, u"book"_s, u"block time"_s, u"create event"_s, u"drag"_s, u"spine"_s, u"hours"_s, u"booked"_s, u"free time"_s}},
        {u"To-dos on the right edge"_s, u"Push the pointer against the right edge for your notes and the work you're tracked on"_s, SettingsCard::edgeDocks,
            {u"todo"_s, u"to-do"_s, u"to do"_s, u"tasks"_s, u"notes"_s, u"sticky"_s, u"reminders"_s, u"edge"_s, u"dock"_s, u"hover"_s, u"right"_s, u"list"_s, u"work"_s, u"finished"_s, u"done"_s}},
        {u"Linear and GitHub on the to-do card"_s, u"The issues assigned to you and one repository's work, under your own notes"_s, SettingsCard::edgeDocks,
            {u"linear"_s, u"github"_s, u"issue"_s, u"issues"_s, u"ticket"_s, u"tickets"_s, u"bug"_s, u"bugs"_s, u"pull request"_s, u"pull requests"_s, u"pr"_s, u"prs"_s, u"review"_s, u"assigned"_s, u"assigned to me"_s, u"my issues"_s, u"my prs"_s, u"backlog"_s, u"triage"_s, u"tracker"_s, u"repository"_s, u"repo"_s, u"work"_s, u"dock"_s, u"edge"_s, u"todo"_s, u"lens"_s, u"chips"_s, u"filter"_s, u"project"_s, u"projects"_s, u"cycle"_s, u"sprint"_s}},
        {u"Dock accent"_s, u"The colour the edge docks use for the current time, selection, and ticked notes"_s, SettingsCard::edgeDocks,
            {u"accent"_s, u"colour"_s, u"color"_s, u"theme"_s, u"tint"_s, u"highlight"_s, u"edge"_s, u"dock"_s, u"schedule"_s, u"todo"_s, u"customize"_s, u"customise"_s, u"personalize"_s, u"amber"_s, u"blue"_s, u"green"_s, u"violet"_s}},
        {u"Read active app content"_s, u"Let Quorvel read the page or document you're looking at"_s, SettingsCard::screenContext,
            {u"screen context"_s, u"app context"_s, u"read screen"_s, u"accessibility"_s, u"page"_s, u"browser"_s, u"document"_s, u"context"_s}},
        {u"Smart suggestions"_s, u"Offer a relevant action for the page or document you're on"_s, SettingsCard::screenContext,
            {u"suggest"_s, u"suggestions"_s, u"intent"_s, u"actions"_s, u"one tap"_s, u"recommend"_s, u"smart"_s}},
        {u"Send screenshots to premium models"_s, u"Share a screenshot so vision models can read charts and layout"_s, SettingsCard::screenContext,
            {u"screenshot"_s, u"vision"_s, u"image"_s, u"chart"_s, u"diagram"_s, u"see screen"_s, u"capture"_s}},
        {u"Memory"_s, u"What Quorvel remembers about you, and how to forget it"_s, SettingsCard::memory,
            {u"memory"_s, u"memories"_s, u"remember"_s, u"forget"_s, u"facts"_s, u"personalization"_s, u"recall"_s, u"import"_s, u"transfer"_s, u"chatgpt"_s, u"claude"_s}},
        {u"Second Brain"_s, u"The knowledge base Quorvel builds from your conversations — no Obsidian needed"_s, SettingsCard::brain,
            {u"second brain"_s, u"brain"_s, u"knowledge base"_s, u"things"_s, u"moments"_s, u"timeline"_s, u"people"_s, u"projects"_s, u"pkm"_s, u"recall"_s, u"working on"_s, u"consolidate"_s, u"digest"_s}},
        {u"Obsidian vault"_s, u"Let Quorvel read your notes and save takeaways back to your vault"_s, SettingsCard::vault,
            {u"obsidian"_s, u"vault"_s, u"notes"_s, u"markdown"_s, u"second brain"_s, u"zettelkasten"_s, u"pkm"_s, u"knowledge base"_s, u"wiki"_s, u"recall"_s, u"daily note"_s}},
        {u"Vault instructions"_s, u"A note telling Quorvel how your vault is organised and where to look"_s, SettingsCard::vault,
            {u"instructions"_s, u"router"_s, u"map"_s, u"quorvel.md"_s, u"organise"_s, u"organize"_s, u"folders"_s, u"second brain"_s, u"obsidian"_s, u"vault"_s, u"system prompt"_s, u"context"_s}},
        {u"Where notes are saved"_s, u"Filed automatically beside similar notes, or always to a note or folder you pick"_s, SettingsCard::vault,
            {u"destination"_s, u"save notes to"_s, u"where"_s, u"folder"_s, u"daily note"_s, u"inbox"_s, u"new note"_s, u"obsidian"_s, u"vault"_s, u"note location"_s, u"file"_s, u"automatic"_s, u"auto file"_s, u"filing"_s, u"organise"_s, u"organize"_s, u"sort"_s, u"tags"_s}},
        {u"Rebuild vault index"_s, u"Re-read every note in your Obsidian vault from scratch"_s, SettingsCard::vault,
            {u"reindex"_s, u"rebuild"_s, u"index"_s, u"obsidian"_s, u"vault"_s, u"refresh"_s, u"sync notes"_s}},
        {u"Workspaces"_s, u"Sort what Quorvel learns into Work, Personal, Job Search — each with its own folder and rules"_s, SettingsCard::vault,
            {u"workspace"_s, u"workspaces"_s, u"organise"_s, u"organize"_s, u"routing"_s, u"rules"_s, u"work"_s, u"personal"_s, u"job search"_s, u"learning"_s, u"projects"_s, u"categories"_s, u"sort"_s, u"file"_s, u"folders"_s, u"separate vault"_s, u"split"_s}},
        {u"Organizer inbox"_s, u"Review what Quorvel wants to save before it writes anything to your vault"_s, SettingsCard::vault,
            {u"inbox"_s, u"review"_s, u"approve"_s, u"queue"_s, u"pending"_s, u"confirm"_s, u"conflict"_s, u"duplicate"_s, u"organize my inbox"_s}},
        {u"Workspace privacy"_s, u"Keep a workspace on-device only, or block an app or domain from being captured at all"_s, SettingsCard::vault,
            {u"privacy"_s, u"on-device"_s, u"local"_s, u"local only"_s, u"remote"_s, u"block app"_s, u"block domain"_s, u"blocked"_s, u"stop saving"_s, u"sensitive"_s, u"credentials"_s, u"no cloud"_s}},
        {u"New conversation hotkey"_s, u"The global shortcut that opens Quorvel with a fresh prompt"_s, SettingsCard::hotkeys,
            {u"hotkey"_s, u"shortcut"_s, u"global"_s, u"summon"_s, u"open"_s, u"keyboard"_s, u"launch"_s, u"invoke"_s}},
        {u"Resume conversation hotkey"_s, u"The global shortcut that reopens your last conversation"_s, SettingsCard::hotkeys,
            {u"hotkey"_s, u"shortcut"_s, u"resume"_s, u"last"_s, u"reopen"_s, u"continue"_s, u"keyboard"_s}},
        {u"Add page to Zuz Links hotkey"_s, u"The global shortcut that saves the browser tab you're on as a Zuz Link"_s, SettingsCard::hotkeys,
            {u"hotkey"_s, u"shortcut"_s, u"zuz link"_s, u"zaplink"_s, u"save page"_s, u"capture"_s, u"bookmark"_s, u"keyboard"_s, u"browser"_s, u"tab"_s}},
        {u"In-panel commands"_s, u"Quick keys for history, pin, settings, and attach while Quorvel is open"_s, SettingsCard::commands,
            {u"command"_s, u"commands"_s, u"keys"_s, u"history"_s, u"pin"_s, u"attach"_s, u"keyboard"_s, u"control"_s}},
        {u"Search bar size"_s, u"How wide the Quorvel search bar opens"_s, SettingsCard::appearance,
            {u"size"_s, u"width"_s, u"search bar"_s, u"window size"_s, u"compact"_s, u"large"_s, u"appearance"_s}},
        {u"Window transparency"_s, u"How see-through the Quorvel window is"_s, SettingsCard::appearance,
            {u"transparency"_s, u"transparent"_s, u"opacity"_s, u"translucent"_s, u"blur"_s, u"see through"_s, u"appearance"_s, u"theme"_s}},
        {u"Memory limit"_s, u"How much conversation context Quorvel keeps in memory"_s, SettingsCard::performance,
            {u"memory limit"_s, u"ram"_s, u"performance"_s, u"resources"_s, u"cache"_s, u"mb"_s}},
        {u"Updates"_s, u"Check for a new version of Quorvel"_s, SettingsCard::updates,
            {u"update"_s, u"updates"_s, u"version"_s, u"upgrade app"_s, u"release"_s, u"new version"_s}},
        {u"Send feedback"_s, u"Report a bug or request a feature"_s, SettingsCard::feedback,
            {u"feedback"_s, u"bug"_s, u"report"_s, u"issue"_s, u"feature request"_s, u"support"_s, u"contact"_s, u"help"_s}},
    };
    return index;
}
