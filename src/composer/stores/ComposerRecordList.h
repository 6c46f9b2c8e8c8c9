// One JSON array of records under one user-defaults key, as the user's skills, Zuz Links and
// floating windows are kept.
#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QLoggingCategory>
#include <QString>
#include <QVariant>

#include <optional>

class Settings;

Q_DECLARE_LOGGING_CATEGORY(lcComposerStores)

/// @brief Loads and saves the whole list at once. A stored value that does not decode loads as an
/// empty list and is copied aside, under the key followed by "Unreadable", before the next save
/// replaces it, so a damaged list is never erased by the first change.
class ComposerRecordList {
public:
    ComposerRecordList(Settings &settings, QString key);

    [[nodiscard]] const QString &key() const { return m_key; }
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
            const std::optional<Record> record = value.isObject() ? Record::fromJson(value.toObject()) : std::nullopt;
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
    /// The stored array; none when nothing is stored, or when it is no JSON array (then set aside).
    [[nodiscard]] std::optional<QJsonArray> storedArray();
    void keepUnreadable();
    void write(const QJsonArray &array);

    Settings *m_settings;
    QString m_key;
    QVariant m_unreadable; ///< the value that did not decode, until it is set aside
};
