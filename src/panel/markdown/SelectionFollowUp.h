// Follow-ups on text selected in an answer: "Explain this" sends a request quoting the passage at once,
// "Ask a follow-up about this…" puts a quoting prefix into the composer.
#pragma once

#include <QString>

#include <optional>

namespace SelectionFollowUp {

inline constexpr qsizetype quoteLimit = 300;

/// The selection trimmed, made one line and cut to 300 user-perceived characters plus "…"; nothing
/// when empty.
std::optional<QString> cleanedSelection(const QString &selection);
/// The request of "Explain this": `Explain this part of your previous response: "S"`.
QString explainQuery(const QString &cleaned);
/// The composer text of "Ask a follow-up about this…": `Regarding "S": `.
QString askQuery(const QString &cleaned);
/// Whether the selection menu offers the two entries (the selection is not only blanks).
bool offersFollowUps(const QString &selection);

} // namespace SelectionFollowUp
