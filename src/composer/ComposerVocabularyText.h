// The text rules the composer's vocabularies share: whole-character runs of letters and digits,
// and trimming of spaces and tabs.
#pragma once

#include <QString>

namespace ComposerVocabularyText {
/// The scalar that starts at `index` (a lone surrogate stands for itself).
[[nodiscard]] char32_t scalarAt(const QString &text, qsizetype index);
/// Spaces and tabs: the space separators and the tab, no line breaks.
[[nodiscard]] bool isSpaceOrTab(QChar c);
[[nodiscard]] QString trimSpacesAndTabs(const QString &text);
/// The end of the run of letters and digits starting at `from`, walking whole characters: a
/// letter with combining marks counts as one letter.
[[nodiscard]] qsizetype endOfWord(const QString &text, qsizetype from);
/// The character before `index` is whitespace (spaces, tabs and line breaks).
[[nodiscard]] bool followsWhitespace(const QString &text, qsizetype index);
} // namespace ComposerVocabularyText
