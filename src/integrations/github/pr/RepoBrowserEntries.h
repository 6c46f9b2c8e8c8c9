// The repository browser's flat list of entries (headers, checkouts, GitHub rows) as a list model, so
// the view converts only the rows it builds instead of the whole list on every change. Main thread.
#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

class RepoBrowserEntries : public QAbstractListModel {
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    /// Replaces every entry (each a map with at least "kind").
    void setEntries(QVariantList entries);
    /// Takes a whole sheet's "entries" and drops its other row lists ("rows", "sections"), leaving
    /// `sheet` as the view reads it.
    void takeFrom(QVariantMap &sheet);
    [[nodiscard]] const QVariantList &entries() const { return m_entries; }

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    /// The one role, "modelData": the entry's map.
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

private:
    QVariantList m_entries;
};
