// The tokenisation under memory comparison and content terms.
#pragma once

#include <QSet>
#include <QString>

namespace ContentTokens {

/// The token set of a text: canonical composition (NFC), full lower case; every user-perceived
/// character that is not a letter, a number, "+" or "#" is a separator; empty pieces and the 42
/// stop words (stopWords() and shortStopWords()) dropped. One-character tokens stay.
[[nodiscard]] QSet<QString> tokens(const QString &text);

/// The 30 longer stop words ("the", "and", "for", … "use", "uses").
[[nodiscard]] const QSet<QString> &stopWords();

/// The 12 short stop words ("a", "an", "i", "me", "my", "to", "of", "in", "on", "it", "is", "be").
[[nodiscard]] const QSet<QString> &shortStopWords();

} // namespace ContentTokens
