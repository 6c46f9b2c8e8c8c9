// Entity tags and bodies of GitHub reads, so that an unchanged answer costs no rate limit.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <mutex>
#include <optional>

/// @brief The process-wide, in-memory cache of conditional GETs, keyed by the caller's text.
///
/// Holds at most `capacity` keys; storing a new key beyond that evicts the key stored first. A
/// lookup or a later store under the same key does not change that order. Never written to disk.
/// Thread-safe; every operation is one step under the cache's lock.
class ETagCache {
public:
    struct Entry {
        QString etag; ///< exactly as the reply sent it, weak prefix and quotes included
        QByteArray data;
    };

    static constexpr qsizetype capacity = 32;

    [[nodiscard]] static ETagCache &shared();

    [[nodiscard]] std::optional<Entry> entry(const QString &key) const;
    void store(const QString &etag, const QByteArray &data, const QString &key);
    /// The keys in the order they were first stored.
    [[nodiscard]] QStringList keyOrder() const;

private:
    mutable std::mutex m_mutex;
    QHash<QString, Entry> m_entries;
    QStringList m_keyOrder;
};
