// A list model of keyed entries for the dock's sections: a new list is applied by moving, inserting,
// removing and changing rows by key, never by a reset, so a row's delegate (an open thread, expanded
// prose) lives as long as its key stays in the list.
#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QVariantMap>

/// @brief Rows with the roles "key" and "row" (the entry's map).
class TodoDockKeyedRows : public QAbstractListModel {
    Q_OBJECT

public:
    enum Role { keyRole = Qt::UserRole + 1, rowRole };
    using Entry = QPair<QString, QVariantMap>;

    explicit TodoDockKeyedRows(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] const QList<Entry> &entries() const { return m_rows; }
    /// The entry with `key`; empty when there is none.
    [[nodiscard]] QVariantMap entry(const QString &key) const;

protected:
    /// Makes the rows equal `rows` (keys unique) with moves, inserts, removals and changes.
    void applyRows(const QList<Entry> &rows);

private:
    QList<Entry> m_rows;
};
