/*
 * Keeps entity tags with bodies in a hash beside a list of keys in first-stored order; `store`
 * changes both under one lock, so the two hold the same keys.
 */
#include "integrations/github/ETagCache.h"

ETagCache &ETagCache::shared()
{
    static ETagCache cache;
    return cache;
}

std::optional<ETagCache::Entry> ETagCache::entry(const QString &key) const
{
    const std::scoped_lock lock(m_mutex);
    const auto found = m_entries.constFind(key);
    if (found == m_entries.cend())
        return std::nullopt;
    // Copied out under the lock, so a later eviction leaves the caller's entry intact.
    return *found;
}

void ETagCache::store(const QString &etag, const QByteArray &data, const QString &key)
{
    const std::scoped_lock lock(m_mutex);
    if (!m_entries.contains(key)) {
        if (m_keyOrder.size() >= capacity)
            m_entries.remove(m_keyOrder.takeFirst());
        m_keyOrder.append(key);
    }
    m_entries.insert(key, Entry { etag, data });
}

QStringList ETagCache::keyOrder() const
{
    const std::scoped_lock lock(m_mutex);
    return m_keyOrder;
}
