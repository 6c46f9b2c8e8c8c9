// The dock's GitHub feed against a local fake API, with the token in a keyring of this program's own
// (the shared test keyring is emptied by tests running beside it).
#include "integrations/github/GitHubWorkFeed.h"
#include "integrations/github/GitHubOAuth.h"

#include "account/KeychainStore.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"
#include "support/TestSessionGuard.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

QByteArray issueJson(int number, const QByteArray &assignee = {}, const QByteArray &updated = "2025-05-01T10:00:00Z")
{
    QByteArray json = "{\"number\":" + QByteArray::number(number) + ",\"title\":\"Issue " + QByteArray::number(number)
        + "\",\"html_url\":\"https://github.com/o/r/issues/" + QByteArray::number(number) + "\",\"updated_at\":\""
        + updated + "\"";
    if (!assignee.isEmpty())
        json += ",\"assignees\":[{\"login\":\"" + assignee + "\"}]";
    return json + "}";
}

QByteArray searchItem(int number)
{
    return "{\"number\":" + QByteArray::number(number) + ",\"title\":\"PR\",\"html_url\":\"https://github.com/o/r/pull/"
        + QByteArray::number(number) + "\",\"repository_url\":\"https://api.github.com/repos/o/r\"}";
}

QList<qint64> issueNumbers(const GitHubWorkFeed &feed)
{
    QList<qint64> numbers;
    for (const auto &row : feed.issues())
        numbers.append(row.summary.number);
    return numbers;
}

} // namespace

class GitHubWorkFeedTest : public QObject {
    Q_OBJECT

private:
    KeyringTesting::PrivateKeyring m_keyring;
    FakeHttpServer m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    ManualClock m_clock;
    std::unique_ptr<ActionLedger> m_ledger;

    std::unique_ptr<GitHubWorkFeed> makeFeed()
    {
        auto feed = std::make_unique<GitHubWorkFeed>(
            GitHubWorkFeed::Dependencies { &Settings::shared(), &m_clock, m_ledger.get(), {} });
        feed->updateConnection();
        return feed;
    }

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
        QVERIFY(TestSessionGuard::secretsArePrivate());
        QVERIFY(m_server.start());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubAPI, m_server.baseUrl());
        m_clock.setWallNow(QDateTime(QDate(2025, 5, 20), QTime(12, 0), Qt::UTC));
    }
    void init()
    {
        KeychainStore::saveString(u"ghp_feed"_s, KeychainStore::githubTokenItem);
        GitHubOAuth::keepLogin(Settings::shared(), u"me"_s);
        Settings::shared().setStoredValue(SettingsKeys::workDockGitHubRepo, u" o/r "_s);
        Settings::shared().remove(SettingsKeys::workDockGitHubKind);
        m_ledger = std::make_unique<ActionLedger>(nullptr, m_clock);
        m_server.clearRoutes();
        m_server.clearRequests();
        m_server.on("GET", u"/user/repos"_s).reply(FakeHttpResponse::json("[]"));
    }
    void cleanupTestCase()
    {
        if (TestSessionGuard::secretsArePrivate())
            KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        Settings::shared().remove(SettingsKeys::workDockGitHubRepo);
        Settings::shared().remove(SettingsKeys::workDockGitHubKind);
        GitHubOAuth::keepLogin(Settings::shared(), QString());
    }

    void issuesOfTheUserComeFirst()
    {
        m_server.on("GET", u"/repos/o/r/issues"_s).reply([](const RecordedRequest &request) {
            if (request.query.hasQueryItem(u"assignee"_s))
                return FakeHttpResponse::json("[" + issueJson(3, "me") + "]");
            return FakeHttpResponse::json("[" + issueJson(1, "other", "2025-05-10T10:00:00Z") + ","
                + issueJson(2, {}, "2025-05-09T10:00:00Z") + "," + issueJson(3, "me") + "]");
        });
        auto feed = makeFeed();
        QCOMPARE(feed->selection(), std::optional(u"o/r"_s));
        QVERIFY(feed->isConnected());
        QTRY_VERIFY(!feed->isBusy());
        QCOMPARE(issueNumbers(*feed), (QList<qint64> { 3, 2, 1 }));
        QVERIFY(feed->issues().front().isYours);
        QVERIFY(feed->hasLoaded(GitHubWorkKind::issues));
        QVERIFY(!feed->hasLoaded(GitHubWorkKind::pullRequests));
        QCOMPARE(feed->problem(), std::nullopt);

        // Fresh rows are not fetched again; forced ones are.
        const qsizetype sent = m_server.requests().size();
        feed->refresh(false);
        QCOMPARE(m_server.requests().size(), sent);
        m_clock.advance(std::chrono::seconds(GitHubWorkFeed::rowsFreshSeconds));
        feed->refresh(false);
        QTRY_VERIFY(!feed->isBusy());
        QVERIFY(m_server.requests().size() > sent);
    }

    void aLateAnswerForAnEarlierRepositoryIsDropped()
    {
        FakeHttpResponse slow = FakeHttpResponse::json("[" + issueJson(7) + "]");
        slow.headerDelay = 400ms;
        m_server.on("GET", u"/repos/o/r/issues"_s).reply(slow);
        m_server.on("GET", u"/repos/o/other/issues"_s).reply(FakeHttpResponse::json("[" + issueJson(8) + "]"));
        auto feed = makeFeed();
        QVERIFY(feed->isLoading());
        feed->setSelection(u"o/other"_s);
        QCOMPARE(Settings::shared().storedValue(SettingsKeys::workDockGitHubRepo).toString(), u"o/other"_s);
        QTRY_VERIFY(!feed->isBusy());
        QTest::qWait(600); // the first answer arrives and must not be shown
        QCOMPARE(feed->issues().size(), 1);
        QCOMPARE(feed->issues().front().summary.number, 8);
        QVERIFY(!feed->isLoading());

        feed->setSelection(u"not a repository"_s);
        QVERIFY(feed->issues().isEmpty());
        QVERIFY(!feed->isBusy());
    }

    void failuresShowAndTheRowsStay()
    {
        m_server.on("GET", u"/repos/o/r/issues"_s).reply(FakeHttpResponse::json("[" + issueJson(1) + "]"));
        auto feed = makeFeed();
        QTRY_VERIFY(!feed->isBusy());
        m_server.on("GET", u"/repos/o/r/issues"_s).reply(FakeHttpResponse::json("{}", 404));
        feed->refresh(true);
        QTRY_VERIFY(!feed->isBusy());
        QCOMPARE(feed->problem(), std::optional(u"GitHub couldn't find that repository, or the token can't see it."_s));
        QCOMPARE(feed->issues().size(), 1);

        // Disconnecting clears the rows and the list but keeps the pick.
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        feed->updateConnection();
        QVERIFY(!feed->isConnected());
        QVERIFY(feed->issues().isEmpty());
        QCOMPARE(feed->problem(), std::nullopt);
        QCOMPARE(feed->selection(), std::optional(u"o/r"_s));
    }

    void closingAnIssueRecordsItOrPutsItBack()
    {
        m_server.on("GET", u"/repos/o/r/issues"_s)
            .reply(FakeHttpResponse::json("[" + issueJson(1) + "," + issueJson(2) + "]"));
        auto feed = makeFeed();
        QTRY_VERIFY(!feed->isBusy());
        const GitHubIssueLogic::Row first = feed->issues().front();

        m_server.on("PATCH", u"/repos/o/r/issues/1"_s).reply(FakeHttpResponse::json("{}"));
        feed->closeIssue(first);
        QCOMPARE(feed->issues().size(), 1);
        QVERIFY(feed->closing().contains(u"o/r#1"_s));
        feed->closeIssue(first); // a second close while the first runs does nothing
        QTRY_VERIFY(!feed->isBusy());
        qsizetype patches = 0;
        for (const RecordedRequest &sent : m_server.requests())
            patches += sent.method == "PATCH" ? 1 : 0;
        QCOMPARE(patches, 1);
        QCOMPARE(m_server.lastRequest().json().object().value(u"state"_s).toString(), u"closed"_s);
        QCOMPARE(m_ledger->records().size(), 1);
        const ActionRecord record = m_ledger->records().front();
        QCOMPARE(record.service, ActionRecord::Service::github);
        QCOMPARE(record.title, u"Closed o/r#1"_s);
        QCOMPARE(record.detail, u"Issue 1"_s);
        QCOMPARE(record.state, ActionRecord::State::completed);
        QCOMPARE(record.link, std::optional(QUrl(u"https://github.com/o/r/issues/1"_s)));

        const GitHubIssueLogic::Row second = feed->issues().front();
        m_server.on("PATCH", u"/repos/o/r/issues/2"_s).reply(FakeHttpResponse::json("{}", 403));
        feed->closeIssue(second);
        QVERIFY(feed->issues().isEmpty());
        QTRY_VERIFY(!feed->isBusy());
        QCOMPARE(issueNumbers(*feed), QList<qint64> { 2 });
        QVERIFY(feed->problem().has_value());
        QCOMPARE(m_ledger->records().size(), 1);
    }

    void pullRequestsGetTheirStatus()
    {
        Settings::shared().setStoredValue(SettingsKeys::workDockGitHubKind, u"pullRequests"_s);
        m_server.on("GET", u"/search/issues"_s).reply([](const RecordedRequest &request) {
            const bool review = request.query.queryItemValue(u"q"_s, QUrl::FullyDecoded).contains(u"review-requested"_s);
            return FakeHttpResponse::json("{\"items\":[" + (review ? searchItem(5) : searchItem(4) + "," + searchItem(5))
                + "]}");
        });
        m_server.on("GET", u"/repos/o/r/pulls/4"_s)
            .reply(FakeHttpResponse::json("{\"number\":4,\"title\":\"PR\",\"html_url\":\"u\",\"head\":{\"sha\":\"a\"}}"));
        m_server.on("GET", u"/repos/o/r/commits/a/check-runs"_s)
            .reply(FakeHttpResponse::json(
                "{\"check_runs\":[{\"status\":\"completed\",\"conclusion\":\"failure\",\"name\":\"lint\"}]}"));
        m_server.on("GET", u"/repos/o/r/pulls/5"_s).reply(FakeHttpResponse::json("{}", 500));
        auto feed = makeFeed();
        QCOMPARE(feed->kind(), GitHubWorkKind::pullRequests);
        QTRY_VERIFY(!feed->isBusy());
        QCOMPARE(feed->pulls().size(), 2);
        // One row lacks its status (its detail failed), so the rows keep the order of the searches.
        QCOMPARE(feed->pulls().front().summary.number, 4);
        QCOMPARE(feed->pulls().front().checks->failing, QStringList { u"lint"_s });
        QCOMPARE(GitHubPRFeedLogic::statusLabel(GitHubPRFeedLogic::status(feed->pulls().front())),
            std::optional(u"1 check failing"_s));
        QVERIFY(feed->pulls().back().awaitsYourReview);
        QVERIFY(!feed->pulls().back().checks);

        // The detail of an expanded row loads once; its comments failing stores nothing.
        m_server.on("GET", u"/repos/o/r/issues/4/comments"_s).reply(FakeHttpResponse::json("[]"));
        m_server.on("GET", u"/repos/o/r/pulls/4/comments"_s).reply(FakeHttpResponse::json("{}", 404));
        feed->loadPullDetail(feed->pulls().front());
        QTRY_VERIFY(!feed->isBusy());
        QVERIFY(feed->pullDetails().isEmpty());
        QVERIFY(feed->detailProblem().contains(u"o/r#4"_s));
        m_server.on("GET", u"/repos/o/r/pulls/4/comments"_s).reply(FakeHttpResponse::json("[{\"body\":\"ok\"}]"));
        feed->loadPullDetail(feed->pulls().front());
        QTRY_VERIFY(!feed->isBusy());
        QCOMPARE(feed->pullDetails().value(u"o/r#4"_s).comments.size(), 1);
        QVERIFY(!feed->detailProblem().contains(u"o/r#4"_s));
    }

    void kindTexts()
    {
        QCOMPARE(GitHubWorkKinds::label(GitHubWorkKind::issues, 0, false), u"Issues"_s);
        QCOMPARE(GitHubWorkKinds::label(GitHubWorkKind::issues, 3, true), u"Issues"_s);
        QCOMPARE(GitHubWorkKinds::label(GitHubWorkKind::pullRequests, 2, false), u"Pull requests  2"_s);
        QCOMPARE(GitHubWorkKinds::emptyText(GitHubWorkKind::pullRequests, u"tool"_s, true), u"Checking tool\u2026"_s);
        QCOMPARE(GitHubWorkKinds::emptyText(GitHubWorkKind::issues, u"tool"_s, false), u"No open issues in tool."_s);
        QCOMPARE(GitHubWorkKinds::emptyText(GitHubWorkKind::pullRequests, u"o/r"_s, false),
            u"No pull requests in o/r involve you."_s);
        QCOMPARE(GitHubWorkKinds::fromRaw(u"Issues"_s), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(GitHubWorkFeedTest)
#include "githubworkfeedtest.moc"
