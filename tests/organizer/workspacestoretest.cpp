// The workspace store on real sealed files, with the folder cloud database standing in for the
// private one: seeds, normal form, changes and their mirror steps, a locked keyring, unreadable
// files, and the launch's reconciliation with records of another machine.
#include "organizer/WorkspaceStore.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/async/Outcome.h"
#include "platform/cloud/CloudDatabase.h"
#include "platform/cloud/FolderCloudDatabase.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace {

// Draws a new key on every call. The fixture therefore calls it once and keeps the result, as a
// second key could not open files sealed with the first.
AtRestKey randomKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

// Blocks the test until the task is done while events keep being handled, then unwraps its
// outcome. A task of void has no value to hand back, hence the two branches.
template <typename T> T run(QCoro::Task<T> task)
{
    Outcome<T> outcome = QCoro::waitFor(settle(std::move(task)));
    if constexpr (std::is_void_v<T>)
        outcome.value();
    else
        return std::move(outcome).value();
}

// Keeps the list's order, so comparing names also checks the sorting.
QStringList namesOf(const QList<Workspace> &workspaces)
{
    QStringList names;
    for (const Workspace &workspace : workspaces)
        names.append(workspace.name);
    return names;
}

// Builds a workspace whose folder equals its name. Every call yields a workspace with its own id,
// which matters because the store tells workspaces apart by id and not by name.
Workspace named(const QString &name, int sortIndex, bool isDefault = false)
{
    Workspace workspace = Workspace::blank(name, sortIndex);
    workspace.folder = name;
    workspace.isDefault = isDefault;
    return workspace;
}

} // namespace

// Some tests call the store's static list functions directly; the others build a store on a
// temporary file and wait for it. There, ensureLoaded() ends the reading and idle() ends the saves
// and cloud steps that follow, so files, records and counters are compared after idle().
class WorkspaceStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    // Made once for the whole fixture, so every store a test builds can open what an earlier one
    // sealed.
    AtRestKey m_key = randomKey();
    // Stores ask for this through a closure on the fixture, so changing it affects a store that
    // already exists.
    bool m_keyThere = true;
    std::shared_ptr<FolderCloudDatabase> m_cloud;
    // Starts out unavailable and stays so until connectCloud() refreshes it. Stores hold a pointer
    // to it.
    CloudAccount m_account;
    int m_replans = 0;
    QList<QUuid> m_removed;

    [[nodiscard]] QString path() const { return m_dir->filePath(u"workspaces.dat"_s); }
    [[nodiscard]] QString cloudRoot() const { return m_dir->filePath(u"cloud"_s); }

    // The key is copied into the closures, while the keyring flag, cloud and counters are reached
    // through the fixture, so the store must not outlive it. Calling this twice without a path
    // gives two stores on the same file, which is how tests check what was really written.
    std::unique_ptr<WorkspaceStore> makeStore(const QString &file = {})
    {
        const AtRestKey key = m_key;
        WorkspaceStore::Services services;
        services.file = WorkspaceStore::sealedFile(
            file.isEmpty() ? path() : file, [key](QByteArrayView t) { return AtRestEnvelope::sealUtf8(t, key); },
            [key](QByteArrayView t) { return AtRestEnvelope::openUtf8(t, key); }, [this] { return m_keyThere; });
        services.cloud = [this]() -> CloudDatabase & { return *m_cloud; };
        services.account = &m_account;
        services.replanInbox = [this] { ++m_replans; };
        services.workspaceRemoved = [this](QUuid id) { m_removed.append(id); };
        return std::make_unique<WorkspaceStore>(std::move(services));
    }

    // Has to run before the store is loaded if the test expects records to be uploaded or merged.
    void connectCloud() { run(m_account.refresh(*m_cloud)); }

    // Prepares the file as if an earlier launch had saved it. The file is closed when this
    // function returns, so a store made afterwards reads the complete bytes. A failed QVERIFY
    // leaves this helper alone; the calling test goes on.
    void writeSealed(const QList<Workspace> &workspaces)
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(AtRestEnvelope::sealUtf8(WorkspaceCoding::encode(workspaces), m_key).value());
    }

    // Counts files by their suffix without parsing them, so broken files that a test plants are
    // included. A folder that does not exist gives an empty list.
    [[nodiscard]] QStringList recordFiles() const
    {
        return QDir(cloudRoot()).entryList({ u"*.record.json"_s }, QDir::Files);
    }

    // Returns an empty array when the file cannot be opened, so a missing file and an empty one
    // look alike.
    [[nodiscard]] QByteArray fileText() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private Q_SLOTS:
    // The flag, account and counters live as long as the fixture and must be reset here, or one
    // test's re-plans and removals would be counted in the next.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_cloud = std::make_shared<FolderCloudDatabase>(cloudRoot(), u"_user1"_s);
        m_account = CloudAccount();
        m_keyThere = true;
        m_replans = 0;
        m_removed.clear();
    }

    void normalFormOrdersCleansAndKeepsOneDefault()
    {
        Workspace zeta = named(u"Zeta"_s, 1, true);
        Workspace alpha = named(u"alpha"_s, 1, true);
        Workspace blank = named(u"  \n"_s, 0, true);
        blank.folder = u" /Inbox/ "_s;
        Workspace tabbed = named(u"Tabbed\n"_s, 2);
        tabbed.folder = u"\tNotes\n"_s;
        // A copy shares Zeta's id. The first of the two is kept and the later one, with index 7,
        // is dropped, so five inputs give four workspaces.
        Workspace duplicate = zeta;
        duplicate.sortIndex = 7;
        const QList<Workspace> list = WorkspaceStore::normalized({ zeta, duplicate, alpha, tabbed, blank });
        // The blank name has index 0 and comes first as "Untitled". Zeta and alpha tie at 1, and
        // Zeta stays ahead, which an order by name ignoring case would reverse.
        QCOMPARE(namesOf(list), (QStringList { u"Untitled"_s, u"Zeta"_s, u"alpha"_s, u"Tabbed"_s }));
        QCOMPARE(list[0].folder, u"Inbox"_s);
        // Names and folders are cleaned differently: the name "Tabbed" lost its newline, but the
        // folder keeps its trailing one and loses just the tab.
        QCOMPARE(list[3].folder, u"Notes\n"_s);
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(list[i].sortIndex, i);
            // Three different workspaces claimed to be the default. The first in the final order
            // wins, and the indexes are rewritten as 0 to 3 without gaps.
            QCOMPARE(list[i].isDefault, i == 0);
        }
        QVERIFY(WorkspaceStore::normalized({}).isEmpty());
        // A list with no default gets one, but an empty list stays empty.
        QVERIFY(WorkspaceStore::normalized({ named(u"Only"_s, 4) }).first().isDefault);
    }

    void upsertRemoveAndBlock()
    {
        const QList<Workspace> start { named(u"A"_s, 0, true), named(u"B"_s, 1) };
        // The new workspace asks for index 0 and still ends up last, because an unknown id is
        // appended. Its default flag is honoured and taken from A.
        Workspace added = named(u"C"_s, 0, true);
        QList<Workspace> list = WorkspaceStore::upserting(added, start);
        QCOMPARE(namesOf(list), (QStringList { u"A"_s, u"B"_s, u"C"_s }));
        QVERIFY(list[2].isDefault && !list[0].isDefault);
        // Clearing the flag on the current default may not leave the list without one, so it falls
        // to the first workspace.
        Workspace cleared = list[2];
        cleared.isDefault = false;
        list = WorkspaceStore::upserting(cleared, list);
        QVERIFY(list[0].isDefault);

        auto [removed, didRemove] = WorkspaceStore::removing(list[0].id, list);
        QVERIFY(didRemove);
        QCOMPARE(namesOf(removed), (QStringList { u"B"_s, u"C"_s }));
        QVERIFY(removed[0].isDefault);
        QVERIFY(!WorkspaceStore::removing(QUuid::createUuid(), removed).second);
        // The last remaining workspace cannot be removed; the result's second value reports that
        // nothing changed.
        QVERIFY(!WorkspaceStore::removing(start[0].id, { start[0] }).second);

        writeSealed(start);
        auto store = makeStore();
        run(store->ensureLoaded());
        store->blockApp(u" slack "_s, start[1].id, false);
        // The same app in other letter case is already on the list, so nothing is added or saved.
        // That is why three calls to blockApp() lead to two re-plans below.
        store->blockApp(u"SLACK"_s, start[1].id, false);
        // Without an id, the block lands on A, the default workspace. The last argument picks the
        // list: true for the privacy list, false for the workspace's own.
        store->blockApp(u"Mail"_s, std::nullopt, true);
        QCOMPARE(store->workspace(start[1].id)->blockedApps, QStringList { u"slack"_s });
        QCOMPARE(store->workspace(start[0].id)->privacy.blockedApps, QStringList { u"Mail"_s });
        QVERIFY(!store->remove(QUuid::createUuid()));
        QVERIFY(store->remove(start[0].id));
        QVERIFY(!store->remove(start[1].id));
        run(store->idle());
        // A re-plan after each saved workspace's mirror step; the removal re-plans nothing and only
        // names the workspace it removed.
        QCOMPARE(m_replans, 2);
        QCOMPARE(m_removed, QList<QUuid> { start[0].id });
        // A second store reads the same file, which proves that the removal was written and not
        // just made in memory.
        auto reopened = makeStore();
        run(reopened->ensureLoaded());
        QCOMPARE(namesOf(reopened->workspaces()), QStringList { u"B"_s });
    }

    void lookupByName()
    {
        writeSealed({ named(u"Job Search"_s, 0), named(u"Jobs"_s, 1), named(u"Personal"_s, 2) });
        auto store = makeStore();
        run(store->ensureLoaded());
        QCOMPARE(store->workspace(u"  JOBS "_s)->name, u"Jobs"_s);
        // "job" occurs in both "Job Search" and "Jobs", and an ambiguous part of a name finds
        // nothing. "sonal" occurs in one name and finds it.
        QCOMPARE(store->workspace(u"job"_s), std::nullopt);
        QCOMPARE(store->workspace(u"sonal"_s)->name, u"Personal"_s);
        // A blank query finds nothing, although "Job Search" is the one name containing a space.
        QCOMPARE(store->workspace(u" "_s), std::nullopt);
    }

    void firstLaunchSeedsSealsAndUploads()
    {
        connectCloud();
        auto store = makeStore();
        run(store->ensureLoaded());
        QVERIFY(store->isLoaded());
        QCOMPARE(namesOf(store->workspaces()),
            (QStringList { u"Personal"_s, u"Work"_s, u"Job Search"_s, u"Learning"_s, u"Projects"_s }));
        // The upload goes on after loading has finished, so the records are counted once the store
        // is idle.
        run(store->idle());
        QVERIFY(fileText().startsWith("enc1:"));
        QCOMPARE(recordFiles().size(), 5);
        // A record is named after the user and the workspace's id, so renaming a workspace would
        // not move its record.
        const QString expected
            = WorkspaceStore::recordName(u"_user1"_s, store->workspaces().first().id) + u".record.json"_s;
        QVERIFY(recordFiles().contains(expected));
    }

    void unavailableCloudStaysLocal()
    {
        // The account was never refreshed: unavailable, silently.
        auto store = makeStore();
        run(store->ensureLoaded());
        store->upsert(named(u"Extra"_s, 9));
        run(store->idle());
        // Five seeds and the added one. The lack of a cloud account holds back neither the seeding
        // nor the change.
        QCOMPARE(store->workspaces().size(), 6);
        QVERIFY(recordFiles().isEmpty());
    }

    void plainFileIsReadAndSealedOnSave()
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(WorkspaceCoding::encode({ named(u"Plain"_s, 0, true) }));
        // Closing writes out the buffered bytes; the store would otherwise find an incomplete
        // file.
        file.close();
        auto store = makeStore();
        run(store->ensureLoaded());
        QCOMPARE(namesOf(store->workspaces()), QStringList { u"Plain"_s });
        store->upsert(named(u"Second"_s, 1));
        run(store->idle());
        QVERIFY(fileText().startsWith("enc1:"));
    }

    void unreadableFileIsSetAsideBeforeSeeds()
    {
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The prefix marks the content as sealed, so it is not taken for a plain file, but it
        // cannot be opened. With the key available this counts as unreadable, whereas a locked
        // keyring leaves the file where it is.
        file.write("enc1:not a box");
        file.close();
        auto store = makeStore();
        run(store->ensureLoaded());
        run(store->idle());
        QCOMPARE(store->workspaces().size(), 5);
        const QStringList aside = QDir(m_dir->path()).entryList({ u"workspaces.dat.unreadable-*"_s }, QDir::Files);
        QCOMPARE(aside.size(), 1);
        QFile kept(m_dir->filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("enc1:not a box"));
    }

    void lockedKeyringIsNotNothing()
    {
        const QList<Workspace> stored { named(u"Mine"_s, 0, true), named(u"Other"_s, 1) };
        writeSealed(stored);
        const QByteArray before = fileText();
        m_keyThere = false;
        auto store = makeStore();
        run(store->ensureLoaded());
        QVERIFY(!store->isLoaded());
        QVERIFY(store->workspaces().isEmpty());
        // A change asked for meanwhile waits for the list instead of replacing it.
        store->upsert(named(u"Added"_s, 5));
        run(store->idle());
        // The upsert above must not touch the file: with the list unread, saving would overwrite
        // Mine and Other with Added alone.
        QCOMPARE(fileText(), before);

        m_keyThere = true;
        // The store does not notice the flag by itself. This call makes it try again, and loading
        // ends some time later, hence the polling.
        store->keyringChanged();
        QTRY_VERIFY(store->isLoaded());
        run(store->idle());
        QCOMPARE(namesOf(store->workspaces()), (QStringList { u"Mine"_s, u"Other"_s, u"Added"_s }));
        auto reopened = makeStore();
        run(reopened->ensureLoaded());
        QCOMPARE(reopened->workspaces(), store->workspaces());
    }

    void changeBeforeLoadWaitsForIt()
    {
        writeSealed({ named(u"Stored"_s, 0, true) });
        auto store = makeStore();
        // The change is asked for before any loading and is applied after the stored list has been
        // read, so the new vault's workspace comes second.
        store->add(Workspace::forNewVault(u"New Vault"_s, u"/home/me/New Vault"_s));
        QVERIFY(store->workspaces().isEmpty());
        run(store->ensureLoaded());
        run(store->idle());
        QCOMPARE(namesOf(store->workspaces()), (QStringList { u"Stored"_s, u"New Vault"_s }));
        QCOMPARE(store->workspaces()[1].vaultPath, u"/home/me/New Vault"_s);
        QCOMPARE(store->workspaces()[1].folder, QString());
    }

    void secondMachineMergesFirstMachinesRecords()
    {
        connectCloud();
        {
            // Another machine with the same account: its own file, the shared records.
            auto other = makeStore(m_dir->filePath(u"other.dat"_s));
            run(other->ensureLoaded());
            // Waits for the uploads to finish before the first machine's store is destroyed at the
            // end of the block.
            run(other->idle());
        }
        QCOMPARE(recordFiles().size(), 5);
        auto store = makeStore();
        run(store->ensureLoaded());
        run(store->idle());
        // Each machine seeds five workspaces with ids of its own. Equal names do not merge them,
        // so 5 + 5 gives 10.
        QCOMPARE(store->workspaces().size(), 10);
        int defaults = 0;
        for (const Workspace &workspace : store->workspaces())
            defaults += workspace.isDefault ? 1 : 0;
        // Each list arrives with a default of its own, and the merge must leave one.
        QCOMPARE(defaults, 1);
        // The local seeds were not uploaded by the merge.
        QCOMPARE(recordFiles().size(), 5);
    }

    void reconciliationReadsAtMostAHundredAndSkipsWhatIsNoRecord()
    {
        connectCloud();
        // Writes five records more than the limit, so a reconciliation that read them all would
        // exceed the upper bound at the end.
        for (int i = 0; i < WorkspaceStore::reconcileLimit + 5; ++i) {
            Workspace remote = named(u"Remote %1"_s.arg(i, 3, 10, QChar(u'0')), i);
            CloudRecord record { u"UserWorkspace"_s, WorkspaceStore::recordName(u"_user1"_s, remote.id), {} };
            record.set(u"name"_s, CloudValue(remote.name));
            record.set(u"payload"_s, CloudValue(QString::fromUtf8(WorkspaceCoding::payload(remote))));
            QVERIFY(!run(m_cloud->saveRecords({ record })).first().error);
        }
        // A file that is no record, a sync client's conflicted copy and a record without a payload.
        QFile garbage(QDir(cloudRoot()).filePath(u"ws-_user1-broken.record.json"_s));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("{ not json");
        garbage.close();
        const QString first = recordFiles().first();
        // ".record.json" is 12 characters long; chopping it off lets the addition go before the
        // suffix, so the copy still looks like a record file.
        QVERIFY(QFile::copy(QDir(cloudRoot()).filePath(first),
            QDir(cloudRoot()).filePath(first.chopped(12) + u" (conflicted copy).record.json"_s)));
        QVERIFY(!run(m_cloud->saveRecords({ CloudRecord { u"UserWorkspace"_s, u"ws-_user1-empty"_s, {} } }))
                     .first()
                     .error);

        auto store = makeStore();
        run(store->ensureLoaded());
        run(store->idle());
        // Five seeds and the first hundred records the query returned (payloadless ones among them).
        QVERIFY(store->workspaces().size() >= 5 + WorkspaceStore::reconcileLimit - 1);
        QVERIFY(store->workspaces().size() <= 5 + WorkspaceStore::reconcileLimit);
    }

    void everyRecordUnreadableUploadsTheLocalList()
    {
        connectCloud();
        // Nothing has been saved to the cloud yet, so the folder is created here before a file is
        // put into it.
        QVERIFY(QDir().mkpath(cloudRoot()));
        QFile garbage(QDir(cloudRoot()).filePath(u"ws-_user1-broken.record.json"_s));
        QVERIFY(garbage.open(QIODevice::WriteOnly));
        garbage.write("{ not json");
        garbage.close();
        auto store = makeStore();
        run(store->ensureLoaded());
        run(store->idle());
        QCOMPARE(store->workspaces().size(), 5);
        // The broken file stays and the five seeds are added. With no readable record to merge,
        // the store uploads its own list, unlike a launch that finds another machine's records.
        QCOMPARE(recordFiles().size(), 6);
    }

    void remoteCopyWinsWholeAndNothingIsRemoved()
    {
        Workspace local = named(u"Local name"_s, 0, true);
        Workspace onlyLocal = named(u"Only here"_s, 1);
        Workspace remote = local;
        remote.name = u"Remote name"_s;
        // The remote copy differs in name, rules and privacy. It replaces the local one with the
        // same id as a whole, not field by field, while a workspace without a remote copy stays.
        remote.rules.clear();
        remote.privacy.allowsRemoteProcessing = false;
        const QList<Workspace> merged = WorkspaceStore::merged({ local, onlyLocal }, { remote });
        QCOMPARE(namesOf(merged), (QStringList { u"Remote name"_s, u"Only here"_s }));
        QVERIFY(!merged[0].privacy.allowsRemoteProcessing);
    }
};

// The stores need an event loop for their tasks but no window, so a core application is enough.
QTEST_GUILESS_MAIN(WorkspaceStoreTest)
#include "workspacestoretest.moc"
