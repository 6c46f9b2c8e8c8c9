/*
 * Backs a list view with one QVariantList, which a model reset swaps whole so that views never
 * pair old indexes with new rows.
 */
#include "integrations/github/pr/RepoBrowserEntries.h"

void RepoBrowserEntries::setEntries(QVariantList entries)
{
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

void RepoBrowserEntries::takeFrom(QVariantMap &sheet)
{
    // A sheet without this key gives an invalid QVariant, whose toList() is empty, so the model is
    // cleared.
    setEntries(sheet.take(QStringLiteral("entries")).toList());
    sheet.remove(QStringLiteral("rows"));
    sheet.remove(QStringLiteral("sections"));
}

int RepoBrowserEntries::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant RepoBrowserEntries::data(const QModelIndex &index, int role) const
{
    if (role != Qt::UserRole || !index.isValid() || index.row() >= m_entries.size())
        return {};
    return m_entries.at(index.row());
}

QHash<int, QByteArray> RepoBrowserEntries::roleNames() const
{
    return { { Qt::UserRole, QByteArrayLiteral("modelData") } };
}
