// The one owner of the user's memories: five sealed local files, their caches, and the mirror of
// each memory to one record of the private cloud database.
#pragma once

#include "knowledge/memory/MemoryChange.h"
#include "knowledge/memory/MemoryRecordLogic.h"
#include "knowledge/memory/MemoryRetrievalLogic.h"

#include "platform/cloud/CloudDatabase.h"

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <QCoroTask>

#include <functional>
#include <optional>

/// @brief Where a memory is filed: a workspace, optionally a category name and a vault note path.
struct MemoryPlacement {
    QUuid workspaceID;
    std::optional<QString> category;
    std::optional<QString> notePath;
    friend bool operator==(const MemoryPlacement &, const MemoryPlacement &) = default;

    /// "workspaceID" (upper-case UUID), "category" and "notePath" when present.
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError without a readable "workspaceID"; a category that names none is absent.
    [[nodiscard]] static MemoryPlacement fromJson(const QJsonObject &object);
};

/// The ten category names a memory can be filed under.
[[nodiscard]] const QStringList &memoryCategoryNames();

/// One entry of the search vector cache (filled by the memory search; never written to disk).
struct MemoryVector {
    QString text;
    std::optional<QList<float>> vector;
};

/// What a turn's memory step adds: the block for the system prompt and the vault notes it draws on.
struct MemoryTurnContext {
    QString block;
    QSet<QString> notePaths;
};

struct MemorySearchHit {
    QString key;
    QString text;
    friend bool operator==(const MemorySearchHit &, const MemorySearchHit &) = default;
};

/// The reply of a memory search for the model, and its hits in rank order.
struct MemorySearchOutcome {
    QString text;
    QList<MemorySearchHit> hits;
};

class KeyringWait;

/// @brief Every memory read and write. Main thread.
///
/// Each change writes the local files first (whole, sealed, atomic, synchronously) and updates the
/// caches, then mirrors to the private cloud database when the account is available. Readers use
/// the current-map accessors, which never wait for the cloud and never fill a cache. No operation
/// reports a failure: cloud problems are logged, the local change stays; a change saved while the
/// keyring gives no key is kept and written over the files once it does.
class CloudKitManager : public QObject {
    Q_OBJECT

public:
    using Memories = QMap<QString, QString>;
    using Records = QMap<QString, MemoryRecordLogic::Record>;
    using Links = QMap<QString, QStringList>;
    using Placements = QMap<QString, MemoryPlacement>;
    using Touched = QMap<QString, MemoryTime>;

    /// A store over the given account state; the databases are CloudDatabase::shared() and
    /// sharedPublic() at the moment of each call.
    explicit CloudKitManager(CloudAccount &account = CloudAccount::shared(), QObject *parent = nullptr);
    [[nodiscard]] static CloudKitManager &shared();

    // Account state (read once per launch by refreshAccount).
    [[nodiscard]] CloudAccountStatus accountStatus() const { return m_account.accountStatus(); }
    [[nodiscard]] const std::optional<QString> &userRecordID() const { return m_account.userRecordID(); }
    [[nodiscard]] bool isCloudAvailable() const { return m_account.isAvailable(); }

    // File locations in the application's data folder.
    [[nodiscard]] static QString memoriesFilePath();
    [[nodiscard]] static QString recordsFilePath();
    [[nodiscard]] static QString linksFilePath();
    [[nodiscard]] static QString placementsFilePath();
    [[nodiscard]] static QString touchedFilePath();
    [[nodiscard]] static QString deletionsFilePath();

    // Whole-map readers (anything wrong gives an empty map) and writers (failures leave the old
    // file). The memories reader moves a legacy "localMemories" settings map into its file first.
    [[nodiscard]] static Memories loadMemoriesFile();
    [[nodiscard]] static Records loadRecordsFile();
    [[nodiscard]] static Links loadLinksFile();
    [[nodiscard]] static Placements loadPlacementsFile();
    [[nodiscard]] static Touched loadTouchedFile();
    /// Keys whose cloud record still has to be deleted, with the time of their deletion.
    [[nodiscard]] static Touched loadDeletionsFile();
    static void saveMemoriesFile(const Memories &memories);
    static void saveRecordsFile(const Records &records);
    static void saveLinksFile(const Links &links);
    static void savePlacementsFile(const Placements &placements);
    static void saveTouchedFile(const Touched &touched);
    static void saveDeletionsFile(const Touched &deletions);
    /// Whether a save to one of the files found no key and waits for it (what it changed is kept).
    [[nodiscard]] static bool hasHeldBackFiles();
    /// With the key there, writes what every waiting save changed over what its file holds now;
    /// false when nothing waited or there is still no key.
    static bool writeHeldBackFiles();
    /// Called (on the saving thread) whenever a save is held back for want of the key.
    static void setHeldBackHook(std::function<void()> hook);

    /// Merges one page of fetched "UserMemory" results into the maps (ties go to the cloud); the
    /// record of a key in `pendingDeletions` is skipped unless it was updated after the deletion.
    static void mergeFetchedMemories(const QList<CloudRecordResult> &page, Memories &memories, Links &links,
        Placements &placements, Touched &touched, Records &records, const Touched &pendingDeletions = {});
    /// Merges links into one key's entry of the links file.
    static void addLinksToFile(const QString &key, const QStringList &links);
    /// Removes the key, and every reference to it, from the five files.
    static void removeLocalMemory(const QString &key);

    // Current maps: the cache when present, else a fresh read of the file.
    [[nodiscard]] Memories currentMemories() const;
    [[nodiscard]] Records currentRecords() const;
    [[nodiscard]] Links currentLinks() const;
    [[nodiscard]] Placements currentPlacements() const;
    [[nodiscard]] Touched currentTouched() const;
    [[nodiscard]] const std::optional<Memories> &memoriesCache() const { return m_memoriesCache; }
    [[nodiscard]] const std::optional<Records> &memoryRecordsCache() const { return m_recordsCache; }
    [[nodiscard]] const std::optional<Placements> &memoryPlacementsCache() const { return m_placementsCache; }
    [[nodiscard]] QHash<QString, MemoryVector> &memoryVectorCache() { return m_vectorCache; }
    /// What the memory ranking keeps of each memory's content between calls.
    [[nodiscard]] MemoryRetrievalLogic::RankingCache &rankingCache() { return m_rankingCache; }

    /// The effective link map (legacy links, typed relationships, shared subjects and objects).
    [[nodiscard]] Links memoryLinks() const;
    /// Every memory key, most recently written first; undated keys last, in key order.
    [[nodiscard]] QStringList memoriesByRecency() const;
    /// The keys of `memories` in that order, by the write times in `touched` (pure: for a worker).
    [[nodiscard]] static QStringList byRecency(const Memories &memories, const Touched &touched);

    // Operations.
    /// Reads the files into the caches (but the memories cache) and pulls every cloud record.
    QCoro::Task<Memories> loadMemories();
    /// Saves a memory with its text, source ("user", "imported", "extracted"), links and record.
    QCoro::Task<void> saveMemory(QString key, QString text, QString source, QStringList links,
        std::optional<MemoryRecordLogic::Record> record);
    QCoro::Task<void> updatePlacement(MemoryPlacement placement, QString key);
    QCoro::Task<void> deleteMemory(QString key);
    /// Saves the new key and text when present; deletes the old key when it differs.
    QCoro::Task<void> applyChange(MemoryLifecycleLogic::Change change);
    QCoro::Task<void> deleteAllMemories();

    /// Start-up: reads the account, registers the sign-up record, loads the memories into the cache.
    QCoro::Task<void> refreshAccount();
    QCoro::Task<void> ensureSignupRecord();

    /// "mem-" + user record name + "-" + key.
    [[nodiscard]] QString memoryRecordName(const QString &key) const;
    /// "signup-" + SHA-256 hex of the user record name.
    [[nodiscard]] static QString signupRecordName(const QString &userRecordName);
    /// A key as it appears in the log: the first 8 hex digits of its SHA-256.
    [[nodiscard]] static QString loggedKey(const QString &key);

    // Retrieval for the turns and the memory tools.
    /// The on-device text vector of a text; none when it has no known word or no embedding is
    /// available. Called off the main thread.
    using Embedding = std::function<std::optional<QList<float>>(const QString &text)>;
    /// The workspaces whose privacy forbids remote processing. Main thread.
    using PrivateWorkspaces = std::function<QSet<QUuid>()>;
    /// Unset: no vectors (lexical ranking only).
    void setEmbedding(Embedding embedding) { m_embedding = std::move(embedding); }
    /// Unset: no workspace is private.
    void setPrivateWorkspaces(PrivateWorkspaces workspaces) { m_privateWorkspaces = std::move(workspaces); }
    /// The memories remote models may see: none placed in a private workspace.
    [[nodiscard]] Memories visibleMemories() const;
    /// The turn's memory block; none when no memory is left after the exclusions or no line is
    /// written. Ranks off the main thread.
    QCoro::Task<std::optional<MemoryTurnContext>> memoryContext(
        QString query, std::optional<QString> context, bool firstPerson, QSet<QString> coveredKeys);
    /// The search_memory reply (never fails).
    QCoro::Task<MemorySearchOutcome> searchMemories(QString query, int limit);

Q_SIGNALS:
    /// Any memory, record, link or placement changed.
    void memoriesChanged();

private:
    /// Tries the cloud deletion of every pending key; keeps those that fail.
    QCoro::Task<void> retryPendingDeletions();
    /// Deletes one key's cloud record, keeping it pending unless that worked or it was gone.
    QCoro::Task<void> deleteCloudRecord(QString key);

    CloudAccount &m_account;
    KeyringWait *m_keyWait = nullptr;
    std::optional<Memories> m_memoriesCache;
    std::optional<Links> m_linksCache;
    std::optional<Placements> m_placementsCache;
    std::optional<Touched> m_touchedCache;
    std::optional<Records> m_recordsCache;
    QHash<QString, MemoryVector> m_vectorCache;
    MemoryRetrievalLogic::RankingCache m_rankingCache;
    Embedding m_embedding;
    PrivateWorkspaces m_privateWorkspaces;
};
