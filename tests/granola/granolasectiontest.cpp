// The Granola section offscreen over its real controller, a real connection record on a settings
// file and a private keyring: connect keeps only the meeting tools, a connect with none fails and
// leaves no credential, Cancel takes the credential back, Disconnect keeps the follow-up switch.
#include "integrations/granola/GranolaConnection.h"
#include "integrations/granola/GranolaWorkspace.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/ClientServerFixture.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using GranolaMCPClient::ToolDefinition;

namespace {

// Puts a real GranolaConnection behind the QML section and replaces only its ports: sign-in, tool
// listing and the follow-up notice are lambdas on the test object. A test sets m_listed or
// m_waits, builds the connection, creates the view over it and starts a connect; the sign-in port
// yields a fixed account, then the validate port answers with m_listed. Results are read back from
// the view's properties, the workspace, the settings and the keyring. The keyring runs for the
// whole class while settings and workspace are rebuilt for each test, so cleanup has to empty it.
KeychainStore::GranolaAccount signedIn()
{
    KeychainStore::GranolaAccount account;
    account.accessToken = u"access-1"_s;
    account.clientID = u"client-1"_s;
    account.tokenEndpoint = u"https://auth.example/token"_s;
    account.resource = u"https://mcp.example/mcp"_s;
    return account;
}

// Only the presence of an entry counts, not its content, so the bare "{}" planted by the cancel
// test is also a stored credential.
bool granolaCredentialStored()
{
    return KeychainStore::readData(QString(KeychainStore::granolaAccountItem)).has_value();
}

} // namespace

class GranolaSectionTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::granola };
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<GranolaWorkspace> m_workspace;
    ManualClock m_clock;
    // Read when the validate port runs, so a test has to change it before it calls
    // connectGranola().
    QList<ToolDefinition> m_listed;
    /// Whether the sign-in waits for the browser until it is stopped.
    bool m_waits = false;
    int m_redecides = 0;

    // The ports capture this and the connection gets raw workspace and settings pointers, so it
    // must be destroyed before cleanup() resets them; each test keeps it as a local for that
    // reason.
    std::unique_ptr<GranolaConnection> makeConnection()
    {
        GranolaConnection::Ports ports;
        ports.signIn = [this](std::stop_token stop) -> QCoro::Task<KeychainStore::GranolaAccount> {
            // Nothing here advances m_clock, so the hour never passes and only a stop request can
            // end the wait.
            if (m_waits)
                co_await m_clock.sleep(std::chrono::hours(1), stop);
            co_return signedIn();
        };
        // Throwing while the keyring is empty makes a connect that validates before saving fail,
        // so the successful test also proves that order.
        ports.validate = [this](std::stop_token) -> QCoro::Task<QList<ToolDefinition>> {
            // The credential is in the keyring by the time the server is asked.
            if (!granolaCredentialStored())
                throw GranolaMCPClient::MCPError::of(GranolaMCPClient::MCPError::Kind::notConnected);
            co_return m_listed;
        };
        ports.followUpsChanged = [this] { ++m_redecides; };
        return std::make_unique<GranolaConnection>(std::move(ports), m_workspace.get(), m_settings.get());
    }

    // The view uses both the engine and the connection, so callers declare it after them and it is
    // destroyed first.
    std::unique_ptr<QObject> section(QQmlEngine &engine, GranolaConnection &connection)
    {
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"SettingsGranolaSection.qml"_s));
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { u"connection"_s, QVariant::fromValue<QObject *>(&connection) } }));
        if (!view)
            qWarning("%s", qPrintable(component.errorString()));
        return view;
    }

    // Joins the names of all visible parts, so comparing with one name also proves the other two
    // hidden; two visible at once would give "waitingRow,connectRow", and none an empty string.
    static QString shownPart(QObject &view)
    {
        QStringList shown;
        for (const QString &part : { u"connectedView"_s, u"waitingRow"_s, u"connectRow"_s }) {
            QObject *item = view.findChild<QObject *>(part);
            if (item && item->property("visible").toBool())
                shown.append(part);
        }
        return shown.join(u',');
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QVERIFY(m_dir.isValid());
    }
    void init()
    {
        // The test function's name is part of the file name, so no test reads settings written by
        // another.
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"section-%1.ini"_s.arg(QString::fromLatin1(QTest::currentTestFunction()))));
        m_workspace = std::make_unique<GranolaWorkspace>(m_settings.get());
        m_listed = { { u"rename_meeting"_s, std::nullopt, "{}" }, { u"get_meetings"_s, std::nullopt, "{}" },
            { u"list_meetings"_s, u"Lists."_s, "{}" } };
        m_waits = false;
        m_redecides = 0;
    }
    void cleanup()
    {
        // The workspace goes before the settings because it was built on a raw pointer to them.
        KeychainStore::deleteAll();
        m_workspace.reset();
        m_settings.reset();
    }

    void connectKeepsTheMeetingToolsAndDisconnectKeepsTheSwitch()
    {
        auto connection = makeConnection();
        QQmlEngine engine;
        const std::unique_ptr<QObject> view = section(engine, *connection);
        QVERIFY(view);
        QCOMPARE(shownPart(*view), u"connectRow"_s);
        QVERIFY(!view->findChild<QObject *>(u"failureLine"_s)->property("visible").toBool());

        connection->connectGranola();
        // The connect finishes in a coroutine, so the check is retried while the event loop runs.
        QTRY_COMPARE(shownPart(*view), u"connectedView"_s);
        QCOMPARE(connection->phase(), u"idle"_s);
        QStringList kept;
        for (const ToolDefinition &definition : m_workspace->toolDefinitions())
            kept.append(definition.name);
        QCOMPARE(kept, (QStringList { u"get_meetings"_s, u"list_meetings"_s }));
        QVERIFY(m_settings->value(SettingsKeys::granolaOAuthValidated));
        QVERIFY(granolaCredentialStored());

        QObject *followUps = view->findChild<QObject *>(u"followUpSwitch"_s);
        QVERIFY(followUps && followUps->property("visible").toBool());
        QCOMPARE(followUps->property("title").toString(), u"Plan follow-ups when a call ends"_s);
        // Nothing has written the setting yet, so this is the default: on.
        QVERIFY(followUps->property("checked").toBool());
        connection->setPlanFollowUps(false);
        QVERIFY(!m_settings->value(SettingsKeys::planFollowUpsAfterCalls));
        // Counted since init(), so 1 also shows that connecting did not call the port.
        QCOMPARE(m_redecides, 1);
        QVERIFY(!followUps->property("checked").toBool());

        // Emitting the signal by name runs the button's handler before the call returns, so the
        // checks below need no retry.
        QMetaObject::invokeMethod(view->findChild<QObject *>(u"disconnectButton"_s), "clicked");
        QCOMPARE(shownPart(*view), u"connectRow"_s);
        QVERIFY(!granolaCredentialStored());
        QVERIFY(!m_settings->contains(SettingsKeys::granolaMCPToolDefinitions));
        QVERIFY(m_settings->contains(SettingsKeys::planFollowUpsAfterCalls));
        QVERIFY(!m_settings->value(SettingsKeys::planFollowUpsAfterCalls));
    }

    void aConnectWithoutMeetingToolsFailsAndStoresNothing()
    {
        // The one listed tool is not a meeting tool, so filtering leaves an empty list.
        m_listed = { { u"rename_meeting"_s, std::nullopt, "{}" } };
        auto connection = makeConnection();
        QQmlEngine engine;
        const std::unique_ptr<QObject> view = section(engine, *connection);
        QVERIFY(view);
        connection->connectGranola();
        QTRY_COMPARE(connection->phase(), u"failed"_s);
        QObject *failure = view->findChild<QObject *>(u"failureLine"_s);
        QVERIFY(failure->property("visible").toBool());
        QCOMPARE(failure->property("text").toString(),
            u"Granola connected, but did not make any meeting tools available to this account. Check the active workspace and its MCP access settings."_s);
        QCOMPARE(shownPart(*view), u"connectRow"_s);
        // The validate port had to find the credential stored to get this far, so its absence now
        // means the failure removed it.
        QVERIFY(!granolaCredentialStored());
        QVERIFY(!m_workspace->isConnected());
        QVERIFY(!m_settings->contains(SettingsKeys::granolaOAuthValidated.name));
    }

    void cancelWhileWaitingTakesTheCredentialBack()
    {
        m_waits = true;
        // The waiting sign-in never returns an account to save, so an entry is planted; without it
        // the last check would pass whatever Cancel did.
        QVERIFY(KeychainStore::save("{}", QString(KeychainStore::granolaAccountItem)));
        auto connection = makeConnection();
        QQmlEngine engine;
        const std::unique_ptr<QObject> view = section(engine, *connection);
        QVERIFY(view);
        connection->connectGranola();
        // Compared without a retry: the waiting row has to be up as soon as connectGranola()
        // returns.
        QCOMPARE(shownPart(*view), u"waitingRow"_s);
        QMetaObject::invokeMethod(view->findChild<QObject *>(u"cancelConnect"_s), "clicked");
        QCOMPARE(connection->phase(), u"idle"_s);
        QCOMPARE(shownPart(*view), u"connectRow"_s);
        QVERIFY(!view->findChild<QObject *>(u"failureLine"_s)->property("visible").toBool());
        QVERIFY(!granolaCredentialStored());
    }
};

// The section is a QML view, so it needs a GUI application object, which the guiless main would
// not create.
QTEST_MAIN(GranolaSectionTest)
#include "granolasectiontest.moc"
