/*
 * Keeps an SQLite index in step with a Maildir tree and finds the file behind an indexed message.
 * database() opens the index on first use, and an index that does not open is set aside and made
 * anew. refresh() lists the folders, compares them with the stored rows by unique name, parses
 * just the new files on the thread pool and writes all differences in one transaction.
 * messageFile() goes from a row back to a path, even when the file was renamed since. The methods
 * share one connection without a lock, so calls have to come one at a time.
 */
#include "platform/mail/MaildirIndex.h"

#include "platform/mail/LocalMailStoreError.h"
#include "platform/mail/MaildirLayout.h"
#include "platform/mail/MaildirMessage.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QtCore/QCryptographicHash>
#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSet>
#include <QtCore/QUrl>
#include <QtConcurrent/QtConcurrentMap>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcMailIndex, "tamsorvell.pravel.MailIndex")

namespace {

// Part of the stamp that openOrThrow() compares; another number empties the data tables at the
// next open, and the refresh after it fills them again.
constexpr int mailIndexSchemaVersion = 2;
// A message file larger than this is left out of the index (no mail client keeps one).
constexpr qint64 mailIndexMaxFileBytes = 256LL * 1024 * 1024;

// Rows point at each other by plain integers without foreign keys, so nothing is deleted along
// with a message by itself. The root folder has the empty path. One unique name may stand once per
// mailbox, and refresh() has to keep to that or its insert fails.
const char *const mailIndexSchema[] = {
    "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS mailboxes (id INTEGER PRIMARY KEY, url TEXT NOT NULL, path TEXT NOT NULL UNIQUE)",
    "CREATE TABLE IF NOT EXISTS subjects (id INTEGER PRIMARY KEY, subject TEXT NOT NULL UNIQUE)",
    "CREATE TABLE IF NOT EXISTS addresses (id INTEGER PRIMARY KEY, address TEXT NOT NULL, comment TEXT,"
    " UNIQUE (address, comment))",
    "CREATE TABLE IF NOT EXISTS messages (id INTEGER PRIMARY KEY, conversation_id INTEGER NOT NULL,"
    " date_received INTEGER NOT NULL, subject_prefix TEXT NOT NULL DEFAULT '', subject INTEGER, sender INTEGER,"
    " mailbox INTEGER NOT NULL, read INTEGER NOT NULL, deleted INTEGER NOT NULL,"
    " unique_name TEXT NOT NULL, file_name TEXT NOT NULL, in_new INTEGER NOT NULL, size INTEGER NOT NULL,"
    " mtime INTEGER NOT NULL, UNIQUE (mailbox, unique_name))",
    "CREATE INDEX IF NOT EXISTS messages_date ON messages (date_received)",
    "CREATE TABLE IF NOT EXISTS recipients (message INTEGER NOT NULL, address INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS recipients_message ON recipients (message)",
    "CREATE TABLE IF NOT EXISTS attachments (id INTEGER PRIMARY KEY, message INTEGER NOT NULL, name TEXT)",
    "CREATE INDEX IF NOT EXISTS attachments_message ON attachments (message)",
};

// The tables emptied when the stamp does not match; meta is left out because it holds the stamp
// itself.
const char *const mailIndexDataTables[] = { "attachments", "recipients", "messages", "addresses",
    "subjects", "mailboxes" };

QString mailboxUrl(const MaildirLayout::Folder &folder)
{
    if (folder.relativePath.isEmpty())
        return u"maildir:///INBOX"_s;
    QStringList pieces;
    for (const QString &piece : folder.label.split(u'/', Qt::SkipEmptyParts))
        pieces.append(QString::fromLatin1(QUrl::toPercentEncoding(piece)));
    return u"maildir:///"_s + pieces.join(u'/');
}

// The path below the root: file "a" in new/ of the root folder gives "new/a", and in cur/ of
// "Work" it gives "Work/cur/a".
QString mailRelativeFile(const QString &folderPath, bool inNew, const QString &fileName)
{
    const QString sub = inNew ? u"new/"_s : u"cur/"_s;
    return folderPath.isEmpty() ? QString(sub + fileName) : QString(folderPath + u'/' + sub + fileName);
}

// For names read back from the index before they are joined to a path: a slash or a dot name would
// lead out of the message's own folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'/') && name != u"."_s && name != u".."_s;
}

// What the index holds of a message already stored. The file name and the new/ or cur/ place can
// change while the unique name stays the same; a difference in either makes a rename.
struct MailIndexKnown {
    qint64 id = 0;
    QString fileName;
    bool inNew = false;
};

/// A new file read from disk, parsed outside the transaction.
struct MailIndexNew {
    qint64 mailbox = 0;
    MaildirLayout::Entry entry;
    qint64 size = 0;
    // Seconds since 1970; stands in for the receive date when the envelope has none.
    qint64 mtime = 0;
    MaildirMessage::Envelope envelope;
};

/// Ids of subjects and addresses for one refresh that adds messages: remembered as they are found
/// or added, and looked up in the index only when it held some before.
class MailIndexLookups {
public:
    // The four statements are prepared once here and reused for each message of the refresh.
    explicit MailIndexLookups(SQLite::Database &db)
        : m_db(db)
        , m_findSubject(db, "SELECT id FROM subjects WHERE subject = ?")
        , m_addSubject(db, "INSERT INTO subjects (subject) VALUES (?)")
        , m_findAddress(db, "SELECT id FROM addresses WHERE address = ? AND comment IS ?")
        , m_addAddress(db, "INSERT INTO addresses (address, comment) VALUES (?, ?)")
    {
        // When both tables start empty, a subject or address can be in them only if this object
        // added it, and then the hashes know it. The searches are skipped in that case, which
        // spares the first fill one query per new value.
        SQLite::Statement any(db, "SELECT (SELECT COUNT(*) FROM subjects) + (SELECT COUNT(*) FROM addresses)");
        m_indexHoldsSome = any.executeStep() && any.getColumn(0).getInt64() > 0;
    }

    std::optional<qint64> subject(const QString &text)
    {
        // An empty subject gets no row; the message's subject column stays NULL.
        if (text.isEmpty())
            return std::nullopt;
        if (const auto known = m_subjects.constFind(text); known != m_subjects.cend())
            return *known;
        const qint64 id = idOf(m_findSubject, m_addSubject, text, QString());
        m_subjects.insert(text, id);
        return id;
    }
    qint64 address(const MaildirMessage::Address &address)
    {
        // The line feed keeps the two parts apart: "ab" with "c" and "a" with "bc" would otherwise
        // share the key "abc".
        const QString key = address.address + u'\n' + address.name;
        if (const auto known = m_addresses.constFind(key); known != m_addresses.cend())
            return *known;
        const qint64 id = idOf(m_findAddress, m_addAddress, address.address, address.name);
        m_addresses.insert(key, id);
        return id;
    }

private:
    /// `second` is the comment of an address (NULL when empty); unused for a subject.
    qint64 idOf(SQLite::Statement &find, SQLite::Statement &add, const QString &first, const QString &second)
    {
        // The address statements take two parameters and the subject ones take one, so the count
        // tells which pair was passed.
        const bool pair = find.getBindParameterCount() == 2;
        const std::string firstText = first.toStdString();
        const std::string secondText = second.toStdString();
        if (m_indexHoldsSome) {
            find.bind(1, firstText);
            // bind() with just an index binds NULL. The query compares with IS, which matches a
            // stored NULL where "=" would not, so an address without a name finds its row again.
            if (pair && second.isEmpty())
                find.bind(2);
            else if (pair)
                find.bind(2, secondText);
            const bool found = find.executeStep();
            // The id is read before the reset, which drops the current row.
            const qint64 id = found ? find.getColumn(0).getInt64() : 0;
            find.reset();
            if (found)
                return id;
        }
        add.bind(1, firstText);
        if (pair && second.isEmpty())
            add.bind(2);
        else if (pair)
            add.bind(2, secondText);
        add.exec();
        add.reset();
        // Read straight after the insert; another insert on this connection would change it.
        return m_db.getLastInsertRowid();
    }

    SQLite::Database &m_db;
    SQLite::Statement m_findSubject, m_addSubject, m_findAddress, m_addAddress;
    bool m_indexHoldsSome = false;
    // The remembered ids hold only as long as the transaction that added the rows is not rolled
    // back. refresh() creates this object inside its transaction and drops it before the commit.
    QHash<QString, qint64> m_subjects;
    QHash<QString, qint64> m_addresses;
};

/// One number per thread root: the first 63 bits of its SHA-256, so that the same root gives the
/// same conversation in every refresh without a table to look it up in.
qint64 mailConversationId(const QString &root)
{
    const QByteArray digest = QCryptographicHash::hash(root.toUtf8(), QCryptographicHash::Sha256);
    quint64 value = 0;
    // The first eight bytes are joined with the highest first. The cast to quint8 stops a byte
    // above 127 from being sign-extended over the bits already collected.
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | quint8(digest.at(i));
    // Dropping the lowest bit keeps the number within the signed 64-bit column and never negative:
    // eight bytes of 0xFF give 9223372036854775807.
    return static_cast<qint64>(value >> 1);
}

// Needs the caller's transaction to make the three deletes one step. The dependent rows must go
// too, because SQLite may give a freed id to a later message, which would then inherit them.
// Subjects and addresses stay, as other messages may use them.
void deleteMailIndexMessage(SQLite::Database &db, qint64 id)
{
    for (const char *sql : { "DELETE FROM recipients WHERE message = ?", "DELETE FROM attachments WHERE message = ?",
             "DELETE FROM messages WHERE id = ?" }) {
        SQLite::Statement statement(db, sql);
        statement.bind(1, static_cast<int64_t>(id));
        statement.exec();
    }
}

} // namespace

// Only stores the two paths; no file is touched until database() is called.
MaildirIndex::MaildirIndex(QString indexPath, QString root)
    : m_indexPath(std::move(indexPath))
    , m_root(std::move(root))
{
}

// Defined here because deleting the connection needs the complete SQLite::Database type.
MaildirIndex::~MaildirIndex() = default;

SQLite::Database &MaildirIndex::database()
{
    // An open connection is kept and never replaced, so the returned reference stays good for
    // later calls.
    if (!m_db)
        open();
    return *m_db;
}

// Lets SQLite::Exception out with m_db possibly set; open() clears it and decides whether to try
// again.
void MaildirIndex::openOrThrow()
{
    m_db = std::make_unique<SQLite::Database>(
        m_indexPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Narrowed to the owner before the tables exist, so no mail data is written under wider
    // permissions.
    QFile::setPermissions(m_indexPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    m_db->exec("PRAGMA journal_mode=WAL");
    m_db->exec("PRAGMA synchronous=NORMAL");
    // A negative size counts KiB, so this is a page cache of about 16 MB, not 16,000 pages.
    m_db->exec("PRAGMA cache_size=-16000");
    // Creating the tables, emptying them and writing the stamp succeed or fail together. A crash
    // in between cannot leave old rows under a new stamp.
    SQLite::Transaction transaction(*m_db);
    for (const char *sql : mailIndexSchema)
        m_db->exec(sql);
    // An index made for another root or another layout of the tables starts again empty.
    const std::string stamp = QString(QString::number(mailIndexSchemaVersion) + u'\n' + m_root).toStdString();
    SQLite::Statement read(*m_db, "SELECT value FROM meta WHERE key = 'stamp'");
    // A new file has no stamp row and counts as not current too; emptying its empty tables does no
    // harm.
    const bool current = read.executeStep() && read.getColumn(0).getString() == stamp;
    read.reset();
    if (!current) {
        for (const char *table : mailIndexDataTables)
            m_db->exec(std::string("DELETE FROM ") + table);
        SQLite::Statement write(*m_db, "INSERT OR REPLACE INTO meta (key, value) VALUES ('stamp', ?)");
        write.bind(1, stamp);
        write.exec();
    }
    transaction.commit();
}

// Tries twice: a first failure moves the file out of the way, a second one, such as a folder that
// cannot be written, goes to the caller.
void MaildirIndex::open()
{
    try {
        openOrThrow();
        return;
    } catch (const SQLite::Exception &error) {
        // The connection is closed before its files are renamed or removed.
        m_db.reset();
        // Set aside, never overwritten blind: the broken file keeps its bytes under another name.
        const QString aside = m_indexPath + u".broken-"_s
            + QDateTime::currentDateTimeUtc().toString(u"yyyyMMddHHmmss"_s);
        qCWarning(lcMailIndex) << "mail index did not open, set aside:" << error.getErrorCode();
        // QFile::rename() does not overwrite, so a file set aside within the same second has to go
        // first.
        QFile::remove(aside);
        // If the file cannot be renamed it is deleted, as the second try needs the name free.
        if (!QFile::rename(m_indexPath, aside))
            QFile::remove(m_indexPath);
        // These two belong to the old database; a leftover write-ahead log must not meet the new
        // file of the same name.
        QFile::remove(m_indexPath + u"-wal"_s);
        QFile::remove(m_indexPath + u"-shm"_s);
    }
    try {
        openOrThrow();
    } catch (const SQLite::Exception &error) {
        m_db.reset();
        throw LocalMailStore::StoreError::indexUnavailable(QString::fromUtf8(error.what()));
    }
}

// Reads and compares first and opens the transaction only when there is something to write. The
// counts tell what was stored, and skipped counts new files that gave no row.
MaildirIndex::RefreshCounts MaildirIndex::refresh()
{
    SQLite::Database &db = database();
    RefreshCounts counts;
    QElapsedTimer phase;
    phase.start();
    qint64 listedMs = 0;
    qint64 parsedMs = 0;
    try {
        // A root that does not exist gives an empty path and so no folders; every known mailbox
        // then counts as gone below and loses its messages.
        const QString canonicalRoot = QFileInfo(m_root).canonicalFilePath();
        const QList<MaildirLayout::Folder> folders = canonicalRoot.isEmpty() ? QList<MaildirLayout::Folder>()
                                                                             : MaildirLayout::folders(canonicalRoot);

        QHash<QString, std::pair<qint64, QString>> knownMailboxes; // path -> (id, url)
        {
            SQLite::Statement statement(db, "SELECT id, path, url FROM mailboxes");
            while (statement.executeStep()) {
                knownMailboxes.insert(QString::fromStdString(statement.getColumn(1).getString()),
                    { statement.getColumn(0).getInt64(), QString::fromStdString(statement.getColumn(2).getString()) });
            }
        }
        // Grouped by mailbox so that each folder's rows can be taken out and compared as a set.
        QHash<qint64, QHash<QString, MailIndexKnown>> known; // mailbox -> unique name -> row
        {
            SQLite::Statement statement(db, "SELECT id, mailbox, unique_name, file_name, in_new FROM messages");
            while (statement.executeStep()) {
                known[statement.getColumn(1).getInt64()].insert(QString::fromUtf8(statement.getColumn(2).getText()),
                    { statement.getColumn(0).getInt64(), QString::fromUtf8(statement.getColumn(3).getText()),
                        statement.getColumn(4).getInt() != 0 });
            }
        }

        // Each folder found ends up as listed or unlisted. A known mailbox that is in neither set
        // is gone from the disk.
        QList<std::pair<MaildirLayout::Folder, QList<MaildirLayout::Entry>>> listed;
        QSet<QString> listedPaths;
        QSet<QString> unlistedPaths;
        for (const MaildirLayout::Folder &folder : folders) {
            bool ok = true;
            const QString path = folder.relativePath.isEmpty() ? canonicalRoot
                                                               : QString(canonicalRoot + u'/' + folder.relativePath);
            QList<MaildirLayout::Entry> entries = MaildirLayout::entries(path, &ok);
            if (!ok) {
                // A folder that does not list this time keeps what the index knows of it.
                unlistedPaths.insert(folder.relativePath);
                continue;
            }
            listedPaths.insert(folder.relativePath);
            listed.append({ folder, std::move(entries) });
        }

        QList<std::pair<MaildirLayout::Folder, MaildirLayout::Entry>> candidates;
        QList<std::tuple<qint64, QString, bool>> renamed; // id, file name, in new/
        QList<qint64> vanished;
        for (const auto &[folder, entries] : listed) {
            const auto mailbox = knownMailboxes.constFind(folder.relativePath);
            // A folder new to the index has no rows, so each of its files becomes a candidate.
            QHash<QString, MailIndexKnown> rows = mailbox == knownMailboxes.cend()
                ? QHash<QString, MailIndexKnown>()
                : known.take(mailbox->first);
            QSet<QString> seen;
            for (const MaildirLayout::Entry &entry : entries) {
                // One unique name can show up twice, for instance in new/ and in cur/ while a
                // client moves it. The first entry counts; a second would break the unique rule of
                // the messages table and fail the whole transaction.
                if (seen.contains(entry.uniqueName))
                    continue;
                seen.insert(entry.uniqueName);
                const auto row = rows.constFind(entry.uniqueName);
                if (row != rows.cend()) {
                    // A flag change such as "a:2," to "a:2,S" alters only the name, so the row is
                    // updated and the file is not read again.
                    if (row->fileName != entry.fileName || row->inNew != entry.inNew)
                        renamed.append({ row->id, entry.fileName, entry.inNew });
                    // What is matched leaves the set, and what remains has vanished: with rows a
                    // and b and files a and c, a is kept, c is a candidate and b is deleted. The
                    // erase comes last because it ends the iterator used above.
                    rows.erase(row);
                    continue;
                }
                // Rows are compared within one folder, so a message moved to another folder is new
                // there and vanished here; it is parsed again and stored as a new row.
                candidates.append({ folder, entry });
            }
            for (const MailIndexKnown &gone : std::as_const(rows))
                vanished.append(gone.id);
        }
        // Folders that are gone (not merely unlisted) lose their messages.
        QList<qint64> vanishedMailboxes;
        for (auto it = knownMailboxes.cbegin(); it != knownMailboxes.cend(); ++it) {
            if (listedPaths.contains(it.key()) || unlistedPaths.contains(it.key()))
                continue;
            vanishedMailboxes.append(it->first);
            for (const MailIndexKnown &gone : known.value(it->first))
                vanished.append(gone.id);
        }

        // New files are read and parsed on the thread pool before the transaction opens; the one
        // writer then stores them in listing order.
        const auto readCandidate = [&canonicalRoot](const std::pair<MaildirLayout::Folder, MaildirLayout::Entry> &candidate)
            -> std::optional<MailIndexNew> {
            // Runs on pool threads, so it uses only its argument and the root path and stays away
            // from the database connection.
            const auto &[folder, entry] = candidate;
            QFile file(canonicalRoot + u'/' + mailRelativeFile(folder.relativePath, entry.inNew, entry.fileName));
            const QFileInfo info(file);
            // The size is checked before the open, so an oversized file is never loaded. A file
            // that went away since the listing fails to open and is skipped.
            if (info.size() > mailIndexMaxFileBytes || !file.open(QIODevice::ReadOnly))
                return std::nullopt;
            std::optional<MaildirMessage::Envelope> envelope = MaildirMessage::readEnvelope(file.readAll());
            if (!envelope)
                return std::nullopt;
            return MailIndexNew { 0, entry, info.size(), info.lastModified().toSecsSinceEpoch(), std::move(*envelope) };
        };
        listedMs = phase.restart();
        // Blocks until all files are parsed. The results keep the order of the input, so
        // parsed.at(i) belongs to candidates.at(i).
        const QList<std::optional<MailIndexNew>> parsed = QtConcurrent::blockingMapped(candidates, readCandidate);
        parsedMs = phase.restart();
        QList<std::pair<MaildirLayout::Folder, MailIndexNew>> fresh;
        for (qsizetype i = 0; i < parsed.size(); ++i) {
            // A file without a result gets no row, so the next refresh finds it as a candidate and
            // tries again.
            if (parsed.at(i))
                fresh.append({ candidates.at(i).first, *parsed.at(i) });
            else
                ++counts.skipped;
        }

        // A new empty folder or a changed URL comes with no message to write, yet its mailbox row
        // still needs the transaction.
        bool foldersChanged = !vanishedMailboxes.isEmpty();
        for (const auto &[folder, entries] : listed) {
            const auto mailbox = knownMailboxes.constFind(folder.relativePath);
            if (mailbox == knownMailboxes.cend() || mailbox->second != mailboxUrl(folder))
                foldersChanged = true;
        }
        // With nothing changed the index is not written at all; only the skipped count can be
        // above zero here.
        if (fresh.isEmpty() && renamed.isEmpty() && vanished.isEmpty() && !foldersChanged)
            return counts;

        // An exception from here on rolls everything back when this object is destroyed, so
        // readers see the index either before or after the refresh.
        SQLite::Transaction transaction(db);
        for (const qint64 id : std::as_const(vanished))
            deleteMailIndexMessage(db, id);
        for (const qint64 id : std::as_const(vanishedMailboxes)) {
            SQLite::Statement statement(db, "DELETE FROM mailboxes WHERE id = ?");
            statement.bind(1, static_cast<int64_t>(id));
            statement.exec();
        }
        // Mailboxes are stored before messages, because each message row needs the id of its
        // mailbox.
        for (const auto &[folder, entries] : listed) {
            const QString url = mailboxUrl(folder);
            const auto mailbox = knownMailboxes.constFind(folder.relativePath);
            if (mailbox == knownMailboxes.cend()) {
                SQLite::Statement statement(db, "INSERT INTO mailboxes (url, path) VALUES (?, ?)");
                statement.bind(1, url.toStdString());
                statement.bind(2, folder.relativePath.toStdString());
                statement.exec();
                // The message inserts below take the id from this map; without the entry they
                // would store mailbox 0.
                knownMailboxes.insert(folder.relativePath, { db.getLastInsertRowid(), url });
            } else if (mailbox->second != url) {
                SQLite::Statement statement(db, "UPDATE mailboxes SET url = ? WHERE id = ?");
                statement.bind(1, url.toStdString());
                statement.bind(2, static_cast<int64_t>(mailbox->first));
                statement.exec();
            }
        }
        {
            SQLite::Statement update(db, "UPDATE messages SET file_name = ?, in_new = ?, read = ?, deleted = ? WHERE id = ?");
            for (const auto &[id, fileName, inNew] : std::as_const(renamed)) {
                update.bind(1, fileName.toStdString());
                update.bind(2, inNew ? 1 : 0);
                // Read takes both a place in cur/ and the S flag; a file in new/ counts as unread
                // whatever its name says. "a:2,ST" in cur/ gives read 1 and deleted 1.
                update.bind(3, !inNew && MaildirLayout::hasFlag(fileName, u'S') ? 1 : 0);
                update.bind(4, MaildirLayout::hasFlag(fileName, u'T') ? 1 : 0);
                update.bind(5, static_cast<int64_t>(id));
                update.exec();
                // SQLite refuses new values on a statement that has run and was not reset.
                update.reset();
                ++counts.renamed;
            }
        }
        if (!fresh.isEmpty()) {
            MailIndexLookups lookups(db);
            // The subject prefix is a fixed empty text and takes no parameter, so from there on
            // the numbers lag the columns by one: subject is the fourth column but parameter 3.
            SQLite::Statement insert(db,
                "INSERT INTO messages (conversation_id, date_received, subject_prefix, subject, sender, mailbox, read,"
                " deleted, unique_name, file_name, in_new, size, mtime) VALUES (?, ?, '', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
            SQLite::Statement recipient(db, "INSERT INTO recipients (message, address) VALUES (?, ?)");
            SQLite::Statement attachment(db, "INSERT INTO attachments (message, name) VALUES (?, ?)");
            for (const auto &[folder, message] : std::as_const(fresh)) {
                const MaildirMessage::Envelope &envelope = message.envelope;
                const QString root = envelope.threadRoot.isEmpty()
                    ? u"\u0001"_s + folder.relativePath + u'/' + message.entry.uniqueName
                    : envelope.threadRoot;
                insert.bind(1, static_cast<int64_t>(mailConversationId(root)));
                // A missing receive date is replaced by the file's modification time, as the
                // column takes no NULL.
                insert.bind(2, static_cast<int64_t>(envelope.received.value_or(message.mtime)));
                if (const std::optional<qint64> subject = lookups.subject(envelope.subject))
                    insert.bind(3, static_cast<int64_t>(*subject));
                else
                    insert.bind(3);
                if (envelope.sender)
                    insert.bind(4, static_cast<int64_t>(lookups.address(*envelope.sender)));
                else
                    insert.bind(4);
                // Looked up by path and not by id, since the mailbox may have got its row only a
                // few steps above.
                insert.bind(5, static_cast<int64_t>(knownMailboxes.value(folder.relativePath).first));
                const QString &fileName = message.entry.fileName;
                insert.bind(6, !message.entry.inNew && MaildirLayout::hasFlag(fileName, u'S') ? 1 : 0);
                insert.bind(7, MaildirLayout::hasFlag(fileName, u'T') ? 1 : 0);
                insert.bind(8, message.entry.uniqueName.toStdString());
                insert.bind(9, fileName.toStdString());
                insert.bind(10, message.entry.inNew ? 1 : 0);
                insert.bind(11, static_cast<int64_t>(message.size));
                insert.bind(12, static_cast<int64_t>(message.mtime));
                insert.exec();
                insert.reset();
                // Kept in a variable because the inserts below, including those that
                // lookups.address() makes for a new address, change the connection's last row id.
                const int64_t id = db.getLastInsertRowid();
                for (const MaildirMessage::Address &address : envelope.recipients) {
                    recipient.bind(1, id);
                    recipient.bind(2, static_cast<int64_t>(lookups.address(address)));
                    recipient.exec();
                    recipient.reset();
                }
                for (const QString &name : envelope.attachments) {
                    attachment.bind(1, id);
                    attachment.bind(2, name.toStdString());
                    attachment.exec();
                    attachment.reset();
                }
                ++counts.added;
            }
        }
        transaction.commit();
        // Set after the commit; it includes the messages of folders that are gone.
        counts.removed = static_cast<int>(vanished.size());
        qCDebug(lcMailIndex) << "mail index refreshed: added" << counts.added << "removed" << counts.removed
                             << "renamed" << counts.renamed << "skipped" << counts.skipped << "in" << listedMs << "+"
                             << parsedMs << "+" << phase.elapsed() << "ms (list, parse, write)";
        return counts;
    } catch (const SQLite::Exception &error) {
        // The transaction was undone while the exception left the block, so the index is as it was
        // before the refresh, and the next one can start over.
        throw LocalMailStore::StoreError::indexUnavailable(QString::fromUtf8(error.what()));
    }
}

// Returns nothing when the id is not in the index or its file is not found, and throws only when
// the index itself fails. It changes no row: a new name found here is stored by the next refresh.
std::optional<QString> MaildirIndex::messageFile(qint64 id)
{
    QString folderPath;
    QString fileName;
    QString unique;
    bool inNew = false;
    try {
        SQLite::Statement statement(database(),
            "SELECT mb.path, m.file_name, m.in_new, m.unique_name FROM messages m"
            " JOIN mailboxes mb ON mb.id = m.mailbox WHERE m.id = ?");
        statement.bind(1, static_cast<int64_t>(id));
        if (!statement.executeStep())
            return std::nullopt;
        folderPath = QString::fromStdString(statement.getColumn(0).getString());
        fileName = QString::fromStdString(statement.getColumn(1).getString());
        inNew = statement.getColumn(2).getInt() != 0;
        unique = QString::fromStdString(statement.getColumn(3).getString());
    } catch (const SQLite::Exception &error) {
        throw LocalMailStore::StoreError::indexUnavailable(QString::fromUtf8(error.what()));
    }
    // The name comes from the database and becomes part of a path, so it is checked before it is
    // joined.
    if (!isPlainFileName(fileName))
        return std::nullopt;
    // The recorded name is tried first, which spares listing the folder in the usual case. A path
    // that is no regular file falls through to the search below.
    if (std::optional<QString> path = MaildirLayout::resolvedInside(m_root, mailRelativeFile(folderPath, inNew, fileName))) {
        if (QFileInfo(*path).isFile())
            return path;
    }
    // Renamed by a flag change (or moved between new/ and cur/) since the refresh: same unique name.
    const std::optional<QString> folder = folderPath.isEmpty() ? std::optional<QString>(QFileInfo(m_root).canonicalFilePath())
                                                               : MaildirLayout::resolvedInside(m_root, folderPath);
    // The root's canonical path is an empty string, not nullopt, when the root is gone, so both
    // are tested.
    if (!folder || folder->isEmpty())
        return std::nullopt;
    // With "a:2," stored and "a:2,S" on disk, the first try misses, and the listing finds the file
    // by its unique name "a".
    for (const MaildirLayout::Entry &entry : MaildirLayout::entries(*folder)) {
        if (entry.uniqueName != unique)
            continue;
        // The path is built from the entry just listed and not from the row, as both the name and
        // the new/ or cur/ place may have changed.
        if (std::optional<QString> path
            = MaildirLayout::resolvedInside(m_root, mailRelativeFile(folderPath, entry.inNew, entry.fileName)))
            return path;
    }
    // The file was deleted or moved to another folder; only a refresh can bring the index up to
    // date with that.
    return std::nullopt;
}
