// The English word-vector table read from a static embedding: a safetensors file holding one 2-D
// F32 matrix (one row per vocabulary piece) and the WordPiece vocabulary of its tokenizer.json.
#pragma once

#include "vault/WordEmbedding.h"

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>

#include <memory>
#include <optional>
#include <vector>

/// @brief A word's vector is the mean of the rows of its WordPiece pieces; a word with a piece the
/// vocabulary lacks has none.
class WordVectorTable : public WordEmbedding {
public:
    static constexpr qint64 largestHeader = 1 << 20;

    /// The table of the two files' bytes; none (logged) when either does not hold what it must: a
    /// header of at most 1 MiB naming one 2-D F32 tensor whose shape × 4 is the data length, and a
    /// WordPiece vocabulary whose ids are all below the row count.
    [[nodiscard]] static std::shared_ptr<const WordVectorTable> fromBytes(const QByteArray &safetensors,
        const QByteArray &tokenizerJson, int tableID);
    /// The same from two files.
    [[nodiscard]] static std::shared_ptr<const WordVectorTable> fromFiles(const QString &safetensorsPath,
        const QString &tokenizerPath, int tableID);

    [[nodiscard]] int dimension() const override { return m_dimension; }
    [[nodiscard]] std::optional<std::vector<double>> vector(const QString &word) const override;
    [[nodiscard]] int tableID() const override { return m_tableID; }

    /// The WordPiece pieces of a word, longest match first; none when a piece is unknown.
    [[nodiscard]] std::optional<std::vector<int>> pieces(const QString &word) const;

private:
    WordVectorTable() = default;

    int m_dimension = 0;
    qint64 m_rows = 0;
    int m_tableID = 0;
    std::vector<float> m_matrix;
    QHash<QString, int> m_vocabulary;
    QString m_prefix;
    int m_longestWord = 100;
};
