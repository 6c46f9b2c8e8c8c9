// The local file of saved conversations: one SQLite row per conversation, titles and messages sealed.
#pragma once

#include "account/AtRestKey.h"
#include "base/async/SerialExecutor.h"
#include "conversation/ChatSession.h"

#include <QtCore/QStringList>

#include <QCoroTask>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace SQLite {
class Database;
}
class ConversationSearchIndex;
struct FoundRows;
class QTimer;
class SearchPreparation;

/// How a conversation's save ended.
enum class ConversationSaveOutcome {
    saved,
    /// The keyring gave no key (locked or absent): nothing was written.
    waitingForKey,
    /// The database could not be opened or refused the write.
    failed,
};

/// @brief Owner of "conversations.sqlite3": saves, lists, searches and deletes conversations.
///
/// Every call runs on its own worker thread, one at a time, in call order; results come back on the
/// caller's thread. A search that finds the opened rows ready and no save or deletion waiting is
/// answered at once on the caller's thread. The file is opened at the first call, in write-ahead-log mode. A file SQLite
/// reports as not a database or as damaged (at opening or at a write) is set aside with its -wal and
/// -shm files as "<name>.unreadable-<time>" and a new one is started; when no file can be opened or
/// set up every write fails and every read is empty, and the failure is logged. Reads report
/// nothing: rows that do not open or decode are skipped. A write that fails is logged (never with
/// user text) and answered so the caller can keep the conversation.
class SQLiteConversationDatabase {
public:
    /// Seals and opens the title and messages columns.
    struct Sealer {
        std::function<std::optional<QString>(const QString &)> seal;
        std::function<std::optional<QString>(const QString &)> open;
        /// Whether the key is there now; unset: always.
        std::function<bool()> hasKey;
        /// Opens a column's bytes into UTF-8 text, as `open` does; unset: through `open`.
        std::function<std::optional<QByteArray>(QByteArrayView)> openBytes;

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

    /// What a save came to; true only when the row was written.
    struct SaveResult {
        ConversationSaveOutcome outcome = ConversationSaveOutcome::failed;
        explicit operator bool() const { return outcome == ConversationSaveOutcome::saved; }
    };

    /// Writes the conversation, replacing a row with the same id.
    QCoro::Task<SaveResult> save(ChatSession session);
    /// The newest `limit` conversations, newest first.
    QCoro::Task<QList<ChatSession>> recentSessions(int limit);
    /// At most `limit` conversations whose title or a message text contains the trimmed text,
    /// ignoring case, newest first; an empty text gives the recent list. The first search of the
    /// process (or prepareSearch) opens every row once, in the background, and keeps what is searched
    /// in memory; later saves and deletions keep it current. A search waits for that opening.
    QCoro::Task<QList<ChatSession>> search(QString text, int limit);
    /// As search, but each found conversation as the history list shows it, answered from memory:
    /// every field but the messages, which are left empty (sessionWithID opens the whole one).
    /// An empty text gives the recent list, whole.
    QCoro::Task<QList<ChatSession>> searchRows(QString text, int limit);
    /// As searchRows, without waiting for the opening: while it runs, the first rows of the answer
    /// found among the newest conversations opened so far (see ConversationSearchIndex::findSoFar),
    /// complete once they are the whole answer. Starts the opening, after the writes asked for before.
    QCoro::Task<FoundRows> searchRowsSoFar(QString text, int limit);
    /// The conversation with that id, whole; none when there is no such row or it does not open.
    QCoro::Task<std::optional<ChatSession>> sessionWithID(QString id);
    /// Starts opening the rows for search, unless started before; the result reports its progress.
    /// Calls off a release that closeSearch set.
    SearchPreparation *prepareSearch();
    /// How long search keeps the opened rows after the history screen closed.
    static constexpr std::chrono::milliseconds searchReleaseDelay = std::chrono::minutes(5);
    /// The history screen closed: unless prepareSearch is called within `after`, what the search
    /// opened is dropped then (the next search opens the rows again). Call it on the thread that
    /// calls prepareSearch.
    void closeSearch(std::chrono::milliseconds after = searchReleaseDelay);
    /// The newest `limit` conversations of a project, newest first.
    QCoro::Task<QList<ChatSession>> projectSessions(QString projectID, int limit);
    /// Deletes the conversation's row.
    QCoro::Task<void> remove(QString id);
    /// Deletes every row.
    QCoro::Task<void> deleteAll();

    /// A row's start time from its started_at column (seconds since 1970).
    [[nodiscard]] static QDateTime startTimeFromColumn(double seconds);
    /// What the row written for `session` reads back as, messages left out.
    [[nodiscard]] static ChatSession storedRow(const ChatSession &session);

private:
    struct Connection;

    [[nodiscard]] Connection *connection();
    /// Opens the file and runs the set-up; none on failure. `damaged` tells that SQLite found the
    /// file not a database or corrupt; the connection to such a file is then left in `keepDamaged`.
    [[nodiscard]] std::unique_ptr<Connection> openAndSetUp(
        bool &damaged, std::unique_ptr<Connection> *keepDamaged) const;
    /// Moves the file and its -wal and -shm files aside, then closes the connection.
    void setAsideDamagedFile();
    ConversationSaveOutcome saveNow(const ChatSession &session);
    ConversationSaveOutcome writeRow(
        Connection &db, const ChatSession &session, const QString &title, const QString &payload, bool &damaged);
    QList<ChatSession> sessionsWithIDs(const QStringList &ids);
    /// The rows of the search for `lowerQuery` (trimmed, not empty), from the index.
    QCoro::Task<QList<ChatSession>> foundRows(QString lowerQuery, int limit);

    QString m_path;
    Sealer m_sealer;
    // Outlives both workers (the database's writes update it, searches wait on it).
    std::unique_ptr<ConversationSearchIndex> m_searchIndex;
    // Drops the search's rows a while after the history screen closed; made at the first close.
    std::unique_ptr<QTimer> m_searchRelease;
    std::unique_ptr<Connection> m_connection;
    bool m_opened = false;
    // Saves and deletions called but not yet run; a search waits for them.
    std::atomic<int> m_pendingWrites { 0 };
    // Searches wait for the index here, so that writes go on meanwhile.
    std::unique_ptr<SerialExecutor> m_searchExecutor;
    // Declared last: it stops (and joins its thread) before the connection goes.
    std::unique_ptr<SerialExecutor> m_executor;
};
