// The searchable text of the saved conversations, opened once per process and held in memory only.
#pragma once

#include "conversation/ChatSession.h"

#include <QtCore/QByteArrayView>
#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

/// @brief How far the opening of the saved conversations for search has come. Lives on the thread
/// that made it; `changed` is emitted from the opening threads (receivers get it queued).
class SearchPreparation : public QObject {
    Q_OBJECT

public:
    struct State {
        qint64 opened = 0;
        qint64 total = 0;
        bool started = false;
        bool ready = false;
    };

    using QObject::QObject;

    /// The present state; any thread.
    [[nodiscard]] State state() const;
    /// Sets the state and emits `changed`; any thread (the opening's threads, tests).
    void publish(State state);

Q_SIGNALS:
    void changed();

private:

    std::atomic<qint64> m_opened { 0 };
    std::atomic<qint64> m_total { 0 };
    std::atomic<bool> m_started { false };
    std::atomic<bool> m_ready { false };
};

/// What a search has found so far: the first rows of its answer, and whether they are all of it.
struct FoundRows {
    QList<ChatSession> rows;
    /// False while the conversations are still being opened and more rows may follow these.
    bool complete = true;

    friend bool operator==(const FoundRows &, const FoundRows &) = default;
};

/// @brief For each saved conversation, its title and message texts lower-cased (as
/// QString::toLower does) in UTF-8 as one text, held deflated, with a small filter of the byte
/// triples it holds, and its row as the lists show it (every field but the messages, as the file
/// gives them back).
///
/// `start` opens every row of the database file on threads of its own, each reading the file
/// through a read-only connection, newest first in chunks; writes made meanwhile (`put`, `remove`,
/// `clear`, called in the order of the database's writes) win over what the opening read before
/// them. A query scans the conversations newest first, skipping those whose filter lacks a triple
/// of the query and inflating only the others. `find` waits for the opening; `findSoFar` answers
/// at once from the newest conversations opened so far, which are the first rows of the whole
/// answer. Nothing opened leaves memory; `release` drops it all until the next start. Thread-safe.
class ConversationSearchIndex {
public:
    /// Opens a sealed column's bytes into its UTF-8 text; none when it does not open.
    using Open = std::function<std::optional<QByteArray>(QByteArrayView)>;

    /// Rows an opening thread takes at a time, newest first.
    static constexpr std::size_t chunkRows = 32;

    /// Threads that open the rows unless told: half the cores, two to eight.
    [[nodiscard]] static int defaultThreads();

    /// Over the database file at `path`, its sealed columns opened with `open`, by `threads` threads.
    ConversationSearchIndex(QString path, Open open, int threads = defaultThreads());
    ~ConversationSearchIndex();
    ConversationSearchIndex(const ConversationSearchIndex &) = delete;
    ConversationSearchIndex &operator=(const ConversationSearchIndex &) = delete;

    /// Starts opening the rows unless that has started before; call it where the database writes.
    void start();
    [[nodiscard]] bool isStarted() const;
    /// Ends the opening (waiting for its threads) and answers every query, waiting or later, with none.
    void stop();
    /// Ends the opening and drops what it holds, as if never started: queries waiting meanwhile
    /// are answered with none, and the next start opens the file again. Call it where start is called.
    void release();

    /// The conversation as saved in row `rowID`; nothing until started.
    void put(const ChatSession &session, qint64 rowID);
    void remove(const QString &id);
    void clear();

    /// Once the opening is done: the rows (messages left empty) of at most `limit` conversations
    /// whose title or a message text contains `lowerQuery` (already lower-cased and trimmed, not
    /// empty), newest first (by start time, then by row). Empty when stopped before the opening was done.
    [[nodiscard]] QList<ChatSession> find(const QString &lowerQuery, int limit);
    /// As find, but none at once while the opening runs (or before it started).
    [[nodiscard]] std::optional<QList<ChatSession>> findIfReady(const QString &lowerQuery, int limit);
    /// As find, without waiting: while the opening runs, the matches among the newest
    /// conversations opened so far, complete once they reach `limit` or the opening is done.
    /// Before the start: none, not complete. After a stop: none, complete.
    [[nodiscard]] FoundRows findSoFar(const QString &lowerQuery, int limit);

    [[nodiscard]] SearchPreparation *preparation() { return &m_preparation; }

    /// The text searched in a conversation: lower-cased title and message texts in UTF-8, each
    /// after a 0xFF byte (which UTF-8 never holds, so no match runs from one into the next).
    [[nodiscard]] static QByteArray searchText(const QString &title, const QList<StoredMessage> &messages);

private:
    struct Entry {
        // What the lists show; row.id is the conversation's id.
        ChatSession row;
        double startedAt = 0;
        qint64 rowID = 0;
        // The search text, raw-deflated, and its size inflated.
        QByteArray packed;
        qsizetype textSize = 0;
        std::vector<quint64> filter;
        int filterShift = 0;
    };
    struct Part;

    // Where a row stands in the lists' order: newer first, then the later row.
    struct Place {
        double startedAt = 0;
        qint64 rowID = 0;
        [[nodiscard]] bool before(const Place &other) const
        {
            return startedAt != other.startedAt ? startedAt > other.startedAt : rowID > other.rowID;
        }
    };

    [[nodiscard]] static Entry entryFor(ChatSession row, double startedAt, qint64 rowID, QByteArray text);
    // The matches in the list order; with `upTo`, only among the entries placed at or before it.
    [[nodiscard]] QList<ChatSession> findLocked(const QByteArray &needle, int limit, const Place *upTo = nullptr);
    [[nodiscard]] bool holdsLocked(const Entry &entry, const QByteArray &needle);
    void build();
    void openChunks(const std::vector<Place> &order, quint64 generation);
    void addOpened(std::vector<Entry> &entries, quint64 generation, std::size_t chunk, const std::vector<Place> &order);
    void putLocked(Entry entry);
    void removeLocked(const QString &id);
    void publishProgress(bool force);

    QString m_path;
    Open m_open;
    int m_threads;
    SearchPreparation m_preparation;

    mutable std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    bool m_started = false;
    bool m_ready = false;
    // Bumped by clear(): what the opening read before it is dropped.
    quint64 m_generation = 0;
    // Conversations written since the opening started: the opening leaves them as written.
    QSet<QString> m_written;
    std::vector<Entry> m_entries;
    QHash<QString, qsizetype> m_slots;
    // While the opening runs: which of its chunks are in, and how many from the first are all in.
    std::vector<bool> m_chunksIn;
    std::size_t m_chunksInFromFirst = 0;
    // The oldest place of those chunks; set once the first chunk is in.
    std::optional<Place> m_openedUpTo;
    // Slots newest first; rebuilt on the next query after a change.
    std::vector<qsizetype> m_order;
    bool m_orderStale = false;
    // Where a query inflates an entry's text.
    QByteArray m_inflated;
    // Set by stop(): no start after it.
    bool m_closed = false;

    std::atomic<bool> m_stop { false };
    std::atomic<qint64> m_opened { 0 };
    std::atomic<qint64> m_total { 0 };
    std::atomic<qint64> m_published { -1 };
    // The next chunk of the opening's order that a thread takes.
    std::atomic<std::size_t> m_nextChunk { 0 };
    std::thread m_builder;
    // Held while the builder is joined (stop and release may both wait for it).
    std::mutex m_joinMutex;
};
