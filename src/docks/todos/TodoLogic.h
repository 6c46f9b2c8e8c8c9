// The to-do list's text rules: the one normalisation, due phrases at the end of a note's first line,
// the due label, capture phrasing, questions, limits, titles and source links. Pure functions of
// their arguments (the clock, the user's time zone and locale are passed in); the patterns and word
// lists are built once and shared, so any thread may call them.
#pragma once

#include "context/screen/ServiceMentions.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimeZone>

#include <optional>

namespace TodoLogic {

/// The limits of one note and of the list.
inline constexpr int maxWords = 200;
inline constexpr int maxCharacters = 1400;
inline constexpr int maxNotes = 100;
/// The word counter shows from this many words on.
inline constexpr int wordHintFrom = 160;
/// Title lengths: rows and tool results, and one-line confirmations.
inline constexpr int titleLength = 120;
inline constexpr int shortTitleLength = 60;

/// A due phrase found: the note text without it, and when it is due.
struct When {
    QString text;
    QDateTime dueAt;
    bool hasTime = false;
    friend bool operator==(const When &, const When &) = default;
};

/// A time at the end of a line: what precedes it, the hour (0–23) and minute, and whether the
/// phrase fixed the half of the day (am/pm, noon, midday, midnight).
struct TimePhrase {
    QString rest;
    int hour = 0;
    int minute = 0;
    bool halfFixed = false;
    friend bool operator==(const TimePhrase &, const TimePhrase &) = default;
};

/// A day word: today, tonight, tomorrow, or a weekday (1 = Sunday … 7 = Saturday).
struct DayWord {
    enum class Kind { today, tonight, tomorrow, weekday };
    Kind kind = Kind::today;
    int weekday = 0;
    friend bool operator==(const DayWord &, const DayWord &) = default;
};

/// A resolved due moment.
struct Due {
    QDateTime at;
    bool hasTime = false;
    friend bool operator==(const Due &, const Due &) = default;
};

/// Spaces and tabs of every kind (not line breaks).
[[nodiscard]] bool isWhite(QChar c);
/// The text without spaces and tabs at either end; line breaks stay.
[[nodiscard]] QString trimmedWhite(const QString &text);

/// Line endings as line feeds, control and format characters gone (tab and line feed stay), at
/// most one empty line in a row, white space trimmed at both ends.
[[nodiscard]] QString normalizedText(const QString &text);

/// The due phrase at the end of the first line, resolved against `now` in `zone`; none when there
/// is none (or nothing but the phrase is on the line). Later lines come back unchanged.
[[nodiscard]] std::optional<When> parse(const QString &text, const QDateTime &now, const QTimeZone &zone);

/// The first letter upper-cased unless the first word already holds a capital ("iPhone").
[[nodiscard]] QString sentenceCase(const QString &text);

/// The short label of a due date: "Today", "Tomorrow 3:00 PM", "Fri", "Jan 5 9:30 AM".
[[nodiscard]] QString dueLabel(
    const QDateTime &due, bool hasTime, const QDateTime &now, const QTimeZone &zone, const QLocale &locale);

// The steps of parse.
[[nodiscard]] std::optional<When> trailingDue(const QString &line, const QDateTime &now, const QTimeZone &zone);
[[nodiscard]] std::optional<When> relativeDue(const QString &line, const QDateTime &now);
[[nodiscard]] std::optional<TimePhrase> trailingTime(const QString &line);
[[nodiscard]] std::optional<DayWord> dayWord(const QString &word);
[[nodiscard]] std::optional<Due> resolveDue(const std::optional<DayWord> &day, const std::optional<TimePhrase> &time,
    const QDateTime &now, const QTimeZone &zone);
[[nodiscard]] QString stripConnector(const QString &text);
/// The capture groups of the first match (group 0 the whole match, a group that did not take part
/// empty); none without a match or for a pattern that does not compile.
[[nodiscard]] std::optional<QStringList> matchGroups(const QRegularExpression &pattern, const QString &text);

/// The wall-clock time `time` of `date` in `zone`: a time skipped by a clock change moves to the
/// first existing moment after the gap, a repeated one takes its first occurrence.
[[nodiscard]] std::optional<QDateTime> wallTime(const QDate &date, const QTime &time, const QTimeZone &zone);

/// The task of a capture request: courtesy and request phrasing stripped ("please remind me to
/// call mom." gives "Call mom"), or the normalised message unchanged when it had none.
[[nodiscard]] QString captureText(const QString &message);
/// Ends with "?" or its first word (runs of letters and digits) asks or asks to be shown.
[[nodiscard]] bool isQuestion(const QString &text);
/// The refusal of a text, or none when it may be stored; `noteCount` counts the whole list, and the
/// 100-note limit applies to a new note only.
[[nodiscard]] std::optional<QString> validate(const QString &text, qsizetype noteCount, bool isNew);
/// The counter under a growing note: words from 160 on, else characters past the limit.
[[nodiscard]] std::optional<QString> lengthHint(const QString &text);
/// Runs of characters that are neither white space nor line breaks.
[[nodiscard]] qsizetype wordCount(const QString &text);
/// The first line, cut to `maximum` characters with "…".
[[nodiscard]] QString title(const QString &text, qsizetype maximum);
/// The link a note may keep: http, https, obsidian, slack or notion, in its absolute form.
[[nodiscard]] std::optional<QString> sourceURL(const std::optional<QString> &text);
/// The number with the locale's digit grouping.
[[nodiscard]] QString groupedNumber(qint64 number, const QLocale &locale = QLocale());

/// What a capture files: the task text and the due its phrase gave.
struct Captured {
    QString text;
    std::optional<QDateTime> dueAt;
    bool hasTime = false;
    friend bool operator==(const Captured &, const Captured &) = default;
};
/// The one capture path of the panel, the tools and the dock: captureText, then parse.
[[nodiscard]] Captured capture(const QString &message, const QDateTime &now, const QTimeZone &zone);

} // namespace TodoLogic
