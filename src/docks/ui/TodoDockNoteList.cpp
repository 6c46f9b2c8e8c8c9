#include "docks/ui/TodoDockNoteList.h"

#include "docks/todos/TodoDockNoteLogic.h"
#include "docks/todos/DockProse.h"

#include <QtCore/QHash>
#include <QtCore/QSet>

#include <algorithm>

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

/// The indexes into `values` of one longest strictly increasing run (not necessarily adjacent).
QList<int> longestIncreasing(const QList<int> &values)
{
    QList<int> tails; // index of the smallest tail of each length
    QList<int> previous(values.size(), -1);
    for (int i = 0; i < values.size(); ++i) {
        // The first length whose smallest tail is not below the value. An equal value replaces
        // that tail instead of extending it, which keeps runs strictly increasing. For 2, 0, 1, 3
        // the 0 replaces the 2, then 1 and 3 extend, giving the indexes 1, 2, 3.
        const auto at = std::lower_bound(tails.begin(), tails.end(), values.at(i),
            [&values](int index, int value) { return values.at(index) < value; });
        if (at != tails.begin())
            previous[i] = *(at - 1);
        if (at == tails.end())
            tails.append(i);
        else
            *at = i;
    }
    QList<int> run;
    // Follows the links back from the end of the longest run, so indexes are prepended. With no
    // values the start is -1 and the run stays empty.
    for (int i = tails.isEmpty() ? -1 : tails.constLast(); i >= 0; i = previous.at(i))
        run.prepend(i);
    return run;
}

// More notes than this coming at once (a first load, another list) start the rows over, as do more
// rows than this changing places: rows moving one by one would cost more than making them anew.
constexpr qsizetype bulkInsertions = 3;
constexpr qsizetype bulkMoves = 8;

} // namespace

TodoDockNoteList::TodoDockNoteList(QObject *parent)
    : QAbstractListModel(parent)
    , m_zone(QTimeZone::systemTimeZone())
{
    // With no notes yet this gives just the heading row, so the model is never without one.
    m_rows = rowsNow();
}

int TodoDockNoteList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QHash<int, QByteArray> TodoDockNoteList::roleNames() const
{
    return { { noteIdRole, "noteId" }, { textRole, "text" }, { titleRole, "title" }, { detailRole, "detail" },
        { isDoneRole, "isDone" }, { colorIndexRole, "colorIndex" }, { isOverdueRole, "isOverdue" },
        { hasDueRole, "hasDue" }, { dueLabelRole, "dueLabel" }, { dueTintRole, "dueTint" },
        { hasSourceRole, "hasSource" }, { sourceURLRole, "sourceURL" }, { sourceLabelRole, "sourceLabel" },
        { showsMetaLineRole, "showsMetaLine" }, { tooltipRole, "tooltip" }, { likelyHeightRole, "likelyHeight" },
        { kindRole, "kind" }, { lastInGroupRole, "lastInGroup" } };
}

// Takes the clock and zone as arguments, not from the members, because sync() also needs what a
// note showed under the previous clock. A finished note shows no detail.
TodoDockNoteList::Shown TodoDockNoteList::shownFor(const TodoItem &note, const QDateTime &now, const QTimeZone &zone)
{
    Shown shown;
    shown.detail = note.isDone ? QString() : noteDetailText(note.text).value_or(QString());
    shown.values = TodoDockNoteLogic::rowValues(note, now, zone, QLocale());
    shown.dueTint = todoDockTintName(shown.values.dueTint);
    if (shown.values.source) {
        shown.sourceURL = shown.values.source->toString(QUrl::FullyEncoded);
        shown.sourceLabel = linkSourceLabel(*shown.values.source);
    }
    return shown;
}

double TodoDockNoteList::likelyHeightOf(const TodoItem &note)
{
    const QString detail = note.isDone ? QString() : noteDetailText(note.text).value_or(QString());
    return TodoDockNoteLogic::likelyRowHeight(TodoLogic::title(note.text, TodoLogic::titleLength), detail,
        note.dueAt.has_value() || TodoDockNoteLogic::sourceOf(note).has_value());
}

// Fills the cache on first request, under the current clock and zone. The reference points into
// m_shown, so it must not be kept across a sync().
const TodoDockNoteList::Shown &TodoDockNoteList::shown(int note) const
{
    std::optional<Shown> &slot = m_shown[note];
    if (!slot)
        slot = shownFor(m_notes.at(note), m_now, m_zone);
    return *slot;
}

int TodoDockNoteList::rowOf(const QUuid &id) const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &r = m_rows.at(row);
        for (int note = r.first; note < r.first + r.span; ++note) {
            if (m_notes.at(note).id == id)
                return row;
        }
    }
    return -1;
}

int TodoDockNoteList::headingRow() const
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).kind == Kind::heading)
            return row;
    }
    return -1;
}

bool TodoDockNoteList::isMade(const QUuid &id) const
{
    for (int note = 0; note < m_notes.size(); ++note) {
        if (m_notes.at(note).id == id)
            return m_made.at(note);
    }
    return false;
}

QVariant TodoDockNoteList::data(const QModelIndex &index, int role) const
{
    Q_ASSERT(checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid));
    const Row &row = m_rows.at(index.row());
    switch (role) {
    case kindRole:
        return row.kind == Kind::note ? u"note"_s : row.kind == Kind::standIn ? u"standIn"_s : u"heading"_s;
    case lastInGroupRole:
        return row.lastInGroup;
    case isDoneRole:
        return row.kind != Kind::heading && row.first >= m_open;
    default:
        break;
    }
    if (row.kind == Kind::heading)
        return {};
    if (row.kind == Kind::standIn)
        return role == likelyHeightRole ? QVariant(row.height) : role == noteIdRole ? QVariant(QString()) : QVariant();
    const TodoItem &note = m_notes.at(row.first);
    // These roles are answered from the note and its stored height, before shown() is called, so
    // reading them does not build the labels.
    switch (role) {
    case textRole:
        return note.text;
    case colorIndexRole:
        return note.colorIndex;
    case hasDueRole:
        return note.dueAt.has_value();
    case noteIdRole:
        return note.id.toString(QUuid::WithoutBraces);
    case likelyHeightRole:
        return m_likely.at(row.first);
    default:
        break;
    }
    const Shown &shownRow = shown(row.first);
    switch (role) {
    case detailRole:
        return shownRow.detail;
    case titleRole:
        return shownRow.values.title;
    case isOverdueRole:
        return shownRow.values.isOverdue;
    case dueLabelRole:
        return shownRow.values.dueLabel.value_or(QString());
    case dueTintRole:
        return shownRow.dueTint;
    case hasSourceRole:
        return shownRow.values.source.has_value();
    case sourceURLRole:
        return shownRow.sourceURL;
    case sourceLabelRole:
        return shownRow.sourceLabel;
    case showsMetaLineRole:
        return shownRow.values.showsMetaLine;
    case tooltipRole:
        return shownRow.values.tooltip;
    default:
        break;
    }
    return {};
}

QList<TodoDockNoteList::Row> TodoDockNoteList::rowsNow() const
{
    QList<Row> rows;
    const auto group = [&](int begin, int end) {
        const qsizetype start = rows.size();
        for (int note = begin; note < end;) {
            Row row;
            row.first = note;
            row.lastInGroup = false;
            if (m_made.at(note)) {
                row.kind = Kind::note;
                row.span = 1;
                ++note;
            } else {
                row.kind = Kind::standIn;
                // Sums the likely heights with a gap between notes but none before the first, so
                // heights 40, 40 and 60 give 140 plus two gaps. The list thus keeps about the same
                // length when the notes are made.
                for (; note < end && !m_made.at(note); ++note)
                    row.height += m_likely.at(note) + (note > row.first ? rowGap : 0);
                row.span = note - row.first;
            }
            rows.append(row);
        }
        // An empty group adds no row. Without this test, last() would mark the heading, or fail on
        // an empty list when there are no open notes.
        if (rows.size() > start)
            rows.last().lastInGroup = true;
    };
    group(0, m_open);
    Row heading;
    heading.first = m_open;
    rows.append(heading);
    group(m_open, int(m_notes.size()));
    return rows;
}

TodoDockNoteList::Key TodoDockNoteList::keyOf(const Row &row) const
{
    if (row.kind == Kind::heading)
        return { int(Kind::heading), QUuid() };
    return { int(row.kind), m_notes.at(row.first).id };
}

void TodoDockNoteList::resetRows(bool made)
{
    beginResetModel();
    m_made = QList<bool>(m_notes.size(), made);
    m_rows = rowsNow();
    endResetModel();
}

// Brings the views from the old rows to rowsNow() in four steps: give staying rows their new
// content, remove, then insert or move, then report changed roles. The caller has already updated
// the notes and their parallel lists, and passes the rows and keys from before that. `changed`
// holds the roles that differ for each note id.
void TodoDockNoteList::restructure(
    const QList<Row> &before, const QList<Key> &beforeKeys, const QHash<QUuid, QList<int>> &changed)
{
    const QList<Row> after = rowsNow();
    QList<Key> afterKeys;
    QHash<Key, int> afterAt;
    afterKeys.reserve(after.size());
    for (const Row &row : after) {
        afterAt.insert(keyOf(row), int(afterKeys.size()));
        afterKeys.append(keyOf(row));
    }
    // The rows that stay, in their old order, by their new places: those off the longest run that
    // keeps its order are the ones that move. The heading keeps its place, so a note that changes
    // sides of it is the one to move.
    const Key headingKey = keyOf(Row {});
    const qsizetype headingBefore = beforeKeys.indexOf(headingKey);
    const int headingAfter = afterAt.value(headingKey);
    QList<int> places;
    qsizetype staying = 0;
    for (int row = 0; row < before.size(); ++row) {
        const auto at = afterAt.constFind(beforeKeys.at(row));
        if (at == afterAt.cend())
            continue;
        ++staying;
        // A row that changes sides of the heading is left out, so it counts as moving. The places
        // kept before the heading are then all lower than its own and those after it all higher,
        // so the longest run must include the heading. When A, heading, B becomes heading, A, B,
        // the places are 0 and 2 and just A moves.
        if (row == headingBefore || (row < headingBefore) == (*at < headingAfter))
            places.append(*at);
    }
    const QList<int> run = longestIncreasing(places);
    // The difference is the number of rows that must move. With 12 staying rows, a run of 4 leaves
    // 8 moves, done one by one, while a run of 3 leaves 9 and resets the list.
    if (staying - run.size() > bulkMoves) {
        resetRows(!m_onDemand);
        return;
    }
    QSet<Key> stays;
    for (int i : run)
        stays.insert(afterKeys.at(places.at(i)));

    // The rows the views know, each with its new content where it stays; the others go first.
    QHash<Key, Row> lookBefore;
    // Starts again from what the views know. The staying rows need their new `first` before any
    // signal, because m_notes is already in its new order and an old index could read another
    // note. Their old content is kept for the comparison at the end.
    m_rows = before;
    QList<Key> keys = beforeKeys;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (const auto at = afterAt.constFind(keys.at(row)); at != afterAt.cend()) {
            lookBefore.insert(keys.at(row), m_rows.at(row));
            m_rows[row] = after.at(*at);
        }
    }
    // Goes backwards so that a removal does not shift the rows still to be checked.
    for (qsizetype row = m_rows.size() - 1; row >= 0; --row) {
        if (!afterAt.contains(keys.at(row))) {
            beginRemoveRows({}, int(row), int(row));
            m_rows.removeAt(row);
            keys.removeAt(row);
            endRemoveRows();
        }
    }
    // In the new order, each row that moves or comes goes right after the one before it there.
    for (int target = 0; target < after.size(); ++target) {
        const Key &key = afterKeys.at(target);
        if (stays.contains(key))
            continue;
        // Earlier targets are already handled, so the row before this one is present in keys and
        // marks where this one belongs.
        const int previous = target == 0 ? -1 : int(keys.indexOf(afterKeys.at(target - 1)));
        const int destination = previous + 1;
        const int current = int(keys.indexOf(key));
        if (current < 0) {
            beginInsertRows({}, destination, destination);
            m_rows.insert(destination, after.at(target));
            keys.insert(destination, key);
            endInsertRows();
        } else if (current != destination) {
            beginMoveRows({}, current, current, {}, destination);
            // beginMoveRows() counts the destination before the row is taken out, while move()
            // wants the final index. Moving row 1 to behind row 4 announces destination 5 but ends
            // at 4. A row already at its destination is skipped above, since Qt rejects such a
            // move.
            const int to = current < destination ? destination - 1 : destination;
            m_rows.move(current, to);
            keys.move(current, to);
            endMoveRows();
        }
    }
    Q_ASSERT(keys == afterKeys);
    m_rows = after;

    // The rows that stayed and show something else now, each told of the roles that moved (a
    // delegate then evaluates again only what reads them).
    for (int row = 0; row < m_rows.size(); ++row) {
        const Row &now = m_rows.at(row);
        const auto was = lookBefore.constFind(afterKeys.at(row));
        // A row just inserted is read afresh by the views and needs no dataChanged().
        if (was == lookBefore.cend())
            continue;
        QList<int> roles;
        if (now.kind == Kind::note) {
            if (const auto note = changed.constFind(m_notes.at(now.first).id); note != changed.cend())
                roles = *note;
        }
        if (was->lastInGroup != now.lastInGroup)
            roles.append(lastInGroupRole);
        if (was->height != now.height || was->span != now.span)
            roles.append(likelyHeightRole);
        if (!roles.isEmpty())
            Q_EMIT dataChanged(index(row), index(row), roles);
    }
}

// Compares what the rows show rather than what it came from. A due date is compared just for being
// there; a changed time reaches the views through the due label, tint or tooltip if one of those
// differs.
QList<int> TodoDockNoteList::rolesBetween(const TodoItem &a, const Shown &shownA, double likelyA, const TodoItem &b,
    const Shown &shownB, double likelyB)
{
    QList<int> roles;
    const auto differ = [&roles](bool different, int role) {
        if (different)
            roles.append(role);
    };
    differ(a.text != b.text, textRole);
    differ(shownA.values.title != shownB.values.title, titleRole);
    differ(shownA.detail != shownB.detail, detailRole);
    differ(a.isDone != b.isDone, isDoneRole);
    differ(a.colorIndex != b.colorIndex, colorIndexRole);
    differ(shownA.values.isOverdue != shownB.values.isOverdue, isOverdueRole);
    differ(a.dueAt.has_value() != b.dueAt.has_value(), hasDueRole);
    differ(shownA.values.dueLabel != shownB.values.dueLabel, dueLabelRole);
    differ(shownA.dueTint != shownB.dueTint, dueTintRole);
    differ(shownA.values.source.has_value() != shownB.values.source.has_value(), hasSourceRole);
    differ(shownA.sourceURL != shownB.sourceURL, sourceURLRole);
    differ(shownA.sourceLabel != shownB.sourceLabel, sourceLabelRole);
    differ(shownA.values.showsMetaLine != shownB.values.showsMetaLine, showsMetaLineRole);
    differ(shownA.values.tooltip != shownB.values.tooltip, tooltipRole);
    differ(likelyA != likelyB, likelyHeightRole);
    return roles;
}

void TodoDockNoteList::sync(
    const QList<TodoItem> &open, const QList<TodoItem> &finished, const QDateTime &now, const QTimeZone &zone)
{
    const QDateTime lastNow = m_now;
    const QTimeZone lastZone = m_zone;
    // Labels depend on the clock and zone, so when either moves even unchanged notes are compared
    // again below. The old values are kept to rebuild what was shown before.
    const bool clockMoved = now != lastNow || zone != lastZone;
    m_now = now;
    m_zone = zone;

    const QList<Row> before = m_rows;
    QList<Key> beforeKeys;
    beforeKeys.reserve(before.size());
    // Must run while m_notes still holds the old notes that these rows index.
    for (const Row &row : before)
        beforeKeys.append(keyOf(row));
    QHash<QUuid, int> oldAt;
    for (int note = 0; note < m_notes.size(); ++note)
        oldAt.insert(m_notes.at(note).id, note);

    const QList<TodoItem> notes = open + finished;
    QList<bool> made;
    QList<double> likely;
    QList<std::optional<Shown>> shownNow;
    QHash<QUuid, QList<int>> changed;
    qsizetype inserted = 0;
    made.reserve(notes.size());
    likely.reserve(notes.size());
    shownNow.reserve(notes.size());
    for (const TodoItem &note : notes) {
        const auto old = oldAt.constFind(note.id);
        if (old == oldAt.cend()) {
            ++inserted;
            made.append(!m_onDemand);
            likely.append(likelyHeightOf(note));
            shownNow.append(std::nullopt);
            continue;
        }
        made.append(m_made.at(*old));
        const TodoItem &oldNote = m_notes.at(*old);
        if (oldNote != note || clockMoved) {
            // Only the rows whose labels changed are told, of those labels.
            const Shown was = m_shown.at(*old) ? *m_shown.at(*old) : shownFor(oldNote, lastNow, lastZone);
            // Stored in the cache even when no role differs, so that m_shown does not keep values
            // from the earlier clock.
            Shown fresh = shownFor(note, m_now, m_zone);
            likely.append(oldNote == note ? m_likely.at(*old) : likelyHeightOf(note));
            const QList<int> roles = rolesBetween(oldNote, was, m_likely.at(*old), note, fresh, likely.constLast());
            if (!roles.isEmpty())
                changed.insert(note.id, roles);
            shownNow.append(std::move(fresh));
        } else {
            likely.append(m_likely.at(*old));
            shownNow.append(m_shown.at(*old));
        }
    }
    // Three new notes are inserted row by row; a fourth resets the list.
    const bool bulk = inserted > bulkInsertions;
    m_notes = notes;
    m_open = int(open.size());
    m_made = std::move(made);
    m_likely = std::move(likely);
    m_shown = std::move(shownNow);
    if (bulk)
        resetRows(!m_onDemand);
    else
        restructure(before, beforeKeys, changed);
}

void TodoDockNoteList::setOnDemand(bool onDemand)
{
    if (onDemand == m_onDemand)
        return;
    m_onDemand = onDemand;
    resetRows(!onDemand);
    Q_EMIT onDemandChanged();
}

void TodoDockNoteList::make(int row, double from, double to)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).kind != Kind::standIn)
        return;
    const Row standIn = m_rows.at(row);
    bool any = false;
    double y = 0;
    for (int note = standIn.first; note < standIn.first + standIn.span && y <= to; ++note) {
        const double height = m_likely.at(note);
        if (y + height >= from) {
            m_made[note] = true;
            any = true;
        }
        y += height + rowGap;
    }
    if (!any)
        return;
    const QList<Row> before = m_rows;
    QList<Key> beforeKeys;
    for (const Row &r : before)
        beforeKeys.append(keyOf(r));
    // No roles are passed, because the notes themselves are unchanged and just their grouping into
    // rows differs.
    restructure(before, beforeKeys, {});
}

QList<int> TodoDockNoteList::standInRows() const
{
    QList<int> rows;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).kind == Kind::standIn)
            rows.append(row);
    }
    return rows;
}

void TodoDockNoteList::makeNote(const QUuid &id)
{
    for (int note = 0; note < m_notes.size(); ++note) {
        if (m_notes.at(note).id != id || m_made.at(note))
            continue;
        const QList<Row> before = m_rows;
        QList<Key> beforeKeys;
        for (const Row &r : before)
            beforeKeys.append(keyOf(r));
        m_made[note] = true;
        restructure(before, beforeKeys, {});
        return;
    }
}
