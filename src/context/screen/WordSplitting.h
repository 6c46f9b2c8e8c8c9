// The words of a text as every feature compares them: maximal runs of letters and numbers.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <limits>

/// The pieces of `text` between separators. A user-perceived character belongs to a word when its
/// first code point is alphabetic or has a numeric type; everything else separates. After
/// `maxSplits` splits the last piece is the rest of the text, separators included. With
/// `omittingEmpty` the empty pieces (around adjacent, leading or trailing separators) are dropped.
[[nodiscard]] QStringList splitIntoWords(
    const QString &text, qsizetype maxSplits = std::numeric_limits<qsizetype>::max(), bool omittingEmpty = true);
