// The English word-vector table that note vectors are built from, and the process-wide slot that
// holds the one in use.
#pragma once

#include <QtCore/QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

/// @brief A table of word vectors of one fixed dimension. Immutable once built; any thread.
class WordEmbedding {
public:
    virtual ~WordEmbedding();
    /// The length of every vector, above 0.
    [[nodiscard]] virtual int dimension() const = 0;
    /// The vector of a lower-case word; none for a word the table does not know.
    [[nodiscard]] virtual std::optional<std::vector<double>> vector(const QString &word) const = 0;
    /// Tells tables apart (1 to 2^31-1): vectors stored under one id are not comparable with another's.
    [[nodiscard]] virtual int tableID() const = 0;
};

namespace WordEmbeddings {

/// Makes the table on first use (off the main thread, by whoever asks first); none when absent.
using Provider = std::function<std::shared_ptr<const WordEmbedding>()>;

/// Installs the provider the table is loaded from; forgets a table loaded earlier. The least
/// provider gives none (recall stays lexical).
void setProvider(Provider provider);
/// The table, loading it through the provider on the first call; none when there is none (logged
/// once). Thread-safe.
[[nodiscard]] std::shared_ptr<const WordEmbedding> current();

} // namespace WordEmbeddings
