// Content terms: the one measure of word overlap across memories, taste and the second brain.
#pragma once

#include <QSet>
#include <QString>

namespace BrainLogic {

/// The content terms of a text: canonical composition, lower case; every character other than a
/// letter, a number, "+" or "#" separates words; the memory stop words dropped; each word folded by
/// lightStem; terms of one character dropped. The empty text has no terms.
[[nodiscard]] QSet<QString> terms(const QString &text);

/// At most one English ending removed; the same rule as stemTerm.
[[nodiscard]] QString lightStem(const QString &word);

} // namespace BrainLogic
