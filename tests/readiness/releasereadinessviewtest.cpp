// What the release readiness sheet's view object shows and does over a real model: captions, rows,
// footers, the findings' title and time, copying (read back from the clipboard) and the Slack
// hand-off, with Slack filled in through the model's ports.
// test-lock: github-token
#include "ReadinessFixture.h"

#include "base/settings/SettingsKeys.h"
#include "base/text/RelativeTime.h"
#include "readiness/ReleaseReadinessTexts.h"
#include "readiness/ui/ReleaseReadinessView.h"

#include <QtCore/QTimeZone>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtTest/QSignalSpy>

using namespace Qt::StringLiterals;
using namespace ReadinessFixture;
using Phase = ReleaseReadinessModel::Phase;
using Channel = ReleaseReadinessPorts::Channel;
using RepoSummary = ReleaseReadinessView::RepoSummary;
using PullSummary = ReleaseReadinessView::PullRequestSummary;
using StateFilter = ReleaseReadinessView::StateFilter;

namespace {

// A fixed UTC instant stands in for the current time, so the relative times in the row tests don't
// depend on when or in which time zone the suite runs.
const QDateTime noon = QDateTime(QDate(2026, 12, 19), QTime(12, 0), QTimeZone::utc());

// Owner and name stay fixed so that each row's title is "acme/api"; only the inputs that decide
// icon and detail vary. An empty optional means the value is absent, and its part is then expected
// to drop out of the detail.
RepoSummary repoOf(bool isPrivate, bool archived, std::optional<QString> language, std::optional<QDateTime> pushed)
{
    RepoSummary repo;
    repo.owner = u"acme"_s;
    repo.name = u"api"_s;
    repo.isPrivate = isPrivate;
    repo.isArchived = archived;
    repo.language = std::move(language);
    repo.pushedAt = pushed;
    return repo;
}

// Number, slug and title are fixed, which lets one title check serve all the rows. State and
// merged are separate arguments because GitHub reports a merged pull request with the state
// "closed", so the merged flag has to be told apart from it.
PullSummary pullOf(const QString &state, bool draft, bool merged, const QString &author, std::optional<QString> branch,
    std::optional<QDateTime> updated)
{
    PullSummary pull;
    pull.number = 42;
    pull.repoSlug = u"acme/api"_s;
    pull.title = u"Ship the exporter"_s;
    pull.state = state;
    pull.isDraft = draft;
    pull.isMerged = merged;
    pull.author = author;
    pull.headBranch = std::move(branch);
    pull.updatedAt = updated;
    return pull;
}

// Builds a repository in the shape of GitHub's REST answer, where the owner's name sits one level
// down under "login". The slug the view later works with comes from these two arguments.
QJsonObject repoObject(const QString &owner, const QString &name)
{
    return { { u"name"_s, name }, { u"owner"_s, QJsonObject { { u"login"_s, owner } } },
        { u"html_url"_s, QString(u"https://github.com/"_s + owner + u'/' + name) }, { u"default_branch"_s, u"main"_s },
        { u"pushed_at"_s, u"2026-12-01T10:00:00Z"_s } };
}

} // namespace

// One fake GitHub side serves the whole class, so routes and recorded requests would carry over
// between tests if init() did not clear them. Each test builds its own model and view, which keeps
// the remaining state local.
class ReleaseReadinessViewTest : public QObject {
    Q_OBJECT
    GitHubSide m_github;

private Q_SLOTS:
    void initTestCase()
    {
        // Anything formatted through a default-constructed QLocale now uses US English instead of
        // the machine's settings, which the literal texts expected below rely on.
        QLocale::setDefault(QLocale(u"en_US"_s));
        const QString failure = m_github.start();
        // A failure here makes Qt Test skip the test functions altogether, so none of them runs
        // against a server that did not start.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
    // Qt Test calls this before each test function and before each data row, so it must stay cheap
    // and must not depend on what an earlier test left behind.
    void init()
    {
        m_github.reset();
        // The shared settings outlive a single test. The screen tests expect to begin on the
        // repository list with nothing chosen, so a remembered value must not be carried into
        // them.
        Settings::shared().remove(SettingsKeys::releaseReadinessLastRepo);
    }
    // Runs once after the last test, so the token item does not stay in the keychain when the
    // suite ends.
    void cleanupTestCase() { KeychainStore::deleteItem(KeychainStore::githubTokenItem); }

    void repositoryRows_data()
    {
        QTest::addColumn<RepoSummary>("repo");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("detail");
        // The expected text comes from the same helper and the same reference time, so the row
        // checks where the relative time is placed and not how it is worded.
        const QString ago = RelativeTime::shortText(noon.addDays(-3), noon);
        // The lock icon belongs to private repositories. With language and push time absent, the
        // two remaining parts are joined by a single separator with none left dangling.
        QTest::newRow("private archived, nothing else") << repoOf(true, true, std::nullopt, std::nullopt) << u"lock"_s
                                                        << u"Private · Archived"_s;
        QTest::newRow("public with language and push") << repoOf(false, false, u"C++"_s, noon.addDays(-3))
                                                       << u"square.stack.3d.up"_s << (u"C++ · pushed "_s + ago);
        // A public, unarchived repository is not labelled as such: with nothing to say the detail
        // is empty, not a placeholder.
        QTest::newRow("no parts") << repoOf(false, false, std::nullopt, std::nullopt) << u"square.stack.3d.up"_s << QString();
    }
    void repositoryRows()
    {
        QFETCH(RepoSummary, repo);
        QFETCH(QString, icon);
        QFETCH(QString, detail);
        const ReleaseReadinessView::Row row = ReleaseReadinessView::repositoryRow(repo, noon);
        QCOMPARE(row.title, u"acme/api"_s);
        QCOMPARE(row.icon, icon);
        QCOMPARE(row.detail, detail);
        // The accessible name joins title and detail with a full stop and a space, and is the bare
        // title when the detail is empty, so that no stray ". " is read out.
        QCOMPARE(row.accessibleName(), detail.isEmpty() ? u"acme/api"_s : u"acme/api. "_s + detail);
    }

    void pullRequestRows_data()
    {
        QTest::addColumn<PullSummary>("pull");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("detail");
        const QString ago = RelativeTime::shortText(noon.addSecs(-7200), noon);
        // Merged wins over the state: the pull request is "closed" to GitHub, yet the detail says
        // "Merged" and does not mention "Closed".
        QTest::newRow("merged, never closed") << pullOf(u"closed"_s, false, true, u"kim"_s, u"feature/x"_s, std::nullopt)
                                              << u"arrow.triangle.merge"_s << u"Merged · kim · feature/x"_s;
        // Draft comes before Merged in the detail, but the icon is the merge one, not the draft
        // pencil. The empty author and missing branch leave no separators behind.
        QTest::newRow("merged draft") << pullOf(u"closed"_s, true, true, QString(), std::nullopt, std::nullopt)
                                      << u"arrow.triangle.merge"_s << u"Draft · Merged"_s;
        // 7200 seconds before noon is 10:00, and the update time comes last, after the author.
        QTest::newRow("closed unmerged") << pullOf(u"closed"_s, false, false, u"kim"_s, std::nullopt, noon.addSecs(-7200))
                                         << u"xmark.circle"_s << (u"Closed · kim · updated "_s + ago);
        // An open state is not written out; only the draft mark and the author appear.
        QTest::newRow("open draft") << pullOf(u"open"_s, true, false, u"kim"_s, std::nullopt, std::nullopt)
                                    << u"pencil.line"_s << u"Draft · kim"_s;
        QTest::newRow("open, no author or branch") << pullOf(u"open"_s, false, false, QString(), std::nullopt, std::nullopt)
                                                   << u"arrow.triangle.pull"_s << QString();
        // A state other than open or closed is shown word by word with a capital first letter and
        // the rest in lower case, so "NOT planned" becomes "Not Planned". It shares the icon of a
        // closed pull request.
        QTest::newRow("other state capitalised") << pullOf(u"NOT planned"_s, false, false, QString(), std::nullopt, std::nullopt)
                                                 << u"xmark.circle"_s << u"Not Planned"_s;
    }
    void pullRequestRows()
    {
        QFETCH(PullSummary, pull);
        QFETCH(QString, icon);
        QFETCH(QString, detail);
        const ReleaseReadinessView::Row row = ReleaseReadinessView::pullRequestRow(pull, noon);
        QCOMPARE(row.title, u"#42  Ship the exporter"_s);
        QCOMPARE(row.icon, icon);
        QCOMPARE(row.detail, detail);
    }

    void footers_data()
    {
        QTest::addColumn<bool>("repositories");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("failed");
        // One column serves both footers: the typed search text for repositories, the name of the
        // state filter for pull requests. The "repositories" flag decides how footers() reads it.
        QTest::addColumn<QString>("queryOrState");
        QTest::addColumn<QString>("footer");
        const QString link = u"https://github.com/acme/api/pull/42"_s;
        // Eight rows is the most the list shows. At exactly 8 nothing is cut off and the footer
        // stays empty; at 9 one is hidden and the text says so.
        QTest::newRow("8 repositories") << true << 8 << false << false << QString() << QString();
        QTest::newRow("9 repositories") << true << 9 << false << false << QString()
                                        << u"Showing 8 of 9. Keep typing to narrow the list."_s;
        QTest::newRow("none yet") << true << 0 << false << false << QString() << u"No repositories to show yet."_s;
        // The leading blank is kept inside the quotes: the message repeats the query as typed,
        // without trimming it.
        QTest::newRow("no match, typed as is") << true << 0 << false << false << u" zz"_s << u"No repository matches “ zz”."_s;
        // A pull request link matches no repository by name, but "No repository matches" would
        // mislead here, since pastedLinkRow() offers a row for the same text.
        QTest::newRow("pasted link") << true << 0 << false << false << link << QString();
        // While a list loads or after it failed, a count of 0 says nothing about what exists, so
        // the empty-list sentence is held back. The pull request rows below follow the same rule.
        QTest::newRow("repositories loading") << true << 0 << true << false << QString() << QString();
        QTest::newRow("repositories failed") << true << 0 << false << true << u"zz"_s << QString();
        // The pull request list has its own limit of 25: 25 entries need no footer, 26 do.
        QTest::newRow("25 pulls") << false << 25 << false << false << u"open"_s << QString();
        QTest::newRow("26 pulls") << false << 26 << false << false << u"open"_s
                                  << u"Showing the 25 most recently updated of 26."_s;
        // Only the open filter is named in the sentence; closed and all share the general wording.
        QTest::newRow("no open pulls") << false << 0 << false << false << u"open"_s << u"No open pull requests in acme/api."_s;
        QTest::newRow("no closed pulls") << false << 0 << false << false << u"closed"_s
                                         << u"No pull requests in acme/api for this filter."_s;
        QTest::newRow("no pulls at all") << false << 0 << false << false << u"all"_s
                                         << u"No pull requests in acme/api for this filter."_s;
        QTest::newRow("pulls loading") << false << 0 << true << false << u"open"_s << QString();
        QTest::newRow("pulls failed") << false << 0 << false << true << u"open"_s << QString();
    }
    void footers()
    {
        QFETCH(bool, repositories);
        QFETCH(int, count);
        QFETCH(bool, loading);
        QFETCH(bool, failed);
        QFETCH(QString, queryOrState);
        QFETCH(QString, footer);
        if (repositories) {
            QCOMPARE(ReleaseReadinessView::repositoryFooter(count, loading, failed, queryOrState), footer);
        } else {
            // Any text other than "open" and "closed" ends up as the all filter, so a misspelt
            // state in the table would quietly test that one.
            const StateFilter state = queryOrState == u"open"_s ? StateFilter::open
                : queryOrState == u"closed"_s                  ? StateFilter::closed
                                                               : StateFilter::all;
            QCOMPARE(ReleaseReadinessView::pullRequestFooter(count, loading, failed, state, u"acme/api"_s), footer);
        }
    }

    void pastedLinkRowOnlyForAddresses()
    {
        const std::optional<ReleaseReadinessView::Row> row
            = ReleaseReadinessView::pastedLinkRow(u"https://github.com/acme/api/pull/42"_s);
        // QVERIFY leaves the function on failure, so this has to come before the optional is
        // dereferenced below.
        QVERIFY(row);
        QCOMPARE(row->title, u"Check #42 in acme/api"_s);
        QCOMPARE(row->accessibleName(), u"Check #42 in acme/api. From the pasted link"_s);
        QCOMPARE(row->icon, u"link"_s);
        // The short form "acme/api#42" names the same pull request but is not an address, so no
        // row is offered.
        QVERIFY(!ReleaseReadinessView::pastedLinkRow(u"acme/api#42"_s));
    }

    // The caption follows the phase, and in setup the screen follows the chosen repository.
    void captionsAndScreens()
    {
        m_github.server.on("GET", u"/user/repos"_s).reply(FakeHttpResponse::json(QJsonArray { repoObject(u"acme"_s, u"api"_s) }));
        m_github.server.on("GET", u"/repos/acme/api/pulls"_s).reply(FakeHttpResponse::json(QJsonArray {}));
        ReleaseReadinessModel model;
        ReleaseReadinessView view;
        view.setModel(&model);
        QSignalSpy changed(&view, &ReleaseReadinessView::changed);
        QCOMPARE(view.stepCaption(), u"1 of 4 · Pick a pull request"_s);
        QCOMPARE(view.screen(), u"repositories"_s);
        view.repositoryScreenShown();
        QVERIFY(view.searchFocused());
        // This passes at once if no load is under way, so the row count that follows is what
        // proves the list arrived.
        QTRY_VERIFY(!model.loadingRepos());
        QCOMPARE(view.repositoryScreen().value(u"rows"_s).toList().size(), 1);
        view.chooseRepository(u"acme"_s, u"api"_s);
        QCOMPARE(view.screen(), u"pullRequests"_s);
        QTRY_VERIFY(!model.loadingPulls());
        // The word "open" in the footer also shows that a newly chosen repository starts with the
        // open filter.
        QCOMPARE(view.pullRequestScreen().value(u"footer"_s).toString(), u"No open pull requests in acme/api."_s);
        QVERIFY(changed.count() > 0);

        const std::pair<Phase, QString> phases[] = { { Phase::checking, u"2 of 4 · Check sources"_s },
            { Phase::findings, u"3 of 4 · Review findings"_s }, { Phase::draft, u"4 of 4 · Draft a team update"_s } };
        for (const auto &[phase, caption] : phases) {
            // Setting the phase directly lets the captions be checked without running a real check
            // against the server.
            model.setPhase(phase);
            QCOMPARE(view.stepCaption(), caption);
        }
        // With the repository still chosen, going back to setup would show the pull request screen
        // again.
        view.clearRepository();
        model.setPhase(Phase::setup);
        QCOMPARE(view.screen(), u"repositories"_s);
    }

    // Only while the pull-request screen shows does a change of the filter reload the list.
    void theFilterReloadsOnlyWhileShown()
    {
        m_github.server.on("GET", u"/user/repos"_s).reply(FakeHttpResponse::json(QJsonArray { repoObject(u"acme"_s, u"api"_s) }));
        m_github.server.on("GET", u"/repos/acme/api/pulls"_s).reply([](const RecordedRequest &request) {
            // Only the open filter finds a pull request. The empty-list footer after switching to
            // closed therefore shows that the new state really reached the request.
            const bool open = request.query.queryItemValue(u"state"_s) == u"open"_s;
            return FakeHttpResponse::json(open ? QJsonArray { pullObject(42, PullShape {}) } : QJsonArray {});
        });
        ReleaseReadinessModel model;
        ReleaseReadinessView view;
        view.setModel(&model);
        view.repositoryScreenShown();
        QTRY_VERIFY(!model.loadingRepos());
        view.chooseRepository(u"acme"_s, u"api"_s);
        QTRY_VERIFY(!model.loadingPulls());
        // Choosing the repository has already loaded the list, so the later checks compare against
        // this count instead of zero.
        const qsizetype first = m_github.sent("/repos/acme/api/pulls");
        view.pullRequestScreenShown(true);
        // That no request goes out cannot be waited for as a condition, so the event loop runs for
        // a short while to give an unwanted one time to appear.
        QTest::qWait(50);
        QCOMPARE(m_github.sent("/repos/acme/api/pulls"), first);
        view.setPullState(u"closed"_s);
        QTRY_VERIFY(!model.loadingPulls());
        QCOMPARE(m_github.sent("/repos/acme/api/pulls"), first + 1);
        QCOMPARE(view.pullRequestScreen().value(u"footer"_s).toString(), u"No pull requests in acme/api for this filter."_s);
        view.pullRequestScreenShown(false);
        view.setPullState(u"all"_s);
        QTest::qWait(50);
        QCOMPARE(m_github.sent("/repos/acme/api/pulls"), first + 1);
    }

    // A listed pull request whose repository is no valid slug (a name of dots only) sets the
    // refusal and sends nothing.
    void anUnreadableSlugStartsNothing()
    {
        m_github.server.on("GET", u"/user/repos"_s).reply(FakeHttpResponse::json(QJsonArray { repoObject(u"acme"_s, u"..."_s) }));
        m_github.server.on("GET", u"/repos/acme/.../pulls"_s)
            .reply(FakeHttpResponse::json(QJsonArray { pullObject(9, PullShape {}) }));
        ReleaseReadinessModel model;
        ReleaseReadinessView view;
        view.setModel(&model);
        model.prepare();
        QTRY_VERIFY(!model.loadingRepos());
        view.chooseRepository(u"acme"_s, u"..."_s);
        QTRY_VERIFY(!model.loadingPulls());
        // The list accepts the entry despite its slug; the refusal comes only when the pull
        // request is started.
        QCOMPARE(model.pulls().size(), 1);
        QCOMPARE(model.pulls().front().repoSlug, u"acme/..."_s);
        // Counts the requests to all paths, so a check that began on any endpoint would show up.
        const qsizetype sent = m_github.server.requests().size();
        view.startPickedPullRequest(0);
        // No event loop turn lies between the start and these checks, so the refusal has to be in
        // place when the call returns. The phase stays at setup.
        QCOMPARE(model.phase(), Phase::setup);
        QCOMPARE(model.error(), std::optional(ReleaseReadinessTexts::unreadablePullRepository));
        QCOMPARE(m_github.server.requests().size(), sent);
    }

    void findingsTitleAndTime()
    {
        QCOMPARE(ReleaseReadinessView::findingsTitle(0), u"Review before release"_s);
        QCOMPARE(ReleaseReadinessView::findingsTitle(1), u"1 blockers observed"_s);
        QCOMPARE(ReleaseReadinessView::findingsTitle(3), u"3 blockers observed"_s);
        ReleaseReadinessModel model;
        ReleaseReadinessView view;
        view.setModel(&model);
        // No check has run on this fresh model, so there is no time to report and the blockers
        // stay hidden.
        QCOMPARE(view.findingsScreen().value(u"checkedLine"_s).toString(), QString());
        QCOMPARE(view.findingsScreen().value(u"showsBlockers"_s).toBool(), false);
    }

    // Copy always works and reads "Copied" until the draft changes, on any screen; review needs a
    // loaded channel and a draft that is not blank, and hands the draft over untrimmed.
    void copyAndReview()
    {
        ReleaseReadinessModel model;
        ReleaseReadinessPorts ports;
        // A user name makes Slack count as connected for this test, and the channel list is
        // answered by a coroutine that finishes without waiting on anything.
        ports.slackUserName = [] { return std::optional(u"dev"_s); };
        ports.listSlackChannels = [](std::stop_token) -> QCoro::Task<QList<Channel>> {
            co_return QList<Channel> { { u"C1"_s, u"releases"_s }, { u"C2"_s, u"secret-team"_s } };
        };
        model.setPorts(ports);
        ReleaseReadinessView view;
        view.setModel(&model);
        QSignalSpy review(&view, &ReleaseReadinessView::reviewRequested);

        // White space only: the text is not empty, yet it counts as blank for the review, while
        // copying must still put it on the clipboard unchanged.
        model.setDraft(u" \n "_s);
        view.draftSlackUpdate();
        QCOMPARE(model.phase(), Phase::draft);
        QTRY_VERIFY(!model.loadingChannels());
        // The two channels plus the "Choose a channel" entry at index 0, so a channel's option
        // index is its list position plus one.
        QCOMPARE(view.channelOptions().size(), 3);
        QCOMPARE(view.channelOptions().at(0).toMap().value(u"text"_s).toString(), u"Choose a channel"_s);
        QCOMPARE(view.channelOptions().at(2).toMap().value(u"text"_s).toString(), u"#secret-team"_s);
        QVERIFY(!view.canReview());
        view.copyDraft();
        QCOMPARE(QGuiApplication::clipboard()->text(), u" \n "_s);
        QCOMPARE(view.copyLabel(), u"Copied"_s);

        // Option 2 is the second channel, C2, because of the leading placeholder.
        view.chooseChannel(2);
        QCOMPARE(model.channelID(), u"C2"_s);
        QCOMPARE(view.channelIndex(), 2);
        QVERIFY(!view.canReview()); // blank draft
        view.reviewInSlack();
        QCOMPARE(review.count(), 1); // the enabling only guards the button; a chosen channel hands over
        // Drops the recorded hand-over so that the next count and front() refer to the second one
        // alone.
        review.clear();

        model.setDraft(u"  Ship it\n"_s);
        QCOMPARE(view.copyLabel(), u"Copy draft"_s);
        QVERIFY(view.canReview());
        view.copyDraft();
        view.backToFindings();
        QCOMPARE(model.phase(), Phase::findings);
        QCOMPARE(view.copyLabel(), u"Copied"_s); // across "Back"
        view.reviewInSlack();
        QCOMPARE(review.count(), 1);
        // The signal carries the channel's id, its name with "#" in front, and the draft with its
        // leading blanks and final line break intact.
        QCOMPARE(review.front(), (QVariantList { u"C2"_s, u"#secret-team"_s, u"  Ship it\n"_s }));

        // A new snapshot written away from the draft screen clears "Copied" too.
        model.setDraft(u"Release readiness: next"_s);
        QCOMPARE(view.copyLabel(), u"Copy draft"_s);

        // An id that is not in the loaded list falls back to the placeholder and turns review off,
        // although the draft is not blank.
        model.setChannelID(u"gone"_s);
        QCOMPARE(view.channelIndex(), 0);
        QVERIFY(!view.canReview());
    }

    // Without Slack no channel loads, the connect sentence shows and review stays off; Copy works.
    void withoutSlack()
    {
        ReleaseReadinessModel model;
        ReleaseReadinessView view;
        view.setModel(&model);
        // A draft that is not blank, so the missing channel is what keeps review off here.
        model.setDraft(u"Snapshot"_s);
        view.draftSlackUpdate();
        QTRY_VERIFY(!model.loadingChannels());
        QCOMPARE(model.channelError(), std::optional(ReleaseReadinessTexts::connectSlack));
        // Only the placeholder is left, so a picker built from the options still has an entry to
        // show.
        QCOMPARE(view.channelOptions().size(), 1);
        QVERIFY(!view.canReview());
        view.copyDraft();
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Snapshot"_s);
    }
};

// The clipboard needs a QGuiApplication, which this macro sets up in a build with Qt GUI; the
// guiless variant would not be enough.
QTEST_MAIN(ReleaseReadinessViewTest)
#include "releasereadinessviewtest.moc"
