// The vault index: one SQLite file holding the chunks of every note in an FTS5 table, the file
// stamps, the link graph, one vector per note and the vocabulary. One serial worker owns the
// connection; every statement runs there, one operation at a time.
#pragma once

#include "base/async/SerialExecutor.h"
#include "vault/ObsidianParser.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <QCoroTask>

#include <future>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_map>
#include <vector>

namespace SQLite {
class Database;
class Statement;
}
class WordEmbedding;

/// @brief One chunk found for a query.
struct VaultCandidate {
    ObsidianChunk chunk;
    QDateTime modifiedAt;
    /// The negated bm25 value of a full-text match (higher is better); 0 for rows read otherwise.
    double lexicalScore = 0;
    /// The note's semantic standout; 0 except for semantic candidates.
    double semanticStandout = 0;
    friend bool operator==(const VaultCandidate &, const VaultCandidate &) = default;
};

/// @brief The vault overview: note count, top-level folders and tags, most first.
struct VaultStats {
    struct Entry {
        QString name;
        int count = 0;
        friend bool operator==(const Entry &, const Entry &) = default;
    };
    int noteCount = 0;
    QList<Entry> folders;
    QList<Entry> tags;
    friend bool operator==(const VaultStats &, const VaultStats &) = default;

    /// Ordered by count, highest first, then by name; the first `limit`.
    [[nodiscard]] static QList<Entry> topEntries(const QHash<QString, int> &counts, int limit);
};

struct FileStamp {
    QDateTime modifiedAt;
    qint64 size = 0;
};

/// @brief The stored note vectors of one table, laid out for scoring many notes at once.
struct NoteVectors {
    static constexpr size_t lanes = 8;
    /// The notes' paths, in stored order.
    QStringList paths;
    size_t dimension = 0;
    /// Eight notes at a time, interleaved: value i of note lanes * b + k at (b * dimension + i) * lanes + k;
    /// the last block's unused lanes are zero.
    std::vector<float> blocks;
};

/// @brief The index database itself: synchronous, used only on the index's worker (or by one
/// thread in tests and benchmarks). When it is not usable every read gives its empty result and
/// every write does nothing; nothing here throws.
class ObsidianIndexDatabase {
public:
    /// Opens (creating it, mode 0600) the file at `filePath`.
    explicit ObsidianIndexDatabase(const QString &filePath);
    ~ObsidianIndexDatabase();
    ObsidianIndexDatabase(const ObsidianIndexDatabase &) = delete;
    ObsidianIndexDatabase &operator=(const ObsidianIndexDatabase &) = delete;

    /// The chunk table's tokenizer clause; a stored table with another one is dropped at opening.
    static const QString tokenizer;

    [[nodiscard]] bool isUsable() const { return m_usable; }

    /// Replaces what the index holds for the note, in one transaction; a transaction that fails
    /// is rolled back and leaves no stamp, so the next crawl retries the note. False then.
    bool insertNote(const ObsidianNote &note, const QDateTime &modifiedAt, qint64 size);
    /// A note of a batch and its file's stamp.
    struct NoteWrite {
        ObsidianNote note;
        QDateTime modifiedAt;
        qint64 size = 0;
    };
    /// Replaces what the index holds for each note in one transaction, each note under a savepoint
    /// of its own: a note that fails is rolled back alone and leaves no stamp. Stops before the next
    /// note once `stop` is requested. The number of notes written.
    int insertNotes(const QList<NoteWrite> &notes, std::stop_token stop = {});
    void removeFile(const QString &path);
    void reset();
    /// Ties stored vectors to `tableID` (0: no table). A present table with another id than the
    /// recorded one empties the vectors and makes every stamp stale, so the next crawl re-parses all.
    void bindEmbedding(int tableID);

    [[nodiscard]] QHash<QString, FileStamp> fileStamps();
    [[nodiscard]] int vectorCount();
    /// `expression` comes from VaultRecallLogic::searchExpression; a malformed one gives nothing.
    [[nodiscard]] QList<VaultCandidate> search(const QString &expression, int limit);
    [[nodiscard]] QHash<QString, QList<VaultCandidate>> notes(const QStringList &linkKeys);
    [[nodiscard]] QHash<QString, QList<VaultCandidate>> backlinks(const QStringList &linkKeys, int limitPerKey);
    [[nodiscard]] QList<VaultCandidate> chunks(const QString &path);
    [[nodiscard]] QStringList recentPaths(int limit);
    [[nodiscard]] QStringList paths(const QString &linkKey, int limit);
    /// The notes that stand out by similarity to `query`, most first, each as its first row. The
    /// notes in `held` (whose rows the caller has read already) are not read: their candidates carry
    /// only the path and the standout.
    [[nodiscard]] QList<VaultCandidate> semanticCandidates(const std::vector<float> &query, int limit,
        double minimumStandout, const QSet<QString> &held = {});
    [[nodiscard]] const NoteVectors &allVectors();
    [[nodiscard]] const QSet<QString> &vocabulary();
    [[nodiscard]] VaultStats stats(int folderLimit, int tagLimit);

private:
    /// The statement for `sql`, prepared once per connection and handed out reset, its values
    /// cleared; none when it cannot be prepared.
    SQLite::Statement *cached(const char *sql);
    /// Writes the note inside the running transaction; false when a step fails.
    bool writeNote(const ObsidianNote &note, const QDateTime &modifiedAt, qint64 size);
    /// Forgets what a rolled-back write may have left in the caches.
    void forgetAfterRollback();
    bool createSchema();
    bool execute(const QString &sql, bool logFailure = true);
    void checkTokenizer();
    void backfillLinks();
    int countRows(const QString &table);
    void clearCaches();
    bool replaceLinks(const ObsidianNote &note);
    bool replaceVector(const ObsidianNote &note);
    bool addWords(const ObsidianNote &note);
    bool removeChunks(const QString &path);
    bool loadRowids();
    /// The rows of a note in chunk order (only the first with `firstOnly`).
    QList<VaultCandidate> rowsOf(const QString &path, bool firstOnly);
    QStringList pathsWithKey(const QString &linkKey);
    /// The rows with these ids that can be read (rank 0), many a statement.
    QHash<qint64, VaultCandidate> rowsById(const std::vector<qint64> &rowids);
    /// The first row of each note that has one, read many notes a statement.
    QHash<QString, VaultCandidate> firstRows(const QStringList &paths);
    /// The candidate in the columns from `column` on (title, heading, text, tags, path, links,
    /// modified_at, rank); none when one of the first six is null.
    static std::optional<VaultCandidate> readCandidate(SQLite::Statement &statement, int column);
    QList<VaultCandidate> readCandidates(SQLite::Statement &statement);

    std::unique_ptr<SQLite::Database> m_db;
    /// Declared after the connection, so they are finalised before it closes.
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
    bool m_usable = false;
    std::optional<VaultStats> m_cachedStats;
    std::optional<NoteVectors> m_cachedVectors;
    std::optional<QSet<QString>> m_cachedVocabulary;
    NoteVectors m_noVectors;
    QSet<QString> m_noWords;
    /// The chunk row ids of each path.
    QHash<QString, QList<qint64>> m_rowids;
    /// When each path's first row was written (milliseconds since the epoch), kept with the row ids.
    QHash<QString, qint64> m_firstWritten;
    bool m_rowidsLoaded = false;
    /// The paths of each link key, built from the row ids when asked.
    std::optional<QHash<QString, QStringList>> m_pathsByKey;
};

/// @brief The index as the rest of the application reaches it: a serial worker owning the database.
class ObsidianIndex {
public:
    /// The default file is "obsidian-index.sqlite3" in the application's data folder.
    explicit ObsidianIndex(std::optional<QString> filePath = std::nullopt);
    ~ObsidianIndex();

    /// The application's instance, created on first use.
    [[nodiscard]] static ObsidianIndex &shared();
    /// Points shared() at another file (tests); the previous instance is released.
    static void replaceShared(std::optional<QString> filePath);

    /// Runs `f(database)` on the worker; the awaiting coroutine resumes with its result.
    template <typename F> auto run(F f) -> QCoro::Task<std::invoke_result_t<F, ObsidianIndexDatabase &>>
    {
        ObsidianIndexDatabase *db = m_db.get();
        return m_executor->run([db, f = std::move(f)]() mutable { return f(*db); });
    }
    /// Queues `f(database)` on the worker; the future holds its result once it has run.
    template <typename F> auto post(F f) -> std::future<std::invoke_result_t<F, ObsidianIndexDatabase &>>
    {
        using R = std::invoke_result_t<F, ObsidianIndexDatabase &>;
        auto promise = std::make_shared<std::promise<R>>();
        std::future<R> result = promise->get_future();
        ObsidianIndexDatabase *db = m_db.get();
        m_executor->post([db, promise, f = std::move(f)]() mutable {
            if constexpr (std::is_void_v<R>) {
                f(*db);
                promise->set_value();
            } else {
                promise->set_value(f(*db));
            }
        });
        return result;
    }
    /// Runs `f(database)` on the worker and blocks the calling thread (a crawl's worker) until done.
    template <typename F> auto call(F f) -> std::invoke_result_t<F, ObsidianIndexDatabase &>
    {
        return post(std::move(f)).get();
    }

    /// The vector of a text: the normalised sum of its words' vectors; none without a table or a
    /// known word. Unit length, the table's dimension. Any thread.
    [[nodiscard]] static std::optional<std::vector<float>> embeddingVector(const QString &text);
    /// The same with a given table (none gives none).
    [[nodiscard]] static std::optional<std::vector<float>> embeddingVector(const QString &text, const WordEmbedding *table);
    /// The lower-case words that count for a vector: the first 120 of the first 1200 characters.
    [[nodiscard]] static QStringList embeddingWords(const QString &text);
    /// The text that stands for a note: title, sorted tags and the opening two chunks.
    [[nodiscard]] static QString vectorText(const ObsidianNote &note);
    [[nodiscard]] static QByteArray vectorData(const std::vector<float> &vector);
    [[nodiscard]] static std::vector<float> floats(const QByteArray &blob);
    /// The distinct words of a note for the vocabulary.
    [[nodiscard]] static QSet<QString> vocabularyWords(const ObsidianNote &note);
    /// The words of a text: from a letter or digit through letters, digits, ".", "_" and "-", to
    /// the last letter or digit. Each as (start, length) in UTF-16 units.
    [[nodiscard]] static QList<std::pair<qsizetype, qsizetype>> words(const QString &text);

private:
    std::unique_ptr<SerialExecutor> m_executor;
    std::unique_ptr<ObsidianIndexDatabase> m_db;
};
