// Small vaults on disk and a clustered word table for the vault tests.
#pragma once

#include "vault/WordEmbedding.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cmath>
#include <memory>
#include <vector>

namespace VaultFixtures {

/// Writes `text` to `root/relative` (folders created) and sets its modification time when given.
inline bool writeNote(const QString &root, const QString &relative, const QByteArray &text,
    const QDateTime &modified = QDateTime())
{
    const QString path = root + u'/' + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    file.write(text);
    if (modified.isValid())
        file.setFileTime(modified, QFileDevice::FileModificationTime);
    file.close();
    return true;
}

/// A table of 8-wide vectors: words of one cluster point along one axis with a small spread,
/// so notes of one topic stand out against the others.
class ClusteredTable : public WordEmbedding {
public:
    explicit ClusteredTable(int id = 7)
        : m_id(id)
    {
        const QList<QStringList> clusters {
            { QStringLiteral("garden"), QStringLiteral("tomato"), QStringLiteral("compost"), QStringLiteral("seedling"),
                QStringLiteral("harvest") },
            { QStringLiteral("invoice"), QStringLiteral("budget"), QStringLiteral("ledger"), QStringLiteral("expense"),
                QStringLiteral("receipt") },
            { QStringLiteral("guitar"), QStringLiteral("chord"), QStringLiteral("melody"), QStringLiteral("rhythm"),
                QStringLiteral("tempo") },
            { QStringLiteral("hiking"), QStringLiteral("trail"), QStringLiteral("summit"), QStringLiteral("backpack"),
                QStringLiteral("camping") },
            { QStringLiteral("python"), QStringLiteral("compiler"), QStringLiteral("debugger"), QStringLiteral("syntax"),
                QStringLiteral("runtime") },
            { QStringLiteral("recipe"), QStringLiteral("oven"), QStringLiteral("flour"), QStringLiteral("butter"),
                QStringLiteral("dough") },
            { QStringLiteral("travel"), QStringLiteral("flight"), QStringLiteral("airport"), QStringLiteral("passport"),
                QStringLiteral("luggage") },
            { QStringLiteral("sleep"), QStringLiteral("dream"), QStringLiteral("pillow"), QStringLiteral("nap"),
                QStringLiteral("bedtime") },
        };
        for (int c = 0; c < clusters.size(); ++c) {
            for (int w = 0; w < clusters[c].size(); ++w) {
                std::vector<double> v(8, 0.05 * (w + 1));
                v[size_t(c)] = 1.0;
                m_vectors.insert(clusters[c][w], v);
            }
        }
    }
    int dimension() const override { return 8; }
    std::optional<std::vector<double>> vector(const QString &word) const override
    {
        const auto found = m_vectors.constFind(word);
        if (found == m_vectors.cend())
            return std::nullopt;
        return *found;
    }
    int tableID() const override { return m_id; }

private:
    int m_id;
    QHash<QString, std::vector<double>> m_vectors;
};

/// Installs a table for the scope of a test (none: no table).
class EmbeddingScope {
public:
    explicit EmbeddingScope(std::shared_ptr<const WordEmbedding> table)
    {
        WordEmbeddings::setProvider([table] { return table; });
    }
    ~EmbeddingScope() { WordEmbeddings::setProvider({}); }
    EmbeddingScope(const EmbeddingScope &) = delete;
    EmbeddingScope &operator=(const EmbeddingScope &) = delete;
};

} // namespace VaultFixtures
