// The settings' GitHub section rendered offscreen: which part shows for each connection state.
// test-lock: github-token
#include "integrations/github/GitHubConnection.h"

#include "account/KeychainStore.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "integrations/github/GitHubWorkFeed.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/TestSessionGuard.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// For each data row, writes or removes the token in the keyring, builds a feed and a connection on
// one manual clock, loads the section's QML with that connection and compares the visibility of
// three named parts.
class GitHubSectionViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void partsFollowTheConnection_data()
    {
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("token form alone without an OAuth app")
            << QString() << false << QStringList { u"githubTokenForm"_s };
        QTest::newRow("sign-in row with an OAuth app") << u"client-1"_s << false << QStringList { u"githubSignIn"_s };
        QTest::newRow("connected") << u"client-1"_s << true << QStringList { u"githubConnected"_s };
    }
    void partsFollowTheConnection()
    {
        // The keyring calls below overwrite and delete the stored GitHub token, so the skip has to
        // come before the first of them.
        if (!TestSessionGuard::secretsArePrivate())
            QSKIP("needs the test session's throwaway keyring: run it through scripts/with-test-session");
        QFETCH(QString, clientId);
        QFETCH(bool, connected);
        QFETCH(QStringList, shown);
        // The connection is handed no token, so the stored item must be settled before it is
        // built. The delete also clears what a row that failed early left behind.
        if (connected)
            KeychainStore::saveString(u"ghp_section"_s, KeychainStore::githubTokenItem);
        else
            KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        ManualClock clock;
        GitHubWorkFeed feed(GitHubWorkFeed::Dependencies { &Settings::shared(), &clock, nullptr, [] { return false; } });
        GitHubConnection::Dependencies deps;
        deps.clock = &clock;
        deps.feed = &feed;
        deps.clientId = [clientId] { return clientId; };
        // Declared before the engine and the view: locals are destroyed in reverse order, so the
        // view goes before the connection it points to.
        GitHubConnection connection(deps);

        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"SettingsGitHubSection.qml"_s));
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { u"connection"_s, QVariant::fromValue<QObject *>(&connection) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        for (const QString &part : { u"githubTokenForm"_s, u"githubSignIn"_s, u"githubConnected"_s }) {
            QObject *item = view->findChild<QObject *>(part);
            // A renamed or missing part fails here by name instead of being dereferenced as null
            // on the next line.
            QVERIFY2(item, qPrintable(part));
            QCOMPARE(item->property("visible").toBool(), shown.contains(part));
        }
        // Holds for the sign-in row alone, the one with a client id and no token.
        if (!connected && !clientId.isEmpty()) {
            // The disclosure opens the token form under the sign-in row.
            connection.setShowTokenEntry(true);
            QVERIFY(view->findChild<QObject *>(u"githubTokenForm"_s)->property("visible").toBool());
        }
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
    }
};

QTEST_MAIN(GitHubSectionViewTest)
#include "githubsectionviewtest.moc"
