// The stores that came with the last update (workspaces, projects, the review inbox) on their first
// start with the keyring locked, on real sealed files and a real keyring: what changes meanwhile is
// held back and told, written once the keyring opens, and at quit the keyring is asked for; what a
// keyring that stays locked cannot keep is said, never promised.
// test-timeout: 120
#include "platform/PrivateKeyring.h"

#include "app/AppShutdown.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/KeyringWait.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/WorkspaceStore.h"
#include "projects/ProjectStore.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

namespace {

/// The three stores over one folder, sealed with a keyring object of their own (so that no key
/// this process read earlier stands in for the locked keyring).
struct NewStores {
    explicit NewStores(const QString &folder)
        : keyring(std::make_shared<AtRestKeyring>(u"local-encryption-key"_s))
        , workspacesPath(folder + u"/workspaces.dat"_s)
        , projectsPath(folder + u"/projects.json"_s)
        , inboxPath(folder + u"/organizer-inbox.dat"_s)
    {
        const auto seal = [k = keyring](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, *k); };
        const auto open = [k = keyring](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, *k); };
        const auto hasKey = [k = keyring] { return k->key().has_value(); };
        WorkspaceStore::Services spaces;
        spaces.file = WorkspaceStore::sealedFile(workspacesPath, seal, open, hasKey);
        workspaces = std::make_unique<WorkspaceStore>(std::move(spaces));
        ProjectStore::Services projectServices;
        projectServices.file = ProjectStore::sealedFile(projectsPath, seal, open, hasKey);
        projects = std::make_unique<ProjectStore>(std::move(projectServices));
        OrganizerInbox::Services inboxServices;
        inboxServices.path = inboxPath;
        inboxServices.seal = seal;
        inboxServices.open = open;
        inboxServices.hasKey = hasKey;
        inbox = std::make_unique<OrganizerInbox>(std::move(inboxServices));
    }

    /// A workspace added, a project made and a plan queued, each with the marker in its name.
    void change(const QString &marker)
    {
        (void)QCoro::waitFor(settle(workspaces->ensureLoaded()));
        (void)QCoro::waitFor(settle(projects->load()));
        workspaces->add(Workspace::blank(marker, 0));
        (void)projects->create(marker);
        OrganizationPlan plan;
        plan.item.key = u"key-"_s + marker;
        plan.item.title = marker;
        plan.title = marker;
        plan.workspaceID = QUuid::createUuid();
        plan.workspaceName = marker;
        inbox->enqueue(plan);
        (void)QCoro::waitFor(settle(workspaces->idle()));
        (void)QCoro::waitFor(settle(projects->idle()));
    }

    /// Whether each file opens with the key and holds the marker.
    [[nodiscard]] QStringList holding(const QString &marker) const
    {
        QStringList found;
        for (const QString &path : { workspacesPath, projectsPath, inboxPath }) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly))
                continue;
            const std::optional<QByteArray> text = AtRestEnvelope::openUtf8(file.readAll(), *keyring);
            if (text && text->contains(marker.toUtf8()))
                found.append(QFileInfo(path).fileName());
        }
        return found;
    }

    std::shared_ptr<AtRestKeyring> keyring;
    QString workspacesPath;
    QString projectsPath;
    QString inboxPath;
    std::unique_ptr<WorkspaceStore> workspaces;
    std::unique_ptr<ProjectStore> projects;
    std::unique_ptr<OrganizerInbox> inbox;
};

const QStringList allThree { u"workspaces.dat"_s, u"projects.json"_s, u"organizer-inbox.dat"_s };

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

class LockedQuitTest : public QObject {
    Q_OBJECT

    PrivateKeyring m_keyring;
    QTemporaryDir m_settingsDir;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_settingsDir.filePath(u"pravel.json"_s));
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        // The key is made while the keyring is open, as an earlier launch would have.
        QVERIFY(AtRestKeyring(u"local-encryption-key"_s).key().has_value());
    }

    void cleanup()
    {
        QVERIFY(m_keyring.unlockDefaultCollection());
        QTRY_VERIFY(!KeyringWaitNotice::shared().hasHeldBack());
    }

    void firstStartWhileLockedWritesOnceUnlocked()
    {
        QTemporaryDir dir;
        QVERIFY(m_keyring.lockDefaultCollection());
        QSignalSpy told(&KeyringWaitNotice::shared(), &KeyringWaitNotice::savesHeldBack);
        NewStores stores(dir.path());
        stores.change(u"marker-while-locked"_s);

        for (const QString &name : allThree)
            QVERIFY2(!QFile::exists(dir.filePath(name)), qPrintable(name));
        QCOMPARE(told.size(), 1);
        QCOMPARE(sorted(KeyringWaitNotice::shared().heldBack()),
            sorted({ u"workspaces"_s, u"projects"_s, u"the review inbox"_s }));

        QVERIFY(m_keyring.unlockDefaultCollection());
        QTRY_COMPARE_WITH_TIMEOUT(sorted(stores.holding(u"marker-while-locked"_s)), sorted(allThree), 15'000);
        QTRY_VERIFY(!KeyringWaitNotice::shared().hasHeldBack());

        // The next start reads what was written.
        NewStores again(dir.path());
        (void)QCoro::waitFor(settle(again.workspaces->ensureLoaded()));
        QVERIFY(again.workspaces->workspace(u"marker-while-locked"_s).has_value());
        QCOMPARE(again.inbox->pendingCount(), 1);
    }

    void quitWithChangesHeldBack_data()
    {
        QTest::addColumn<bool>("unlockedBeforeQuit");
        QTest::addColumn<bool>("kept");
        // The keyring opened a moment before the quit, before its signal reached the stores.
        QTest::newRow("unlocked just before the quit") << true << true;
        // The prompt is not answered (this session has no one to answer it).
        QTest::newRow("stays locked") << false << false;
    }

    void quitWithChangesHeldBack()
    {
        QFETCH(bool, unlockedBeforeQuit);
        QFETCH(bool, kept);
        QTemporaryDir dir;
        QVERIFY(m_keyring.lockDefaultCollection());
        auto stores = std::make_unique<NewStores>(dir.path());
        stores->change(u"marker-at-quit"_s);
        QVERIFY(KeyringWaitNotice::shared().hasHeldBack());

        AppShutdown shutdown(*QCoreApplication::instance(), std::chrono::seconds(10), std::chrono::seconds(5));
        QSignalSpy lost(&shutdown, &AppShutdown::changesLost);
        if (unlockedBeforeQuit)
            QVERIFY(m_keyring.unlockDefaultCollection());
        QCOMPARE(shutdown.finishSaves(), kept);
        QCOMPARE(sorted(stores->holding(u"marker-at-quit"_s)), kept ? sorted(allThree) : QStringList());
        if (kept) {
            QCOMPARE(lost.size(), 0);
        } else {
            QCOMPARE(lost.size(), 1);
            QCOMPARE(lost.first().at(0).toString(), KeyringWaitNotice::lostTitle);
            const QString sentence = lost.first().at(1).toString();
            QVERIFY2(sentence.startsWith(u"The keyring stayed locked, so Quorvel couldn't keep your changes to "_s),
                qPrintable(sentence));
            for (const char *what : { "workspaces", "projects", "the review inbox" })
                QVERIFY2(sentence.contains(QLatin1StringView(what)), qPrintable(sentence));
        }
        // Nothing the quit said was kept is lost with the stores.
        stores.reset();
        for (const QString &name : allThree)
            QCOMPARE(QFile::exists(dir.filePath(name)), kept);
    }
};

QTEST_GUILESS_MAIN(LockedQuitTest)
#include "lockedquittest.moc"
