// What a session leaves in the settings and data folders, with the application's own stores on
// real files and a real keyring: every folder private (0700) from its first creation, every file
// 0600, and a marker typed as user text (a to-do, a workspace name, a queued note) or known of a
// connected service (its account and workspace names, the tools it offers) neither in any file in
// the clear nor in the log.
// test-timeout: 120
#include "platform/PrivateKeyring.h"

#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/async/PendingSaves.h"
#include "docks/todos/TodoStore.h"
#include "integrations/granola/GranolaWorkspace.h"
#include "integrations/linear/LinearWorkspace.h"
#include "integrations/notion/NotionWorkspace.h"
#include "integrations/slack/SlackWorkspace.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/WorkspaceStore.h"

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

#include <sys/stat.h>

using namespace Qt::StringLiterals;
using KeyringTesting::LogCapture;
using KeyringTesting::PrivateKeyring;

class PrivateFoldersTest : public QObject {
    Q_OBJECT

    PrivateKeyring m_keyring;
    QTemporaryDir m_home;

private Q_SLOTS:
    void initTestCase()
    {
        // A home of its own, so that the folders are made by this session.
        qputenv("HOME", m_home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void aSessionLeavesPrivateFoldersAndNoUserTextInTheClear()
    {
        const QString marker = u"marker-7f3c-typed-by-the-user"_s;
        LogCapture log;
        Settings::shared().setValue(SettingsKeys::edgeDockTodosEnabled, true);
        const QString settingsFolder = QFileInfo(Settings::shared().fileName()).absolutePath();

        TodoStore::Services todoServices;
        todoServices.accountID = [] { return std::optional<QString>(u"local"_s); };
        TodoStore todos(std::move(todoServices));
        QVERIFY(todos.add(marker, 0, std::nullopt, false, std::nullopt).isAdded());
        (void)QCoro::waitFor(WorkspaceStore::shared().ensureLoaded());
        WorkspaceStore::shared().add(Workspace::blank(marker, 0));
        OrganizationPlan plan;
        plan.item.key = u"key"_s;
        plan.item.title = marker;
        plan.item.summary = marker;
        plan.title = marker;
        plan.workspaceName = marker;
        plan.workspaceID = QUuid::createUuid();
        OrganizerInbox::shared().enqueue(plan);
        SlackWorkspace::shared().update({ u"U1"_s, marker, marker });
        NotionWorkspace::shared().update(marker, marker);
        LinearWorkspace::shared().update({ u"u1"_s, marker, marker, marker });
        GranolaWorkspace::shared().update(true, { { u"list_meetings"_s, marker, QByteArray("{}") } });
        (void)QCoro::waitFor(WorkspaceStore::shared().idle());
        // The saves still under way end, as at quit (the to-dos are written a moment after a change).
        QVERIFY(PendingSaves::finishAll(std::chrono::seconds(10)));
        Settings::shared().sync();

        QStringList files;
        for (const QString &root : { settingsFolder, AppPaths::dataDirectory() }) {
            QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
            QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                QDirIterator::Subdirectories);
            QStringList entries { root };
            while (it.hasNext())
                entries.append(it.next());
            for (const QString &entry : std::as_const(entries)) {
                struct stat st { };
                QCOMPARE(::lstat(QFile::encodeName(entry).constData(), &st), 0);
                const bool folder = S_ISDIR(st.st_mode);
                QVERIFY2((st.st_mode & 077) == 0, qPrintable(entry + u" mode "_s + QString::number(st.st_mode & 0777, 8)));
                if (folder)
                    continue;
                files.append(QFileInfo(entry).fileName());
                QFile file(entry);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                QVERIFY2(!bytes.contains(marker.toUtf8()), qPrintable(entry));
                QVERIFY2(!bytes.contains("quorvelTodoNotes"), qPrintable(entry));
            }
        }
        for (const QString &name :
            { u"pravel.json"_s, u"todos.dat"_s, u"workspaces.dat"_s, u"organizer-inbox.dat"_s, u"connections.dat"_s })
            QVERIFY2(files.contains(name), qPrintable(files.join(u", ")));
        QVERIFY(!log.anyContains(marker));
    }
};

QTEST_GUILESS_MAIN(PrivateFoldersTest)
#include "privatefolderstest.moc"
