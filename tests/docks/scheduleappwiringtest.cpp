// The schedule dock through the application's own wiring on a display, signed in, with a Google
// account in a private keyring and a local Calendar: an explicit reveal shows the dock's screen and
// loads the shown day; losing access closes the dock and resets the store.
// test-env: display
// test-timeout: 180
#include "app/AppDelegate.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "conversation/ConversationTestSupport.h"
#include "docks/EdgeDockManager.h"
#include "docks/schedule/ScheduleStore.h"
#include "docks/ui/EdgeDockPanel.h"
#include "platform/PrivateKeyring.h"
#include "support/AccountTestFixture.h"
#include "support/FakeHttpServer.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Runs the schedule dock from launch to sign-out against fake servers and an isolated keyring and
// settings file. Setup isolates storage first; the one test then seeds a signed-in account, a
// Google account and a calendar reply before the delegate launches, because everything after that
// runs through the application's shared objects. The reveal drives one calendar request, whose
// event reaches the shared store and then the panel's texts. Sign-out plus the posted event must
// undo all of that.
class ScheduleAppWiringTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // An empty string means the keyring started; otherwise the text becomes the failure
        // message. This runs before any account is saved, so the test's tokens stay out of the
        // user's own keyring.
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void revealLoadsTheDayAndSignOutResets()
    {
        AccountTestFixture account;
        QVERIFY(account.start());
        // A failing QVERIFY returns from the function at once, so the stop has to hang on scope
        // exit. Declared after the account, the guard runs before the account is destroyed.
        const auto stop = qScopeGuard([&] { account.stop(); });
        account.signIn(3600);
        FakeHttpServer calendar;
        QVERIFY(calendar.start());
        const Endpoints::ScopedOverride google(&Endpoints::googleCalendar, calendar.baseUrl());
        // Half an hour that lies wholly inside today, even in the last half hour before midnight.
        QDateTime start = QDateTime::currentDateTime().addSecs(-60);
        // At 23:50 the line above gives 23:49; the cap turns that into 23:29, so the event ends at
        // 23:59 and stays 30 minutes long.
        start = std::min(start, QDateTime(QDate::currentDate(), QTime(23, 29)));
        // A local QDateTime prints in ISO form without an offset, so both ends are first converted
        // to the start's fixed offset, which the text then carries.
        const QString event = uR"({"items":[{"id":"e1","summary":"Design review","start":{"dateTime":"%1"},"end":{"dateTime":"%2"}}]})"_s
                                  .arg(start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate),
                                      start.addSecs(30 * 60).toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate));
        calendar.on("GET", u"/calendar/v3/calendars/primary/events"_s).reply(FakeHttpResponse::json(event.toUtf8()));
        const KeychainStore::GoogleAccount googleAccount { u"token"_s, u"refresh"_s,
            QDateTime::currentDateTimeUtc().addSecs(3600), u"ada@example.com"_s, u"openid email"_s };
        QVERIFY(KeychainStore::save(googleAccount.toJson(), QString(KeychainStore::googleAccountItem)));
        ConversationTestSupport::StoreOnFile conversations(systemClock());

        AppDelegate::Services services;
        services.settings = &Settings::shared();
        services.auth = account.auth.get();
        services.conversations = &conversations.store;
        QQmlApplicationEngine engine;
        AppDelegate delegate(engine, services);
        // The dock manager is fetched only after this call, and a null manager there means the
        // docks did not start.
        delegate.applicationDidFinishLaunching();
        EdgeDockManager *manager = EdgeDockManager::shared();
        QVERIFY2(manager, "the docks did not start on this display");

        manager->reveal(EdgeDockKind::schedule);
        auto *panel = dynamic_cast<EdgeDockPanel *>(manager->panel(EdgeDockKind::schedule));
        QVERIFY(panel && panel->content());
        QTRY_COMPARE_WITH_TIMEOUT(calendar.requests().size(), 1, 10000);
        ScheduleStore &store = ScheduleStore::shared();
        QVERIFY(store.isVisible());
        // The server counts a request before the client has handled its reply, so the events need
        // a wait of their own.
        QTRY_COMPARE_WITH_TIMEOUT(store.events().size(), 1, 10000);
        auto *title = panel->content()->findChild<QObject *>(u"scheduleDayTitle"_s);
        QVERIFY(title);
        QCOMPARE(title->property("text").toString(), u"Today"_s);
        auto *line = panel->content()->findChild<QObject *>(u"scheduleDayLine"_s);
        QVERIFY(line && line->property("text").toString().endsWith(u"30m booked"_s));

        // Access is really gone before the event announces it, so handlers that look at the
        // account find it signed out.
        account.auth->signOut();
        EventBus::shared().post(EventNames::accessRevoked);
        // Only the emptied list is waited for; the three checks below run at once, so the rest of
        // the reset must be complete by then.
        QTRY_VERIFY_WITH_TIMEOUT(store.events().isEmpty(), 5000);
        QVERIFY(!store.isVisible());
        QVERIFY(!store.lastRefreshed());
        QVERIFY(!panel->isVisible());
    }
};

QTEST_MAIN(ScheduleAppWiringTest)
#include "scheduleappwiringtest.moc"
