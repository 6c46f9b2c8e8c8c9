// The to-do dock's GitHub section: its row colours, menus and texts as tables, and its model over the
// real GitHub feed against a local fake API (token in the test session's keyring).
// test-lock: github-token
#include "docks/ui/TodoDockGitHubModel.h"
#include "integrations/github/GitHubOAuth.h"

#include "account/KeychainStore.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "base/text/WhiteOpacity.h"
#include "docks/ui/TodoDockThread.h"
#include "platform/text/AttributedText.h"
#include "support/FakeHttpServer.h"
#include "support/TestSessionGuard.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds one issue as the API returns it. The text is joined without escaping, so extra must be
// valid JSON members starting with a comma. The link points to o/r whatever repository is asked
// for, which later shows whether a link was read or made up.
QByteArray issueJson(int number, const QByteArray &extra = {})
{
    return "{\"number\":" + QByteArray::number(number) + ",\"title\":\"Issue " + QByteArray::number(number)
        + "\",\"html_url\":\"https://github.com/o/r/issues/" + QByteArray::number(number)
        + "\",\"updated_at\":\"2025-05-20T11:00:00Z\"" + extra + "}";
}

// Joined without escaping, so owner and name must hold no quotes or backslashes.
QByteArray repoJson(const QByteArray &owner, const QByteArray &name, bool archived = false)
{
    return "{\"name\":\"" + name + "\",\"owner\":{\"login\":\"" + owner + "\"},\"html_url\":\"https://github.com/"
        + owner + "/" + name + "\",\"archived\":" + (archived ? "true" : "false") + "}";
}

// A summary for the pure menu logic, with no JSON or server involved. Fields not set here keep
// their defaults.
GitHubRepoLogic::RepoSummary repo(const QString &owner, const QString &name, bool archived = false)
{
    GitHubRepoLogic::RepoSummary r;
    r.owner = owner;
    r.name = name;
    r.isArchived = archived;
    return r;
}

// Checks and reviews are optional because a row can be shown before they are loaded: nullopt means
// not loaded, while an empty ReviewSummary means loaded with no reviews. The table below tells the
// two apart.
GitHubPRFeedLogic::Row pull(bool draft, bool yourReview, std::optional<GitHubToolLogic::CheckSummary> checks,
    std::optional<GitHubToolLogic::ReviewSummary> reviews)
{
    GitHubPRFeedLogic::Row row;
    row.summary.isDraft = draft;
    row.awaitsYourReview = yourReview;
    row.checks = std::move(checks);
    row.reviews = std::move(reviews);
    return row;
}

// Reduces menu entries to their slugs in order, so one comparison covers both content and order.
// An entry without a slug yields an empty string and still counts in the comparison.
QStringList slugs(const QVariantList &items)
{
    QStringList out;
    for (const QVariant &v : items)
        out.append(v.toMap().value(u"slug"_s).toString());
    return out;
}

} // namespace

// The tables and text tests are pure. The feed test uses the members, whose order matters: they
// are destroyed in reverse, so the ledger goes before the clock it was given and the address
// override before the server it points to.
class TodoDockGitHubTest : public QObject {
    Q_OBJECT

    FakeHttpServer m_server;
    // Held as a member so that the override can start only once the server runs and has an
    // address, and still lasts beyond the statement that makes it.
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    ManualClock m_clock;
    std::unique_ptr<ActionLedger> m_ledger;

    // The ledger must exist before this is called, because its pointer is handed over as it is.
    // The token and login must be stored first too, since updateConnection runs here, before the
    // caller gets the feed.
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
        // Noon is one hour after the updated_at that issueJson writes, which gives the fixed age
        // "1h" in the row texts.
        m_clock.setWallNow(QDateTime(QDate(2025, 5, 20), QTime(12, 0), Qt::UTC));
    }

    void init()
    {
        // Runs before each test function and each table row, so routes and recorded requests from
        // one do not leak into the next.
        m_server.clearRoutes();
        m_server.clearRequests();
    }

    void cleanupTestCase()
    {
        // The token is deleted only in a private keyring; otherwise the item could be the real one
        // of whoever runs the tests.
        if (TestSessionGuard::secretsArePrivate())
            KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        Settings::shared().remove(SettingsKeys::workDockGitHubRepo);
        Settings::shared().remove(SettingsKeys::workDockGitHubKind);
        GitHubOAuth::keepLogin(Settings::shared(), QString());
    }

    void pullColours_data()
    {
        // The same accent is built again in pullColours. The two must stay equal, or the accent
        // rows fail.
        const QColor accent(255, 180, 0);
        // Taken from the code under test, so the table checks where the warning colour is used and
        // not its actual value.
        const QColor warning = TodoDockGitHubLogic::warningColor();
        QTest::addColumn<GitHubPRFeedLogic::Row>("row");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QColor>("glyph");
        QTest::addColumn<QColor>("lead");
        // The first field lists the names of failing checks, and its length gives the count in "1
        // check failing".
        const GitHubToolLogic::CheckSummary failing { { u"lint"_s }, 0, 1 };
        const GitHubToolLogic::CheckSummary running { {}, 2, 1 };
        const GitHubToolLogic::CheckSummary green { {}, 0, 3 };
        const GitHubToolLogic::ReviewSummary approved { 2, 0, 0 };
        const GitHubToolLogic::ReviewSummary none {};
        // Being a draft wins over everything: this row also awaits the user, has a failing check
        // and has two approvals, yet it reads "draft" in the faint colours.
        QTest::newRow("draft awaiting the user") << pull(true, true, failing, approved) << u"draft"_s
                                                 << whiteOpacity(0.32) << whiteOpacity(0.48);
        // The user's own turn to review needs no loaded checks or reviews, so both are nullopt
        // here.
        QTest::newRow("your review") << pull(false, true, std::nullopt, std::nullopt) << u"your review"_s << accent
                                     << accent;
        // Green checks alone give no status while the reviews are missing. The label is then
        // empty, and the invalid QColor marks that there is no lead to colour; the glyph still
        // gets a neutral tone.
        QTest::newRow("not loaded") << pull(false, false, green, std::nullopt) << u""_s << whiteOpacity(0.42)
                                    << QColor();
        QTest::newRow("failing beats approval") << pull(false, false, failing, approved) << u"1 check failing"_s
                                                << warning << warning;
        // One approval and one request for changes: the request wins, even with green checks.
        QTest::newRow("changes requested") << pull(false, false, green, GitHubToolLogic::ReviewSummary { 1, 1, 0 })
                                           << u"changes requested"_s << warning << warning;
        // Running checks win over two approvals. The glyph has the same tone as for a row awaiting
        // review, so only the lead colour, 0.62 against 0.48, sets them apart.
        QTest::newRow("approved while running") << pull(false, false, running, approved) << u"checks running"_s
                                                << whiteOpacity(0.42) << whiteOpacity(0.62);
        QTest::newRow("approved") << pull(false, false, green, approved) << u"2 approvals"_s << accent << accent;
        QTest::newRow("awaiting review") << pull(false, false, green, none) << u"awaiting review"_s
                                         << whiteOpacity(0.42) << whiteOpacity(0.48);
    }

    void pullColours()
    {
        QFETCH(GitHubPRFeedLogic::Row, row);
        QFETCH(QString, status);
        QFETCH(QColor, glyph);
        QFETCH(QColor, lead);
        const QColor accent(255, 180, 0);
        // The status is optional. A missing one becomes an empty string for the label comparison,
        // and the branch below then requires the table to give no lead colour either.
        const auto s = GitHubPRFeedLogic::status(row);
        QCOMPARE(GitHubPRFeedLogic::statusLabel(s).value_or(QString()), status);
        QCOMPARE(TodoDockGitHubLogic::pullGlyphColor(row, accent), glyph);
        if (s)
            QCOMPARE(TodoDockGitHubLogic::statusColor(s->kind, accent), lead);
        else
            QVERIFY(!lead.isValid());
    }

    void repositoryMenus()
    {
        QList<GitHubRepoLogic::RepoSummary> repos;
        // Names run down from r11 to r0, so a menu that sorted its recent part would not start
        // with o/r11.
        for (int i = 0; i < 12; ++i)
            repos.append(repo(u"o"_s, u"r%1"_s.arg(11 - i)));
        // Twelve repositories just fill the recent part and leave nothing over. The three added
        // next make fifteen, and exactly those three move to the rest.
        QVERIFY(TodoDockGitHubLogic::repositoryMenu(repos).more.isEmpty());
        QCOMPARE(TodoDockGitHubLogic::repositoryMenu(repos).recent.first(), u"o/r11"_s);
        repos.append(repo(u"z"_s, u"b10"_s));
        repos.append(repo(u"Z"_s, u"b9"_s));
        repos.append(repo(u"a"_s, u"x"_s));
        const auto menu = TodoDockGitHubLogic::repositoryMenu(repos);
        QCOMPARE(menu.recent.size(), 12);
        // The rest by name as a file browser sorts: case-insensitive, numbers by value.
        QCOMPARE(menu.more, (QStringList { u"a/x"_s, u"Z/b9"_s, u"z/b10"_s }));
    }

    void rowTexts()
    {
        GitHubIssueLogic::Row row;
        row.summary.title = u"Crash"_s;
        row.summary.number = 42;
        // An issue that is not the user's has no lead. Setting isYours further down changes that
        // to "yours".
        QCOMPARE(TodoDockGitHubLogic::issueLead(row), QString());
        QCOMPARE(TodoDockGitHubLogic::issueAccessibleLabel(row), u"Crash, issue 42"_s);
        row.summary.assignees = QStringList { u"ada"_s, u"bob"_s };
        // With two assignees only the first is spoken, to keep the label short.
        QCOMPARE(TodoDockGitHubLogic::issueAccessibleLabel(row), u"Crash, issue 42, @ada"_s);
        row.isYours = true;
        QCOMPARE(TodoDockGitHubLogic::issueLead(row), u"yours"_s);
        // A single label gives no line of its own, since the row's meta text already names the
        // first label; from two on, all are listed.
        QCOMPARE(TodoDockGitHubLogic::labelsLine({ u"design"_s }), QString());
        QCOMPARE(TodoDockGitHubLogic::labelsLine({ u"a"_s, u"b"_s, u"c"_s }), u"a  \u00B7  b  \u00B7  c"_s);
        GitHubToolLogic::CheckSummary checks;
        QCOMPARE(TodoDockGitHubLogic::failingLine(checks), QString());
        checks.failing = QStringList { u"a"_s, u"b"_s, u"c"_s, u"d"_s, u"e"_s, u"f"_s };
        // Six checks fail but four names are shown, with no sign of the other two.
        QCOMPARE(TodoDockGitHubLogic::failingLine(checks), u"Failing: a, b, c, d"_s);
        const QVariantList comments = TodoDockGitHubLogic::threadComments(
            { GitHubToolLogic::CommentEntry { u"ada"_s, u"ok"_s, u"src/a.cpp"_s, 3, std::nullopt } });
        const auto comment = comments.first().value<TodoDockComment>();
        QCOMPARE(comment.author, u"@ada"_s);
        // The context is the file path alone; the 3 that follows it in the entry does not appear.
        QCOMPARE(comment.context, std::optional(u"src/a.cpp"_s));
    }

    // The section over the real feed: the chooser, the rows with their texts, counts per lens, a row's
    // comments arriving in place, close, and the link actions.
    void sectionOverTheFeed()
    {
        if (!TestSessionGuard::secretsArePrivate())
            QSKIP("needs the test session's throwaway keyring: run it through scripts/with-test-session");
        QVERIFY(m_server.start());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubAPI, m_server.baseUrl());
        // Token and login are stored before makeFeed, which updates the connection as it builds
        // the feed.
        KeychainStore::saveString(u"ghp_dock"_s, KeychainStore::githubTokenItem);
        // The capital is deliberate: the repositories belong to "octo", and the short label "r"
        // further down shows that owner and login are matched without regard to case.
        GitHubOAuth::keepLogin(Settings::shared(), u"Octo"_s);
        // A saved choice would open the section on its rows, while this test starts at the
        // chooser.
        Settings::shared().remove(SettingsKeys::workDockGitHubRepo);
        Settings::shared().remove(SettingsKeys::workDockGitHubKind);
        m_ledger = std::make_unique<ActionLedger>(nullptr, m_clock);
        m_server.on("GET", u"/user/repos"_s)
            .reply(FakeHttpResponse::json("[" + repoJson("octo", "old", true) + "," + repoJson("octo", "r") + ","
                + repoJson("acme", "tools") + "]"));
        // Requests that ask for an assignee get an empty list, so both rows come from the plain
        // read and neither counts as the user's through the other one.
        m_server.on("GET", u"/repos/octo/r/issues"_s).reply([](const RecordedRequest &request) {
            if (request.query.hasQueryItem(u"assignee"_s))
                return FakeHttpResponse::json("[]");
            return FakeHttpResponse::json("[" + issueJson(42,
                ",\"labels\":[{\"name\":\"design\"},{\"name\":\"ux\"},{\"name\":\"p1\"}],\"comments\":2,"
                "\"body\":\"Issue 42\\n\\nSteps in 0123456789abcdef0123456789abcdef01234567.\"") + ","
                + issueJson(7, ",\"labels\":[{\"name\":\"bug\"}]") + "]");
        });
        m_server.on("GET", u"/repos/octo/r/issues/42/comments"_s)
            .reply(FakeHttpResponse::json("[{\"user\":{\"login\":\"ada\"},\"body\":\"first\"},"
                                          "{\"user\":{\"login\":\"bob\"},\"body\":\"second\"}]"));
        m_server.on("PATCH", u"/repos/octo/r/issues/7"_s).reply(FakeHttpResponse::json("{}"));

        // Declared before the model, so the model that points to it is destroyed first.
        auto feed = makeFeed();
        TodoDockGitHubModel model;
        model.setFeed(feed.get());
        // The model takes its time from the outside; with the manual clock's noon, ages do not
        // depend on when the test runs.
        model.setNow(m_clock.wallNow());
        feed->loadRepositories(true);
        QTRY_VERIFY(!feed->isBusy());
        QCOMPARE(model.content(), u"chooser"_s);
        // The pills leave out the archived octo/old, while the recent list keeps it. Both follow
        // the order of the API's answer.
        QCOMPARE(slugs(model.pillRepositories()), (QStringList { u"octo/r"_s, u"acme/tools"_s }));
        QCOMPARE(slugs(model.recentRepositories()), (QStringList { u"octo/old"_s, u"octo/r"_s, u"acme/tools"_s }));

        // Choosing a repository starts the read of its issues by itself, so the test only waits
        // for the feed to go idle.
        model.selectRepository(u"octo/r"_s);
        QTRY_VERIFY(!feed->isBusy());
        QCOMPARE(model.repositoryLabel(), u"r"_s);
        QCOMPARE(model.content(), u"rows"_s);
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.kindLabel(), u"Issues  2"_s);
        QCOMPARE(model.kindItems().at(0).toMap().value(u"text"_s).toString(), u"Issues  2"_s);
        // Only the kind being listed has a number here; pull requests have not been read and show
        // none.
        QCOMPARE(model.kindItems().at(1).toMap().value(u"text"_s).toString(), u"Pull requests"_s);
        // Index 1 is octo/r, the second recent repository and the chosen one.
        QVERIFY(model.recentRepositories().at(1).toMap().value(u"checked"_s).toBool());

        QVariantMap issue = model.rowEntry(u"octo/r#42"_s);
        // Three labels become the first one and a count of the rest, "design +2"; the age runs
        // from 11:00 to the clock's 12:00.
        QCOMPARE(issue.value(u"meta"_s).toString(), u"#42  \u00B7  design +2  \u00B7  1h"_s);
        QCOMPARE(issue.value(u"labelsLine"_s).toString(), u"design  \u00B7  ux  \u00B7  p1"_s);
        // The body's first line repeats the title and goes; the hash is shortened.
        QCOMPARE(issue.value(u"prose"_s).value<AttributedText>().text(), u"Steps in 0123456."_s);
        // The listing reports two comments, but the discussion stays "none" until loadDetail has
        // fetched them.
        QCOMPARE(issue.value(u"discussion"_s).toString(), u"none"_s);
        QCOMPARE(model.rowEntry(u"octo/r#7"_s).value(u"labelsLine"_s).toString(), QString());

        // The comments arrive in the expanded row's entry without a model reset.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        model.loadDetail(u"octo/r#42"_s);
        QTRY_VERIFY(!feed->isBusy());
        // The map read earlier is a copy, so the entry has to be fetched again to see the
        // comments.
        issue = model.rowEntry(u"octo/r#42"_s);
        QCOMPARE(issue.value(u"discussion"_s).toString(), u"thread"_s);
        QCOMPARE(issue.value(u"comments"_s).toList().size(), 2);
        QCOMPARE(issue.value(u"comments"_s).toList().last().value<TodoDockComment>().author, u"@bob"_s);
        QCOMPARE(resets.size(), 0);

        // Under the notes lens nothing is listed and no kind counts.
        model.setLens(u"notes"_s);
        QCOMPARE(model.rowCount(), 0);
        QCOMPARE(model.kindLabel(), u"Issues"_s);
        QCOMPARE(model.kindItems().at(0).toMap().value(u"text"_s).toString(), u"Issues"_s);
        // Back to the GitHub lens, because the row count after closing depends on rows being
        // listed.
        model.setLens(u"github"_s);

        // Links open only on the web; copy puts the address on the clipboard.
        QList<QUrl> opened;
        QStringList copied;
        // The opener and copier only record their calls, so the test starts no browser and needs
        // no clipboard.
        model.setOpener([&](const QUrl &url) { opened.append(url); });
        model.setCopier([&](const QString &text) { copied.append(text); });
        QVERIFY(model.openOnGitHub(u"octo/r#42"_s));
        // The address is under o/r although the row belongs to octo/r: the link comes from the
        // issue's html_url and is not put together from the slug.
        QCOMPARE(opened, (QList<QUrl> { QUrl(u"https://github.com/o/r/issues/42"_s) }));
        // An id that is not listed opens nothing and returns false.
        QVERIFY(!model.openOnGitHub(u"octo/r#999"_s));
        model.copyLink(u"octo/r#7"_s);
        QCOMPARE(copied, (QStringList { u"https://github.com/o/r/issues/7"_s }));

        // Closing takes the row out at once and reaches GitHub.
        model.closeIssue(u"octo/r#7"_s);
        QCOMPARE(model.rowCount(), 1);
        QTRY_VERIFY(!feed->isBusy());
        bool patched = false;
        // The server has recorded the reads as well, so the PATCH is searched for among all
        // requests.
        for (const auto &request : m_server.requests())
            patched = patched || (request.method == "PATCH" && request.path == u"/repos/octo/r/issues/7"_s);
        QVERIFY(patched);
        // The count is checked again once the request has ended: the answer does not bring the row
        // back.
        QCOMPARE(model.rowCount(), 1);

        // Another owner's repository shows whole; a failed read shows its problem without the empty text.
        m_server.on("GET", u"/repos/acme/tools/issues"_s).reply(FakeHttpResponse::json("{}", 500));
        model.selectRepository(u"acme/tools"_s);
        // Checked before waiting, so the label follows the choice at once and does not depend on
        // the read, which is about to fail.
        QCOMPARE(model.repositoryLabel(), u"acme/tools"_s);
        QTRY_VERIFY(!feed->isBusy());
        QCOMPARE(model.content(), u"problem"_s);
        QVERIFY(!model.problem().isEmpty());
    }
};

// Runs on a QCoreApplication, which is enough for models and colours. Anything that needs a window
// or the clipboard would need another main.
QTEST_GUILESS_MAIN(TodoDockGitHubTest)
#include "tododockgithubtest.moc"
