/*
 * Holds the ordered key-and-map pairs behind a dock section and serves them to QML under two
 * roles. A subclass builds a complete new list and hands it to applyRows, which edits the stored
 * list step by step and wraps each structural change in the begin and end calls that views depend
 * on. Views then read the result back through rowCount and data.
 */
#include "docks/ui/TodoDockGitHubRows.h"

#include <QSet>

TodoDockKeyedRows::TodoDockKeyedRows(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TodoDockKeyedRows::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant TodoDockKeyedRows::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    if (role == keyRole)
        return m_rows.at(index.row()).first;
    if (role == rowRole)
        return m_rows.at(index.row()).second;
    return {};
}

QHash<int, QByteArray> TodoDockKeyedRows::roleNames() const
{
    return { { keyRole, "key" }, { rowRole, "row" } };
}

QVariantMap TodoDockKeyedRows::entry(const QString &key) const
{
    for (const Entry &e : m_rows) {
        if (e.first == key)
            return e.second;
    }
    return {};
}

void TodoDockKeyedRows::applyRows(const QList<Entry> &rows)
{
    QSet<QString> wanted;
    for (const Entry &e : rows)
        wanted.insert(e.first);
    // Runs from the back so that a removal leaves the indexes still to be visited unchanged.
    for (qsizetype i = m_rows.size() - 1; i >= 0; --i) {
        if (wanted.contains(m_rows.at(i).first))
            continue;
        beginRemoveRows({}, int(i), int(i));
        m_rows.removeAt(i);
        endRemoveRows();
    }
    // Before step i, rows 0 to i-1 already match. With old A B C and new C A D, B is gone by now,
    // C moves to 0, A matches and D is inserted at 2.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Entry &want = rows.at(i);
        if (i < m_rows.size() && m_rows.at(i).first == want.first) {
            if (m_rows.at(i).second != want.second) {
                m_rows[i].second = want.second;
                Q_EMIT dataChanged(index(int(i)), index(int(i)), { rowRole });
            }
            continue;
        }
        qsizetype from = -1;
        for (qsizetype j = i + 1; j < m_rows.size(); ++j) {
            if (m_rows.at(j).first == want.first) {
                from = j;
                break;
            }
        }
        if (from >= 0) {
            beginMoveRows({}, int(from), int(from), {}, int(i));
            m_rows.move(from, i);
            endMoveRows();
            if (m_rows.at(i).second != want.second) {
                m_rows[i].second = want.second;
                Q_EMIT dataChanged(index(int(i)), index(int(i)), { rowRole });
            }
        } else {
            beginInsertRows({}, int(i), int(i));
            m_rows.insert(i, want);
            endInsertRows();
        }
    }
}
