// User-perceived characters (extended grapheme clusters) of a text.
#pragma once

#include <QList>
#include <QStringView>

namespace Graphemes {

/// The number of user-perceived characters. Linear; an ASCII text is counted without a
/// boundary finder (only "\r\n" joins two code units there).
[[nodiscard]] qsizetype count(QStringView text);

/// The UTF-16 offset just past the first `n` user-perceived characters (the text's length when it
/// has fewer; 0 for n <= 0).
[[nodiscard]] qsizetype offsetAfter(QStringView text, qsizetype n);

/// Whether `offset` falls on a boundary between user-perceived characters (0 and the length do).
[[nodiscard]] bool isBoundary(QStringView text, qsizetype offset);

/// Whether the text ends with `suffix` as whole user-perceived characters (the suffix starts on a
/// character boundary).
[[nodiscard]] bool endsWith(QStringView text, QStringView suffix);

} // namespace Graphemes
