/*
 * Keeps a searchable copy of a note vault in one SQLite database: note chunks in a full-text
 * table, beside file stamps, links between notes, at most one embedding vector a note, and a word
 * list. ObsidianIndexDatabase does the storage work: writeNote replaces what is held for a note,
 * while search, backlinks and semanticCandidates read it back as VaultCandidate rows. Reads lean
 * on maps kept in memory (row ids per path, first written times, lazily built caches), so a write
 * has to update or drop them and a rollback has to forget them. ObsidianIndex owns the database
 * and a serial executor, hands out one shared instance under a mutex, and holds the static
 * functions that turn text into words and vectors.
 */
#include "vault/ObsidianIndex.h"

#include "base/AppPaths.h"
#include "base/text/Graphemes.h"
#include "vault/VaultLogging.h"
#include "vault/WordEmbedding.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

using namespace Qt::StringLiterals;

namespace ObsidianIndexSql {

std::string utf8(const QString &text)
{
    return text.toStdString();
}

// Straight from SQLite's buffer: no std::string in between.
QString columnText(SQLite::Statement &statement, int i)
{
    const SQLite::Column column = statement.getColumn(i);
    const char *text = column.getText();
    // The pointer belongs to SQLite and lasts only until the statement moves on or is reset;
    // fromUtf8 copies the bytes before that. The byte count is asked for after the text, so it is
    // the length of the UTF-8 form.
    return QString::fromUtf8(text, column.getBytes());
}

// Undoes the join that writeNote stores. An empty column gives an empty list, where a plain split
// would give a list holding one empty string: "" becomes no tags, "a, b" becomes a and b.
QStringList splitStored(const QString &text, const QString &separator)
{
    if (text.isEmpty())
        return {};
    return text.split(separator);
}

// Fractions below a millisecond are cut off, not rounded: 12.3456 seconds become 12345 ms.
QDateTime dateOfSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0), Qt::UTC);
}

// The milliseconds of a stored time, as dateOfSeconds gives them.
qint64 msecsOfSeconds(double seconds)
{
    return qint64(seconds * 1000.0);
}

// Times are stored as seconds in a REAL column, with the milliseconds as the fraction: 1500 ms are
// stored as 1.5.
double secondsOf(const QDateTime &date)
{
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

// A prepared statement, or none when it cannot be prepared (the reason in `error`).
std::unique_ptr<SQLite::Statement> prepare(SQLite::Database &db, const QString &sql, QString *error = nullptr)
{
    // SQLiteCpp reports a failed preparation by throwing; catching it here lets the callers work
    // with a null check instead.
    try {
        return std::make_unique<SQLite::Statement>(db, utf8(sql));
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return nullptr;
    }
}

// Steps once; a row or completion is success.
bool stepOnce(SQLite::Statement &statement)
{
    try {
        statement.executeStep();
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The next row; false at the end and on an error (the read ends with what it has).
bool nextRow(SQLite::Statement &statement)
{
    try {
        return statement.executeStep();
    } catch (const std::exception &) {
        return false;
    }
}

// Common words that say little about a note's subject. Entries are lower case because
// embeddingWords lowers the text before it compares, and words of one or two characters need no
// entry, as their length already drops them.
const QStringList &embeddingStopWords()
{
    // A function-local static is built on the first call, once, even when several threads arrive
    // together; later calls return the same list.
    static const QStringList words = [] {
        QStringList list = u"about after again all also any because been before being between both can come could "
                           u"each even every get give going good here how into just know like look made make many "
                           u"may might more most much must need new now off one only other out over own really said "
                           u"same see should since some still such sure take than thing things think those through "
                           u"time too try under until use used using very want way well what when where which while "
                           u"who why will would yet"_s.split(u' ');
        return list;
    }();
    return words;
}

// The full set embeddingWords filters with: the function words listed here joined with
// embeddingStopWords. It is a set because each word of a text is looked up in it.
const QSet<QString> &vectorStopWords()
{
    static const QSet<QString> set = [] {
        QSet<QString> s;
        for (const QString &w : u"and are but did does for from had has have its our that the their then there these "
                                u"they this was were with you your"_s.split(u' '))
            s.insert(w);
        for (const QString &w : embeddingStopWords())
            s.insert(w);
        return s;
    }();
    return set;
}

// The inside of an IN list for n bound values: 3 gives "?, ?, ?", 0 gives an empty string.
QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks.append(u"?"_s);
    return marks.join(u", "_s);
}

// The dot products of the query with the notes of `Blocks` consecutive blocks (NoteVectors'
// layout), into `out`. Each note's sum runs over the dimension in order, one float product and one
// float addition a step, as a plain loop over one note does; the eight lanes of a block are two
// vector values of four, so the compiler keeps them lane by lane, in registers, instead of
// regrouping the loop over the dimension. Neighbouring blocks share each query value.
template <size_t Blocks> void blockDots(const float *blocks, size_t dimension, const float *query, float *out)
{
    using Four = float __attribute__((vector_size(4 * sizeof(float))));
    constexpr size_t lanes = NoteVectors::lanes;
    // The code below splits a block into exactly two vectors of four floats, so another lane count
    // in NoteVectors has to stop the build here.
    static_assert(lanes == 8);
    // Two running sums a block: the even index holds lanes 0 to 3, the odd one lanes 4 to 7.
    Four sums[2 * Blocks] = {};
    for (size_t i = 0; i < dimension; ++i) {
        const float q = query[i];
        const Four factor = { q, q, q, q };
        for (size_t b = 0; b < Blocks; ++b) {
            // Within a block the values lie by dimension first, then by note. With 3 dimensions,
            // value 2 of block 1 starts at (1 * 3 + 2) * 8 = 40, and the eight floats from there
            // belong to eight different notes.
            const float *values = blocks + (b * dimension + i) * lanes;
            Four low;
            Four high;
            // Copied with memcpy because a float array need not have the alignment a vector value
            // asks for; a cast and a direct read would assume it.
            std::memcpy(&low, values, sizeof low);
            std::memcpy(&high, values + 4, sizeof high);
            sums[2 * b] += low * factor;
            sums[2 * b + 1] += high * factor;
        }
    }
    // The sums already lie in note order, so `out` receives 8 * Blocks floats, one a note, and
    // must have room for them.
    std::memcpy(out, sums, sizeof sums);
}

} // namespace ObsidianIndexSql

using namespace ObsidianIndexSql;

// Goes into both the CREATE statement and the text checkTokenizer looks for, so changing it makes
// the next opening drop and recreate the chunk table. Porter stemming lets "running" match "run",
// and the folding of diacritics lets "cafe" match an accented spelling.
const QString ObsidianIndexDatabase::tokenizer = u"porter unicode61 remove_diacritics 2"_s;

// The largest counts first, equal counts by name. The tie-break matters because a hash hands out
// its entries in no fixed order: with a=2, b=3, c=2 and a limit of 2 the result is b, a on each
// run.
QList<VaultStats::Entry> VaultStats::topEntries(const QHash<QString, int> &counts, int limit)
{
    QList<Entry> entries;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        entries.append({ it.key(), it.value() });
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.name < b.name;
    });
    // A negative limit is treated as zero; resize must not be given a negative size.
    if (entries.size() > limit)
        entries.resize(std::max(limit, 0));
    return entries;
}

// Opens or creates the index file and brings its schema up to date. Nothing is thrown to the
// caller: on failure m_usable stays false and the public methods then return empty results.
ObsidianIndexDatabase::ObsidianIndexDatabase(const QString &filePath)
{
    // A new file is made empty, with permissions for its owner, before SQLite opens it; SQLite
    // takes a file of zero length as a new database. If this step fails, opening below still tries
    // to create the file.
    if (!filePath.isEmpty() && !QFile::exists(filePath)) {
        QFile file(filePath);
        if (file.open(QIODevice::WriteOnly))
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    try {
        // OPEN_FULLMUTEX puts the connection in SQLite's serialized mode, where SQLite itself
        // guards each call on it. The maps and caches of this class have no such lock.
        m_db = std::make_unique<SQLite::Database>(utf8(filePath),
            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_FULLMUTEX);
        // Done again after opening, so that a file that already existed gets the same permissions.
        QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    } catch (const std::exception &) {
        m_db.reset();
    }
    // createSchema also answers false when the database did not open, so m_usable alone tells the
    // other methods whether m_db may be used.
    m_usable = createSchema();
    if (!m_usable)
        qCCritical(lcVault, "Obsidian index unavailable — vault recall is disabled for this launch.");
}

ObsidianIndexDatabase::~ObsidianIndexDatabase() = default;

bool ObsidianIndexDatabase::execute(const QString &sql, bool logFailure)
{
    QString error;
    auto statement = prepare(*m_db, sql, &error);
    if (!statement) {
        if (logFailure)
            qCCritical(lcVault, "Index schema step failed: %s", qUtf8Printable(error));
        return false;
    }
    return stepOnce(*statement);
}

// Creates what is missing and leaves existing tables as they are, so it runs at each opening.
// False means a table the index cannot do without could not be made.
bool ObsidianIndexDatabase::createSchema()
{
    if (!m_db)
        return false;
    execute(u"PRAGMA journal_mode=WAL;"_s);
    execute(u"PRAGMA synchronous=NORMAL;"_s);
    // Has to come before the CREATE below: IF NOT EXISTS would keep a chunk table with the old
    // tokenizer.
    checkTokenizer();
    // Column order is part of the contract with search, whose bm25 weights are given by position.
    // UNINDEXED columns are stored with the row but cannot be matched or looked up quickly.
    const QString chunksSQL = u"CREATE VIRTUAL TABLE IF NOT EXISTS chunks USING fts5(\n    title,\n    heading,\n    text,\n"
                              u"    tags,\n    path UNINDEXED,\n    link_key UNINDEXED,\n    links UNINDEXED,\n"
                              u"    modified_at UNINDEXED,\n    ordinal UNINDEXED,\n    tokenize='"_s
        + tokenizer + u"'\n);"_s;
    if (!execute(chunksSQL))
        return false;
    // One stamp a file, written last by writeNote, so a row here means the note was stored
    // completely.
    if (!execute(u"CREATE TABLE IF NOT EXISTS files (\n    path TEXT PRIMARY KEY,\n    modified_at REAL NOT NULL,\n"
                 u"    size INTEGER NOT NULL\n);"_s))
        return false;
    if (!execute(u"CREATE TABLE IF NOT EXISTS links (\n    source TEXT NOT NULL,\n    target_key TEXT NOT NULL\n);"_s))
        return false;
    // These indexes speed up the lookup by target in backlinks and the deletes by source. A
    // failure costs time but no results, so it does not make the schema fail.
    execute(u"CREATE INDEX IF NOT EXISTS links_target ON links (target_key);"_s);
    execute(u"CREATE INDEX IF NOT EXISTS links_source ON links (source);"_s);
    if (!execute(u"CREATE TABLE IF NOT EXISTS note_vectors (\n    path TEXT PRIMARY KEY,\n    vector BLOB NOT NULL\n);"_s))
        return false;
    if (!execute(u"CREATE TABLE IF NOT EXISTS words (\n    word TEXT PRIMARY KEY\n) WITHOUT ROWID;"_s))
        return false;
    // Last, because it reads the chunk table and writes the link table, which must both exist by
    // now.
    backfillLinks();
    return true;
}

// Drops the chunk table when it was created with another tokenizer. An FTS5 table keeps the
// tokenizer it was created with, and its stored terms would not line up with queries cut
// differently. A new database has no such table yet and returns early.
void ObsidianIndexDatabase::checkTokenizer()
{
    auto statement = prepare(*m_db, u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?;"_s);
    if (!statement)
        return;
    statement->bind(1, "chunks");
    if (!nextRow(*statement) || statement->getColumn(0).isNull())
        return;
    const QString sql = columnText(*statement, 0);
    // The finished read has to be let go first: SQLite refuses to drop a table while a statement
    // on the connection is still reading.
    statement.reset();
    // sqlite_master keeps the CREATE text as it was written, so this fragment must be spelled just
    // as createSchema spells it.
    if (sql.contains(u"tokenize='"_s + tokenizer + u"'"_s))
        return;
    execute(u"DROP TABLE chunks;"_s);
    qCInfo(lcVault, "Vault index tokenizer changed; dropped the chunk table for the next crawl to refill.");
}

// Zero for an empty table and also when the count cannot be read, so callers cannot tell these
// apart. The table name is put into the SQL because a name cannot be bound as a value; pass fixed
// names only.
int ObsidianIndexDatabase::countRows(const QString &table)
{
    if (!m_db)
        return 0;
    auto statement = prepare(*m_db, u"SELECT COUNT(*) FROM "_s + table + u";"_s);
    if (!statement || !nextRow(*statement))
        return 0;
    return statement->getColumn(0).getInt();
}

// Fills the link table from the links stored with the chunks when it is empty although chunks
// exist. The keys are gathered per note in a set first, so a link repeated across a note's chunks
// yields one row, as replaceLinks does for a single note.
void ObsidianIndexDatabase::backfillLinks()
{
    if (countRows(u"links"_s) != 0 || countRows(u"chunks"_s) < 1)
        return;
    auto statement = prepare(*m_db, u"SELECT path, links FROM chunks WHERE links != '';"_s);
    if (!statement)
        return;
    QHash<QString, QSet<QString>> keysByPath;
    QStringList order;
    while (nextRow(*statement)) {
        if (statement->getColumn(0).isNull() || statement->getColumn(1).isNull())
            continue;
        const QString path = columnText(*statement, 0);
        // A note's links to itself are left out, as in replaceLinks; otherwise it would appear
        // among its own backlinks.
        const QString own = ObsidianParser::linkKey(path);
        if (!keysByPath.contains(path))
            order.append(path);
        QSet<QString> &keys = keysByPath[path];
        for (const QString &link : columnText(*statement, 1).split(u'\n')) {
            const QString key = ObsidianParser::linkKey(link);
            if (!key.isEmpty() && key != own)
                keys.insert(key);
        }
    }
    // Ends the read before the writing transaction starts.
    statement.reset();
    if (order.isEmpty())
        return;
    // One transaction for all rows: without it each insert would be committed, and synced as
    // needed, on its own.
    execute(u"BEGIN IMMEDIATE;"_s, false);
    for (const QString &path : std::as_const(order)) {
        for (const QString &key : keysByPath.value(path)) {
            QString error;
            auto insert = prepare(*m_db, u"INSERT INTO links (source, target_key) VALUES (?, ?);"_s, &error);
            if (!insert) {
                qCCritical(lcVault, "Index schema step failed: %s", qUtf8Printable(error));
                // One link that cannot be stored does not hold up the others.
                continue;
            }
            insert->bind(1, utf8(path));
            insert->bind(2, utf8(key));
            stepOnce(*insert);
        }
    }
    execute(u"COMMIT;"_s, false);
    qCInfo(lcVault, "Backfilled the vault link graph for %ld notes.", long(order.size()));
}

// Forgets what is computed from the tables as a whole; each is rebuilt when next asked for. The
// row ids and first written times are not dropped here, because writeNote and removeChunks keep
// them in step themselves. References handed out by allVectors and vocabulary end with this call.
void ObsidianIndexDatabase::clearCaches()
{
    m_pathsByKey.reset();
    m_cachedStats.reset();
    m_cachedVectors.reset();
    m_cachedVocabulary.reset();
}

// A statement kept for reuse under its SQL text, returned reset and with no values bound.
// m_statements owns it. Two uses of the same text at once would reset each other, so finish with
// one before asking again. Null when it cannot be prepared; that failure is not remembered, and
// the next call tries again.
SQLite::Statement *ObsidianIndexDatabase::cached(const char *sql)
{
    auto found = m_statements.find(sql);
    if (found == m_statements.end()) {
        auto statement = prepare(*m_db, QString::fromUtf8(sql));
        if (!statement)
            return nullptr;
        found = m_statements.emplace(sql, std::move(statement)).first;
    }
    SQLite::Statement &statement = *found->second;
    (void)statement.tryReset();
    try {
        // Values from the last use would otherwise stay bound, and a parameter left out by mistake
        // would silently take the old one.
        statement.clearBindings();
    } catch (const std::exception &) {
        return nullptr;
    }
    return &statement;
}

// Replaces the links going out from a note, one row a target key. Links whose keys come out as b,
// b and the note's own key leave a single row for b. Links from other notes to this one belong to
// those notes and are not touched.
bool ObsidianIndexDatabase::replaceLinks(const ObsidianNote &note)
{
    SQLite::Statement *remove = cached("DELETE FROM links WHERE source = ?;");
    if (!remove)
        return false;
    // The old rows go even if the note has no links now, so the early return for an empty list
    // comes after this.
    remove->bind(1, utf8(note.path));
    if (!stepOnce(*remove))
        return false;
    const QString own = ObsidianParser::linkKey(note.path);
    // The list keeps the order in which links appear; the set is there to spot repeats.
    QStringList keys;
    QSet<QString> seen;
    for (const ObsidianChunk &chunk : note.chunks) {
        for (const QString &link : chunk.links) {
            const QString key = ObsidianParser::linkKey(link);
            if (!key.isEmpty() && key != own && !seen.contains(key)) {
                seen.insert(key);
                keys.append(key);
            }
        }
    }
    if (keys.isEmpty())
        return true;
    SQLite::Statement *insert = cached("INSERT INTO links (source, target_key) VALUES (?, ?);");
    if (!insert)
        return false;
    const std::string source = utf8(note.path);
    for (const QString &key : std::as_const(keys)) {
        (void)insert->tryReset();
        insert->bind(1, source);
        insert->bind(2, utf8(key));
        if (!stepOnce(*insert))
            return false;
    }
    return true;
}

// Stores the note's embedding vector in place of the old one. Having no word table, no chunks or
// no usable words counts as success: the note is still found by its text, and a missing vector
// must not undo the write. False is kept for database failures.
bool ObsidianIndexDatabase::replaceVector(const ObsidianNote &note)
{
    // The shared pointer keeps this table alive through the call, even if another one becomes
    // current meanwhile.
    const std::shared_ptr<const WordEmbedding> table = WordEmbeddings::current();
    if (!table)
        return true;
    SQLite::Statement *remove = cached("DELETE FROM note_vectors WHERE path = ?;");
    if (!remove)
        return false;
    // Deleted before it is known whether there will be a new vector, so a note whose text no
    // longer yields one does not keep the vector of its former text.
    remove->bind(1, utf8(note.path));
    if (!stepOnce(*remove))
        return false;
    if (note.chunks.isEmpty())
        return true;
    const auto vector = ObsidianIndex::embeddingVector(ObsidianIndex::vectorText(note), table.get());
    if (!vector)
        return true;
    SQLite::Statement *insert = cached("INSERT OR REPLACE INTO note_vectors (path, vector) VALUES (?, ?);");
    if (!insert)
        return false;
    const QByteArray blob = ObsidianIndex::vectorData(*vector);
    insert->bind(1, utf8(note.path));
    insert->bind(2, blob.constData(), int(blob.size()));
    return stepOnce(*insert);
}

// Adds the note's words to the shared word list. Rows carry no path, so a word is not taken out
// again when a note changes or is removed; reset empties the table.
bool ObsidianIndexDatabase::addWords(const ObsidianNote &note)
{
    const QSet<QString> words = ObsidianIndex::vocabularyWords(note);
    if (words.isEmpty())
        return true;
    // Many words a statement: a short batch is filled up with its last word, which the insert ignores.
    constexpr int perStatement = 64;
    SQLite::Statement *insert = cached("INSERT OR IGNORE INTO words (word) VALUES (?), (?), (?), (?), (?), (?), (?), "
                                       "(?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), "
                                       "(?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), "
                                       "(?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), "
                                       "(?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?), (?);");
    // The number of question marks in the SQL and perStatement have to agree; a mismatch is caught
    // here before any value is bound.
    if (!insert || insert->getBindParameterCount() != perStatement)
        return false;
    std::vector<std::string> batch;
    batch.reserve(perStatement);
    // Writes one batch, which must not be empty, as its last word is used for padding. With 3
    // words, parameters 1 to 3 take them and 4 to 64 all take the third.
    auto flush = [&] {
        (void)insert->tryReset();
        for (int i = 0; i < perStatement; ++i)
            insert->bind(i + 1, batch[size_t(std::min<qsizetype>(i, qsizetype(batch.size()) - 1))]);
        batch.clear();
        return stepOnce(*insert);
    };
    for (const QString &word : words) {
        batch.push_back(utf8(word));
        // A full batch is written at once, so `batch` never holds more than perStatement words.
        if (int(batch.size()) == perStatement && !flush())
            return false;
    }
    // The rest, if there is one: 128 words leave nothing after the second flush, 130 leave two.
    return batch.empty() || flush();
}

// Replaces all that is stored for one note: chunks, links, vector, words and, at the end, the file
// stamp. It opens no transaction and stops at the first failure with earlier steps done, so
// undoing them is up to insertNote or insertNotes.
bool ObsidianIndexDatabase::writeNote(const ObsidianNote &note, const QDateTime &modifiedAt, qint64 size)
{
    // Before the first change, so that a write that fails halfway does not leave caches of the
    // former state either.
    clearCaches();
    const std::string path = utf8(note.path);
    const double seconds = secondsOf(modifiedAt);
    // Also loads the row ids when they are not loaded yet, which the appends to m_rowids below
    // depend on: a later load would clear them and read the table again.
    bool ok = removeChunks(note.path);
    ok = ok && replaceLinks(note);
    ok = ok && replaceVector(note);
    const std::string key = utf8(ObsidianParser::linkKey(note.path));
    // One prepared insert for the note's chunks, reset between them.
    SQLite::Statement *insert = note.chunks.isEmpty() ? nullptr
                                                      : cached("INSERT INTO chunks (title, heading, text, tags, path, "
                                                               "link_key, links, modified_at, ordinal)\nVALUES (?, ?, "
                                                               "?, ?, ?, ?, ?, ?, ?);");
    // A note without chunks needs no insert and still gets its stamp, so it counts as indexed.
    if (!note.chunks.isEmpty() && !insert)
        ok = false;
    for (int i = 0; ok && i < note.chunks.size(); ++i) {
        const ObsidianChunk &chunk = note.chunks[i];
        (void)insert->tryReset();
        insert->bind(1, utf8(chunk.title));
        // The separators here and for tags and links are those readCandidate splits by; change
        // them together. A heading path of Work and Plans is stored as "Work > Plans".
        insert->bind(2, utf8(chunk.headingPath.join(u" > "_s)));
        insert->bind(3, utf8(chunk.text));
        insert->bind(4, utf8(chunk.tags.join(u", "_s)));
        insert->bind(5, utf8(chunk.path));
        insert->bind(6, key);
        insert->bind(7, utf8(chunk.links.join(u'\n')));
        insert->bind(8, seconds);
        // The position within the note. loadRowids sorts by it, which makes the row with ordinal 0
        // the note's first row.
        insert->bind(9, i);
        ok = stepOnce(*insert);
        // Keeps the maps equal to what loadRowids would read: row ids in chunk order, and the time
        // of the first chunk.
        if (ok) {
            m_rowids[note.path].append(m_db->getLastInsertRowid());
            // Taken through the stored seconds rather than straight from the date, so it equals
            // the value a reload computes.
            if (i == 0)
                m_firstWritten.insert(note.path, msecsOfSeconds(seconds));
        }
    }
    ok = ok && addWords(note);
    if (ok) {
        // The stamp comes last and only if all else succeeded; it is what fileStamps later reports
        // as indexed.
        if (SQLite::Statement *stamp = cached("INSERT OR REPLACE INTO files (path, modified_at, size) VALUES (?, ?, ?);")) {
            stamp->bind(1, path);
            stamp->bind(2, seconds);
            stamp->bind(3, static_cast<int64_t>(size));
            ok = stepOnce(*stamp);
        } else {
            ok = false;
        }
    }
    return ok;
}

// After a rollback the maps may name rows that no longer exist, and SQLite may give the same ids
// to other rows later. Clearing the loaded flag makes the next user read the table again.
void ObsidianIndexDatabase::forgetAfterRollback()
{
    clearCaches();
    m_rowids.clear();
    m_firstWritten.clear();
    m_rowidsLoaded = false;
}

// Stores one note in a transaction of its own, so that it is there completely or not at all.
bool ObsidianIndexDatabase::insertNote(const ObsidianNote &note, const QDateTime &modifiedAt, qint64 size)
{
    if (!m_usable)
        return false;
    // BEGIN fails when a transaction is already open or the database is locked. The note is then
    // written without one, and no COMMIT or ROLLBACK is sent, as there is none of ours to end.
    const bool inTransaction = execute(u"BEGIN IMMEDIATE;"_s, false);
    const bool ok = writeNote(note, modifiedAt, size);
    if (!inTransaction) {
        // Nothing is rolled back here, so the tables may hold part of the note; the row ids are
        // read again from what is really there.
        if (!ok)
            m_rowidsLoaded = false;
        return ok;
    }
    // A failed COMMIT goes on to the rollback as well, since the transaction can still be open
    // after it.
    if (ok && execute(u"COMMIT;"_s, false))
        return true;
    // A half-written note must not look indexed: undo it, stamp included.
    execute(u"ROLLBACK;"_s, false);
    forgetAfterRollback();
    return false;
}

// Stores many notes in one transaction, which saves a commit for each, and returns how many are
// stored. A note that fails is not counted and does not take the others with it.
int ObsidianIndexDatabase::insertNotes(const QList<NoteWrite> &notes, std::stop_token stop)
{
    if (!m_usable || notes.isEmpty())
        return 0;
    // A single note needs no savepoint: its own transaction already undoes it alone.
    if (notes.size() == 1)
        return stop.stop_requested() ? 0 : int(insertNote(notes.first().note, notes.first().modifiedAt, notes.first().size));
    // Without the common transaction each note gets its own try through insertNote.
    if (!execute(u"BEGIN IMMEDIATE;"_s, false)) {
        int written = 0;
        for (const NoteWrite &write : notes) {
            if (stop.stop_requested())
                break;
            written += insertNote(write.note, write.modifiedAt, write.size) ? 1 : 0;
        }
        return written;
    }
    int written = 0;
    for (const NoteWrite &write : notes) {
        // The stop is looked at between notes, never within one; notes finished before it are
        // still committed below.
        if (stop.stop_requested())
            break;
        // A note that fails is undone alone: its savepoint is rolled back, the others stay.
        if (!execute(u"SAVEPOINT note;"_s, false)) {
            // The row ids are dropped here too, so the next write or read starts from the table
            // and not from memory.
            forgetAfterRollback();
            continue;
        }
        if (writeNote(write.note, write.modifiedAt, write.size)) {
            // Folds the note into the outer transaction; it is permanent only after the COMMIT.
            execute(u"RELEASE note;"_s, false);
            ++written;
        } else {
            // ROLLBACK TO undoes the changes but leaves the savepoint in place, so the RELEASE
            // after it is needed to take it off the stack before the next note.
            execute(u"ROLLBACK TO note;"_s, false);
            execute(u"RELEASE note;"_s, false);
            // Forgets the rows of the other notes as well; the next note pays for one more read of
            // the row ids.
            forgetAfterRollback();
        }
    }
    // If this fails, none of the notes is stored, whatever `written` says, hence the 0 at the end.
    if (execute(u"COMMIT;"_s, false))
        return written;
    execute(u"ROLLBACK;"_s, false);
    forgetAfterRollback();
    return 0;
}

// Removes a note's chunks, stamp, outgoing links and vector. Links that point to it stay, since
// they belong to the notes that contain them and hold again if the note returns.
void ObsidianIndexDatabase::removeFile(const QString &path)
{
    if (!m_usable)
        return;
    clearCaches();
    removeChunks(path);
    for (const QString &sql : { u"DELETE FROM files WHERE path = ?;"_s, u"DELETE FROM links WHERE source = ?;"_s, u"DELETE FROM note_vectors WHERE path = ?;"_s }) {
        if (auto statement = prepare(*m_db, sql)) {
            statement->bind(1, utf8(path));
            stepOnce(*statement);
        }
    }
}

// Empties the index but keeps the schema and the prepared statements.
void ObsidianIndexDatabase::reset()
{
    if (!m_usable)
        return;
    clearCaches();
    // VACUUM gives the freed pages back to the file system. It cannot run inside a transaction, so
    // none is opened around this list.
    for (const QString &sql : { u"DELETE FROM chunks;"_s, u"DELETE FROM files;"_s, u"DELETE FROM links;"_s,
             u"DELETE FROM note_vectors;"_s, u"DELETE FROM words;"_s, u"VACUUM;"_s })
        execute(sql, false);
    m_rowids.clear();
    m_firstWritten.clear();
    // Empty maps are the right content for an empty table, so there is nothing to read again.
    m_rowidsLoaded = true;
}

// Deletes the chunk rows of one path. A path without rows is a success, which is the usual case
// for a new note.
bool ObsidianIndexDatabase::removeChunks(const QString &path)
{
    // The full-text table cannot look a path up without reading every row, so the rows of each
    // path are kept here (read once per opening) and deleted by row id.
    if (!loadRowids())
        return false;
    // Taken out of the map before the deletes, so writeNote can append the new row ids to a fresh
    // list. If a delete fails, the false result leads the inserting callers to have the ids read
    // again.
    const QList<qint64> rows = m_rowids.take(path);
    m_firstWritten.remove(path);
    if (rows.isEmpty())
        return true;
    SQLite::Statement *remove = cached("DELETE FROM chunks WHERE rowid = ?;");
    if (!remove)
        return false;
    for (qint64 row : rows) {
        (void)remove->tryReset();
        remove->bind(1, static_cast<int64_t>(row));
        if (!stepOnce(*remove))
            return false;
    }
    return true;
}

// Ties the stored vectors to one word table. The id is kept in the database's user_version, which
// is 0 in a new file, so ids must be positive. Under another id the old vectors are dropped, since
// vectors from different tables cannot be compared.
void ObsidianIndexDatabase::bindEmbedding(int tableID)
{
    if (!m_usable || tableID <= 0)
        return;
    auto read = prepare(*m_db, u"PRAGMA user_version;"_s);
    if (!read || !nextRow(*read))
        return;
    const int recorded = read->getColumn(0).getInt();
    read.reset();
    if (recorded == tableID)
        return;
    clearCaches();
    // The deleted vectors, the changed stamps and the new id belong together: the id recorded
    // alone would leave old vectors in use as if they matched.
    execute(u"BEGIN IMMEDIATE;"_s, false);
    execute(u"DELETE FROM note_vectors;"_s, false);
    // A stamp that can never match makes the next crawl re-parse (and re-embed) every note while
    // still removing the notes that are gone.
    execute(u"UPDATE files SET modified_at = -1.0e12;"_s, false);
    execute(u"PRAGMA user_version = "_s + QString::number(tableID) + u";"_s, false);
    execute(u"COMMIT;"_s, false);
}

// What is indexed, by path, with the time and size recorded at that write. An empty result can
// also mean that the table could not be read.
QHash<QString, FileStamp> ObsidianIndexDatabase::fileStamps()
{
    QHash<QString, FileStamp> stamps;
    if (!m_usable)
        return stamps;
    auto statement = prepare(*m_db, u"SELECT path, modified_at, size FROM files;"_s);
    if (!statement)
        return stamps;
    while (nextRow(*statement)) {
        if (statement->getColumn(0).isNull())
            continue;
        stamps.insert(columnText(*statement, 0),
            { dateOfSeconds(statement->getColumn(1).getDouble()), statement->getColumn(2).getInt64() });
    }
    return stamps;
}

int ObsidianIndexDatabase::vectorCount()
{
    return m_usable ? countRows(u"note_vectors"_s) : 0;
}

// Reads one candidate from eight columns starting at `column`, in this order: title, heading,
// text, tags, path, links, modified time, rank. The queries of rowsOf and rowsById must select
// them so; rowsById passes 1 because its column 0 is the row id.
std::optional<VaultCandidate> ObsidianIndexDatabase::readCandidate(SQLite::Statement &statement, int column)
{
    // The six text columns must all be present; a row that lacks one is skipped by the callers.
    for (int i = column; i < column + 6; ++i) {
        if (statement.getColumn(i).isNull())
            return std::nullopt;
    }
    VaultCandidate candidate;
    candidate.chunk.title = columnText(statement, column);
    candidate.chunk.headingPath = splitStored(columnText(statement, column + 1), u" > "_s);
    candidate.chunk.text = columnText(statement, column + 2);
    candidate.chunk.tags = splitStored(columnText(statement, column + 3), u", "_s);
    candidate.chunk.path = columnText(statement, column + 4);
    candidate.chunk.links = splitStored(columnText(statement, column + 5), u"\n"_s);
    candidate.modifiedAt = dateOfSeconds(statement.getColumn(column + 6).getDouble());
    // bm25 gives better matches lower, negative numbers; turned around, higher is better: -4.2
    // becomes 4.2.
    candidate.lexicalScore = -statement.getColumn(column + 7).getDouble();
    return candidate;
}

QList<VaultCandidate> ObsidianIndexDatabase::readCandidates(SQLite::Statement &statement)
{
    QList<VaultCandidate> result;
    while (nextRow(statement)) {
        if (std::optional<VaultCandidate> candidate = readCandidate(statement, 0))
            result.append(std::move(*candidate));
    }
    return result;
}

// Full-text search, best match first. The expression is FTS5 query syntax, and one that FTS5
// rejects fails at the first step and gives an empty result. The weights follow the column order
// of the table: title 3, heading 2, text 1, tags 2, and 0 for the unindexed columns.
QList<VaultCandidate> ObsidianIndexDatabase::search(const QString &expression, int limit)
{
    if (!m_usable)
        return {};
    // Ranked by row id and score alone: the ordering sees every matching row, and asking it for the
    // columns too would read each one's content. Only the rows kept are read, afterwards.
    SQLite::Statement *statement = cached("SELECT rowid, bm25(chunks, 3.0, 2.0, 1.0, 2.0, 0.0, 0.0, 0.0, 0.0, 0.0) AS rank\n"
                                          "FROM chunks\nWHERE chunks MATCH ?\nORDER BY rank\nLIMIT ?;");
    if (!statement) {
        qCCritical(lcVault, "Vault search failed to prepare.");
        return {};
    }
    statement->bind(1, utf8(expression));
    statement->bind(2, limit);
    std::vector<std::pair<qint64, double>> ranked;
    // The statement is reset right after this loop; left in the middle of its rows it would keep a
    // read open on the connection.
    while (nextRow(*statement))
        ranked.emplace_back(statement->getColumn(0).getInt64(), statement->getColumn(1).getDouble());
    (void)statement->tryReset();
    std::vector<qint64> rowids;
    rowids.reserve(ranked.size());
    for (const auto &[rowid, rank] : ranked)
        rowids.push_back(rowid);
    QHash<qint64, VaultCandidate> rows = rowsById(rowids);
    QList<VaultCandidate> found;
    found.reserve(qsizetype(ranked.size()));
    // rowsById returns a hash, which has no order, so the ranked list is walked again to restore
    // it. Rows that could not be read drop out, and the result may then be shorter than `limit`.
    for (const auto &[rowid, rank] : ranked) {
        const auto row = rows.find(rowid);
        if (row == rows.end())
            continue;
        // rowsById selects a rank of 0.0, so the real score is put in here.
        row->lexicalScore = -rank;
        found.append(std::move(*row));
    }
    return found;
}

// The full-text table has no index on its unindexed columns: a note's rows are found through the
// row ids kept per path, each read by row id, so link lookups and note reads never scan the table.
bool ObsidianIndexDatabase::loadRowids()
{
    // Read once, then kept current by writeNote and removeChunks until something clears the flag.
    // When the query cannot be prepared the flag stays false and the next call tries again.
    if (m_rowidsLoaded)
        return true;
    m_rowids.clear();
    m_firstWritten.clear();
    auto all = prepare(*m_db, u"SELECT rowid, path, ordinal, modified_at FROM chunks;"_s);
    if (!all)
        return false;
    struct Row {
        qint64 ordinal;
        qint64 row;
        double modifiedAt;
        // By position in the note, then by row id. Row ids alone would not do: row 9 with ordinal
        // 1 and row 12 with ordinal 0 must give the order 12, 9.
        bool operator<(const Row &other) const { return std::pair(ordinal, row) < std::pair(other.ordinal, other.row); }
    };
    QHash<QString, QList<Row>> byPath;
    while (nextRow(*all)) {
        if (!all->getColumn(1).isNull())
            byPath[columnText(*all, 1)].append(
                { all->getColumn(2).getInt64(), all->getColumn(0).getInt64(), all->getColumn(3).getDouble() });
    }
    for (auto it = byPath.begin(); it != byPath.end(); ++it) {
        std::sort(it->begin(), it->end());
        QList<qint64> &rows = m_rowids[it.key()];
        for (const Row &row : std::as_const(*it))
            rows.append(row.row);
        // The time comes from the first row after sorting, the same chunk writeNote takes it from.
        m_firstWritten.insert(it.key(), msecsOfSeconds(it->first().modifiedAt));
    }
    m_rowidsLoaded = true;
    return true;
}

// A note's rows in chunk order, read one by one by row id. With `firstOnly` it stops at the first
// row that can be read, which need not be the first one kept for the path. An unknown path gives
// an empty list.
QList<VaultCandidate> ObsidianIndexDatabase::rowsOf(const QString &path, bool firstOnly)
{
    QList<VaultCandidate> result;
    if (!loadRowids())
        return result;
    const QList<qint64> rows = m_rowids.value(path);
    if (rows.isEmpty())
        return result;
    SQLite::Statement *statement
        = cached("SELECT title, heading, text, tags, path, links, modified_at, 0.0 AS rank FROM chunks WHERE rowid = ?;");
    if (!statement)
        return result;
    for (qint64 row : rows) {
        (void)statement->tryReset();
        statement->bind(1, static_cast<int64_t>(row));
        // At most one entry, as a row id is unique; empty when the row is gone or has a null
        // column.
        const QList<VaultCandidate> one = readCandidates(*statement);
        result += one;
        if (firstOnly && !result.isEmpty())
            break;
    }
    (void)statement->tryReset();
    return result;
}

// Reads many rows in batches. The result has no order, and rows that are missing or incomplete are
// simply absent from it.
QHash<qint64, VaultCandidate> ObsidianIndexDatabase::rowsById(const std::vector<qint64> &rowids)
{
    QHash<qint64, VaultCandidate> found;
    if (rowids.empty())
        return found;
    // A fixed number of values a statement, so it is prepared once: a short batch repeats its last
    // row id, which the IN list holds only once.
    constexpr size_t perStatement = 32;
    SQLite::Statement *statement
        = cached("SELECT rowid, title, heading, text, tags, path, links, modified_at, 0.0 AS rank FROM chunks\n"
                 "WHERE rowid IN (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "?, ?, ?, ?);");
    if (!statement || statement->getBindParameterCount() != int(perStatement))
        return found;
    found.reserve(qsizetype(rowids.size()));
    for (size_t from = 0; from < rowids.size(); from += perStatement) {
        (void)statement->tryReset();
        // With 40 ids the second batch binds ids 32 to 39 and then repeats id 39 for the 24 places
        // left.
        for (size_t i = 0; i < perStatement; ++i)
            statement->bind(int(i + 1), static_cast<int64_t>(rowids[std::min(from + i, rowids.size() - 1)]));
        while (nextRow(*statement)) {
            const qint64 rowid = statement->getColumn(0).getInt64();
            if (std::optional<VaultCandidate> candidate = readCandidate(*statement, 1))
                found.insert(rowid, std::move(*candidate));
        }
    }
    (void)statement->tryReset();
    return found;
}

// The first row of each path, by path, read together through rowsById. Paths without rows are left
// out.
QHash<QString, VaultCandidate> ObsidianIndexDatabase::firstRows(const QStringList &paths)
{
    QHash<QString, VaultCandidate> found;
    if (paths.isEmpty() || !loadRowids())
        return found;
    QHash<qint64, QString> pathOfRow;
    std::vector<qint64> wanted;
    for (const QString &path : paths) {
        const auto rows = m_rowids.constFind(path);
        // A path listed twice is read once; the test goes by its first row id, which belongs to
        // one path.
        if (rows == m_rowids.cend() || rows->isEmpty() || pathOfRow.contains(rows->first()))
            continue;
        pathOfRow.insert(rows->first(), path);
        wanted.push_back(rows->first());
    }
    QHash<qint64, VaultCandidate> read = rowsById(wanted);
    for (auto it = read.begin(); it != read.end(); ++it)
        found.insert(pathOfRow.value(it.key()), std::move(*it));
    // A first row that could not be read: the note's rows one at a time, as a single note's read goes.
    for (const QString &path : std::as_const(pathOfRow)) {
        if (found.contains(path))
            continue;
        // Passes over the unreadable row and takes the next one of the note, so one bad row does
        // not hide the whole note.
        const QList<VaultCandidate> first = rowsOf(path, true);
        if (!first.isEmpty())
            found.insert(path, first.first());
    }
    return found;
}

// Paths of the indexed notes that have this link key, sorted; several notes may share one. The map
// is built from the row ids on the first call after a write, so it needs no query of its own.
QStringList ObsidianIndexDatabase::pathsWithKey(const QString &linkKey)
{
    if (!loadRowids())
        return {};
    if (!m_pathsByKey) {
        QHash<QString, QStringList> byKey;
        for (auto it = m_rowids.cbegin(); it != m_rowids.cend(); ++it) {
            if (!it->isEmpty())
                byKey[ObsidianParser::linkKey(it.key())].append(it.key());
        }
        // The hash gives paths in no fixed order; sorting makes the order, and what paths() cuts
        // off, the same each time.
        for (QStringList &paths : byKey)
            std::sort(paths.begin(), paths.end());
        m_pathsByKey = std::move(byKey);
    }
    return m_pathsByKey->value(linkKey);
}

// For each key the first row of each note it names, in path order. Keys without a note are missing
// from the result. Pass each key once: a repeated one would have its notes appended again.
QHash<QString, QList<VaultCandidate>> ObsidianIndexDatabase::notes(const QStringList &linkKeys)
{
    QHash<QString, QList<VaultCandidate>> result;
    if (!m_usable || linkKeys.isEmpty())
        return result;
    QStringList wanted;
    for (const QString &key : linkKeys)
        wanted += pathsWithKey(key);
    // All first rows are read in one go before they are handed out by key; the second round of
    // pathsWithKey is answered from the map built by the first.
    const QHash<QString, VaultCandidate> firsts = firstRows(wanted);
    for (const QString &key : linkKeys) {
        for (const QString &path : pathsWithKey(key)) {
            const auto first = firsts.constFind(path);
            if (first != firsts.cend())
                result[key].append(*first);
        }
    }
    return result;
}

// For each key, the first rows of the notes that link to it, newest first and at most
// `limitPerKey`. It picks candidates from the link table and the times in memory, then reads as
// few note rows as it can.
QHash<QString, QList<VaultCandidate>> ObsidianIndexDatabase::backlinks(const QStringList &linkKeys, int limitPerKey)
{
    QHash<QString, QList<VaultCandidate>> result;
    if (!m_usable || linkKeys.isEmpty() || limitPerKey <= 0)
        return result;
    const QString sql
        = u"SELECT source, target_key FROM links WHERE target_key IN ("_s + placeholders(linkKeys.size()) + u");"_s;
    // Recall asks for a few keys at a time: those lookups keep their statements.
    constexpr qsizetype keptUpTo = 4;
    QString error;
    std::unique_ptr<SQLite::Statement> once;
    SQLite::Statement *statement = nullptr;
    // The SQL differs with the number of keys, so keeping small ones adds at most four statements
    // to m_statements. A longer list gets a statement that `once` frees on return.
    if (linkKeys.size() <= keptUpTo) {
        statement = cached(sql.toUtf8().constData());
    } else {
        once = prepare(*m_db, sql, &error);
        statement = once.get();
    }
    if (!statement) {
        qCCritical(lcVault, "Backlink lookup failed to prepare: %s", qUtf8Printable(error));
        return result;
    }
    int index = 1;
    for (const QString &key : linkKeys)
        statement->bind(index++, utf8(key));
    // m_firstWritten is filled by this load; without it each linking note would look unindexed
    // below.
    if (!loadRowids())
        return result;
    // The linking notes are put in order, newest first, by when their first rows were written before
    // any row is read: a much-linked note has many linking notes, of which the newest few are kept.
    struct Linking {
        QString source;
        QString key;
        qint64 written;
    };
    QList<Linking> linking;
    while (nextRow(*statement)) {
        if (statement->getColumn(0).isNull() || statement->getColumn(1).isNull())
            continue;
        QString source = columnText(*statement, 0);
        const auto written = m_firstWritten.constFind(source);
        // A source with no first written time has no chunks in the index, so there is no row to
        // show for it.
        if (written != m_firstWritten.cend())
            linking.append({ std::move(source), columnText(*statement, 1), *written });
    }
    (void)statement->tryReset();
    // Stable, so notes written at the same millisecond keep the order in which the query gave
    // them.
    std::stable_sort(
        linking.begin(), linking.end(), [](const Linking &a, const Linking &b) { return a.written > b.written; });
    // The first rows are read in batches: on reaching a note not yet read, those that would be kept
    // from there on, were every first row readable, are read together.
    QHash<QString, VaultCandidate> firsts;
    QSet<QString> asked;
    // How many more notes a key may still take, counted from what is really in the result.
    const auto room = [&](const QString &key) {
        const auto kept = result.constFind(key);
        return limitPerKey - (kept == result.cend() ? 0 : int(kept->size()));
    };
    for (qsizetype at = 0; at < linking.size(); ++at) {
        const Linking &link = linking[at];
        if (room(link.key) <= 0)
            continue;
        // With a limit of 2 and sources s1 to s5 for one key, reaching s1 reads s1 and s2
        // together. If both are readable, s3 finds no room and is never read. If s2 is not, s3 is
        // reached with one place left and a new batch starts there.
        if (!asked.contains(link.source)) {
            // Places still free for each key in this plan. It runs ahead of `result`, which
            // changes only once rows have been read.
            QHash<QString, int> left;
            QStringList batch;
            for (qsizetype next = at; next < linking.size(); ++next) {
                const Linking &ahead = linking[next];
                // One already read and found unreadable takes no place.
                if (asked.contains(ahead.source) && !firsts.contains(ahead.source) && !batch.contains(ahead.source))
                    continue;
                auto slots = left.find(ahead.key);
                if (slots == left.end())
                    slots = left.insert(ahead.key, room(ahead.key));
                if (*slots <= 0)
                    continue;
                // The place is taken even if the source was already asked for another key, since
                // its row will be used for this one too.
                --*slots;
                if (!asked.contains(ahead.source)) {
                    // Marked as asked whether or not the read succeeds, so an unreadable note is
                    // not tried again.
                    asked.insert(ahead.source);
                    batch.append(ahead.source);
                }
            }
            firsts.insert(firstRows(batch));
        }
        const auto first = firsts.constFind(link.source);
        // Copied, not moved: the same note may link to several of the keys.
        if (first != firsts.cend())
            result[link.key].append(*first);
    }
    return result;
}

QList<VaultCandidate> ObsidianIndexDatabase::chunks(const QString &path)
{
    if (!m_usable)
        return {};
    return rowsOf(path, false);
}

QStringList ObsidianIndexDatabase::recentPaths(int limit)
{
    QStringList paths;
    // SQLite takes a negative LIMIT as no limit at all, so such values are turned away here.
    if (!m_usable || limit <= 0)
        return paths;
    auto statement = prepare(*m_db, u"SELECT path FROM files ORDER BY modified_at DESC LIMIT ?;"_s);
    if (!statement)
        return paths;
    statement->bind(1, limit);
    while (nextRow(*statement)) {
        if (!statement->getColumn(0).isNull())
            paths.append(columnText(*statement, 0));
    }
    return paths;
}

QStringList ObsidianIndexDatabase::paths(const QString &linkKey, int limit)
{
    if (!m_usable || linkKey.isEmpty())
        return {};
    QStringList paths = pathsWithKey(linkKey);
    if (paths.size() > limit)
        paths.resize(std::max(limit, 0));
    return paths;
}

// The vectors of all notes in blocks of eight, laid out as blockDots reads them. Kept until
// clearCaches; the reference must not be held across a write. When the table cannot be read, the
// empty m_noVectors is returned and nothing is kept, so the next call tries again.
const NoteVectors &ObsidianIndexDatabase::allVectors()
{
    if (m_cachedVectors)
        return *m_cachedVectors;
    if (!m_usable)
        return m_noVectors;
    auto statement = prepare(*m_db, u"SELECT path, vector FROM note_vectors;"_s);
    if (!statement)
        return m_noVectors;
    const std::shared_ptr<const WordEmbedding> table = WordEmbeddings::current();
    const size_t dimension = table ? size_t(table->dimension()) : 0;
    constexpr size_t lanes = NoteVectors::lanes;
    NoteVectors vectors;
    vectors.dimension = dimension;
    const size_t stored = size_t(std::max(countRows(u"note_vectors"_s), 0));
    // Room for whole blocks at once: 10 stored vectors of 300 values need 2 blocks, 16 * 300 =
    // 4800 floats. It is only an estimate to avoid growing; the resize below sets the real size.
    vectors.blocks.reserve((stored + lanes - 1) / lanes * lanes * dimension);
    while (nextRow(*statement)) {
        if (statement->getColumn(0).isNull() || statement->getColumn(1).isNull())
            continue;
        const SQLite::Column blob = statement->getColumn(1);
        const std::vector<float> vector
            = ObsidianIndex::floats(QByteArray(static_cast<const char *>(blob.getBlob()), blob.getBytes()));
        // A vector of another width cannot be placed in the blocks or compared, so its note takes
        // no part in semantic search.
        if (vector.size() != dimension || dimension == 0)
            continue;
        const size_t lane = size_t(vectors.paths.size()) % lanes;
        // Each eighth vector opens a new block filled with zeros, so the lanes of a last, partly
        // filled block hold defined values.
        if (lane == 0)
            vectors.blocks.resize(vectors.blocks.size() + lanes * dimension, 0.0f);
        // Computed anew for each vector, because the resize above may have moved the storage.
        float *block = vectors.blocks.data() + vectors.blocks.size() - lanes * dimension;
        // Vector 10 goes to lane 2 of the second block, and its value 5 to position 5 * 8 + 2 = 42
        // there.
        for (size_t i = 0; i < dimension; ++i)
            block[i * lanes + lane] = vector[i];
        // Added only together with a stored vector, so entry i of `paths` is always vector i.
        vectors.paths.append(columnText(*statement, 0));
    }
    m_cachedVectors = std::move(vectors);
    return *m_cachedVectors;
}

// Notes whose similarity to the query stands out from that of the whole vault, best first. What
// counts is the distance from the mean in standard deviations, not the similarity itself. For
// paths in `held` nothing is read: such a candidate carries only its path and standout.
QList<VaultCandidate> ObsidianIndexDatabase::semanticCandidates(const std::vector<float> &query, int limit,
    double minimumStandout, const QSet<QString> &held)
{
    if (!m_usable || query.empty())
        return {};
    const NoteVectors &vectors = allVectors();
    // Standouts need a group to stand out from: among n notes none can exceed the square root of n
    // - 1, about 2.65 for eight.
    const qsizetype count = vectors.paths.size();
    // A query of another table's width matches nothing (every similarity would be alike).
    if (count < 8 || query.size() != vectors.dimension)
        return {};
    std::vector<double> similarities(size_t(count), 0.0);
    // Eight notes at a time, each summed in the same order as alone: the same sums, with eight
    // independent additions side by side, read from one run of memory.
    constexpr size_t lanes = NoteVectors::lanes;
    const size_t dimension = vectors.dimension;
    const size_t blockCount = (size_t(count) + lanes - 1) / lanes;
    std::vector<float> dots(blockCount * lanes);
    // Pairs of blocks first, then a single one if the number is odd: 20 notes fill 3 blocks,
    // handled as two and one.
    size_t b = 0;
    for (; b + 2 <= blockCount; b += 2)
        blockDots<2>(vectors.blocks.data() + b * lanes * dimension, dimension, query.data(), dots.data() + b * lanes);
    if (b < blockCount)
        blockDots<1>(vectors.blocks.data() + b * lanes * dimension, dimension, query.data(), dots.data() + b * lanes);
    // Copies `count` values, so the padding lanes of the last block do not enter the mean and
    // deviation below.
    for (qsizetype i = 0; i < count; ++i)
        similarities[size_t(i)] = double(dots[size_t(i)]);
    double mean = 0;
    for (double s : similarities)
        mean += s;
    mean /= double(similarities.size());
    double variance = 0;
    for (double s : similarities)
        variance += (s - mean) * (s - mean);
    const double deviation = std::sqrt(variance / double(similarities.size()));
    // If all notes are about equally similar, dividing by the deviation would blow up tiny
    // differences. Written as a negation so that a NaN, for which any comparison is false, also
    // ends here.
    if (!(deviation > 0.0001))
        return {};
    std::vector<std::pair<double, qsizetype>> standouts;
    for (qsizetype i = 0; i < count; ++i) {
        // With a mean of 0.2 and a deviation of 0.1, a similarity of 0.45 stands out by 2.5.
        const double standout = (similarities[size_t(i)] - mean) / deviation;
        if (standout >= minimumStandout)
            standouts.emplace_back(standout, i);
    }
    // Stable, so notes with equal standouts keep their stored order.
    std::stable_sort(standouts.begin(), standouts.end(),
        [](const auto &a, const auto &b) { return a.first > b.first; });
    if (standouts.size() > size_t(std::max(limit, 0)))
        standouts.resize(size_t(std::max(limit, 0)));
    QStringList paths;
    QStringList reading;
    // `paths` stays index for index with `standouts`, which the last loop relies on; `reading`
    // holds just those that need a row.
    for (const auto &[standout, i] : standouts) {
        paths.append(vectors.paths[i]);
        if (!held.contains(paths.last()))
            reading.append(paths.last());
    }
    if (!loadRowids())
        return {};
    const QHash<QString, VaultCandidate> firsts = firstRows(reading);
    QList<VaultCandidate> result;
    for (qsizetype k = 0; k < paths.size(); ++k) {
        VaultCandidate first;
        // A held note is still checked against the row ids, so a vector whose note has no chunks
        // does not come back as a result.
        if (held.contains(paths[k])) {
            const auto rows = m_rowids.constFind(paths[k]);
            if (rows == m_rowids.cend() || rows->isEmpty())
                continue;
            first.chunk.path = paths[k];
        } else {
            const auto found = firsts.constFind(paths[k]);
            if (found == firsts.cend())
                continue;
            first = *found;
        }
        // Found by meaning alone, so there is no text score; the standout is the value to rank it
        // by.
        first.lexicalScore = 0;
        first.semanticStandout = standouts[size_t(k)].first;
        result.append(first);
    }
    return result;
}

// The words collected by addWords, kept in memory until the next write. The reference ends with
// clearCaches. A failed preparation returns the empty m_noWords and is not kept.
const QSet<QString> &ObsidianIndexDatabase::vocabulary()
{
    if (m_cachedVocabulary)
        return *m_cachedVocabulary;
    if (!m_usable)
        return m_noWords;
    auto statement = prepare(*m_db, u"SELECT word FROM words;"_s);
    if (!statement)
        return m_noWords;
    QSet<QString> words;
    while (nextRow(*statement)) {
        if (!statement->getColumn(0).isNull())
            words.insert(columnText(*statement, 0));
    }
    m_cachedVocabulary = std::move(words);
    return *m_cachedVocabulary;
}

// Counts notes, top-level folders and tags for an overview of the vault. The result is kept until
// a write clears it.
VaultStats ObsidianIndexDatabase::stats(int folderLimit, int tagLimit)
{
    if (m_cachedStats)
        return *m_cachedStats;
    if (!m_usable)
        return {};
    QHash<QString, int> folderCounts;
    if (auto statement = prepare(*m_db, u"SELECT path FROM files;"_s)) {
        while (nextRow(*statement)) {
            if (statement->getColumn(0).isNull())
                continue;
            const QString path = columnText(*statement, 0);
            const qsizetype slash = path.indexOf(u'/');
            folderCounts[slash < 0 ? u"(vault root)"_s : path.left(slash)] += 1;
        }
    }
    // Tags are stored with each chunk, so they are gathered in a set per note first: a tag on five
    // chunks of one note counts once.
    QHash<QString, QSet<QString>> tagsByPath;
    if (auto statement = prepare(*m_db, u"SELECT path, tags FROM chunks WHERE tags != '';"_s)) {
        while (nextRow(*statement)) {
            if (statement->getColumn(0).isNull() || statement->getColumn(1).isNull())
                continue;
            QSet<QString> &tags = tagsByPath[columnText(*statement, 0)];
            for (const QString &tag : columnText(*statement, 1).split(u", "_s)) {
                if (!tag.isEmpty())
                    tags.insert(tag);
            }
        }
    }
    QHash<QString, int> tagCounts;
    for (const QSet<QString> &tags : std::as_const(tagsByPath)) {
        for (const QString &tag : tags)
            tagCounts[tag] += 1;
    }
    VaultStats stats;
    stats.noteCount = countRows(u"files"_s);
    stats.folders = VaultStats::topEntries(folderCounts, folderLimit);
    stats.tags = VaultStats::topEntries(tagCounts, tagLimit);
    m_cachedStats = stats;
    return stats;
}

// The actor ---------------------------------------------------------------------------------------

namespace ObsidianIndexShared {

// Guards the shared slot, not the index in it. Like the slot, it is a local static, so it exists
// before its first use whatever the order in which other statics are built.
std::mutex &sharedMutex()
{
    static std::mutex m;
    return m;
}

std::unique_ptr<ObsidianIndex> &sharedSlot()
{
    static std::unique_ptr<ObsidianIndex> slot;
    return slot;
}

} // namespace ObsidianIndexShared

using namespace ObsidianIndexShared;

// Opens the database at once, on the calling thread. Without a path the file in the application's
// data folder is used.
ObsidianIndex::ObsidianIndex(std::optional<QString> filePath)
    : m_executor(std::make_unique<SerialExecutor>(u"ObsidianIndex"_s))
{
    const QString path = filePath ? *filePath : AppPaths::dataFile(u"obsidian-index.sqlite3"_s);
    m_db = std::make_unique<ObsidianIndexDatabase>(path);
}

ObsidianIndex::~ObsidianIndex()
{
    // The order matters: the executor is given up while the database still exists, so work it may
    // still be finishing has a database to use.
    m_executor.reset();
    m_db.reset();
}

// The instance is created on the first call. The lock covers finding or creating it, not its later
// use, and the reference ends when replaceShared runs.
ObsidianIndex &ObsidianIndex::shared()
{
    const std::lock_guard lock(sharedMutex());
    std::unique_ptr<ObsidianIndex> &slot = sharedSlot();
    if (!slot)
        slot = std::make_unique<ObsidianIndex>();
    return *slot;
}

void ObsidianIndex::replaceShared(std::optional<QString> filePath)
{
    const std::lock_guard lock(sharedMutex());
    // The old index goes before the new one is made, so the same file is closed before it is
    // opened again. Without a path the slot stays empty, and the next shared() creates the default
    // index.
    sharedSlot().reset();
    if (filePath)
        sharedSlot() = std::make_unique<ObsidianIndex>(filePath);
}

// Start and length of each word, in UTF-16 units. A word begins with a letter or digit and may
// contain dots, underscores and hyphens, but does not end in one: "v1.2-beta." gives (0, 9),
// without the last dot.
QList<std::pair<qsizetype, qsizetype>> ObsidianIndex::words(const QString &text)
{
    QList<std::pair<qsizetype, qsizetype>> result;
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto isWordChar = [](QChar c) { return c.isLetterOrNumber() || c.isMark(); };
    while (i < n) {
        if (!text[i].isLetterOrNumber()) {
            ++i;
            continue;
        }
        const qsizetype start = i;
        // The last letter, digit or mark seen so far; the word is cut there, whatever connectors
        // the loop ran over afterwards.
        qsizetype lastGood = i;
        while (i < n && (isWordChar(text[i]) || text[i] == u'.' || text[i] == u'_' || text[i] == u'-')) {
            if (isWordChar(text[i]))
                lastGood = i;
            ++i;
        }
        result.append({ start, lastGood - start + 1 });
        i = lastGood + 1;
    }
    return result;
}

// The words a note adds to the vocabulary, in lower case and at least three characters long, from
// titles, headings, text and tags. "Foo-bar" gives foo-bar, foo and bar; "to-do" is kept whole,
// but its parts are too short.
QSet<QString> ObsidianIndex::vocabularyWords(const ObsidianNote &note)
{
    QSet<QString> set;
    auto addText = [&set](const QString &text) {
        for (const auto &[start, length] : words(text)) {
            const QString word = text.mid(start, length).toLower();
            // A digit anywhere drops the whole word, parts included: "covid-19" adds nothing, not
            // even "covid".
            if (std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c.isNumber(); }))
                continue;
            if (Graphemes::count(word) >= 3)
                set.insert(word);
            if (!std::any_of(word.cbegin(), word.cend(), [](QChar c) { return c == u'.' || c == u'_' || c == u'-'; }))
                continue;
            static const QRegularExpression connectors(u"[._-]"_s);
            const QStringList pieces = word.split(connectors, Qt::SkipEmptyParts);
            {
                for (const QString &piece : pieces) {
                    if (Graphemes::count(piece) >= 3)
                        set.insert(piece);
                }
            }
        }
    };
    for (const ObsidianChunk &chunk : note.chunks) {
        addText(chunk.title);
        addText(chunk.headingPath.join(u' '));
        addText(chunk.text);
        for (const QString &tag : chunk.tags)
            addText(tag);
    }
    return set;
}

// The words an embedding is built from, in text order and with repeats, so a frequent word weighs
// more. Only the start of the text is used, and at most 120 words.
QStringList ObsidianIndex::embeddingWords(const QString &text)
{
    const QString lowered = ObsidianParser::prefix(text, 1200).toLower();
    QStringList result;
    QString current;
    // Ends the current word and keeps it if it passes the tests. It is cleared either way, or a
    // dropped word would run into the next one. "don't" is cut at the apostrophe: "don" is kept,
    // "t" is too short.
    auto flush = [&] {
        if (!current.isEmpty() && Graphemes::count(current) >= 3 && !vectorStopWords().contains(current)
            && result.size() < 120)
            result.append(current);
        current.clear();
    };
    // Walks by code point, not by QChar, so that a letter stored as a surrogate pair is tested and
    // copied whole.
    for (qsizetype i = 0; i < lowered.size();) {
        const char32_t cp = Graphemes::codePointAt(lowered, i);
        const qsizetype width = cp > 0xFFFF ? 2 : 1;
        const QChar::Category category = QChar::category(cp);
        const bool mark = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
            || category == QChar::Mark_Enclosing;
        if (QChar::isLetter(cp) || mark || cp == U'-')
            current.append(QStringView(lowered).mid(i, width));
        else
            flush();
        i += width;
    }
    // A text that ends in a word has no separator after it to end that word.
    flush();
    return result;
}

std::optional<std::vector<float>> ObsidianIndex::embeddingVector(const QString &text)
{
    const std::shared_ptr<const WordEmbedding> table = WordEmbeddings::current();
    // `table` is a local shared pointer, so the raw pointer stays good until the call returns.
    return embeddingVector(text, table.get());
}

// The direction of a text: the vectors of its words added up and scaled to length 1, so that a
// plain dot product of two such vectors is their cosine similarity. None without a table, without
// usable words, or when the table knows none of them.
std::optional<std::vector<float>> ObsidianIndex::embeddingVector(const QString &text, const WordEmbedding *table)
{
    if (!table)
        return std::nullopt;
    const QStringList words = embeddingWords(text);
    if (words.isEmpty())
        return std::nullopt;
    const size_t dimension = size_t(table->dimension());
    // Summed in double and narrowed to float only at the end, which keeps rounding errors from
    // piling up over many words.
    std::vector<double> sum(dimension, 0.0);
    bool added = false;
    for (const QString &word : words) {
        const auto vector = table->vector(word);
        if (!vector || vector->size() != dimension)
            continue;
        for (size_t i = 0; i < dimension; ++i)
            sum[i] += (*vector)[i];
        added = true;
    }
    if (!added)
        return std::nullopt;
    double squares = 0;
    for (double v : sum)
        squares += v * v;
    const double length = std::sqrt(squares);
    // Opposite word vectors can cancel to zero, and a zero or non-finite length cannot be divided
    // by.
    if (!(length > 0) || !std::isfinite(length))
        return std::nullopt;
    std::vector<float> result(dimension);
    // A sum of (3, 4) has length 5 and becomes (0.6, 0.8).
    for (size_t i = 0; i < dimension; ++i)
        result[i] = float(sum[i] / length);
    return result;
}

// The text that stands for a note when it is embedded: title, tags, then the first two chunks.
// Because of the cut at 1200 the title and tags come first and a long body loses its end. Title
// Plan with tags home and work/q1 begins "Plan. home work q1. ".
QString ObsidianIndex::vectorText(const ObsidianNote &note)
{
    if (note.chunks.isEmpty())
        return {};
    QStringList parts;
    if (!note.chunks.first().title.isEmpty())
        parts.append(note.chunks.first().title);
    QStringList tags;
    for (const ObsidianChunk &chunk : note.chunks) {
        for (const QString &tag : chunk.tags) {
            if (!tags.contains(tag))
                tags.append(tag);
        }
    }
    // Sorted so that the order in which tags appear in the note does not change the text.
    std::sort(tags.begin(), tags.end());
    if (!tags.isEmpty()) {
        for (QString &tag : tags)
            tag.replace(u'/', u' ');
        parts.append(tags.join(u' '));
    }
    QStringList body;
    for (qsizetype i = 0; i < std::min<qsizetype>(2, note.chunks.size()); ++i)
        body.append(note.chunks[i].text);
    parts.append(body.join(u' '));
    return ObsidianParser::prefix(parts.join(u". "_s), 1200);
}

// Four bytes a value, lowest byte first, whatever the machine's own order: 1.0 has the bits
// 0x3F800000 and is stored as 00 00 80 3F. floats() reads the same layout, so both must change
// together.
QByteArray ObsidianIndex::vectorData(const std::vector<float> &vector)
{
    QByteArray data;
    data.reserve(qsizetype(vector.size() * 4));
    for (float f : vector) {
        const quint32 bits = std::bit_cast<quint32>(f);
        for (int b = 0; b < 4; ++b)
            data.append(char((bits >> (8 * b)) & 0xFF));
    }
    return data;
}

// The reverse of vectorData. Bytes beyond the last full group of four are ignored, so 10 bytes
// give 2 values; allVectors then compares the number with the table's dimension.
std::vector<float> ObsidianIndex::floats(const QByteArray &blob)
{
    std::vector<float> result;
    const qsizetype count = blob.size() / 4;
    result.reserve(size_t(count));
    const auto *bytes = reinterpret_cast<const unsigned char *>(blob.constData());
    for (qsizetype i = 0; i < count; ++i) {
        // The bytes are read as unsigned: a signed char above 0x7F would be widened with its sign
        // and spoil the higher bits.
        const quint32 bits = quint32(bytes[4 * i]) | (quint32(bytes[4 * i + 1]) << 8) | (quint32(bytes[4 * i + 2]) << 16)
            | (quint32(bytes[4 * i + 3]) << 24);
        result.push_back(std::bit_cast<float>(bits));
    }
    return result;
}
