// What the clipboard-history screen shows and does: the rows that match the search, the
// highlighted row and its keys, paste, copy, removal and the confirmed clear-all.
#pragma once

#include "base/async/RunningTasks.h"
#include "composer/clipboard/ClipboardEntry.h"
#include "composer/clipboard/ClipboardHistory.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"
#include "context/insert/FieldInserter.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <optional>

class Clock;
class Pasteboard;

/// @brief The list model of the clipboard-history screen, made fresh each time the screen opens.
///
/// Rows are the store's entries whose text holds every search term, newest first. One row is
/// highlighted while any is listed: the first unless another was chosen. Main thread.
class ClipboardHistoryViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    /// The store; null lists nothing.
    Q_PROPERTY(QObject *history READ historyObject WRITE setHistoryObject NOTIFY historyChanged)
    /// The inserter whose remembered field names the paste hint; null reads "Copy".
    Q_PROPERTY(QObject *inserter READ inserterObject WRITE setInserterObject NOTIFY inserterChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool showsSearchClear READ showsSearchClear NOTIFY searchTextChanged)
    /// The highlighted row; -1 while nothing is listed.
    Q_PROPERTY(int highlightedIndex READ highlightedIndex NOTIFY highlightChanged)
    /// The row the list scrolls to after an arrow key; -1 for none.
    Q_PROPERTY(int scrollTargetIndex READ scrollTargetIndex NOTIFY scrollTargetChanged)
    /// "Paste into <app>" with a remembered field, else "Copy".
    Q_PROPERTY(QString pasteHint READ pasteHint NOTIFY inserterChanged)
    /// The store holds an entry, whatever the search shows.
    Q_PROPERTY(bool showsClearAll READ showsClearAll NOTIFY contentChanged)
    /// The first click of "Clear all" was less than 3 seconds ago.
    Q_PROPERTY(bool confirmingClear READ confirmingClear NOTIFY confirmingClearChanged)
    Q_PROPERTY(QString clearAllTitle READ clearAllTitle NOTIFY confirmingClearChanged)
    Q_PROPERTY(QString clearAllHelp READ clearAllHelp NOTIFY confirmingClearChanged)
    /// No row is listed.
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY contentChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY contentChanged)

public:
    static constexpr int confirmSeconds = 3;

    enum Role {
        entryIDRole = Qt::UserRole + 1,
        previewRole,
        relativeTimeRole,
        sourceAppRole,
        isHighlightedRole,
    };

    /// The clipboard and clock it works with; empty fields use the desktop's.
    struct Services {
        Pasteboard *pasteboard = nullptr;
        Clock *clock = nullptr;
    };

    explicit ClipboardHistoryViewModel(QObject *parent = nullptr);
    ClipboardHistoryViewModel(Services services, QObject *parent = nullptr);
    ~ClipboardHistoryViewModel() override;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] ClipboardHistory *history() const { return m_history; }
    void setHistory(ClipboardHistory *history);
    [[nodiscard]] QObject *historyObject() const;
    void setHistoryObject(QObject *history);
    [[nodiscard]] QObject *inserterObject() const;
    void setInserterObject(QObject *inserter);

    [[nodiscard]] QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] bool showsSearchClear() const { return !m_searchText.isEmpty(); }
    [[nodiscard]] int highlightedIndex() const;
    [[nodiscard]] int scrollTargetIndex() const;
    [[nodiscard]] QString pasteHint() const;
    [[nodiscard]] bool showsClearAll() const;
    [[nodiscard]] bool confirmingClear() const { return m_confirmingClear; }
    [[nodiscard]] QString clearAllTitle() const;
    [[nodiscard]] QString clearAllHelp() const;
    [[nodiscard]] bool isEmpty() const { return m_rows.isEmpty(); }
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QString emptySymbol() const;
    [[nodiscard]] const QList<ClipboardEntry> &rows() const { return m_rows; }

    /// Return, Up, Down and Escape while the search field has the focus; true when consumed.
    Q_INVOKABLE bool handleKey(int key);
    /// A click on the row: asks the host to paste its entry.
    Q_INVOKABLE void paste(int row);
    /// "Copy without pasting": the row's text on the clipboard as an ordinary copy.
    Q_INVOKABLE void copy(int row);
    /// "Remove from history".
    Q_INVOKABLE void remove(int row);
    /// The pointer entered the row.
    Q_INVOKABLE void hover(int row);
    /// "Clear all": the first click asks, a second one within 3 seconds empties the history.
    Q_INVOKABLE void clickClearAll();
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }

Q_SIGNALS:
    void historyChanged();
    void inserterChanged();
    void searchTextChanged();
    void highlightChanged();
    void scrollTargetChanged();
    void contentChanged();
    void confirmingClearChanged();
    /// The host pastes the entry with this id (upper-case UUID text).
    void pasteRequested(const QString &entryID);
    /// The host closes the screen.
    void dismissRequested();

private:
    void refresh();
    void setHighlightedID(std::optional<QUuid> id);
    void setConfirmingClear(bool confirming);
    QCoro::Task<void> endConfirmation(std::stop_token token);

    Services m_services;
    QPointer<ClipboardHistory> m_history;
    QMetaObject::Connection m_historyConnection;
    QPointer<FieldInserter> m_inserter;
    QMetaObject::Connection m_inserterConnection;
    QString m_searchText;
    /// The entries' folded texts, kept from one keystroke to the next.
    ClipboardHistoryLogic::FoldedTexts m_folds;
    QList<ClipboardEntry> m_rows;
    std::optional<QUuid> m_highlightedID;
    std::optional<QUuid> m_scrollTarget;
    bool m_confirmingClear = false;
    RunningTasks m_tasks;
};
