// The settings section's Google connection end to end: the browser stand-in answers the consent
// page, the fake token endpoint hands out tokens, the record lands in a private keyring, and a
// disconnect deletes it and revokes the refresh token in the request body.
// test-timeout: 120
#include "integrations/google/ui/GoogleConnection.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "integrations/google/GoogleClient.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/ClientServerFixture.h"
#include "support/QuickItems.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtCore/QUrlQuery>
#include <QtGui/QDesktopServices>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

/// Approves every consent page by calling its redirect address with a code and the state.
class ApprovingBrowser : public QObject {
    Q_OBJECT

public:
    // This running total is never reset, and all tests share one browser object, so a test that
    // cares about new openings must compare against a value it noted beforehand.
    int opened = 0;

public Q_SLOTS:
    // QDesktopServices calls this by the name "open", given as text in setUrlHandler, so it must
    // stay a slot taking one QUrl; a rename would still compile.
    void open(const QUrl &url)
    {
        ++opened;
        const QUrlQuery consent(url);
        // The address is percent-encoded inside the consent query. Full decoding brings back its
        // colons and slashes, without which QUrl could not split it into host, port and path.
        QUrl redirect(consent.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded));
        QUrlQuery answer;
        answer.addQueryItem(u"code"_s, u"c-1"_s);
        answer.addQueryItem(u"state"_s, consent.queryItemValue(u"state"_s));
        redirect.setQuery(answer);
        // The request only starts here and is answered once the event loop runs. That is why the
        // tests see the waiting phase right after connecting and poll with QTRY_ macros for the
        // outcome.
        QNetworkReply *reply = m_network.get(QNetworkRequest(redirect));
        connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
    }

private:
    QNetworkAccessManager m_network;
};

// The scope grants calendar events but no mail sending, which is what makes canSendMail() false
// after this answer. It also names no email address, so the account shows up under the general
// label "Google account".
const QByteArray calendarOnlyTokens = "{\"access_token\":\"at\",\"refresh_token\":\"1//rt\",\"expires_in\":3600,"
                                      "\"scope\":\"openid email https://www.googleapis.com/auth/calendar.events\"}";

} // namespace

class GoogleConnectionTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::googleOAuth };
    // Held by pointer because each test needs its own override, made once that test's server has
    // an address and dropped before the server stops.
    std::unique_ptr<Endpoints::ScopedOverride> m_accounts;
    ApprovingBrowser m_browser;
    QTemporaryDir m_dir;

private Q_SLOTS:
    // The keyring and the settings file are set up once and shared by all tests, so a record that
    // one test leaves behind is there for the next. Only the server is renewed for each test.
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        // From here on, http addresses opened through QDesktopServices go to m_browser instead of
        // the desktop's browser.
        QDesktopServices::setUrlHandler(u"http"_s, &m_browser, "open");
    }
    void cleanupTestCase()
    {
        QDesktopServices::unsetUrlHandler(u"http"_s);
    }
    void init()
    {
        QVERIFY(m_net.startServer());
        // The base address can be read only after startServer(), so the order of these two lines
        // matters.
        m_accounts = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::googleAccounts, m_net.server->baseUrl());
    }
    void cleanup()
    {
        // The override goes first, so that the accounts address no longer names a server that is
        // being stopped.
        m_accounts.reset();
        m_net.stopServer();
    }

    void connectStoresAndDisconnectRevokes()
    {
        m_net.server->on("POST", u"/token"_s)
            .reply(FakeHttpResponse::json(calendarOnlyTokens));
        m_net.server->on("POST", u"/revoke"_s).reply(FakeHttpResponse::json("{}"));
        GoogleConnection connection;
        QCOMPARE(connection.accountEmail(), QString());
        QVERIFY(!connection.configured());
        connection.connectGoogle();
        // Checked without waiting: the approval needs the event loop, which first gets to run in
        // the QTRY_COMPARE below.
        QCOMPARE(connection.phase(), u"awaitingBrowser"_s);
        QTRY_COMPARE(connection.accountEmail(), u"Google account"_s);
        QCOMPARE(connection.phase(), u"idle"_s);
        QCOMPARE(GoogleClient::storedAccount()->refreshToken, u"1//rt"_s);
        // Calendar only: the section asks to reconnect for sending.
        QVERIFY(!connection.canSendMail());

        connection.disconnectGoogle();
        // The account is gone at once, before the revocation has been seen by the server; deleting
        // the local record does not wait for the network.
        QCOMPARE(connection.accountEmail(), QString());
        QVERIFY(!KeychainStore::readData(QString(KeychainStore::googleAccountItem)));
        // Two requests are expected in all: the token exchange and then the revocation, which is
        // therefore the last one.
        QVERIFY(m_net.server->waitForRequests(2));
        QCOMPARE(m_net.server->lastRequest().path, u"/revoke"_s);
        // The token travels form-encoded, so the two slashes of 1//rt become %2F%2F.
        QCOMPARE(m_net.server->lastRequest().body, "token=1%2F%2Frt"_ba);
    }

    void failuresAndCancelStayDisconnected()
    {
        m_net.server->on("POST", u"/token"_s).reply(FakeHttpResponse::json("{\"error\":\"invalid_client\"}", 401));
        GoogleConnection connection;
        connection.connectGoogle();
        QTRY_COMPARE(connection.phase(), u"failed"_s);
        // The error code from the token endpoint's JSON is shown as it came.
        QCOMPARE(connection.failureMessage(), u"invalid_client"_s);
        QVERIFY(!GoogleClient::storedAccount());

        // Cancelled while waiting for the browser: back to idle, nothing stored.
        QDesktopServices::unsetUrlHandler(u"http"_s);
        // This starts from the failed phase, so it also shows that a failed attempt does not block
        // a new one. With the approving browser unhooked, no code comes back and the sign-in stays
        // in its waiting phase.
        connection.connectGoogle();
        QCOMPARE(connection.phase(), u"awaitingBrowser"_s);
        connection.cancelConnect();
        QCOMPARE(connection.phase(), u"idle"_s);
        // The pause runs the event loop, giving anything left over from the cancelled attempt a
        // chance to change the phase.
        QTest::qWait(50);
        QCOMPARE(connection.phase(), u"idle"_s);
        QVERIFY(!GoogleClient::storedAccount());
        // The handler is installed only once for the whole run, and the later tests that sign in
        // depend on it.
        QDesktopServices::setUrlHandler(u"http"_s, &m_browser, "open");
    }

    void aRefusedKeyringSaveConnectsNothing()
    {
        m_net.server->on("POST", u"/token"_s).reply(FakeHttpResponse::json(calendarOnlyTokens));
        GoogleConnection connection;
        // Locked before the sign-in begins, so the token exchange succeeds and the save is the
        // step that fails.
        QVERIFY(m_net.keyring().lockDefaultCollection());
        connection.connectGoogle();
        QTRY_COMPARE(connection.phase(), u"failed"_s);
        // Unlocked before the store is read, so that the missing record below means nothing was
        // written, not that the keyring could not be opened.
        QVERIFY(m_net.keyring().unlockDefaultCollection());
        QCOMPARE(connection.failureMessage(),
            u"Your Google sign-in couldn't be saved to the keyring, so nothing was connected. Unlock the keyring and try connecting again."_s);
        QCOMPARE(connection.accountEmail(), QString());
        QVERIFY(!GoogleClient::storedAccount());
    }

    // The settings section starts a sign-in only from the notice's "Continue to Google".
    void reconnectingGoesThroughTheNotice()
    {
        // A record with an hour left and only the calendar scope makes the section start out
        // connected but unable to send, which is the state that offers the reconnect button. The
        // refresh token differs from the one handed out later, so a replaced record can be told
        // from the old one.
        const KeychainStore::GoogleAccount calendarOnly { u"at"_s, u"1//old"_s,
            QDateTime::currentDateTimeUtc().addSecs(3600), u"Google account"_s,
            u"openid email https://www.googleapis.com/auth/calendar.events"_s };
        QVERIFY(KeychainStore::save(calendarOnly.toJson(), QString(KeychainStore::googleAccountItem)));
        // This answer has no scope field, unlike calendarOnlyTokens, and the account is expected
        // to be able to send mail afterwards.
        m_net.server->on("POST", u"/token"_s)
            .reply(FakeHttpResponse::json("{\"access_token\":\"at2\",\"refresh_token\":\"1//new\",\"expires_in\":3600}"));
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQuickWindow window;
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"SettingsGoogleSection.qml"_s));
        // Declared after the engine and the window, so the section is destroyed before both of
        // them.
        std::unique_ptr<QObject> made(component.create());
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *section = qobject_cast<QQuickItem *>(made.get());
        section->setParentItem(window.contentItem());
        section->setWidth(600);
        auto *connection = made->property("connection").value<GoogleConnection *>();
        QVERIFY(connection && !connection->canSendMail());
        const int opened = m_browser.opened;

        const QList<QQuickItem *> reconnect = QuickTesting::itemsNamed(section, u"googleReconnect"_s);
        QVERIFY(!reconnect.isEmpty() && reconnect.first()->isVisible());
        // The signal is raised directly, so no mouse position, layout or shown window is needed.
        QMetaObject::invokeMethod(reconnect.first(), "clicked");
        QVERIFY(made->property("showGoogleDataNotice").toBool());
        // The click may only raise the notice: the phase is still idle and no page has been
        // opened.
        QCOMPARE(connection->phase(), u"idle"_s);
        QCOMPARE(m_browser.opened, opened);

        // The notice need not be a child of the section, so the search starts at the topmost item
        // the window can offer: the content item's parent if it has one, otherwise the content
        // item itself.
        QQuickItem *scene = window.contentItem()->parentItem() ? window.contentItem()->parentItem() : window.contentItem();
        QTRY_VERIFY(!QuickTesting::itemsNamed(scene, u"noticeContinue"_s).isEmpty());
        QMetaObject::invokeMethod(QuickTesting::itemsNamed(scene, u"noticeContinue"_s).first(), "clicked");
        QVERIFY(!made->property("showGoogleDataNotice").toBool());
        QTRY_VERIFY(connection->canSendMail());
        // Exactly one consent page for the whole reconnect.
        QCOMPARE(m_browser.opened, opened + 1);
        QCOMPARE(GoogleClient::storedAccount()->refreshToken, u"1//new"_s);
    }

    void mailFolderChoice()
    {
        GoogleConnection connection;
        QCOMPARE(connection.localMailStatus().isEmpty(), false);
        QTemporaryDir maildir;
        // These three subdirectories are what makes a directory a Maildir; the folder counts as
        // ready even with no messages in it.
        for (const char *sub : { "cur", "new", "tmp" })
            QVERIFY(QDir(maildir.path()).mkpath(QString::fromLatin1(sub)));
        connection.chooseMailFolder(QUrl::fromLocalFile(maildir.path()));
        QCOMPARE(connection.localMailStatus(), u"ready"_s);
        // This path is never created. Choosing it replaces the good folder's status instead of
        // leaving "ready" in place.
        connection.chooseMailFolder(QUrl::fromLocalFile(m_dir.filePath(u"missing"_s)));
        QCOMPARE(connection.localMailStatus(), u"notConfigured"_s);
    }
};

// The QML section and its window need a GUI application object, which the guiless variant of this
// macro would not create.
QTEST_MAIN(GoogleConnectionTest)
#include "googleconnectiontest.moc"
