/*
 * Searches the passages of one document in two ways and merges the results. The constructor cuts
 * the pages into chunks, asks for a vector for each and fills an in-memory SQLite FTS5 table.
 * candidates() takes the word matches from lexicalHits() first, then adds passages that
 * standoutScores() rates as unusually close to the query. One number ties it together: a chunk's
 * position also indexes the vectors and scores and is stored as the ordinal in the table.
 */
#include "context/documents/DocumentIndex.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace DocumentSearchLogic {

Embedding noEmbedding()
{
    return [](const QString &) -> std::optional<QList<float>> { return std::nullopt; };
}

} // namespace DocumentSearchLogic

DocumentIndex::DocumentIndex(const StoredDocument &stored, const DocumentSearchLogic::Embedding &embedding)
    : m_info { stored.id, stored.filename, int(stored.pages.size()) }
    , m_pages(stored.pages)
    , m_outline(stored.outline)
    , m_chunks(DocumentSearchLogic::chunks(stored.pages))
    , m_embedding(embedding ? embedding : DocumentSearchLogic::noEmbedding())
{
    m_vectors.reserve(m_chunks.size());
    // A passage without a vector still gets an entry, so m_vectors[i] belongs to m_chunks[i]. This
    // is done in the body because m_embedding is declared, and so initialized, after m_vectors.
    for (const Chunk &chunk : std::as_const(m_chunks))
        m_vectors.append(m_embedding(chunk.text));
    buildFullText();
}

// Defined here because the header only declares SQLite::Database, and unique_ptr needs the
// complete type to delete it.
DocumentIndex::~DocumentIndex() = default;

void DocumentIndex::buildFullText()
{
    try {
        // m_db is set only once the table exists, so hasFullText() stays false if SQLite lacks
        // FTS5. FULLMUTEX serializes the connection, which querying threads share.
        auto db = std::make_unique<SQLite::Database>(
            ":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
        // Stemming lets "running" match "run", and "café" matches "cafe"; ordinal is stored but
        // not searched.
        db->exec("CREATE VIRTUAL TABLE chunks USING fts5(text, ordinal UNINDEXED, "
                 "tokenize='porter unicode61 remove_diacritics 2');");
        m_db = std::move(db);
    } catch (const SQLite::Exception &) {
        return;
    }
    try {
        m_db->exec("BEGIN;");
        // Insert errors end here, so COMMIT still runs and keeps the rows already added.
        try {
            SQLite::Statement insert(*m_db, "INSERT INTO chunks (text, ordinal) VALUES (?, ?);");
            for (const Chunk &chunk : std::as_const(m_chunks)) {
                try {
                    insert.bind(1, chunk.text.toStdString());
                    insert.bind(2, int64_t(chunk.ordinal));
                    insert.exec();
                } catch (const SQLite::Exception &) {
                    // A passage that cannot be inserted is only missing from lexical search.
                }
                insert.reset();
                insert.clearBindings();
            }
        } catch (const SQLite::Exception &) {
            // Without the insert statement the table stays empty.
        }
        m_db->exec("COMMIT;");
    } catch (const SQLite::Exception &) {
    }
}

QList<std::pair<int, double>> DocumentIndex::lexicalHits(const QString &query, int limit) const
{
    QList<std::pair<int, double>> hits;
    if (!m_db)
        return hits;
    const std::optional<QString> expression = DocumentSearchLogic::searchExpression(query);
    if (!expression)
        return hits;
    std::optional<SQLite::Statement> select;
    try {
        select.emplace(
            *m_db, "SELECT ordinal, bm25(chunks) FROM chunks WHERE chunks MATCH ? ORDER BY bm25(chunks) LIMIT ?;");
        select->bind(1, expression->toStdString());
        select->bind(2, int64_t(limit));
    } catch (const SQLite::Exception &) {
        return hits;
    }
    try {
        // bm25() gives lower numbers for better matches, so ascending order puts the best first;
        // the sign is turned so that -3.2 becomes 3.2 and higher is better.
        while (select->executeStep())
            hits.append({ int(select->getColumn(0).getInt64()), -select->getColumn(1).getDouble() });
    } catch (const SQLite::Exception &) {
        // An error while stepping ends the list.
    }
    return hits;
}

QList<std::optional<double>> DocumentIndex::standoutScores(const QString &query) const
{
    QList<std::optional<double>> scores(m_chunks.size());
    const std::optional<QList<float>> queryVector = m_embedding(query);
    if (!queryVector)
        return scores;
    QList<std::optional<double>> similarities(m_chunks.size());
    QList<double> values;
    for (qsizetype i = 0; i < m_vectors.size(); ++i) {
        const std::optional<QList<float>> &vector = m_vectors[i];
        if (!vector)
            continue;
        double similarity = 0;
        // For unit vectors the dot product is the cosine. A vector of another length scores 0 and
        // still counts in the mean.
        if (vector->size() == queryVector->size() && !vector->isEmpty()) {
            float dot = 0;
            for (qsizetype k = 0; k < vector->size(); ++k)
                dot += (*vector)[k] * (*queryVector)[k];
            similarity = double(dot);
        }
        similarities[i] = similarity;
        values.append(similarity);
    }
    if (values.size() < minimumVectors)
        return scores;
    double sum = 0;
    for (const double value : std::as_const(values))
        sum += value;
    const double mean = sum / double(values.size());
    double squares = 0;
    for (const double value : std::as_const(values))
        squares += (value - mean) * (value - mean);
    const double deviation = std::sqrt(squares / double(values.size()));
    // Dividing by a tiny deviation would turn noise into large scores; written this way, the test
    // also stops a NaN.
    if (!(deviation > 0.0001))
        return scores;
    for (qsizetype i = 0; i < similarities.size(); ++i) {
        // With mean 0.30 and deviation 0.10, a similarity of 0.50 gives 2.0, above the 1.5
        // candidates() asks for.
        if (similarities[i])
            scores[i] = (*similarities[i] - mean) / deviation;
    }
    return scores;
}

QList<DocumentIndex::Candidate> DocumentIndex::candidates(const QString &query, int limit) const
{
    const QList<std::optional<double>> standout = standoutScores(query);
    QList<Candidate> result;
    QList<bool> taken(m_chunks.size(), false);
    // limit bounds the word matches only: with 20, up to 30 candidates can come back.
    for (const auto &[ordinal, score] : lexicalHits(query, limit)) {
        if (ordinal < 0 || ordinal >= m_chunks.size() || taken[ordinal])
            continue;
        taken[ordinal] = true;
        result.append(Candidate { m_info.id, m_chunks[ordinal], score, standout[ordinal] });
    }
    QList<int> semantic;
    for (int i = 0; i < int(m_chunks.size()); ++i) {
        if (!taken[i] && standout[i] && *standout[i] >= semanticAdditionStandout)
            semantic.append(i);
    }
    // The stable sort keeps passages with equal scores in document order.
    std::stable_sort(semantic.begin(), semantic.end(), [&](int a, int b) { return *standout[a] > *standout[b]; });
    for (qsizetype k = 0; k < semantic.size() && k < semanticAdditions; ++k)
        result.append(Candidate { m_info.id, m_chunks[semantic[k]], 0, standout[semantic[k]] });
    return result;
}
