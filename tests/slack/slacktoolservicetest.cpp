// The Slack prompt section joins a turn whose attached catalogs hold Slack's, once a workspace is known.
#include "base/settings/Settings.h"
#include "integrations/slack/SlackTools.h"
#include "integrations/slack/SlackWorkspace.h"
#include "platform/PrivateKeyring.h"

#include <QCoro/QCoroTask>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

using namespace Qt::StringLiterals;

// Checks when SlackToolService adds its prompt section: a workspace must be connected and "slack"
// must be among the attached catalogs. Each row first puts the process-wide SlackWorkspace into
// the wanted state, then waits for the coroutine that builds the section. Because that workspace
// outlives a row, both branches set it explicitly and no row depends on the one before. The
// keyring and the settings storage are redirected in initTestCase, before a row touches the
// workspace.
class SlackToolServiceTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    KeyringTesting::PrivateKeyring m_keyring;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        // A non-empty string is the reason the keyring did not start; failing here keeps the rows
        // from running at all.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void promptSectionFollowsTheAttachedCatalog_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("attached");
        QTest::addColumn<bool>("expected");
        QTest::newRow("slack catalog attached") << true << QStringList { u"gmail"_s, u"slack"_s } << true;
        QTest::newRow("another catalog only") << true << QStringList { u"gmail"_s } << false;
        QTest::newRow("attached but not connected") << false << QStringList { u"slack"_s } << false;
    }
    void promptSectionFollowsTheAttachedCatalog()
    {
        QFETCH(bool, connected);
        QFETCH(QStringList, attached);
        QFETCH(bool, expected);
        if (connected)
            SlackWorkspace::shared().update({ u"U1"_s, u"ada"_s, u"Acme"_s });
        else
            SlackWorkspace::shared().disconnect();
        SlackTools::SlackToolService service;
        const std::optional<QString> section = QCoro::waitFor(service.promptSection(ToolTurnFacts {}, attached));
        QCOMPARE(section.has_value(), expected);
        // With no section there is nothing to dereference, so the text is looked at only in the
        // expected case.
        if (expected)
            QVERIFY(section->contains(u"Acme"_s));
    }
};

QTEST_GUILESS_MAIN(SlackToolServiceTest)
#include "slacktoolservicetest.moc"
