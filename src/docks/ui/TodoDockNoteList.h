// The to-do dock's notes as one list model: the open notes, the "Finished" heading row, then the
// finished notes, with stand-in rows for the stretches of notes not yet made.
#pragma once

#include "docks/todos/TodoDockNoteLogic.h"
#include "docks/todos/TodoItem.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

/// @brief The dock's notes in list order as rows: a note row for each note that is made, one
/// stand-in row for each run of notes that is not, and between the open and the finished notes
/// the heading row (the work sections and the pile's title). Kept in step by `sync`: a note that
/// stays keeps its row, and one ticked off or re-opened moves its row (an open editor keeps its
/// focus, a row keeps its delegate).
///
/// With `onDemand` on (at first), notes start as stand-ins and the view makes those that come near
/// it (`make`); a made note stays made. Off, every note is made.
class TodoDockNoteList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dock owns its note list")
    Q_PROPERTY(bool onDemand READ onDemand WRITE setOnDemand NOTIFY onDemandChanged)

public:
    enum Role {
        noteIdRole = Qt::UserRole + 1,
        textRole,
        titleRole,
        detailRole,
        isDoneRole,
        colorIndexRole,
        isOverdueRole,
        hasDueRole,
        dueLabelRole,
        dueTintRole,
        hasSourceRole,
        sourceURLRole,
        sourceLabelRole,
        showsMetaLineRole,
        tooltipRole,
        /// A note row's height in points as its text suggests, until the row is made and measured;
        /// a stand-in's, that of its notes with the point between each two.
        likelyHeightRole,
        /// "note", "standIn" or "heading".
        kindRole,
        /// No note row or stand-in of the same group follows (the row draws no divider).
        lastInGroupRole,
    };
    enum class Kind { note, standIn, heading };
    /// The points between two rows of a group (their divider).
    static constexpr double rowGap = 1;

    explicit TodoDockNoteList(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    /// Every note shown, open first.
    [[nodiscard]] const QList<TodoItem> &notes() const { return m_notes; }
    [[nodiscard]] QList<TodoItem> openNotes() const { return m_notes.mid(0, m_open); }
    [[nodiscard]] QList<TodoItem> finishedNotes() const { return m_notes.mid(m_open); }
    [[nodiscard]] Kind kind(int row) const { return m_rows.at(row).kind; }
    /// The row showing the note (its stand-in's while it is not made); -1: none.
    [[nodiscard]] int rowOf(const QUuid &id) const;
    [[nodiscard]] int headingRow() const;
    [[nodiscard]] bool isMade(const QUuid &id) const;

    [[nodiscard]] bool onDemand() const { return m_onDemand; }
    /// Turned on, every note becomes a stand-in again (a reset); off, every note is made.
    void setOnDemand(bool onDemand);

    /// Shows `open` then `finished` as of `now`: removals, moves and insertions where few rows
    /// change, else a reset; the rows that stay are refreshed in place.
    void sync(const QList<TodoItem> &open, const QList<TodoItem> &finished, const QDateTime &now, const QTimeZone &zone);

    /// Makes the notes of the stand-in at `row` whose likely place lies within `from`..`to`
    /// points of the stand-in's top (rows in between stay a stand-in).
    Q_INVOKABLE void make(int row, double from, double to);
    /// The rows that stand in for notes not yet made, in order (few: one per stretch).
    Q_INVOKABLE [[nodiscard]] QList<int> standInRows() const;
    /// Makes one note (an editor opening on it).
    void makeNote(const QUuid &id);

Q_SIGNALS:
    void onDemandChanged();

private:
    /// What one row shows, worked out once per note and clock: a delegate reads every role, and
    /// the labels take date formatting.
    struct Shown {
        QString detail;
        TodoDockNoteLogic::RowValues values;
        QString dueTint;
        QString sourceURL;
        QString sourceLabel;
    };
    using Key = std::pair<int, QUuid>;
    struct Row {
        Kind kind = Kind::heading;
        int first = 0; ///< the first note it shows
        int span = 0; ///< how many notes it shows
        bool lastInGroup = true;
        double height = 0; ///< a stand-in's likely height
        [[nodiscard]] bool sameLook(const Row &other) const
        {
            return span == other.span && lastInGroup == other.lastInGroup && height == other.height;
        }
    };
    [[nodiscard]] static Shown shownFor(const TodoItem &note, const QDateTime &now, const QTimeZone &zone);
    [[nodiscard]] static double likelyHeightOf(const TodoItem &note);
    [[nodiscard]] const Shown &shown(int note) const;
    [[nodiscard]] QList<Row> rowsNow() const;
    [[nodiscard]] Key keyOf(const Row &row) const;
    /// Brings the rows from `before` (keyed by `beforeKeys`) to those of the current notes with
    /// the least moves; tells the rows of `changed` notes (of their roles) and the rows whose
    /// look moved.
    void restructure(const QList<Row> &before, const QList<Key> &beforeKeys, const QHash<QUuid, QList<int>> &changed);
    /// The roles whose values differ between two states of a note's row.
    [[nodiscard]] static QList<int> rolesBetween(const TodoItem &a, const Shown &shownA, double likelyA,
        const TodoItem &b, const Shown &shownB, double likelyB);
    void resetRows(bool made);

    QList<TodoItem> m_notes;
    int m_open = 0;
    QList<bool> m_made;
    QList<double> m_likely;
    // In step with m_notes; empty until a row is first read.
    mutable QList<std::optional<Shown>> m_shown;
    QList<Row> m_rows;
    bool m_onDemand = true;
    QDateTime m_now;
    QTimeZone m_zone;
};
