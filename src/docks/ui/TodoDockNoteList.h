// One of the to-do dock's note lists (open or finished) as a list model for the dock's groups.
#pragma once

#include "docks/todos/TodoDockNoteLogic.h"
#include "docks/todos/TodoItem.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>
#include <QtQml/qqmlregistration.h>

/// @brief The notes of one group, in list order, with what their rows show. Kept in step by
/// `sync`: rows that stay keep their delegates (an open editor keeps its focus).
class TodoDockNoteList : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The dock owns its note lists")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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
        /// The row's height in points as its text suggests, until the row is made and measured.
        likelyHeightRole,
    };

    explicit TodoDockNoteList(QObject *parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] int count() const { return int(m_notes.size()); }
    [[nodiscard]] const QList<TodoItem> &notes() const { return m_notes; }

    /// Shows `notes` as of `now`: removals and insertions where the order allows, else a reset;
    /// the rows that stay are refreshed in place.
    void sync(const QList<TodoItem> &notes, const QDateTime &now, const QTimeZone &zone);

Q_SIGNALS:
    void countChanged();

private:
    /// What one row shows, worked out once per note and clock: a delegate reads every role, and
    /// the labels take date formatting.
    struct Shown {
        QString detail;
        TodoDockNoteLogic::RowValues values;
        QString dueTint;
        QString sourceURL;
        QString sourceLabel;
        double likelyHeight = 0;
    };
    [[nodiscard]] Shown shownFor(const TodoItem &note) const;
    /// The row's likely height without its labels (as shownFor gives it).
    [[nodiscard]] static double likelyHeightOf(const TodoItem &note);
    [[nodiscard]] const Shown &shown(int row) const;

    QList<TodoItem> m_notes;
    // In step with m_notes; empty until a row is first read.
    mutable QList<std::optional<Shown>> m_shown;
    QDateTime m_now;
    QTimeZone m_zone;
};
