// The release readiness model's pick lists against a local fake GitHub API, its Slack channels and
// hand-off through ports filled here, and its joins to the panel: "/release" through the real
// router and a reset through the real view model.
// test-lock: github-token
#include "ReadinessFixture.h"

#include "app/ReleaseReadinessWiring.h"
#include "base/EventBus.h"
#include "base/settings/SettingsKeys.h"
#include "app/ComposerWiring.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/ui/SpotlightView.h"
#include "readiness/ReleaseReadinessTexts.h"

#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;
using namespace ReadinessFixture;
using Phase = ReleaseReadinessModel::Phase;
using Channel = ReleaseReadinessPorts::Channel;
namespace Texts = ReleaseReadinessTexts;

namespace {

// Only the login, the name and the address made from them differ between entries; every entry has
// the same pushed_at. A list order seen in a test can therefore not come from push times.
QJsonObject repoObject(const QString &owner, const QString &name)
{
    return { { u"name"_s, name }, { u"owner"_s, QJsonObject { { u"login"_s, owner } } },
        { u"html_url"_s, QString(u"https://github.com/"_s + owner + u'/' + name) }, { u"default_branch"_s, u"main"_s },
        { u"pushed_at"_s, u"2026-12-01T10:00:00Z"_s } };
}

// A list entry in the fixture's default shape with another title, so the lists below tell pulls
// apart by number and title alone.
QJsonObject pullSummary(int number, const QString &title)
{
    PullShape shape;
    shape.title = title;
    return pullObject(number, shape);
}

// Keeps the model's order, so comparing with {42, 41} checks the order as well as the members.
QList<qint64> numbers(const ReleaseReadinessModel &model)
{
    QList<qint64> out;
    for (const auto &pull : model.pulls())
        out << pull.number;
    return out;
}

} // namespace

// Each test makes its own model, while the fake server, the gates and the shared settings outlive
// it. init() brings them back to a known state, so a new test may rely on an unsaved repository
// and on channel reads counted from 0.
class ReleaseReadinessListsTest : public QObject {
    Q_OBJECT
    GitHubSide m_github;
    // The gates for channel reads. add() numbers a read as it begins, and open(n) lets read n go
    // on, so a test decides which of two overlapping reads ends first.
    Held m_held;
    // Raised before the read waits at its gate, so a read that is still held already counts.
    int m_channelCalls = 0;

    // The token's repositories with web ahead of api, so the order is not alphabetical and a
    // sorted list would be noticed. Web has the single pull 3 in either state; api's pulls depend
    // on the state asked for.
    void serveRepos()
    {
        m_github.server.on("GET", u"/user/repos"_s)
            .reply(FakeHttpResponse::json(QJsonArray { repoObject(u"acme"_s, u"web"_s), repoObject(u"acme"_s, u"api"_s) }));
        // The handler looks at the query of each request: state=closed gives {7}, and any other
        // state gives {42, 41}. One route thus serves a test that changes the filter halfway.
        m_github.server.on("GET", u"/repos/acme/api/pulls"_s).reply([](const RecordedRequest &request) {
            const bool closed = request.query.queryItemValue(u"state"_s) == u"closed"_s;
            return FakeHttpResponse::json(closed ? QJsonArray { pullSummary(7, u"Old"_s) }
                                                 : QJsonArray { pullSummary(42, u"Ship"_s), pullSummary(41, u"Fix"_s) });
        });
        m_github.server.on("GET", u"/repos/acme/web/pulls"_s).reply(FakeHttpResponse::json(QJsonArray { pullSummary(3, u"Web"_s) }));
    }

    /// Slack connected; each channel read is held until the test lets it go, then gives `channels`
    /// (or fails with `failure` when set).
    ReleaseReadinessPorts slackPorts(QList<Channel> channels, QString failure = {})
    {
        // Fills only the user name and the channel list. openSlackDraft stays unset, which the
        // hand-off test uses for its first refusal.
        ReleaseReadinessPorts ports;
        ports.slackUserName = [] { return std::optional(u"dev"_s); };
        // The stop token is ignored on purpose of the tests: cancelling the model does not end a
        // read, only its gate does, so a late answer can be produced at will. The captures live in
        // the lambda object and not in the coroutine's frame, so the ports holding it must outlast
        // the reads they started.
        ports.listSlackChannels = [this, channels, failure](std::stop_token) -> QCoro::Task<QList<Channel>> {
            ++m_channelCalls;
            const int call = m_held.add();
            co_await m_held.wait(call);
            // Thrown after the gate, so the failure arrives as late as an answer would. The
            // exception's text is what the model later shows in channelError.
            if (!failure.isEmpty())
                throw std::runtime_error(failure.toStdString());
            co_return channels;
        };
        return ports;
    }

private Q_SLOTS:
    // start() answers with an error text that is empty on success. A failure here ends the whole
    // class, with that text as the reason.
    void initTestCase()
    {
        const QString failure = m_github.start();
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // The new Held restarts the read numbers at 0, which the open(0) calls below count on.
    // Removing the saved repository keeps a choice made in one test from being picked up by
    // prepare() in the next.
    void init()
    {
        m_github.reset();
        m_held = Held();
        m_channelCalls = 0;
        Settings::shared().remove(SettingsKeys::releaseReadinessLastRepo);
    }
    // Stored items can outlast a test, so the token goes once the last one has run.
    void cleanupTestCase() { KeychainStore::deleteItem(KeychainStore::githubTokenItem); }

    // The saved repository is chosen again only on an exact, case-sensitive match.
    void theSavedRepositoryComesBack_data()
    {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("chosen");
        QTest::newRow("exact") << u"acme/api"_s << true;
        QTest::newRow("other case") << u"Acme/API"_s << false;
        // A well-formed slug that is missing from the served list: it must leave the choice empty,
        // not produce a repository nobody listed.
        QTest::newRow("no longer listed") << u"acme/gone"_s << false;
    }
    void theSavedRepositoryComesBack()
    {
        QFETCH(QString, saved);
        QFETCH(bool, chosen);
        serveRepos();
        // Written before the model is made, so the value is there whenever the model reads it.
        Settings::shared().setStoredValue(SettingsKeys::releaseReadinessLastRepo, saved);
        ReleaseReadinessModel model;
        model.prepare();
        // The flag is up when prepare() returns, before the event loop has run.
        QVERIFY(model.loadingRepos());
        // Two loads run one after the other: the repositories, then, if the saved slug is among
        // them, its pulls. Waiting for the first flag alone could compare the numbers while the
        // second list is still on its way.
        QTRY_VERIFY(!model.loadingRepos() && !model.loadingPulls());
        QCOMPARE(model.repos().size(), 2);
        QCOMPARE(model.repos().front().slug(), u"acme/web"_s);
        QCOMPARE(model.repo().has_value(), chosen);
        // No state was set, so the handler gives its answer for a state other than closed: {42,
        // 41}. Without a choice no list is loaded and the model stays empty.
        QCOMPARE(numbers(model), (chosen ? QList<qint64> { 42, 41 } : QList<qint64> {}));

        // A loaded list is not asked for again unless forced.
        const qsizetype sent = m_github.sent("/user/repos");
        model.loadRepositories(false);
        model.prepare();
        QCOMPARE(m_github.sent("/user/repos"), sent);
        model.loadRepositories(true);
        QTRY_VERIFY(!model.loadingRepos());
        // Measured against the count taken after the first load, so the forced load shows as
        // exactly one more request.
        QCOMPARE(m_github.sent("/user/repos"), sent + 1);
    }

    // Walks through three outcomes on one model: no token, an empty list and a rejected token.
    // Using the same model also shows that an earlier error does not stick.
    void repositoryLoadsExplainWhatIsMissing()
    {
        ReleaseReadinessModel model;
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        model.loadRepositories(true);
        // Without a token the load ends inside the call: the error is there at once, the flag is
        // down and no request reached the server. That is why nothing is waited for here.
        QCOMPARE(model.repoError(), std::optional(Texts::connectGitHub));
        QVERIFY(!model.loadingRepos());
        QCOMPARE(m_github.server.requests().size(), 0);

        KeychainStore::saveString(u"ghp_readiness"_s, KeychainStore::githubTokenItem);
        m_github.server.on("GET", u"/user/repos"_s).reply(FakeHttpResponse::json(QJsonArray()));
        model.loadRepositories(true);
        // The old error goes when a load starts, not when it ends, so "connect" is not shown
        // beside the spinner.
        QCOMPARE(model.repoError(), std::nullopt);
        QTRY_VERIFY(!model.loadingRepos());
        // An empty array is a successful answer, yet it gets a sentence of its own, as the user
        // would otherwise face an empty list without a reason.
        QCOMPARE(model.repoError(), std::optional(Texts::noRepositories));

        // Registering the route again replaces its answer. The 401 has to come out as advice to
        // reconnect, not as a bare status code.
        m_github.server.on("GET", u"/user/repos"_s).reply(FakeHttpResponse::json("{}", 401));
        model.loadRepositories(true);
        QTRY_VERIFY(!model.loadingRepos());
        QCOMPARE(model.repoError(), std::optional(u"GitHub rejected the token. Reconnect GitHub in Settings › Integrations."_s));
    }

    // A cancelled load that ends late neither hides the newer load's spinner nor lets a second load in.
    void onlyTheNewestRepositoryLoadWritesItsFlag()
    {
        FakeHttpResponse held = FakeHttpResponse::json(QJsonArray { repoObject(u"acme"_s, u"api"_s) });
        // With 0 the answer stalls before its first chunk and stays so until releaseStalled().
        held.stallAfterChunks = 0;
        m_github.server.on("GET", u"/user/repos"_s).reply(held);
        ReleaseReadinessModel model;
        model.loadRepositories(false);
        // Cancelling only after the request has reached the server makes sure that a running
        // transfer is cancelled, not one still waiting to be sent.
        QVERIFY(m_github.server.waitForStalled());
        model.cancel();
        QVERIFY(!model.loadingRepos());
        model.loadRepositories(false);
        // The cancelled load may still be winding down, but it must not block this one.
        QVERIFY(model.loadingRepos());
        QVERIFY(m_github.server.waitForStalled(1));
        QTest::qWait(100); // the first load ends with its cancellation meanwhile
        QVERIFY(model.loadingRepos());
        // Even a forced load is refused while another runs. The count stays at 2: the cancelled
        // request and the current one.
        model.loadRepositories(true);
        QCOMPARE(m_github.sent("/user/repos"), 2);
        m_github.server.releaseStalled();
        QTRY_VERIFY(!model.loadingRepos());
        QCOMPARE(model.repos().size(), 1);
    }

    // A list is kept only for the repository and state it was asked for.
    void aStalePullRequestListIsDropped()
    {
        serveRepos();
        // Replaces only api's pull list from serveRepos(); web still answers at once and so
        // overtakes it.
        FakeHttpResponse held = FakeHttpResponse::json(QJsonArray { pullSummary(42, u"Ship"_s) });
        held.stallAfterChunks = 0;
        m_github.server.on("GET", u"/repos/acme/api/pulls"_s).reply(held);
        ReleaseReadinessModel model;
        model.loadRepositories(false);
        QTRY_VERIFY(!model.loadingRepos());
        model.chooseRepository(u"acme"_s, u"api"_s);
        // The choice is saved as it is made, without waiting for the pulls, so it is kept even if
        // their load fails.
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::releaseReadinessLastRepo).toString(), u"acme/api"_s);
        QVERIFY(m_github.server.waitForStalled());
        // The second choice is made while api's list is held. Web's list {3} ends the loading
        // although the older request is still open.
        model.chooseRepository(u"acme"_s, u"web"_s);
        QTRY_VERIFY(!model.loadingPulls());
        QCOMPARE(numbers(model), QList<qint64> { 3 });
        // Now api's answer {42} comes in late. Taking it would show pulls of acme/api under
        // acme/web.
        m_github.server.releaseStalled();
        // Nothing visible is meant to happen, so there is no signal to wait for; the pause gives
        // the late answer time to arrive.
        QTest::qWait(100);
        QCOMPARE(numbers(model), QList<qint64> { 3 });
        QVERIFY(!model.loadingPulls());

        // A state change reloads; clearing the choice drops list and error.
        serveRepos();
        // These three calls run without the event loop between them. The choice starts a load for
        // the open state, then the state becomes closed. Of the two possible answers {42, 41} and
        // {7}, only the one for the current state may remain.
        model.chooseRepository(u"acme"_s, u"api"_s);
        model.setPullState(GitHubToolLogic::StateFilter::closed);
        model.loadPullRequests();
        QTRY_VERIFY(!model.loadingPulls());
        QCOMPARE(numbers(model), QList<qint64> { 7 });
        model.clearRepositoryChoice();
        QCOMPARE(model.repo(), std::nullopt);
        QVERIFY(model.pulls().isEmpty());
        QVERIFY(!model.loadingPulls());
    }

    // Covers both ways into a check, a row of the list and a pasted address, and a text that is no
    // address and starts nothing.
    void picksStartChecksOrSayWhy()
    {
        serveRepos();
        m_github.servePull(PullShape {});
        ReleaseReadinessModel model;
        model.loadRepositories(false);
        QTRY_VERIFY(!model.loadingRepos());
        model.chooseRepository(u"acme"_s, u"api"_s);
        QTRY_VERIFY(!model.loadingPulls());
        // The argument is a position in pulls(), not a pull number: 0 stands for #42 here, the
        // pull whose details servePull() provides.
        model.startListed(0);
        QCOMPARE(model.phase(), Phase::checking);
        QVERIFY(waitForCheck(model));
        QCOMPARE(model.phase(), Phase::findings);

        model.setPhase(Phase::setup);
        // startPastedLink() takes its address from the repository search text. The blanks around
        // it must not matter.
        model.setRepoQuery(u" https://github.com/acme/api/pull/42 "_s);
        model.startPastedLink();
        QVERIFY(waitForCheck(model));
        QCOMPARE(model.phase(), Phase::findings);
        // The short form names the same pull but is not accepted as an address, so the phase stays
        // at setup and no check begins.
        model.setRepoQuery(u"acme/api#42"_s);
        model.setPhase(Phase::setup);
        model.startPastedLink();
        QCOMPARE(model.phase(), Phase::setup);
    }

    // Channels: not connected asks nothing; one load at a time; a failure keeps the list; the
    // chosen channel stays.
    void channelsLoadOnceAndKeepWhatTheyHad()
    {
        ReleaseReadinessModel model;
        // Counts changes of the flag, so a spinner that went up and straight down again would be
        // noticed too.
        QSignalSpy loading(&model, &ReleaseReadinessModel::loadingChannelsChanged);
        model.loadChannels();
        QCOMPARE(model.channelError(), std::optional(Texts::connectSlack));
        QCOMPARE(loading.count(), 0);

        const QList<Channel> channels { { u"C1"_s, u"release"_s }, { u"C2"_s, u"general"_s } };
        model.setPorts(slackPorts(channels));
        // Chosen before a list exists. The load must neither clear it nor move it to the first
        // channel; once the list is in, selectedChannel() finds C2 at position 1.
        model.setChannelID(u"C2"_s);
        model.loadChannels();
        // The second call comes while the first is running and is dropped, so the read count stays
        // at 1.
        model.loadChannels();
        QVERIFY(model.loadingChannels());
        QCOMPARE(model.channelError(), std::nullopt);
        // The read need not have begun when loadChannels() returns, so its count is waited for.
        QTRY_COMPARE(m_channelCalls, 1);
        m_held.open(0);
        QTRY_VERIFY(!model.loadingChannels());
        QCOMPARE(m_channelCalls, 1);
        QCOMPARE(model.channels(), channels);
        QCOMPARE(model.channelID(), u"C2"_s);
        QCOMPARE(model.selectedChannel(), std::optional(channels.at(1)));

        // The new ports share the same gates, so the numbering goes on: this read is 1 and the
        // next one 2.
        model.setPorts(slackPorts({}, u"Slack could not be reached."_s));
        model.loadChannels();
        m_held.open(1);
        QTRY_VERIFY(!model.loadingChannels());
        QCOMPARE(model.channelError(), std::optional(u"Slack could not be reached."_s));
        QCOMPARE(model.channels(), channels);

        // An empty answer is no failure but still gets a message. C2 stays chosen even though this
        // answer does not contain it.
        model.setPorts(slackPorts({}));
        model.loadChannels();
        m_held.open(2);
        QTRY_VERIFY(!model.loadingChannels());
        QCOMPARE(model.channelError(), std::optional(Texts::noChannels));
        QCOMPARE(model.channelID(), u"C2"_s);
    }

    void aCancelledChannelLoadWritesNothing()
    {
        ReleaseReadinessModel model;
        model.setPorts(slackPorts({ { u"C9"_s, u"late"_s } }));
        model.loadChannels();
        model.cancel();
        QVERIFY(!model.loadingChannels());
        // cancel() lowered the flag, so a second load may begin while the first read is still held
        // at gate 0.
        model.loadChannels();
        QVERIFY(model.loadingChannels());
        // Ends the cancelled read first. Both reads would give the same channel, so the list being
        // empty afterwards shows that the older answer was dropped; the flag belongs to the second
        // load.
        m_held.open(0);
        QTest::qWait(50);
        QVERIFY(model.loadingChannels());
        QVERIFY(model.channels().isEmpty());
        m_held.open(1);
        QTRY_VERIFY(!model.loadingChannels());
        QCOMPARE(model.channels().size(), 1);
    }

    // The hand-off passes the draft as typed to "#" + name with no thread; refusals land in channelError.
    void theHandOffCarriesTheDraftAndItsRefusals()
    {
        ReleaseReadinessModel model;
        model.setPorts(slackPorts({ { u"C1"_s, u"release"_s } }));
        model.loadChannels();
        m_held.open(0);
        QTRY_VERIFY(!model.loadingChannels());
        // The channels are loaded, but none is chosen and nothing is drafted, so there is nothing
        // to hand over.
        QCOMPARE(model.reviewDraft(), std::nullopt);
        model.setChannelID(u"C1"_s);
        // Leading blanks, markup characters and the final line break show that the text is neither
        // trimmed nor escaped on its way.
        model.setDraft(u"  Ready to ship <soon> & safe\n"_s);
        const std::optional<SlackMessageDraft> draft = model.reviewDraft();
        QCOMPARE(draft, std::optional(SlackMessageDraft { u"C1"_s, u"#release"_s, u"  Ready to ship <soon> & safe\n"_s, std::nullopt }));

        // No opener is set in these ports, so the draft cannot go anywhere and the model asks to
        // reconnect Slack.
        model.handOff(*draft);
        QCOMPARE(model.channelError(), std::optional(Texts::reconnectSlack));

        QList<SlackMessageDraft> handed;
        // Starts from a copy of the current ports, so adding the opener leaves the user name and
        // channel list in place.
        ReleaseReadinessPorts ports = model.ports();
        // Refuses during the call itself, which is why channelError can be read right after
        // handOff().
        ports.openSlackDraft = [&handed](const SlackMessageDraft &d, std::function<void(const QString &)> refused) {
            handed << d;
            refused(u"Finish or dismiss the current Slack draft before opening another."_s);
        };
        model.setPorts(ports);
        model.handOff(*draft);
        QCOMPARE(handed, QList<SlackMessageDraft> { *draft });
        QCOMPARE(model.channelError(), std::optional(u"Finish or dismiss the current Slack draft before opening another."_s));
    }

    // "/release" through the application's router, and a new conversation, on a real view model.
    void theRouterAndTheResetReachTheModel()
    {
        serveRepos();
        SpotlightViewModel viewModel;
        (void)ComposerWiring::install(viewModel);
        // of() gives the one model that belongs to this view model. The router must reach the same
        // object, or the checks below would look at a model the command never touched.
        ReleaseReadinessModel &model = ReleaseReadinessModel::of(viewModel);
        QCOMPARE(&ReleaseReadinessModel::of(viewModel), &model);
        model.loadRepositories(false);
        QTRY_VERIFY(!model.loadingRepos());
        // A repository is chosen beforehand to show the difference: a bare "/release" keeps it,
        // while "/release" with a text drops it.
        model.chooseRepository(u"acme"_s, u"api"_s);
        QTRY_VERIFY(!model.loadingPulls());

        viewModel.setQuery(u"/release"_s);
        viewModel.send();
        QVERIFY(viewModel.property("showingRelease").toBool());
        QCOMPARE(viewModel.query(), QString());
        QCOMPARE(model.repoQuery(), QString());
        QVERIFY(model.repo().has_value());

        // Hides the sheet by hand, so that finding it shown after the next send proves the command
        // opened it again.
        viewModel.setProperty("showingRelease", false);
        // The blanks before the command, the tab after it and the trailing blanks fall away: "
        // /release \t acme web  " leaves "acme web" as the search text. The old choice is cleared
        // so that the search is what shows.
        viewModel.setQuery(u"  /release \t acme web  "_s);
        viewModel.send();
        QVERIFY(viewModel.property("showingRelease").toBool());
        QCOMPARE(model.repoQuery(), u"acme web"_s);
        QCOMPARE(model.repo(), std::nullopt);
        QCOMPARE(model.phase(), Phase::setup);

        // A reset closes the sheet, then stops the running check.
        m_github.servePull(PullShape {});
        // servePull() has already set an answer for this route. The stalled one must be registered
        // after it to take its place.
        FakeHttpResponse held = FakeHttpResponse::json(pullObject(42, PullShape {}));
        held.stallAfterChunks = 0;
        m_github.server.on("GET", u"/repos/acme/api/pulls/42"_s).reply(held);
        bool sheetOpenAtCancel = true;
        // Runs at each phase change and keeps the last value. start() changes the phase with the
        // sheet still open, giving true; the reset must then give false, which holds only if the
        // sheet closes before the check is cancelled.
        connect(&model, &ReleaseReadinessModel::phaseChanged, this,
            [&] { sheetOpenAtCancel = viewModel.property("showingRelease").toBool(); });
        model.start(pull42());
        QVERIFY(m_github.server.waitForStalled());
        viewModel.resetConversation();
        QCOMPARE(model.phase(), Phase::setup);
        QVERIFY(!sheetOpenAtCancel);
        QVERIFY(!viewModel.property("showingRelease").toBool());
        // The answer to the cancelled check is let through. The first source still says that it is
        // reading, so the late answer changed neither the phase nor the source lines.
        m_github.server.releaseStalled();
        QTest::qWait(100);
        QCOMPARE(model.phase(), Phase::setup);
        QCOMPARE(model.sources().at(0).status, Texts::readingPullRequest);
    }

    // The application's wiring: the sheet's close cancels, then closes, at once; its review hands
    // the draft to the model; the panel's other row ports stay as they were.
    void theSheetsCloseAndReviewReachTheModel()
    {
        ManualClock clock;
        EventBus bus;
        SpotlightViewModel viewModel;
        SpotlightView view(bus, Settings::shared(), clock);
        view.setViewModel(&viewModel);
        PanelRowPorts rows;
        // Set before the wiring is installed. install() has to add its own ports to these;
        // replacing the whole set would lose this one.
        rows.projectExists = [](const QString &) { return true; };
        view.setRowPorts(rows);
        ReleaseReadinessWiring::install(viewModel, &view);
        QVERIFY(view.rowPorts().projectExists);
        // Gives the names of ports left unfilled, so a port the wiring forgets shows up by name in
        // the failure.
        QCOMPARE(ReleaseReadinessWiring::unsetPorts(viewModel), QStringList {});

        ReleaseReadinessModel &model = ReleaseReadinessModel::of(viewModel);
        FakeHttpResponse held = FakeHttpResponse::json(pullObject(42, PullShape {}));
        held.stallAfterChunks = 0;
        m_github.server.on("GET", u"/repos/acme/api/pulls/42"_s).reply(held);
        viewModel.setProperty("showingRelease", true);
        model.start(pull42());
        QVERIFY(m_github.server.waitForStalled());
        // Both effects are checked without running the event loop, so neither the cancel nor the
        // close may be put off.
        view.dismissRelease();
        QCOMPARE(model.phase(), Phase::setup);
        QVERIFY(!viewModel.property("showingRelease").toBool());

        // Slack is not connected: the Slack review's identity read fails and its sentence reaches the
        // check's channel line.
        view.reviewReleaseDraft(u"C1"_s, u"#release"_s, u"Ready"_s, QString());
        // The identity read ends later, hence the wait. Only a non-empty sentence is asked for,
        // not its wording.
        QTRY_VERIFY(model.channelError().has_value() && !model.channelError()->isEmpty());
    }
};

// Runs with a core application: there is an event loop but no window system, so tests that draw
// belong elsewhere.
QTEST_GUILESS_MAIN(ReleaseReadinessListsTest)
#include "releasereadinessliststest.moc"
