// The "/pr" flow end to end: real checkouts in a temporary folder whose origin is served over git's HTTP
// protocol, the GitHub API and the model's provider on a local fake server, and the ledger on a sealed file.
// test-env: display
// test-timeout: 240
#include "integrations/github/pr/PullRequestFlow.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/KeychainStore.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "integrations/git/FrontmostRepository.h"
#include "integrations/git/GitService.h"
#include "platform/x11/X11ScreenPlatform.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"
#include "support/GitFixture.h"
#include "support/GitHttpServer.h"
#include "support/TestSessionGuard.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtGui/QGuiApplication>
#include <QtGui/QWindow>
#include <QtTest/QTest>

#include <openssl/rand.h>

using namespace Qt::StringLiterals;

namespace {

const QString gitToken = u"ghp_flow-token"_s;
const QDateTime fixedNow = QDateTime(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);

AtRestKey flowTestKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

QByteArray modelAnswer(const QString &json)
{
    const QJsonObject message { { u"content"_s, json } };
    const QJsonObject choice { { u"message"_s, message } };
    return QJsonDocument(QJsonObject { { u"choices"_s, QJsonArray { choice } } }).toJson(QJsonDocument::Compact);
}

} // namespace

class PullRequestFlowTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;

    std::unique_ptr<GitFixture> fx;
    std::unique_ptr<GitHttpServer> git;
    FakeHttpServer api;
    std::unique_ptr<Endpoints::ScopedOverride> apiOverride;
    std::unique_ptr<Endpoints::ScopedOverride> webOverride;
    std::unique_ptr<Endpoints::ScopedOverride> modelOverride;
    QTemporaryDir ledgerDir;
    AtRestKey key = flowTestKey();
    ManualClock clock { {}, fixedNow };
    std::unique_ptr<ActionLedger> ledger;
    int counter = 0;

    struct Checkout {
        QString repo;
        QString remote;
        QString name;
    };

    Checkout checkout()
    {
        const QString name = u"app"_s + QString::number(++counter);
        const QString remote = fx->makeBareRemote(u"owner/"_s + name);
        const QString repo = fx->cloneRemote(remote, fx->root() + u"/work/"_s + name);
        fx->git({ u"remote"_s, u"set-url"_s, u"origin"_s, git->baseUrl().toString() + u"/owner/"_s + name + u".git"_s },
            repo);
        return { repo, remote, name };
    }

    PullRequestFlow::Dependencies dependencies(std::optional<QString> frontmost = std::nullopt)
    {
        PullRequestFlow::Dependencies deps;
        deps.settings = &Settings::shared();
        deps.ledger = ledger.get();
        deps.now = [] { return fixedNow; };
        deps.resolveRepository = [frontmost](std::optional<qint32>, std::optional<QString>) { return frontmost; };
        return deps;
    }

    void answerModel(const QString &json)
    {
        api.on("POST", u"/chat/completions"_s).reply(FakeHttpResponse::json(modelAnswer(json)));
    }

    static bool settle(PullRequestFlow &flow)
    {
        return QTest::qWaitFor(
            [&] {
                return !flow.isRunning() && flow.prFlow() && flow.prFlow()->kind != PRFlowState::Kind::preparing
                    && flow.prFlow()->kind != PRFlowState::Kind::submitting;
            },
            60000);
    }

    QString branchOf(const QString &repo) const
    {
        return fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo).value_or(QString());
    }

    QList<RecordedRequest> requestsTo(const QByteArray &method, const QString &path) const
    {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : api.requests()) {
            if (request.method == method && request.path == path)
                found.append(request);
        }
        return found;
    }

    static QCoro::Task<PullRequestFlow::RemoteRows> rowsOf(QList<RepoSummary> repos)
    {
        PullRequestFlow::RemoteRows rows;
        for (const RepoSummary &repo : repos)
            rows.first.append(RepoRow { repo, std::nullopt });
        co_return rows;
    }

    static QCoro::Task<std::pair<std::optional<QString>, QString>> cloneInto(
        QString destination, RepoSummary repo, std::optional<QString> token)
    {
        auto work = [destination, repo, token]() -> std::pair<std::optional<QString>, QString> {
            try {
                return { GitService::clone(repo.owner, repo.name, destination, token), QString() };
            } catch (const std::exception &error) {
                return { std::nullopt, QString::fromUtf8(error.what()) };
            }
        };
        const auto outcome = co_await GitService::offMainThread(work);
        co_return outcome;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A keyring of this program's own: tests beside it empty the shared test keyring.
        const QString keyringFailure = m_keyring.start(KeyringTesting::PrivateKeyring::Mode::keyring);
        QVERIFY2(keyringFailure.isEmpty(), qPrintable(keyringFailure));
        m_keyring.useForThisProcess();
        fx = std::make_unique<GitFixture>();
        QVERIFY(fx->isValid());
        git = std::make_unique<GitHttpServer>(fx->root() + u"/remotes"_s, gitToken);
        QVERIFY(git->startServing());
        QVERIFY(api.start());
        apiOverride = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubAPI, api.baseUrl());
        webOverride = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::githubWeb, git->baseUrl());
        modelOverride = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::deepseek, api.baseUrl());
        for (const QLatin1String item : { KeychainStore::anthropicAPIKeyItem, KeychainStore::openAIAPIKeyItem,
                 KeychainStore::geminiAPIKeyItem, KeychainStore::perplexityAPIKeyItem,
                 KeychainStore::openRouterAPIKeyItem })
            KeychainStore::deleteItem(item);
        KeychainStore::saveString(u"sk-deepseek-test"_s, KeychainStore::deepseekAPIKeyItem);
    }
    void init()
    {
        KeychainStore::saveString(gitToken, KeychainStore::githubTokenItem);
        api.clearRoutes();
        api.clearRequests();
        api.onRegex("GET", QRegularExpression(u"/repos/owner/[^/]+/pulls"_s)).reply(FakeHttpResponse::json("[]"));
        api.onRegex("GET", QRegularExpression(u"/repos/owner/[^/]+"_s))
            .reply(FakeHttpResponse::json("{\"default_branch\":\"main\"}"));
        const AtRestKey k = key;
        ledger = std::make_unique<ActionLedger>(
            ActionLedger::sealedFile(
                ledgerDir.filePath(u"ledger-%1.enc"_s.arg(counter)),
                [k](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, k); },
                [k](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, k); }),
            clock);
    }
    void cleanupTestCase()
    {
        if (TestSessionGuard::secretsArePrivate()) {
            KeychainStore::deleteItem(KeychainStore::githubTokenItem);
            KeychainStore::deleteItem(KeychainStore::deepseekAPIKeyItem);
        }
    }

    // ---- preparing ----

    void modeFollowsTheCheckout_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("canPushToBase");
        QTest::newRow("changes on base") << u"dirty-main"_s << int(PRMode::Kind::pullRequest)
                                         << u"quorvel/fix-saving"_s << true;
        // The user's own branch is published under its own name, capitals and all.
        QTest::newRow("commits ahead only") << u"ahead"_s << int(PRMode::Kind::pullRequest) << u"Feature/Login"_s
                                            << false;
        QTest::newRow("nothing to publish") << u"clean"_s << int(PRMode::Kind::issue) << QString() << false;
        QTest::newRow("open pull request for the branch")
            << u"open-pr"_s << int(PRMode::Kind::updatePullRequest) << u"Feature/Login"_s << false;
        QTest::newRow("detached with changes") << u"detached"_s << int(PRMode::Kind::pullRequest)
                                               << u"quorvel/fix-saving"_s << false;
    }
    void modeFollowsTheCheckout()
    {
        QFETCH(QString, setup);
        const Checkout c = checkout();
        if (setup == u"dirty-main" || setup == u"detached")
            QVERIFY(GitFixture::writeFile(c.repo + u"/save.cpp"_s, "throw Error();\n"));
        if (setup == u"detached")
            fx->git({ u"checkout"_s, u"--detach"_s }, c.repo);
        if (setup == u"ahead" || setup == u"open-pr") {
            fx->git({ u"checkout"_s, u"-b"_s, u"Feature/Login"_s }, c.repo);
            QVERIFY(fx->commitFile(c.repo, u"login.cpp"_s, "a", u"One"_s));
            QVERIFY(fx->commitFile(c.repo, u"LoginView.qml"_s, "b", u"Two"_s));
        }
        if (setup == u"open-pr") {
            api.on("GET", u"/repos/owner/"_s + c.name + u"/pulls"_s)
                .reply(FakeHttpResponse::json(
                    "[{\"number\":12,\"title\":\"Login\",\"html_url\":\"https://github.com/owner/x/pull/12\"}]"));
        }
        answerModel(u"Sure:\n{\"branch\":\"Fix saving\",\"title\":\"Fix saving\",\"body\":\"b\",\"tests\":[]}"_s);

        PullRequestFlow flow(dependencies());
        QSignalSpy spy(&flow, &PullRequestFlow::prFlowChanged);
        flow.startPullRequestCommand(u"key sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123 leaked"_s);
        // No frontmost repository: the card asks for a folder.
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::noRepo);
        QCOMPARE(flow.prFlow()->message, PRFlowText::noRepoMessage());

        flow.startPullRequestFlow(c.repo + u"/"_s);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::review);
        const PRContext context = *flow.prFlow()->context();
        QFETCH(int, mode);
        QCOMPARE(int(context.mode.kind), mode);
        QTEST(context.draft.branch, "branch");
        QTEST(context.canPushToBase, "canPushToBase");
        QCOMPARE(context.owner, u"owner"_s);
        QCOMPARE(context.name, c.name);
        QCOMPARE(context.baseBranch, u"main"_s);
        QCOMPARE(context.canOpenPR, setup != u"clean");
        QCOMPARE(context.diff.isEmpty(), setup == u"clean");
        if (setup == u"ahead")
            QCOMPARE(context.changedFiles, (QStringList { u"LoginView.qml"_s, u"login.cpp"_s }));
        if (setup == u"detached")
            QCOMPARE(context.currentBranch, u"HEAD"_s);
        // The drafted checks come from the diff when the model sent none (none for an issue).
        QCOMPARE(context.draft.tests.isEmpty(), setup == u"clean");

        // The prompt went to the model with the description masked; the lookup ran only for a named branch.
        const QList<RecordedRequest> prompts = requestsTo("POST", u"/chat/completions"_s);
        QCOMPARE(prompts.size(), 1);
        QVERIFY(!prompts.first().body.contains("abcdefghijklmnopqrstuvwxyz"));
        QVERIFY(prompts.first().body.contains("REDACTED_ANTHROPIC_KEY"));
        const bool looksUp = setup == u"ahead" || setup == u"open-pr";
        QCOMPARE(requestsTo("GET", u"/repos/owner/"_s + c.name + u"/pulls"_s).isEmpty(), !looksUp);
    }

    void commandStartsOnTheRepositoryUsedLast()
    {
        // Without a window to read, the command falls back to the checkout used last.
        const Checkout c = checkout();
        FrontmostRepository::remember(Settings::shared(), c.repo, std::nullopt);
        answerModel(u"{\"title\":\"T\"}"_s);
        PullRequestFlow::Dependencies deps = dependencies();
        deps.resolveRepository = {};
        deps.lastTargetApp = [] { return std::optional<std::pair<qint32, QString>>({ 999999, u"editor"_s }); };
        PullRequestFlow flow(std::move(deps));
        flow.startPullRequestCommand(QString());
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::preparing);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::review);
        QCOMPARE(flow.prFlow()->context()->name, c.name);
    }

    void commandStartsOnTheCheckoutOfTheFrontmostWindow()
    {
        if (QGuiApplication::platformName() != "xcb"_L1)
            QSKIP("No X display (run under scripts/with-test-session).");
        // A window of this process titled with a file of the checkout, as an editor's would be.
        const Checkout c = checkout();
        QVERIFY(GitFixture::writeFile(c.repo + u"/save.cpp"_s, "throw Error();\n"));
        // The checkout used last is another one: the window's title wins over it.
        FrontmostRepository::remember(Settings::shared(), checkout().repo, std::nullopt);
        static X11ScreenPlatform platform;
        const qint32 pid = platform.ownPid();
        QWindow window;
        window.setTitle(u"save.cpp \u2014 "_s + c.repo + u" - Editor"_s);
        window.resize(300, 200);
        window.show();
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                const auto windows = platform.windowList();
                return windows && std::any_of(windows->cbegin(), windows->cend(), [&](const ScreenWindow &w) {
                    return w.ownerPid == pid && w.title == window.title();
                });
            }(),
            10000);
        answerModel(u"{\"title\":\"Fix saving\"}"_s);
        PullRequestFlow::Dependencies deps = dependencies();
        deps.lastTargetApp = [pid] { return std::optional<std::pair<qint32, QString>>({ pid, u"editor"_s }); };
        deps.resolveRepository = [](std::optional<qint32> app, std::optional<QString> identifier) {
            return FrontmostRepository::resolve(&platform, app, identifier, Settings::shared());
        };
        PullRequestFlow flow(std::move(deps));
        flow.startPullRequestCommand(u"fix saving"_s);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::review);
        QCOMPARE(flow.prFlow()->context()->name, c.name);
        QCOMPARE(flow.prFlow()->context()->changedFiles.size(), 1);
    }

    void failuresWhilePreparing()
    {
        PullRequestFlow flow(dependencies());
        // Outside any repository.
        QTemporaryDir plain;
        flow.startPullRequestFlow(plain.path());
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::failed);
        QCOMPARE(flow.prFlow()->message, u"That folder isn't inside a Git repository."_s);
        QVERIFY(!flow.prFlow()->context());

        // The model call fails: no retry either.
        const Checkout c = checkout();
        QVERIFY(GitFixture::writeFile(c.repo + u"/x.txt"_s, "x"));
        api.on("POST", u"/chat/completions"_s).reply(FakeHttpResponse::json("{\"error\":{\"message\":\"down\"}}", 500));
        flow.startPullRequestFlow(c.repo);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::failed);
        QVERIFY(!flow.prFlow()->message.isEmpty());
        QVERIFY(!flow.prFlow()->context());

        // Without a token the command asks for one and starts nothing, keeping the description.
        KeychainStore::deleteItem(KeychainStore::githubTokenItem);
        api.clearRequests();
        flow.startPullRequestCommand(u"later"_s);
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::needsToken);
        QCOMPARE(flow.pendingPRDescription(), u"later"_s);
        QVERIFY(!flow.isRunning());
    }

    void dismissWhileDraftingLeavesNoReview()
    {
        const Checkout c = checkout();
        QVERIFY(GitFixture::writeFile(c.repo + u"/x.txt"_s, "x"));
        api.on("POST", u"/chat/completions"_s).reply(FakeHttpResponse::json(modelAnswer(u"{}"_s)).withStallAfterChunks(0));
        PullRequestFlow flow(dependencies());
        flow.startPullRequestFlow(c.repo);
        QVERIFY(api.waitForStalled(1, std::chrono::seconds(30)));
        flow.dismissPullRequestFlow();
        api.releaseStalled();
        QTest::qWait(200);
        QVERIFY(!flow.prFlow());
    }

    // ---- publishing ----

    void publishEachMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("issue") << int(PRMode::Kind::issue);
        QTest::newRow("pull request") << int(PRMode::Kind::pullRequest);
        QTest::newRow("pull request that already exists") << -1;
        QTest::newRow("update") << int(PRMode::Kind::updatePullRequest);
        QTest::newRow("direct push") << int(PRMode::Kind::pushToBase);
    }
    void publishEachMode()
    {
        QFETCH(int, mode);
        const bool alreadyExists = mode == -1;
        const PRMode::Kind kind = alreadyExists ? PRMode::Kind::pullRequest : PRMode::Kind(mode);
        const Checkout c = checkout();
        const QString slug = u"owner/"_s + c.name;
        if (kind == PRMode::Kind::updatePullRequest) {
            fx->git({ u"checkout"_s, u"-b"_s, u"topic"_s }, c.repo);
            api.on("GET", u"/repos/"_s + slug + u"/pulls"_s)
                .reply(FakeHttpResponse::json("[{\"number\":5,\"title\":\"T\",\"html_url\":\"https://github.com/o/x/pull/5\"}]"));
        }
        QVERIFY(GitFixture::writeFile(c.repo + u"/notes.txt"_s, "new\n"));
        answerModel(u"{\"title\":\"Draft\",\"body\":\"Body\"}"_s);
        api.on("POST", u"/repos/"_s + slug + u"/issues"_s)
            .reply(FakeHttpResponse::json("{\"html_url\":\"https://github.com/owner/x/issues/3\"}", 201));
        if (alreadyExists) {
            api.on("POST", u"/repos/"_s + slug + u"/pulls"_s)
                .reply(FakeHttpResponse::json(
                    "{\"message\":\"Validation Failed\",\"errors\":[{\"message\":\"A pull request already exists for owner:quorvel/ship-it.\"}]}",
                    422));
            api.on("GET", u"/repos/"_s + slug + u"/pulls"_s)
                .reply(FakeHttpResponse::json("[{\"number\":9,\"html_url\":\"https://github.com/owner/x/pull/9\"}]"));
        } else {
            api.on("POST", u"/repos/"_s + slug + u"/pulls"_s)
                .reply(FakeHttpResponse::json("{\"html_url\":\"https://github.com/owner/x/pull/7\"}", 201));
        }

        PullRequestFlow flow(dependencies());
        flow.startPullRequestFlow(c.repo);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::review);
        const PRContext context = *flow.prFlow()->context();
        const PRMode chosen = kind == PRMode::Kind::updatePullRequest ? context.mode : PRMode { kind, std::nullopt };
        const QString before = branchOf(c.repo);
        flow.publishPullRequest(u"Ship it"_s, u"  Body text \n"_s, u"Ship It"_s, chosen);
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::submitting);
        QCOMPARE(ledger->records().size(), 1);
        // While it runs the record says so: a quit now reads back as uncertain.
        QCOMPARE(ledger->records().first().state, ActionRecord::State::submitting);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::done);
        QCOMPARE(flow.prFlow()->mode.kind, kind);

        QString expectedLink;
        QString prefix;
        switch (kind) {
        case PRMode::Kind::issue: {
            expectedLink = u"https://github.com/owner/x/issues/3"_s;
            prefix = u"Issue"_s;
            const QJsonObject sent = requestsTo("POST", u"/repos/"_s + slug + u"/issues"_s).first().json().object();
            QCOMPARE(sent, (QJsonObject { { u"title"_s, u"Ship it"_s }, { u"body"_s, u"  Body text \n"_s } }));
            // Nothing was committed.
            QCOMPARE(fx->git({ u"status"_s, u"--porcelain"_s }, c.repo), std::optional<QString>(u"?? notes.txt"_s));
            break;
        }
        case PRMode::Kind::pullRequest: {
            expectedLink = alreadyExists ? u"https://github.com/owner/x/pull/9"_s : u"https://github.com/owner/x/pull/7"_s;
            prefix = u"Pull request"_s;
            const QJsonObject sent = requestsTo("POST", u"/repos/"_s + slug + u"/pulls"_s).first().json().object();
            QCOMPARE(sent.value(u"head"_s).toString(), u"quorvel/ship-it"_s);
            QCOMPARE(sent.value(u"base"_s).toString(), u"main"_s);
            QCOMPARE(sent.value(u"body"_s).toString(), u"  Body text \n"_s);
            // The commit message carries the trimmed body after a blank line.
            QCOMPARE(fx->git({ u"log"_s, u"-1"_s, u"--format=%B"_s, u"quorvel/ship-it"_s }, c.remote),
                std::optional<QString>(u"Ship it\n\nBody text"_s));
            if (alreadyExists) {
                const QList<RecordedRequest> lookups = requestsTo("GET", u"/repos/"_s + slug + u"/pulls"_s);
                QVERIFY(lookups.last().target.contains("head=owner%3Aquorvel%2Fship-it"));
            }
            break;
        }
        case PRMode::Kind::updatePullRequest:
            expectedLink = u"https://github.com/o/x/pull/5"_s;
            prefix = u"Update to pull request"_s;
            QVERIFY(requestsTo("POST", u"/repos/"_s + slug + u"/pulls"_s).isEmpty());
            QCOMPARE(fx->git({ u"log"_s, u"-1"_s, u"--format=%s"_s, u"topic"_s }, c.remote),
                std::optional<QString>(u"Ship it"_s));
            break;
        case PRMode::Kind::pushToBase: {
            const QString sha = fx->git({ u"rev-parse"_s, u"main"_s }, c.remote).value_or(QString());
            expectedLink = git->baseUrl().toString() + u"/"_s + slug + u"/commit/"_s + sha;
            prefix = u"Commit"_s;
            QCOMPARE(fx->git({ u"rev-parse"_s, u"HEAD"_s }, c.repo), std::optional<QString>(sha));
            break;
        }
        }
        QCOMPARE(flow.prFlow()->url.toString(), expectedLink);
        QCOMPARE(branchOf(c.repo), before);
        const ActionRecord record = ledger->records().first();
        QCOMPARE(ledger->records().size(), 1);
        QCOMPARE(record.service, ActionRecord::Service::github);
        QCOMPARE(record.title, prefix + u": Ship it"_s);
        QCOMPARE(record.detail, slug);
        QCOMPARE(record.state, ActionRecord::State::completed);
        QCOMPARE(record.link, std::optional<QUrl>(QUrl(expectedLink)));
    }

    void directPushRefusedOffBase()
    {
        const Checkout c = checkout();
        fx->git({ u"checkout"_s, u"-b"_s, u"side"_s }, c.repo);
        QVERIFY(GitFixture::writeFile(c.repo + u"/x.txt"_s, "x"));
        answerModel(u"{}"_s);
        PullRequestFlow flow(dependencies());
        flow.startPullRequestFlow(c.repo);
        QVERIFY(settle(flow));
        flow.publishPullRequest(u"T"_s, QString(), QString(), PRMode::pushToBase());
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::failed);
        QCOMPARE(flow.prFlow()->message,
            u"Direct publish is only available when /pr starts on main. No changes were made."_s);
        QVERIFY(!flow.prFlow()->context());
        QVERIFY(ledger->records().isEmpty());
        QVERIFY(!flow.prLedgerID());
        QVERIFY(!flow.isRunning());
    }

    void retryAfterAFailedPushKeepsOneRecord()
    {
        const Checkout c = checkout();
        QVERIFY(GitFixture::writeFile(c.repo + u"/x.txt"_s, "x"));
        answerModel(u"{\"title\":\"T\"}"_s);
        api.on("POST", u"/repos/owner/"_s + c.name + u"/pulls"_s)
            .reply(FakeHttpResponse::json("{\"html_url\":\"https://github.com/owner/x/pull/1\"}", 201));
        PullRequestFlow flow(dependencies());
        flow.startPullRequestFlow(c.repo);
        QVERIFY(settle(flow));

        // The push is refused: a retry is offered, the record fails, the checkout is back where it was.
        KeychainStore::saveString(u"ghp_wrong"_s, KeychainStore::githubTokenItem);
        flow.publishPullRequest(u"First"_s, QString(), u"topic"_s, PRMode::pullRequest());
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::failed);
        QVERIFY(flow.prFlow()->context());
        QCOMPARE(ledger->records().size(), 1);
        QCOMPARE(ledger->records().first().state, ActionRecord::State::failed);
        QCOMPARE(ledger->records().first().detail, flow.prFlow()->message);

        // Again: the same record is updated, not a second one added.
        PRContext retry = *flow.prFlow()->context();
        flow.publishPullRequest(u"Second"_s, retry.draft.body, u"topic"_s, retry.mode);
        QCOMPARE(ledger->records().size(), 1);
        QCOMPARE(ledger->records().first().state, ActionRecord::State::submitting);
        QCOMPARE(ledger->records().first().title, u"Pull request: Second"_s);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::failed);
        QCOMPARE(ledger->records().size(), 1);

        // History cleared meanwhile: the retry that succeeds records nothing, and the checkout returns.
        ledger->clearFinished();
        QVERIFY(ledger->records().isEmpty());
        KeychainStore::saveString(gitToken, KeychainStore::githubTokenItem);
        retry = *flow.prFlow()->context();
        flow.publishPullRequest(u"Third"_s, retry.draft.body, u"topic"_s, retry.mode);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::done);
        QVERIFY(ledger->records().isEmpty());
        QCOMPARE(branchOf(c.repo), u"main"_s);
        // The commit of the first attempt went out; the checkout is back on the branch it started on.
        QCOMPARE(fx->git({ u"log"_s, u"-1"_s, u"--format=%s"_s, u"quorvel/topic"_s }, c.remote),
            std::optional<QString>(u"First"_s));
        flow.dismissPullRequestFlow();
        QVERIFY(!flow.prLedgerID());
    }

    void dismissWhileSubmittingLeavesTheRecord()
    {
        const Checkout c = checkout();
        answerModel(u"{\"title\":\"Bug\"}"_s);
        api.on("POST", u"/repos/owner/"_s + c.name + u"/issues"_s)
            .reply(FakeHttpResponse::json("{\"html_url\":\"https://github.com/owner/x/issues/1\"}", 201).withStallAfterChunks(0));
        PullRequestFlow flow(dependencies());
        flow.startPullRequestFlow(c.repo);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->context()->mode.kind, PRMode::Kind::issue);
        flow.publishPullRequest(u"Bug"_s, QString(), QString(), PRMode::issue());
        QVERIFY(api.waitForStalled(1));
        flow.dismissPullRequestFlow();
        QVERIFY(!flow.prFlow());
        QVERIFY(!flow.prLedgerID());
        api.releaseStalled();
        QTest::qWait(200);
        QCOMPARE(ledger->records().size(), 1);
        QCOMPARE(ledger->records().first().state, ActionRecord::State::submitting);
        QVERIFY(!flow.prFlow());
    }

    // ---- the repository browser's rows ----

    void browserRowsDesignateTheCheckout()
    {
        const Checkout c = checkout();
        answerModel(u"{\"title\":\"T\"}"_s);
        int resets = 0;
        PullRequestFlow::Dependencies deps = dependencies();
        deps.resetFocusedRepo = [&resets] { ++resets; };
        PullRequestFlow flow(std::move(deps));
        RepoRow row;
        row.repo.owner = u"owner"_s;
        row.repo.name = c.name;
        // Without a checkout nothing happens.
        flow.useRepoRowForPR(row);
        flow.startPRFromRepoRow(row);
        QCOMPARE(resets, 0);
        QVERIFY(!flow.prFlow());

        row.localPath = c.repo;
        flow.useRepoRowForPR(row);
        QCOMPARE(resets, 1);
        QCOMPARE(FrontmostRepository::lastUsed(Settings::shared(), std::nullopt), std::optional<QString>(c.repo));
        QVERIFY(!flow.prFlow());

        flow.startPullRequestCommand(u"typed earlier"_s);
        flow.startPRFromRepoRow(row);
        QCOMPARE(flow.pendingPRDescription(), QString());
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::preparing);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::review);
        QCOMPARE(flow.prFlow()->context()->name, c.name);
    }

    // ---- the repository picker ----

    void pickerClonesThenPrepares()
    {
        const QString remote = fx->makeBareRemote(u"owner/cloned"_s);
        Q_UNUSED(remote);
        answerModel(u"{\"title\":\"T\"}"_s);
        PullRequestFlow::Dependencies deps = dependencies();
        RepoSummary summary;
        summary.owner = u"owner"_s;
        summary.name = u"cloned"_s;
        RepoSummary other = summary;
        other.name = u"elsewhere"_s;
        deps.loadRemoteRows = [summary, other] { return rowsOf({ summary, other }); };
        const QString destination = fx->root() + u"/clones/cloned"_s;
        deps.cloneRepository = [destination](RepoSummary repo, std::optional<QString> token) {
            return cloneInto(destination, std::move(repo), std::move(token));
        };
        PullRequestFlow flow(std::move(deps));
        flow.choosePullRequestRepository();
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::choosingRepo);
        QVERIFY(QTest::qWaitFor([&] { return !flow.prFlow()->picker.isLoading; }));
        QCOMPARE(flow.prFlow()->picker.browser.visible.size(), 2);
        flow.updatePullRequestRepoPicker(u"clon"_s);
        QCOMPARE(flow.prFlow()->picker.browser.visible.size(), 1);

        const RepoRow row = flow.prFlow()->picker.browser.visible.first();
        flow.pickPullRequestRepository(row);
        QCOMPARE(flow.prFlow()->picker.browser.cloningSlug, std::optional<QString>(u"owner/cloned"_s));
        QCOMPARE(flow.prFlow()->picker.browser.notice, std::optional<QString>(u"Cloning cloned…"_s));
        // A second pick while the clone runs does nothing.
        flow.pickPullRequestRepository(row);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::review);
        QCOMPARE(flow.prFlow()->context()->repoPath.toLocalFile(), destination);
        QCOMPARE(flow.prFlow()->context()->mode.kind, PRMode::Kind::issue);

        // Cancelling a picker opened from the review prepares that checkout again.
        flow.choosePullRequestRepository();
        QVERIFY(QTest::qWaitFor([&] { return !flow.prFlow()->picker.isLoading; }));
        QCOMPARE(flow.prFlow()->picker.returningTo, std::optional<QString>(destination));
        flow.cancelPullRequestRepoPicker();
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::preparing);
        QVERIFY(settle(flow));
        QCOMPARE(flow.prFlow()->kind, PRFlowState::Kind::review);

        // One opened with no context (from noRepo) closes the flow.
        flow.dismissPullRequestFlow();
        flow.choosePullRequestRepository();
        flow.cancelPullRequestRepoPicker();
        QVERIFY(!flow.prFlow());
    }
};

QTEST_MAIN(PullRequestFlowTest)
#include "pullrequestflowtest.moc"
