// Reading the on-device model's one-line answer "kind|label|subject" into a refinement of the
// keyword suggestion, forgiving the ways a small model strays from the format.
#pragma once

#include "suggestions/DetectedIntent.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

/// @brief The parsed answer: a kind with a label, a focus or both; or no kind at all (a decline).
struct IntentRefinement {
    /// None when the model answered with a none word.
    std::optional<DetectedIntent::Kind> kind;
    /// The offer's wording: at most 56 characters (plus "…" when cut), its first character upper-case.
    std::optional<QString> label;
    /// What the screen is about: at most 120 characters (plus "…" when cut).
    std::optional<QString> focus;

    friend bool operator==(const IntentRefinement &, const IntentRefinement &) = default;
};

namespace IntentRefinementParser {

/// What the kind field names.
struct ParsedKind {
    enum class Tag { kind, none, unrecognised };
    Tag tag = Tag::unrecognised;
    DetectedIntent::Kind kind = DetectedIntent::Kind::error;
    friend bool operator==(const ParsedKind &, const ParsedKind &) = default;
};

/// The first line of the answer that parses; none when no line does.
[[nodiscard]] std::optional<IntentRefinement> parseRefinement(const QString &answer);
/// One line "kind|label|subject".
[[nodiscard]] std::optional<IntentRefinement> parseRefinementLine(const QString &line);
/// A leading field to drop: no letters at all, or a header word ("kind", "label", …).
[[nodiscard]] bool isHeaderToken(const QString &field);
/// The kind the field names; "form" is never accepted from the model.
[[nodiscard]] ParsedKind parseRefinedKind(const QString &field);
/// The field without a leading "<name>:" of one of `names`, trimmed of blanks.
[[nodiscard]] QString stripFieldKey(const QString &field, const QStringList &names);
/// The field cleaned of quotes and breaks, collapsed and trimmed, cut to `limit` characters; none
/// when it is empty or reads as a none word or a kind word.
[[nodiscard]] std::optional<QString> cleanRefinementField(const QString &field, int limit);
/// The text cut before its last space within `limit` characters, with "…" added; unchanged when short.
[[nodiscard]] QString truncateAtWord(const QString &text, int limit);

/// The letters of the text, lower-cased; every other character removed.
[[nodiscard]] QString lettersOf(const QString &text);
/// The text trimmed of spaces and tabs (not of line breaks).
[[nodiscard]] QString trimBlanks(const QString &text);
/// The number of user-perceived characters.
[[nodiscard]] int graphemeCount(const QString &text);
/// The first `count` user-perceived characters.
[[nodiscard]] QString graphemePrefix(const QString &text, int count);

} // namespace IntentRefinementParser
