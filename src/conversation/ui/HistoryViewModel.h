// What the "Recent conversations" screen shows and does: rows, search as you type, deletion.
#pragma once

#include "base/async/TaskHandle.h"
#include "conversation/ChatSession.h"
#include "conversation/ConversationSearchIndex.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QPointer>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

#include <functional>

class Clock;

/// @brief The list model of the history screen: the newest 40 conversations, or the 40 newest that
/// match the search text (after a pause of 180 ms in typing), and the deletion of one.
///
/// Each row gives its title, the time since it was saved, the message count line and whether its
/// deletion is running. Main thread.
class HistoryViewModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool showsClearButton READ showsClearButton NOTIFY searchTextChanged)
    Q_PROPERTY(QString deletingID READ deletingID NOTIFY deletingIDChanged)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY contentChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY contentChanged)
    Q_PROPERTY(QString emptySymbol READ emptySymbol NOTIFY contentChanged)
    Q_PROPERTY(QString searchPreparationText READ searchPreparationText NOTIFY searchPreparationChanged)

public:
    static constexpr int listLimit = 40;
    static constexpr int searchPauseMilliseconds = 180;

    enum Role { idRole = Qt::UserRole + 1, titleRole, relativeTimeRole, messageCountTextRole, isDeletingRole };

    /// Where the screen reads and deletes; the default uses the shared store and database.
    struct Sources {
        std::function<QCoro::Task<QList<ChatSession>>(int)> recent;
        std::function<QCoro::Task<QList<ChatSession>>(QString, int)> search;
        std::function<QCoro::Task<void>(QString)> remove;
        Clock *clock = nullptr;
        /// Starts getting search ready (once per process) and reports how far it is; may be empty.
        std::function<SearchPreparation *()> prepareSearch;
        /// The whole conversation with an id. When set, `search` may give rows without their
        /// messages: such a row is opened with it when picked. Empty: `search` gives whole ones.
        std::function<QCoro::Task<std::optional<ChatSession>>(QString)> open;
        /// Called when the screen that started the search preparation closes; may be empty.
        std::function<void()> closeSearch;
        /// As `search`, without waiting for the preparation: the first rows found so far. When set
        /// (with prepareSearch), they are listed at once and the list is filled in as the
        /// preparation goes on. Empty: `search` alone.
        std::function<QCoro::Task<FoundRows>(QString, int)> searchSoFar;
    };

    explicit HistoryViewModel(QObject *parent = nullptr);
    HistoryViewModel(Sources sources, QObject *parent = nullptr);
    ~HistoryViewModel() override;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] QString searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    [[nodiscard]] bool showsClearButton() const { return !m_searchText.isEmpty(); }
    [[nodiscard]] QString deletingID() const { return m_deletingID; }
    [[nodiscard]] bool isEmpty() const { return m_sessions.isEmpty(); }
    /// "No past conversations yet", or "No results for "…"" with the search text as typed.
    [[nodiscard]] QString emptyText() const;
    [[nodiscard]] QString emptySymbol() const;
    /// While the saved conversations are opened for search: "Preparing search: 120 of 4,000
    /// conversations read…"; empty before and after.
    [[nodiscard]] QString searchPreparationText() const;
    [[nodiscard]] const QList<ChatSession> &sessions() const { return m_sessions; }

    /// Starts the first load (the screen calls it when shown).
    Q_INVOKABLE void start();
    /// Fills the list for the current search text.
    QCoro::Task<void> load();
    /// Deletes the row's conversation; the row goes once the store is done.
    Q_INVOKABLE void remove(int row);
    /// Hands the row's conversation to sessionSelected (a search row once it is opened; nothing
    /// when it no longer opens).
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void clearSearch() { setSearchText(QString()); }

Q_SIGNALS:
    void isLoadingChanged();
    void searchTextChanged();
    void deletingIDChanged();
    void contentChanged();
    void searchPreparationChanged();
    /// The conversation the user picked, as its id; sessionForID gives the whole conversation.
    void sessionSelected(const QString &id);
    /// A load has replaced the list.
    void loaded();
    /// A deletion has finished.
    void removed(const QString &id);

public:
    /// The listed conversation; whole once sessionSelected has named it.
    [[nodiscard]] std::optional<ChatSession> sessionForID(const QString &id) const;

private:
    QCoro::Task<void> removeNow(QString id);
    /// Takes the conversation's rows out of the list.
    void dropRows(const QString &id);
    QCoro::Task<void> openAndSelect(QString id, std::stop_token token);
    void setSessions(QList<ChatSession> sessions, bool fromSearch);
    void setDeletingID(const QString &id);

    Sources m_sources;
    QPointer<SearchPreparation> m_searchPreparation;
    QList<ChatSession> m_sessions;
    // The list came from a search whose rows may lack their messages; the last such row opened
    // when picked.
    bool m_listsSearchRows = false;
    std::optional<ChatSession> m_opened;
    bool m_isLoading = true;
    QString m_deletingID;
    QString m_searchText;
    TaskHandle m_searchTask;
    TaskHandle m_loadTask;
    TaskHandle m_selectTask;
    std::vector<TaskHandle> m_deleteTasks;
};
