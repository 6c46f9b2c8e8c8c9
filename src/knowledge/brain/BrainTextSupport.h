// Text helpers the second brain and the taste learner share (not part of their interfaces).
#pragma once

#include "knowledge/memory/MemoryTextSupport.h"

#include <QtCore/QString>

namespace BrainText {

/// A line break: LF, VT, FF, CR, NEL, LS or PS.
[[nodiscard]] inline bool isLineBreak(char32_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x85 || c == 0x2028 || c == 0x2029;
}

/// Trimmed of white space other than line breaks at both ends.
[[nodiscard]] QString trimSpaces(const QString &text);
/// Trimmed of white space and line breaks at both ends.
[[nodiscard]] inline QString trimAll(const QString &text)
{
    return MemoryTextSupport::trimmedWhite(text);
}
[[nodiscard]] inline qsizetype length(const QString &text)
{
    return MemoryTextSupport::length(text);
}
/// The text when it has at most `max` characters, else its first `max - 1`, trimmed of spaces,
/// followed by "…".
[[nodiscard]] QString cut(const QString &text, qsizetype max);
/// Whether the text holds a letter (the Alphabetic property).
[[nodiscard]] bool hasLetter(const QString &text);
/// The text split at every character that is not a letter, a number or one of `keep`.
[[nodiscard]] QStringList wordsKeeping(const QString &text, QStringView keep);
/// "n word" or "n words".
[[nodiscard]] QString counted(qsizetype n, const QString &word);

} // namespace BrainText
