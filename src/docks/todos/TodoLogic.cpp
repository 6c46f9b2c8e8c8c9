// Normalisation, due phrases and the due label.
#include "docks/todos/TodoLogic.h"

#include "base/text/LocalizedDate.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

constexpr QRegularExpression::PatternOptions todoPatternOptions
    = QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption;

// Group 1 is the text before the phrase, 2 the count and 3 the unit. A comma or space must come
// before "in", so a line that is nothing but "in 5 minutes" does not match.
const QRegularExpression &relativePattern()
{
    static const QRegularExpression pattern(
        u"^(.*?)[,\\s]+in\\s+(\\d{1,3})\\s*(minutes?|mins?|min|hours?|hrs?|hr|days?|weeks?)\\.?$"_s, todoPatternOptions);
    return pattern;
}

// The words "on", "this" and "next" are matched but not captured, so "pay rent next friday" gives
// "pay rent" and "friday", the same as without "next".
const QRegularExpression &dayPattern()
{
    static const QRegularExpression pattern(
        u"^(.*?)[,\\s]+(?:on\\s+|this\\s+|next\\s+)?(today|tonight|tomorrow|tmrw|tmr|mon|monday|tue|tues|tuesday|"
        "wed|weds|wednesday|thu|thur|thurs|thursday|fri|friday|sat|saturday|sun|sunday)\\.?$"_s,
        todoPatternOptions);
    return pattern;
}

const QRegularExpression &namedTimePattern()
{
    static const QRegularExpression pattern(
        u"^(.*?)[,\\s]+(?:at\\s+|by\\s+|before\\s+)?(noon|midday|midnight)\\.?$"_s, todoPatternOptions);
    return pattern;
}

// The connector (group 2), minutes (4) and am/pm (5) are captured although optional, because
// trailingTime needs at least one of them to tell a time from a plain number.
const QRegularExpression &clockTimePattern()
{
    static const QRegularExpression pattern(
        u"^(.*?)[,\\s]+(at\\s+|by\\s+|before\\s+)?(\\d{1,2})(?::(\\d{2}))?\\s*(am|pm|a\\.m\\.|p\\.m\\.)?\\.?$"_s,
        todoPatternOptions);
    return pattern;
}

/// Digits of any script read as a number (the patterns match Unicode digits).
int todoNumberValue(const QString &digits)
{
    int value = 0;
    for (const QChar c : digits)
        value = value * 10 + std::max(0, c.digitValue());
    return value;
}

/// 1 = Sunday … 7 = Saturday.
int todoSundayWeekday(const QDate &date)
{
    // Qt counts Monday as 1 and Sunday as 7, so Sunday gives 7 % 7 + 1 = 1 and Saturday 6 + 1 = 7.
    // The weekday numbers in dayWord use the same count.
    return date.dayOfWeek() % 7 + 1;
}

QDate todoDayIn(const QDateTime &moment, const QTimeZone &zone)
{
    return moment.toTimeZone(zone).date();
}

std::optional<QDateTime> todoStartOfDay(const QDate &date, const QTimeZone &zone)
{
    // The first moment of the day in the zone, which is later than 00:00 where a clock change
    // skips midnight.
    const QDateTime start = date.startOfDay(zone);
    if (!start.isValid())
        return std::nullopt;
    return start;
}

} // namespace

namespace TodoLogic {

// A line feed is a control character, not a space separator, so trimmedWhite leaves line breaks at
// the ends in place.
bool isWhite(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmedWhite(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isWhite(text.at(start)))
        ++start;
    while (end > start && isWhite(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}

QString normalizedText(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            // CR LF and a lone CR both become one line feed.
            kept.append(u'\n');
            if (i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            continue;
        }
        // Printable ASCII needs no category lookup and is kept as it is.
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            kept.append(c);
            continue;
        }
        char32_t code = c.unicode();
        // A character outside the 16-bit range is judged by its whole code point, since half of a
        // pair says nothing of its category.
        const bool pair = c.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate();
        if (pair)
            code = QChar::surrogateToUcs4(c, text.at(i + 1));
        const QChar::Category category = QChar::category(code);
        // Format characters, such as the zero-width space, go as well as control characters; tab
        // and line feed are the exceptions.
        const bool control = category == QChar::Other_Control || category == QChar::Other_Format;
        if (!control || code == u'\t' || code == u'\n') {
            kept.append(c);
            if (pair)
                kept.append(text.at(i + 1));
        }
        // The low half is passed over whether the pair was kept or dropped, or it would be read
        // again as a character of its own.
        if (pair)
            ++i;
    }
    // One pass does not look at its own output: six line feeds become four, then three, then two.
    // The loop ends with at most one blank line between paragraphs.
    while (kept.contains(u"\n\n\n"_s))
        kept.replace(u"\n\n\n"_s, u"\n\n"_s);
    return kept.trimmed();
}

// Looks for a due phrase at the end of the first line only and returns the text without it: "call
// bob tomorrow" over a detail line becomes "Call bob" over the same line. Nothing is returned when
// the phrase would leave no title.
std::optional<When> parse(const QString &text, const QDateTime &now, const QTimeZone &zone)
{
    const QString normalized = normalizedText(text);
    if (normalized.isEmpty())
        return std::nullopt;
    const qsizetype feed = normalized.indexOf(u'\n');
    const QString firstLine = feed < 0 ? normalized : normalized.left(feed);
    std::optional<When> due = trailingDue(firstLine, now, zone);
    if (!due)
        return std::nullopt;
    const QString shortened = sentenceCase(trimmedWhite(due->text));
    if (shortened.isEmpty())
        return std::nullopt;
    due->text = feed < 0 ? shortened : shortened + u'\n' + normalized.mid(feed + 1);
    return due;
}

// Raises the first letter only when the first word has no capital of its own, so "call Bob"
// becomes "Call Bob" while "iPhone case" stays.
QString sentenceCase(const QString &text)
{
    if (text.isEmpty())
        return text;
    const char32_t first = text.at(0).isHighSurrogate() && text.size() > 1
        ? QChar::surrogateToUcs4(text.at(0), text.at(1))
        : char32_t(text.at(0).unicode());
    if (!QChar::isLower(first))
        return text;
    qsizetype wordEnd = 0;
    while (wordEnd < text.size() && !text.at(wordEnd).isSpace())
        ++wordEnd;
    for (qsizetype i = 0; i < wordEnd; ++i) {
        if (text.at(i).isUpper())
            return text;
    }
    // A first letter stored as a surrogate pair takes two units, and both must be raised together.
    const qsizetype width = QChar::requiresSurrogates(first) ? 2 : 1;
    return text.left(width).toUpper() + text.mid(width);
}

QString dueLabel(const QDateTime &due, bool hasTime, const QDateTime &now, const QTimeZone &zone, const QLocale &locale)
{
    const QDate today = todoDayIn(now, zone);
    const QDate dueDay = todoDayIn(due, zone);
    // Counted between calendar days in the zone, not in hours: 23:00 today to 01:00 the next day
    // is 1. If either day is invalid the count is 0.
    const qint64 n = today.isValid() && dueDay.isValid() ? today.daysTo(dueDay) : 0;
    const QDateTime local = due.toTimeZone(zone);
    const auto localized = [&](QStringView skeleton, const QString &fallback) {
        return LocalizedDate::format(due, skeleton, locale, zone).value_or(locale.toString(local, fallback));
    };
    QString day;
    // A weekday name is used for two to six days ahead; at seven it would be today's own weekday,
    // so month and day are shown, as they are for anything older than yesterday.
    if (n == -1)
        day = u"Yesterday"_s;
    else if (n == 0)
        day = u"Today"_s;
    else if (n == 1)
        day = u"Tomorrow"_s;
    else if (n >= 2 && n <= 6)
        day = localized(u"EEE", u"ddd"_s);
    else
        day = localized(u"MMMd", u"MMM d"_s);
    if (!hasTime)
        return day;
    const QString time = localized(u"jm", locale.timeFormat(QLocale::ShortFormat));
    // A due time today stands alone, as the time implies the day; other days come before it, as in
    // "Tomorrow" and then the time.
    return n == 0 ? time : day + u' ' + time;
}

// Tries "in 20 minutes" first, then a time at the end with a day before it ("gym friday at 5pm"),
// then a day at the end with a time before it ("gym at 5pm friday"). Either part may be missing,
// but not both. Each step works on what the one before left over.
std::optional<When> trailingDue(const QString &line, const QDateTime &now, const QTimeZone &zone)
{
    if (std::optional<When> relative = relativeDue(line, now))
        return relative;
    std::optional<DayWord> day;
    std::optional<TimePhrase> time = trailingTime(line);
    QString left;
    if (time) {
        left = time->rest;
        // No day here is fine: the time stands alone and resolveDue picks the day.
        if (const std::optional<QStringList> groups = matchGroups(dayPattern(), time->rest)) {
            day = dayWord(groups->at(2).toLower());
            if (day)
                left = stripConnector(groups->at(1));
        }
    } else {
        const std::optional<QStringList> groups = matchGroups(dayPattern(), line);
        if (!groups)
            return std::nullopt;
        day = dayWord(groups->at(2).toLower());
        if (!day)
            return std::nullopt;
        left = stripConnector(groups->at(1));
        // The day is already cut off, so a time that stood before it is now at the end, where
        // trailingTime can match it.
        time = trailingTime(left);
        if (time)
            left = time->rest;
    }
    const std::optional<Due> due = resolveDue(day, time, now, zone);
    if (!due)
        return std::nullopt;
    return When { stripConnector(left), due->at, due->hasTime };
}

std::optional<When> relativeDue(const QString &line, const QDateTime &now)
{
    const std::optional<QStringList> groups = matchGroups(relativePattern(), line);
    if (!groups)
        return std::nullopt;
    const int count = todoNumberValue(groups->at(2));
    // The first letter is enough to tell the units apart; what is not m, h or d is weeks, the
    // starting value.
    const QChar unit = groups->at(3).at(0).toLower();
    qint64 seconds = 604800;
    if (unit == u'm')
        seconds = 60;
    else if (unit == u'h')
        seconds = 3600;
    else if (unit == u'd')
        seconds = 86400;
    // "in 2 weeks" adds 2 × 604800 = 1209600 seconds. Days and weeks are marked as having no time,
    // though the moment still carries the clock time of `now`.
    return When { stripConnector(groups->at(1)), now.addSecs(seconds * count), unit == u'm' || unit == u'h' };
}

std::optional<TimePhrase> trailingTime(const QString &line)
{
    if (const std::optional<QStringList> groups = matchGroups(namedTimePattern(), line)) {
        // Noon and midnight leave no doubt about the half of the day, so halfFixed is true and
        // resolveDue will not move them.
        const bool midnight = groups->at(2).toLower() == u"midnight";
        return TimePhrase { stripConnector(groups->at(1)), midnight ? 0 : 12, 0, true };
    }
    const std::optional<QStringList> groups = matchGroups(clockTimePattern(), line);
    if (!groups)
        return std::nullopt;
    const QString &connector = groups->at(2);
    const QString &minutes = groups->at(4);
    const QString meridiem = groups->at(5).toLower().remove(u'.');
    // A bare number is not a time: "buy eggs 12" keeps its 12, while "call at 5", "call 5:30" and
    // "call 5pm" all pass.
    if (connector.isEmpty() && minutes.isEmpty() && meridiem.isEmpty())
        return std::nullopt;
    int hour = todoNumberValue(groups->at(3));
    const int minute = minutes.isEmpty() ? 0 : todoNumberValue(minutes);
    if (hour > 24 || minute > 59)
        return std::nullopt;
    // 5 pm becomes 17 and 12 am becomes 0; 12 pm is already right and stays 12.
    if (meridiem == u"pm" && hour < 12)
        hour += 12;
    else if (meridiem == u"am" && hour == 12)
        hour = 0;
    if (hour == 24)
        hour = 0;
    return TimePhrase { stripConnector(groups->at(1)), hour, minute, !meridiem.isEmpty() };
}

// The keys are lower case, so callers lower the word first. A word in dayPattern needs an entry
// here too, or it is not taken as a day.
std::optional<DayWord> dayWord(const QString &word)
{
    static const QHash<QString, DayWord> words {
        { u"today"_s, { DayWord::Kind::today, 0 } },
        { u"tonight"_s, { DayWord::Kind::tonight, 0 } },
        { u"tomorrow"_s, { DayWord::Kind::tomorrow, 0 } },
        { u"tmrw"_s, { DayWord::Kind::tomorrow, 0 } },
        { u"tmr"_s, { DayWord::Kind::tomorrow, 0 } },
        { u"sun"_s, { DayWord::Kind::weekday, 1 } },
        { u"sunday"_s, { DayWord::Kind::weekday, 1 } },
        { u"mon"_s, { DayWord::Kind::weekday, 2 } },
        { u"monday"_s, { DayWord::Kind::weekday, 2 } },
        { u"tue"_s, { DayWord::Kind::weekday, 3 } },
        { u"tues"_s, { DayWord::Kind::weekday, 3 } },
        { u"tuesday"_s, { DayWord::Kind::weekday, 3 } },
        { u"wed"_s, { DayWord::Kind::weekday, 4 } },
        { u"weds"_s, { DayWord::Kind::weekday, 4 } },
        { u"wednesday"_s, { DayWord::Kind::weekday, 4 } },
        { u"thu"_s, { DayWord::Kind::weekday, 5 } },
        { u"thur"_s, { DayWord::Kind::weekday, 5 } },
        { u"thurs"_s, { DayWord::Kind::weekday, 5 } },
        { u"thursday"_s, { DayWord::Kind::weekday, 5 } },
        { u"fri"_s, { DayWord::Kind::weekday, 6 } },
        { u"friday"_s, { DayWord::Kind::weekday, 6 } },
        { u"sat"_s, { DayWord::Kind::weekday, 7 } },
        { u"saturday"_s, { DayWord::Kind::weekday, 7 } },
    };
    const auto found = words.constFind(word);
    if (found == words.cend())
        return std::nullopt;
    return *found;
}

// Settles the hour first, then the date, then joins them in the zone. An hour without am or pm is
// read according to the day: evening for tonight, afternoon for 1 to 6 on another named day, and
// the nearest sensible reading when no day is given.
std::optional<Due> resolveDue(
    const std::optional<DayWord> &day, const std::optional<TimePhrase> &time, const QDateTime &now, const QTimeZone &zone)
{
    const QDate today = todoDayIn(now, zone);
    if (!today.isValid())
        return std::nullopt;
    const bool tonight = day && day->kind == DayWord::Kind::tonight;
    std::optional<int> hour;
    int minute = 0;
    if (time) {
        hour = time->hour;
        minute = time->minute;
    }
    if (tonight) {
        // Tonight alone means 20:00, and "tonight at 9" becomes 21:00.
        if (!time)
            hour = 20;
        else if (!time->halfFixed && *hour <= 11)
            *hour += 12;
    } else if (day) {
        // "friday at 3" becomes 15:00, while "friday at 9" stays in the morning.
        if (time && !time->halfFixed && *hour >= 1 && *hour <= 6)
            *hour += 12;
    } else if (time && !time->halfFixed && *hour <= 11) {
        // The nearest sensible hour: the earliest of the four readings still ahead, waking hours first.
        std::optional<QDateTime> best;
        bool bestPreferred = false;
        for (int offset = 0; offset <= 1; ++offset) {
            for (const int h : { *hour, *hour + 12 }) {
                const std::optional<QDateTime> at = wallTime(today.addDays(offset), QTime(h, minute), zone);
                if (!at || *at <= now)
                    continue;
                const bool preferred = h >= 7 && h <= 22;
                // A waking hour beats an earlier one outside 7 to 22. At 23:00, "at 2" could be
                // 02:00 or 14:00 tomorrow, and 14:00 wins; at 10:00, "at 9" gives 21:00 today, the
                // earlier of two waking readings.
                if (!best || (preferred && !bestPreferred) || (preferred == bestPreferred && *at < *best)) {
                    best = at;
                    bestPreferred = preferred;
                }
            }
        }
        if (best)
            return Due { *best, true };
        if (*hour >= 1 && *hour <= 6)
            *hour += 12;
    }

    QDate date = today;
    if (day) {
        switch (day->kind) {
        case DayWord::Kind::today:
        case DayWord::Kind::tonight:
            break;
        case DayWord::Kind::tomorrow:
            date = today.addDays(1);
            break;
        case DayWord::Kind::weekday: {
            // Adding 7 before the remainder keeps it from going negative: from Wednesday (4) to
            // Monday (2) is (2 - 4 + 7) % 7 = 5 days.
            int ahead = ((day->weekday - todoSundayWeekday(today)) + 7) % 7;
            if (ahead == 0) {
                const std::optional<QDateTime> at
                    = hour ? wallTime(today, QTime(*hour, minute), zone) : std::optional<QDateTime>();
                // Today's own weekday means today only if its time is still ahead. On a Friday at
                // 10:00, "friday 11am" is today, but "friday 9am" and plain "friday" are a week
                // away.
                if (!hour || !at || *at <= now)
                    ahead = 7;
            }
            date = today.addDays(ahead);
            break;
        }
        }
    }
    if (!date.isValid())
        return std::nullopt;
    if (!hour) {
        const std::optional<QDateTime> start = todoStartOfDay(date, zone);
        if (!start)
            return std::nullopt;
        return Due { *start, false };
    }
    std::optional<QDateTime> at = wallTime(date, QTime(*hour, minute), zone);
    if (!at)
        return std::nullopt;
    // Without a day, a time already past moves to tomorrow: "9am" typed at 10:00. A named day is
    // kept even if its time has passed.
    if (!day && *at <= now)
        at = wallTime(date.addDays(1), QTime(*hour, minute), zone);
    if (!at)
        return std::nullopt;
    return Due { *at, true };
}

// Cuts closing punctuation, then at most one connector word. Callers apply it again to what is
// left, so "gym - due" gives "gym -" and then "gym".
QString stripConnector(const QString &text)
{
    QString stripped = trimmedWhite(text);
    static const QString endings = u",-\u2013\u2014:;"_s;
    while (!stripped.isEmpty() && endings.contains(stripped.back()))
        stripped = trimmedWhite(stripped.chopped(1));
    const QString lowered = stripped.toLower();
    // The leading space makes the match a whole word, so "salon" does not lose its "on". The
    // comparison uses the lowered copy, but the cut is made in the original to keep its capitals.
    for (const QLatin1StringView word : { " on"_L1, " at"_L1, " by"_L1, " before"_L1, " this"_L1, " next"_L1, " due"_L1 }) {
        if (lowered.endsWith(word))
            return trimmedWhite(stripped.chopped(word.size()));
    }
    return stripped;
}

std::optional<QStringList> matchGroups(const QRegularExpression &pattern, const QString &text)
{
    if (!pattern.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList groups;
    // captureCount leaves out group 0, the whole match, hence the <=. An optional group that took
    // no part is an empty string, so the indexes callers use stay fixed.
    for (int i = 0; i <= pattern.captureCount(); ++i)
        groups.append(match.captured(i));
    return groups;
}

// Finds the instant at which clocks in the zone show this date and time. A time that occurs twice
// gives the earlier instant, a skipped one the moment of the change, and an invalid date, time or
// zone nothing.
std::optional<QDateTime> wallTime(const QDate &date, const QTime &time, const QTimeZone &zone)
{
    if (!date.isValid() || !time.isValid() || !zone.isValid())
        return std::nullopt;
    // The wall time read as if it were UTC; a real instant is that minus the offset in force then.
    const qint64 wall = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    constexpr qint64 window = qint64(2) * 86400 * 1000;
    const auto offsetAt = [&zone](qint64 utc) {
        return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utc, Qt::UTC));
    };
    struct Change {
        qint64 at;
        int before;
        int after;
    };
    QList<Change> changes;
    // The offset at the window's start, plus the one after each change inside it, covers every
    // offset that could apply to this wall time.
    QList<int> offsets { offsetAt(wall - window) };
    if (zone.hasTransitions()) {
        const QTimeZone::OffsetDataList transitions = zone.transitions(
            QDateTime::fromMSecsSinceEpoch(wall - window, Qt::UTC), QDateTime::fromMSecsSinceEpoch(wall + window, Qt::UTC));
        for (const QTimeZone::OffsetData &transition : transitions) {
            const qint64 at = transition.atUtc.toMSecsSinceEpoch();
            changes.append({ at, offsetAt(at - 1), transition.offsetFromUtc });
            offsets.append(transition.offsetFromUtc);
        }
    }
    std::optional<qint64> first;
    for (const int offset : std::as_const(offsets)) {
        const qint64 instant = wall - qint64(offset) * 1000;
        // An offset counts only if it is in force at the instant it leads to. For 01:30 in New
        // York when clocks go back, -4 h gives 05:30 UTC and -5 h gives 06:30; both hold, and
        // 05:30 is kept.
        if (offsetAt(instant) == offset && (!first || instant < *first))
            first = instant;
    }
    if (!first) {
        // Skipped by a clock change forward: the first moment after the gap.
        for (const Change &change : std::as_const(changes)) {
            // The gap runs from the change read with the old offset to the change read with the
            // new one. For a change at 07:00 UTC from -5 h to -4 h it is 02:00 to 03:00, so 02:30
            // becomes 03:00.
            if (change.after > change.before && change.at + qint64(change.before) * 1000 <= wall
                && wall < change.at + qint64(change.after) * 1000)
                first = change.at;
        }
    }
    if (!first)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*first, zone);
}

} // namespace TodoLogic
