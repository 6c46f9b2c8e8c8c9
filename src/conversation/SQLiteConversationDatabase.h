// The local file of saved conversations: one SQLite row per conversation, titles and messages sealed.
#pragma once

#include "account/AtRestKey.h"
#include "base/async/SerialExecutor.h"
#include "conversation/ChatSession.h"

#include <QtCore/QStringList>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}
class ConversationSearchIndex;
class SearchPreparation;

/// @brief Owner of "conversations.sqlite3": saves, lists, searches and deletes conversations.
///
/// Every call runs on its own worker thread, one at a time, in call order; results come back on the
/// caller's thread. The file is opened at the first call, in write-ahead-log mode, and never
/// reopened; when it cannot be opened every write does nothing and every read is empty. Reads
/// report nothing: rows that do not open or decode are skipped. A write that fails is logged
/// (never with user text) and answered false so the caller can keep the conversation.
class SQLiteConversationDatabase {
public:
    /// Seals and opens the title and messages columns.
    struct Sealer {
        std::function<std::optional<QString>(const QString &)> seal;
        std::function<std::optional<QString>(const QString &)> open;

        /// The process's at-rest key.
        [[nodiscard]] static Sealer processKey();
        /// A fixed key (tests, tools).
        [[nodiscard]] static Sealer withKey(const AtRestKey &key);
    };

    static constexpr QLatin1StringView fileName { "conversations.sqlite3" };

    /// The database over `path` (empty: no connection).
    explicit SQLiteConversationDatabase(QString path, Sealer sealer = Sealer::processKey());
    ~SQLiteConversationDatabase();
    SQLiteConversationDatabase(const SQLiteConversationDatabase &) = delete;
    SQLiteConversationDatabase &operator=(const SQLiteConversationDatabase &) = delete;

    /// The process-wide database in the data folder.
    [[nodiscard]] static SQLiteConversationDatabase &shared();

    /// Writes the conversation, replacing a row with the same id; false when nothing was written.
    QCoro::Task<bool> save(ChatSession session);
    /// The newest `limit` conversations, newest first.
    QCoro::Task<QList<ChatSession>> recentSessions(int limit);
    /// At most `limit` conversations whose title or a message text contains the trimmed text,
    /// ignoring case, newest first; an empty text gives the recent list. The first search of the
    /// process (or prepareSearch) opens every row once, in the background, and keeps what is searched
    /// in memory; later saves and deletions keep it current. A search waits for that opening.
    QCoro::Task<QList<ChatSession>> search(QString text, int limit);
    /// Starts opening the rows for search, unless started before; the result reports its progress.
    SearchPreparation *prepareSearch();
    /// The newest `limit` conversations of a project, newest first.
    QCoro::Task<QList<ChatSession>> projectSessions(QString projectID, int limit);
    /// Deletes the conversation's row.
    QCoro::Task<void> remove(QString id);
    /// Deletes every row.
    QCoro::Task<void> deleteAll();

private:
    struct Connection;

    [[nodiscard]] Connection *connection();
    bool saveNow(const ChatSession &session);
    QList<ChatSession> sessionsWithIDs(const QStringList &ids);

    QString m_path;
    Sealer m_sealer;
    // Outlives both workers (the database's writes update it, searches wait on it).
    std::unique_ptr<ConversationSearchIndex> m_searchIndex;
    std::unique_ptr<Connection> m_connection;
    bool m_opened = false;
    // Searches wait for the index here, so that writes go on meanwhile.
    std::unique_ptr<SerialExecutor> m_searchExecutor;
    // Declared last: it stops (and joins its thread) before the connection goes.
    std::unique_ptr<SerialExecutor> m_executor;
};
