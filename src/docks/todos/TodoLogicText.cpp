// Capture phrasing, questions, limits, titles and source links.
#include "docks/todos/TodoLogic.h"

#include "base/text/Graphemes.h"

#include <QtCore/QSet>
#include <QtCore/QUrl>

using namespace Qt::StringLiterals;

namespace {

const QStringList &politePrefixes()
{
    static const QStringList prefixes { u"please "_s, u"can you "_s, u"could you "_s, u"would you "_s, u"can u "_s,
        u"hey "_s };
    return prefixes;
}

const QStringList &capturePrefixes()
{
    static const QStringList prefixes { u"add a to-do to "_s, u"add a todo to "_s, u"add a to do to "_s,
        u"add a task to "_s, u"add a to-do: "_s, u"add a todo: "_s, u"add a task: "_s, u"add to my to-do list "_s,
        u"add to my todo list "_s, u"add to my list "_s, u"put on my to-do list "_s, u"put on my todo list "_s,
        u"put on my list "_s, u"note to self: "_s, u"note to self, "_s, u"note to self "_s, u"don't forget to "_s,
        u"don\u2019t forget to "_s, u"dont forget to "_s, u"do not forget to "_s, u"make sure that i "_s,
        u"make sure i "_s, u"make sure to "_s, u"remember to "_s, u"remember that i "_s, u"remember i "_s,
        u"remind me that i "_s, u"remind me to "_s, u"remind me that "_s, u"remind me "_s, u"reminder to "_s,
        u"reminder: "_s, u"i need to "_s, u"i have to "_s, u"i've got to "_s, u"ive got to "_s, u"i gotta "_s,
        u"to-do: "_s, u"todo: "_s, u"to do: "_s, u"task: "_s };
    return prefixes;
}

const QStringList &captureSuffixes()
{
    // Each entry starts with a space, so the phrase has to follow a separate word.
    static const QStringList suffixes { u" to my to-do list"_s, u" to my todo list"_s, u" to my to do list"_s,
        u" to my task list"_s, u" on my to-do list"_s, u" on my todo list"_s, u" on my list"_s,
        u" to the to-do list"_s, u" to the todo list"_s, u" to my list"_s, u" to my todos"_s, u" to my to-dos"_s };
    return suffixes;
}

/// `line` opens with `prefix` (compared in lower case, on a character boundary) and holds more.
bool todoOpensWith(const QString &line, const QString &prefix)
{
    // The strict size comparison leaves a line that is nothing but the prefix untouched. The
    // boundary check refuses a cut where a combining mark after the prefix belongs to its last
    // character.
    return line.size() > prefix.size() && Graphemes::isBoundary(line, prefix.size())
        && line.left(prefix.size()).toLower() == prefix;
}

bool todoClosesWith(const QString &line, const QString &suffix)
{
    // Zero when the line is the suffix alone and negative when it is shorter; the check below
    // refuses both, so a match leaves some text in front.
    const qsizetype start = line.size() - suffix.size();
    return start > 0 && Graphemes::isBoundary(line, start) && line.mid(start).toLower() == suffix;
}

} // namespace

namespace TodoLogic {

qsizetype wordCount(const QString &text)
{
    qsizetype words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool blank = c.isSpace();
        if (!blank && !inWord)
            ++words;
        // A word is counted where a blank, or the start, gives way to a non-blank, so "buy  milk"
        // with two spaces gives 2. Line feeds count as blanks too.
        inWord = !blank;
    }
    return words;
}

QString captureText(const QString &message)
{
    const QString normalized = normalizedText(message);
    if (normalized.isEmpty())
        return normalized;
    const qsizetype feed = normalized.indexOf(u'\n');
    QString line = feed < 0 ? normalized : normalized.left(feed);
    const QString rest = feed < 0 ? QString() : normalized.mid(feed + 1);
    bool stripped = false;
    // One courtesy goes per round, and a round without a hit ends the loop. "hey can you remind me
    // to call mom" loses "hey ", then "can you ", and the capture prefix below then finds "remind
    // me to " at the start.
    for (bool again = true; again;) {
        again = false;
        for (const QString &prefix : politePrefixes()) {
            if (todoOpensWith(line, prefix)) {
                line = TodoLogic::trimmedWhite(line.mid(prefix.size()));
                stripped = again = true;
                break;
            }
        }
    }
    // At most one capture prefix is removed: "remind me to remember to pay" becomes "Remember to
    // pay".
    for (const QString &prefix : capturePrefixes()) {
        if (todoOpensWith(line, prefix)) {
            line = TodoLogic::trimmedWhite(line.mid(prefix.size()));
            stripped = true;
            break;
        }
    }
    // The full stop is set aside just for the comparison, so "add milk to my list." still matches
    // and ends as "Add milk". Without a suffix match the line keeps its stop here.
    const QString unstopped = line.endsWith(u'.') ? line.chopped(1) : line;
    for (const QString &suffix : captureSuffixes()) {
        if (todoClosesWith(unstopped, suffix)) {
            line = TodoLogic::trimmedWhite(unstopped.chopped(suffix.size()));
            stripped = true;
            break;
        }
    }
    // A message with nothing stripped skips this block and keeps its own capitals and full stop.
    if (stripped && !line.isEmpty()) {
        // A single closing stop goes, while a line ending in two or more dots keeps them.
        if (line.endsWith(u'.') && !line.endsWith(u".."_s))
            line = TodoLogic::trimmedWhite(line.chopped(1));
        line = sentenceCase(line);
        // "remind me to ." is empty by now and falls through to the whole normalised message, so
        // stripping cannot turn a message into an empty task.
        if (!line.isEmpty())
            return rest.isEmpty() ? line : line + u'\n' + rest;
    }
    return normalized;
}

bool isQuestion(const QString &text)
{
    static const QSet<QString> questionWords { u"what"_s, u"whats"_s, u"which"_s, u"when"_s, u"who"_s, u"where"_s,
        u"why"_s, u"how"_s, u"is"_s, u"are"_s, u"am"_s, u"do"_s, u"does"_s, u"did"_s, u"can"_s, u"could"_s,
        u"should"_s, u"any"_s, u"anything"_s, u"show"_s, u"list"_s, u"read"_s, u"tell"_s };
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return false;
    if (trimmed.endsWith(u'?'))
        return true;
    const QString lowered = trimmed.toLower();
    // The first run of letters, marks and digits.
    const auto wordy = [](QChar c) { return c.isLetterOrNumber() || c.isMark(); };
    // Leading quotes or brackets are skipped. An apostrophe ends the run, so "what's due" is
    // looked up as "what". Text without letters or digits gives an empty run, which is not in the
    // set.
    qsizetype start = 0;
    while (start < lowered.size() && !wordy(lowered.at(start)))
        ++start;
    qsizetype end = start;
    while (end < lowered.size() && wordy(lowered.at(end)))
        ++end;
    return questionWords.contains(lowered.mid(start, end - start));
}

std::optional<QString> validate(const QString &text, qsizetype noteCount, bool isNew)
{
    const QString normalized = normalizedText(text);
    if (normalized.isEmpty())
        return u"Write something first."_s;
    const qsizetype words = wordCount(normalized);
    if (words > maxWords)
        return u"Keep a note under %1 words \u2014 this one is %2."_s.arg(maxWords).arg(words);
    if (Graphemes::count(normalized) > maxCharacters)
        return u"That note is too long. Keep it under "_s + groupedNumber(maxCharacters) + u" characters."_s;
    // Editing stays possible in a full list, since this applies to new notes: with 99 notes one
    // more is accepted, with 100 it is refused.
    if (isNew && noteCount >= maxNotes)
        return u"You've got %1 notes \u2014 the most Quorvel keeps here. Delete one to make room."_s.arg(maxNotes);
    return std::nullopt;
}

std::optional<QString> lengthHint(const QString &text)
{
    const QString normalized = normalizedText(text);
    const qsizetype words = wordCount(normalized);
    // The word counter takes precedence: 170 words with 1500 characters show "170 / 200 words",
    // not the character count.
    if (words >= wordHintFrom)
        return u"%1 / %2 words"_s.arg(words).arg(maxWords);
    const qsizetype characters = Graphemes::count(normalized);
    if (characters > maxCharacters)
        return groupedNumber(characters) + u" / "_s + groupedNumber(maxCharacters) + u" characters"_s;
    return std::nullopt;
}

QString title(const QString &text, qsizetype maximum)
{
    const QString normalized = normalizedText(text);
    const qsizetype feed = normalized.indexOf(u'\n');
    const QString line = feed < 0 ? normalized : normalized.left(feed);
    if (Graphemes::count(line) <= maximum)
        return line;
    // The limit counts graphemes while left() takes code units, hence the conversion; cutting at
    // `maximum` directly could split a character. The ellipsis is added on top of the limit.
    QString cut = line.left(Graphemes::offsetAfter(line, maximum));
    while (!cut.isEmpty() && TodoLogic::isWhite(cut.back()))
        cut.chop(1);
    return cut + u'\u2026';
}

std::optional<QString> sourceURL(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Strict mode rejects a malformed link instead of repairing it. Text without a scheme, such as
    // "example", is refused by the next check.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return std::nullopt;
    static const QSet<QString> allowed { u"http"_s, u"https"_s, u"obsidian"_s, u"slack"_s, u"notion"_s };
    if (!allowed.contains(url.scheme().toLower()))
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}

QString groupedNumber(qint64 number, const QLocale &locale)
{
    const QString grouped = locale.toString(number);
    return grouped.isEmpty() ? QString::number(number) : grouped;
}

Captured capture(const QString &message, const QDateTime &now, const QTimeZone &zone)
{
    // The phrasing goes first because parse looks for the due phrase at the end of the line. In
    // "add call mom tomorrow to my list" the word "tomorrow" comes last only once the suffix is
    // gone.
    const QString task = captureText(message);
    if (const std::optional<When> when = parse(task, now, zone))
        return { when->text, when->dueAt, when->hasTime };
    return { task, std::nullopt, false };
}

} // namespace TodoLogic
