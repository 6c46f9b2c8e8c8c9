/*
 * Keeps the list of workspaces in memory, in a sealed local file and in a cloud mirror. A load
 * reads the file, falls back to the first-run set, runs the changes that waited, then places older
 * memories and reconciles with the cloud. Edits go through whenLoaded, pass through the pure list
 * operations into setWorkspaces, and are then saved and mirrored in tracked background tasks.
 * Those tasks can outlive the call that started them, so they hold the store through a QPointer.
 * Saves share a growing generation number that tells the latest one from those it overtook.
 */
#include "organizer/WorkspaceStore.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/AppPaths.h"
#include "base/text/TextHelpers.h"
#include "platform/cloud/CloudDatabase.h"
#include "account/KeyringWait.h"
#include "base/settings/Settings.h"
#include "knowledge/memory/CloudKitManager.h"
#include "organizer/MemoryOrganizer.h"

#include <QtCore/QHash>
#include <QtCore/QPointer>

#include <QCoroSignal>

#include <algorithm>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcWorkspaces, "tamsorvell.pravel.Workspaces")

namespace {

const QString workspacesFileName = u"workspaces.dat"_s;

} // namespace

WorkspaceStore::WorkspaceStore(Services services, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_keyWait(new KeyringWait({ [this] {
                                     // A load already under way is left to finish, and load()
                                     // itself returns at once when the list is there, so repeated
                                     // keyring signals cannot load twice.
                                     if (!m_loading)
                                         m_tasks.track(TaskHandle::start([this](std::stop_token) { return load(); }));
                                 },
                                    [this] {
                                        // Saving before the load would write the still empty list
                                        // over the file that the key is about to open.
                                        if (m_isLoaded)
                                            save();
                                    },
                                    u"workspaces"_s },
          this))
{
}

WorkspaceStore::~WorkspaceStore() = default;

std::shared_ptr<SealedFile> WorkspaceStore::sealedFile(
    QString path, SealedFile::SealBytes seal, SealedFile::SealBytes open, SealedFile::HasKey hasKey)
{
    return std::make_shared<SealedFile>(std::move(path), std::move(seal), std::move(open), u"WorkspacesFile"_s,
        SealedFile::LogLines { &lcWorkspaces(), "workspaces", "workspaces" }, std::move(hasKey));
}

// Built once, on first use, and never deleted, so the reference stays valid until the process
// ends. This is where the callbacks are bound to the app's shared services; a store built directly
// from Services runs without those left unset.
WorkspaceStore &WorkspaceStore::shared()
{
    static WorkspaceStore *store = [] {
        Services services;
        services.file = sealedFile(AppPaths::dataFile(workspacesFileName),
            [](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text); },
            [](QByteArrayView text) { return AtRestEnvelope::openUtf8(text); },
            [] { return atRestKey().has_value(); });
        services.cloud = []() -> CloudDatabase & { return CloudDatabase::shared(); };
        services.account = &CloudAccount::shared();
        // A saved workspace re-plans the inbox; the first load places the older memories.
        services.replanInbox = [] {
            auto replanning = MemoryOrganizer::shared().replanInbox();
            (void)replanning;
        };
        services.workspaceRemoved = [](QUuid id) {
            auto replanning = MemoryOrganizer::shared().replanInbox(id);
            (void)replanning;
        };
        services.placeMemories = [](QList<Workspace> workspaces) {
            return migrateMemoriesIfNeeded(std::move(workspaces), CloudKitManager::shared(), Settings::shared());
        };
        auto *created = new WorkspaceStore(std::move(services));
        return created;
    }();
    return *store;
}

// --- Loading ---------------------------------------------------------------------------------

QCoro::Task<void> WorkspaceStore::ensureLoaded()
{
    QPointer<WorkspaceStore> self(this);
    // whenLoaded() tests and sets the same flag, so whichever comes first starts the load and the
    // other only waits for it.
    if (!m_loadStarted) {
        m_loadStarted = true;
        m_tasks.track(TaskHandle::start([this](std::stop_token) { return load(); }));
    }
    // load() sets the flag before it emits the signal, so a resumed waiter sees it and leaves the
    // loop. The store may be destroyed during the wait, hence the check of self before the member
    // is read. Once a first attempt has ended, later calls return without suspending.
    while (self && !m_firstAttemptEnded)
        co_await qCoro(this, &WorkspaceStore::loadAttemptEnded);
}

void WorkspaceStore::keyringChanged()
{
    m_keyWait->keyringChanged();
}

// Runs once on first demand and again after each keyring change until the list is loaded. The
// order matters: m_isLoaded is set before the waiting changes run, because they would otherwise
// queue themselves again, and waiters are released only after the cloud step.
QCoro::Task<void> WorkspaceStore::load()
{
    if (m_isLoaded || m_loading)
        co_return;
    m_loading = true;
    QPointer<WorkspaceStore> self(this);
    // Shared between this coroutine and the decode closure handed to the file. It is filled only
    // when decoding succeeds, so a missing or undecodable file leaves it empty and leads to the
    // first-run set below.
    auto read = std::make_shared<QList<Workspace>>();
    SealedFile::Decode decode = [read](const QByteArray &json) {
        std::optional<QList<Workspace>> decoded = WorkspaceCoding::decode(json);
        if (decoded)
            *read = std::move(*decoded);
        return decoded.has_value();
    };
    std::shared_ptr<SealedFile> file = m_services.file;
    // Without a file the result counts as missing: the store starts from the first-run set, and
    // save() does nothing.
    const SealedFile::LoadResult result
        = file ? co_await file->load(std::move(decode)) : SealedFile::LoadResult::missing;
    // The store may have been destroyed during the await, so no member is touched before this
    // check. The same check follows the later awaits.
    if (!self)
        co_return;
    m_loading = false;
    m_keyWait->noteLoad(result);
    if (result == SealedFile::LoadResult::waitingForKey) {
        // Not nothing: the first-run set would replace what the key will open.
        qCInfo(lcWorkspaces) << "The workspaces wait for the keyring";
        // Waiters of ensureLoaded() are released although nothing is loaded; otherwise they would
        // hang until the user unlocks the keyring. m_isLoaded stays false, so changes keep queuing
        // and a later attempt can still run.
        m_firstAttemptEnded = true;
        Q_EMIT loadAttemptEnded();
        co_return;
    }
    QList<Workspace> list = normalized(*read);
    const bool seeded = list.isEmpty();
    if (seeded)
        list = normalized(Workspace::firstRunSet());
    m_isLoaded = true;
    setWorkspaces(std::move(list));
    if (seeded) {
        save();
        qCInfo(lcWorkspaces, "Seeded %ld workspaces on first run.", static_cast<long>(m_workspaces.size()));
    }
    Q_EMIT isLoadedChanged();
    // The changes run in the order they were asked for. The queue is emptied before the first one
    // runs, so none is applied twice.
    for (const std::function<void()> &change : std::exchange(m_waitingChanges, {}))
        change();
    if (m_services.placeMemories) {
        auto placing = m_services.placeMemories(m_workspaces);
        co_await placing;
        if (!self)
            co_return;
    }
    co_await reconcileWithCloud();
    if (!self)
        co_return;
    m_firstAttemptEnded = true;
    Q_EMIT loadAttemptEnded();
}

// --- Lookups ---------------------------------------------------------------------------------

std::optional<Workspace> WorkspaceStore::workspace(const QUuid &id) const
{
    for (const Workspace &workspace : m_workspaces) {
        if (workspace.id == id)
            return workspace;
    }
    return std::nullopt;
}

// Tries three tiers: equal, starts with, contains. With "Work" and "World", "work" finds the first
// by equality, while "wor" fits both and gives nothing. With "Work" and "Home", "ork" fails as a
// prefix and is found by the contains tier.
std::optional<Workspace> WorkspaceStore::workspace(const QString &named) const
{
    const QString query = named.trimmed().toLower();
    if (query.isEmpty())
        return std::nullopt;
    for (const Workspace &workspace : m_workspaces) {
        if (workspace.name.toLower() == query)
            return workspace;
    }
    for (auto matches : { +[](const QString &name, const QString &q) { return name.startsWith(q); },
             +[](const QString &name, const QString &q) { return name.contains(q); } }) {
        std::optional<Workspace> only;
        int count = 0;
        for (const Workspace &workspace : m_workspaces) {
            if (matches(workspace.name.toLower(), query)) {
                ++count;
                only = workspace;
            }
        }
        if (count == 1)
            return only;
        // Two or more matches end the search, since every name that starts with the query also
        // contains it and the next tier could not narrow them down.
        if (count > 1)
            return std::nullopt;
    }
    return std::nullopt;
}

// --- Changes ---------------------------------------------------------------------------------

void WorkspaceStore::whenLoaded(std::function<void()> change)
{
    if (m_isLoaded) {
        change();
        return;
    }
    // Applied to the loaded list, never to the empty one it would otherwise overwrite.
    m_waitingChanges.append(std::move(change));
    m_keyWait->noteHeldBack();
    if (!m_loadStarted) {
        m_loadStarted = true;
        m_tasks.track(TaskHandle::start([this](std::stop_token) { return load(); }));
    }
}

void WorkspaceStore::upsert(Workspace workspace)
{
    whenLoaded([this, workspace] {
        setWorkspaces(upserting(workspace, m_workspaces));
        changed([this, workspace] { return upload(workspace); });
    });
}

void WorkspaceStore::add(Workspace workspace)
{
    whenLoaded([this, workspace]() mutable {
        // The size is read when the change runs, after the load, not when add() was called. With
        // three workspaces at 0 to 2 the new one gets 3, and the copy handed to upload() carries
        // that index too.
        workspace.sortIndex = static_cast<int>(m_workspaces.size());
        setWorkspaces(upserting(workspace, m_workspaces));
        changed([this, workspace] { return upload(workspace); });
    });
}

bool WorkspaceStore::remove(const QUuid &id)
{
    if (!m_isLoaded) {
        // The queued call runs once m_isLoaded is true, so it takes the path below instead of
        // queuing again. Its result is dropped because the caller already got false.
        whenLoaded([this, id] { (void)remove(id); });
        return false;
    }
    auto [list, removed] = removing(id, m_workspaces);
    if (!removed)
        return false;
    setWorkspaces(std::move(list));
    // A deletion re-plans nothing; only the queued plans that name the workspace are planned again.
    save();
    QPointer<WorkspaceStore> self(this);
    // The list no longer holds the workspace at this point, so the task carries only its id.
    m_tasks.track(TaskHandle::start([self, id](std::stop_token) { return deleteThenForget(self, id); }));
    return true;
}

void WorkspaceStore::blockApp(const QString &app, const std::optional<QUuid> &workspaceID, bool everywhere)
{
    const QString name = app.trimmed();
    if (name.isEmpty())
        return;
    whenLoaded([this, name, workspaceID, everywhere] {
        // Names are compared without regard to case, so "Safari" is not added to a list that
        // already holds "safari".
        const auto holds = [&name](const QStringList &list) {
            return std::any_of(list.cbegin(), list.cend(),
                [&name](const QString &entry) { return entry.compare(name, Qt::CaseInsensitive) == 0; });
        };
        QList<Workspace> list = m_workspaces;
        if (everywhere) {
            // The loop reads m_workspaces while the edits gather in the local copy, so listeners
            // get one change signal for the whole block, not one per workspace.
            for (const Workspace &workspace : m_workspaces) {
                if (holds(workspace.privacy.blockedApps))
                    continue;
                Workspace changedWorkspace = workspace;
                changedWorkspace.privacy.blockedApps.append(name);
                list = upserting(changedWorkspace, list);
            }
        } else {
            // Here the workspace's own blockedApps is used, not the list under privacy. No id, an
            // unknown id or an app already listed ends the change before anything is saved or
            // uploaded.
            const std::optional<Workspace> found = workspaceID ? workspace(*workspaceID) : std::nullopt;
            if (!found || holds(found->blockedApps))
                return;
            Workspace changedWorkspace = *found;
            changedWorkspace.blockedApps.append(name);
            list = upserting(changedWorkspace, list);
        }
        setWorkspaces(std::move(list));
        changed([this] { return uploadAll(); });
    });
}

void WorkspaceStore::wipe()
{
    // Changes still waiting for the load are dropped, or they would be applied to the list after
    // the user's data was deleted.
    m_waitingChanges.clear();
    // Copied before the list is replaced below, because the ids are still needed to delete the
    // cloud records.
    const QList<Workspace> gone = m_workspaces;
    if (m_services.file) {
        // A save with nothing to keep removes the file, after any save still queued.
        const qint64 generation = ++m_saveGeneration;
        std::shared_ptr<SealedFile> file = m_services.file;
        m_tasks.track(TaskHandle::start([self = QPointer<WorkspaceStore>(this), file, generation](std::stop_token) {
            return write(self, file, [] { return std::optional<QByteArray>(); }, generation);
        }));
    }
    // Only the list in memory is reset. The next save takes a higher generation than the file
    // removal above.
    setWorkspaces(normalized(Workspace::firstRunSet()));
    for (const Workspace &workspace : gone) {
        m_tasks.track(TaskHandle::start([self = QPointer<WorkspaceStore>(this), id = workspace.id](std::stop_token) {
            return deleteThenForget(self, id);
        }));
    }
}

void WorkspaceStore::setWorkspaces(QList<Workspace> workspaces)
{
    // An equal list emits nothing, so listeners react only to real differences.
    if (workspaces == m_workspaces)
        return;
    m_workspaces = std::move(workspaces);
    Q_EMIT workspacesChanged();
}

void WorkspaceStore::save()
{
    if (!m_services.file)
        return;
    const qint64 generation = ++m_saveGeneration;
    std::shared_ptr<SealedFile> file = m_services.file;
    // The snapshot is a copy of the whole list taken now, so edits made while the save is pending
    // go into their own later save and not into this one.
    SealedFile::Encode encode = [snapshot = m_workspaces]() -> std::optional<QByteArray> {
        return WorkspaceCoding::encode(snapshot);
    };
    m_tasks.track(TaskHandle::start([self = QPointer<WorkspaceStore>(this), file, encode = std::move(encode),
                                        generation](std::stop_token) { return write(self, file, encode, generation); }));
}

// Static, with its arguments by value, so the coroutine owns what it needs and the write can
// finish even if the store is gone. If save 5 starts while save 4 is pending, the result of 4 is
// ignored and only that of 5 reaches the key wait.
QCoro::Task<void> WorkspaceStore::write(
    QPointer<WorkspaceStore> self, std::shared_ptr<SealedFile> file, SealedFile::Encode encode, qint64 generation)
{
    const SealedFile::SaveResult result = co_await file->save(std::move(encode), generation);
    // Only the latest save's answer counts: an older one refused may have been overtaken.
    if (self && generation == self->m_saveGeneration)
        self->m_keyWait->noteSave(result);
}

QCoro::Task<void> WorkspaceStore::mirrorThenReplan(
    QPointer<WorkspaceStore> self, std::function<QCoro::Task<void>()> mirror)
{
    co_await mirror();
    // A queued plan must never keep a workspace that changed or went.
    if (self && self->m_services.replanInbox)
        self->m_services.replanInbox();
}

// The hook runs after the deletion step has ended, and not at all if the store went away
// meanwhile.
QCoro::Task<void> WorkspaceStore::deleteThenForget(QPointer<WorkspaceStore> self, QUuid id)
{
    if (!self)
        co_return;
    co_await self->deleteRecord(id);
    if (self && self->m_services.workspaceRemoved)
        self->m_services.workspaceRemoved(id);
}

void WorkspaceStore::changed(std::function<QCoro::Task<void>()> mirror)
{
    save();
    QPointer<WorkspaceStore> self(this);
    m_tasks.track(TaskHandle::start([self, mirror = std::move(mirror)](std::stop_token) {
        return mirrorThenReplan(self, mirror);
    }));
}

// --- Pure list operations --------------------------------------------------------------------

QList<Workspace> WorkspaceStore::normalized(QList<Workspace> workspaces)
{
    if (workspaces.isEmpty())
        return workspaces;
    std::stable_sort(workspaces.begin(), workspaces.end(), &Workspace::precedes);
    QList<Workspace> kept;
    QSet<QUuid> seen;
    for (Workspace &workspace : workspaces) {
        // The list is sorted by now, so of two entries with the same id the one that sorts first
        // survives, whichever came first in the input.
        if (seen.contains(workspace.id))
            continue;
        seen.insert(workspace.id);
        workspace.name = nonEmptyTrimmed(workspace.name).value_or(u"Untitled"_s);
        workspace.folder = workspace.normalizedFolder();
        // Indexes are renumbered without gaps after duplicates are dropped: 0, 2, 2, 5 with four
        // distinct ids becomes 0, 1, 2, 3.
        workspace.sortIndex = static_cast<int>(kept.size());
        kept.append(std::move(workspace));
    }
    bool hasDefault = false;
    for (Workspace &workspace : kept) {
        // The first default in sort order keeps the flag and later ones lose it. If there is none,
        // the first workspace becomes the default.
        if (workspace.isDefault && hasDefault)
            workspace.isDefault = false;
        hasDefault = hasDefault || workspace.isDefault;
    }
    if (!hasDefault)
        kept.first().isDefault = true;
    return kept;
}

QList<Workspace> WorkspaceStore::upserting(const Workspace &workspace, QList<Workspace> into)
{
    const auto found = std::find_if(
        into.begin(), into.end(), [&workspace](const Workspace &existing) { return existing.id == workspace.id; });
    if (found != into.end()) {
        *found = workspace;
    } else {
        Workspace appended = workspace;
        appended.sortIndex = static_cast<int>(into.size());
        into.append(std::move(appended));
    }
    // The incoming default has to win, so the others are cleared before normalizing. Otherwise an
    // old default at index 0 would beat a new one at index 3, because normalized() keeps the first
    // it meets.
    if (workspace.isDefault) {
        for (Workspace &other : into) {
            if (other.id != workspace.id)
                other.isDefault = false;
        }
    }
    return normalized(std::move(into));
}

std::pair<QList<Workspace>, bool> WorkspaceStore::removing(const QUuid &id, QList<Workspace> from)
{
    // The last workspace cannot be removed: an empty list would have no default, and the next load
    // would take it for a first run. The list comes back unchanged with false, as it does for an
    // unknown id.
    if (from.size() <= 1)
        return { std::move(from), false };
    const auto matches = [&id](const Workspace &workspace) { return workspace.id == id; };
    if (std::none_of(from.cbegin(), from.cend(), matches))
        return { std::move(from), false };
    from.removeIf(matches);
    if (!from.isEmpty() && std::none_of(from.cbegin(), from.cend(), [](const Workspace &w) { return w.isDefault; }))
        from.first().isDefault = true;
    return { normalized(std::move(from)), true };
}

// Two different defaults can meet here, and normalized() settles it by order, not by origin: a
// local default at index 0 stays and a remote one at index 2 loses the flag.
QList<Workspace> WorkspaceStore::merged(const QList<Workspace> &local, const QList<Workspace> &remote)
{
    QList<Workspace> result = local;
    for (const Workspace &incoming : remote) {
        const auto found = std::find_if(
            result.begin(), result.end(), [&incoming](const Workspace &w) { return w.id == incoming.id; });
        if (found != result.end())
            *found = incoming;
        else
            result.append(incoming);
    }
    return normalized(std::move(result));
}
