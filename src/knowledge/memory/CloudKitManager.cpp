// The memory store's operations: each writes the local files first, then mirrors to the cloud.
#include "knowledge/memory/CloudKitManager.h"

#include "account/KeyringWait.h"
#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryTextSupport.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QPointer>
#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>

using namespace Qt::StringLiterals;
using MemoryRecordLogic::Record;

namespace {

Q_LOGGING_CATEGORY(lcMemoryCloud, "tamsorvell.pravel.Cloud")

const QString userMemoryType = u"UserMemory"_s;
const QString userSignupType = u"UserSignup"_s;

QByteArray cloudErrorText(const std::exception &error)
{
    return QByteArray(error.what());
}

// Rethrows the stored exception to learn its type. Anything but a CloudError gives nullopt, which
// differs from unknownItem, so callers treat it as a real failure and not as a missing record.
std::optional<CloudError::Code> cloudErrorCode(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CloudError &cloud) {
        return cloud.code();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

// Links file saving and the keyring in both directions: the callback writes held-back files once
// the keyring changes, and the hook set below tells the wait that a save was held back.
CloudKitManager::CloudKitManager(CloudAccount &account, QObject *parent)
    : QObject(parent)
    , m_account(account)
{
    // Saves made while the keyring gives no key are kept by the file layer; once the keyring
    // changes they are written over what the files hold then.
    m_keyWait = new KeyringWait({ {}, [this] {
        if (!writeHeldBackFiles())
            return;
        // The files may now hold more than the caches, so all five caches are dropped before
        // listeners are told to read again.
        m_memoriesCache.reset();
        m_linksCache.reset();
        m_placementsCache.reset();
        m_touchedCache.reset();
        m_recordsCache.reset();
        // Some files may still be held back after this attempt; reporting that keeps the wait
        // going.
        m_keyWait->noteSave(hasHeldBackFiles() ? SealedFile::SaveResult::waitingForKey : SealedFile::SaveResult::saved);
        Q_EMIT memoriesChanged();
    }, u"memories"_s },
        this);
    // The hook holds a guarded pointer because it can be called after the wait object is gone.
    QPointer<KeyringWait> wait(m_keyWait);
    setHeldBackHook([wait] {
        if (wait)
            wait->noteSave(SealedFile::SaveResult::waitingForKey);
    });
}

// The instance is created on first use and not deleted, so code that runs during shutdown can
// still reach it.
CloudKitManager &CloudKitManager::shared()
{
    static CloudKitManager *instance = new CloudKitManager(CloudAccount::shared());
    return *instance;
}

// The name follows from the user and the key, so saving the same key again addresses the same
// cloud record instead of adding a second one.
QString CloudKitManager::memoryRecordName(const QString &key) const
{
    return u"mem-"_s + userRecordID().value_or(QString()) + u'-' + key;
}

// Signup records go to the public database, so the name carries a hash of the user's record name
// and not the name itself.
QString CloudKitManager::signupRecordName(const QString &userRecordName)
{
    return u"signup-"_s + MemoryTextSupport::sha256Hex(userRecordName.toUtf8());
}

// Log lines carry this hash because a key can reveal what a memory is about.
QString CloudKitManager::loggedKey(const QString &key)
{
    return MemoryTextSupport::sha256Hex(key.toUtf8(), 4);
}

// Reads the local files, merges every cloud page into them, removes leftovers and saves the
// result. It fills the link, placement, time and record caches itself; the memories are returned,
// and refreshAccount puts them in m_memoriesCache.
QCoro::Task<CloudKitManager::Memories> CloudKitManager::loadMemories()
{
    Memories memories = loadMemoriesFile();
    Links links = loadLinksFile();
    Placements placements = loadPlacementsFile();
    Touched touched = loadTouchedFile();
    Records records = loadRecordsFile();
    m_linksCache = links;
    m_placementsCache = placements;
    m_touchedCache = touched;
    m_recordsCache = records;
    if (!isCloudAvailable())
        co_return memories;

    // Deletions are retried before the query so that records removed now do not come back in its
    // pages. Those still undone are read afterwards and passed to the merge.
    co_await retryPendingDeletions();
    const Touched pending = loadDeletionsFile();

    CloudDatabase &database = CloudDatabase::shared();
    try {
        const CloudQuery query { userMemoryType, std::nullopt, true };
        CloudQueryPage page = co_await database.query(query, 200);
        mergeFetchedMemories(page.matches, memories, links, placements, touched, records, pending);
        // The cursor is copied because page, which owns it, is overwritten by the result. At 200
        // records a page, 450 records take three requests.
        while (page.cursor) {
            const CloudQueryCursor cursor = *page.cursor;
            page = co_await database.queryMore(cursor, 200);
            mergeFetchedMemories(page.matches, memories, links, placements, touched, records, pending);
        }
    } catch (const std::exception &error) {
        // A failure on any page returns before the saves below, so the files keep their earlier
        // content. The returned map can already hold entries from pages that did arrive.
        qCWarning(lcMemoryCloud, "UserMemory query FAILED: %s — using local cache (%lld keys)",
            cloudErrorText(error).constData(), qlonglong(memories.size()));
        co_return memories;
    }

    // Placements, times and records describe a memory, so those whose key has no memory after the
    // merge are removed. erase returns the next position, which is why the loop header does not
    // advance.
    for (auto it = placements.begin(); it != placements.end();)
        it = memories.contains(it.key()) ? std::next(it) : placements.erase(it);
    for (auto it = touched.begin(); it != touched.end();)
        it = memories.contains(it.key()) ? std::next(it) : touched.erase(it);
    for (auto it = records.begin(); it != records.end();)
        it = memories.contains(it.key()) ? std::next(it) : records.erase(it);
    // Links are also cleaned by target: if a links to b and c and c is gone, a keeps b. A key left
    // with no targets is removed.
    for (auto it = links.begin(); it != links.end();) {
        it.value().removeIf([&](const QString &target) { return !memories.contains(target); });
        it = it.value().isEmpty() ? links.erase(it) : std::next(it);
    }

    saveRecordsFile(records);
    m_recordsCache = records;
    saveMemoriesFile(memories);
    saveLinksFile(links);
    savePlacementsFile(placements);
    saveTouchedFile(touched);
    m_linksCache = links;
    m_placementsCache = placements;
    m_touchedCache = touched;
    qCInfo(lcMemoryCloud, "Loaded %lld memories from cloud (private DB query OK)", qlonglong(memories.size()));
    Q_EMIT memoriesChanged();
    co_return memories;
}

// Saves locally first and then mirrors to the cloud, so a network failure is logged and the memory
// is kept. The arguments are taken by value because the coroutine still needs them after it
// suspends. Each early return in the cloud phase leaves the local save in place.
QCoro::Task<void> CloudKitManager::saveMemory(
    QString key, QString text, QString source, QStringList links, std::optional<Record> record)
{
    // Local phase: files and caches, without suspending.
    // When the cache holds what the file holds (the usual case), one changed map serves both.
    Memories memoriesFile = loadMemoriesFile();
    // File and cache can differ, for instance while saves are held back for the keyring. The key
    // is then added to each separately, so entries that just one of them has are not copied
    // across.
    const bool memoriesAsCached = m_memoriesCache && memoriesFile == *m_memoriesCache;
    memoriesFile.insert(key, text);
    saveMemoriesFile(memoriesFile);
    if (memoriesAsCached) {
        m_memoriesCache = memoriesFile;
    } else {
        Memories memories = currentMemories();
        memories.insert(key, text);
        m_memoriesCache = std::move(memories);
    }

    Records records = currentRecords();
    // A record is accepted when it describes exactly this key and text, and is merged with the
    // stored one. Otherwise a stored record with another summary is removed: with "Likes tea"
    // stored and "Likes coffee" saved, it would contradict the text. One with an equal summary
    // stays.
    if (record && record->key == key && record->summary == text) {
        const auto stored = records.constFind(key);
        records.insert(key, MemoryRecordLogic::mergedRecord(stored != records.cend() ? std::optional(*stored) : std::nullopt, *record));
    } else if (const auto stored = records.constFind(key); stored != records.cend() && stored->summary != text) {
        records.remove(key);
    }
    saveRecordsFile(records);
    m_recordsCache = records;

    // Besides recording the time, the stamp identifies this save; after the cloud lookup it shows
    // whether another save of the key came in between.
    const MemoryTime stamp = MemoryTime::now();
    Touched touchedFile = loadTouchedFile();
    const bool touchedAsCached = m_touchedCache && touchedFile == *m_touchedCache;
    touchedFile.insert(key, stamp);
    saveTouchedFile(touchedFile);
    if (touchedAsCached) {
        m_touchedCache = touchedFile;
    } else {
        Touched touched = currentTouched();
        touched.insert(key, stamp);
        m_touchedCache = std::move(touched);
    }

    // An empty list means no new links, not that existing ones should go. A links cache that is
    // not loaded stays unloaded.
    if (!links.isEmpty()) {
        addLinksToFile(key, links);
        if (m_linksCache)
            m_linksCache->insert(key, MemoryGraphLogic::mergeLinks(m_linksCache->value(key), links, key));
    }

    // A save after a deletion of the same key owns the key again.
    Touched pending = loadDeletionsFile();
    if (pending.remove(key) > 0)
        saveDeletionsFile(pending);
    // Listeners are told before any network call, so the change shows at once, even offline.
    Q_EMIT memoriesChanged();

    if (!isCloudAvailable()) {
        qCInfo(lcMemoryCloud, "UserMemory NOT synced (cloud unavailable, status=%d) — saved locally only: key=%s",
            int(accountStatus()), qPrintable(loggedKey(key)));
        co_return;
    }

    // Cloud phase.
    CloudDatabase &database = CloudDatabase::shared();
    const QString recordName = memoryRecordName(key);
    CloudRecord cloud;
    try {
        cloud = co_await database.fetchRecord(recordName);
    } catch (...) {
        // Just unknownItem proves that there is no record yet. After any other error its state is
        // unknown, and building a fresh one could overwrite fields that the cloud holds, such as
        // the placement.
        if (cloudErrorCode(std::current_exception()) != CloudError::Code::unknownItem) {
            qCWarning(lcMemoryCloud, "Memory cloud lookup failed; record remains saved locally.");
            co_return;
        }
        cloud = CloudRecord { userMemoryType, recordName, {} };
        cloud.set(u"key"_s, CloudValue(key));
    }

    // A later save or a deletion of this memory ran meanwhile: that one owns the cloud write.
    if (currentMemories().value(key) != text || !currentMemories().contains(key) || !m_touchedCache
        || m_touchedCache->value(key, MemoryTime::distantPast()) != stamp || !m_touchedCache->contains(key))
        co_return;

    // Read again because the records may have changed while the lookup was suspended.
    Records current = currentRecords();
    if (const auto local = current.find(key); local != current.end()) {
        if (const std::optional<QString> json = cloud.text(u"record_json"_s)) {
            const std::optional<Record> remote = MemoryRecordLogic::decodeRecord(json->toUtf8());
            // The cloud record is merged when it is version 1 and states the same fact for the
            // same key. Aliases, evidence and relationships are taken from the merge, while the
            // other fields keep their local values.
            if (remote && remote->version == 1 && remote->key == key
                && MemoryRecordLogic::factIdentity(*remote) == MemoryRecordLogic::factIdentity(*local)) {
                const Record merged = MemoryRecordLogic::mergedRecord(*remote, *local);
                local->aliases = merged.aliases;
                local->evidence = merged.evidence;
                local->relationships = merged.relationships;
                saveRecordsFile(current);
                m_recordsCache = current;
            }
        }
    }

    cloud.set(u"value"_s, CloudValue(text));
    cloud.set(u"source"_s, CloudValue(source));
    cloud.set(u"updated_at"_s, CloudValue(QDateTime::currentDateTimeUtc()));

    // Links found in the cloud are merged with those in the file and the result is written to
    // both, so links added on another device are kept. Without new links the cloud field is not
    // touched.
    if (!links.isEmpty()) {
        QStringList remoteLinks;
        if (const auto field = cloud.fields.constFind(u"links"_s); field != cloud.fields.cend()) {
            if (const auto *list = std::get_if<QStringList>(&*field))
                remoteLinks = *list;
        }
        const QStringList merged = MemoryGraphLogic::mergeLinks(loadLinksFile().value(key), remoteLinks, key);
        cloud.set(u"links"_s, CloudValue(merged));
        addLinksToFile(key, merged);
        m_linksCache = loadLinksFile();
    }

    // With no local record the field is set to nullopt instead of keeping the fetched JSON, which
    // could describe an earlier text.
    if (const auto local = current.constFind(key); local != current.cend())
        cloud.set(u"record_json"_s, CloudValue(QString::fromUtf8(MemoryRecordLogic::encodeRecord(*local))));
    else
        cloud.set(u"record_json"_s, std::nullopt);

    try {
        const QList<CloudRecord> batch { cloud };
        const QList<CloudRecordResult> results = co_await database.saveRecords(batch);
        // The database can report a failure per record without throwing. Raising it here lets one
        // handler log both kinds.
        const auto failed = std::find_if(results.cbegin(), results.cend(), [](const CloudRecordResult &r) { return r.error.has_value(); });
        if (failed != results.cend())
            throw CloudError(*failed->error);
        qCInfo(lcMemoryCloud, "UserMemory saved to cloud (private DB): key=%s", qPrintable(loggedKey(key)));
    } catch (const std::exception &error) {
        qCWarning(lcMemoryCloud, "UserMemory save FAILED key=%s: %s", qPrintable(loggedKey(key)),
            cloudErrorText(error).constData());
    }
}

QCoro::Task<void> CloudKitManager::updatePlacement(MemoryPlacement placement, QString key)
{
    // A placement without a note path inherits the earlier one if the workspace is the same. On a
    // move to another workspace the old path is not carried over.
    if (!placement.notePath) {
        const Placements current = currentPlacements();
        if (const auto earlier = current.constFind(key);
            earlier != current.cend() && earlier->workspaceID == placement.workspaceID)
            placement.notePath = earlier->notePath;
    }
    // File and cache are updated separately, so entries that just one of them has stay where they
    // are.
    Placements file = loadPlacementsFile();
    file.insert(key, placement);
    savePlacementsFile(file);
    Placements placements = currentPlacements();
    placements.insert(key, placement);
    m_placementsCache = std::move(placements);
    Q_EMIT memoriesChanged();

    if (!isCloudAvailable())
        co_return;
    CloudDatabase &database = CloudDatabase::shared();
    CloudRecord cloud;
    try {
        const QString name = memoryRecordName(key);
        // Any failure ends the cloud part, a missing record included: one created here would have
        // a placement but no memory text. saveMemory is where memory records are created.
        cloud = co_await database.fetchRecord(name);
    } catch (...) {
        co_return;
    }
    // The placement may have been changed or removed during the lookup; writing this one would
    // then put back an outdated value.
    if (currentPlacements().value(key) != placement || !currentPlacements().contains(key))
        co_return;
    cloud.set(u"workspace"_s, CloudValue(JsonCoding::uuidText(placement.workspaceID)));
    if (placement.category)
        cloud.set(u"category"_s, CloudValue(*placement.category));
    if (placement.notePath)
        cloud.set(u"note_path"_s, CloudValue(*placement.notePath));
    // The cloud copy is best effort: a failure leaves the local placement as set.
    try {
        const QList<CloudRecord> batch { cloud };
        co_await database.saveRecords(batch);
    } catch (...) {
    }
}

QCoro::Task<void> CloudKitManager::deleteMemory(QString key)
{
    // The files are changed first, and four caches are then read back from them. The memories
    // cache just loses this key, which keeps its other entries even where they differ from the
    // file.
    removeLocalMemory(key);
    if (m_memoriesCache)
        m_memoriesCache->remove(key);
    m_linksCache = loadLinksFile();
    m_placementsCache = loadPlacementsFile();
    m_touchedCache = loadTouchedFile();
    m_recordsCache = loadRecordsFile();

    // Kept until the cloud deletion is done, so that no later load brings the memory back.
    Touched pending = loadDeletionsFile();
    pending.insert(key, MemoryTime::now());
    saveDeletionsFile(pending);
    Q_EMIT memoriesChanged();

    if (isCloudAvailable())
        co_await deleteCloudRecord(key);
}

// Removes the key from the pending list once the cloud copy is gone. A record that was not there
// counts as done; any other failure keeps the key listed, and the next loadMemories with the cloud
// available tries again.
QCoro::Task<void> CloudKitManager::deleteCloudRecord(QString key)
{
    bool done = false;
    try {
        const QString name = memoryRecordName(key);
        co_await CloudDatabase::shared().deleteRecord(name);
        done = true;
    } catch (...) {
        done = cloudErrorCode(std::current_exception()) == CloudError::Code::unknownItem;
    }
    if (!done)
        co_return;
    // Read after the suspension, because other deletions may have been added to the file in the
    // meantime.
    Touched pending = loadDeletionsFile();
    if (pending.remove(key) > 0)
        saveDeletionsFile(pending);
}

QCoro::Task<void> CloudKitManager::retryPendingDeletions()
{
    // Works on a list of keys taken beforehand, since deleteCloudRecord rewrites the file during
    // the loop.
    const QStringList keys = loadDeletionsFile().keys();
    for (const QString &key : keys)
        co_await deleteCloudRecord(key);
}

// A new key with text is saved and a different old key is deleted. Replacing a by b does both,
// saving first so that a stop in between leaves both and not neither. With equal keys the save
// overwrites and nothing is deleted.
QCoro::Task<void> CloudKitManager::applyChange(MemoryLifecycleLogic::Change change)
{
    if (change.newKey && change.newText) {
        const QString source = u"user"_s;
        const QStringList noLinks;
        const std::optional<Record> noRecord;
        co_await saveMemory(*change.newKey, *change.newText, source, noLinks, noRecord);
    }
    if (change.oldKey && change.oldKey != change.newKey)
        co_await deleteMemory(*change.oldKey);
}

QCoro::Task<void> CloudKitManager::deleteAllMemories()
{
    // The keys are collected before the files and caches are emptied; they are needed afterwards
    // for the pending list and the cloud deletions.
    const QStringList keys = currentMemories().keys();
    saveMemoriesFile({});
    saveLinksFile({});
    saveRecordsFile({});
    savePlacementsFile({});
    saveTouchedFile({});
    // The caches become empty maps instead of being reset, which marks them as loaded with nothing
    // in them.
    m_memoriesCache = Memories();
    m_linksCache = Links();
    m_recordsCache = Records();
    m_placementsCache = Placements();
    m_touchedCache = Touched();
    if (!keys.isEmpty()) {
        // All keys are put on the pending list in one write before the first cloud deletion. If
        // the app stops halfway, the remaining ones are retried by a later load.
        Touched pending = loadDeletionsFile();
        const MemoryTime now = MemoryTime::now();
        for (const QString &key : keys)
            pending.insert(key, now);
        saveDeletionsFile(pending);
    }
    Q_EMIT memoriesChanged();
    if (!isCloudAvailable())
        co_return;
    for (const QString &key : keys)
        co_await deleteCloudRecord(key);
}

QCoro::Task<void> CloudKitManager::refreshAccount()
{
    // The account state must be current first, because the check below and the record names depend
    // on it.
    co_await m_account.refresh(CloudDatabase::shared());
    // Without the cloud the memories come from the local file alone, and listeners are still told.
    if (!isCloudAvailable()) {
        m_memoriesCache = loadMemoriesFile();
        Q_EMIT memoriesChanged();
        co_return;
    }
    // Failures of the signup record's fetch and save are caught inside, so they do not keep the
    // memories from loading.
    co_await ensureSignupRecord();
    Memories memories = co_await loadMemories();
    m_memoriesCache = std::move(memories);
    Q_EMIT memoriesChanged();
}

// Maintains one public record per user: created when it is missing, otherwise just given a new
// last_seen_at. Without a user record id there is nothing to name it by.
QCoro::Task<void> CloudKitManager::ensureSignupRecord()
{
    if (!userRecordID())
        co_return;
    CloudDatabase &database = CloudDatabase::sharedPublic();
    const QString name = signupRecordName(*userRecordID());
    CloudRecord record;
    bool exists = true;
    try {
        record = co_await database.fetchRecord(name);
    } catch (const std::exception &error) {
        // After an error other than a missing record, creating one could replace the original
        // signed_up_at, so this stops.
        if (cloudErrorCode(std::current_exception()) != CloudError::Code::unknownItem) {
            qCWarning(lcMemoryCloud, "UserSignup fetch FAILED: %s", cloudErrorText(error).constData());
            co_return;
        }
        exists = false;
    }
    // Platform, version and signup time are written at creation alone; later runs keep the fetched
    // values, so app_version stays the version of the first run.
    if (!exists) {
        record = CloudRecord { userSignupType, name, {} };
        const QString version = QCoreApplication::applicationVersion();
        record.set(u"platform"_s, CloudValue(u"Linux"_s));
        record.set(u"app_version"_s, CloudValue(version.isEmpty() ? u"1.0"_s : version));
        record.set(u"signed_up_at"_s, CloudValue(QDateTime::currentDateTimeUtc()));
    }
    record.set(u"last_seen_at"_s, CloudValue(QDateTime::currentDateTimeUtc()));
    try {
        const QList<CloudRecord> batch { record };
        const QList<CloudRecordResult> results = co_await database.saveRecords(batch);
        // An error reported for the record is thrown, so the success lines below are logged just
        // when the save went through.
        for (const CloudRecordResult &result : results) {
            if (result.error)
                throw CloudError(*result.error);
        }
        if (exists)
            qCInfo(lcMemoryCloud, "UserSignup last_seen updated in cloud (public DB)");
        else
            qCInfo(lcMemoryCloud, "UserSignup CREATED in cloud (public DB)");
    } catch (const std::exception &error) {
        if (exists)
            qCWarning(lcMemoryCloud, "UserSignup update FAILED: %s", cloudErrorText(error).constData());
        else
            qCWarning(lcMemoryCloud, "UserSignup create FAILED: %s", cloudErrorText(error).constData());
    }
}
