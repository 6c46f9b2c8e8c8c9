/*
 * Decides from the wording of a request alone which connected service it is about. The tests
 * lower-case the text and look for fixed phrases as substrings, for whole words from a small set,
 * or for a short pattern; where there are several steps, the first hit ends the test. Short words
 * go through the whole-word sets, because as substrings they would turn up inside longer,
 * unrelated words. Nothing is kept between calls but constant tables and patterns, built once on
 * first use.
 */
#include "context/screen/ServiceMentions.h"

#include "context/screen/WordSplitting.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QSet>

#include <algorithm>
#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

using Phrases = std::initializer_list<const char16_t *>;

// Plain substring search, so a phrase must be written in lower case and also matches inside longer
// words: "meeting" covers "meetings", and "schedule" covers "scheduled".
bool containsAny(const QString &lowered, Phrases phrases)
{
    return std::any_of(
        phrases.begin(), phrases.end(), [&](const char16_t *phrase) { return lowered.contains(QStringView(phrase)); });
}

// Compares complete words as splitIntoWords cuts them. Every character that is neither a letter
// nor a number separates, so "ci/cd" arrives as "ci" and "cd"; a term that contains punctuation
// belongs in a phrase list instead.
bool hasWordIn(const QString &lowered, const QSet<QString> &words)
{
    const QStringList found = splitIntoWords(lowered);
    return std::any_of(found.begin(), found.end(), [&](const QString &word) { return words.contains(word); });
}

QSet<QString> wordSet(Phrases words)
{
    // Each literal is read up to its terminating null and copied, so the set does not depend on
    // the lifetime of the initializer list.
    QSet<QString> set;
    for (const char16_t *word : words)
        set.insert(QString::fromUtf16(word));
    return set;
}

bool allOf(QStringView text, bool (*test)(char32_t))
{
    // Works on code points, so a letter stored as a surrogate pair is tested once as a whole and
    // not as two halves. An empty text passes, which is why callers must check for emptiness
    // themselves.
    const QList<uint> codePoints = text.toUcs4();
    return std::all_of(codePoints.begin(), codePoints.end(), [test](uint c) { return test(char32_t(c)); });
}

// QChar has both a member and a static function of this name; the wrapper gives allOf a single
// plain function to point to.
bool isLetter(char32_t c)
{
    return QChar::isLetter(c);
}

// Wider than the digits 0 to 9: other Unicode number characters, such as "²", count too.
bool isNumber(char32_t c)
{
    return QChar::isNumber(c);
}

} // namespace

namespace GoogleToolLogic {

// The two lists are tested independently, so one request can name both areas: "email Anna about
// the meeting" yields mail through "email" and calendar through "meeting".
std::set<GoogleToolArea> requestedAreas(const QString &text)
{
    const QString lowered = text.toLower();
    std::set<GoogleToolArea> areas;
    if (containsAny(lowered,
            { u"calendar", u"schedule", u"meeting", u"appointment", u"agenda", u"event", u"reschedule", u"invite",
                u"availability", u"my week", u"my day", u"what's on my", u"whats on my", u"free on", u"busy on",
                u"book a", u"move my", u"cancel my", u"push my", u"block off", u"block out", u"pencil in", u"am i free",
                u"do i have anything", u"meet with", u"meeting with", u"lunch with", u"dinner with", u"coffee with",
                u"drinks with", u"call with", u"catch up with", u"next week at", u"tomorrow at" }))
        areas.insert(GoogleToolArea::calendar);
    if (containsAny(lowered,
            { u"email", u"e-mail", u"mail to", u"send a mail", u"gmail", u"mailbox", u"inbox", u"unread", u"my mail",
                u"mail from", u"emailed", u"cc'd", u"cced", u"reply to", u"replied", u"forwarded", u"in my mail",
                u"sent me" }))
        areas.insert(GoogleToolArea::mail);
    return areas;
}

bool asksAboutOwnCalendar(const QString &text)
{
    // Without this gate the possessive words below would be enough by themselves: "summarize my
    // notes" holds "my" but has nothing to do with a calendar.
    if (!requestedAreas(text).contains(GoogleToolArea::calendar))
        return false;
    const QString lowered = text.toLower();
    // These phrases are a subset of the calendar list in requestedAreas. Keep it so: a phrase
    // added only here has no effect on a text that the gate above has already turned away.
    if (containsAny(lowered,
            { u"calendar", u"reschedule", u"availability", u"my week", u"my day", u"what's on my", u"whats on my",
                u"free on", u"busy on", u"book a", u"move my", u"cancel my", u"push my", u"block off", u"block out",
                u"pencil in", u"am i free", u"do i have anything", u"meet with", u"meeting with", u"lunch with",
                u"dinner with", u"coffee with", u"drinks with", u"call with", u"catch up with", u"next week at",
                u"tomorrow at" }))
        return true;
    // "meeting", "event", "schedule", "agenda", "appointment", "invite" alone name a thing, which
    // may well be in the user's notes; with the user's own words they ask about the user's time.
    static const QSet<QString> own = wordSet({ u"my", u"i", u"i'm", u"im", u"me", u"mine", u"we", u"our", u"us" });
    // Whole words are essential here, since "me" and "i" both occur inside "meeting". So "when is
    // my meeting" is true through "my", while "what was said in the meeting" is false.
    return hasWordIn(lowered, own);
}

} // namespace GoogleToolLogic

namespace TodoLogic {

bool mentionsTodoList(const QString &text)
{
    const QString lowered = text.toLower();
    // "to-do" has to be a phrase: split into words it would become "to" and "do".
    if (containsAny(lowered,
            { u"to-do", u"to do list", u"todo list", u"task list", u"my tasks", u"my list", u"remind me",
                u"reminder to", u"don't forget", u"dont forget", u"note to self", u"jot down", u"add that to my",
                u"put that on my", u"on my plate", u"tick off", u"check off", u"cross off", u"mark it done",
                u"mark that done", u"still open", u"what do i have to do", u"what do i need to do" }))
        return true;
    static const QSet<QString> words = wordSet({ u"todo", u"todos" });
    return hasWordIn(lowered, words);
}

} // namespace TodoLogic

namespace SlackToolLogic {

bool mentionsSlack(const QString &text)
{
    const QString lowered = text.toLower();
    if (containsAny(lowered,
            { u"in slack", u"on slack", u"to slack", u"slack message", u"slack thread", u"slack channel",
                u"post a message", u"post to the", u"message the team", u"tell the team", u"ask the team",
                u"reply in the thread", u"in the channel", u"standup update" }))
        return true;
    // As a substring "dm" would match "admin", so these count only as whole words.
    static const QSet<QString> words = wordSet({ u"slack", u"dm", u"dms", u"dming" });
    if (hasWordIn(lowered, words))
        return true;
    // A "#", a letter and at least two more characters: "#dev" matches, "#qa" is too short, and
    // "#42" fails on its first character, which leaves numbers to the GitHub test. The text is
    // already lower-cased, so a-z is enough.
    static const QRegularExpression channel(u"#[a-z][a-z0-9_-]{2,}"_s);
    return channel.match(lowered).hasMatch();
}

} // namespace SlackToolLogic

namespace NotionToolLogic {

bool mentionsNotion(const QString &text)
{
    const QString lowered = text.toLower();
    // The app's host and the host of the sites it publishes.
    if (lowered.contains(webHost) || lowered.contains(siteHost))
        return true;
    // The whole word keeps "notional" out. The hosts above need the substring test instead,
    // because splitting would break them at the dot.
    static const QSet<QString> words = wordSet({ u"notion" });
    return hasWordIn(lowered, words);
}

} // namespace NotionToolLogic

namespace GranolaToolLogic {

bool mentionsMeetings(const QString &text)
{
    const QString lowered = text.toLower();
    // The web domain also covers every link on the notes host.
    if (lowered.contains(u"granola.ai"))
        return true;
    static const QSet<QString> words = wordSet({ u"granola", u"transcript", u"transcripts" });
    if (hasWordIn(lowered, words))
        return true;
    // "meeting" and "call" count only within these phrases; "when is the meeting" does not pass.
    return containsAny(lowered, { u"meeting notes", u"call notes", u"meeting summary" });
}

} // namespace GranolaToolLogic

namespace GitHubToolLogic {

bool looksLikeGitHubRequest(const QString &text)
{
    const QString lowered = text.toLower();
    if (containsAny(lowered,
            { u"pull request", u"pullrequest", u"merge conflict", u"ready to merge", u"needs review", u"build failing",
                u"build failed", u"build is failing", u"checks failing", u"checks failed", u"failing test",
                u"tests failing", u"blocked on", u"waiting on me", u"my prs", u"open prs", u"last commit",
                u"latest commit", u"recent commit", u"commit history", u"what landed" }))
        return true;
    // Short entries such as "pr" and "ci" would be found inside "april" and "decision" by a
    // substring test, hence the word set.
    static const QSet<QString> words
        = wordSet({ u"pr", u"prs", u"ci", u"cicd", u"github", u"review", u"reviews", u"reviewer", u"reviewers",
            u"reviewing", u"reviewed", u"approve", u"approved", u"rebase", u"commits", u"changelog" });
    if (hasWordIn(lowered, words))
        return true;
    // One digit is enough, anywhere in the text, so "fix #7" matches.
    static const QRegularExpression issueNumber(u"#[0-9]+"_s);
    return issueNumber.match(lowered).hasMatch();
}

} // namespace GitHubToolLogic

namespace LinearToolLogic {

namespace {

// Runs of letters, numbers and "-"; every other character separates.
QStringList mentionTokens(const QString &lowered)
{
    // Unlike splitIntoWords this keeps the hyphen, so an issue key stays in one piece: "fix
    // eng-123, please" gives "fix", "eng-123" and "please".
    QStringList tokens;
    QString current;
    for (const uint codePoint : lowered.toUcs4()) {
        const char32_t c = codePoint;
        if (isLetter(c) || isNumber(c) || c == U'-') {
            current += QString::fromUcs4(&c, 1);
        } else if (!current.isEmpty()) {
            tokens.append(current);
            current.clear();
        }
    }
    // A token is otherwise stored only when a separator follows it, so one that ends the text must
    // be added here.
    if (!current.isEmpty())
        tokens.append(current);
    return tokens;
}

// KEY-123: one to seven letters, a hyphen, digits.
bool namesIssue(const QString &token)
{
    // Exactly one hyphen is allowed: "eng-123" gives two pieces, "a-b-1" gives three and is
    // refused. "eng-" also gives two, but its empty second piece fails the check below. Only the
    // shape is tested; no list of keys is consulted.
    const QStringList pieces = token.split(u'-');
    if (pieces.size() != 2)
        return false;
    const qsizetype keyLength = pieces.at(0).toUcs4().size();
    return keyLength >= 1 && keyLength <= 7 && allOf(pieces.at(0), isLetter) && !pieces.at(1).isEmpty()
        && allOf(pieces.at(1), isNumber);
}

} // namespace

bool mentionsLinear(const QString &text)
{
    const QString lowered = text.toLower();
    if (lowered.contains(u"linear.app"))
        return true;
    const QStringList tokens = mentionTokens(lowered);
    if (std::any_of(tokens.begin(), tokens.end(), namesIssue))
        return true;
    // "linear" is an everyday adjective, so it needs a tracker word anywhere in the same text:
    // "linear algebra" fails, "file a linear ticket" passes. Both are compared with whole tokens,
    // so "nonlinear" does not count.
    static const QSet<QString> trackerWords = wordSet({ u"issue", u"issues", u"ticket", u"tickets", u"backlog",
        u"sprint", u"cycle", u"triage", u"board", u"assignee", u"workspace", u"tracker", u"file", u"log" });
    return tokens.contains(u"linear"_s)
        && std::any_of(tokens.begin(), tokens.end(), [](const QString &t) { return trackerWords.contains(t); });
}

} // namespace LinearToolLogic
