// "Delete All Local Data" over the application's own stores, a real keyring and real files: the
// data folders are empty afterwards, the keyring holds only the device identifier, the settings
// file holds nothing, and the services show disconnected.
// test-timeout: 120
#include "platform/PrivateKeyring.h"

#include "settings/LocalDataWipe.h"

#include "account/KeychainStore.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "conversation/ConversationStore.h"
#include "conversation/ledger/ActionLedger.h"
#include "integrations/granola/GranolaWorkspace.h"
#include "integrations/notion/NotionWorkspace.h"
#include "integrations/slack/SlackWorkspace.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/WorkspaceStore.h"
#include "platform/secrets/SecretStorage.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

namespace {

/// Every file below the folders (relative to its folder), but those the wipe keeps: the
/// conversation database the session keeps open, whose rows its own step deletes, and the keys of
/// memories whose synced copies are still to delete.
QStringList filesBelow(const QStringList &folders)
{
    QStringList files;
    for (const QString &folder : folders) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString file = QDir(folder).relativeFilePath(it.next());
            if (!LocalDataWipe::keptFiles().contains(file))
                files.append(file);
        }
    }
    files.sort();
    return files;
}

} // namespace

class LocalDataWipeTest : public QObject {
    Q_OBJECT

    PrivateKeyring m_keyring;
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        // A home of its own: the wipe empties the whole data folder.
        qputenv("HOME", m_home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_home.filePath(u"config/tamsorvell/pravel.json"_s));
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void wipeLeavesNoStoreNoConnectionAndNoKey()
    {
        const QStringList folders { AppPaths::dataDirectory(), AppPaths::betaDirectory() };
        QVERIFY(!folders.first().isEmpty());

        // A session's worth of stores and connections.
        (void)QCoro::waitFor(WorkspaceStore::shared().ensureLoaded());
        WorkspaceStore::shared().add(Workspace::blank(u"wipe-marker"_s, 0));
        OrganizationPlan plan;
        plan.item.key = u"wipe-marker"_s;
        plan.title = u"wipe-marker"_s;
        plan.workspaceID = QUuid::createUuid();
        OrganizerInbox::shared().enqueue(plan);
        ActionLedger::shared().add(ActionRecord::make(ActionRecord::Service::slack, u"wipe-marker"_s, QString(),
            ActionRecord::State::completed, QDateTime::currentDateTimeUtc()));
        QVERIFY(KeychainStore::save(QByteArrayLiteral("token"), QString(KeychainStore::slackTokenItem)));
        SlackWorkspace::shared().update({ u"U1"_s, u"wipe-marker"_s, u"wipe-marker team"_s });
        QVERIFY(KeychainStore::save(QByteArrayLiteral("token"), QString(KeychainStore::notionTokenItem)));
        NotionWorkspace::shared().update(u"wipe-marker"_s, u"wipe-marker space"_s);
        GranolaWorkspace::shared().update(true, {});
        (void)QCoro::waitFor(WorkspaceStore::shared().idle());
        (void)QCoro::waitFor(ActionLedger::shared().flush());
        for (const QString &name :
            { u"workspaces.dat"_s, u"organizer-inbox.dat"_s, u"action-ledger.enc"_s, u"connections.dat"_s })
            QTRY_VERIFY2(filesBelow(folders).contains(name), qPrintable(name));
        QVERIFY(SlackWorkspace::shared().isConnected() && NotionWorkspace::shared().isConnected()
            && GranolaWorkspace::shared().isConnected());

        QVERIFY(QCoro::waitFor(LocalDataWipe::shared().run()));

        QCOMPARE(filesBelow(folders), QStringList());
        QVERIFY(!SlackWorkspace::shared().isConnected());
        QVERIFY(!NotionWorkspace::shared().isConnected());
        QVERIFY(!GranolaWorkspace::shared().isConnected());
        // Nothing but the list of synced conversations still to delete, when there is one.
        QStringList settingsLeft = Settings::shared().names();
        settingsLeft.removeAll(QString(ConversationStore::pendingDeletionsKey));
        QCOMPARE(settingsLeft, QStringList());
        const SecretListing keyring = SecretStorage::list(QString(KeychainStore::service));
        QCOMPARE(keyring.status, SecretStatus::ok);
        QStringList left = keyring.accounts;
        left.removeAll(QString(KeychainStore::deviceIDItem));
        QCOMPARE(left, QStringList());
        // Nothing the wipe reset writes the old content back later.
        (void)QCoro::waitFor(WorkspaceStore::shared().idle());
        QCOMPARE(filesBelow(folders), QStringList());
        QVERIFY(!WorkspaceStore::shared().workspace(u"wipe-marker"_s));
        QCOMPARE(OrganizerInbox::shared().pendingCount(), 0);
        QVERIFY(ActionLedger::shared().records().isEmpty());
    }
};

QTEST_GUILESS_MAIN(LocalDataWipeTest)
#include "localdatawipetest.moc"
