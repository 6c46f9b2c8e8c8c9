// The in-memory search index of one long document: its passages, their meaning vectors and a
// full-text table over them.
#pragma once

#include "context/documents/AttachedDocument.h"
#include "context/documents/DocumentSearchLogic.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace SQLite {
class Database;
}

namespace DocumentSearchLogic {

/// A text's meaning vector: unit length, one dimension for every vector of a run; none when there is
/// no embedding or no known word in the text.
using Embedding = std::function<std::optional<QList<float>>(const QString &)>;

/// The embedding of a platform that has none: every text gives none, so search stays lexical.
[[nodiscard]] Embedding noEmbedding();

} // namespace DocumentSearchLogic

/// @brief The passages of one stored document with their vectors and a full-text table; immutable
/// once built, so it may be queried from several threads at once.
class DocumentIndex {
public:
    using Chunk = DocumentSearchLogic::Chunk;
    using Candidate = DocumentSearchLogic::Candidate;

    /// Passages whose standout reaches this join the candidates without a lexical match (ten at most).
    static constexpr double semanticAdditionStandout = 1.5;
    static constexpr qsizetype semanticAdditions = 10;
    /// Fewer passages with vectors than this give no standout scores.
    static constexpr qsizetype minimumVectors = 8;

    /// Never fails: a full-text table that cannot be built leaves lexical search empty.
    explicit DocumentIndex(const StoredDocument &stored,
        const DocumentSearchLogic::Embedding &embedding = DocumentSearchLogic::noEmbedding());
    ~DocumentIndex();
    DocumentIndex(const DocumentIndex &) = delete;
    DocumentIndex &operator=(const DocumentIndex &) = delete;

    /// The stored id and file name; pageCount is the number of stored pages.
    [[nodiscard]] const DocumentSearchLogic::DocumentInfo &info() const { return m_info; }
    [[nodiscard]] const QStringList &pages() const { return m_pages; }
    [[nodiscard]] const QList<DocumentSearchLogic::OutlineEntry> &outline() const { return m_outline; }
    /// In document order: index = ordinal.
    [[nodiscard]] const QList<Chunk> &chunks() const { return m_chunks; }
    /// One per passage; none where the passage has no known word.
    [[nodiscard]] const QList<std::optional<QList<float>>> &vectors() const { return m_vectors; }
    [[nodiscard]] bool hasFullText() const { return m_db != nullptr; }

    /// Lexical hits and standout passages, each passage once, in no particular order.
    [[nodiscard]] QList<Candidate> candidates(const QString &query, int limit) const;
    /// (ordinal, −bm25) pairs, best first; nothing without usable query words or a table.
    [[nodiscard]] QList<std::pair<int, double>> lexicalHits(const QString &query, int limit) const;
    /// One score per passage: its z-score of similarity to the query among the passages with vectors.
    [[nodiscard]] QList<std::optional<double>> standoutScores(const QString &query) const;

private:
    void buildFullText();

    DocumentSearchLogic::DocumentInfo m_info;
    QStringList m_pages;
    QList<DocumentSearchLogic::OutlineEntry> m_outline;
    QList<Chunk> m_chunks;
    QList<std::optional<QList<float>>> m_vectors;
    DocumentSearchLogic::Embedding m_embedding;
    std::unique_ptr<SQLite::Database> m_db;
};
