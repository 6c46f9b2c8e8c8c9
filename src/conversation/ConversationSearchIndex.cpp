#include "conversation/ConversationSearchIndex.h"

#include "conversation/ConversationStoreLogging.h"
#include "conversation/SQLiteConversationDatabase.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <string.h>

#include <zlib.h>

namespace {

// Rows handed from an opening thread to the index at a time.
constexpr std::size_t searchIndexBatch = 64;
// Filters hold about one bit per byte of text: a third or fewer of the bits are set in prose, so
// a query of a few characters passes few filters that do not hold it.
constexpr int searchFilterMinBits = 6;
constexpr int searchFilterMaxBits = 22;

constexpr const char *searchCountStatement = "SELECT count(*), min(rowid), max(rowid) FROM conversations;";
constexpr const char *searchRowsStatement
    = "SELECT rowid, id, title, messages_json, model_id, started_at, message_count, project_id FROM conversations\n"
      "WHERE rowid BETWEEN ? AND ?;";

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
    SearchDeflater() { m_ready = deflateInit2(&m_stream, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) == Z_OK; }
    ~SearchDeflater()
    {
        if (m_ready)
            deflateEnd(&m_stream);
    }
    SearchDeflater(const SearchDeflater &) = delete;
    SearchDeflater &operator=(const SearchDeflater &) = delete;

    QByteArray pack(const QByteArray &text)
    {
        if (!m_ready || deflateReset(&m_stream) != Z_OK)
            return {};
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
        packed.squeeze();
        return packed;
    }

private:
    z_stream m_stream {};
    bool m_ready = false;
};

QByteArray searchDeflate(const QByteArray &text)
{
    thread_local SearchDeflater deflater;
    return deflater.pack(text);
}

// Whether the deflated text of `size` bytes holds the needle; inflated into `into` a piece at a
// time, stopping at the first match (a common word is mostly found in the title or first message).
bool searchInflatedHolds(const QByteArray &packed, qsizetype size, const QByteArray &needle, QByteArray &into)
{
    constexpr qsizetype piece = 2048;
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
        stream.avail_out = uInt(std::min(piece, size - done));
        if (stream.avail_out == 0)
            break;
        status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(stream.total_out);
        // From where a match could start that the pieces before did not hold whole.
        const qsizetype from = std::max<qsizetype>(0, searched - (needle.size() - 1));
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
    return QString::fromUtf8(column.getText(), column.getBytes());
}

} // namespace

SearchPreparation::State SearchPreparation::state() const
{
    return { m_opened.load(), m_total.load(), m_started.load(), m_ready.load() };
}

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
    return std::clamp(QThread::idealThreadCount() / 2, 2, 4);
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

void ConversationSearchIndex::stop()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_closed = true;
    }
    m_readyChanged.notify_all();
    std::lock_guard join(m_joinMutex);
    if (m_builder.joinable())
        m_builder.join();
}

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
        m_stop = m_closed;
        m_written.clear();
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
    m_started = true;
    m_preparation.publish({ 0, 0, true, false });
    m_builder = std::thread([this] { build(); });
}

bool ConversationSearchIndex::isStarted() const
{
    std::lock_guard lock(m_mutex);
    return m_started;
}

QByteArray ConversationSearchIndex::searchText(const QString &title, const QList<StoredMessage> &messages)
{
    QByteArray text;
    qsizetype size = title.size() + 1;
    for (const StoredMessage &message : messages)
        size += message.content.size() + 1;
    text.reserve(size + size / 4);
    text.append('\xff').append(title.toLower().toUtf8());
    for (const StoredMessage &message : messages)
        text.append('\xff').append(message.content.toLower().toUtf8());
    return text;
}

ConversationSearchIndex::Entry ConversationSearchIndex::entryFor(
    ChatSession row, double startedAt, qint64 rowID, QByteArray text)
{
    Entry entry { std::move(row), startedAt, rowID, searchDeflate(text), text.size(), {}, 0 };
    const int bits = std::clamp(int(std::bit_width(quint64(std::max<qsizetype>(text.size(), 1) - 1))),
        searchFilterMinBits, searchFilterMaxBits);
    entry.filter.assign(std::size_t(1) << (bits - 6), 0);
    entry.filterShift = 32 - bits;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text.constData());
    for (qsizetype i = 0; i + 3 <= text.size(); ++i) {
        const quint32 bit = searchTripleHash(bytes + i) >> entry.filterShift;
        entry.filter[bit >> 6] |= quint64(1) << (bit & 63);
    }
    return entry;
}

void ConversationSearchIndex::build()
{
    qint64 total = 0;
    qint64 firstRow = 0;
    qint64 lastRow = -1;
    try {
        SQLite::Database db(m_path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement count(db, searchCountStatement);
        if (count.executeStep() && !count.getColumn(1).isNull()) {
            total = count.getColumn(0).getInt64();
            firstRow = count.getColumn(1).getInt64();
            lastRow = count.getColumn(2).getInt64();
        }
    } catch (const SQLite::Exception &error) {
        qCWarning(lcConversationStore, "Conversation search could not read the database (SQLite code %d).",
            error.getErrorCode());
    }
    m_total = total;
    publishProgress(true);

    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        generation = m_generation;
    }
    if (lastRow >= firstRow) {
        // Row ids split evenly between the threads (they are dense unless many rows were replaced).
        const qint64 span = (lastRow - firstRow) / m_threads + 1;
        std::vector<std::thread> helpers;
        for (int part = 1; part < m_threads; ++part) {
            const qint64 from = firstRow + part * span;
            if (from > lastRow)
                break;
            helpers.emplace_back([this, from, to = std::min(lastRow, from + span - 1), generation] {
                openPart(from, to, generation);
            });
        }
        openPart(firstRow, std::min(lastRow, firstRow + span - 1), generation);
        for (std::thread &helper : helpers)
            helper.join();
    }
    // Told before the queries are let through, so that whoever has an answer sees the state ready.
    if (!m_stop)
        m_preparation.publish({ m_opened.load(), m_total.load(), true, true });
    {
        std::lock_guard lock(m_mutex);
        m_ready = !m_stop;
    }
    m_readyChanged.notify_all();
}

void ConversationSearchIndex::openPart(qint64 firstRow, qint64 lastRow, quint64 generation)
{
    std::vector<Entry> opened;
    opened.reserve(searchIndexBatch);
    try {
        SQLite::Database db(m_path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement rows(db, searchRowsStatement);
        rows.bind(1, static_cast<int64_t>(firstRow));
        rows.bind(2, static_cast<int64_t>(lastRow));
        while (!m_stop && rows.executeStep()) {
            // Rows that the lists skip (missing columns, sealed under another key, bad messages)
            // are not searched either.
            const bool complete = !rows.getColumn(1).isNull() && !rows.getColumn(2).isNull()
                && !rows.getColumn(3).isNull() && !rows.getColumn(4).isNull();
            const std::optional<QString> title
                = complete ? m_open(searchColumnText(rows.getColumn(2))) : std::optional<QString>();
            const std::optional<QString> payload = title ? m_open(searchColumnText(rows.getColumn(3))) : std::nullopt;
            const std::optional<QList<StoredMessage>> messages
                = payload ? StoredMessage::fromPayload(payload->toUtf8()) : std::nullopt;
            if (messages) {
                // The row as the database's reads give it.
                ChatSession row;
                row.id = searchColumnText(rows.getColumn(1));
                row.title = *title;
                row.modelID = searchColumnText(rows.getColumn(4));
                const double startedAt = rows.getColumn(5).getDouble();
                row.startedAt = SQLiteConversationDatabase::startTimeFromColumn(startedAt);
                row.messageCount = rows.getColumn(6).getInt64();
                if (!rows.getColumn(7).isNull())
                    row.projectID = searchColumnText(rows.getColumn(7));
                QByteArray text = searchText(row.title, *messages);
                opened.push_back(entryFor(std::move(row), startedAt, rows.getColumn(0).getInt64(), std::move(text)));
            }
            if (opened.size() >= searchIndexBatch)
                addOpened(opened, generation);
            ++m_opened;
            publishProgress(false);
        }
    } catch (const SQLite::Exception &error) {
        qCWarning(lcConversationStore, "Conversation search could not read the database (SQLite code %d).",
            error.getErrorCode());
    }
    addOpened(opened, generation);
}

void ConversationSearchIndex::addOpened(std::vector<Entry> &entries, quint64 generation)
{
    std::lock_guard lock(m_mutex);
    if (generation == m_generation) {
        for (Entry &entry : entries) {
            if (!m_written.contains(entry.row.id))
                putLocked(std::move(entry));
        }
    }
    entries.clear();
}

void ConversationSearchIndex::publishProgress(bool force)
{
    const qint64 opened = m_opened.load();
    const qint64 total = m_total.load();
    qint64 last = m_published.load();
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
    Entry entry = entryFor(
        SQLiteConversationDatabase::storedRow(session), startedAt, rowID, searchText(session.title, session.messages));
    std::lock_guard lock(m_mutex);
    m_written.insert(entry.row.id);
    putLocked(std::move(entry));
}

void ConversationSearchIndex::remove(const QString &id)
{
    std::lock_guard lock(m_mutex);
    if (!m_started)
        return;
    m_written.insert(id);
    removeLocked(id);
}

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
        m_entries[std::size_t(index)] = std::move(m_entries.back());
        m_slots[m_entries[std::size_t(index)].row.id] = index;
    }
    m_entries.pop_back();
    m_orderStale = true;
}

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
    if (!m_ready && !m_stop)
        return std::nullopt;
    return findLocked(needle, limit);
}

QList<ChatSession> ConversationSearchIndex::findLocked(const QByteArray &needle, int limit)
{
    QList<ChatSession> found;
    if (!m_ready || limit < 1 || needle.isEmpty())
        return found;
    std::vector<quint32> hashes;
    const auto *bytes = reinterpret_cast<const unsigned char *>(needle.constData());
    for (qsizetype i = 0; i + 3 <= needle.size(); ++i)
        hashes.push_back(searchTripleHash(bytes + i));
    if (m_orderStale) {
        m_order.resize(m_entries.size());
        std::iota(m_order.begin(), m_order.end(), qsizetype(0));
        std::sort(m_order.begin(), m_order.end(), [this](qsizetype a, qsizetype b) {
            const Entry &left = m_entries[std::size_t(a)];
            const Entry &right = m_entries[std::size_t(b)];
            return left.startedAt != right.startedAt ? left.startedAt > right.startedAt : left.rowID > right.rowID;
        });
        m_orderStale = false;
    }
    for (const qsizetype index : m_order) {
        const Entry &entry = m_entries[std::size_t(index)];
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
    return needle.size() <= entry.textSize && searchInflatedHolds(entry.packed, entry.textSize, needle, m_inflated);
}
