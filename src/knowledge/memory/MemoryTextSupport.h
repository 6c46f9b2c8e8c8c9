// Unicode helpers the memory rules share (not part of the memory store's interface).
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>

#include <unicode/regex.h>

namespace MemoryTextSupport {

/// An ICU pattern compiled once (null when it does not compile); `flags` are UREGEX_* bits.
[[nodiscard]] std::shared_ptr<const icu::RegexPattern> compilePattern(const QString &expression, unsigned flags = 0);
/// Every match replaced by the empty text; the text unchanged when the pattern is null or fails.
[[nodiscard]] QString removeMatches(const icu::RegexPattern *pattern, const QString &text);
/// Whether the pattern finds a match anywhere in the text.
[[nodiscard]] bool findsMatch(const icu::RegexPattern *pattern, const QString &text);
/// The first capture group of a match found anywhere in the text; none without a match.
[[nodiscard]] std::optional<QString> firstGroup(const icu::RegexPattern *pattern, const QString &text);
/// Every match replaced by the template (ICU "$1" syntax).
[[nodiscard]] QString replaceMatches(const icu::RegexPattern *pattern, const QString &text, const QString &replacement);

/// Canonical composition (NFC), then full lower case with the root locale.
[[nodiscard]] QString composedLower(const QString &text);
/// Canonical composition only.
[[nodiscard]] QString composed(const QString &text);
/// Full lower case with the root locale.
[[nodiscard]] QString lower(const QString &text);
/// A character with the White_Space property.
[[nodiscard]] bool isWhiteSpace(char32_t c);
/// A letter (Alphabetic) or any number.
[[nodiscard]] bool isLetterOrNumber(char32_t c);
/// A letter, a number, "+" or "#".
[[nodiscard]] bool isWordCharacter(char32_t c);
/// The text split at White_Space characters, empty pieces dropped.
[[nodiscard]] QStringList splitOnWhitespace(const QString &text);
/// The text split at line breaks (LF, VT, FF, CR, NEL, LS, PS), empty pieces dropped.
[[nodiscard]] QStringList splitOnNewlines(const QString &text);
/// Trimmed of White_Space characters at both ends.
[[nodiscard]] QString trimmedWhite(const QString &text);
/// `text` without the leading and trailing code points `trims` accepts.
[[nodiscard]] QString trimmedWhere(const QString &text, bool (*trims)(char32_t));
/// User-perceived characters.
[[nodiscard]] qsizetype length(const QString &text);
/// The first `n` user-perceived characters.
[[nodiscard]] QString prefix(const QString &text, qsizetype n);
/// The last `n` user-perceived characters.
[[nodiscard]] QString suffix(const QString &text, qsizetype n);
/// Lower-case hexadecimal of the first `bytes` bytes of the SHA-256 digest of the UTF-8 text.
[[nodiscard]] QString sha256Hex(const QByteArray &data, int bytes = 32);

} // namespace MemoryTextSupport
