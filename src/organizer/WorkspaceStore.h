// The user's filing workspaces: a sealed local file, the first-run set, and a mirror through the
// private cloud database.
#pragma once

#include "organizer/Workspace.h"

#include "account/SealedFile.h"
#include "base/async/RunningTasks.h"

#include <QtCore/QLoggingCategory>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <QCoroTask>

#include <functional>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(lcWorkspaces)

class CloudAccount;
class CloudDatabase;
class CloudKitManager;
class Settings;

/// @brief The main-thread store of workspaces, kept in one normal form: ordered by sort index and
/// name, dense sort indexes, unique ids, cleaned names and folders, exactly one default.
///
/// The file is read once ("workspaces.dat"); when it gives nothing, the first-run set is written.
/// A file the keyring cannot open yet is not nothing: the store waits for the key and loads again.
/// Changes asked for before the list is loaded wait for the load. Each change is saved at once,
/// then mirrored, then the re-plan hook runs (a removal re-plans only the plans naming it).
class KeyringWait;

class WorkspaceStore : public QObject {
    Q_OBJECT
    /// True once the file step of the load has set the list.
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY isLoadedChanged)

public:
    struct Services {
        std::shared_ptr<SealedFile> file;
        std::function<CloudDatabase &()> cloud;
        /// The account state the mirror is gated on (null: never available).
        const CloudAccount *account = nullptr;
        /// Runs after each added or edited workspace's mirror step; unset: nothing to re-plan.
        std::function<void()> replanInbox;
        /// Runs after a removal's mirror step with the removed id (the queued plans that name it
        /// are planned again, no others); unset: nothing.
        std::function<void(QUuid)> workspaceRemoved;
        /// The one-time placement of memories older than the workspaces (load step 4, after the
        /// list is set and before the cloud merge); unset: nothing to place.
        std::function<QCoro::Task<void>(QList<Workspace>)> placeMemories;
    };

    explicit WorkspaceStore(Services services, QObject *parent = nullptr);
    ~WorkspaceStore() override;

    /// The process-wide store over "workspaces.dat" in the data folder and the shared database.
    [[nodiscard]] static WorkspaceStore &shared();
    [[nodiscard]] static std::shared_ptr<SealedFile> sealedFile(
        QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey = {});

    [[nodiscard]] const QList<Workspace> &workspaces() const { return m_workspaces; }
    [[nodiscard]] bool isLoaded() const { return m_isLoaded; }
    /// What readers outside the screens use (recall, memory, brain): the loaded list, empty before.
    [[nodiscard]] QList<Workspace> currentWorkspaces() const { return m_workspaces; }

    /// Starts the load when it has not started and resumes when its first attempt has ended
    /// (loaded and reconciled, or waiting for the keyring).
    QCoro::Task<void> ensureLoaded();
    /// Tries a load that waits for the key again (the keyring changed).
    void keyringChanged();

    [[nodiscard]] std::optional<Workspace> workspace(const QUuid &id) const;
    /// The workspace a user or model named: equal name, else the only one starting with it, else
    /// the only one containing it (trimmed, ignoring case).
    [[nodiscard]] std::optional<Workspace> workspace(const QString &named) const;

    /// Adds the workspace or replaces the one with its id; uploads it.
    void upsert(Workspace workspace);
    /// Appends a new workspace (a new vault's); uploads it.
    void add(Workspace workspace);
    /// Deletes it; false when nothing was removed (the last workspace, or an unknown id). Before the
    /// load the removal waits for it and false is returned.
    bool remove(const QUuid &id);
    /// Stops an application routing into one workspace (its own list) or, `everywhere`, from being
    /// captured into any workspace (each privacy list); uploads every workspace.
    void blockApp(const QString &app, const std::optional<QUuid> &workspaceID, bool everywhere);

    /// Deleting all local data: the file and the records go, the list is the first-run set again
    /// (written at its first change, as on a first run).
    void wipe();

    /// Resumes once every save, mirror step and re-plan started so far has ended.
    [[nodiscard]] QCoro::Task<void> idle() const { return m_tasks.idle(); }

    // Pure list operations.
    [[nodiscard]] static QList<Workspace> normalized(QList<Workspace> workspaces);
    [[nodiscard]] static QList<Workspace> upserting(const Workspace &workspace, QList<Workspace> into);
    [[nodiscard]] static std::pair<QList<Workspace>, bool> removing(const QUuid &id, QList<Workspace> from);
    /// Remote copies replace local ones of the same id whole; nothing is removed; normalized.
    [[nodiscard]] static QList<Workspace> merged(const QList<Workspace> &local, const QList<Workspace> &remote);

    // The one-time placement of memories that existed before workspaces.
    /// Memory key → workspace id: routed one by one, then moved to the workspace most of its
    /// linked memories went to when they are more than half.
    [[nodiscard]] static QMap<QString, QUuid> memoryAssignments(const QMap<QString, QString> &memories,
        const QMap<QString, QStringList> &links, const QList<Workspace> &workspaces);
    /// The keys linked to `key` either way, without it, each once.
    [[nodiscard]] static QStringList linkedKeys(const QString &key, const QMap<QString, QStringList> &links);
    /// Places every memory without a placement once per installation; writes no note.
    static QCoro::Task<void> migrateMemoriesIfNeeded(QList<Workspace> workspaces, CloudKitManager &memories, Settings &settings);

    // The mirror.
    static constexpr int reconcileLimit = 100;
    [[nodiscard]] static QString recordName(const QString &userRecordID, const QUuid &id);
    QCoro::Task<void> upload(Workspace workspace);
    QCoro::Task<void> uploadAll();
    QCoro::Task<void> deleteRecord(QUuid id);
    QCoro::Task<void> reconcileWithCloud();

Q_SIGNALS:
    void workspacesChanged();
    void isLoadedChanged();
    void loadAttemptEnded();

private:
    QCoro::Task<void> load();
    void setWorkspaces(QList<Workspace> workspaces);
    void save();
    static QCoro::Task<void> write(
        QPointer<WorkspaceStore> self, std::shared_ptr<SealedFile> file, SealedFile::Encode encode, qint64 generation);
    /// Saves, then runs the mirror step and the re-plan hook in a task of its own.
    void changed(std::function<QCoro::Task<void>()> mirror);
    static QCoro::Task<void> deleteThenForget(QPointer<WorkspaceStore> self, QUuid id);
    static QCoro::Task<void> mirrorThenReplan(QPointer<WorkspaceStore> self, std::function<QCoro::Task<void>()> mirror);
    /// Runs the change now when the list is loaded, else after the load.
    void whenLoaded(std::function<void()> change);
    [[nodiscard]] std::optional<QString> cloudUser() const;

    Services m_services;
    QList<Workspace> m_workspaces;
    bool m_isLoaded = false;
    bool m_loadStarted = false;
    bool m_loading = false;
    bool m_firstAttemptEnded = false;
    qint64 m_saveGeneration = 0;
    QList<std::function<void()>> m_waitingChanges;
    RunningTasks m_tasks;
    KeyringWait *m_keyWait;
};
