#include "integrations/git/RepoBrowser.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "integrations/git/FrontmostRepository.h"
#include "integrations/git/LocalCheckouts.h"
#include "integrations/git/PushStateCache.h"
#include "integrations/git/RepoBrowserLoading.h"
#include "support/GitFixture.h"
#include "support/GitHttpServer.h"

#include <QDir>
#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

RepoSummary summary(const QString &owner, const QString &name)
{
    RepoSummary r;
    r.owner = owner;
    r.name = name;
    r.defaultBranch = u"main"_s;
    return r;
}

/// GitHub as the browser sees it, scripted by the test.
class ScriptedGitHub final : public GitHubLink {
public:
    std::optional<QString> connectedToken;
    QList<RepoSummary> repositories;
    std::optional<QString> listError;
    QHash<QString, QList<RepoSummary>> searchResults;
    QStringList searches;
    QList<BranchSummary> branches;

    std::optional<QString> token() override { return connectedToken; }
    std::optional<QString> viewerLogin() override { return u"me"_s; }
    QCoro::Task<QList<RepoSummary>> listRepositories() override
    {
        if (listError)
            throw std::runtime_error(listError->toStdString());
        co_return repositories;
    }
    QCoro::Task<QList<RepoSummary>> searchRepositories(QString query) override
    {
        searches.append(query);
        co_return searchResults.value(query);
    }
    QCoro::Task<QList<BranchSummary>> listBranches(QString, QString, QString) override { co_return branches; }
};

QStringList slugsOf(const QList<RepoRow> &rows)
{
    QStringList out;
    for (const auto &r : rows)
        out.append(r.key());
    return out;
}

} // namespace

class RepoBrowserTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GitFixture> fx;
    std::unique_ptr<ScriptedGitHub> github;
    std::unique_ptr<ManualClock> clock;
    NoRepoDigests digests;
    QString remote;
    QString checkout; ///< a clone whose origin names GitHub

    std::unique_ptr<RepoBrowser> makeBrowser(bool withCheckouts = true)
    {
        const QString root = fx->root() + u"/work"_s;
        RepoBrowser::Dependencies deps { github.get(), &Settings::shared(), clock.get(), &digests, {} };
        deps.discover = [root, withCheckouts] {
            return withCheckouts ? LocalRepoScanner::scan({ root }, 3, false) : LocalRepoScanner::ScanResult {};
        };
        return std::make_unique<RepoBrowser>(deps);
    }

private Q_SLOTS:
    void init()
    {
        fx = std::make_unique<GitFixture>();
        QVERIFY(fx->isValid());
        github = std::make_unique<ScriptedGitHub>();
        clock = std::make_unique<ManualClock>();
        remote = fx->makeBareRemote(u"Owner/Tool"_s);
        checkout = fx->cloneRemote(remote, fx->root() + u"/work/tool"_s);
        // The configured origin names GitHub; git itself is sent to the local bare repository.
        fx->git({ u"remote"_s, u"set-url"_s, u"origin"_s, u"git@github.com:owner/tool.git"_s }, checkout);
        fx->git({ u"config"_s, u"url."_s + QUrl::fromLocalFile(remote).toString() + u".insteadOf"_s,
                    u"git@github.com:owner/tool.git"_s },
            checkout);
    }
    void cleanup()
    {
        github.reset();
        clock.reset();
        fx.reset();
    }

    void notConnected()
    {
        auto empty = makeBrowser(false);
        empty->open(QString());
        QCOMPARE(empty->phase(), RepoBrowser::Phase::loading);
        QTRY_COMPARE(empty->phase(), RepoBrowser::Phase::needsToken);

        auto browser = makeBrowser();
        browser->open(u"to"_s);
        QTRY_COMPARE(browser->phase(), RepoBrowser::Phase::browsing);
        const auto &ctx = browser->context();
        QCOMPARE(ctx.localRepos.size(), 1);
        QCOMPARE(ctx.localVisible.size(), 1);
        QVERIFY(!ctx.isLoadingRemote);
        QCOMPARE(ctx.remoteError, std::nullopt);
        QVERIFY(ctx.all.isEmpty());
        // The push state arrives from git and lands in the cache.
        QTRY_VERIFY(browser->context().localRepos.first().pushState.has_value());
        QCOMPARE(browser->context().localRepos.first().pushState->branch, u"main"_s);
        QTRY_VERIFY(PushStateCache::cachedState(Settings::shared(), checkout).has_value());
    }

    void reposCommandOpensTheBrowser()
    {
        auto empty = makeBrowser(false);
        RepoBrowserFlow emptyFlow(RepoBrowserLoading::loaderFor(empty.get()));
        emptyFlow.open(u"x"_s);
        QTRY_COMPARE(emptyFlow.stage(), RepoBrowserFlow::Stage::needsToken);

        auto browser = makeBrowser();
        RepoBrowserFlow flow(RepoBrowserLoading::loaderFor(browser.get()));
        flow.open(u"to"_s);
        QTRY_COMPARE(flow.stage(), RepoBrowserFlow::Stage::browsing);
        QCOMPARE(browser->context().query, u"to"_s);
        QCOMPARE(browser->context().localRepos.size(), 1);
        browser.reset();
        flow.open(u"gone"_s);
        QTRY_COMPARE(flow.stage(), RepoBrowserFlow::Stage::needsToken);
    }

    void connectedRowsFilterAndLink()
    {
        github->connectedToken = u"t"_s;
        github->repositories = { summary(u"Owner"_s, u"Tool"_s), summary(u"owner"_s, u"other"_s) };
        FrontmostRepository::remember(Settings::shared(), checkout, std::nullopt);
        auto browser = makeBrowser();
        bool sawLoading = false;
        connect(browser.get(), &RepoBrowser::changed, this, [&] {
            sawLoading |= browser->phase() == RepoBrowser::Phase::browsing && browser->context().isLoadingRemote;
        });
        browser->open(u"tool"_s);
        QTRY_VERIFY(sawLoading);
        QTRY_VERIFY(!browser->context().isLoadingRemote);
        const auto &ctx = browser->context();
        QCOMPARE(slugsOf(ctx.visible), QStringList { u"Owner/Tool"_s });
        // Known under another letter case of its slug: still linked.
        QCOMPARE(ctx.visible.first().localPath, std::optional<QString>(checkout));
        QVERIFY(ctx.localRepos.first().isActive);
        QCOMPARE(ctx.viewerLogin, std::optional<QString>(u"me"_s));

        // Linking under a slug of another case records the folder but sets no row.
        RepoBrowserContext copy = ctx;
        copy.linkLocalCheckout(u"OWNER/OTHER"_s, u"/x"_s);
        QCOMPARE(copy.localBySlug.value(u"owner/other"_s), u"/x"_s);
        QVERIFY(
            std::none_of(copy.all.cbegin(), copy.all.cend(), [](const RepoRow &r) { return r.localPath == u"/x"_s; }));
    }

    void listFailureKeepsTheLocalPart()
    {
        github->connectedToken = u"t"_s;
        github->listError = u"GitHub rejected the token. Reconnect GitHub in Settings \u203A Integrations."_s;
        auto browser = makeBrowser();
        browser->open(QString());
        QTRY_COMPARE(browser->context().remoteError, github->listError);
        QVERIFY(!browser->context().isLoadingRemote);
        QCOMPARE(browser->context().localVisible.size(), 1);
    }

    void searchWaitsAndDropsStaleAnswers()
    {
        github->connectedToken = u"t"_s;
        github->repositories = { summary(u"owner"_s, u"tool"_s) };
        github->searchResults.insert(u"zz"_s, { summary(u"owner"_s, u"tool"_s), summary(u"far"_s, u"zz-lib"_s) });
        auto browser = makeBrowser();
        browser->open(QString());
        QTRY_VERIFY(browser->phase() == RepoBrowser::Phase::browsing && !browser->context().isLoadingRemote);

        browser->updateQuery(u" z "_s); // one significant character: never searches
        clock->advance(1s);
        QVERIFY(github->searches.isEmpty());

        browser->updateQuery(u"zy"_s);
        clock->advance(300ms);
        browser->updateQuery(u"zz"_s); // the earlier query's search is cancelled
        clock->advance(399ms);
        QVERIFY(github->searches.isEmpty());
        clock->advance(1ms);
        QTRY_COMPARE(github->searches, QStringList { u"zz"_s });
        QTRY_VERIFY(!browser->context().isSearchingRemote);
        // Only the repository not known yet is added; it stays after the query changes.
        QCOMPARE(slugsOf(browser->context().all), (QStringList { u"owner/tool"_s, u"far/zz-lib"_s }));
        browser->updateQuery(QString());
        QCOMPARE(browser->context().visible.size(), 2);
        QCOMPARE(browser->context().notice, std::nullopt);
    }

    void checkoutIsRefusedWithChanges()
    {
        github->connectedToken = u"t"_s;
        github->repositories = { summary(u"owner"_s, u"tool"_s) };
        auto browser = makeBrowser();
        browser->open(QString());
        QTRY_VERIFY(browser->phase() == RepoBrowser::Phase::browsing && !browser->context().isLoadingRemote);
        const RepoRow row = browser->context().visible.first();
        QVERIFY(row.localPath);

        fx->git({ u"branch"_s, u"feature"_s }, checkout);
        QVERIFY(GitFixture::writeFile(checkout + u"/README.md"_s, "changed"));
        browser->checkoutBranch(u"feature"_s, row);
        QTRY_COMPARE(browser->context().notice,
            std::optional<QString>(
                u"tool has uncommitted changes \u2014 commit or stash them before switching branch."_s));
        QCOMPARE(
            fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, checkout), std::optional<QString>(u"main"_s));

        fx->git({ u"checkout"_s, u"--"_s, u"README.md"_s }, checkout);
        browser->checkoutBranch(u"feature"_s, row);
        QTRY_COMPARE(browser->context().notice, std::optional<QString>(u"Checked out feature in tool."_s));
        browser->checkoutBranch(u"-f"_s, row);
        QTRY_COMPARE(browser->context().notice, std::optional<QString>(u"\u201C-f\u201D isn't a valid branch name."_s));

        RepoRow unlinked = row;
        unlinked.localPath.reset();
        browser->checkoutBranch(u"feature"_s, unlinked); // nothing happens, not even the notice
        QVERIFY(browser->context().notice.has_value());
    }

    void pushAndCloneNotices()
    {
        auto browser = makeBrowser();
        browser->open(QString());
        QTRY_COMPARE(browser->phase(), RepoBrowser::Phase::browsing);
        QVERIFY(fx->commitFile(checkout, u"a.txt"_s, "a", u"A"_s));
        QVERIFY(GitFixture::writeFile(checkout + u"/loose.txt"_s, "l"));
        browser->pushLocalRepo(browser->context().localRepos.first());
        QVERIFY(browser->context().localRepos.first().isPushing);
        QTRY_COMPARE(browser->context().notice,
            std::optional<QString>(u"Pushed tool to origin/main. 1 uncommitted file not included."_s));
        QVERIFY(!browser->context().localRepos.first().isPushing);
        QCOMPARE(browser->context().localRepos.first().pushState->ahead, 0);

        browser->cloneFromBrowser(summary(u"owner"_s, u".hidden"_s));
        QTRY_COMPARE(browser->context().notice, std::optional<QString>(u"Couldn't pick a folder name for .hidden."_s));
        QCOMPARE(browser->context().cloningSlug, std::nullopt);
    }

    void cloneWithTheTokenLinksTheRow()
    {
        GitHttpServer server(fx->root() + u"/remotes"_s, u"tok"_s);
        QVERIFY(server.startServing());
        Endpoints::ScopedOverride web(&Endpoints::githubWeb, server.baseUrl());
        github->connectedToken = u"tok"_s;
        github->repositories = { summary(u"Owner"_s, u"Tool"_s) };
        QDir().mkpath(fx->home() + u"/Developer/Tool"_s); // taken: the clone goes to Tool-2
        auto browser = makeBrowser(false);
        browser->open(QString());
        QTRY_VERIFY(browser->phase() == RepoBrowser::Phase::browsing && !browser->context().isLoadingRemote);
        const RepoSummary repo = browser->context().visible.first().repo;
        browser->cloneFromBrowser(repo);
        QCOMPARE(browser->context().cloningSlug, std::optional<QString>(u"Owner/Tool"_s));
        browser->cloneFromBrowser(repo); // ignored while one runs
        QTRY_COMPARE(browser->context().notice, std::optional<QString>(u"Cloned to ~/Developer/Tool-2"_s));
        const QString folder = fx->home() + u"/Developer/Tool-2"_s;
        QVERIFY(QFileInfo::exists(folder + u"/README.md"_s));
        QCOMPARE(browser->context().visible.first().localPath, std::optional<QString>(folder));
        QCOMPARE(browser->context().localBySlug.value(u"owner/tool"_s), folder);
        QCOMPARE(Settings::shared().storedValue(u"githubLocalRepoPaths"_s).toMap().value(u"owner/tool"_s).toString(),
            folder);
        QCOMPARE(browser->context().cloningSlug, std::nullopt);
    }

    void expansionFollowsTheQuery()
    {
        github->connectedToken = u"t"_s;
        github->repositories = { summary(u"owner"_s, u"tool"_s), summary(u"owner"_s, u"web"_s) };
        github->branches
            = { BranchSummary { u"main"_s, true, u"abc"_s, true }, BranchSummary { u"dev"_s, false, u"def"_s, false } };
        auto browser = makeBrowser();
        browser->open(QString());
        QTRY_VERIFY(browser->phase() == RepoBrowser::Phase::browsing && !browser->context().isLoadingRemote);
        const RepoRow tool = browser->context().visible.first();
        browser->toggleRepoExpansion(tool);
        QCOMPARE(browser->context().expandedSlug, std::optional<QString>(u"owner/tool"_s));
        QTRY_COMPARE(browser->context().branches.size(), 2);
        QVERIFY(!browser->context().isLoadingBranches);
        browser->updateQuery(u"too"_s); // still visible: keeps its branches
        QCOMPARE(browser->context().branches.size(), 2);
        browser->updateQuery(u"web"_s); // filtered out: collapsed
        QCOMPARE(browser->context().expandedSlug, std::nullopt);
        QVERIFY(browser->context().branches.isEmpty());
        browser->updateQuery(QString());
        browser->toggleRepoExpansion(tool);
        browser->toggleRepoExpansion(tool); // collapsing while the list loads drops the list
        QCoreApplication::processEvents();
        QCOMPARE(browser->context().expandedSlug, std::nullopt);
        QVERIFY(browser->context().branches.isEmpty());
    }

    void rescanKeepsWhatItKnew()
    {
        auto browser = makeBrowser();
        FrontmostRepository::remember(Settings::shared(), checkout, std::nullopt);
        browser->open(QString());
        QTRY_VERIFY(browser->phase() == RepoBrowser::Phase::browsing);
        QTRY_VERIFY(browser->context().localRepos.first().pushState.has_value());
        browser->applyRepoDigest(checkout, RepoDigest { u"A tool"_s, u"C++"_s });
        fx->makeRepository(fx->root() + u"/work/fresh"_s);
        // A fast scan may end before the call returns: the scanning state is seen as it is published.
        bool sawScanning = false;
        connect(browser.get(), &RepoBrowser::changed, this,
            [&] { sawScanning = sawScanning || browser->context().isScanningDisk; });
        browser->rescanLocalRepos();
        browser->rescanLocalRepos(); // ignored while one runs
        QVERIFY(sawScanning);
        QTRY_VERIFY(!browser->context().isScanningDisk);
        const auto &rows = browser->context().localRepos;
        QCOMPARE(rows.size(), 2);
        for (const LocalRepoRow &row : rows) {
            const bool old = row.repo.path == checkout;
            QCOMPARE(row.digest.has_value(), old);
            QCOMPARE(row.isActive, old);
            QVERIFY(!row.isPushing);
        }
        // The cache ends up holding exactly the listed checkouts.
        QTRY_COMPARE(PushStateCache::load(Settings::shared()).size(), 2);
    }

    void texts_data()
    {
        QTest::addColumn<std::optional<QString>>("upstream");
        QTest::addColumn<int>("uncommitted"); // -1: not counted
        QTest::addColumn<QString>("expected");
        QTest::newRow("no upstream") << std::optional<QString>() << -1 << u"Pushed app to origin/main."_s;
        QTest::newRow("upstream, none left")
            << std::optional<QString>(u"origin/dev"_s) << 0 << u"Pushed app to origin/dev."_s;
        QTest::newRow("three files") << std::optional<QString>() << 3
                                     << u"Pushed app to origin/main. 3 uncommitted files not included."_s;
    }
    void texts()
    {
        QFETCH(std::optional<QString>, upstream);
        QFETCH(int, uncommitted);
        QFETCH(QString, expected);
        GitService::PushState state;
        state.branch = u"main"_s;
        state.upstream = upstream;
        if (uncommitted >= 0)
            state.uncommittedFiles = uncommitted;
        QCOMPARE(RepoBrowserText::pushSummaryText(u"app"_s, state), expected);
    }

    void homePathsAndRowIndex()
    {
        const QString home = QDir::homePath();
        QCOMPARE(RepoBrowserText::abbreviatedHomePath(home), u"~"_s);
        QCOMPARE(RepoBrowserText::abbreviatedHomePath(home + u"/Developer/x"_s), u"~/Developer/x"_s);
        QCOMPARE(RepoBrowserText::abbreviatedHomePath(home + u"-other/x"_s), home + u"-other/x"_s);
        RepoRow first { summary(u"a"_s, u"b"_s), u"/first"_s };
        RepoRow second { summary(u"a"_s, u"b"_s), u"/second"_s };
        const auto index = indexRows({ { u"a/b"_s, first }, { u"a/b"_s, second } });
        QCOMPARE(index.value(u"a/b"_s).localPath, std::optional<QString>(u"/first"_s));
        QVERIFY(indexRows({}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(RepoBrowserTest)
#include "repobrowsertest.moc"
