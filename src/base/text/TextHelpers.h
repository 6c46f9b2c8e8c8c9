// Text and date helpers shared across the application. All are pure and thread-safe.
#pragma once

#include <QDateTime>
#include <QString>

#include <QStringView>

#include <optional>

/// The text with white space and line breaks removed from both ends (every Unicode space
/// separator, line and paragraph separators, tab, line feed, vertical tab, form feed, carriage
/// return and next line); nothing when that leaves it empty. Inner white space stays.
[[nodiscard]] std::optional<QString> nonEmptyTrimmed(const QString &text);

/// The text with spaces and tabs removed from both ends; line breaks and inner white space stay.
[[nodiscard]] QString trimmedOfSpacesAndTabs(const QString &text);

/// The bytes read as UTF-8; empty when they are not valid UTF-8.
[[nodiscard]] std::optional<QString> decodeUtf8(const QByteArray &bytes);

/// Reads an internet date-time: "yyyy-MM-ddTHH:mm:ss", optional fractional seconds, and "Z" or a
/// "+hh:mm"/"-hh:mm" offset. The instant comes back in UTC with millisecond precision. Nothing for
/// any other form (no zone, no time, a space for the "T", surrounding white space) or an impossible
/// date or time.
[[nodiscard]] std::optional<QDateTime> parseISO8601Date(QStringView text);

/// Folds one common English ending of a lower-case term; the first rule that applies, lengths in
/// user-perceived characters: 6+ and "ing": drop it; 5+ and "ies": "y" in its place; 5+ and "ed":
/// drop it; 4+ and "s" but not "ss", "us" or "is": drop the "s". Otherwise the term is unchanged.
[[nodiscard]] QString stemTerm(const QString &term);
