// The memory store's local side: the sealed files, their caches and the merge of fetched records.
#include "knowledge/memory/CloudKitManager.h"

#include "knowledge/memory/MemoryGraphLogic.h"

#include "organizer/MemoryCategory.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/SealedFile.h"
#include "base/PrivateFiles.h"
#include "base/AppPaths.h"
#include "base/json/JsonCoding.h"
#include "base/settings/Settings.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QMutex>
#include <QtCore/QSaveFile>
#include <QtCore/QSet>

#include <cmath>
#include <functional>

using namespace Qt::StringLiterals;
using MemoryRecordLogic::Record;

namespace {

// Keeps the memory maps on disk as sealed JSON objects, one file per map, and merges fetched cloud
// records into such maps. A load goes from file stat to memo, and only on a mismatch through
// unsealing, parsing and an entry decoder; a save encodes the map, seals it, replaces the file and
// refreshes the memo. A save that fails for want of the key becomes a set of held changes plus a
// replay, which writeHeldBackFiles runs later. The stamp, memo and held tables are process-wide,
// keyed by file path and not locked, so loads and saves belong on one thread. The current-map
// readers prefer the object's caches and otherwise take the load path.
const QString legacyMemoriesSettingName = u"localMemories"_s;

/// The stat of a file this process last read or wrote successfully: a file that still matches it
/// needs no check before it is replaced.
struct MemoryFileStamp {
    // A size of -1 stands for a file that does not exist, which keeps it apart from an empty file
    // of size 0.
    qint64 size = -1;
    QDateTime modified;
    friend bool operator==(const MemoryFileStamp &, const MemoryFileStamp &) = default;
};

// Filled after a successful read or a committed write, and asked by memoryWriteFile before it
// replaces a file.
QHash<QString, MemoryFileStamp> &memoryKnownGoodFiles()
{
    static QHash<QString, MemoryFileStamp> files;
    return files;
}

MemoryFileStamp memoryStampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return { info.size(), info.lastModified() };
}

// An empty path counts as missing. A file that cannot be opened, unsealed, parsed or decoded is
// unreadable, and that state alone makes memoryWriteFile set it aside.
enum class MemoryFileState { missing, decoded, unreadable };

/// Opens the file and parses its JSON object; `decode` reads the entries (throws on a bad one).
MemoryFileState memoryReadFile(const QString &path, const std::function<void(const QJsonObject &)> &decode)
{
    if (path.isEmpty())
        return MemoryFileState::missing;
    QFile file(path);
    if (!file.exists())
        return MemoryFileState::missing;
    if (!file.open(QIODevice::ReadOnly))
        return MemoryFileState::unreadable;
    const QByteArray raw = file.readAll();
    file.close();
    const std::optional<QByteArray> opened = AtRestEnvelope::openUtf8(raw);
    if (!opened)
        return MemoryFileState::unreadable;
    try {
        // A single entry rejected by the decoder makes the whole file unreadable; no partial
        // result is reported as decoded.
        decode(JsonCoding::parseObject(*opened));
    } catch (const JsonDecodeError &) {
        return MemoryFileState::unreadable;
    }
    // Recorded after decoding, so a file that opens but holds bad entries does not become known
    // good.
    memoryKnownGoodFiles().insert(path, memoryStampOf(path));
    return MemoryFileState::decoded;
}

/// Seals and writes the JSON text atomically. A present file that this process has not seen whole
/// and that does not read is set aside first, so that nothing another key could open is lost.
bool memoryWriteFile(
    const QString &path, const QByteArray &json, const std::function<void(const QJsonObject &)> &decode)
{
    if (path.isEmpty())
        return false;
    // Sealing comes before anything touches the disk: when it fails, for instance for want of a
    // key, the present file is neither checked nor renamed.
    const std::optional<QByteArray> sealed = AtRestEnvelope::sealUtf8(json);
    if (!sealed)
        return false;
    if (QFile::exists(path)) {
        // A matching stamp saves unsealing and parsing the old file on every save. Without a match
        // the file is read in full once, and if it decodes, that read records its stamp.
        const auto known = memoryKnownGoodFiles().constFind(path);
        const bool good = known != memoryKnownGoodFiles().cend() && *known == memoryStampOf(path);
        if (!good && memoryReadFile(path, decode) == MemoryFileState::unreadable)
            QFile::rename(path, SealedFile::asideName(path));
    }
    // QSaveFile writes to a temporary file and swaps it in at commit, so a failure before that
    // does not leave a half-written file under this path. The access restriction is applied before
    // the first byte is written.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !PrivateFiles::restrict(file))
        return false;
    // A short write counts as a failure too, so a truncated file does not reach the commit.
    if (file.write(*sealed) != sealed->size()) {
        file.cancelWriting();
        return false;
    }
    if (!file.commit())
        return false;
    // Taken after the commit, because the size and time must be those of the file now in place.
    memoryKnownGoodFiles().insert(path, memoryStampOf(path));
    return true;
}

QByteArray memoryCompact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// Entry decoders, shared by the readers and by the check before a write.
void memoryDecodeTexts(const QJsonObject &object, CloudKitManager::Memories *out)
{
    // A null `out` checks the entries without keeping them, which is how memorySave has the old
    // file tested. The other entry decoders follow the same convention.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isString())
            throw JsonDecodeError(it.key());
        if (out)
            out->insert(it.key(), it.value().toString());
    }
}

void memoryDecodeRecords(const QJsonObject &object, CloudKitManager::Records *out)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            throw JsonDecodeError(it.key());
        Record record = MemoryRecordLogic::recordFromJson(it.value().toObject());
        // A record of another version, or filed under a key other than its own, is left out
        // without an error, so the remaining records still load.
        if (out && record.version == 1 && record.key == it.key())
            out->insert(it.key(), std::move(record));
    }
}

void memoryDecodeLinks(const QJsonObject &object, CloudKitManager::Links *out)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isArray())
            throw JsonDecodeError(it.key());
        QStringList keys;
        for (const QJsonValue &value : it.value().toArray()) {
            // One element that is not a string rejects the whole file, not just this list.
            if (!value.isString())
                throw JsonDecodeError(it.key());
            keys.append(value.toString());
        }
        if (out)
            out->insert(it.key(), keys);
    }
}

void memoryDecodePlacements(const QJsonObject &object, CloudKitManager::Placements *out)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (!it.value().isObject())
            throw JsonDecodeError(it.key());
        MemoryPlacement placement = MemoryPlacement::fromJson(it.value().toObject());
        if (out)
            out->insert(it.key(), std::move(placement));
    }
}

void memoryDecodeTimes(const QJsonObject &object, CloudKitManager::Touched *out)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        // The value must be a finite number of seconds; byRecency and the merge compare these
        // times, and a NaN would have no place in their order.
        if (!it.value().isDouble() || !std::isfinite(it.value().toDouble()))
            throw JsonDecodeError(it.key());
        if (out)
            out->insert(it.key(), MemoryTime { it.value().toDouble() });
    }
}

/// The decoded content of each file as this process last read or wrote it, with the file's stat
/// then: a file that still has that stat is not decrypted and parsed again.
template <typename Map>
QHash<QString, std::pair<MemoryFileStamp, Map>> &memoryFileMemo()
{
    // There is one table per map type. The touched and deletions files share the type Touched, so
    // the path is what keeps their contents apart.
    static QHash<QString, std::pair<MemoryFileStamp, Map>> memo;
    return memo;
}

template <typename Map>
Map memoryLoad(const QString &path, void (*decoder)(const QJsonObject &, Map *))
{
    // The stat is taken before the read. If the file is replaced in between, the memo carries the
    // older stat, fails the next comparison and the file is read again.
    const MemoryFileStamp stamp = memoryStampOf(path);
    // The size test keeps a missing file from matching a memo entry, since two stamps of missing
    // files compare equal.
    if (const auto known = memoryFileMemo<Map>().constFind(path);
        stamp.size >= 0 && known != memoryFileMemo<Map>().cend() && known->first == stamp)
        return known->second;
    Map map;
    const MemoryFileState state = memoryReadFile(path, [&](const QJsonObject &object) {
        Map read;
        decoder(object, &read);
        map = std::move(read);
    });
    // Missing and unreadable both give an empty map, and neither is remembered, so a file that
    // cannot be opened now is tried again on the next load.
    if (state != MemoryFileState::decoded)
        return {};
    memoryFileMemo<Map>().insert(path, { stamp, map });
    return map;
}

/// What was saved to a file while the keyring gave no key: the entries set and the keys removed,
/// against what the file was read as then.
template <typename Map> struct MemoryHeldChanges {
    // A key is in at most one of the two sets: memoryHoldBack removes it from one whenever it
    // enters it in the other.
    Map upserts;
    QSet<QString> removals;
};

template <typename Map> QHash<QString, MemoryHeldChanges<Map>> &memoryHeldChanges()
{
    // Allocated once and not deleted, so the table stays usable while other static objects are
    // destroyed at exit.
    static auto *held = new QHash<QString, MemoryHeldChanges<Map>>();
    return *held;
}

/// Per file: writes its held changes over what the file holds now.
QHash<QString, std::function<void()>> &memoryHeldReplays()
{
    // Holds one replay per path. Another held save of the same file replaces the replay, while its
    // changes add to those already in memoryHeldChanges.
    static auto *replays = new QHash<QString, std::function<void()>>();
    return *replays;
}

std::function<void()> &memoryHeldBackHook()
{
    static auto *hook = new std::function<void()>();
    return *hook;
}

// Keeps the difference between `map` and the file as read now (nothing while locked, its last
// known contents otherwise), to be written over the file once the keyring gives the key.
template <typename Map>
void memoryHoldBack(const QString &path, const Map &map, void (*decoder)(const QJsonObject &, Map *),
    void (*save)(const Map &))
{
    const Map base = memoryLoad(path, decoder);
    MemoryHeldChanges<Map> &held = memoryHeldChanges<Map>()[path];
    // Compares by key and value. If the base reads as {a:1, b:2} and the map is {a:1, c:3}, then
    // c:3 becomes an upsert and, in the loop below, b a removal; a is not recorded.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        const auto was = base.constFind(it.key());
        if (was == base.cend() || !(*was == it.value())) {
            held.upserts.insert(it.key(), it.value());
            held.removals.remove(it.key());
        }
    }
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        if (!map.contains(it.key())) {
            held.upserts.remove(it.key());
            held.removals.insert(it.key());
        }
    }
    memoryHeldReplays().insert(path, [path, decoder, save] {
        // The changes are taken out of the table before saving. Should the save be held back
        // again, it starts a new set instead of adding to one already applied.
        const MemoryHeldChanges<Map> changes = memoryHeldChanges<Map>().take(path);
        // The file is read at replay time, so entries it gained since the save was held back are
        // kept unless a held change names them.
        Map current = memoryLoad(path, decoder);
        for (auto it = changes.upserts.cbegin(); it != changes.upserts.cend(); ++it)
            current.insert(it.key(), it.value());
        for (const QString &key : changes.removals)
            current.remove(key);
        // Going through the public save function encodes the merged map afresh and gives it the
        // usual handling, including being held back once more.
        save(current);
    });
    // Runs after the replay is registered, so a hook that asks hasHeldBackFiles gets true.
    if (memoryHeldBackHook())
        memoryHeldBackHook()();
}

template <typename Map>
void memorySave(const QString &path, const Map &map, const QByteArray &json, void (*decoder)(const QJsonObject &, Map *),
    void (*save)(const Map &))
{
    if (memoryWriteFile(path, json, [decoder](const QJsonObject &read) { decoder(read, nullptr); })) {
        // The map just written becomes the memo, so the next load returns it without decrypting
        // what this process wrote itself.
        memoryFileMemo<Map>().insert(path, { memoryStampOf(path), map });
        return;
    }
    memoryFileMemo<Map>().remove(path);
    // Holding back is for a missing key alone. With the key present, a failed write leaves nothing
    // waiting, and an empty path has no file to replay onto.
    if (!path.isEmpty() && !atRestKey())
        memoryHoldBack(path, map, decoder, save);
}

// Appends the text as a quoted JSON string. Most text needs no escapes and is converted in one go;
// otherwise the quote, the backslash and code units below 0x20 are escaped.
void memoryAppendJsonString(QByteArray &out, const QString &text)
{
    out.append('"');
    const bool plain = std::none_of(text.cbegin(), text.cend(),
        [](QChar c) { return c.unicode() < 0x20 || c == u'"' || c == u'\\'; });
    if (plain) {
        out.append(text.toUtf8());
        out.append('"');
        return;
    }
    QString escaped;
    escaped.reserve(text.size() + 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            escaped.append(u"\\\""_s);
            break;
        case u'\\':
            escaped.append(u"\\\\"_s);
            break;
        case u'\n':
            escaped.append(u"\\n"_s);
            break;
        case u'\r':
            escaped.append(u"\\r"_s);
            break;
        case u'\t':
            escaped.append(u"\\t"_s);
            break;
        default:
            // Control characters without a short form get four hex digits: 0x1F gives 001f after
            // the backslash and u.
            if (c.unicode() < 0x20)
                escaped.append(u"\\u%1"_s.arg(int(c.unicode()), 4, 16, QLatin1Char('0')));
            else
                escaped.append(c);
        }
    }
    // Converted to UTF-8 as a whole, not per code unit, so that the two halves of a surrogate pair
    // are encoded as one character.
    out.append(escaped.toUtf8());
    out.append('"');
}

/// {"key":<value>,...} from the entries' ready JSON values.
template <typename Map, typename Writer>
QByteArray memoryObjectJson(const Map &map, Writer writeValue)
{
    QByteArray out("{");
    bool first = true;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (!first)
            out.append(',');
        first = false;
        memoryAppendJsonString(out, it.key());
        out.append(':');
        writeValue(out, it.value(), it.key());
    }
    out.append('}');
    return out;
}

QByteArray memoryTimesJson(const CloudKitManager::Touched &times)
{
    return memoryObjectJson(times, [](QByteArray &out, const MemoryTime &time, const QString &) {
        // Seventeen significant digits are enough for a double to read back as exactly the same
        // value, so a time compares equal after a save and a load.
        out.append(QByteArray::number(time.seconds, 'g', 17));
    });
}

} // namespace

const QStringList &memoryCategoryNames()
{
    return MemoryCategories::rawNames();
}

QJsonObject MemoryPlacement::toJson() const
{
    QJsonObject object { { u"workspaceID"_s, JsonCoding::uuidText(workspaceID) } };
    JsonCoding::insertOptional(object, u"category"_s, category);
    JsonCoding::insertOptional(object, u"notePath"_s, notePath);
    return object;
}

MemoryPlacement MemoryPlacement::fromJson(const QJsonObject &object)
{
    MemoryPlacement placement;
    placement.workspaceID = JsonCoding::requireUuid(object, u"workspaceID"_s);
    if (const std::optional<QString> category = JsonCoding::optionalString(object, u"category"_s)) {
        if (!memoryCategoryNames().contains(*category))
            throw JsonDecodeError(u"category"_s);
        placement.category = category;
    }
    placement.notePath = JsonCoding::optionalString(object, u"notePath"_s);
    return placement;
}

bool CloudKitManager::hasHeldBackFiles()
{
    return !memoryHeldReplays().isEmpty();
}

bool CloudKitManager::writeHeldBackFiles()
{
    // The key is asked for only when something waits.
    if (memoryHeldReplays().isEmpty() || !atRestKey())
        return false;
    // The table is emptied before the replays run, because a replay whose save is held back again
    // inserts into it; the loop walks its own copy and is not disturbed.
    const QHash<QString, std::function<void()>> replays = std::exchange(memoryHeldReplays(), {});
    for (const std::function<void()> &replay : replays)
        replay();
    // True means that the replays ran. Whether one of them had to be held back again shows in
    // hasHeldBackFiles.
    return true;
}

void CloudKitManager::setHeldBackHook(std::function<void()> hook)
{
    // Replaces the earlier hook; an empty function turns the calls off.
    memoryHeldBackHook() = std::move(hook);
}

// The path doubles as the key into the stamp, memo and held tables. If it is empty, loads give an
// empty map and saves do nothing.
QString CloudKitManager::memoriesFilePath()
{
    return AppPaths::dataFile(u"memories.dat"_s);
}

QString CloudKitManager::recordsFilePath()
{
    return AppPaths::dataFile(u"memory-records.dat"_s);
}

QString CloudKitManager::linksFilePath()
{
    return AppPaths::dataFile(u"memory-links.dat"_s);
}

QString CloudKitManager::placementsFilePath()
{
    return AppPaths::dataFile(u"memory-placements.dat"_s);
}

QString CloudKitManager::touchedFilePath()
{
    return AppPaths::dataFile(u"memory-touched.dat"_s);
}

// Kept apart from the touched times: removeLocalMemory does not change this file, so a pending
// deletion outlives the local entry.
QString CloudKitManager::deletionsFilePath()
{
    return AppPaths::dataFile(u"memory-deletions.dat"_s);
}

CloudKitManager::Memories CloudKitManager::loadMemoriesFile()
{
    Settings &settings = Settings::shared();
    const QVariant legacy = settings.storedValue(legacyMemoriesSettingName);
    if (legacy.isValid()) {
        const QVariantMap map = legacy.toMap();
        // The exact type is checked because other variant types could also convert to a map. One
        // value that is not a string leaves the setting in place, and the file is read instead.
        bool allTexts = legacy.canConvert<QVariantMap>() && (legacy.typeId() == QMetaType::QVariantMap
                                                                || legacy.typeId() == QMetaType::QVariantHash);
        Memories memories;
        for (auto it = map.cbegin(); allTexts && it != map.cend(); ++it) {
            if (it.value().typeId() != QMetaType::QString)
                allTexts = false;
            else
                memories.insert(it.key(), it.value().toString());
        }
        if (allTexts) {
            settings.remove(legacyMemoriesSettingName);
            saveMemoriesFile(memories);
            return memories;
        }
    }
    return memoryLoad<Memories>(memoriesFilePath(), memoryDecodeTexts);
}

CloudKitManager::Records CloudKitManager::loadRecordsFile()
{
    return memoryLoad<Records>(recordsFilePath(), memoryDecodeRecords);
}

CloudKitManager::Links CloudKitManager::loadLinksFile()
{
    return memoryLoad<Links>(linksFilePath(), memoryDecodeLinks);
}

CloudKitManager::Placements CloudKitManager::loadPlacementsFile()
{
    return memoryLoad<Placements>(placementsFilePath(), memoryDecodePlacements);
}

CloudKitManager::Touched CloudKitManager::loadTouchedFile()
{
    return memoryLoad<Touched>(touchedFilePath(), memoryDecodeTimes);
}

CloudKitManager::Touched CloudKitManager::loadDeletionsFile()
{
    return memoryLoad<Touched>(deletionsFilePath(), memoryDecodeTimes);
}

void CloudKitManager::saveMemoriesFile(const Memories &memories)
{
    const QByteArray json = memoryObjectJson(
        memories, [](QByteArray &out, const QString &text, const QString &) { memoryAppendJsonString(out, text); });
    memorySave<Memories>(memoriesFilePath(), memories, json, memoryDecodeTexts, &CloudKitManager::saveMemoriesFile);
}

void CloudKitManager::saveRecordsFile(const Records &records)
{
    // Each record's JSON is kept with the record it was made from, so a save re-encodes only what changed.
    static QHash<QString, std::pair<Record, QByteArray>> encoded;
    // An encoding is reused only if the stored record equals the current one in full. With 100
    // records and one edited, a save encodes one and copies 99.
    const QByteArray json = memoryObjectJson(records, [](QByteArray &out, const Record &record, const QString &key) {
        auto known = encoded.find(key);
        if (known == encoded.end() || !(known->first == record))
            known = encoded.insert(key, { record, MemoryRecordLogic::encodeRecord(record) });
        out.append(known->second);
    });
    // Every key of the map is in the memo now: equal sizes mean nothing is left to forget.
    if (encoded.size() > records.size()) {
        // If the memo holds a, b and c while the map holds a and b, the sizes 3 and 2 differ and c
        // is dropped here.
        for (auto it = encoded.begin(); it != encoded.end();)
            it = records.contains(it.key()) ? std::next(it) : encoded.erase(it);
    }
    memorySave<Records>(recordsFilePath(), records, json, memoryDecodeRecords, &CloudKitManager::saveRecordsFile);
}

void CloudKitManager::saveLinksFile(const Links &links)
{
    QJsonObject object;
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        object.insert(it.key(), QJsonArray::fromStringList(it.value()));
    // The function passes itself along so that a replay can encode the merged map in the same way.
    memorySave<Links>(linksFilePath(), links, memoryCompact(object), memoryDecodeLinks, &CloudKitManager::saveLinksFile);
}

void CloudKitManager::savePlacementsFile(const Placements &placements)
{
    QJsonObject object;
    for (auto it = placements.cbegin(); it != placements.cend(); ++it)
        object.insert(it.key(), it.value().toJson());
    memorySave<Placements>(
        placementsFilePath(), placements, memoryCompact(object), memoryDecodePlacements, &CloudKitManager::savePlacementsFile);
}

void CloudKitManager::saveTouchedFile(const Touched &touched)
{
    memorySave<Touched>(
        touchedFilePath(), touched, memoryTimesJson(touched), memoryDecodeTimes, &CloudKitManager::saveTouchedFile);
}

void CloudKitManager::saveDeletionsFile(const Touched &deletions)
{
    memorySave<Touched>(deletionsFilePath(), deletions, memoryTimesJson(deletions), memoryDecodeTimes,
        &CloudKitManager::saveDeletionsFile);
}

// Changes the given maps and writes no file, so saving is up to the caller. Several pages can be
// merged into the same maps in turn, as `touched` carries the accepted times from one page to the
// next.
void CloudKitManager::mergeFetchedMemories(const QList<CloudRecordResult> &page, Memories &memories, Links &links,
    Placements &placements, Touched &touched, Records &records, const Touched &pendingDeletions)
{
    for (const CloudRecordResult &result : page) {
        // A failed result is passed over and the rest of the page still counts.
        if (result.error || !result.record)
            continue;
        const CloudRecord &fetched = *result.record;
        const std::optional<QString> key = fetched.text(u"key"_s);
        const std::optional<QString> value = fetched.text(u"value"_s);
        if (!key || !value)
            continue;
        const std::optional<QDateTime> updatedAt = fetched.date(u"updated_at"_s);
        // An undated record gets the earliest time: it is taken when the key has no local time,
        // but loses to any later local time and to a pending deletion.
        const MemoryTime remote = updatedAt && updatedAt->isValid() ? MemoryTime::fromDateTime(*updatedAt)
                                                                    : MemoryTime::distantPast();
        const MemoryTime local = touched.value(*key, MemoryTime::distantPast());
        // With a local time of 100, a record from 99 is skipped and one from 100 goes on.
        if (remote < local)
            continue;
        // Here a tie goes to the deletion: for a key deleted at 100, a record from 100 stays out
        // and one from 101 comes back. The local time cannot decide this, as removeLocalMemory
        // drops it.
        if (const auto pending = pendingDeletions.constFind(*key);
            pending != pendingDeletions.cend() && !(remote > *pending))
            continue;

        memories.insert(*key, *value);

        std::optional<Record> decoded;
        if (const std::optional<QString> json = fetched.text(u"record_json"_s))
            decoded = MemoryRecordLogic::decodeRecord(json->toUtf8());
        // The structured record is accepted only if it describes this very memory: same key, and a
        // summary equal to the fetched text.
        if (decoded && decoded->version == 1 && decoded->key == *key && decoded->summary == *value) {
            const auto stored = records.constFind(*key);
            records.insert(*key,
                MemoryRecordLogic::mergedRecord(stored != records.cend() ? std::optional(*stored) : std::nullopt, *decoded));
        } else if (const auto stored = records.constFind(*key); stored != records.cend() && stored->summary != *value) {
            // A stored record whose summary differs belongs to an earlier text. With the new text
            // "likes tea" and the summary "likes coffee" it is removed; with an equal summary it
            // stays.
            records.remove(*key);
        }

        // Links are merged in, not replaced; an absent or empty list leaves the local links as
        // they are.
        if (const auto field = fetched.fields.constFind(u"links"_s); field != fetched.fields.cend()) {
            if (const auto *list = std::get_if<QStringList>(&*field); list && !list->isEmpty())
                links.insert(*key, MemoryGraphLogic::mergeLinks(links.value(*key), *list, *key));
        }

        // Without a readable workspace the local placement stays. With one, the placement is
        // replaced as a whole, so a category or note path the cloud record lacks is cleared.
        if (const std::optional<QString> workspace = fetched.text(u"workspace"_s)) {
            if (const std::optional<QUuid> id = JsonCoding::uuidFromText(*workspace)) {
                MemoryPlacement placement { *id, std::nullopt, fetched.text(u"note_path"_s) };
                // An unknown category is dropped while the workspace and note path are kept.
                if (const std::optional<QString> category = fetched.text(u"category"_s);
                    category && memoryCategoryNames().contains(*category))
                    placement.category = category;
                placements.insert(*key, placement);
            }
        }

        // An undated record leaves `touched` alone, so a key without a time stays undated and
        // sorts last in byRecency.
        if (updatedAt && updatedAt->isValid())
            touched.insert(*key, remote);
    }
}

void CloudKitManager::addLinksToFile(const QString &key, const QStringList &links)
{
    // Works on the file's contents, not on an object's caches; being static, it cannot update
    // those.
    Links file = loadLinksFile();
    const QStringList merged = MemoryGraphLogic::mergeLinks(file.value(key), links, key);
    if (merged.isEmpty())
        return;
    file.insert(key, merged);
    saveLinksFile(file);
}

// Loads, edits and saves one file after another. The caches of a CloudKitManager are not changed
// here, so a caller that has them must update them itself.
void CloudKitManager::removeLocalMemory(const QString &key)
{
    Memories memories = loadMemoriesFile();
    memories.remove(key);
    saveMemoriesFile(memories);

    Links links = loadLinksFile();
    links.remove(key);
    // The key also goes as a link target, and lists left empty go with it: removing k from {a:[k],
    // b:[k, c]} leaves {b:[c]}.
    for (auto it = links.begin(); it != links.end();) {
        it.value().removeAll(key);
        if (it.value().isEmpty())
            it = links.erase(it);
        else
            ++it;
    }
    saveLinksFile(links);

    Placements placements = loadPlacementsFile();
    placements.remove(key);
    savePlacementsFile(placements);

    Touched touched = loadTouchedFile();
    touched.remove(key);
    saveTouchedFile(touched);

    Records records = loadRecordsFile();
    records.remove(key);
    // Typed relationships that point at the key are dropped from the other records. The loop
    // detaches this local map, so the memo keeps its old content until the save replaces it.
    for (Record &record : records)
        record.relationships.removeIf([&](const MemoryRecordLogic::Relationship &r) { return r.target == key; });
    saveRecordsFile(records);
}

CloudKitManager::Memories CloudKitManager::currentMemories() const
{
    // A cache that is set but empty still counts as present. Without a cache this read can write
    // as well, since loadMemoriesFile moves the legacy setting.
    return m_memoriesCache ? *m_memoriesCache : loadMemoriesFile();
}

CloudKitManager::Records CloudKitManager::currentRecords() const
{
    return m_recordsCache ? *m_recordsCache : loadRecordsFile();
}

CloudKitManager::Links CloudKitManager::currentLinks() const
{
    return m_linksCache ? *m_linksCache : loadLinksFile();
}

CloudKitManager::Placements CloudKitManager::currentPlacements() const
{
    return m_placementsCache ? *m_placementsCache : loadPlacementsFile();
}

CloudKitManager::Touched CloudKitManager::currentTouched() const
{
    return m_touchedCache ? *m_touchedCache : loadTouchedFile();
}

CloudKitManager::Links CloudKitManager::memoryLinks() const
{
    const Memories memories = currentMemories();
    // Kept in a variable because keys() builds a new list on each call, and both iterators of the
    // set below must come from the same list.
    const QStringList keys = memories.keys();
    return MemoryRecordLogic::effectiveLinks(currentLinks(), currentRecords(), QSet<QString>(keys.begin(), keys.end()));
}

QStringList CloudKitManager::memoriesByRecency() const
{
    return byRecency(currentMemories(), currentTouched());
}

// Dated keys come first, newest to oldest, and equal times fall back to key order, so the result
// is fully determined. With b and d at 5, c at 9 and a undated, the order is c, b, d, a.
QStringList CloudKitManager::byRecency(const Memories &memories, const Touched &touched)
{
    QStringList keys = memories.keys();
    std::stable_sort(keys.begin(), keys.end(), [&](const QString &a, const QString &b) {
        const auto ta = touched.constFind(a);
        const auto tb = touched.constFind(b);
        const bool hasA = ta != touched.cend();
        const bool hasB = tb != touched.cend();
        // Exactly one of the two has a time, and that one goes first. Past this test both are
        // dated or both are not, so checking hasA alone is enough before reading the two times.
        if (hasA != hasB)
            return hasA;
        if (hasA && *ta != *tb)
            return *ta > *tb;
        return a < b;
    });
    return keys;
}
