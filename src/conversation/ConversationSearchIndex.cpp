/*
 * Keeps every readable conversation's lower-cased text deflated in memory, each with a bit filter
 * over its three-byte sequences, and answers substring queries newest-list order first. start()
 * launches a builder thread that reads the row order and shares chunks of rows with helper
 * threads; addOpened() merges their entries under m_mutex. put(), remove() and clear() may run
 * meanwhile: m_written and m_generation keep older database reads from undoing them. A query
 * passes the filter, then inflates the entries that may match. stop() ends the work for good,
 * while release() empties the index so that start() can run again.
 */
#include "conversation/ConversationSearchIndex.h"

#include "conversation/ConversationStoreLogging.h"
#include "conversation/SQLiteConversationDatabase.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QStringDecoder>

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <string.h>

#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// The first chunk in answers the first searches.
constexpr std::size_t searchChunkRows = ConversationSearchIndex::chunkRows;
// Filters hold about one bit per byte of text: a third or fewer of the bits are set in prose, so
// a query of a few characters passes few filters that do not hold it.
constexpr int searchFilterMinBits = 6;
// These are exponents: 6 gives 64 bits, a single filter word, and 22 gives 4194304 bits, or 512
// KiB. The lower bound must stay at 6 or more, because entryFor() computes the word count as 1 <<
// (bits - 6).
constexpr int searchFilterMaxBits = 22;

constexpr const char *searchMapStatement = "PRAGMA mmap_size = 268435456;";
// Reads no titles or messages, so the order of all rows is known before any text is opened.
constexpr const char *searchOrderStatement = "SELECT rowid, started_at FROM conversations;";
constexpr const char *searchRowStatement
    = "SELECT id, title, messages_json, model_id, started_at, message_count, project_id FROM conversations\n"
      "WHERE rowid = ?;";

// Reads exactly three bytes, which the caller must have. The multiplier is odd, so different
// triples keep different 32-bit products; they can collide only once a filter keeps just the top
// bits. Text and query must use the same hash, or the filter would reject entries that match.
quint32 searchTripleHash(const unsigned char *bytes)
{
    const quint32 triple = (quint32(bytes[0]) << 16) | (quint32(bytes[1]) << 8) | bytes[2];
    return triple * 0x9E3779B1u;
}

// The fastest level: the text is opened once and inflated at each query that its filter lets through.
// One compressor per thread, reset for each text: setting one up allocates and clears some 256 KiB,
// which cost more than compressing a conversation.
class SearchDeflater {
public:
    // The window of -15 means raw deflate data without header or checksum; searchInflatedHolds()
    // must open it with the same value.
    SearchDeflater() { m_ready = deflateInit2(&m_stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~SearchDeflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    SearchDeflater(const SearchDeflater &) = delete;
    SearchDeflater &operator=(const SearchDeflater &) = delete;

    // Gives an empty array when the compressor fails. Inflating that yields no bytes, so such an
    // entry matches no query.
    QByteArray pack(const QByteArray &text)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return {};
        // deflateBound() gives the worst-case size, so one call with Z_FINISH is enough and no
        // output loop is needed.
        QByteArray packed(qsizetype(deflateBound(&m_stream, uLong(text.size()))), Qt::Uninitialized);
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.constData()));
        m_stream.avail_in = uInt(text.size());
        m_stream.next_out = reinterpret_cast<Bytef *>(packed.data());
        m_stream.avail_out = uInt(packed.size());
        const int status = deflate(&m_stream, Z_FINISH);
        const qsizetype size = qsizetype(m_stream.total_out);
        if (status != Z_STREAM_END)
            return {};
        packed.truncate(size);
        // The worst-case buffer is far larger than most results, and the array is kept as long as
        // its entry, so the unused room is given back.
        packed.squeeze();
        return packed;
    }

private:
    z_stream m_stream {};
    bool m_ready = false;
};

QByteArray searchDeflate(const QByteArray &text)
{
    // Each builder or helper thread, and each thread that calls put(), has its own compressor, so
    // packing needs no lock.
    thread_local SearchDeflater deflater;
    return deflater.pack(text);
}

// Whether the deflated text of `size` bytes holds the needle; inflated into `into` a piece at a
// time, stopping at the first match (a common word is mostly found in the title or first message).
bool searchInflatedHolds(const QByteArray &packed, qsizetype size, const QByteArray &needle, QByteArray &into)
{
    constexpr qsizetype piece = 2048;
    // The buffer grows to the largest text seen and is reused. The whole text stays in one block,
    // so a match that crosses two pieces is found.
    if (into.size() < size)
        into.resize(size);
    z_stream stream {};
    if (inflateInit2(&stream, -15) != Z_OK)
        return false;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(into.data());
    bool found = false;
    qsizetype searched = 0;
    int status = Z_OK;
    while (!found && status == Z_OK) {
        const qsizetype done = qsizetype(stream.total_out);
        // The last piece is shortened to the bytes left. Zero left means that the whole text has
        // been searched.
        stream.avail_out = uInt(std::min(piece, size - done));
        if (stream.avail_out == 0)
            break;
        status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(stream.total_out);
        // From where a match could start that the pieces before did not hold whole.
        const qsizetype from = std::max<qsizetype>(0, searched - (needle.size() - 1));
        // With a needle of 5 bytes and 2048 bytes searched, the search goes on from 2044: a match
        // starting at 2043 would have ended inside the earlier piece, while one starting at 2044
        // needs a byte of the new one.
        if (produced - from >= needle.size())
            found = memmem(into.constData() + from, std::size_t(produced - from), needle.constData(),
                        std::size_t(needle.size()))
                != nullptr;
        searched = produced;
    }
    inflateEnd(&stream);
    return found;
}

QString searchColumnText(const SQLite::Column &column)
{
    // The length comes from SQLite, so a zero byte inside the text does not end it.
    return QString::fromUtf8(column.getText(), column.getBytes());
}

// An opened title as the text form gives it (a leading byte-order mark kept).
QString searchTitleText(QByteArrayView utf8)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder.decode(utf8);
}

// The view borrows the statement's memory and is valid only until the next step or reset; the row
// must be opened before moving on.
QByteArrayView searchColumnBytes(const SQLite::Column &column)
{
    return QByteArrayView(column.getText(), column.getBytes());
}

// Appends 0xFF and the text lower-cased as QString::toLower does, in UTF-8: ASCII is folded
// here as it is copied, anything else is lower-cased by QString (in place when it can).
void appendSearchText(QByteArray &text, QString value)
{
    // The byte 0xFF does not occur in UTF-8, so no query matches across two parts: the title "foo"
    // and the message "bar" are not found by "foobar".
    text.append('\xff');
    const qsizetype at = text.size();
    // One byte for each UTF-16 unit, which is exact as long as the value is ASCII.
    text.resize(at + value.size());
    char *out = text.data() + at;
    const QChar *in = value.constData();
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = in[i].unicode();
        if (c >= 0x80) {
            // The first character outside ASCII drops the part copied so far, back to just behind
            // the separator, and the whole value is converted again.
            text.truncate(at);
            text.append(std::move(value).toLower().toUtf8());
            return;
        }
        out[i] = char(c >= u'A' && c <= u'Z' ? c + 32 : c);
    }
}

// The search text of a conversation from its title and its messages payload, read once as one
// JSON document; none unless every message decodes as the lists read it (the display is decoded
// to be sure of that, and not searched).
std::optional<QByteArray> searchTextOfPayload(const QString &title, const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QByteArray text;
    text.reserve(title.size() + payload.size() / 2 + 64);
    appendSearchText(text, title);
    try {
        const QJsonArray messages = document.array();
        for (const QJsonValue &value : messages) {
            // One bad message leaves out the whole conversation, not just that message; a failed
            // decode below does the same.
            if (!value.isObject())
                return std::nullopt;
            const QJsonObject message = value.toObject();
            (void)JsonCoding::requireString(message, u"role"_s);
            QString content = JsonCoding::requireString(message, u"content"_s);
            if (const std::optional<QJsonObject> display = JsonCoding::optionalObject(message, u"display"_s))
                (void)StoredTurnDisplay::fromJson(*display);
            (void)JsonCoding::optionalBool(message, u"interrupted"_s);
            appendSearchText(text, std::move(content));
        }
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
    return text;
}

} // namespace

SearchPreparation::State SearchPreparation::state() const
{
    return { m_opened.load(), m_total.load(), m_started.load(), m_ready.load() };
}

// The values are stored before the signal, so a receiver that reads state() finds them. The signal
// is emitted on the calling thread, which can be the builder or a helper.
void SearchPreparation::publish(State state)
{
    m_opened = state.opened;
    m_total = state.total;
    m_started = state.started;
    m_ready = state.ready;
    Q_EMIT changed();
}

int ConversationSearchIndex::defaultThreads()
{
    // Half the threads, within 2 to 8: 12 give 6, 2 give 2 and 32 give 8.
    return std::clamp(QThread::idealThreadCount() / 2, 2, 8);
}

ConversationSearchIndex::ConversationSearchIndex(QString path, Open open, int threads)
    : m_path(std::move(path))
    , m_open(std::move(open))
    , m_threads(std::max(1, threads))
{
}

ConversationSearchIndex::~ConversationSearchIndex()
{
    stop();
}

// Setting m_closed makes this final: release() copies it into m_stop, so a later start() is
// refused. Waiting queries are woken and do not wait for the build.
void ConversationSearchIndex::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_closed = true;
    }
    m_readyChanged.notify_all();
    // The join must happen without m_mutex, because the builder takes that lock to finish. The
    // separate mutex lets stop() and release() meet without both joining the same thread.
    std::lock_guard join(m_joinMutex);
    if (m_builder.joinable())
        m_builder.join();
}

// Stops a running build, waits for it and then drops all entries. The thread must be joined before
// the state is reset, since the builder and its helpers write to it.
void ConversationSearchIndex::release()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_started)
            return;
        m_stop = true;
    }
    m_readyChanged.notify_all();
    {
        std::lock_guard join(m_joinMutex);
        if (m_builder.joinable())
            m_builder.join();
    }
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        m_started = false;
        m_ready = false;
        // Allows a new start() unless stop() has been called.
        m_stop = m_closed;
        m_written.clear();
        m_chunksIn = {};
        m_chunksInFromFirst = 0;
        m_openedUpTo.reset();
        m_entries = {};
        m_slots = {};
        m_order = {};
        m_orderStale = false;
        m_inflated = {};
        m_opened = 0;
        m_total = 0;
        m_published = -1;
    }
    m_preparation.publish({});
}

void ConversationSearchIndex::start()
{
    std::lock_guard lock(m_mutex);
    if (m_started || m_stop)
        return;
    // Set before the thread exists, so that a put() or remove() from now on is recorded in
    // m_written and wins over what the builder reads.
    m_started = true;
    m_preparation.publish({ 0, 0, true, false });
    // Assigning over a joinable thread would end the program; release() joins the old one before
    // it clears m_started.
    m_builder = std::thread([this] { build(); });
}

bool ConversationSearchIndex::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

// Must build the same form as searchTextOfPayload(), title first and a separator before each part,
// so that a saved conversation is found just as one read from the database.
QByteArray ConversationSearchIndex::searchText(const QString &title, const QList<StoredMessage> &messages)
{
    QByteArray text;
    qsizetype size = title.size() + 1;
    for (const StoredMessage &message : messages)
        size += message.content.size() + 1;
    // One byte per unit and separator, plus a quarter for characters that take more in UTF-8.
    text.reserve(size + size / 4);
    appendSearchText(text, title);
    for (const StoredMessage &message : messages)
        appendSearchText(text, message.content);
    return text;
}

ConversationSearchIndex::Entry ConversationSearchIndex::entryFor(
    ChatSession row, double startedAt, qint64 rowID, QByteArray text)
{
    Entry entry { std::move(row), startedAt, rowID, searchDeflate(text), text.size(), {}, 0 };
    // Rounds the text size up to a power of two: 1000 bytes give bit_width(999) = 10, so 1024
    // filter bits in 16 words and a shift of 22. The inner maximum keeps an empty text from going
    // below zero; it ends at the lower bound.
    const int bits = std::clamp(int(std::bit_width(quint64(std::max<qsizetype>(text.size(), 1) - 1))),
        searchFilterMinBits, searchFilterMaxBits);
    entry.filter.assign(std::size_t(1) << (bits - 6), 0);
    entry.filterShift = 32 - bits;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.constData());
    // Every overlapping triple sets one bit; a text of fewer than three bytes sets none.
    for (qsizetype i = 0; i + 3 <= text.size(); ++i) {
        const quint32 bit = searchTripleHash(bytes + i) >> entry.filterShift;
        // The upper part picks the word and the low six bits the place in it: bit 700 is bit 60 of
        // word 10.
        entry.filter[bit >> 6] |= quint64(1) << (bit & 63);
    }
    return entry;
}

// Runs on the builder thread. The order vector is shared by reference with the helpers and must
// stay unchanged until they are joined. A read error here does not end the build: the places read
// so far are still opened.
void ConversationSearchIndex::build()
{
    // Every row's place, in the order the lists show them: the chunks are opened in that order.
    std::vector<Place> order;
    try {
        SQLite::Database db(m_path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement rows(db, searchOrderStatement);
        while (!m_stop && rows.executeStep())
            order.push_back({ rows.getColumn(1).getDouble(), rows.getColumn(0).getInt64() });
    } catch (const SQLite::Exception &error) {
        qCWarning(lcConversationStore, "Conversation search could not read the database (SQLite code %d).",
            error.getErrorCode());
    }
    std::sort(order.begin(), order.end(), [](const Place &a, const Place &b) { return a.before(b); });
    m_total = qint64(order.size());
    publishProgress(true);

    // Rounds up, so a last chunk that is not full counts too.
    const std::size_t chunks = (order.size() + searchChunkRows - 1) / searchChunkRows;
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        // A clear() after this point raises m_generation, and addOpened() then discards what was
        // read under the number taken here.
        generation = m_generation;
        m_chunksIn.assign(chunks, false);
        m_chunksInFromFirst = 0;
        m_openedUpTo.reset();
    }
    m_nextChunk = 0;
    std::vector<std::thread> helpers;
    // Counting starts at 1 because this thread opens chunks as well: 4 threads and 2 chunks need
    // one helper, and an empty database needs none.
    for (std::size_t helper = 1; helper < std::min(std::size_t(m_threads), chunks); ++helper)
        helpers.emplace_back([this, &order, generation] { openChunks(order, generation); });
    openChunks(order, generation);
    for (std::thread &helper : helpers)
        helper.join();
    // Told before the queries are let through, so that whoever has an answer sees the state ready.
    if (!m_stop)
        m_preparation.publish({ m_opened.load(), m_total.load(), true, true });
    {
        std::lock_guard lock(m_mutex);
        // A stopped build is not ready, so its partial entries are not passed off as a full
        // answer.
        m_ready = !m_stop;
        m_chunksIn = {};
        m_openedUpTo.reset();
    }
    m_readyChanged.notify_all();
}

// Run by the builder and each helper at once, each with its own connection and statement. m_open
// is called from all of them, so it must allow concurrent calls.
void ConversationSearchIndex::openChunks(const std::vector<Place> &order, quint64 generation)
{
    std::vector<Entry> opened;
    opened.reserve(searchChunkRows);
    std::size_t chunk = 0;
    // Marks that no chunk is in hand. The handler below uses it to tell whether a claimed chunk
    // still has to be handed in.
    std::size_t chunkTaken = std::size_t(-1);
    try {
        SQLite::Database db(m_path.toStdString(), SQLite::OPEN_READONLY);
        // The file is read through a mapping: no copy of every page into SQLite's cache.
        db.exec(searchMapStatement);
        SQLite::Statement rows(db, searchRowStatement);
        while (!m_stop) {
            // The shared counter gives each chunk to a single thread, and lower chunks, which come
            // first in the lists, are claimed first.
            chunk = m_nextChunk++;
            const std::size_t first = chunk * searchChunkRows;
            if (first >= order.size())
                break;
            chunkTaken = chunk;
            for (std::size_t i = first; i < std::min(order.size(), first + searchChunkRows) && !m_stop; ++i) {
                // SQLite refuses to bind a statement that is still on a row, so it is reset first.
                // This also ends the views into the previous row.
                rows.reset();
                rows.bind(1, static_cast<int64_t>(order[i].rowID));
                // A row deleted since the order was read is not there any more.
                if (rows.executeStep()) {
                    // Rows that the lists skip (missing columns, sealed under another key, bad
                    // messages) are not searched either.
                    const bool complete = !rows.getColumn(0).isNull() && !rows.getColumn(1).isNull()
                        && !rows.getColumn(2).isNull() && !rows.getColumn(3).isNull();
                    const std::optional<QByteArray> title
                        = complete ? m_open(searchColumnBytes(rows.getColumn(1))) : std::nullopt;
                    // The messages are opened only if the title could be.
                    const std::optional<QByteArray> payload
                        = title ? m_open(searchColumnBytes(rows.getColumn(2))) : std::nullopt;
                    ChatSession row;
                    std::optional<QByteArray> text;
                    if (payload) {
                        row.title = searchTitleText(*title);
                        text = searchTextOfPayload(row.title, *payload);
                    }
                    if (text) {
                        // The row as the database's reads give it.
                        row.id = searchColumnText(rows.getColumn(0));
                        row.modelID = searchColumnText(rows.getColumn(3));
                        const double startedAt = rows.getColumn(4).getDouble();
                        row.startedAt = SQLiteConversationDatabase::startTimeFromColumn(startedAt);
                        row.messageCount = rows.getColumn(5).getInt64();
                        if (!rows.getColumn(6).isNull())
                            row.projectID = searchColumnText(rows.getColumn(6));
                        // The raw column value goes into the entry beside the converted time, so
                        // entries sort by the same number as the places in the order vector.
                        opened.push_back(entryFor(std::move(row), startedAt, order[i].rowID, std::move(*text)));
                    }
                }
                // Counts skipped and vanished rows too; otherwise the count would stay below the
                // total.
                ++m_opened;
                publishProgress(false);
            }
            addOpened(opened, generation, chunk, order);
            chunkTaken = std::size_t(-1);
        }
    } catch (const SQLite::Exception &error) {
        qCWarning(lcConversationStore, "Conversation search could not read the database (SQLite code %d).",
            error.getErrorCode());
        // Keeps the rows read before the error and marks the chunk as in. Without that, the
        // unbroken run of chunks would stop here and findSoFar() could not see past it.
        if (chunkTaken != std::size_t(-1))
            addOpened(opened, generation, chunkTaken, order);
    }
}

// Merges one chunk under the lock and advances the place up to which the list is opened without a
// gap.
void ConversationSearchIndex::addOpened(
    std::vector<Entry> &entries, quint64 generation, std::size_t chunk, const std::vector<Place> &order)
{
    std::lock_guard lock(m_mutex);
    if (generation == m_generation) {
        for (Entry &entry : entries) {
            // An id in m_written was saved or removed since the start, so the row read here may be
            // older and must not replace it or bring it back.
            if (!m_written.contains(entry.row.id))
                putLocked(std::move(entry));
        }
    }
    entries.clear();
    if (chunk >= m_chunksIn.size())
        return;
    m_chunksIn[chunk] = true;
    const std::size_t before = m_chunksInFromFirst;
    // Chunks finish in any order. With 0 and 2 in, the run is 1 long; once chunk 1 arrives it
    // jumps to 3.
    while (m_chunksInFromFirst < m_chunksIn.size() && m_chunksIn[m_chunksInFromFirst])
        ++m_chunksInFromFirst;
    // The last row of the run is the limit for partial searches. The minimum covers a last chunk
    // that is not full.
    if (m_chunksInFromFirst != before)
        m_openedUpTo = order[std::min(order.size(), m_chunksInFromFirst * searchChunkRows) - 1];
}

void ConversationSearchIndex::publishProgress(bool force)
{
    const qint64 opened = m_opened.load();
    const qint64 total = m_total.load();
    qint64 last = m_published.load();
    // Reports at steps of 50 rows or one percent, whichever is more: 1000 rows give steps of 50,
    // 20000 give 200. When several threads reach a step together, the exchange lets one publish
    // and the others return.
    if (!force && (opened - last < std::max<qint64>(50, total / 100) || !m_published.compare_exchange_strong(last, opened)))
        return;
    m_published = opened;
    m_preparation.publish({ opened, total, true, false });
}

void ConversationSearchIndex::put(const ChatSession &session, qint64 rowID)
{
    if (!isStarted())
        return;
    const double startedAt = double(session.startedAt.toMSecsSinceEpoch()) / 1000.0;
    // Lower-casing, packing and filtering happen before the lock is taken, so queries do not wait
    // for them.
    Entry entry = entryFor(
        SQLiteConversationDatabase::storedRow(session), startedAt, rowID, searchText(session.title, session.messages));
    std::lock_guard lock(m_mutex);
    // Recorded along with the entry, so that a chunk read before this save cannot overwrite it.
    m_written.insert(entry.row.id);
    putLocked(std::move(entry));
}

void ConversationSearchIndex::remove(const QString &id)
{
    std::lock_guard lock(m_mutex);
    if (!m_started)
        return;
    // Recorded even when there is no entry yet, because a helper may already have read the row.
    m_written.insert(id);
    removeLocked(id);
}

// The index stays started, and ready if it was, so later saves fill it again. The ids in m_written
// can go, since the new generation already shuts out the old reads.
void ConversationSearchIndex::clear()
{
    std::lock_guard lock(m_mutex);
    if (!m_started)
        return;
    // What the opening read so far, or reads from now on under the old generation, is gone.
    ++m_generation;
    m_written.clear();
    m_entries.clear();
    m_slots.clear();
    m_order.clear();
    m_orderStale = false;
}

// The caller holds m_mutex. A known id keeps its slot, so m_slots stays right; the order is marked
// stale in both cases because the start time may differ.
void ConversationSearchIndex::putLocked(Entry entry)
{
    const auto slot = m_slots.constFind(entry.row.id);
    if (slot != m_slots.cend()) {
        m_entries[std::size_t(*slot)] = std::move(entry);
    } else {
        m_slots.insert(entry.row.id, qsizetype(m_entries.size()));
        m_entries.push_back(std::move(entry));
    }
    m_orderStale = true;
}

void ConversationSearchIndex::removeLocked(const QString &id)
{
    const auto slot = m_slots.constFind(id);
    if (slot == m_slots.cend())
        return;
    const qsizetype index = *slot;
    m_slots.erase(slot);
    const qsizetype last = qsizetype(m_entries.size()) - 1;
    if (index != last) {
        // The last entry fills the gap, so no other index shifts: removing 1 of 0 to 3 moves entry
        // 3 to 1, and its slot is updated to match.
        m_entries[std::size_t(index)] = std::move(m_entries.back());
        m_slots[m_entries[std::size_t(index)].row.id] = index;
    }
    m_entries.pop_back();
    m_orderStale = true;
}

// Blocks until the build ends or is stopped. The query must already be lower-cased, as the stored
// text is.
QList<ChatSession> ConversationSearchIndex::find(const QString &lowerQuery, int limit)
{
    const QByteArray needle = lowerQuery.toUtf8();
    std::unique_lock lock(m_mutex);
    m_readyChanged.wait(lock, [this] { return m_ready || m_stop; });
    return findLocked(needle, limit);
}

std::optional<QList<ChatSession>> ConversationSearchIndex::findIfReady(const QString &lowerQuery, int limit)
{
    const QByteArray needle = lowerQuery.toUtf8();
    std::lock_guard lock(m_mutex);
    // No value means not ready yet, which differs from an empty list: that is an answer.
    if (!m_ready && !m_stop)
        return std::nullopt;
    return findLocked(needle, limit);
}

FoundRows ConversationSearchIndex::findSoFar(const QString &lowerQuery, int limit)
{
    const QByteArray needle = lowerQuery.toUtf8();
    std::lock_guard lock(m_mutex);
    // Nothing more can come in these cases, so the answer is marked complete even when it is
    // empty.
    if (m_ready || m_stop || limit < 1 || needle.isEmpty())
        return { findLocked(needle, limit), true };
    if (!m_openedUpTo)
        return { {}, false };
    const Place upTo = *m_openedUpTo;
    QList<ChatSession> rows = findLocked(needle, limit, &upTo);
    // A filled limit is final although rows are still being opened: those lie behind this place in
    // the order and could only follow the ones found.
    const bool complete = rows.size() >= limit;
    return { std::move(rows), complete };
}

// The caller holds m_mutex. Without a limit place the index must be ready; with one, entries past
// it are left out, since chunks before them may still be missing.
QList<ChatSession> ConversationSearchIndex::findLocked(const QByteArray &needle, int limit, const Place *upTo)
{
    QList<ChatSession> found;
    if ((!m_ready && !upTo) || limit < 1 || needle.isEmpty())
        return found;
    std::vector<quint32> hashes;
    const auto *bytes = reinterpret_cast<const unsigned char *>(needle.constData());
    // The full hashes are computed once and shifted for each entry's filter size. A needle under
    // three bytes has none, so every entry passes the filter and is inflated.
    for (qsizetype i = 0; i + 3 <= needle.size(); ++i)
        hashes.push_back(searchTripleHash(bytes + i));
    // Sorted at the first query after a change, so a run of saves costs one sort. Indexes are
    // sorted, not entries, which keeps m_slots valid.
    if (m_orderStale) {
        m_order.resize(m_entries.size());
        std::iota(m_order.begin(), m_order.end(), qsizetype(0));
        std::sort(m_order.begin(), m_order.end(), [this](qsizetype a, qsizetype b) {
            const Entry &left = m_entries[std::size_t(a)];
            const Entry &right = m_entries[std::size_t(b)];
            return Place { left.startedAt, left.rowID }.before({ right.startedAt, right.rowID });
        });
        m_orderStale = false;
    }
    for (const qsizetype index : m_order) {
        const Entry &entry = m_entries[std::size_t(index)];
        // The order is sorted: every entry after this one lies past the newest chunks opened too.
        if (upTo && upTo->before({ entry.startedAt, entry.rowID }))
            break;
        // One clear bit proves that the text lacks the needle. All bits set proves nothing, as
        // other triples may have set them, so the text itself decides next.
        const bool mayHold = std::all_of(hashes.cbegin(), hashes.cend(), [&entry](quint32 hash) {
            const quint32 bit = hash >> entry.filterShift;
            return (entry.filter[bit >> 6] >> (bit & 63)) & 1;
        });
        if (!mayHold || !holdsLocked(entry, needle))
            continue;
        found.append(entry.row);
        if (found.size() >= limit)
            break;
    }
    return found;
}

bool ConversationSearchIndex::holdsLocked(const Entry &entry, const QByteArray &needle)
{
    // A needle longer than the text is turned away without inflating. m_inflated is one buffer
    // shared by all queries, which is why m_mutex must be held here.
    return needle.size() <= entry.textSize && searchInflatedHolds(entry.packed, entry.textSize, needle, m_inflated);
}
