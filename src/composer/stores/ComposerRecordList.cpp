/*
 * Reads and writes one key of the sealed records as a JSON array for the load and save templates.
 * A value that is not an array of objects is held in memory as unreadable, and the next write
 * stores it under the aside key in the same call that replaces it. The constructor also registers
 * a merge by record id, which joins two versions of the list.
 */
#include "composer/stores/ComposerRecordList.h"

#include "integrations/ConnectionRecords.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>

Q_LOGGING_CATEGORY(lcComposerStores, "tamsorvell.pravel.ComposerStores")

namespace {

/// The records of a JSON array of objects; none when it is anything else.
std::optional<QJsonArray> recordArray(const QByteArray &bytes)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    const QJsonArray array = document.array();
    for (const QJsonValue &value : array) {
        // One element that is no object rejects the whole array, so callers can use toObject() on
        // each element without checking.
        if (!value.isObject())
            return std::nullopt;
    }
    return array;
}

QString recordID(const QJsonValue &record)
{
    return record.toObject().value(u"id").toString();
}

} // namespace

ComposerRecordList::ComposerRecordList(Settings &settings, QString key)
    : m_records(&ConnectionRecords::of(settings))
    , m_key(std::move(key))
{
    // The merge is a static function, so the registration holds no pointer to this list.
    m_records->setMerge(m_key, &ComposerRecordList::mergedById);
}

QByteArray ComposerRecordList::mergedById(const QByteArray &held, const QByteArray &meanwhile)
{
    const std::optional<QJsonArray> before = recordArray(held);
    const std::optional<QJsonArray> after = recordArray(meanwhile);
    // Without a readable held list there is nothing to merge into, and the bytes are passed on
    // untouched so that a later load can set them aside.
    if (!before)
        return held;
    if (!after)
        return meanwhile;
    QHash<QString, QJsonValue> changed;
    // When an id occurs twice, the later record replaces the earlier one in the lookup.
    for (const QJsonValue &record : *after)
        changed.insert(recordID(record), record);
    QJsonArray merged;
    QSet<QString> placed;
    for (const QJsonValue &record : *before) {
        const QString id = recordID(record);
        placed.insert(id);
        // Held [A1, B1] and meanwhile [B2, C1] give [A1, B2] here; the second loop then appends
        // C1. A held record that the other list lacks is kept.
        merged.append(changed.value(id, record));
    }
    for (const QJsonValue &record : *after) {
        if (!placed.contains(recordID(record)))
            merged.append(record);
    }
    return QJsonDocument(merged).toJson(QJsonDocument::Compact);
}

std::optional<QJsonArray> ComposerRecordList::storedArray()
{
    const std::optional<QByteArray> bytes = m_records->value(m_key);
    if (!bytes)
        return std::nullopt;
    std::optional<QJsonArray> array = recordArray(*bytes);
    if (!array)
        keepUnreadable();
    return array;
}

void ComposerRecordList::keepUnreadable()
{
    // Fetches the raw bytes again because load() also comes here after the array parsed but one of
    // its records did not.
    m_unreadable = m_records->value(m_key);
    qCWarning(lcComposerStores) << "The stored list" << m_key << "could not be read; it is kept as" << asideKey();
}

void ComposerRecordList::write(const QJsonArray &array)
{
    QMap<QString, std::optional<QByteArray>> changes { { m_key, QJsonDocument(array).toJson(QJsonDocument::Compact) } };
    // The exchange empties the member, so the bytes are set aside once and later saves leave the
    // aside key alone.
    if (m_unreadable)
        changes.insert(asideKey(), *std::exchange(m_unreadable, std::nullopt));
    m_records->set(changes);
}
