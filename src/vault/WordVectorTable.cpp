/*
 * Builds a word-vector table from a safetensors matrix and a tokenizer's vocabulary, then looks
 * words up in it. fromBytes checks its input step by step and at the first mismatch logs the
 * reason and returns null, so a half-filled table does not get out. For a lookup, vector has
 * pieces split the word into row ids and averages those rows. It reads the rows without a bounds
 * check, relying on the ids having been compared with the row count during loading.
 */
#include "vault/WordVectorTable.h"

#include "vault/VaultLogging.h"

#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <bit>
#include <cstring>

using namespace Qt::StringLiterals;

namespace {

std::shared_ptr<const WordVectorTable> refuse(const char *why)
{
    qCWarning(lcVault, "The word-vector table was not loaded: %s.", why);
    return nullptr;
}

// JSON numbers arrive as doubles, so 3.0 gives 3 while 3.5 and -1 give none. The limit lies just
// below 2^53, up to which a double holds whole numbers exactly, and testing it first keeps the
// cast in range.
std::optional<qint64> wholeNumber(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    if (d < 0 || d > 9.0e15 || d != double(qint64(d)))
        return std::nullopt;
    return qint64(d);
}

} // namespace

std::shared_ptr<const WordVectorTable> WordVectorTable::fromBytes(const QByteArray &safetensors,
    const QByteArray &tokenizerJson, int tableID)
{
    if (safetensors.size() < 8)
        return refuse("the matrix file is too short");
    // The length is stored with its lowest byte first, so the loop runs from byte 7 down: bytes 10
    // 01 (hex) followed by six zeros give 0x0110, or 272.
    quint64 headerLength = 0;
    for (int i = 7; i >= 0; --i)
        headerLength = (headerLength << 8) | quint8(safetensors[i]);
    // Compared while still unsigned, so a huge length cannot turn negative in the cast below.
    if (headerLength > quint64(largestHeader) || headerLength > quint64(safetensors.size() - 8))
        return refuse("the matrix header is too large");
    const QJsonDocument header = QJsonDocument::fromJson(safetensors.mid(8, qsizetype(headerLength)));
    if (!header.isObject())
        return refuse("the matrix header is not a JSON object");
    QJsonObject tensor;
    int tensors = 0;
    const QJsonObject entries = header.object();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (it.key() == u"__metadata__"_s)
            continue;
        ++tensors;
        // Holds the last tensor seen, which is used only once the count has proved to be one.
        tensor = it.value().toObject();
    }
    if (tensors != 1 || tensor.value(u"dtype"_s).toString() != u"F32"_s)
        return refuse("the matrix file does not hold exactly one F32 tensor");
    const QJsonArray shape = tensor.value(u"shape"_s).toArray();
    const QJsonArray offsets = tensor.value(u"data_offsets"_s).toArray();
    if (shape.size() != 2 || offsets.size() != 2)
        return refuse("the tensor is not a 2-D matrix");
    const auto rows = wholeNumber(shape[0]);
    const auto columns = wholeNumber(shape[1]);
    const auto begin = wholeNumber(offsets[0]);
    const auto end = wholeNumber(offsets[1]);
    if (!rows || !columns || !begin || !end || *rows < 1 || *columns < 1 || *columns > 65536)
        return refuse("the tensor is not a 2-D matrix");
    const qint64 dataLength = qint64(safetensors.size()) - 8 - qint64(headerLength);
    // The division comes first so that the product cannot overflow. A matrix of 2 rows and 3
    // columns needs 24 bytes of data and the offsets 0 and 24.
    if (*rows > dataLength / 4 / *columns || *rows * *columns * 4 != dataLength || *begin != 0 || *end != dataLength)
        return refuse("the tensor's shape does not match its data");

    const QJsonObject tokenizer = QJsonDocument::fromJson(tokenizerJson).object();
    const QJsonObject model = tokenizer.value(u"model"_s).toObject();
    if (model.value(u"type"_s).toString() != u"WordPiece"_s)
        return refuse("the tokenizer is not a WordPiece tokenizer");
    const QJsonObject vocab = model.value(u"vocab"_s).toObject();
    if (vocab.isEmpty())
        return refuse("the tokenizer has no vocabulary");

    auto table = std::shared_ptr<WordVectorTable>(new WordVectorTable());
    for (auto it = vocab.begin(); it != vocab.end(); ++it) {
        const auto id = wholeNumber(it.value());
        // With 2 rows only the ids 0 and 1 pass; vector depends on this.
        if (!id || *id >= *rows)
            return refuse("a vocabulary id lies outside the matrix");
        table->m_vocabulary.insert(it.key(), int(*id));
    }
    table->m_prefix = model.value(u"continuing_subword_prefix"_s).toString(u"##"_s);
    table->m_longestWord = model.value(u"max_input_chars_per_word"_s).toInt(100);
    table->m_rows = *rows;
    table->m_dimension = int(*columns);
    table->m_tableID = tableID;
    table->m_matrix.resize(size_t(*rows * *columns));
    const char *data = safetensors.constData() + 8 + headerLength;
    for (size_t i = 0; i < table->m_matrix.size(); ++i) {
        const auto *b = reinterpret_cast<const unsigned char *>(data + 4 * i);
        // Putting the bytes together by hand gives the same value on any byte order and needs no
        // alignment: 00 00 80 3F becomes 0x3F800000, which is 1.0.
        const quint32 bits = quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
        table->m_matrix[i] = std::bit_cast<float>(bits);
    }
    return table;
}

std::shared_ptr<const WordVectorTable> WordVectorTable::fromFiles(const QString &safetensorsPath,
    const QString &tokenizerPath, int tableID)
{
    QFile matrix(safetensorsPath);
    QFile tokenizer(tokenizerPath);
    if (!matrix.open(QIODevice::ReadOnly) || !tokenizer.open(QIODevice::ReadOnly))
        return refuse("its files cannot be read");
    return fromBytes(matrix.readAll(), tokenizer.readAll(), tableID);
}

// Tries the longest remaining stretch first and shortens it from the end until the vocabulary
// knows it. With "play" and "##ing" known, "playing" gives those two ids. An earlier choice is not
// revisited, so a remainder without a match leaves the whole word without pieces. The length limit
// counts UTF-16 units.
std::optional<std::vector<int>> WordVectorTable::pieces(const QString &word) const
{
    if (word.isEmpty() || word.size() > m_longestWord)
        return std::nullopt;
    std::vector<int> ids;
    qsizetype start = 0;
    while (start < word.size()) {
        qsizetype end = word.size();
        std::optional<int> found;
        while (end > start) {
            const QString piece = (start > 0 ? m_prefix : QString()) + word.mid(start, end - start);
            const auto it = m_vocabulary.constFind(piece);
            if (it != m_vocabulary.cend()) {
                found = *it;
                break;
            }
            --end;
            // Keeps the cut from falling between the two halves of a surrogate pair.
            if (end > start && word[end].isLowSurrogate())
                --end;
        }
        if (!found)
            return std::nullopt;
        ids.push_back(*found);
        start = end;
    }
    return ids;
}

std::optional<std::vector<double>> WordVectorTable::vector(const QString &word) const
{
    const auto ids = pieces(word);
    if (!ids || ids->empty())
        return std::nullopt;
    std::vector<double> mean(size_t(m_dimension), 0.0);
    for (int id : *ids) {
        // Rows lie one after another, so row id starts at id times the dimension. Pieces with the
        // rows (1, 2) and (3, 4) give the mean (2, 3).
        const float *row = m_matrix.data() + size_t(id) * size_t(m_dimension);
        for (int d = 0; d < m_dimension; ++d)
            mean[size_t(d)] += row[d];
    }
    for (double &value : mean)
        value /= double(ids->size());
    return mean;
}
