// The GitHub tools run through the real dispatcher against a local fake API, with a fixed
// repository on screen and the token in the test session's keyring.
#include "integrations/github/GitHubTools.h"

#include "account/KeychainStore.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/Endpoints.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "integrations/github/GitHubToolLogic.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"
#include "support/TestSessionGuard.h"

#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

/// A conversation of one request; records the progress labels.
class RecordingScope final : public ToolCallScope {
public:
    // Grows by one for each showProgress call; the table test expects exactly one label per tool
    // call, failed calls included.
    QStringList labels;
    // Identifies the request to the tools. The repository on screen is looked up once per id, so a
    // test assigns a new id to begin another request.
    QUuid request = QUuid::createUuid();
    QObject owner;
    ReviewFlows flows;
    ReviewFlows::TurnGuards guards;
    QStringList documents;

    void showProgress(const QString &label) override { labels.append(label); }
    ReviewFlows::TurnGuards &turnGuards() override { return guards; }
    ReviewFlows &reviewCards() override { return flows; }
    // Finishes at once with a default outcome, so nothing waits for a user.
    QCoro::Task<EmailReviewOutcome> requestEmailReview(EmailDraft) override { co_return EmailReviewOutcome {}; }
    // Unlike the other parts of this scope, the ledger is the shared one and outlives the test.
    ActionLedger &ledger() override { return ActionLedger::shared(); }
    void addVaultToolCitations(const QList<VaultCitation> &) override { }
    const QStringList &conversationDocumentIDs() const override { return documents; }
    std::optional<QUuid> requestID() const override { return request; }
    ConversationToolUse marksSoFar() const override { return {}; }
    QObject *scopeOwner() override { return &owner; }
};

// Handed to the tools as their clock. The "since" dates in the expected requests are counted back
// from this day.
const QDateTime fixedNow(QDate(2025, 5, 20), QTime(15, 0), Qt::UTC);

} // namespace

// Registers the tools once, then sends each call through the dispatcher to a local server that
// answers from routes set by the test. Tests check both the text returned and the requests
// received. The server, the token, the lookup count and the repository on screen are shared by all
// tests.
class GitHubToolsTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;

private:
    FakeHttpServer m_server;
    // Held by pointer because the server's address is known only after it has started. Declared
    // after the server, so the override is destroyed first.
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    ToolDispatcher m_dispatcher;
    TurnToolServices m_services;
    // Counts calls of the focusedRepository port; init sets it back to 0, so each row starts
    // afresh.
    int m_lookups = 0;
    // What the port answers; no value means that no repository is open. Init does not reset it, so
    // a test that changes it must put it back.
    std::optional<QString> m_onScreen = u"screen/repo"_s;

    // Waits for the dispatcher's task to finish, running the event loop meanwhile, so callers can
    // treat the call as synchronous. The scope is passed by reference and lives in the caller
    // throughout.
    DispatchedTool run(const QString &name, const QString &input, RecordingScope &scope)
    {
        return QCoro::waitFor(m_dispatcher.dispatch(ToolCallRequest { u"call-1"_s, name, input }, scope));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A keyring of this program's own: tests beside it empty the shared test keyring.
        const QString keyringFailure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(keyringFailure.isEmpty(), qPrintable(keyringFailure));
        // Must come before the first KeychainStore call, which init makes, so that the token goes
        // into this keyring.
        m_keyring.useForThisProcess();
        QVERIFY(m_server.start());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubAPI, m_server.baseUrl());
        GitHubTools::Ports ports;
        // The lambda captures this test object, whose members it reads on each lookup, so a change
        // to m_onScreen takes effect without registering again.
        ports.focusedRepository = [this]() -> QCoro::Task<std::optional<QString>> {
            ++m_lookups;
            std::optional<QString> answer = m_onScreen;
            co_return answer;
        };
        ports.now = [] { return fixedNow; };
        GitHubTools::registerInto(m_dispatcher, m_services, ports);
    }
    // Runs before each test and each data row. Saving the token again matters because some tests
    // delete it, and clearing routes and requests keeps one row's traffic out of the next.
    void init()
    {
        KeychainStore::saveString(u"ghp_tools"_s, KeychainStore::githubTokenItem);
        m_server.clearRoutes();
        m_server.clearRequests();
        m_lookups = 0;
    }
    void cleanupTestCase()
    {
        if (TestSessionGuard::secretsArePrivate())
            KeychainStore::deleteItem(KeychainStore::githubTokenItem);
    }

    void callsReadTheirInputsAndAskGitHub_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("path"); // the route answered
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QByteArray>("target"); // the request sent; empty: none
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("activity"); // empty: none (an error)

        // Carries "repository_url" because search results get their slug from the record, which is
        // how "o/r#7" comes to be printed.
        const QByteArray pr = "{\"number\":7,\"title\":\"Fix\",\"html_url\":\"https://github.com/o/r/pull/7\","
                              "\"user\":{\"login\":\"dev\"},\"repository_url\":\"https://api.github.com/repos/o/r\"}";
        // "reviewer" is accepted as another word for review-requested, and a missing state becomes
        // open. The target is compared in its encoded form: %3A is a colon, %40 an at sign and %20
        // a space.
        QTest::newRow("search without a repository")
            << u"list_pull_requests"_s << u"{\"involvement\":\"reviewer\"}"_s << u"/search/issues"_s
            << "{\"items\":[" + pr + "]}" << "/search/issues?q=is%3Apr%20review-requested%3A%40me%20state%3Aopen&per_page=100"_ba
            << u"- o/r#7: Fix \u2014 open, by @dev"_s << u"Found 1 pull request"_s;
        // With a repository and involvement "all" no person has to be matched, so the repository's
        // own list is asked and not the search.
        QTest::newRow("repository list with all")
            << u"list_pull_requests"_s << u"{\"involvement\":\"all\",\"repo\":\"o/r\",\"state\":\"closed\"}"_s
            << u"/repos/o/r/pulls"_s << "[]"_ba << "/repos/o/r/pulls?state=closed&sort=updated&direction=desc&per_page=100"_ba
            << u"No open pull requests in o/r."_s << u"Checked your pull requests"_s;
        // A missing involvement means authored. That needs the search even though a repository is
        // given, which then becomes a term of the query.
        QTest::newRow("repository search with authored")
            << u"list_pull_requests"_s << u"{\"repo\":\"o/r\"}"_s << u"/search/issues"_s << "{\"items\":[]}"_ba
            << "/search/issues?q=is%3Apr%20author%3A%40me%20state%3Aopen%20repo%3Ao%2Fr&per_page=100"_ba
            << u"No open pull requests authored by you."_s << u"Checked your pull requests"_s;
        // "#17" is read as 17, and the repository comes from the screen. The reply gives no checks
        // or reviews, and the text says so instead of failing.
        QTest::newRow("detail of the repository on screen")
            << u"get_pull_request"_s << u"{\"number\":\"#17\"}"_s << u"/repos/screen/repo/pulls/17"_s
            << "{\"number\":17,\"title\":\"T\",\"html_url\":\"u\"}"_ba << "/repos/screen/repo/pulls/17"_ba
            << u"screen/repo#17: T\nState: open\nChecks: none reported\nReviews: none yet\nURL: u"_s
            << u"Read screen/repo#17"_s;
        // Refused while the input is read, before any request; the empty target makes the test
        // insist on that.
        QTest::newRow("number zero") << u"get_pull_request"_s << u"{\"number\":0}"_s << QString() << QByteArray()
                                     << QByteArray() << u"'number' must be a positive pull request number."_s
                                     << QString();
        // A word that cannot be read as a number is reported as a missing field, while 0 gets a
        // message about its range.
        QTest::newRow("number a word")
            << u"list_pull_request_comments"_s << u"{\"number\":\"seventeen\"}"_s << QString() << QByteArray()
            << QByteArray() << u"Missing required field 'number' (the pull request number)."_s << QString();
        QTest::newRow("unreadable repository")
            << u"get_pull_request"_s << u"{\"repo\":\"word\",\"number\":1}"_s << QString() << QByteArray() << QByteArray()
            << u"Could not read repo \"word\". Use the form \"owner/name\"."_s << QString();
        QTest::newRow("no comments")
            << u"list_pull_request_comments"_s << u"{\"repo\":\"o/r\",\"number\":3,\"limit\":0}"_s
            << u"/repos/o/r/pulls/3/comments"_s << "[]"_ba << "/repos/o/r/pulls/3/comments?per_page=100"_ba
            << u"No comments on this pull request yet."_s << u"Checked o/r#3 for comments"_s;
        // Both inputs are capped: 365 days become 90, which leads from 20 May back to 19 February,
        // and a limit of 50 becomes 20 per page.
        QTest::newRow("commits look back 90 days at most")
            << u"list_recent_commits"_s << u"{\"days\":365,\"limit\":50}"_s << u"/repos/screen/repo/commits"_s
            << "[{\"sha\":\"0123456789\",\"commit\":{\"message\":\"Ship\"}}]"_ba
            << "/repos/screen/repo/commits?since=2025-02-19T00%3A00%3A00Z&per_page=20"_ba
            << u"Commits to screen/repo in the last 90 days, newest first:\n- 0123456 Ship"_s
            << u"Read 1 commit in screen/repo"_s;
        // Zero days falls back to the default of 14, giving 6 May, and the branch name loses its
        // spaces before it is sent as "sha".
        QTest::newRow("commits with a branch and no days")
            << u"list_recent_commits"_s << u"{\"repo\":\"o/r\",\"branch\":\" dev \",\"days\":0}"_s
            << u"/repos/o/r/commits"_s << "[]"_ba << "/repos/o/r/commits?since=2025-05-06T00%3A00%3A00Z&per_page=20&sha=dev"_ba
            << u"No commits to o/r on dev in the last 14 days."_s << u"Checked o/r for recent commits"_s;
    }
    void callsReadTheirInputsAndAskGitHub()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, path);
        QFETCH(QByteArray, reply);
        QFETCH(QByteArray, target);
        QFETCH(QString, activity);
        if (!path.isEmpty())
            m_server.on("GET", path).reply(FakeHttpResponse::json(reply));
        // Comments are gathered from the pull request's and the issue's addresses. This second
        // route serves the "no comments" row; the others do not ask for it.
        m_server.on("GET", u"/repos/o/r/issues/3/comments"_s).reply(FakeHttpResponse::json("[]"));
        RecordingScope scope;
        const DispatchedTool done = run(tool, input, scope);
        QTEST(done.result.content, "content");
        // An empty activity in the table marks a row that must end in an error, so the two always
        // have to agree.
        QCOMPARE(done.result.isError, activity.isEmpty());
        QCOMPARE(done.activity.value_or(QString()), activity);
        // Set for failed calls too, so a later turn knows that GitHub was already in use.
        QVERIFY(done.marks.githubToolsUsedThisConversation);
        QCOMPARE(scope.labels.size(), 1);
        // One call may send several requests in an order the test does not fix, so the target is
        // searched for among all of them.
        bool sent = false;
        for (const RecordedRequest &request : m_server.requests())
            sent = sent || request.target == target;
        QVERIFY2(target.isEmpty() ? m_server.requests().isEmpty() : sent, m_server.lastRequest().target.constData());
        // Only the tools that may fall back to the screen look it up.
        QCOMPARE(m_lookups, tool == u"list_pull_requests" ? 0 : 1);
    }

    void theScreenIsLookedUpOncePerRequest()
    {
        m_server.on("GET", u"/repos/screen/repo/commits"_s).reply(FakeHttpResponse::json("[]"));
        RecordingScope scope;
        run(u"list_recent_commits"_s, u"{}"_s, scope);
        run(u"list_recent_commits"_s, u"{}"_s, scope);
        // The second call has the same request id and reuses the first answer, so the port ran
        // only once.
        QCOMPARE(m_lookups, 1);
        scope.request = QUuid::createUuid();
        // With a new id the port is asked again and now has no answer; the old repository must not
        // be carried over, and the call reports a missing field.
        m_onScreen.reset();
        const DispatchedTool none = run(u"list_recent_commits"_s, u"{}"_s, scope);
        QCOMPARE(m_lookups, 2);
        QCOMPARE(none.result.content, u"Missing required field 'repo'. Pass it as \"owner/name\"."_s);
        // Later tests expect this repository on screen, and init leaves the member alone.
        m_onScreen = u"screen/repo"_s;
    }

    void failuresOfGitHubReachTheModel()
    {
        RecordingScope scope;
        // Removes the token that init saved. The call then fails with a sentence the model can
        // pass on, pointing to the settings.
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        const DispatchedTool missing = run(u"list_pull_requests"_s, u"{}"_s, scope);
        QVERIFY(missing.result.isError);
        QCOMPARE(missing.result.content, u"Connect GitHub in Settings \u203A Integrations to open pull requests."_s);
        QVERIFY(missing.marks.githubToolsUsedThisConversation);
        KeychainStore::saveString(u"ghp_tools"_s, KeychainStore::githubTokenItem);
        // An answer of 401 becomes advice to reconnect, different from the text for having no
        // token at all.
        m_server.on("GET", u"/search/issues"_s).reply(FakeHttpResponse::json("{}", 401));
        QCOMPARE(run(u"list_pull_requests"_s, u"{}"_s, scope).result.content,
            u"GitHub rejected the token. Reconnect GitHub in Settings \u203A Integrations."_s);
        // Valid JSON, but an array: the input must be an object, and the same message covers both
        // cases.
        const DispatchedTool notJson = run(u"list_pull_requests"_s, u"[1]"_s, scope);
        QCOMPARE(notJson.result.content, u"The tool input was not valid JSON. Retry with a well-formed input object."_s);
        // Of the three calls only the one answered with 401 reached the server; the other two
        // ended before sending.
        QCOMPARE(m_server.requests().size(), 1);
    }

    void theCatalogNeedsATokenAndAGitHubRequest()
    {
        // The registration in initTestCase added the service. An empty list would give null here,
        // which the next line reports.
        TurnToolService *service = m_services.services.value(0);
        QVERIFY(service);
        ToolTurnFacts facts;
        facts.toolsAllowed = true;
        facts.query = u"any PRs waiting on me?"_s;
        const auto catalog = service->catalog(facts);
        QVERIFY(catalog);
        QCOMPARE(catalog->name, u"github"_s);
        QCOMPARE(catalog->priority, 2);
        QCOMPARE(catalog->specs, GitHubToolLogic::toolSpecs());
        // A question unrelated to GitHub gets no catalog, even with a token stored.
        facts.query = u"what is the weather"_s;
        QVERIFY(!service->catalog(facts));
        // Earlier use in the conversation keeps the tools on offer whatever the new words are, so
        // a follow-up need not mention GitHub again.
        facts.usedThisConversation.githubToolsUsedThisConversation = true;
        QVERIFY(service->catalog(facts));
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        // The missing token outweighs the earlier use, which is still set.
        QVERIFY(!service->catalog(facts));

        // The section is chosen by the names passed in: a single GitHub tool is enough, while
        // another service's tool alone gives none. The token is already gone at this point and
        // does not matter here.
        const auto section = QCoro::waitFor(service->promptSection(facts, { u"get_pull_request"_s }));
        QVERIFY(section);
        QVERIFY(section->contains(u"Repository open on screen: screen/repo."_s));
        QVERIFY(!QCoro::waitFor(service->promptSection(facts, { u"search_vault"_s })));
        // As the turn's planner calls it: with the attached catalogs' names.
        QVERIFY(QCoro::waitFor(service->promptSection(facts, { u"vault"_s, u"github"_s })));
    }
};

QTEST_GUILESS_MAIN(GitHubToolsTest)
#include "githubtoolstest.moc"
