// The pure rules of long-document search: pseudo-pages of plain text, passages of pages, the query
// terms and match expression, and the candidate record with its score.
#pragma once

#include "context/documents/AttachedDocument.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QStringView>

#include <optional>

namespace DocumentSearchLogic {

/// The pseudo-page length of text and Word documents, in user-perceived characters.
inline constexpr qsizetype pageLength = 3000;
/// The longest passage and the longest passage gathered from several lines.
inline constexpr qsizetype maxChunkLength = 1800;
inline constexpr qsizetype gatherLength = 1200;

/// One passage of a document.
struct Chunk {
    /// 0-based position in the document's passage list; unique and consecutive.
    int ordinal = 0;
    /// 1-based page the passage comes from.
    int page = 1;
    /// Trimmed, never empty, at most maxChunkLength characters.
    QString text;
    friend bool operator==(const Chunk &, const Chunk &) = default;
};

/// A passage found for a query.
struct Candidate {
    QString documentID;
    Chunk chunk;
    /// The negated bm25 score (larger is better); 0 for a passage found only through its meaning.
    double lexical = 0;
    /// The passage's semantic z-score within its document; none when it cannot be computed.
    std::optional<double> standout;
    friend bool operator==(const Candidate &, const Candidate &) = default;
};

/// lexical + 1.2 × max(standout, 0); an absent standout adds 0.
[[nodiscard]] double score(const Candidate &candidate);

/// Pages of at most pageLength characters, cut at the last newline (else space) of each window and
/// continuing after the newlines and spaces that follow the cut. Empty text gives no pages.
[[nodiscard]] QStringList pages(const QString &fromText);

/// The passages of the pages, in document order; passages never span pages.
[[nodiscard]] QList<Chunk> chunks(const QStringList &pages);

/// A line cut into pieces of at most maxLength characters, before the last space of each window.
[[nodiscard]] QStringList splitLine(const QString &line, qsizetype maxLength);

/// The distinct lower-cased words of a query of two or more characters that are not stop words, in
/// order of first appearance ("-", "_" and "/" stay inside words). The rules of the vault recall.
[[nodiscard]] QStringList queryTerms(const QString &query);

/// The full-text match expression: every term with double quotes removed, wrapped in double quotes,
/// joined by " OR "; none when the query has no terms.
[[nodiscard]] std::optional<QString> searchExpression(const QString &query);

/// The UTF-16 offset just past the first `n` user-perceived characters; reads only as far into the
/// text as it needs.
[[nodiscard]] qsizetype prefixOffset(QStringView text, qsizetype n);

/// The selection rules of the passages added to each message.
inline constexpr double standoutAdmission = 2.0;
inline constexpr double thresholdShare = 0.45;
inline constexpr qsizetype passagesPerMessage = 5;
inline constexpr qsizetype passageCharacters = 10000;
inline constexpr qsizetype openingCharacters = 4000;
inline constexpr qsizetype outlineLines = 40;

/// One suffix rule at most: "-ing", "-ies" → "y", "-ed", a plural "-s".
[[nodiscard]] QString stem(const QString &word);
/// The lower-cased runs of letters, digits, "-" and "_" of a passage.
[[nodiscard]] QStringList words(const QString &text);
/// The candidates worth adding to a message, best first: those sharing min(terms, 2) stems with the
/// terms (or standing out by 2.0), above 0.45 × the best score, five and 10,000 characters at most.
[[nodiscard]] QList<Candidate> select(const QList<Candidate> &candidates, const QStringList &terms);
/// The passages from the first on while their total stays within openingCharacters; the first
/// always.
[[nodiscard]] QList<Chunk> openingChunks(const QList<Chunk> &chunks);

/// What a newly attached document shows besides its matching passages.
struct Extras {
    QList<OutlineEntry> outline;
    QList<Chunk> opening;
};

/// The excerpt block of a message; none when no document has anything to show.
[[nodiscard]] std::optional<QString> excerptBlock(
    const QList<Candidate> &selected, const QList<DocumentInfo> &documents, const QHash<QString, Extras> &extras);

} // namespace DocumentSearchLogic
