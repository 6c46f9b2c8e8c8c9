// A drafted Slack post from the tool call to Slack: the real executor, view model, post flow,
// ledger and card model against a fake Slack, with a failure and Try Again, Cancel, a double
// press, a draft of another account, a stop, and the hand-off of the release screen through the panel.
#include "integrations/slack/SlackPostFlow.h"
#include "app/SlackWiring.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "conversation/ReviewDraftCoding.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/DraftAccounts.h"
#include "integrations/slack/SlackTools.h"
#include "integrations/slack/SlackWorkspace.h"
#include "integrations/slack/ui/SlackReviewCard.h"
#include "panel/ui/SpotlightView.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

/// Says yes when asked whether an uncertain post did not go out.
class ConfirmingAlerts final : public DraftSendAlerts {
public:
    // Counts the questions asked. The object serves all tests, so init() sets it back to 0.
    int retriesAsked = 0;
    QCoro::Task<bool> confirmRetryAfterUncertainOutcome(QString) override
    {
        ++retriesAsked;
        co_return true;
    }
};

} // namespace

// Follows one draft through the real parts: the executor opens it in the view model, the card
// shows it, the ledger records it and the fake Slack receives it. The tool call stays pending
// until the user posts or declines or a stop releases it, so tests hold its task while they press
// the card's buttons.
class SlackPostFlowTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::slack };
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    QTemporaryDir m_dir;
    ManualClock m_clock;
    ConfirmingAlerts m_alerts;
    // Each of these three is used by the next through a bare pointer: the view model holds the
    // ledger and the card holds the view model. They are built in this order and taken down in
    // reverse.
    std::unique_ptr<ActionLedger> m_ledger;
    std::unique_ptr<SpotlightViewModel> m_viewModel;
    std::unique_ptr<SlackReviewCard> m_card;
    SlackTools::SlackToolExecutor m_executor;

    FakeHttpServer &server() { return *m_net.server; }

    // Counts the posts that reached the server. The comparison adds 1 for a match and 0 otherwise,
    // so channel listings and permalink lookups do not count.
    int posts() const
    {
        int n = 0;
        for (const RecordedRequest &request : m_net.server->requests())
            n += request.path == u"/api/chat.postMessage";
        return n;
    }

    // Prefers the record that the open flow points to. Without one it takes the ledger's first
    // record, and with an empty ledger a default record, so a comparison fails cleanly instead of
    // reading past the end.
    ActionRecord record() const
    {
        const auto &id = m_viewModel->reviewFlows()->slackLedgerID;
        if (id)
            return m_ledger->record(*id).value_or(ActionRecord());
        return m_ledger->records().isEmpty() ? ActionRecord() : m_ledger->records().first();
    }

    // Plays the model's part: the input is the JSON text of the tool's arguments. The call is not
    // answered while the card is open, so awaiting it before pressing a button would hang.
    QCoro::Task<DispatchedTool> postCall(const QByteArray &input)
    {
        return m_executor.execute(
            ToolCallRequest { u"call-1"_s, u"slack_post_message"_s, QString::fromUtf8(input) }, *m_viewModel);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        SlackWiring::installIdentity();
    }
    void init()
    {
        QVERIFY(m_net.startServer());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::slack, server().url(u"/api/"_s));
        KeychainStore::saveString(u"xoxp-test"_s, QString(KeychainStore::slackTokenItem));
        // Gives the account an identity in advance, so drafts open without an auth.test request.
        // Tests of that read disconnect first.
        SlackWorkspace::shared().update({ u"U1"_s, u"ada"_s, u"Acme"_s });
        // The drafted channel, general, is listed second and is private, so the picker's
        // reordering and its "(private)" label can both be seen.
        server()
            .on("GET", u"/api/users.conversations"_s)
            .reply(FakeHttpResponse::json(
                "{\"ok\":true,\"channels\":[{\"id\":\"C000RANDM\",\"name\":\"random\"},{\"id\":\"C000GENRL\",\"name\":\"general\",\"is_private\":true}]}"_ba));
        server()
            .on("GET", u"/api/chat.getPermalink"_s)
            .reply(FakeHttpResponse::json(
                "{\"ok\":true,\"permalink\":\"https://acme.slack.example/archives/C000GENRL/p1\"}"_ba));
        // The standing answer to a post. Tests put a once() reply on top of it for a failure, and
        // the next try comes back to this one.
        server()
            .on("POST", u"/api/chat.postMessage"_s)
            .reply(FakeHttpResponse::json("{\"ok\":true,\"channel\":\"C000GENRL\",\"ts\":\"1.1\"}"_ba));
        m_ledger = std::make_unique<ActionLedger>(nullptr, m_clock);
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.summaries = nullptr;
        environment.ledger = m_ledger.get();
        environment.draftAlerts = &m_alerts;
        m_alerts.retriesAsked = 0;
        m_viewModel = std::make_unique<SpotlightViewModel>(environment);
        m_card = std::make_unique<SlackReviewCard>();
        m_card->setViewModel(m_viewModel.get());
    }
    void cleanup()
    {
        // The card goes first, then the view model, then the ledger, so none is left pointing at a
        // destroyed object.
        m_card.reset();
        m_viewModel.reset();
        m_ledger.reset();
        SlackWorkspace::shared().disconnect();
        m_api.reset();
        m_net.stopServer();
    }

    // A refused post must not lose the draft or answer the model. The card stays with the edited
    // text, the tool call stays open, and Try Again sends the same draft.
    void aFailedPostKeepsTheCardAndTryAgainPostsTheSameDraft()
    {
        auto call = settle(postCall("{\"channel\":\"#general\",\"text\":\"Ship it\"}"));
        QTRY_COMPARE(m_card->stage(), u"review"_s);
        QCOMPARE(m_card->headerTitle(), u"Review before posting"_s);
        // Opening the card sends nothing. Only the button press below may post.
        QCOMPARE(posts(), 0);
        // The record waits with the draft and the account.
        ActionRecord opened = record();
        QCOMPARE(opened.title, u"Message to #general"_s);
        QCOMPARE(opened.state, ActionRecord::State::awaiting);
        QCOMPARE(opened.connectionID, DraftAccounts::fingerprint(ActionRecord::Service::slack));
        // The draft named "#general", yet the saved copy already holds the channel's id, so it
        // does not depend on looking up the name again.
        QCOMPARE(ReviewDraftCoding::decodeSlackDraft(*opened.recovery)->channelID, u"C000GENRL"_s);
        // The picker lists the joined channels, the drafted one first and checked.
        QTRY_VERIFY(!m_card->isLoadingChannels());
        QCOMPARE(m_card->channelItems().first().toMap().value(u"label"_s).toString(), u"#general (private)"_s);
        QVERIFY(m_card->channelItems().first().toMap().value(u"checked"_s).toBool());

        // Refuses the next post only. Try Again then gets the standing success from init().
        server()
            .on("POST", u"/api/chat.postMessage"_s)
            .once()
            .reply(FakeHttpResponse::json("{\"ok\":false,\"error\":\"msg_too_long\"}"_ba));
        m_card->setText(u"  Ship it today  "_s);
        m_card->post();
        QTRY_COMPARE(m_card->stage(), u"failed"_s);
        QCOMPARE(m_card->message(), u"That message is too long for Slack \u2014 trim it and try again."_s);
        // Slack's own wording of a refusal leaves open whether the message went out.
        QCOMPARE(record().state, ActionRecord::State::uncertain);
        QCOMPARE(record().detail,
            u"That message is too long for Slack \u2014 trim it and try again. Check Slack before retrying; the action may have completed."_s);
        // The model is not told of the failure while the user can still try again.
        QVERIFY(!call.isReady());

        // The record is uncertain, so the flow first asks whether the message really did not go
        // out. The fake alert says yes, and the second post follows.
        m_card->tryAgain();
        const DispatchedTool done = QCoro::waitFor(std::move(call)).value();
        QCOMPARE(
            done.result.content, u"Message posted to #general: https://acme.slack.example/archives/C000GENRL/p1"_s);
        QVERIFY(!done.result.isError);
        QCOMPARE(posts(), 2);
        QCOMPARE(m_alerts.retriesAsked, 1);
        QCOMPARE(server().requests().last().path, u"/api/chat.getPermalink"_s);
        // Both posts must carry the text as edited on the card, without the spaces around it.
        for (const RecordedRequest &request : server().requests())
            if (request.path == u"/api/chat.postMessage")
                QCOMPARE(request.json().object().value(u"text"_s).toString(), u"Ship it today"_s);
        const ActionRecord finished = m_ledger->records().first();
        QCOMPARE(finished.state, ActionRecord::State::completed);
        QCOMPARE(finished.link, std::optional(QUrl(u"https://acme.slack.example/archives/C000GENRL/p1"_s)));
        // An empty stage means that no card is open.
        QCOMPARE(m_card->stage(), QString());
    }

    // A post whose answer is lost went out once; the card and the ledger say it may have been
    // posted and to check Slack, never to send it again.
    void aPostWithoutAnAnswerIsUncertainAndSentOnce()
    {
        auto call = settle(postCall("{\"channel\":\"#general\",\"text\":\"Ship it\"}"));
        QTRY_COMPARE(m_card->stage(), u"review"_s);
        // The server takes the request and does not reply, so whether the message was posted
        // cannot be known.
        server().on("POST", u"/api/chat.postMessage"_s).once().reply(FakeHttpResponse::noAnswer());
        m_card->post();
        QTRY_COMPARE(m_card->stage(), u"failed"_s);
        const QString sentence
            = u"No answer came back from Slack, so that may have gone through. Check Slack before trying again."_s;
        QCOMPARE(m_card->message(), sentence);
        QCOMPARE(record().state, ActionRecord::State::uncertain);
        QCOMPARE(record().detail, sentence);
        // Gives an automatic resend 300 ms to show itself. The count must stay at 1.
        QTest::qWait(300);
        QCOMPARE(posts(), 1);
        QVERIFY(!call.isReady());
        // The call is still pending because the card waits for the user. Releasing it lets the
        // task finish before the test ends.
        m_viewModel->reviewFlows()->releaseForStop();
        QVERIFY(QCoro::waitFor(std::move(call)).has_value());
    }

    // Declining is an answer, not an error: the model is told so and the record is cancelled. In
    // the second half the model must learn that the message went to #random and not to the
    // #general it had asked for.
    void dontPostDeclinesAndAChangedChannelIsReported()
    {
        auto declined = settle(postCall("{\"channel\":\"C000GENRL\",\"text\":\"x\"}"));
        QTRY_COMPARE(m_card->stage(), u"review"_s);
        m_card->cancel();
        const DispatchedTool no = QCoro::waitFor(std::move(declined)).value();
        QVERIFY(no.result.content.startsWith(u"The user reviewed the Slack message and chose not to post it."_s));
        QCOMPARE(m_ledger->records().first().state, ActionRecord::State::cancelled);
        QCOMPARE(m_ledger->records().first().detail, u"You chose not to post this."_s);
        QCOMPARE(posts(), 0);

        auto moved = settle(postCall("{\"channel\":\"general\",\"text\":\"hello\"}"));
        QTRY_COMPARE(m_card->stage(), u"review"_s);
        // The new channel comes from the loaded list, so select() has to wait until the list is
        // there.
        QTRY_VERIFY(!m_card->isLoadingChannels());
        m_card->select(u"C000RANDM"_s);
        QCOMPARE(m_card->channelName(), u"#random"_s);
        // Pressing twice posts once.
        m_card->post();
        m_card->post();
        const DispatchedTool yes = QCoro::waitFor(std::move(moved)).value();
        QVERIFY(
            yes.result.content.startsWith(u"Message posted to #random (the user changed the channel from #general)"_s));
        QCOMPARE(posts(), 1);
    }

    // The draft was opened under one account and must not go out under another. After the switch a
    // press posts nothing and leaves the card in review, where it can still be declined.
    void anotherAccountsDraftIsRefused()
    {
        auto call = settle(postCall("{\"channel\":\"C000GENRL\",\"text\":\"x\"}"));
        QTRY_COMPARE(m_card->stage(), u"review"_s);
        SlackWorkspace::shared().update({ u"U2"_s, u"bob"_s, u"Other"_s });
        m_card->post();
        // Leaves time for a post that should not happen; checking at once could pass too early.
        QTest::qWait(50);
        QCOMPARE(m_card->stage(), u"review"_s);
        QCOMPARE(posts(), 0);
        m_card->cancel();
        QVERIFY(QCoro::waitFor(std::move(call)).has_value());
    }

    // A stop ends the tool call but is not the user's decision. The record therefore stays
    // awaiting and keeps its recovery data, where a decline would have cancelled it.
    void aStopAnswersTheCallAndKeepsTheRecordOpen()
    {
        auto call = settle(postCall("{\"channel\":\"C000GENRL\",\"text\":\"x\"}"));
        QTRY_COMPARE(m_card->stage(), u"review"_s);
        m_viewModel->reviewFlows()->releaseForStop();
        const DispatchedTool stopped = QCoro::waitFor(std::move(call)).value();
        QVERIFY(stopped.result.content.startsWith(u"The user reviewed the Slack message"_s));
        QCOMPARE(m_ledger->records().first().state, ActionRecord::State::awaiting);
        QVERIFY(m_ledger->records().first().recovery.has_value());
        QCOMPARE(posts(), 0);
    }

    // The release screen hands its draft to the same flow through the panel, with no tool call
    // behind it. One card can be open at a time, so the second hand-off adds no record.
    void theReleaseHandOffOpensTheCardOnce()
    {
        SpotlightView panel;
        panel.setViewModel(m_viewModel.get());
        SlackWiring::install(*m_viewModel, &panel, nullptr);
        panel.reviewReleaseDraft(u"C000GENRL"_s, u"#general"_s, u"v2 is out"_s, QString());
        QTRY_COMPARE(m_card->stage(), u"review"_s);
        QCOMPARE(m_ledger->records().first().title, u"Release update to #general"_s);
        // A second hand-off is refused while the first is open.
        panel.reviewReleaseDraft(u"C000GENRL"_s, u"#general"_s, u"again"_s, QString());
        QCOMPARE(m_ledger->records().size(), 1);
        // The release draft is posted through the panel and not through the card. The card closes,
        // and the record's title changes from a release update to a plain message.
        panel.postSlackDraft(u"C000GENRL"_s, u"#general"_s, u"v2 is out"_s, QString());
        QTRY_COMPARE(m_card->stage(), QString());
        QCOMPARE(posts(), 1);
        QCOMPARE(m_ledger->records().first().title, u"Message to #general"_s);

        // Without a known identity the hand-off reads it once, then asks to reconnect.
        SlackWorkspace::shared().disconnect();
        // Disconnecting drops the identity, but reading it again needs a token, since the client
        // sends nothing without one.
        KeychainStore::saveString(u"xoxp-test"_s, QString(KeychainStore::slackTokenItem));
        server()
            .on("GET", u"/api/auth.test"_s)
            .reply(FakeHttpResponse::json("{\"ok\":true,\"user_id\":\"U1\",\"user\":\"ada\"}"_ba));
        panel.reviewReleaseDraft(u"C000GENRL"_s, u"#general"_s, u"v3"_s, QString());
        QTRY_COMPARE(m_card->stage(), u"review"_s);
        int reads = 0;
        for (const RecordedRequest &request : server().requests())
            reads += request.path == u"/api/auth.test";
        QCOMPARE(reads, 1);
    }

    // The rows cover the gap while the identity is being read. A second press in that gap must not
    // start a second read or open a second card. An empty user id names nobody, so the flow shows
    // the reconnect text instead of a card.
    void theReleaseHandOffWithoutAnIdentity_data()
    {
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<int>("presses");
        QTest::addColumn<QString>("stage");
        QTest::addColumn<QStringList>("errors");

        QTest::newRow("pressed twice while the identity is read")
            << "{\"ok\":true,\"user_id\":\"U1\",\"user\":\"ada\"}"_ba << 2 << u"review"_s << QStringList();
        QTest::newRow("an empty user id asks to reconnect")
            << "{\"ok\":true,\"user_id\":\"\",\"user\":\"ada\"}"_ba << 1 << QString()
            << QStringList { SlackPostFlow::reconnectText };
    }
    void theReleaseHandOffWithoutAnIdentity()
    {
        QFETCH(QByteArray, identity);
        QFETCH(int, presses);
        QFETCH(QString, stage);
        QFETCH(QStringList, errors);

        SpotlightView panel;
        panel.setViewModel(m_viewModel.get());
        SlackWiring::install(*m_viewModel, &panel, nullptr);
        SlackPostFlow &flow = SlackPostFlow::of(*m_viewModel);
        QStringList shown;
        // The ports are copied and one is replaced, which keeps the others as install() set them.
        // The new one writes to a local list, so it must not be called after this function ends.
        SlackPostFlow::Ports ports = flow.ports();
        ports.releaseError = [&shown](const QString &message) { shown.append(message); };
        flow.setPorts(std::move(ports));
        SlackWorkspace::shared().disconnect();
        KeychainStore::saveString(u"xoxp-test"_s, QString(KeychainStore::slackTokenItem));
        server().on("GET", u"/api/auth.test"_s).reply(FakeHttpResponse::json(identity));

        for (int press = 0; press < presses; ++press)
            panel.reviewReleaseDraft(u"C000GENRL"_s, u"#general"_s, u"v3"_s, QString());
        const auto reads = [this] {
            int n = 0;
            for (const RecordedRequest &request : server().requests())
                n += request.path == u"/api/auth.test";
            return n;
        };
        // The read must have gone out before the outcome is checked; until then stage and errors
        // are empty in both rows.
        QTRY_COMPARE(reads(), 1);
        if (stage.isEmpty())
            QTRY_COMPARE(shown, errors);
        else
            QTRY_COMPARE(m_card->stage(), stage);
        // A further 50 ms lets a late second read, card or error appear before the counts are
        // compared again.
        QTest::qWait(50);
        QCOMPARE(reads(), 1);
        QCOMPARE(shown, errors);
        QCOMPARE(m_card->stage(), stage);
        // No card also means no record, so a refused hand-off leaves nothing open in the ledger.
        QCOMPARE(m_ledger->records().size(), stage.isEmpty() ? 0 : 1);
    }

    // The model's road: an identity read that names nobody opens no card and asks to reconnect.
    void aModelDraftWithAnEmptyUserIDAsksToReconnect()
    {
        SlackWorkspace::shared().disconnect();
        KeychainStore::saveString(u"xoxp-test"_s, QString(KeychainStore::slackTokenItem));
        server()
            .on("GET", u"/api/auth.test"_s)
            .reply(FakeHttpResponse::json("{\"ok\":true,\"user_id\":\"\",\"user\":\"ada\"}"_ba));
        auto call = settle(postCall("{\"channel\":\"C000GENRL\",\"text\":\"x\"}"));
        QTRY_VERIFY(call.isReady());
        const DispatchedTool done = QCoro::waitFor(std::move(call)).value();
        QCOMPARE(done.result.content, u"Posting failed: "_s + SlackPostFlow::reconnectText);
        QCOMPARE(m_card->stage(), QString());
        QVERIFY(m_ledger->records().isEmpty());
        QCOMPARE(posts(), 0);
    }

    // The summary is cut at 90 characters as a reader counts them, not as QString does. One flame
    // is two UTF-16 units, so 90 of them have a size of 180 and must still stay whole. An accented
    // e is a letter plus a combining mark and counts once. An ellipsis is added only when
    // something was cut, and a CRLF becomes one space, not two.
    void theLedgerSummaryCountsWhatTheUserSees_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("summary");

        const QString flame = u"\U0001F525"_s;
        QTest::newRow("90 emoji stay whole") << flame.repeated(90) << flame.repeated(90);
        QTest::newRow("500 emoji keep 90") << flame.repeated(500) << flame.repeated(90) + u"\u2026"_s;
        QTest::newRow("accented letters keep their marks")
            << u"e\u0301"_s.repeated(100) << u"e\u0301"_s.repeated(90) + u"\u2026"_s;
        QTest::newRow("lines joined") << u"one\r\ntwo\nthree"_s << u"one two three"_s;
    }
    void theLedgerSummaryCountsWhatTheUserSees()
    {
        QFETCH(QString, text);
        QFETCH(QString, summary);
        QCOMPARE(SlackPostFlow::textSummary(text), summary);
    }

    // A reply belongs to the channel of its thread, so there is no channel to pick: the picker
    // does not load, and the listing must not be requested at all.
    void replySwitchesTheCardToTheThread()
    {
        auto call = settle(postCall("{\"channel\":\"C000GENRL\",\"text\":\"x\",\"thread_ts\":\"1721774400.000200\"}"));
        QTRY_COMPARE(m_card->stage(), u"review"_s);
        QVERIFY(m_card->isReply());
        QCOMPARE(m_card->headerTitle(), u"Review before replying"_s);
        QCOMPARE(m_card->postLabel(), u"Reply"_s);
        QVERIFY(!m_card->isLoadingChannels());
        // With no listing read, the channel's name is unknown, and the title says "the channel"
        // instead of showing the id.
        QCOMPARE(record().title, u"Reply in the channel"_s);
        m_card->post();
        QVERIFY(QCoro::waitFor(std::move(call)).has_value());
        QCOMPARE(server().requests().last().path, u"/api/chat.getPermalink"_s);
        // The thread's timestamp must reach Slack as the same string. Passed through a number,
        // 1721774400.000200 would lose its last zeros.
        for (const RecordedRequest &request : server().requests())
            if (request.path == u"/api/chat.postMessage")
                QCOMPARE(request.json().object().value(u"thread_ts"_s).toString(), u"1721774400.000200"_s);
        for (const RecordedRequest &request : server().requests())
            QVERIFY(request.path != u"/api/users.conversations");
    }
};

// The class is declared in a .cpp file, so its moc output has to be included after it for the
// Q_OBJECT parts to be compiled.
QTEST_MAIN(SlackPostFlowTest)
#include "slackpostflowtest.moc"
