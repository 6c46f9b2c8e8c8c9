// The call monitor against a private PulseAudio with a null source and recorders under a call
// application's name and a plain one, a fake notification server on the test's session bus, and a
// local fake calendar: who counts, sessions through polls, the offer, its replacement and responses.
// test-lock: sound-server
// test-timeout: 240
#include "suggestions/MeetingEndMonitor.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/google/GoogleClient.h"
#include "platform/notifications/ActionNotifications.h"
#include "support/ClientServerFixture.h"
#include "support/PrivateSoundServer.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QUrlQuery>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace MeetingEndTesting {

// Path the fake server is registered under and the path emitAction puts on its signals, so the two
// must stay equal for the monitor to match a response to the server.
const QString kPath = u"/org/freedesktop/Notifications"_s;
// The same interface name is repeated as a literal in Q_CLASSINFO below. Calls would miss the
// exported slots, or signals would miss the monitor, if one changed without the other.
const QString kInterface = u"org.freedesktop.Notifications"_s;

/// A notification server: records each Notify, answers GetCapabilities as told.
class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        uint replacesId = 0;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };
    QList<Shown> shown;
    // Tests may replace this list; init() restores it. Dropping "actions" is how a server that
    // cannot offer a clickable notification is played.
    QStringList capabilities { u"body"_s, u"actions"_s };

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &, uint replacesId, const QString &, const QString &summary, const QString &body,
        const QStringList &actions, const QVariantMap &hints, int)
    {
        // Appended before the id is computed, so the first notification of a test gets 100 + 1 =
        // 101. Because replacements are recorded too, the size grows on each call and a later new
        // id cannot repeat an earlier one.
        shown.append({ replacesId, summary, body, actions, hints });
        // A replacement keeps the id it was given, so a monitor that passes its last id back goes
        // on holding a valid one.
        return replacesId ? replacesId : uint(100 + shown.size());
    }
};

} // namespace MeetingEndTesting

using MeetingEndTesting::FakeNotificationServer;

// Drives the monitor by hand: a test sets the clock and calls poll(), which reads the real
// recorder list of the private sound server, or hands an ended call straight to offerFollowUp().
// What the monitor shows lands in m_server, what it asks to be planned lands in m_planned. The
// servers and the bus connection live for the whole run, while settings, notifications and monitor
// are rebuilt for each test and each data row.
class MeetingEndMonitorTest : public QObject {
    Q_OBJECT
    ClientTesting::ClientServerFixture m_net { &Endpoints::googleCalendar };
    SoundTesting::PrivateSoundServer m_sound;
    QTemporaryDir m_dir;
    std::unique_ptr<Settings> m_settings;
    FakeNotificationServer m_server;
    // QDBusConnection has no default constructor, so this starts as an unconnected placeholder
    // name. initTestCase() assigns the real connection once the test's bus has an address.
    QDBusConnection m_serverBus { u"unset"_s };
    std::unique_ptr<ActionNotifications> m_notifications;
    // Holds raw pointers to m_settings and m_notifications, so it has to be destroyed before
    // either of them. The declaration order and cleanup() both keep that.
    std::unique_ptr<MeetingEndMonitor> m_monitor;
    std::unique_ptr<QProcess> m_recorder;
    // The monitor's clock, read through deps.now. Only pollAt() moves it, so a 45 minute call
    // takes no real time.
    QDateTime m_now;
    qint32 m_ownPid = 0;
    // Two entries for each request, prompt first and display text second, so one plan makes the
    // size 2.
    QStringList m_planned;

    /// Starts `parec` on the null source under `applicationId` (none: a plain recorder) and waits
    /// until the server lists it.
    bool startRecorder(const QString &applicationId)
    {
        // One recorder at a time: a leftover one would still be listed and count as an active
        // call.
        stopRecorder();
        m_recorder = std::make_unique<QProcess>();
        m_recorder->setStandardOutputFile(QProcess::nullDevice());
        // The device is the null source loaded in initTestCase(). Without naming it, the recorder
        // would depend on the server's default source.
        QStringList arguments { u"--server="_s + m_sound.serverAddress(), u"--device=callmic"_s, u"--raw"_s };
        if (!applicationId.isEmpty())
            arguments << u"--property=application.id="_s + applicationId;
        m_recorder->start(u"parec"_s, arguments);
        if (!m_recorder->waitForStarted(5000))
            return false;
        // A started process is not yet a recording stream. Returning early would let the next poll
        // find nobody, so the list is read every 100 ms for up to 20 s.
        QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            for (const auto &recorder : MicrophoneRecorders::list()) {
                // Matched by process id rather than by application id, because the plain recorder
                // has no id set here.
                if (recorder.pid == qint32(m_recorder->processId()))
                    return true;
            }
            QTest::qWait(100);
        }
        return false;
    }
    void stopRecorder()
    {
        if (!m_recorder)
            return;
        // Killed and then waited for, so that the process has ended before its QProcess is
        // destroyed.
        m_recorder->kill();
        m_recorder->waitForFinished(5000);
        m_recorder.reset();
        // The sound server drops the stream some time after the process ends. A poll before that
        // would still see the call as running, so the list must be empty before this returns.
        QTRY_VERIFY_WITH_TIMEOUT(MicrophoneRecorders::list().isEmpty(), 10000);
    }

    void pollAt(qint64 seconds)
    {
        // Second 0 is 14:00 in Berlin, which is 13:00 UTC on this winter date. For example,
        // pollAt(2700) is 14:45 local time. The fixed date also lets the tests name exact calendar
        // times.
        m_now = QDateTime(QDate(2026, 3, 2), QTime(14, 0), QTimeZone(QByteArrayLiteral("Europe/Berlin"))).addSecs(seconds);
        // Runs the event loop until the poll has finished, so the tracker can be checked right
        // afterwards.
        QCoro::waitFor(m_monitor->poll());
    }

    /// A recorded call application from second 0 to `lastActive`, closed at `lastActive + 30`.
    void callLasting(qint64 lastActive)
    {
        QVERIFY(startRecorder(u"us.zoom.xos"_s));
        pollAt(0);
        // The last poll that sees the recorder. It fixes the end of the call: with lastActive =
        // 2700 the monitor reports 45 minutes, although the session is only closed by the poll at
        // 2730.
        pollAt(lastActive);
        stopRecorder();
        // Comes after stopRecorder() has seen the list empty, so this poll finds no call
        // application and ends the session.
        pollAt(lastActive + 30);
    }

    void emitAction(QDBusConnection bus, quint32 id, const QString &key)
    {
        // A signal carries the unique name of the connection that sends it. Passing the connection
        // in lets a test send the same response as the notification server or as a stranger on the
        // bus.
        QDBusMessage signal = QDBusMessage::createSignal(MeetingEndTesting::kPath, MeetingEndTesting::kInterface,
            u"ActionInvoked"_s);
        signal << id << key;
        QVERIFY(bus.send(signal));
    }

    void storeCalendarAccount()
    {
        // The expiry is an hour ahead by the real clock, not by m_now, so the token counts as
        // current while the test runs.
        const KeychainStore::GoogleAccount account { u"token"_s, u"refresh"_s,
            QDateTime::currentDateTimeUtc().addSecs(3600), u"ada@example.com"_s, u"openid email"_s };
        QVERIFY(KeychainStore::save(account.toJson(), QString(KeychainStore::googleAccountItem)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The prompt holds clock times in words of the locale. With US English the call's start
        // reads 2:00 instead of 14:00.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        const QString failure = m_sound.start(SoundTesting::PrivateSoundServer::Devices::None);
        if (!failure.isEmpty())
            QSKIP(qPrintable(failure));
        QCOMPARE(m_sound.run(u"pactl"_s, { u"load-module"_s, u"module-null-source"_s, u"source_name=callmic"_s }) >= 0, true);
        // A connection of its own, apart from the sessionBus() that ActionNotifications uses, so
        // the fake server and the application have different unique names, as two processes would.
        m_serverBus = QDBusConnection::connectToBus(m_net.keyring().address(), u"fake-notifications"_s);
        // The object goes up before the service name is claimed, so whoever sees the name can
        // already call it.
        QVERIFY(m_serverBus.registerObject(MeetingEndTesting::kPath, &m_server, QDBusConnection::ExportAllSlots));
        QVERIFY(m_serverBus.registerService(u"org.freedesktop.Notifications"_s));
        // ignoreMessage() fails a test when the expected line never arrives, so the info lines
        // have to be enabled here.
        QLoggingCategory::setFilterRules(u"tamsorvell.pravel.MeetingEnd.info=true"_s);
    }
    void cleanupTestCase()
    {
        m_recorder.reset();
        m_serverBus.unregisterService(u"org.freedesktop.Notifications"_s);
        QDBusConnection::disconnectFromBus(u"fake-notifications"_s);
    }

    void init()
    {
        QVERIFY(m_net.startServer());
        // Named after the test function, so a setting changed in one test, such as the switch
        // turned off in switchOffMidCallDropsIt(), does not reach another. Rows of one function
        // share the file.
        m_settings = std::make_unique<Settings>(m_dir.filePath(u"settings-%1.json"_s.arg(QString::fromLatin1(QTest::currentTestFunction()))));
        m_server.shown.clear();
        m_server.capabilities = { u"body"_s, u"actions"_s };
        m_ownPid = qint32(QCoreApplication::applicationPid());
        m_planned.clear();
        m_notifications = std::make_unique<ActionNotifications>(QDBusConnection::sessionBus());
        MeetingEndMonitor::Dependencies deps;
        deps.settings = m_settings.get();
        // Notes, sign-in and the default setting all allow monitoring here, so start() turns it on
        // unless a test changes one of them.
        deps.notesValidated = [] { return true; };
        deps.signedIn = [] { return true; };
        deps.recorders = [] { return MicrophoneRecorders::list(); };
        // Asked of the keyring at each call, so storeCalendarAccount() takes effect even though
        // the monitor was built before it.
        deps.hasCalendar = [] { return KeychainStore::googleAccountFacts().has_value(); };
        // The real client is used. Its requests reach the fixture's server because m_net redirects
        // the calendar endpoint.
        deps.listEvents = [](QDateTime from, QDateTime to, QTimeZone zone) {
            return GoogleClient::listEvents(std::move(from), std::move(to), std::move(zone));
        };
        deps.now = [this] { return m_now; };
        deps.timeZone = [] { return QTimeZone(QByteArrayLiteral("Europe/Berlin")); };
        deps.notifications = m_notifications.get();
        // No recorder has process id 0, so none is left out as the application's own.
        deps.ownPid = 0;
        m_monitor = std::make_unique<MeetingEndMonitor>(deps);
        m_monitor->onPlanRequested = [this](QString prompt, QString displayText) {
            m_planned << prompt << displayText;
        };
    }
    void cleanup()
    {
        stopRecorder();
        // The monitor goes first, since it points at the notifications object and the settings.
        // The recorder is stopped even earlier, so the next test starts with an empty list.
        m_monitor.reset();
        m_notifications.reset();
        m_net.stopServer();
    }

    void whoCounts_data()
    {
        QTest::addColumn<QString>("applicationId"); // empty: a plain recorder
        QTest::addColumn<bool>("ownProcess");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("call application") << u"us.zoom.xos"_s << false << QStringList { u"us.zoom.xos"_s };
        // The recorder announces itself in mixed case, and the monitor is expected to return the
        // id in lower case.
        QTest::newRow("browser, any case") << u"Google-Chrome"_s << false << QStringList { u"google-chrome"_s };
        QTest::newRow("plain recorder") << QString() << false << QStringList {};
        QTest::newRow("own process") << u"us.zoom.xos"_s << true << QStringList {};
    }
    void whoCounts()
    {
        QFETCH(QString, applicationId);
        QFETCH(bool, ownProcess);
        QFETCH(QStringList, expected);
        QVERIFY(startRecorder(applicationId));
        if (ownProcess) {
            MeetingEndMonitor::Dependencies deps;
            deps.recorders = [] { return MicrophoneRecorders::list(); };
            // The recorder's id is passed as the application's own, so the same us.zoom.xos stream
            // that counts in the first row must now be ignored. This monitor gets just the two
            // inputs this check needs.
            deps.ownPid = qint32(m_recorder->processId());
            MeetingEndMonitor own(deps);
            QVERIFY(QCoro::waitFor(own.activeMicrophoneApps()).isEmpty());
            return;
        }
        const QSet<QString> active = QCoro::waitFor(m_monitor->activeMicrophoneApps());
        QCOMPARE(QSet<QString>(expected.cbegin(), expected.cend()), active);
    }

    void longCallIsOfferedWithItsEventAndRunsOnce()
    {
        storeCalendarAccount();
        // The event runs from 14:00 to 14:30 in Berlin and so overlaps the call from 14:00 to
        // 14:45. Ada is marked as self, which is why the prompt further down names only Kim.
        QJsonArray items { QJsonObject { { u"id"_s, u"e1"_s }, { u"summary"_s, u"Weekly sync"_s },
            { u"start"_s, QJsonObject { { u"dateTime"_s, u"2026-03-02T13:00:00Z"_s } } },
            { u"end"_s, QJsonObject { { u"dateTime"_s, u"2026-03-02T13:30:00Z"_s } } },
            { u"attendees"_s, QJsonArray { QJsonObject { { u"email"_s, u"ada@example.com"_s }, { u"self"_s, true } },
                                  QJsonObject { { u"email"_s, u"kim@example.com"_s }, { u"displayName"_s, u"Kim"_s } } } } } };
        m_net.server->on("GET", u"/calendar/v3/calendars/primary/events"_s)
            .reply(FakeHttpResponse::json(QJsonObject { { u"items"_s, items } }));
        // Expected messages are registered before the step that logs them, since a message logged
        // earlier would not be matched.
        QTest::ignoreMessage(QtInfoMsg, "Call monitoring started.");
        m_monitor->start();
        QVERIFY(m_monitor->isMonitoring());
        QSignalSpy posted(m_monitor.get(), &MeetingEndMonitor::offerPosted);
        QTest::ignoreMessage(QtInfoMsg, "Call started in us.zoom.xos.");
        QTest::ignoreMessage(QtInfoMsg, "Call ended after 45 min.");
        callLasting(45 * 60);
        // wait() only counts a signal that arrives from now on, so the offer has to be posted
        // after the closing poll has returned. A poll that itself waited for the calendar and the
        // notification would make this fail.
        QVERIFY(posted.wait(10000));
        QCOMPARE(m_server.shown.size(), 1);
        const FakeNotificationServer::Shown shown = m_server.shown.first();
        QCOMPARE(shown.summary, u"\"Weekly sync\" ended"_s);
        QCOMPARE(shown.body, u"Plan follow-ups from your Granola notes \u2014 recap, next steps, and a draft email."_s);
        // One "Plan follow-ups": the body's click, which servers drawing actions as buttons draw once.
        QCOMPARE(shown.actions, (QStringList { u"default"_s, u"Plan follow-ups"_s }));
        QCOMPARE(shown.hints.value(u"desktop-entry"_s).toString(), u"quorvel"_s);
        QVERIFY(shown.hints.contains(u"sound-name"_s));
        // Zero asks for a new notification: nothing has been offered before in this test.
        QCOMPARE(shown.replacesId, 0u);
        // The calendar was searched from 30 minutes before to 10 minutes after.
        const QUrlQuery query(QUrl(QString::fromUtf8(m_net.server->lastRequest().target)));
        // The call began at 13:00 UTC, and 30 minutes earlier is 12:30 UTC.
        QCOMPARE(QDateTime::fromString(query.queryItemValue(u"timeMin"_s, QUrl::FullyDecoded), Qt::ISODate),
            QDateTime(QDate(2026, 3, 2), QTime(12, 30), QTimeZone::utc()));

        // The signal's first argument is the id the server returned, here 101. Responses are
        // matched against it.
        const quint32 id = posted.first().first().toUInt();
        QSignalSpy planned(m_monitor.get(), &MeetingEndMonitor::planRequested);
        // The offer lists only the default key, yet planFollowUps is accepted as well; both keys
        // mean the same request.
        emitAction(m_serverBus, id, u"planFollowUps"_s);
        QVERIFY(planned.wait(5000));
        QCOMPARE(m_planned.size(), 2);
        QVERIFY(m_planned.at(0).startsWith(u"My call \"Weekly sync\" with Kim just ended \u2014 it ran from 2:00"_s));
        QCOMPARE(m_planned.at(1), u"Plan follow-ups from \"Weekly sync\""_s);
        // Once: the body clicked afterwards runs nothing more.
        emitAction(m_serverBus, id, u"default"_s);
        // Absence can only be shown by waiting. Half a second is given for a second request to
        // turn up.
        QVERIFY(!planned.wait(500));
        QCOMPARE(m_planned.size(), 2);
    }

    void responses_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<bool>("latestId");
        QTest::addColumn<bool>("runs");
        // In this row and the next, both keys run the plan when they come from the server with the
        // posted id. Each later row changes one condition, so a failure points to the check that
        // was lost.
        QTest::newRow("body") << u"default"_s << true << true << true;
        QTest::newRow("action") << u"planFollowUps"_s << true << true << true;
        QTest::newRow("other action") << u"dismiss"_s << true << true << false;
        QTest::newRow("another sender") << u"planFollowUps"_s << false << true << false;
        QTest::newRow("older offer") << u"planFollowUps"_s << true << false << false;
    }
    void responses()
    {
        QFETCH(QString, key);
        QFETCH(bool, fromServer);
        QFETCH(bool, latestId);
        QFETCH(bool, runs);
        m_monitor->start();
        QSignalSpy posted(m_monitor.get(), &MeetingEndMonitor::offerPosted);
        // Hands over a ten minute call directly, without recorder or polls. The coroutine is
        // awaited here, so the offer is already posted when it returns and the spy needs no wait.
        QCoro::waitFor(m_monitor->offerFollowUp(
            { QDateTime::currentDateTimeUtc().addSecs(-600), QDateTime::currentDateTimeUtc(), { u"zoom"_s } }));
        QCOMPARE(posted.size(), 1);
        QCOMPARE(m_server.shown.first().summary, u"Your call ended"_s); // no calendar account
        // Without an account the monitor must not ask the calendar at all, rather than ask and
        // fail.
        QCOMPARE(m_net.server->requests().size(), 0);
        // With the first offer at 101, the mismatching row answers for 102, an id the monitor did
        // not get from the server.
        const quint32 id = posted.first().first().toUInt() + (latestId ? 0 : 1);
        // A second connection to the same bus that does not own the notification service name. The
        // guard closes it even when a check below returns early.
        QDBusConnection other = QDBusConnection::connectToBus(m_net.keyring().address(), u"other-sender"_s);
        const auto drop = qScopeGuard([] { QDBusConnection::disconnectFromBus(u"other-sender"_s); });
        QSignalSpy planned(m_monitor.get(), &MeetingEndMonitor::planRequested);
        emitAction(fromServer ? m_serverBus : other, id, key);
        // Rows that must not run wait only 700 ms, as each of them always uses up its full time.
        QCOMPARE(planned.wait(runs ? 5000 : 700), runs);
        QCOMPARE(m_planned.size(), runs ? 2 : 0);
    }

    void calendarFailureGivesTheUntitledOffer()
    {
        storeCalendarAccount();
        m_net.server->on("GET", u"/calendar/v3/calendars/primary/events"_s)
            .reply(FakeHttpResponse::json(QByteArray(R"({"error":{"message":"Backend Error"}})"), 500));
        m_monitor->start();
        QSignalSpy posted(m_monitor.get(), &MeetingEndMonitor::offerPosted);
        // The failure is logged, but the offer is still made with the title used when there is no
        // event.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"^Calendar lookup failed: .+"_s));
        QCoro::waitFor(m_monitor->offerFollowUp(
            { QDateTime::currentDateTimeUtc().addSecs(-600), QDateTime::currentDateTimeUtc(), { u"zoom"_s } }));
        QCOMPARE(posted.size(), 1);
        QCOMPARE(m_server.shown.first().summary, u"Your call ended"_s);
        // At least one request, which leaves the client free to try again after a 500.
        QVERIFY(m_net.server->requests().size() >= 1);
    }

    void laterOfferReplacesTheLast()
    {
        m_monitor->start();
        QSignalSpy posted(m_monitor.get(), &MeetingEndMonitor::offerPosted);
        const MeetingEndLogic::EndedCall call { QDateTime::currentDateTimeUtc().addSecs(-600),
            QDateTime::currentDateTimeUtc(), { u"zoom"_s } };
        QCoro::waitFor(m_monitor->offerFollowUp(call));
        QCoro::waitFor(m_monitor->offerFollowUp(call));
        QCOMPARE(m_server.shown.size(), 2);
        // The first offer returned 101, so the second Notify must carry 101 as the id it replaces.
        // The user then sees one offer instead of a pile.
        QCOMPARE(m_server.shown.at(1).replacesId, posted.first().first().toUInt());
    }

    void shortCallAndRefusedNotifications()
    {
        m_monitor->start();
        QTest::ignoreMessage(QtInfoMsg, "Call ended but was shorter than the minimum; no follow-up offered.");
        // Last seen at 120 s, the call falls below the minimum length: the session is closed and
        // the tracker emptied, but nothing is shown.
        callLasting(120);
        QVERIFY(m_monitor->tracker().isIdle());
        QCOMPARE(m_server.shown.size(), 0);

        // Without "actions" a notification could not be answered, so the monitor has to skip
        // Notify and only log a warning.
        m_server.capabilities = { u"body"_s };
        QTest::ignoreMessage(QtWarningMsg, "Notifications not allowed; skipping the follow-up offer.");
        QCoro::waitFor(m_monitor->offerFollowUp(
            { QDateTime::currentDateTimeUtc().addSecs(-600), QDateTime::currentDateTimeUtc(), { u"zoom"_s } }));
        QCOMPARE(m_server.shown.size(), 0);
    }

    void switchOffMidCallDropsIt()
    {
        m_monitor->start();
        m_monitor->updateMonitoring(); // no second timer, no second line
        QVERIFY(startRecorder(u"us.zoom.xos"_s));
        pollAt(0);
        // Shows that a session really is open, since otherwise the idle check after switching off
        // would prove nothing.
        QVERIFY(!m_monitor->tracker().isIdle());
        m_settings->setValue(SettingsKeys::planFollowUpsAfterCalls, false);
        QTest::ignoreMessage(QtInfoMsg, "Call monitoring stopped.");
        // Changing the setting is followed by an explicit updateMonitoring(), which both stops the
        // polling and drops the open session. No offer may follow from a call cut off this way.
        m_monitor->updateMonitoring();
        QVERIFY(!m_monitor->isMonitoring());
        QVERIFY(m_monitor->tracker().isIdle());
        // A poll while off only confirms the stop.
        pollAt(10);
        // The recorder is still running here, so a poll that ignored the switch would open a
        // session again.
        QVERIFY(m_monitor->tracker().isIdle());
        m_settings->setValue(SettingsKeys::planFollowUpsAfterCalls, true);
        QTest::ignoreMessage(QtInfoMsg, "Call monitoring started.");
        m_monitor->updateMonitoring();
        QVERIFY(m_monitor->isMonitoring());
        // Switching on does not bring back the dropped session. The running call would have to be
        // found by a new poll.
        QVERIFY(m_monitor->tracker().isIdle());
    }

    void stoppedWithoutValidatedNotes()
    {
        // The application's own monitor: the notes connection is not built, so it never watches.
        MeetingEndMonitor::Dependencies deps;
        // Settings and sign-in are given as in init(), while notesValidated stays unset. start()
        // must accept the empty callback and leave monitoring off.
        deps.settings = m_settings.get();
        deps.signedIn = [] { return true; };
        MeetingEndMonitor monitor(deps);
        monitor.start();
        QVERIFY(!monitor.isMonitoring());
    }
};

QTEST_GUILESS_MAIN(MeetingEndMonitorTest)
#include "meetingendmonitortest.moc"
