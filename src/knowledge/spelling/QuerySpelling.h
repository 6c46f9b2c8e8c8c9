// Respelling search queries towards known names, and the recall query of a turn. Pure; safe on any
// thread. The replacement record itself sits with the turn context that stores it.
#pragma once

#include "conversation/TurnContext.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

namespace QuerySpelling {

/// A query with its respelled words replaced.
struct Correction {
    QString original;
    QString corrected;
    /// In query order; never empty.
    QList<Replacement> replacements;
    friend bool operator==(const Correction &, const Correction &) = default;
};

/// A word's place in the text (UTF-16 offsets).
struct WordRange {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const WordRange &, const WordRange &) = default;
};

/// Runs of letters and numbers, with ".", "_" or "-" allowed between two of them.
[[nodiscard]] QList<WordRange> words(const QString &text);
/// The lower-cased words that might need respelling: 4 or more characters, no number, not followed
/// by ":", and not known.
[[nodiscard]] QSet<QString> corrections(const QString &query, const QSet<QString> &known);
/// The query with its unknown, misspelt words replaced by the closest known word; none without a
/// replacement.
[[nodiscard]] std::optional<Correction> correct(
    const QString &query, const QSet<QString> &known, const QSet<QString> &correctlySpelled);
/// The closest known word to a lower-case word within its edit budget; none when nothing is close.
[[nodiscard]] std::optional<QString> bestMatch(const QString &word, const QSet<QString> &known);
/// The weighted edit cost from the typed to the known word; none when it exceeds the budget.
[[nodiscard]] std::optional<double> editCost(const std::u32string &typed, const std::u32string &known, double budget);
/// Which of a–z, 0–9 and other bytes the word's UTF-8 holds.
[[nodiscard]] quint64 letterSignature(const QString &word);

/// Lower-case runs of letters, numbers, "'" and "/", with repeats, in order.
[[nodiscard]] QStringList queryTerms(const QString &text);
/// The words that carry meaning, in order, without repeats.
[[nodiscard]] QStringList significantTerms(const QStringList &terms, bool isWritingRequest);
/// At most 10 words of 4 or more characters that are not filler.
[[nodiscard]] QStringList contextTerms(const std::optional<QString> &text);
/// The text memory and vault recall search with.
[[nodiscard]] QString recallQuery(
    const QString &message, bool isWritingRequest, const std::optional<QString> &pageTitle);

} // namespace QuerySpelling
