// The model-independent prompt-size measure in which every prompt budget is counted.
#pragma once

#include <QString>
#include <QStringView>

/// The estimated token count of a text: the larger of its user-perceived characters divided by 4
/// (rounded up) and its number of words (maximal runs of non-white-space characters).
[[nodiscard]] qsizetype estimatedTokenCount(QStringView text);

/// A prefix of the text that fits the budget: the whole text when its estimate is within it; empty
/// for a budget of 0 or below; otherwise the first 4 × budget characters, cut further back to the
/// last bare line feed when what precedes it still estimates at least budget / 2. Nothing is
/// appended to mark the cut.
[[nodiscard]] QString truncateToTokenBudget(const QString &text, qsizetype budget);
