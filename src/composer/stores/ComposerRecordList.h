// One JSON array of records under one name of the sealed records kept with the user defaults, as
// the user's skills, Zuz Links and floating windows are kept.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QString>

#include <optional>

class ConnectionRecords;
class Settings;

Q_DECLARE_LOGGING_CATEGORY(lcComposerStores)

/// @brief Loads and saves the whole list at once, sealed in ConnectionRecords::of(settings) (older
/// versions kept it in the settings file in the clear; the records move it in). A stored value that
/// does not decode loads as an empty list and is copied aside, under the key followed by
/// "Unreadable", before the next save replaces it, so a damaged list is never erased by the first
/// change. A list saved while the sealed file waits for the keyring is merged by record id with
/// the one the file held once it opens (the records then emit `reloaded`: load again).
class ComposerRecordList {
public:
    ComposerRecordList(Settings &settings, QString key);

    [[nodiscard]] const QString &key() const { return m_key; }
    /// Where the list is kept; its `reloaded` says to load again.
    [[nodiscard]] ConnectionRecords &records() const { return *m_records; }
    /// The list held merged with the list saved meanwhile: the held records in their order (each
    /// replaced by its version of meanwhile), then the ones only meanwhile has. A held value that
    /// is no list of records stays as it is.
    [[nodiscard]] static QByteArray mergedById(const QByteArray &held, const QByteArray &meanwhile);
    /// The key the undecodable value is copied to.
    [[nodiscard]] QString asideKey() const { return m_key + u"Unreadable"; }

    /// The stored records; empty when nothing is stored or when any record does not decode.
    template <typename Record>
    [[nodiscard]] QList<Record> load()
    {
        QList<Record> out;
        const std::optional<QJsonArray> array = storedArray();
        if (!array)
            return out;
        for (const QJsonValue &value : *array) {
            const std::optional<Record> record = Record::fromJson(value.toObject());
            if (!record) {
                keepUnreadable();
                return {};
            }
            out.append(*record);
        }
        return out;
    }

    /// Writes the records as one JSON array, first setting an unreadable stored value aside.
    template <typename Record>
    void save(const QList<Record> &records)
    {
        QJsonArray array;
        for (const Record &record : records)
            array.append(record.toJson());
        write(array);
    }

private:
    /// The stored array; none when nothing is stored, or when it is no JSON array of objects (then
    /// set aside).
    [[nodiscard]] std::optional<QJsonArray> storedArray();
    void keepUnreadable();
    void write(const QJsonArray &array);

    ConnectionRecords *m_records;
    QString m_key;
    std::optional<QByteArray> m_unreadable; ///< the value that did not decode, until it is set aside
};
