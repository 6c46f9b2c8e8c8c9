// The settings' Linear section rendered offscreen over a real LinearConnection: which view shows
// in each state, and the key form and sign-in row driven through their own controls against the
// local Linear and account-backend stand-ins and a private keyring.
// test-timeout: 180
#include "integrations/linear/LinearConnection.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearOAuth.h"
#include "integrations/linear/LinearWorkspace.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"

#include "linear/LinearFakes.h"
#include "linear/LinearTestDriving.h"

#include <algorithm>
#include <QtQml/QQmlComponent>

#include <QtQml/QQmlEngine>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Each test builds a fresh LinearConnection, hands it to the settings' QML section, and then works
// that section as a user would. Signals are invoked on parts found by object name, driveIdle()
// lets the connection finish its work on the fixture's clock, and the outcome is read from item
// properties, the connection and the keyring. The keyring and the QML engine are set up once for
// the whole run; init() and cleanup() rebuild everything else around each test. makeSection() has
// to succeed before any helper that looks inside the section is used.
const QStringList views { u"connectedView"_s, u"signInRow"_s, u"tokenForm"_s };

// The viewer and organization of a key that Linear accepts; the key form test queues it as its
// second reply.
QJsonObject viewerData()
{
    return QJsonDocument::fromJson(
        "{\"viewer\":{\"id\":\"u-ada\",\"name\":\"Ada\"},\"organization\":{\"name\":\"Acme\",\"urlKey\":\"acme\"}}")
        .object();
}

} // namespace

class LinearSectionViewTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    // Outlives the single tests, so init() has to delete the settings file that the test before
    // may have left here.
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    // Built on a raw pointer to m_settings, so it has to go before the settings do.
    std::unique_ptr<LinearWorkspace> m_workspace;
    std::unique_ptr<AccountTestFixture> m_account;
    std::unique_ptr<FakeLinearOAuth> m_oauth;
    std::unique_ptr<FakeLinear> m_linear;
    // Points Endpoints::linear at the fake server, and is dropped in cleanup() before that server
    // is.
    std::unique_ptr<Endpoints::ScopedOverride> m_endpoint;
    std::unique_ptr<LinearConnection> m_connection;
    // Shared by all tests, as it is prepared once. It is declared before m_view so that the view
    // is destroyed first even without cleanup().
    QQmlEngine m_engine;
    std::unique_ptr<QObject> m_view;

    // Creates the connection and the section bound to it, and returns false after printing the QML
    // errors if the section can't be created. Call it once per test: a second call would replace
    // the connection while the old view still refers to it.
    bool makeSection(bool signInOffered)
    {
        LinearConnection::Dependencies deps;
        deps.workspace = m_workspace.get();
        // Does nothing, so a sign-in started by a test opens no browser and stays pending.
        deps.openURL = [](const QUrl &) {};
        // The flag is captured by value because the connection calls this after makeSection() has
        // returned.
        deps.signInConfigured = [signInOffered] { return signInOffered; };
        m_connection = std::make_unique<LinearConnection>(std::move(deps));
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"SettingsLinearSection.qml"_s));
        // The connection is passed as an initial property so that it is already set when the
        // section's bindings are first evaluated; setting it afterwards would let them run once
        // against null.
        m_view.reset(component.createWithInitialProperties(
            { { u"connection"_s, QVariant::fromValue<QObject *>(m_connection.get()) } }));
        if (!m_view)
            qWarning().noquote() << component.errorString();
        return m_view != nullptr;
    }

    // Searches the whole tree below the section by object name, hidden items included, and gives
    // null when there is no such part.
    QObject *part(const QString &name) const { return m_view->findChild<QObject *>(name); }
    // An item's visible property reads false when a parent is hidden, so a control inside a hidden
    // view counts as not shown. A part that doesn't exist counts as not shown too.
    bool shows(const QString &name) const
    {
        QObject *item = part(name);
        return item && item->property("visible").toBool();
    }
    /// Whether some shown part of the section reads `text`.
    bool showsText(const QString &text) const
    {
        const QList<QObject *> all = m_view->findChildren<QObject *>();
        return std::any_of(all.cbegin(), all.cend(), [&](const QObject *o) {
            // Objects without a text property yield an empty string here, so they can't match a
            // sentence. The match is on the whole text, not on a part of it.
            return o->property("text").toString() == text && o->property("visible").toBool();
        });
    }
    // Joins the names of all visible views with commas, in the order of the list above. Comparing
    // with one name therefore also proves that the others are hidden: a form showing beside the
    // sign-in row would give "signInRow,tokenForm".
    QString shownView() const
    {
        QString shown;
        for (const QString &view : views) {
            if (shows(view))
                shown += (shown.isEmpty() ? QString() : u","_s) + view;
        }
        return shown;
    }
    /// Presses a button or a link of the section.
    void click(const QString &name)
    {
        QObject *control = part(name);
        QVERIFY2(control, qPrintable(name));
        // Links are told from buttons by their activated() signal. Emitting the signal runs the
        // QML handlers without a window or mouse events.
        const bool link = control->metaObject()->indexOfSignal("activated()") >= 0;
        QVERIFY(QMetaObject::invokeMethod(control, link ? "activated" : "clicked"));
    }

    // Runs the connection's idle() to its end on the fixture's clock and tells whether it ended.
    // The connection is a parameter of the coroutine, not a capture, because parameters are kept
    // in the coroutine's frame while captures die with the lambda. The 0 it returns carries
    // nothing.
    bool driveIdle()
    {
        return drive([](LinearConnection *c) -> QCoro::Task<int> {
            co_await c->idle();
            co_return 0;
        }(m_connection.get()), *m_account->clock, 50ms).ended;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // start() returns the reason of a failure, so empty text means that the keyring runs. Only
        // then is the process switched to it.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QmlEngineSetup::prepare(m_engine);
    }

    void init()
    {
        QFile::remove(m_dir.filePath(u"settings.json"_s));
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings.json"_s));
        m_workspace = std::make_unique<LinearWorkspace>(m_settings.get());
        m_account = std::make_unique<AccountTestFixture>();
        QVERIFY(m_account->start());
        m_account->signIn(36000);
        m_oauth = std::make_unique<FakeLinearOAuth>(*m_account->backend);
        m_linear = std::make_unique<FakeLinear>();
        QVERIFY(m_linear->start());
        m_endpoint = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::linear, m_linear->server.baseUrl());
        // This clock and the services below are set globally as raw pointers into the account
        // fixture, so cleanup() has to clear them before the fixture goes.
        LinearClient::setClock(m_account->clock.get());
        LinearOAuth::setServices(m_account->auth.get(), m_account->clock.get());
        // The keyring lasts for the whole run. A token left by a test that failed before
        // disconnecting would otherwise reach the next one.
        KeychainStore::deleteItem(QString(KeychainStore::linearTokenItem));
    }

    // Takes things down in the reverse order of their use: the view before the connection it
    // shows, the global pointers before the account that owns their targets, the workspace before
    // its settings.
    void cleanup()
    {
        m_view.reset();
        m_connection.reset();
        LinearClient::setClock(nullptr);
        LinearOAuth::setServices(nullptr, nullptr);
        m_endpoint.reset();
        m_linear.reset();
        m_oauth.reset();
        m_account->stop();
        m_account.reset();
        m_workspace.reset();
        m_settings.reset();
    }

    void theViewFollowsTheState_data()
    {
        QTest::addColumn<bool>("offered");
        QTest::addColumn<bool>("keyEntry");
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("backLink");
        QTest::addColumn<QString>("text");
        QTest::newRow("sign-in offered")
            << true << false << false << u"signInRow"_s << false
            << u"Opens your browser to approve Quorvel on your Linear workspace. It reads issues and, once you approve each one on a card, files issues and comments as you."_s;
        // Asking for the key form while sign-in is offered is the one case here with a link back
        // to it.
        QTest::newRow("key form asked for") << true << true << false << u"tokenForm"_s << true << u"Use Linear sign-in instead"_s;
        // Key entry isn't asked for here, yet the form shows because there is no sign-in to offer,
        // and for the same reason there is no link back.
        QTest::newRow("no sign-in: the key form alone")
            << false << false << false << u"tokenForm"_s << false
            << u"Create a key at linear.app under Settings ▸ Security & access ▸ Personal API keys. A key reaches everything your own Linear account can, so prefer Linear sign-in if it's offered"_s;
        // Being connected wins over both other flags, which are set here on purpose.
        QTest::newRow("connected")
            << true << true << true << u"connectedView"_s << false
            << u"Issues, comments, and state changes are always shown to you on a card before anything reaches Linear."_s;
    }
    void theViewFollowsTheState()
    {
        QFETCH(bool, offered);
        QFETCH(bool, keyEntry);
        QFETCH(bool, connected);
        QFETCH(QString, shown);
        QFETCH(bool, backLink);
        QFETCH(QString, text);
        // An identity in the workspace is enough to show the section as connected; no key is
        // stored. It is written before the section is built, so the connection starts out
        // connected.
        if (connected)
            m_workspace->update(LinearClient::Identity { u"u-1"_s, u"Ada"_s, u"Acme"_s, u"acme"_s });
        QVERIFY(makeSection(offered));
        m_connection->setShowKeyEntry(keyEntry);
        QCOMPARE(shownView(), shown);
        QCOMPARE(shows(u"useSignInLink"_s), backLink);
        // Checked in every row, also where the form is hidden, since part() finds hidden items as
        // well.
        QCOMPARE(part(u"tokenField"_s)->property("placeholder").toString(), u"lin_api_…"_s);
        QVERIFY(showsText(text));
    }

    // A refused key shows its sentence in place of the help; the way to the sign-in and back keeps
    // the draft without it; a good key then connects and empties the field; Disconnect returns.
    void theKeyFormConnectsAndDisconnects()
    {
        // One reply for each save below: the first key is refused with 401, the second is answered
        // with the viewer.
        m_linear->on(u"QuorvelViewer"_s, { FakeLinear::json("{}", 401), FakeLinear::data(viewerData()) });
        QVERIFY(makeSection(true));
        click(u"pasteTokenLink"_s);
        QCOMPARE(shownView(), u"tokenForm"_s);
        QObject *field = part(u"tokenField"_s);
        // Stands in for typing: edited carries the new text to the draft, and save starts the
        // check that driveIdle() then waits for.
        QVERIFY(QMetaObject::invokeMethod(field, "edited", Q_ARG(QString, u"lin_api_wrong"_s)));
        QVERIFY(QMetaObject::invokeMethod(field, "save"));
        QVERIFY(driveIdle());
        QVERIFY(shows(u"tokenError"_s));
        QVERIFY(!shows(u"tokenHelp"_s));
        QCOMPARE(part(u"tokenError"_s)->property("text").toString(),
            u"Linear rejected the credentials. Reconnect Linear in Settings › Integrations."_s);
        // The label's badge says the check refused the key, as the API key fields do.
        QObject *badge = part(u"tokenLabel"_s)->findChild<QObject *>(u"keyBadge"_s);
        QVERIFY(badge && badge->property("visible").toBool());
        QCOMPARE(badge->property("text").toString(), u"Rejected"_s);

        click(u"useSignInLink"_s);
        QCOMPARE(shownView(), u"signInRow"_s);
        click(u"pasteTokenLink"_s);
        QVERIFY(!shows(u"tokenError"_s));
        // The field found before the form was left is used again here, so the form has to be
        // hidden between the views and not destroyed.
        QCOMPARE(field->property("text").toString(), u"lin_api_wrong"_s);

        QVERIFY(QMetaObject::invokeMethod(field, "toggleReveal"));
        QVERIFY(field->property("revealed").toBool());
        // The key is pasted with spaces and a line break around it; the keyring check below
        // expects it stored without them.
        QVERIFY(QMetaObject::invokeMethod(field, "edited", Q_ARG(QString, u"  lin_api_good\n"_s)));
        QVERIFY(QMetaObject::invokeMethod(field, "save"));
        QVERIFY(driveIdle());
        QCOMPARE(shownView(), u"connectedView"_s);
        QCOMPARE(m_connection->keyDraft(), QString());
        QVERIFY(shows(u"connectedTokenLabel"_s));
        // Both labels hold a badge of the same object name, so it is looked up below its own label
        // and not in the whole section.
        badge = part(u"connectedTokenLabel"_s)->findChild<QObject *>(u"keyBadge"_s);
        QVERIFY(badge && badge->property("visible").toBool());
        QCOMPARE(badge->property("text").toString(), u"Valid"_s);
        QCOMPARE(KeychainStore::loadLinearAccount()->accessToken, u"lin_api_good"_s);

        click(u"disconnectButton"_s);
        // The key form was the last way in, yet the sign-in row comes back: the choice of the form
        // doesn't outlast the connection.
        QCOMPARE(shownView(), u"signInRow"_s);
        QCOMPARE(KeychainStore::loadLinearAccount(), std::nullopt);
    }

    // Connect shows the waiting row alone; Cancel returns to the sign-in row without a failure;
    // a signed-out user is told to sign in under the row.
    void theSignInRowWaitsAndFails()
    {
        m_oauth->start = FakeLinearOAuth::json("{\"state\":\"s\",\"authorize_url\":\"https://linear.app/a\"}");
        QVERIFY(makeSection(true));
        click(u"connectButton"_s);
        // Checked without driving the connection first, so the waiting row has to appear within
        // the click itself. The same holds for Cancel below.
        QVERIFY(shows(u"waitingRow"_s));
        QVERIFY(!shows(u"connectButton"_s));
        QVERIFY(!shows(u"pasteTokenLink"_s));
        click(u"cancelConnect"_s);
        QVERIFY(!shows(u"waitingRow"_s));
        QVERIFY(shows(u"connectButton"_s));
        QVERIFY(!shows(u"failureLine"_s));

        // Signs out only after the section is built, so the refusal has to come from pressing
        // Connect.
        m_account->auth->signOut();
        click(u"connectButton"_s);
        QVERIFY(driveIdle());
        QVERIFY(shows(u"failureLine"_s));
        QCOMPARE(part(u"failureLine"_s)->property("text").toString(),
            u"Sign in to Quorvel before connecting Linear, or paste a personal API key instead."_s);
        QVERIFY(shows(u"pasteTokenLink"_s));
    }
};

// The QML items need a GUI application object, which this macro creates, unlike the guiless one.
QTEST_MAIN(LinearSectionViewTest)
#include "linearsectionviewtest.moc"
