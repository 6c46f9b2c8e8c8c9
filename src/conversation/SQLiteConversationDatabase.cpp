#include "conversation/SQLiteConversationDatabase.h"

#include "base/PrivateFiles.h"
#include "base/async/PendingSaves.h"

#include "account/AtRestEnvelope.h"
#include "account/SealedFile.h"
#include "base/AppPaths.h"
#include "conversation/ConversationSearchIndex.h"
#include "conversation/ConversationStoreLogging.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QScopeGuard>
#include <QtCore/QStringDecoder>
#include <QtCore/QTimeZone>
#include <QtCore/QTimer>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <variant>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *setUpStatements[] = {
    "PRAGMA journal_mode=WAL;",
    "PRAGMA synchronous=NORMAL;",
    "CREATE TABLE IF NOT EXISTS conversations (\n    id TEXT PRIMARY KEY,\n    title TEXT NOT NULL,\n"
    "    messages_json TEXT NOT NULL,\n    model_id TEXT NOT NULL,\n    started_at REAL NOT NULL,\n"
    "    message_count INTEGER NOT NULL\n);",
    "DROP TABLE IF EXISTS conversations_fts;",
    // Every list reads newest first: without this index each page of a search sorts the whole table.
    "CREATE INDEX IF NOT EXISTS conversations_started_at ON conversations (started_at);",
};

// Added to tables made before projects existed (run only when the column is missing).
constexpr const char *addProjectColumnStatement = "ALTER TABLE conversations ADD COLUMN project_id TEXT;";
constexpr const char *projectColumnStatement
    = "SELECT COUNT(*) FROM pragma_table_info('conversations') WHERE name = 'project_id';";

constexpr const char *saveStatement = "INSERT OR REPLACE INTO conversations\n"
                                      "(id, title, messages_json, model_id, started_at, message_count, project_id)\n"
                                      "VALUES (?, ?, ?, ?, ?, ?, ?);";
constexpr const char *recentStatement
    = "SELECT id, title, messages_json, model_id, started_at, message_count, project_id\nFROM conversations\n"
      "ORDER BY started_at DESC\nLIMIT ?;";
constexpr QLatin1StringView withIDsStatement
    = "SELECT id, title, messages_json, model_id, started_at, message_count, project_id\nFROM conversations\n"
      "WHERE id IN (%1);"_L1;
constexpr const char *projectStatement
    = "SELECT id, title, messages_json, model_id, started_at, message_count, project_id\nFROM conversations\n"
      "WHERE project_id = ?\nORDER BY started_at DESC\nLIMIT ?;";
constexpr const char *deleteStatement = "DELETE FROM conversations WHERE id = ?;";
constexpr const char *deleteAllStatement = "DELETE FROM conversations;";

using Parameter = std::variant<QString, qint64>;

/// Runs a write on `executor`, counted in `pending` (and among the process's saves under way, which
/// quitting waits for) from the call until its job has run.
template <typename F> auto runCountedWrite(SerialExecutor &executor, std::atomic<int> &pending, F job)
{
    ++pending;
    return executor.run([&pending, job = std::move(job), underWay = PendingSaves::Scope()]() mutable {
        const auto counted = qScopeGuard([&pending] { --pending; });
        return job();
    });
}

/// SQLite's answer that the file is not a database or is damaged (primary codes CORRUPT, NOTADB).
bool isDamagedFileCode(int code)
{
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

std::string utf8(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

QString textColumn(const SQLite::Column &column)
{
    const char *text = column.getText();
    return QString::fromUtf8(text, column.getBytes());
}

QByteArrayView columnBytes(const SQLite::Column &column)
{
    return QByteArrayView(column.getText(), column.getBytes());
}

/// Opened UTF-8 text as the text form gives it (a leading byte-order mark kept).
QString openedText(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

/// A row whose columns are read but whose payload is not decoded yet.
struct RawRow {
    QString id;
    QString title;
    QByteArray payload;
    QString modelID;
    double startedAt = 0;
    qint64 messageCount = 0;
    std::optional<QString> projectID;
};

std::optional<RawRow> rawRow(SQLite::Statement &statement, const SQLiteConversationDatabase::Sealer &sealer)
{
    for (int i = 0; i < 4; ++i) {
        if (statement.getColumn(i).isNull())
            return std::nullopt;
    }
    RawRow row;
    row.id = textColumn(statement.getColumn(0));
    const std::optional<QByteArray> title = sealer.openBytes(columnBytes(statement.getColumn(1)));
    if (!title)
        return std::nullopt;
    row.title = openedText(*title);
    std::optional<QByteArray> payload = sealer.openBytes(columnBytes(statement.getColumn(2)));
    if (!payload)
        return std::nullopt;
    row.payload = std::move(*payload);
    row.modelID = textColumn(statement.getColumn(3));
    row.startedAt = statement.getColumn(4).getDouble();
    row.messageCount = statement.getColumn(5).getInt64();
    if (!statement.getColumn(6).isNull())
        row.projectID = textColumn(statement.getColumn(6));
    return row;
}

std::optional<ChatSession> sessionFrom(RawRow row)
{
    std::optional<QList<StoredMessage>> messages = StoredMessage::fromPayload(row.payload);
    if (!messages)
        return std::nullopt;
    ChatSession session;
    session.id = std::move(row.id);
    session.title = std::move(row.title);
    session.messages = std::move(*messages);
    session.modelID = std::move(row.modelID);
    session.startedAt = SQLiteConversationDatabase::startTimeFromColumn(row.startedAt);
    session.messageCount = row.messageCount;
    session.projectID = std::move(row.projectID);
    return session;
}

} // namespace

struct SQLiteConversationDatabase::Connection {
    explicit Connection(const std::string &path)
        : db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX)
    {
    }

    /// One statement; throws SQLite::Exception on failure.
    void execute(const char *sql)
    {
        SQLite::Statement statement(db, sql);
        statement.executeStep();
    }

    /// The statements that make the file ready; throws on the first failure.
    void setUp()
    {
        for (const char *statement : setUpStatements)
            execute(statement);
        SQLite::Statement hasProject(db, projectColumnStatement);
        if (hasProject.executeStep() && hasProject.getColumn(0).getInt64() == 0)
            execute(addProjectColumnStatement);
    }

    /// The rows of a statement read with `visit`; an empty list when it cannot be prepared.
    template <typename Visit> void rows(const char *sql, const QList<Parameter> &parameters, Visit visit)
    {
        try {
            SQLite::Statement statement(db, sql);
            int index = 1;
            for (const Parameter &parameter : parameters) {
                if (const QString *text = std::get_if<QString>(&parameter))
                    statement.bind(index++, utf8(*text));
                else
                    statement.bind(index++, static_cast<int64_t>(std::get<qint64>(parameter)));
            }
            while (statement.executeStep()) {
                if (!visit(statement))
                    break;
            }
        } catch (const SQLite::Exception &error) {
            qCWarning(lcConversationStore, "Conversation database read failed (SQLite code %d).", error.getErrorCode());
        }
    }

    QList<ChatSession> sessions(const char *sql, const QList<Parameter> &parameters, const Sealer &sealer)
    {
        QList<ChatSession> list;
        rows(sql, parameters, [&](SQLite::Statement &statement) {
            if (std::optional<RawRow> row = rawRow(statement, sealer)) {
                if (std::optional<ChatSession> session = sessionFrom(std::move(*row)))
                    list.append(std::move(*session));
            }
            return true;
        });
        return list;
    }

    SQLite::Database db;
};

QDateTime SQLiteConversationDatabase::startTimeFromColumn(double seconds)
{
    const double milliseconds = seconds * 1000.0;
    return std::isfinite(milliseconds)
        ? QDateTime::fromMSecsSinceEpoch(qint64(std::llround(std::clamp(milliseconds, -8.64e15, 8.64e15))), Qt::UTC)
        : QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

ChatSession SQLiteConversationDatabase::storedRow(const ChatSession &session)
{
    // Texts go to the file as UTF-8 (what does not encode comes back replaced), the start time
    // as seconds.
    const auto stored = [](const QString &text) { return QString::fromUtf8(text.toUtf8()); };
    ChatSession row;
    row.id = stored(session.id);
    row.title = stored(session.title);
    row.modelID = stored(session.modelID);
    row.startedAt = startTimeFromColumn(double(session.startedAt.toMSecsSinceEpoch()) / 1000.0);
    row.messageCount = session.messageCount;
    if (session.projectID)
        row.projectID = stored(*session.projectID);
    return row;
}

namespace {

/// What the text form gives for a column, in bytes: a plain value (no envelope) as it reads as
/// text, bytes that are not UTF-8 replaced as QString::fromUtf8 replaces them.
std::optional<QByteArray> plainBytes(QByteArrayView column, std::optional<QByteArray> opened)
{
    if (opened && !column.startsWith(QByteArrayView(AtRestEnvelope::prefix.data(), AtRestEnvelope::prefix.size()))
        && !opened->isValidUtf8())
        return QString::fromUtf8(*opened).toUtf8();
    return opened;
}

/// The sealer with its byte form filled in: the envelope's own when it is one of ours, else
/// through the text form.
SQLiteConversationDatabase::Sealer withBytes(SQLiteConversationDatabase::Sealer sealer)
{
    if (!sealer.openBytes) {
        sealer.openBytes = [open = sealer.open](QByteArrayView column) -> std::optional<QByteArray> {
            const std::optional<QString> text = open(QString::fromUtf8(column));
            return text ? std::optional(text->toUtf8()) : std::nullopt;
        };
    }
    return sealer;
}

} // namespace

SQLiteConversationDatabase::Sealer SQLiteConversationDatabase::Sealer::processKey()
{
    return { [](const QString &text) { return AtRestEnvelope::seal(text); },
        [](const QString &text) { return AtRestEnvelope::open(text); }, [] { return atRestKey().has_value(); },
        [](QByteArrayView column) { return plainBytes(column, AtRestEnvelope::openUtf8(column)); } };
}

SQLiteConversationDatabase::Sealer SQLiteConversationDatabase::Sealer::withKey(const AtRestKey &key)
{
    return { [key](const QString &text) { return AtRestEnvelope::seal(text, key); },
        [key](const QString &text) { return AtRestEnvelope::open(text, key); }, {},
        [key](QByteArrayView column) { return plainBytes(column, AtRestEnvelope::openUtf8(column, key)); } };
}

SQLiteConversationDatabase::SQLiteConversationDatabase(QString path, Sealer sealer)
    : m_path(std::move(path))
    , m_sealer(withBytes(std::move(sealer)))
    , m_searchIndex(std::make_unique<ConversationSearchIndex>(m_path, m_sealer.openBytes))
    , m_searchExecutor(std::make_unique<SerialExecutor>(u"ConversationSearch"_s))
    // Writes still queued when the database goes are written, not dropped.
    , m_executor(std::make_unique<SerialExecutor>(u"ConversationDatabase"_s, SerialExecutor::AtDestruction::runQueued))
{
}

SQLiteConversationDatabase::~SQLiteConversationDatabase()
{
    m_searchRelease.reset();
    // A search waiting for the index gives up first, so that its worker can stop.
    m_searchIndex->stop();
    m_searchExecutor.reset();
    m_executor.reset();
}

SQLiteConversationDatabase &SQLiteConversationDatabase::shared()
{
    static SQLiteConversationDatabase *database = new SQLiteConversationDatabase(AppPaths::dataFile(fileName));
    return *database;
}

std::unique_ptr<SQLiteConversationDatabase::Connection> SQLiteConversationDatabase::openAndSetUp(
    bool &damaged, std::unique_ptr<Connection> *keepDamaged) const
{
    damaged = false;
    std::unique_ptr<Connection> opened;
    try {
        opened = std::make_unique<Connection>(utf8(m_path));
        opened->setUp();
        return opened;
    } catch (const SQLite::Exception &error) {
        damaged = isDamagedFileCode(error.getErrorCode());
        qCCritical(lcConversationStore, "Conversation database could not be %s (SQLite code %d: %s).",
            opened ? "set up" : "opened", error.getErrorCode(), error.getErrorStr());
        // Closing now would let SQLite delete the write-ahead log it could not use; it is closed
        // after the files are set aside.
        if (damaged && keepDamaged != nullptr)
            *keepDamaged = std::move(opened);
        return nullptr;
    }
}

void SQLiteConversationDatabase::setAsideDamagedFile()
{
    // Moved while still open: the connection keeps its files, and what SQLite removes or writes as
    // it closes no longer reaches the names of the new database.
    const QString aside = SealedFile::asideName(m_path);
    bool moved = QFile::rename(m_path, aside);
    for (const QString &suffix : { u"-wal"_s, u"-shm"_s }) {
        if (QFile::exists(m_path + suffix) && !QFile::rename(m_path + suffix, aside + suffix))
            moved = false;
    }
    if (moved)
        qCWarning(lcConversationStore, "Damaged conversation database set aside as %s; a new one is started.",
            qPrintable(QFileInfo(aside).fileName()));
    else
        qCCritical(lcConversationStore, "Damaged conversation database could not be set aside.");
    m_connection.reset();
    m_searchIndex->clear();
}

SQLiteConversationDatabase::Connection *SQLiteConversationDatabase::connection()
{
    if (m_opened)
        return m_connection.get();
    m_opened = true;
    if (m_path.isEmpty()) {
        qCWarning(lcConversationStore, "Conversation database unavailable: no data folder.");
        return nullptr;
    }
    if (!PrivateFiles::makeFolder(QFileInfo(m_path).absolutePath())) {
        qCCritical(lcConversationStore, "Conversation database unavailable: its folder could not be made.");
        return nullptr;
    }
    // Made 0600 before SQLite opens it: its -wal and -shm files take the database's mode.
    for (const QString &suffix : { QString(), u"-wal"_s, u"-shm"_s })
        PrivateFiles::restrictPath(m_path + suffix);
    PrivateFiles::createEmpty(m_path);
    bool damaged = false;
    std::unique_ptr<Connection> damagedConnection;
    m_connection = openAndSetUp(damaged, &damagedConnection);
    if (!m_connection && damaged) {
        // What SQLite cannot read is kept for whoever wants to look at it, and a new file started.
        setAsideDamagedFile();
        damagedConnection.reset();
        PrivateFiles::createEmpty(m_path);
        m_connection = openAndSetUp(damaged, nullptr);
    }
    return m_connection.get();
}

ConversationSaveOutcome SQLiteConversationDatabase::writeRow(
    Connection &db, const ChatSession &session, const QString &title, const QString &payload, bool &damaged)
{
    damaged = false;
    try {
        SQLite::Statement statement(db.db, saveStatement);
        statement.bind(1, utf8(session.id));
        statement.bind(2, utf8(title));
        statement.bind(3, utf8(payload));
        statement.bind(4, utf8(session.modelID));
        statement.bind(5, double(session.startedAt.toMSecsSinceEpoch()) / 1000.0);
        statement.bind(6, static_cast<int64_t>(session.messageCount));
        if (session.projectID)
            statement.bind(7, utf8(*session.projectID));
        else
            statement.bind(7);
        statement.exec();
        m_searchIndex->put(session, db.db.getLastInsertRowid());
        return ConversationSaveOutcome::saved;
    } catch (const SQLite::Exception &error) {
        damaged = isDamagedFileCode(error.getErrorCode());
        qCWarning(lcConversationStore, "Conversation not saved (SQLite code %d).", error.getErrorCode());
        return ConversationSaveOutcome::failed;
    }
}

ConversationSaveOutcome SQLiteConversationDatabase::saveNow(const ChatSession &session)
{
    if (m_sealer.hasKey && !m_sealer.hasKey()) {
        qCWarning(lcConversationStore, "Conversation not saved yet: the keyring gives no at-rest key.");
        return ConversationSaveOutcome::waitingForKey;
    }
    const QString payload = QString::fromUtf8(StoredMessage::payload(session.messages));
    const std::optional<QString> sealedPayload = m_sealer.seal(payload);
    const std::optional<QString> sealedTitle = m_sealer.seal(session.title);
    if (!sealedPayload || !sealedTitle) {
        qCWarning(lcConversationStore, "Conversation not saved: it could not be sealed.");
        return ConversationSaveOutcome::failed;
    }
    Connection *db = connection();
    if (!db) {
        qCWarning(lcConversationStore, "Conversation not saved: the database is not open.");
        return ConversationSaveOutcome::failed;
    }
    bool damaged = false;
    const ConversationSaveOutcome outcome = writeRow(*db, session, *sealedTitle, *sealedPayload, damaged);
    if (!damaged)
        return outcome;
    // The file went bad under us: keep it aside, start a new one and write there.
    setAsideDamagedFile();
    m_opened = false;
    db = connection();
    if (!db)
        return ConversationSaveOutcome::failed;
    return writeRow(*db, session, *sealedTitle, *sealedPayload, damaged);
}

QList<ChatSession> SQLiteConversationDatabase::sessionsWithIDs(const QStringList &ids)
{
    Connection *db = connection();
    if (!db || ids.isEmpty())
        return {};
    QStringList marks;
    QList<Parameter> parameters;
    for (const QString &id : ids) {
        marks.append(u"?"_s);
        parameters.append(id);
    }
    const QByteArray sql = QString(withIDsStatement).arg(marks.join(u", "_s)).toUtf8();
    QList<ChatSession> rows = db->sessions(sql.constData(), parameters, m_sealer);
    // In the order found (newest first); a row deleted since is left out.
    QHash<QString, qsizetype> place;
    for (qsizetype i = 0; i < ids.size(); ++i)
        place.insert(ids.at(i), i);
    std::sort(rows.begin(), rows.end(),
        [&place](const ChatSession &a, const ChatSession &b) { return place.value(a.id) < place.value(b.id); });
    return rows;
}

SearchPreparation *SQLiteConversationDatabase::prepareSearch()
{
    if (m_searchRelease)
        m_searchRelease->stop();
    m_executor->post([this] {
        if (connection())
            m_searchIndex->start();
    });
    return m_searchIndex->preparation();
}

void SQLiteConversationDatabase::closeSearch(std::chrono::milliseconds after)
{
    if (!m_searchRelease) {
        m_searchRelease = std::make_unique<QTimer>();
        m_searchRelease->setSingleShot(true);
        // Where the index starts, so that a search asked for before the release opens the rows anew after it.
        m_searchRelease->callOnTimeout([this] { m_executor->post([this] { m_searchIndex->release(); }); });
    }
    m_searchRelease->start(after);
}

QCoro::Task<SQLiteConversationDatabase::SaveResult> SQLiteConversationDatabase::save(ChatSession session)
{
    auto job = [this, session = std::move(session)] { return SaveResult { saveNow(session) }; };
    co_return co_await runCountedWrite(*m_executor, m_pendingWrites, std::move(job));
}

QCoro::Task<QList<ChatSession>> SQLiteConversationDatabase::recentSessions(int limit)
{
    auto job = [this, limit] {
        Connection *db = connection();
        return db ? db->sessions(recentStatement, { qint64(limit) }, m_sealer) : QList<ChatSession> {};
    };
    co_return co_await m_executor->run(std::move(job));
}

QCoro::Task<QList<ChatSession>> SQLiteConversationDatabase::foundRows(QString lowerQuery, int limit)
{
    if (limit < 1)
        co_return QList<ChatSession> {};
    // No write asked for before it is still waiting: the ready index answers at once, here.
    if (m_pendingWrites.load() == 0) {
        const std::optional<QList<ChatSession>> found = m_searchIndex->findIfReady(lowerQuery, limit);
        if (found)
            co_return *found;
    }
    // Started where the writes run, so that the index sees every write after the rows it opens;
    // once it is ready the query is answered there too, after the writes asked for before it.
    auto begin = [this, lowerQuery, limit]() -> std::optional<QList<ChatSession>> {
        if (!connection())
            return QList<ChatSession> {};
        m_searchIndex->start();
        return m_searchIndex->findIfReady(lowerQuery, limit);
    };
    const std::optional<QList<ChatSession>> ready = co_await m_executor->run(std::move(begin));
    if (ready)
        co_return *ready;
    auto find = [this, lowerQuery, limit] { return m_searchIndex->find(lowerQuery, limit); };
    co_return co_await m_searchExecutor->run(std::move(find));
}

QCoro::Task<FoundRows> SQLiteConversationDatabase::searchRowsSoFar(QString text, int limit)
{
    const QString query = text.trimmed().toLower();
    if (query.isEmpty())
        co_return FoundRows { co_await recentSessions(limit), true };
    // As foundRows: at once here when no write asked for before is waiting and the opening is under way.
    if (m_pendingWrites.load() == 0 && m_searchIndex->isStarted())
        co_return m_searchIndex->findSoFar(query, limit);
    auto begin = [this, query, limit] {
        if (!connection())
            return FoundRows {};
        m_searchIndex->start();
        return m_searchIndex->findSoFar(query, limit);
    };
    co_return co_await m_executor->run(std::move(begin));
}

QCoro::Task<QList<ChatSession>> SQLiteConversationDatabase::searchRows(QString text, int limit)
{
    const QString query = text.trimmed().toLower();
    if (query.isEmpty())
        co_return co_await recentSessions(limit);
    co_return co_await foundRows(query, limit);
}

QCoro::Task<QList<ChatSession>> SQLiteConversationDatabase::search(QString text, int limit)
{
    const QString query = text.trimmed().toLower();
    if (query.isEmpty())
        co_return co_await recentSessions(limit);
    const QList<ChatSession> rows = co_await foundRows(query, limit);
    if (rows.isEmpty())
        co_return QList<ChatSession> {};
    QStringList ids;
    ids.reserve(rows.size());
    for (const ChatSession &row : rows)
        ids.append(row.id);
    auto read = [this, ids] { return sessionsWithIDs(ids); };
    co_return co_await m_executor->run(std::move(read));
}

QCoro::Task<std::optional<ChatSession>> SQLiteConversationDatabase::sessionWithID(QString id)
{
    auto read = [this, id = std::move(id)]() -> std::optional<ChatSession> {
        QList<ChatSession> found = sessionsWithIDs({ id });
        if (found.isEmpty())
            return std::nullopt;
        return std::move(found.first());
    };
    co_return co_await m_executor->run(std::move(read));
}

QCoro::Task<QList<ChatSession>> SQLiteConversationDatabase::projectSessions(QString projectID, int limit)
{
    auto job = [this, projectID = std::move(projectID), limit] {
        Connection *db = connection();
        return db ? db->sessions(projectStatement, { projectID, qint64(limit) }, m_sealer) : QList<ChatSession> {};
    };
    co_return co_await m_executor->run(std::move(job));
}

QCoro::Task<void> SQLiteConversationDatabase::remove(QString id)
{
    auto job = [this, id = std::move(id)] {
        Connection *db = connection();
        if (!db)
            return;
        try {
            SQLite::Statement statement(db->db, deleteStatement);
            statement.bind(1, utf8(id));
            statement.exec();
            m_searchIndex->remove(id);
        } catch (const SQLite::Exception &error) {
            qCWarning(lcConversationStore, "Conversation not deleted (SQLite code %d).", error.getErrorCode());
        }
    };
    co_await runCountedWrite(*m_executor, m_pendingWrites, std::move(job));
}

QCoro::Task<void> SQLiteConversationDatabase::deleteAll()
{
    auto job = [this] {
        Connection *db = connection();
        if (!db)
            return;
        try {
            db->execute(deleteAllStatement);
            m_searchIndex->clear();
        } catch (const SQLite::Exception &error) {
            qCCritical(lcConversationStore, "Conversations not deleted (SQLite code %d).", error.getErrorCode());
        }
    };
    co_await runCountedWrite(*m_executor, m_pendingWrites, std::move(job));
}
