// The Google tools through their executor with the real view model as the conversation, the real
// Google client against a local fake Calendar and Gmail, and the account in a private keyring:
// results, activities, marks, the deletion card and the e-mail review card.
// test-timeout: 180
#include "integrations/google/GoogleTools.h"

#include "account/KeychainStore.h"
#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/DraftAccounts.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "conversation/ReviewFlows.h"
#include "conversation/SpotlightViewModel.h"
#include "knowledge/spelling/TolerantSearch.h"
#include "platform/mail/LocalMailService.h"
#include "support/ClientServerFixture.h"
#include "support/MaildirFixture.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// Runs calendar and mail tool calls through GoogleToolExecutor and checks the result text, the
// activity, the marks and the requests that reached the fake server. init builds a new server,
// ledger, view model, mail service and executor for each test, on top of a keyring and settings
// prepared once. A call that needs the user's consent stays suspended, so its test starts it
// through settle, waits for the card in the view model, approves or dismisses it, and only then
// awaits the result; other calls block in run. The later mail searches use an executor and a mail
// tree of their own but still pass the shared view model as the conversation.
const QString eventsPath = u"/calendar/v3/calendars/primary/events"_s;

/// Lets every send go ahead without asking.
class QuietAlerts : public DraftSendAlerts {
public:
    QCoro::Task<void> showReconnectAccount() override { co_return; }
    // Answers yes, so these alerts would never hold back a repeated send. A test that counts one
    // request therefore speaks for the sending flow itself.
    QCoro::Task<bool> confirmRetryAfterUncertainOutcome(QString) override { co_return true; }
};

// The event lasts from 16:00 to 16:30 UTC on 17 July 2026, which is Friday 9:00–9:30 in Los
// Angeles, seven hours behind UTC in summer. Id and title go in without JSON escaping, so they
// must not hold quotes or backslashes.
QByteArray toolEvent(const QString &id, const QString &title)
{
    return u"{\"id\":\"%1\",\"summary\":\"%2\",\"start\":{\"dateTime\":\"2026-07-17T16:00:00Z\"},"
           "\"end\":{\"dateTime\":\"2026-07-17T16:30:00Z\"}}"_s.arg(id, title).toUtf8();
}

} // namespace

class GoogleToolsTest : public QObject {
    Q_OBJECT

private:
    // Takes over the Calendar endpoint only; Gmail needs its own override, which init points at
    // the same server.
    ClientTesting::ClientServerFixture m_net { &Endpoints::googleCalendar };
    std::unique_ptr<Endpoints::ScopedOverride> m_gmail;
    // Declared before the services that keep files in it, so the folder is removed only after they
    // are destroyed.
    QTemporaryDir m_dir;
    // Shared by the ledger, the view model and the tool service, and not advanced by any test.
    // calendarPreRead moves time on a clock of its own.
    ManualClock m_clock;
    QuietAlerts m_alerts;
    // The view model gets plain pointers to the ledger, the clock and the alerts, so all three are
    // declared ahead of it and outlive it.
    std::unique_ptr<ActionLedger> m_ledger;
    std::unique_ptr<SpotlightViewModel> m_viewModel;
    std::unique_ptr<LocalMailService> m_mail;
    std::unique_ptr<GoogleTools::GoogleToolExecutor> m_executor;

    FakeHttpServer &server() { return *m_net.server; }

    // Blocks until the tool has finished, so it suits only calls that end without a review card:
    // nobody could answer the card while waitFor runs. Without settle a thrown error would leave
    // the test, so refusals have to arrive as results with isError set.
    DispatchedTool run(const QString &name, const QByteArray &input)
    {
        return QCoro::waitFor(m_executor->execute(ToolCallRequest { u"call-1"_s, name, QString::fromUtf8(input) }, *m_viewModel));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The keyring and the isolated settings must be in place before the first init, which
        // stores an account and builds a view model.
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }
    void init()
    {
        QVERIFY(m_net.startServer());
        // Needs the address of the server started just above, and is renewed with it for each
        // test.
        m_gmail = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::gmail, server().baseUrl());
        // An hour of validity keeps token refreshes out of these tests, which fake no token
        // endpoint.
        const KeychainStore::GoogleAccount account { u"at"_s, u"rt"_s, QDateTime::currentDateTimeUtc().addSecs(3600),
            u"ada@example.com"_s, std::nullopt };
        // Stored anew for each test, because two of them delete the account to reach the
        // not-connected case.
        QVERIFY(KeychainStore::save(account.toJson(), QString(KeychainStore::googleAccountItem)));
        m_ledger = std::make_unique<ActionLedger>(nullptr, m_clock);
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        // The real sender, so that approving a card produces a request the fake Gmail can record.
        environment.email = &GoogleTools::emailSender();
        environment.summaries = nullptr;
        environment.ledger = m_ledger.get();
        environment.draftAlerts = &m_alerts;
        m_viewModel = std::make_unique<SpotlightViewModel>(environment);
        // A mail folder with nothing in it: the store reads as not set up.
        m_mail = std::make_unique<LocalMailService>(m_dir.path(), m_dir.filePath(u"no-mail"_s), m_dir.filePath(u"index.sqlite"_s));
        GoogleTools::Environment tools;
        // Looks m_mail up at the time of the call instead of binding to one service object.
        tools.mail = [this]() -> LocalMailService & { return *m_mail; };
        // A fixed zone keeps the expected times independent of the machine: 16:00 UTC is always
        // printed as 9:00.
        tools.zone = [] { return QTimeZone("America/Los_Angeles"); };
        m_executor = std::make_unique<GoogleTools::GoogleToolExecutor>(tools);
    }
    // Takes things down before what they use: the executor reaches into m_mail, and the view model
    // goes before the server stops. The old ledger stays until the next init replaces it, when no
    // view model points to it any more.
    void cleanup()
    {
        m_executor.reset();
        m_mail.reset();
        m_viewModel.reset();
        m_gmail.reset();
        m_net.stopServer();
    }

    void listingAndWrites()
    {
        QJsonArray items { QJsonDocument::fromJson(toolEvent(u"e1"_s, u"Standup"_s)).object() };
        server().on("GET", eventsPath).reply(FakeHttpResponse::json(QJsonObject { { u"items"_s, items } }));
        const DispatchedTool listed = run(u"list_calendar_events"_s, R"({"time_min":"2026-07-17","time_max":"2026-07-18"})");
        QVERIFY2(!listed.result.isError, qPrintable(listed.result.content));
        QCOMPARE(listed.result.content, u"- Fri Jul 17 9:00–9:30 — Standup [id: e1]"_s);
        QCOMPARE(listed.activity, std::optional<QString>(u"Checked your calendar"_s));
        QVERIFY(listed.capture && listed.capture->items.size() == 1);
        QCOMPARE(listed.marks.googleToolAreasUsedThisConversation, std::set<GoogleToolArea> { GoogleToolArea::calendar });
        // Calendar data and mailbox content are marked separately, so a calendar read must leave
        // the mailbox mark alone.
        QVERIFY(listed.marks.conversationHoldsGoogleData && !listed.marks.mailboxContentReadThisConversation);
        // A plain date stands for midnight in the user's zone, so 2026-07-17 goes out with the
        // summer offset of seven hours.
        QCOMPARE(server().lastRequest().query.queryItemValue(u"timeMin"_s, QUrl::FullyDecoded), u"2026-07-17T00:00:00-07:00"_s);

        server().on("POST", eventsPath).reply(FakeHttpResponse::json(toolEvent(u"e2"_s, u"Review"_s)));
        const DispatchedTool created = run(u"create_calendar_event"_s,
            R"({"title":"Review","start":"2026-07-17T09:00:00-07:00","end":"2026-07-17T09:30:00-07:00","add_google_meet":true})");
        QCOMPARE(created.result.content, u"Created event:\n- Fri Jul 17 9:00–9:30 — Review [id: e2]"_s);
        QCOMPARE(created.activity, std::optional<QString>(u"Added \"Review\" to your calendar"_s));
        // The Calendar API takes conference data in a request into account only with this version
        // parameter, so add_google_meet depends on it.
        QCOMPARE(server().lastRequest().query.queryItemValue(u"conferenceDataVersion"_s), u"1"_s);
        QCOMPARE(server().lastRequest().json().object().value(u"summary"_s).toString(), u"Review"_s);

        server().on("PATCH", eventsPath + u"/e2"_s).reply(FakeHttpResponse::json(toolEvent(u"e2"_s, u"Review v2"_s)));
        const DispatchedTool updated = run(u"update_calendar_event"_s, R"({"event_id":"e2","title":"Review v2"})");
        QCOMPARE(updated.activity, std::optional<QString>(u"Updated \"Review v2\""_s));
        // PATCH leaves absent fields as they are, so the body holds just the changed title;
        // sending more could overwrite the rest of the event.
        QCOMPARE(server().lastRequest().body, R"({"summary":"Review v2"})"_ba);

        // Refusals and Google's errors come back as error results, with the marks set.
        const DispatchedTool refused = run(u"create_calendar_event"_s, R"({"start":"2026-07-17"})");
        QVERIFY(refused.result.isError);
        QCOMPARE(refused.result.content, u"Missing required field 'title'."_s);
        QVERIFY(refused.marks.conversationHoldsGoogleData);
        server().on("GET", eventsPath + u"/gone"_s).reply(FakeHttpResponse::json("{}", 404));
        // Deletion reads the event first. The 404 ends the call at that read, before any card is
        // shown, which is why run can be used here.
        const DispatchedTool missing = run(u"delete_calendar_event"_s, R"({"event_id":"gone"})");
        QVERIFY(missing.result.isError);
        QVERIFY(missing.result.content.startsWith(u"That item wasn't found"_s));

        // Input that is no JSON object sets no mark.
        const DispatchedTool broken = run(u"list_calendar_events"_s, "[1]");
        // The input [1] parses as JSON but is an array, and it gets the same answer as text that
        // does not parse.
        QCOMPARE(broken.result.content, u"The tool input was not valid JSON. Retry with a well-formed input object."_s);
        QVERIFY(!broken.marks.conversationHoldsGoogleData);
    }

    void deletionWaitsForTheCard()
    {
        server().on("GET", eventsPath + u"/e1"_s).reply(FakeHttpResponse::json(toolEvent(u"e1"_s, u"Standup"_s)));
        server().on("DELETE", eventsPath + u"/e1"_s).reply(FakeHttpResponse::empty(204));
        // Started but not awaited: the confirmation comes from this same function, so waiting here
        // would never end.
        auto approved = settle(m_executor->execute(ToolCallRequest { u"d1"_s, u"delete_calendar_event"_s, u"{\"event_id\":\"e1\"}"_s }, *m_viewModel));
        // The card needs the event's data and so appears only after the read. QTRY_VERIFY runs the
        // event loop while it polls, which lets that read finish.
        QTRY_VERIFY(m_viewModel->reviewFlows()->calendarDelete().state().has_value());
        // The one request is the read. The DELETE must not go out before the user has approved.
        QVERIFY(server().requests().size() == 1);
        m_viewModel->reviewFlows()->confirmCalendarDelete();
        const auto outcome = QCoro::waitFor(std::move(approved));
        QVERIFY(outcome);
        QCOMPARE(outcome->result.content, u"The user approved the deletion. \"Standup\" has been removed from their calendar."_s);
        QCOMPARE(outcome->activity, std::optional<QString>(u"Removed \"Standup\" from your calendar"_s));
        QCOMPARE(server().lastRequest().method, "DELETE"_ba);

        auto kept = settle(m_executor->execute(ToolCallRequest { u"d2"_s, u"delete_calendar_event"_s, u"{\"event_id\":\"e1\"}"_s }, *m_viewModel));
        QTRY_VERIFY(m_viewModel->reviewFlows()->calendarDelete().state().has_value());
        m_viewModel->reviewFlows()->dismissCalendarDelete();
        const auto declined = QCoro::waitFor(std::move(kept));
        // Keeping the event is the user's decision and not a failure, so the result is no error.
        QVERIFY(declined && !declined->result.isError);
        QVERIFY(declined->result.content.startsWith(u"The user reviewed the event and chose to keep it. It was NOT deleted."_s));

        // A third ask is still allowed; a fourth in the same response is refused before any read.
        m_viewModel->turnGuards().calendarDeletes = 3;
        // Emptied so that the last check proves that not even the event was read.
        server().clearRequests();
        const DispatchedTool fourth = run(u"delete_calendar_event"_s, R"({"event_id":"e1"})");
        QVERIFY(fourth.result.isError);
        QCOMPARE(fourth.result.content,
            u"You've already asked the user about 3 events in this response. Name any others in your answer and let them ask again."_s);
        QVERIFY(server().requests().isEmpty());
    }

    void emailGoesOutFromTheReviewCard()
    {
        server().on("POST", u"/gmail/v1/users/me/messages/send"_s).reply(FakeHttpResponse::json(R"({"id":"m-7"})"));
        auto sending = settle(m_executor->execute(ToolCallRequest { u"s1"_s, u"send_email"_s,
            u"{\"to\":\"bob@example.com\",\"subject\":\"Lunch\",\"body\":\"Friday?\"}"_s }, *m_viewModel));
        QTRY_VERIFY(m_viewModel->emailFlow().has_value());
        // The card is up and nothing has gone to Gmail yet.
        QVERIFY(server().requests().isEmpty());
        m_viewModel->approveEmail();
        const auto sent = QCoro::waitFor(std::move(sending));
        QVERIFY(sent);
        QCOMPARE(sent->result.content, u"Email sent (message id m-7)."_s);
        QCOMPARE(sent->activity, std::optional<QString>(u"Sent an email to bob@example.com"_s));
        // Gmail takes the whole message as base64url text in the raw field, so it is decoded
        // before its headers are compared.
        const QByteArray raw = QByteArray::fromBase64(
            server().lastRequest().json().object().value(u"raw"_s).toString().toLatin1(), QByteArray::Base64UrlEncoding);
        // The tool input names no sender; the From address comes from the stored account.
        QVERIFY(raw.startsWith("From: ada@example.com\r\nTo: bob@example.com\r\nSubject: Lunch\r\n"));
        // The first card has to be gone before the second send starts, or the next wait for a card
        // would be met by the old one.
        QTRY_VERIFY(!m_viewModel->emailFlow().has_value());

        auto dismissed = settle(m_executor->execute(ToolCallRequest { u"s2"_s, u"send_email"_s,
            u"{\"to\":\"bob@example.com\",\"subject\":\"Lunch\",\"body\":\"Friday?\"}"_s }, *m_viewModel));
        QTRY_VERIFY(m_viewModel->emailFlow().has_value());
        m_viewModel->dismissEmail();
        const auto cancelled = QCoro::waitFor(std::move(dismissed));
        QVERIFY(cancelled && !cancelled->result.isError);
        QVERIFY(cancelled->result.content.startsWith(u"The user reviewed the email and chose not to send it."_s));
    }

    // A send Google refused is recorded as failed; one that may have reached Gmail (a server
    // error, an unreadable answer, no answer at all) as uncertain, asking to check Gmail first.
    void aFailedSendIsRecordedByWhetherItMayHaveGoneOut_data()
    {
        QTest::addColumn<FakeHttpResponse>("answer");
        QTest::addColumn<int>("state");
        // Gives each status a body of the same form, for example
        // {"error":{"code":429,"message":"Refused."}} for 429, so the status is what separates
        // failed from uncertain in these rows.
        const auto error = [](int status) {
            return FakeHttpResponse::json(R"({"error":{"code":)" + QByteArray::number(status)
                    + R"(,"message":"Refused."}})",
                status);
        };
        QTest::newRow("400") << error(400) << int(ActionRecord::State::failed);
        QTest::newRow("403") << error(403) << int(ActionRecord::State::failed);
        QTest::newRow("429") << error(429) << int(ActionRecord::State::failed);
        QTest::newRow("500") << error(500) << int(ActionRecord::State::uncertain);
        // Status 200 suggests that the message was accepted, but no message id can be read from
        // the answer, so the outcome stays open.
        QTest::newRow("unreadable answer") << FakeHttpResponse::text("<html>", 200) << int(ActionRecord::State::uncertain);
        QTest::newRow("no answer") << FakeHttpResponse::noAnswer() << int(ActionRecord::State::uncertain);
    }
    void aFailedSendIsRecordedByWhetherItMayHaveGoneOut()
    {
        QFETCH(FakeHttpResponse, answer);
        QFETCH(int, state);
        server().on("POST", u"/gmail/v1/users/me/messages/send"_s).reply(answer);
        auto sending = settle(m_executor->execute(ToolCallRequest { u"s1"_s, u"send_email"_s,
            u"{\"to\":\"bob@example.com\",\"subject\":\"Lunch\",\"body\":\"Friday?\"}"_s }, *m_viewModel));
        QTRY_VERIFY(m_viewModel->emailFlow().has_value());
        m_viewModel->approveEmail();
        // Waits on the stage and not on the tool call, because the failed card stays up and is
        // still to be dismissed.
        QTRY_COMPARE(m_viewModel->emailFlowStage(), u"failed"_s);
        // The id that ties the card to its ledger entry, read while the card is still showing.
        const std::optional<QUuid> id = m_viewModel->reviewFlows()->emailLedgerID;
        QVERIFY(id);
        // A missing record becomes a blank one here, which avoids dereferencing an empty optional.
        const ActionRecord record = m_ledger->record(*id).value_or(ActionRecord());
        QCOMPARE(int(record.state), state);
        // Works in both directions: the advice must be present for an uncertain send and absent
        // for a refused one, where nothing can have gone out.
        QCOMPARE(record.detail.contains(u"Check Gmail before"_s), state == int(ActionRecord::State::uncertain));
        // One that may have gone out is never sent again on its own.
        if (state == int(ActionRecord::State::uncertain))
            QCOMPARE(server().requests().size(), 1);
        // Closes the card and then sees the call through, so that no task is left running when
        // cleanup destroys the view model and the executor.
        m_viewModel->dismissEmail();
        QVERIFY(QCoro::waitFor(std::move(sending)));
    }

    void calendarPreRead()
    {
        const QTimeZone zone("America/Los_Angeles");
        // A separate clock, because this test moves it. 19:05 UTC is 12:05 in Los Angeles, the
        // time the block has to state.
        ManualClock clock(std::chrono::nanoseconds(0), QDateTime(QDate(2026, 7, 17), QTime(19, 5), QTimeZone::utc()));
        QJsonArray items { QJsonDocument::fromJson(toolEvent(u"e1"_s, u"Standup"_s)).object() };
        // Answers a single read, so that the delayed route set further down for the same path
        // serves the second.
        server().on("GET", eventsPath).once().reply(FakeHttpResponse::json(QJsonObject { { u"items"_s, items } }));
        const QString block = QCoro::waitFor(GoogleTools::calendarPreRead(zone, clock));
        QVERIFY2(block.startsWith(u"These are the user's own Google Calendar events"_s), qPrintable(block));
        QVERIFY(block.contains(u"<calendar>\n- Fri Jul 17 9:00–9:30 — Standup [id: e1]\n</calendar>"_s));
        QVERIFY(block.contains(u"It is currently Friday 2026-07-17 12:05 for them (time zone America/Los_Angeles)"_s));
        QCOMPARE(server().lastRequest().query.queryItemValue(u"timeMin"_s, QUrl::FullyDecoded), u"2026-07-17T00:00:00-07:00"_s);
        // The window runs seven days from local midnight of the current day, here from 17 July to
        // 24 July, although the clock stands at midday.
        QCOMPARE(server().lastRequest().query.queryItemValue(u"timeMax"_s, QUrl::FullyDecoded), u"2026-07-24T00:00:00-07:00"_s);

        // A calendar that does not answer within six seconds gives the failure text.
        server().on("GET", eventsPath).reply(FakeHttpResponse::json("{}").withHeaderDelay(std::chrono::seconds(30)));
        auto slow = settle(GoogleTools::calendarPreRead(zone, clock));
        // The count includes the first read. Waiting for the second request makes sure that the
        // clock moves while that read is in flight.
        QVERIFY(server().waitForRequests(2));
        // Reaches the time limit without really waiting; the server's 30 second delay is far
        // longer than the test takes to get here.
        clock.advance(std::chrono::seconds(6));
        const auto failed = QCoro::waitFor(std::move(slow));
        QVERIFY(failed);
        QVERIFY(failed->startsWith(u"The user is asking about their Google Calendar. Quorvel tried to read it"_s));
        // The abandoned read ends once its connection goes.
        server().stop();
        // Runs the event loop for a moment so that the abandoned read can finish before the
        // account is deleted and the test ends.
        QTest::qWait(200);

        // So does a calendar that is not connected.
        KeychainStore::deleteItem(QString(KeychainStore::googleAccountItem));
        QVERIFY(QCoro::waitFor(GoogleTools::calendarPreRead(zone, clock)).startsWith(u"The user is asking about"_s));
    }

    // Without a Google account, the turn is told to have the user connect Google only when the
    // question is about the user's own calendar or mail, not about a meeting their notes may hold.
    void notConnectedNoteOnlyForTheUsersCalendar_data()
    {
        QTest::addColumn<QString>("query");
        // An empty mention means that none is added to the facts.
        QTest::addColumn<QString>("mention");
        QTest::addColumn<bool>("noted");
        QTest::newRow("a project's meeting") << u"When is the Project Heron kickoff meeting and what is its budget?"_s
                                             << QString() << false;
        QTest::newRow("an event in the notes") << u"Summarise the launch event plan"_s << QString() << false;
        QTest::newRow("my next meeting") << u"When is my next meeting?"_s << QString() << true;
        QTest::newRow("free on a day") << u"Am I free on Friday?"_s << QString() << true;
        // Much like the first row's question, but the mention alone is enough to bring the note.
        QTest::newRow("the calendar mention") << u"the kickoff meeting"_s << u"calendar"_s << true;
        QTest::newRow("mail") << u"anything unread from Sam"_s << QString() << true;
    }

    void notConnectedNoteOnlyForTheUsersCalendar()
    {
        QFETCH(QString, query);
        QFETCH(QString, mention);
        QFETCH(bool, noted);
        // init has just stored an account, so it has to go again before the service is asked.
        KeychainStore::deleteItem(QString(KeychainStore::googleAccountItem));
        GoogleTools::GoogleToolService service(&m_clock);
        ToolTurnFacts facts;
        facts.query = query;
        if (!mention.isEmpty())
            facts.mentions.insert(mention);
        // With both flags set, the question and the mention alone decide whether there is a note.
        facts.toolsAllowed = true;
        facts.googleEligible = true;
        const std::optional<QString> note = QCoro::waitFor(service.unavailableNote(facts, false));
        QCOMPARE(note.has_value(), noted);
        if (note)
            QVERIFY2(note->contains(u"Tell them to connect Google in Settings"_s), qPrintable(*note));
    }

    void aCutShortBodyScanMarksTheReadIncomplete_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("incomplete");
        QTest::newRow("matches older than the scanned messages may be missed") << u"thread"_s << true;
        QTest::newRow("the newest messages held every match") << u"needle"_s << false;
    }
    void aCutShortBodyScanMarksTheReadIncomplete()
    {
        QFETCH(QString, query);
        QTemporaryDir home;
        MaildirFixture tree(home.filePath(u"mail"_s));
        const QDateTime start(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());
        // Five messages more than a body scan covers, so a scan that runs to its limit leaves the
        // five oldest unread.
        for (int i = 0; i < LocalMailStore::bodyScanLimit + 5; ++i) {
            MaildirFixture::Mail mail;
            mail.subject = "Filler " + QByteArray::number(i);
            // One hour apart and rising with i, so the highest numbers are the newest messages.
            mail.date = start.addSecs(3600LL * i);
            // The ten newest messages hold "needle", more than the five results asked for, so the
            // search is satisfied early. Only messages 300 to 302 hold "thread"; three matches are
            // too few, so the scan runs to its limit and the read counts as incomplete. The limit
            // has to be above 307, or the needle range would cover those three.
            mail.body = i >= LocalMailStore::bodyScanLimit - 5 ? "a needle here" : (i >= 300 && i < 303 ? "a thread here" : "hay");
            tree.add(QString(), u"f"_s + QString::number(i), mail);
        }
        LocalMailService mail(home.path(), home.filePath(u"mail"_s), home.filePath(u"index.sqlite"_s));
        GoogleTools::Environment tools;
        tools.mail = [&mail]() -> LocalMailService & { return mail; };
        // An executor of its own, because the shared one reads a mail folder with nothing in it.
        GoogleTools::GoogleToolExecutor executor(tools);
        const DispatchedTool searched = QCoro::waitFor(executor.execute(ToolCallRequest { u"m1"_s, u"search_email"_s,
            u"{\"query\":\"%1\",\"max_results\":5}"_s.arg(query) }, *m_viewModel));
        QVERIFY2(!searched.result.isError, qPrintable(searched.result.content));
        QTEST(searched.incompleteRead, "incomplete");
    }

    // A search that finds nothing is tried again respelled towards the words of the mail kept here,
    // and says so; a query the index's words cannot mend stays as typed.
    void aMisspeltSearchIsRespelledTowardsTheMailIndex_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("searched");
        QTest::addColumn<bool>("respelled");
        QTest::newRow("a subject's word") << u"Kestrelwod"_s << u"kestrelwood"_s << true;
        // The test sets no sender, and the name is in neither subject nor body, so it has to come
        // from the fixture's default sender.
        QTest::newRow("a sender's name") << u"Lovelase"_s << u"lovelace"_s << true;
        QTest::newRow("nothing near") << u"zzqxv"_s << u"zzqxv"_s << false;
    }
    void aMisspeltSearchIsRespelledTowardsTheMailIndex()
    {
        QFETCH(QString, query);
        QFETCH(QString, searched);
        QFETCH(bool, respelled);
        QTemporaryDir home;
        MaildirFixture tree(home.filePath(u"mail"_s));
        MaildirFixture::Mail mail;
        mail.subject = "Kestrelwood renewal";
        mail.body = "The Kestrelwood contract renews in May.\r\n";
        tree.add(QString(), u"m1"_s, mail);
        LocalMailService service(home.path(), home.filePath(u"mail"_s), home.filePath(u"index.sqlite"_s));
        // The name sources are shared by the whole process, so words left by earlier code are
        // dropped before this mail's are added.
        TolerantSearch::resetForTests();
        // The function refers to the local service and must not be called after this test function
        // has ended.
        TolerantSearch::setNameSource(TolerantSearch::Source::mail, [&service] { return service.vocabulary(); });
        GoogleTools::VocabularyMailRespeller respeller;
        GoogleTools::Environment tools;
        tools.mail = [&service]() -> LocalMailService & { return service; };
        // Only a plain pointer is handed over. The respeller is declared before the executor and
        // therefore outlives it.
        tools.respeller = &respeller;
        GoogleTools::GoogleToolExecutor executor(tools);
        const DispatchedTool found = QCoro::waitFor(executor.execute(ToolCallRequest { u"m1"_s, u"search_email"_s,
            u"{\"query\":\"%1\"}"_s.arg(query) }, *m_viewModel));
        // Stands before the checks on purpose of order: a failed check returns at once and would
        // leave the name source pointing at a destroyed service.
        TolerantSearch::resetForTests();
        QVERIFY2(!found.result.isError, qPrintable(found.result.content));
        // Compared with the flag instead of merely verified, so the row with no near word also
        // proves that no respelling is claimed.
        QCOMPARE(found.result.content.startsWith(u"Nothing matched “"_s + query + u"”, so these are the results for “"_s),
            respelled);
        QVERIFY2(found.result.content.contains(u"1 message matching "_s + searched, Qt::CaseInsensitive) == respelled,
            qPrintable(found.result.content));
        // Corrections are captured exactly when the search was respelled.
        QCOMPARE(found.capture->corrections.isEmpty(), !respelled);
    }

    void mailReadsMarkTheConversationFirst()
    {
        // There is no mail to read, so both calls end in errors. The marks must be set all the
        // same, which requires them to be made before the read is tried.
        const DispatchedTool searched = run(u"search_email"_s, R"({"query":"invoice"})");
        QVERIFY(searched.result.isError);
        QVERIFY(searched.marks.mailboxContentReadThisConversation);
        QCOMPARE(searched.marks.googleToolAreasUsedThisConversation, std::set<GoogleToolArea> { GoogleToolArea::mail });
        // The empty object names no message to read, and the mailbox mark is still expected.
        const DispatchedTool read = run(u"read_email"_s, "{}");
        QVERIFY(read.result.isError && read.marks.mailboxContentReadThisConversation);
    }
};

// The test class is defined in this source file, so its moc output has to be included below it.
QTEST_MAIN(GoogleToolsTest)
#include "googletoolstest.moc"
