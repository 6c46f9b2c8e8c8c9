#include "docks/ui/TodoDockNoteList.h"

#include "docks/todos/TodoDockNoteLogic.h"
#include "docks/todos/DockProse.h"

#include <QtCore/QSet>

using namespace Qt::StringLiterals;

namespace {

QString todoDockTintName(TodoDockNoteLogic::DueTint tint)
{
    switch (tint) {
    case TodoDockNoteLogic::DueTint::muted:
        return u"muted"_s;
    case TodoDockNoteLogic::DueTint::overdue:
        return u"overdue"_s;
    case TodoDockNoteLogic::DueTint::today:
        return u"today"_s;
    case TodoDockNoteLogic::DueTint::normal:
        break;
    }
    return u"normal"_s;
}

QList<QUuid> todoDockIDs(const QList<TodoItem> &notes)
{
    QList<QUuid> ids;
    ids.reserve(notes.size());
    for (const TodoItem &note : notes)
        ids.append(note.id);
    return ids;
}

} // namespace

TodoDockNoteList::TodoDockNoteList(QObject *parent)
    : QAbstractListModel(parent)
    , m_zone(QTimeZone::systemTimeZone())
{
}

int TodoDockNoteList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_notes.size());
}

QHash<int, QByteArray> TodoDockNoteList::roleNames() const
{
    return { { noteIdRole, "noteId" }, { textRole, "text" }, { titleRole, "title" }, { detailRole, "detail" },
        { isDoneRole, "isDone" }, { colorIndexRole, "colorIndex" }, { isOverdueRole, "isOverdue" },
        { hasDueRole, "hasDue" }, { dueLabelRole, "dueLabel" }, { dueTintRole, "dueTint" },
        { hasSourceRole, "hasSource" }, { sourceURLRole, "sourceURL" }, { sourceLabelRole, "sourceLabel" },
        { showsMetaLineRole, "showsMetaLine" }, { tooltipRole, "tooltip" }, { likelyHeightRole, "likelyHeight" } };
}

TodoDockNoteList::Shown TodoDockNoteList::shownFor(const TodoItem &note) const
{
    Shown shown;
    shown.detail = note.isDone ? QString() : noteDetailText(note.text).value_or(QString());
    shown.values = TodoDockNoteLogic::rowValues(note, m_now, m_zone, QLocale());
    shown.dueTint = todoDockTintName(shown.values.dueTint);
    if (shown.values.source) {
        shown.sourceURL = shown.values.source->toString(QUrl::FullyEncoded);
        shown.sourceLabel = linkSourceLabel(*shown.values.source);
    }
    shown.likelyHeight = TodoDockNoteLogic::likelyRowHeight(shown.values.title, shown.detail, shown.values.showsMetaLine);
    return shown;
}

double TodoDockNoteList::likelyHeightOf(const TodoItem &note)
{
    const QString detail = note.isDone ? QString() : noteDetailText(note.text).value_or(QString());
    return TodoDockNoteLogic::likelyRowHeight(TodoLogic::title(note.text, TodoLogic::titleLength), detail,
        note.dueAt.has_value() || TodoDockNoteLogic::sourceOf(note).has_value());
}

const TodoDockNoteList::Shown &TodoDockNoteList::shown(int row) const
{
    std::optional<Shown> &slot = m_shown[row];
    if (!slot)
        slot = shownFor(m_notes.at(row));
    return *slot;
}

QVariant TodoDockNoteList::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const TodoItem &note = m_notes.at(index.row());
    switch (role) {
    case textRole:
        return note.text;
    case isDoneRole:
        return note.isDone;
    case colorIndexRole:
        return note.colorIndex;
    case hasDueRole:
        return note.dueAt.has_value();
    case noteIdRole:
        return note.id.toString(QUuid::WithoutBraces);
    case likelyHeightRole:
        // A stand-in reads only this (and the id): the labels wait until its row is made.
        if (const std::optional<Shown> &row = m_shown.at(index.row()))
            return row->likelyHeight;
        return likelyHeightOf(note);
    default:
        break;
    }
    const Shown &row = shown(index.row());
    switch (role) {
    case detailRole:
        return row.detail;
    case titleRole:
        return row.values.title;
    case isOverdueRole:
        return row.values.isOverdue;
    case dueLabelRole:
        return row.values.dueLabel.value_or(QString());
    case dueTintRole:
        return row.dueTint;
    case hasSourceRole:
        return row.values.source.has_value();
    case sourceURLRole:
        return row.sourceURL;
    case sourceLabelRole:
        return row.sourceLabel;
    case showsMetaLineRole:
        return row.values.showsMetaLine;
    case tooltipRole:
        return row.values.tooltip;
    default:
        break;
    }
    return {};
}

void TodoDockNoteList::sync(const QList<TodoItem> &notes, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime lastNow = m_now;
    const QTimeZone lastZone = m_zone;
    const bool clockMoved = now != lastNow || zone != lastZone;
    m_now = now;
    m_zone = zone;
    const int before = count();
    const QList<QUuid> newIDs = todoDockIDs(notes);
    const QSet<QUuid> kept(newIDs.cbegin(), newIDs.cend());
    // Rows that left, from the back.
    for (qsizetype row = m_notes.size() - 1; row >= 0; --row) {
        if (!kept.contains(m_notes.at(row).id)) {
            beginRemoveRows({}, int(row), int(row));
            m_notes.removeAt(row);
            m_shown.removeAt(row);
            endRemoveRows();
        }
    }
    // Rows that came, where the remaining order already agrees; otherwise start over.
    const QList<QUuid> oldIDs = todoDockIDs(m_notes);
    QList<QUuid> staying;
    for (const QUuid &id : newIDs) {
        if (oldIDs.contains(id))
            staying.append(id);
    }
    if (staying != oldIDs) {
        beginResetModel();
        m_notes = notes;
        m_shown = QList<std::optional<Shown>>(m_notes.size());
        endResetModel();
    } else {
        // Only the rows whose note, or whose labels by the clock, changed are told: telling every
        // row made each delegate of the list evaluate all its bindings again for one tick-off.
        QList<int> changed;
        for (qsizetype row = 0; row < notes.size(); ++row) {
            if (row < m_notes.size() && m_notes.at(row).id == notes.at(row).id) {
                const bool noteChanged = m_notes.at(row) != notes.at(row);
                bool labelsChanged = false;
                if (noteChanged) {
                    m_notes[row] = notes.at(row);
                    m_shown[row].reset();
                } else if (clockMoved) {
                    const TodoDockNoteLogic::RowValues before = m_shown.at(row)
                        ? m_shown.at(row)->values
                        : TodoDockNoteLogic::rowValues(m_notes.at(row), lastNow, lastZone, QLocale());
                    Shown fresh = shownFor(notes.at(row));
                    labelsChanged = fresh.values != before;
                    m_shown[row] = std::move(fresh);
                }
                if (noteChanged || labelsChanged)
                    changed.append(int(row));
                continue;
            }
            beginInsertRows({}, int(row), int(row));
            m_notes.insert(row, notes.at(row));
            m_shown.insert(row, std::nullopt);
            endInsertRows();
        }
        for (qsizetype i = 0; i < changed.size();) {
            // Neighbouring rows in one signal.
            qsizetype last = i;
            while (last + 1 < changed.size() && changed.at(last + 1) == changed.at(last) + 1)
                ++last;
            Q_EMIT dataChanged(index(changed.at(i)), index(changed.at(last)));
            i = last + 1;
        }
    }
    if (count() != before)
        Q_EMIT countChanged();
}
