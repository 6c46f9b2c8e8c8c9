// test-timeout: 300
#include "integrations/git/GitService.h"
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "integrations/git/PushStateCache.h"
#include "support/GitFixture.h"
#include "support/GitHttpServer.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QFileInfo>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace Qt::StringLiterals;
using GitService::GitError;

namespace {

// Runs the git service and its push state cache against real repositories, small shell scripts
// that stand in for git, and a local HTTP server that asks for a token. Each test starts with a
// fresh GitFixture, builds remotes and clones below its root, calls the service and then mostly
// checks the result with the fixture's own git calls, so the service does not vouch for itself.
// Expected failures pass through a helper that turns a thrown GitError into a value to compare.
// The executable override, the environment variables and the web endpoint outlive a single call,
// so a test that changes them needs them put back before the next one.
QString writeScript(const QString &path, const QByteArray &body)
{
    // The shebang is added here, so callers pass only the commands. The mode can be set only once
    // the file exists, and without the owner's execute bit git would skip the script as a hook.
    GitFixture::writeFile(path, "#!/bin/sh\n" + body);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Runs the work and reports the kind of GitError it threw. Exceptions of other types pass through
// and fail the test. The message is written only when a GitError was caught, so otherwise it keeps
// its earlier value.
GitError::Kind kindOf(const std::function<void()> &work, QString *message = nullptr)
{
    try {
        work();
    } catch (const GitError &e) {
        if (message)
            *message = e.message();
        return e.kind();
    }
    // Stands for "nothing was thrown". It relies on no real kind having the value -1, so that a
    // call which unexpectedly succeeds fails the comparison with the expected kind.
    return GitError::Kind(-1);
}

} // namespace

// Qt Test calls the private slots by name: initTestCase once, init and cleanup around each test
// function and each of its data rows, and a slot ending in _data to supply the rows for the slot
// without that ending. A renamed slot must keep its pair in step.
class GitServiceTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GitFixture> fx;

    // Only joins the path and creates nothing. Tests that need a missing program or folder depend
    // on that, while others create the path themselves.
    QString tmp(const QString &name) const { return fx->root() + u'/' + name; }

    // A runtime folder of this test's own: other programs of the test run push with tokens too,
    // and their askpass scripts in a shared folder would count as left behind here.
    QTemporaryDir m_runtime;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_runtime.isValid());
        // The XDG base directory specification asks for a runtime folder that only its owner can
        // enter.
        QFile::setPermissions(m_runtime.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Set before the first test, so the askpass scripts of the later tests land in this
        // folder. The environment takes bytes, hence the conversion to the file name encoding.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }
    void init()
    {
        fx = std::make_unique<GitFixture>();
        QVERIFY(fx->isValid());
        // An empty value drops the override, so each test starts with the normal git even if it
        // never sets one itself.
        GitService::setExecutableForTests({});
    }
    void cleanup()
    {
        // Qt Test calls cleanup after a failed test as well. QVERIFY and QCOMPARE leave the test
        // function at once, so a reset placed at a test's end would be skipped on failure.
        GitService::setExecutableForTests({});
        fx.reset();
    }

    // ---- runner ----

    void missingGitIsNotInstalled()
    {
        // The fixture root is new and holds no file of this name, so the process cannot start.
        // This must be told apart from a git that starts and fails, and the message must carry the
        // install hint.
        GitService::setExecutableForTests(tmp(u"no-such-git"_s));
        QString message;
        QCOMPARE(kindOf([&] { GitService::run({ u"status"_s }, fx->root()); }, &message), GitError::Kind::notInstalled);
        QVERIFY(message.contains(u"sudo apt install git"_s));
    }

    void failureTextsAndFallback_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("expected");
        // With no output at all the message is built from the subcommand alone: the arguments are
        // "rev-parse" and "HEAD", and the text becomes "git rev-parse failed."
        QTest::newRow("nothing printed") << QByteArray("exit 1\n") << u"git rev-parse failed."_s;
        QTest::newRow("stderr only, trimmed") << QByteArray("echo '  bad ref  ' >&2; exit 1\n") << u"bad ref"_s;
        // Stderr comes first and stdout after it. Only the outer whitespace goes: "bad thing" and
        // "word" are printed with a newline each, and the result keeps the one between them and
        // loses the last.
        QTest::newRow("stderr then stdout, inner newline kept")
            << QByteArray("echo 'bad thing' >&2; echo word; exit 1\n") << u"bad thing\nword"_s;
    }
    void failureTextsAndFallback()
    {
        QFETCH(QByteArray, script);
        QFETCH(QString, expected);
        GitService::setExecutableForTests(writeScript(tmp(u"fake-git"_s), script));
        QString message;
        QCOMPARE(kindOf(
                     [&] {
                         GitService::output({ u"rev-parse"_s, u"HEAD"_s }, fx->root());
                     },
                     &message),
            GitError::Kind::commandFailed);
        QCOMPARE(message, expected);
    }

    void environmentIsFixedAndCallerOverrides()
    {
        // With env in place of git and no arguments, the program prints its own environment, so
        // stdout shows exactly which variables a git process would receive.
        GitService::setExecutableForTests(u"/usr/bin/env"_s);
        qputenv("LANGUAGE", "de");
        // The third argument is laid over the fixed variables: the caller's GIT_TERMINAL_PROMPT=1
        // has to win, while the entries the caller does not name keep their fixed values.
        const auto out = GitService::run({}, fx->root(), { { u"GIT_TERMINAL_PROMPT"_s, u"1"_s } });
        qunsetenv("LANGUAGE");
        // Splitting into lines makes each check an exact match. "LANGUAGE=" must be a whole line,
        // so an inherited "LANGUAGE=de" would not satisfy it.
        const QStringList lines = out.stdoutText.split(u'\n');
        QVERIFY(lines.contains(u"GIT_TERMINAL_PROMPT=1"_s));
        QVERIFY(lines.contains(u"GIT_OPTIONAL_LOCKS=0"_s));
        QVERIFY(lines.contains(u"LC_ALL=C.UTF-8"_s));
        QVERIFY(lines.contains(u"LANGUAGE="_s));
    }

    void germanLocaleStillGivesEnglishMessages()
    {
        qputenv("LANGUAGE", "de");
        qputenv("LANG", "de_DE.UTF-8");
        QString message;
        // The fixture root is not a repository, so status fails with a message git would
        // translate. The result is kept and compared only after the variables are unset, because a
        // failing QCOMPARE returns early and would leave German set for later tests.
        const auto kind = kindOf([&] { GitService::output({ u"status"_s }, fx->root()); }, &message);
        qunsetenv("LANGUAGE");
        qunsetenv("LANG");
        QCOMPARE(kind, GitError::Kind::commandFailed);
        QVERIFY2(message.contains(u"not a git repository"_s), qPrintable(message));
    }

    void runsOffTheMainThread()
    {
        const QString repo = fx->makeRepository(tmp(u"work/app"_s));
        // The lambda runs on another thread and so holds its own copy of the path. The true
        // argument asks for the count of uncommitted files, which is why a clean tree gives 0
        // below and not an empty optional.
        const auto task = GitService::offMainThread([repo] { return GitService::pushState(repo, true); });
        // Waits in a local event loop until the coroutine is done, so the test function itself can
        // stay an ordinary slot.
        const GitService::PushState state = QCoro::waitFor(task);
        QCOMPARE(state.branch, u"main"_s);
        QCOMPARE(state.uncommittedFiles, std::optional<int>(0));
    }

    // ---- queries ----

    void repositoryQueries()
    {
        const QString remote = fx->makeBareRemote(u"owner/tool"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/tool"_s));
        QVERIFY(GitFixture::writeFile(repo + u"/src/a.txt"_s, "x"));
        // A path to a file inside the repository is accepted as well as a folder, and the answer
        // is the top of the working tree, not the file's own folder.
        QCOMPARE(GitService::repositoryRoot(repo + u"/src/a.txt"_s), std::optional<QString>(repo));
        QCOMPARE(GitService::repositoryRoot(fx->home()), std::nullopt);
        QCOMPARE(GitService::defaultBranch(repo), u"main"_s);
        // Both main and origin/main exist in the clone. The remote one is preferred, so
        // comparisons run against what has been pushed and not against a local main that may have
        // moved.
        QCOMPARE(GitService::baseRef(u"main"_s, repo), std::optional<QString>(u"origin/main"_s));
        QCOMPARE(GitService::baseRef(u"nope"_s, repo), std::nullopt);
        // An unknown ref counts as zero commits and does not throw, so callers cannot tell it from
        // two refs that are level.
        QCOMPARE(GitService::commitCount(u"nope"_s, u"HEAD"_s, repo), 0);
        QVERIFY(GitService::localBranchExists(u"main"_s, repo));
        QVERIFY(!GitService::localBranchExists(u"other"_s, repo));
        QCOMPARE(kindOf([&] { GitService::gitHubOrigin(repo); }), GitError::Kind::noOrigin); // file:// has no host
        // Changing the address only edits the configuration, so the made-up host is not contacted
        // by it. The address now has a host, which moves the failure from noOrigin to notGitHub.
        fx->git({ u"remote"_s, u"set-url"_s, u"origin"_s, u"https://gitlab.example/o/tool.git"_s }, repo);
        QCOMPARE(kindOf([&] { GitService::gitHubOrigin(repo); }), GitError::Kind::notGitHub);
        fx->git({ u"remote"_s, u"set-url"_s, u"origin"_s, u"git@GitHub.COM:Owner/Tool.git"_s }, repo);
        const auto origin = GitService::gitHubOrigin(repo);
        QCOMPARE(origin.owner, u"Owner"_s);
        QCOMPARE(origin.name, u"Tool"_s);
        fx->git({ u"remote"_s, u"remove"_s, u"origin"_s }, repo);
        QCOMPARE(kindOf([&] { GitService::gitHubOrigin(repo); }), GitError::Kind::noOrigin);
    }

    void workingTreeDiffTakesOddNamesLiterally()
    {
        const QString repo = fx->makeRepository(tmp(u"work/names"_s));
        QVERIFY(GitFixture::writeFile(repo + u"/README.md"_s, "# Changed\n"));
        // Each name is a trap of its own: "-n" reads as an option, the accented name with a space
        // is one git quotes and escapes in its normal output, and "*.txt" is a pattern that would
        // also match other files if taken as a pathspec.
        const QStringList names { u"-n"_s, u"\u00E9 x.txt"_s, u"*.txt"_s };
        for (const QString &n : names)
            QVERIFY(GitFixture::writeFile(repo + u'/' + n, "content of " + n.toUtf8() + "\n"));
        const QString diff = GitService::workingTreeDiff(repo);
        QVERIFY(diff.contains(u"+# Changed"_s));
        for (const QString &n : names)
            QVERIFY2(diff.contains(u"+content of "_s + n), qPrintable(n));
        // Afterwards the new files are untracked again and nothing is staged.
        const auto status = fx->git({ u"status"_s, u"--porcelain"_s, u"-z"_s }, repo);
        QVERIFY(status);
        for (const QString &n : names)
            QVERIFY2(status->contains(u"?? "_s + n), qPrintable(*status));
        // The optional must hold an empty text: git has to succeed and print no staged name.
        QCOMPARE(fx->git({ u"diff"_s, u"--cached"_s, u"--name-only"_s }, repo), std::optional<QString>(QString()));
    }

    // The diff leaves the user's staging as it was: a file taken out of the index with "git rm --cached"
    // stays out, a file staged in part keeps its staged part, and the index file is not rewritten.
    void workingTreeDiffLeavesTheIndexAlone()
    {
        const QString repo = fx->makeRepository(tmp(u"work/index"_s));
        QVERIFY(GitFixture::writeFile(repo + u"/kept.txt"_s, "one\ntwo\n"));
        QVERIFY(GitFixture::writeFile(repo + u"/partly.txt"_s, "a\nb\n"));
        QVERIFY(fx->git({ u"add"_s, u"kept.txt"_s, u"partly.txt"_s }, repo));
        QVERIFY(fx->git({ u"commit"_s, u"-q"_s, u"-m"_s, u"Files"_s }, repo));
        // Takes the file out of the index but leaves it on disk, so it is staged as deleted and
        // untracked at once. A diff that stages everything to find new files would bring it back.
        QVERIFY(fx->git({ u"rm"_s, u"-q"_s, u"--cached"_s, u"kept.txt"_s }, repo));
        // From here partly.txt has three versions: "a, b" in the commit, "a staged, b" in the
        // index and "a staged, b unstaged" on disk. That makes the "MM" in the status, and staging
        // the file again would lose the middle version.
        QVERIFY(GitFixture::writeFile(repo + u"/partly.txt"_s, "a staged\nb\n"));
        QVERIFY(fx->git({ u"add"_s, u"partly.txt"_s }, repo));
        QVERIFY(GitFixture::writeFile(repo + u"/partly.txt"_s, "a staged\nb unstaged\n"));
        QVERIFY(GitFixture::writeFile(repo + u"/new.txt"_s, "fresh\n"));
        const auto statusBefore = fx->git({ u"status"_s, u"--porcelain"_s }, repo);
        const auto stagedBefore = fx->git({ u"diff"_s, u"--cached"_s }, repo);
        // Both values are dereferenced or compared further down, so a git call that failed has to
        // stop the test here.
        QVERIFY(statusBefore && stagedBefore);
        QVERIFY2(statusBefore->contains(u"D  kept.txt"_s) && statusBefore->contains(u"MM partly.txt"_s),
            qPrintable(*statusBefore));
        // The raw bytes are read after the status calls above, because git status may refresh the
        // index file by itself. For the same reason the second reading comes before status runs
        // again.
        QFile index(repo + u"/.git/index"_s);
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray indexBefore = index.readAll();
        index.close();

        const QString diff = GitService::workingTreeDiff(repo);
        QVERIFY(diff.contains(u"+fresh"_s));
        // The diff has to show the content on disk, not the staged version, in which this line is
        // still "b".
        QVERIFY(diff.contains(u"+b unstaged"_s));

        QVERIFY(index.open(QIODevice::ReadOnly));
        QCOMPARE(index.readAll(), indexBefore);
        QCOMPARE(fx->git({ u"status"_s, u"--porcelain"_s }, repo), statusBefore);
        QCOMPARE(fx->git({ u"diff"_s, u"--cached"_s }, repo), stagedBefore);
    }

    void branchNamesStartingWithDashAreRefused_data()
    {
        QTest::addColumn<QString>("branch");
        // One name git would read as an option, and one that is no option but breaks git's naming
        // rules, since a ref may not contain two dots in a row.
        QTest::newRow("option") << u"-f"_s;
        QTest::newRow("refused by git") << u"a..b"_s;
    }
    void branchNamesStartingWithDashAreRefused()
    {
        QFETCH(QString, branch);
        const QString remote = fx->makeBareRemote(u"owner/guard"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/guard"_s));
        QCOMPARE(kindOf([&] { GitService::fetchAndCheckout(branch, repo); }), GitError::Kind::commandFailed);
        // The members are filled in order: checkout path, branch to push, base branch, owner,
        // repository name and commit message.
        GitService::BranchPushRequest request { repo, branch, u"main"_s, u"owner"_s, u"guard"_s, u"m"_s };
        QCOMPARE(kindOf([&] { GitService::createBranchCommitAndPush(request); }), GitError::Kind::commandFailed);
        // HEAD still on main shows that the refusal left no half-done switch to another branch.
        QCOMPARE(fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo), std::optional<QString>(u"main"_s));
    }

    // Every call that takes a ref, branch, owner or name from its caller: a name git would read as
    // an option is never passed on as one (nothing is written, the checkout stays).
    void namesThatLookLikeOptionsStayNames_data()
    {
        QTest::addColumn<QString>("name");
        // The %1 is replaced by a folder of the test. If git took such a name as an option, it
        // would create a file there, for example "written", and the folder would no longer be
        // empty.
        QTest::newRow("output option") << u"--output=%1/written"_s;
        QTest::newRow("output option with a range") << u"--output=%1/range..HEAD"_s;
        QTest::newRow("upload-pack option") << u"--upload-pack=touch %1/uploaded"_s;
        QTest::newRow("exec option") << u"--exec=touch %1/executed"_s;
        QTest::newRow("short option") << u"-o%1/short"_s;
        // Git's checkout reads a lone dash as "the branch before this one", so it could switch
        // branches without being an option at all.
        QTest::newRow("lone dash") << u"-"_s;
    }
    void namesThatLookLikeOptionsStayNames()
    {
        QFETCH(QString, name);
        const QString sentinel = tmp(u"sentinel"_s);
        // The folder has to exist beforehand. Otherwise an option that did get through would fail
        // for lack of a folder and leave no trace to find.
        QVERIFY(QDir().mkpath(sentinel));
        // Fills in the folder for the rows that have a marker; the lone dash has none and stays as
        // it is.
        name = name.arg(sentinel);
        const QString remote = fx->makeBareRemote(u"owner/hostile"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/hostile"_s));
        const auto refused = [](const std::function<void()> &work) {
            return kindOf(work) == GitError::Kind::commandFailed;
        };

        // The reading calls treat such a name as a ref that does not exist and answer with false,
        // zero, an empty text or an empty list. The calls that change something, further down,
        // throw instead.
        QVERIFY(!GitService::refExists(name, repo));
        QCOMPARE(GitService::baseRef(name, repo), std::nullopt);
        QCOMPARE(GitService::commitCount(name, u"HEAD"_s, repo), 0);
        QCOMPARE(GitService::commitCount(u"HEAD"_s, name, repo), 0);
        QCOMPARE(GitService::diff(name, repo), QString());
        QCOMPARE(GitService::changedFiles(name, repo), QStringList());
        QVERIFY(!GitService::localBranchExists(name, repo));
        QVERIFY(refused([&] { GitService::requireValidBranchName(name, repo); }));
        QVERIFY(refused([&] { GitService::fetchAndCheckout(name, repo); }));
        QVERIFY(refused([&] { GitService::returnToBranch(repo, name); }));
        QVERIFY(refused([&] { GitService::clone(name, u"tool"_s, tmp(u"clones/a"_s), std::nullopt); }));
        QVERIFY(refused([&] { GitService::clone(u"owner"_s, name, tmp(u"clones/b"_s), std::nullopt); }));
        // Gives the push something to commit, so a refusal cannot come from an empty commit. It
        // has to come from the name.
        QVERIFY(GitFixture::writeFile(repo + u"/change.txt"_s, "1"));
        GitService::BranchPushRequest request { repo, u"quorvel/safe"_s, name, u"owner"_s, u"hostile"_s, u"m"_s };
        QVERIFY(refused([&] { GitService::createBranchCommitAndPush(request); }));
        // The base is valid again, so the second refusal can only be due to the original branch,
        // the name the service would later switch back to.
        request.base = u"main"_s;
        request.originalBranch = name;
        QVERIFY(refused([&] { GitService::createBranchCommitAndPush(request); }));

        // Hidden entries are included, so a dot file would be noticed too.
        QCOMPARE(QDir(sentinel).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
        // Not even the parent folder of the two clone targets may be left.
        QVERIFY(!QFileInfo::exists(tmp(u"clones"_s)));
        QCOMPARE(fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo), std::optional<QString>(u"main"_s));
        // With --verify and --quiet, show-ref exits with 1 when the ref is missing. So the valid
        // branch name of the two refused requests was not created, or not kept.
        QCOMPARE(fx->gitStatus({ u"show-ref"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/quorvel/safe"_s }, repo), 1);
    }

    void fetchAndCheckoutSwitchesBranch()
    {
        const QString remote = fx->makeBareRemote(u"owner/co"_s);
        // A second clone publishes the branch, so the clone under test has no local branch of that
        // name and the checkout has to create it from the remote one.
        const QString other = fx->cloneRemote(remote, tmp(u"work/other"_s));
        fx->git({ u"checkout"_s, u"-q"_s, u"-b"_s, u"feature"_s }, other);
        QVERIFY(fx->commitFile(other, u"f.txt"_s, "f", u"Feature"_s));
        fx->git({ u"push"_s, u"-q"_s, u"origin"_s, u"feature"_s }, other);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/co"_s));
        GitService::fetchAndCheckout(u"feature"_s, repo);
        QCOMPARE(fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo), std::optional<QString>(u"feature"_s));
        QString message;
        QCOMPARE(
            kindOf([&] { GitService::fetchAndCheckout(u"missing"_s, repo); }, &message), GitError::Kind::commandFailed);
        QVERIFY(message.contains(u"missing"_s));
    }

    // ---- push state and push ----

    void pushStates()
    {
        const QString remote = fx->makeBareRemote(u"owner/ps"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/ps"_s));
        const QString other = fx->cloneRemote(remote, tmp(u"work/ps-other"_s));
        QVERIFY(fx->commitFile(other, u"o.txt"_s, "o", u"Other"_s));
        fx->git({ u"push"_s, u"-q"_s }, other);
        QVERIFY(fx->commitFile(repo, u"a.txt"_s, "a", u"A"_s));
        QVERIFY(fx->commitFile(repo, u"b.txt"_s, "b", u"B"_s));
        // Brings origin/main in this clone up to the other clone's commit. With two commits of its
        // own on the old base, the branch is then 2 ahead and 1 behind; without the fetch the
        // local refs would know nothing of the commit it is behind.
        fx->git({ u"fetch"_s, u"-q"_s }, repo);
        auto state = GitService::pushState(repo, false);
        QCOMPARE(state.branch, u"main"_s);
        QCOMPARE(state.upstream, std::optional<QString>(u"origin/main"_s));
        QCOMPARE(state.ahead, 2);
        QCOMPARE(state.behind, 1);
        // An empty optional means the files were not counted, which is not the same as the 0 of a
        // clean tree.
        QCOMPARE(state.uncommittedFiles, std::nullopt);

        fx->git({ u"checkout"_s, u"-q"_s, u"-b"_s, u"local"_s, u"origin/main"_s }, repo);
        // A branch started from origin/main normally tracks it, so the tracking is removed to get
        // a branch without upstream.
        fx->git({ u"branch"_s, u"--unset-upstream"_s }, repo);
        for (int i = 0; i < 3; ++i)
            QVERIFY(fx->commitFile(repo, u"l%1.txt"_s.arg(i), "l", u"L"_s));
        QVERIFY(GitFixture::writeFile(repo + u"/dirty.txt"_s, "d"));
        state = GitService::pushState(repo, true);
        QCOMPARE(state.upstream, std::nullopt);
        // Without an upstream the commits that no remote branch has are still counted: the loop
        // made l0, l1 and l2, hence 3. There is nothing to be behind of, so that number is 0. The
        // untracked dirty.txt is the one uncommitted file.
        QCOMPARE(state.ahead, 3);
        QCOMPARE(state.behind, 0);
        QCOMPARE(state.uncommittedFiles, std::optional<int>(1));

        fx->git({ u"checkout"_s, u"-q"_s, u"--detach"_s }, repo);
        state = GitService::pushState(repo, false);
        QVERIFY(state.isDetached);
        QCOMPARE(state.ahead, 0);
        // A detached HEAD has no branch to push, so it gets a kind of its own and is not reported
        // as a failed git command.
        QCOMPARE(kindOf([&] { GitService::pushCurrentBranch(repo, std::nullopt); }), GitError::Kind::detachedHead);
    }

    void pushCurrentBranchPushesAndSkipsWhenNothingAhead()
    {
        const QString remote = fx->makeBareRemote(u"owner/push"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/push"_s));
        QVERIFY(fx->commitFile(repo, u"a.txt"_s, "a", u"A"_s));
        // No token means the push relies on the credentials git already has; a remote on the local
        // disk needs none. The returned state describes the time after the push, hence 0 ahead.
        auto state = GitService::pushCurrentBranch(repo, std::nullopt);
        QCOMPARE(state.ahead, 0);
        QCOMPARE(state.uncommittedFiles, std::optional<int>(0));
        QCOMPARE(fx->git({ u"rev-parse"_s, u"main"_s }, remote), fx->git({ u"rev-parse"_s, u"HEAD"_s }, repo));
        // Nothing ahead: no push runs (a broken remote address would make it fail).
        fx->git({ u"remote"_s, u"set-url"_s, u"origin"_s, u"file:///no/such/remote.git"_s }, repo);
        state = GitService::pushCurrentBranch(repo, std::nullopt);
        QCOMPARE(state.upstream, std::optional<QString>(u"origin/main"_s));
    }

    void tokenPushAfterRefusedCredentials()
    {
        const QString token = u"tok-123"_s;
        fx->makeBareRemote(u"owner/tp"_s);
        GitHttpServer server(fx->root() + u"/remotes"_s, token);
        QVERIFY(server.startServing());
        // While this object lives, the local server takes the place of the GitHub web address, so
        // its repositories count as GitHub ones and the token may be offered to it.
        Endpoints::ScopedOverride web(&Endpoints::githubWeb, server.baseUrl());
        // The clone is made straight from the folder on disk, which needs no login. Only
        // afterwards is origin pointed at the server, so the first authenticated request is the
        // push under test.
        const QString repo = fx->cloneRemote(fx->root() + u"/remotes/owner/tp.git"_s, tmp(u"work/tp"_s));
        fx->git({ u"remote"_s, u"set-url"_s, u"origin"_s, server.baseUrl().toString() + u"/owner/tp.git"_s }, repo);
        // A hook would run with the token in its environment: it must not run for the token push.
        writeScript(repo + u"/.git/hooks/pre-push"_s,
            "[ -n \"$QUORVEL_GITHUB_TOKEN\" ] && echo leaked > \"$GIT_DIR/../leaked\"\nexit 0\n");
        QVERIFY(fx->commitFile(repo, u"a.txt"_s, "a", u"A"_s));

        // The two refused pushes come first, while the commit is still ahead. After a successful
        // push nothing would be left to send, and no login would be tried.
        QCOMPARE(kindOf([&] { GitService::pushCurrentBranch(repo, std::nullopt); }),
            GitError::Kind::pushAuthenticationFailed);
        QCOMPARE(
            kindOf([&] { GitService::pushCurrentBranch(repo, u"wrong"_s); }), GitError::Kind::pushAuthenticationFailed);
        const auto state = GitService::pushCurrentBranch(repo, token);
        // Shows that the push went through the server with the accepted token and did not reach
        // the repository by another way.
        QVERIFY(server.authorizedCount() > 0);
        QCOMPARE(fx->git({ u"rev-parse"_s, u"main"_s }, fx->root() + u"/remotes/owner/tp.git"_s),
            fx->git({ u"rev-parse"_s, u"HEAD"_s }, repo));
        QVERIFY(!QFileInfo::exists(repo + u"/leaked"_s));
        QCOMPARE(state.branch, u"main"_s);
        // No askpass script is left behind.
        QCOMPARE(
            QDir(GitService::askpassFolder()).entryList({ u"quorvel-git-askpass-*"_s }, QDir::Files), QStringList());
    }

    void tokenIsNotOfferedWhenAnAddressIsRewritten()
    {
        const QString token = u"tok-456"_s;
        fx->makeBareRemote(u"owner/rw"_s);
        GitHttpServer server(fx->root() + u"/remotes"_s, token);
        QVERIFY(server.startServing());
        Endpoints::ScopedOverride web(&Endpoints::githubWeb, server.baseUrl());
        const QString base = server.baseUrl().toString();
        const QString repo = fx->cloneRemote(fx->root() + u"/remotes/owner/rw.git"_s, tmp(u"work/rw"_s));
        fx->git({ u"remote"_s, u"set-url"_s, u"origin"_s, base + u"/owner/rw.git"_s }, repo);
        // Git replaces the start of an address when pushing: "<base>/owner/rw.git" becomes
        // "<base>/elsewhere/rw.git". The configured origin still looks right, but the push would
        // go to another path.
        fx->git({ u"config"_s, u"url."_s + base + u"/elsewhere/.pushInsteadOf"_s, base + u"/owner/"_s }, repo);
        QVERIFY(fx->commitFile(repo, u"a.txt"_s, "a", u"A"_s));
        QCOMPARE(kindOf([&] { GitService::pushCurrentBranch(repo, token); }), GitError::Kind::pushAuthenticationFailed);
        // The token passed in is the correct one, so a count of 0 shows that it was held back and
        // not merely rejected.
        QCOMPARE(server.authorizedCount(), 0);
    }

    void askpassScriptAnswers_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("answer");
        // These are the prompts git passes to its askpass program. The script answers by the first
        // word: a fixed user name, the token for the password, and an empty line for a prompt it
        // does not know, including "username" in lower case.
        QTest::newRow("user name") << u"Username for 'https://host': "_s << u"x-access-token\n"_s;
        QTest::newRow("password") << u"Password for 'https://x@host': "_s << u"s3cret\n"_s;
        QTest::newRow("other") << u"Something else"_s << u"\n"_s;
        QTest::newRow("case-sensitive") << u"username"_s << u"\n"_s;
    }
    void askpassScriptAnswers()
    {
        QFETCH(QString, prompt);
        QFETCH(QString, answer);
        QString scriptPath;
        // With the shell in place of git, the run below executes the script with the prompt as its
        // first argument, which is how git calls an askpass program.
        GitService::setExecutableForTests(u"/bin/sh"_s);
        const auto out = GitService::withAskpass(u"s3cret"_s, u"git push"_s, [&](const GitService::Environment &env) {
            scriptPath = env.value(u"GIT_ASKPASS"_s);
            const QFileInfo info(scriptPath);
            // QCOMPARE returns without a value and cannot be used in a lambda that must return
            // one. The checks report through the exit status instead: 99 for permissions open to
            // others, 98 for a bad path or name. Both fail the comparison with 0.
            if (info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
                return GitService::CommandOutput { 99, {}, {} };
            if (scriptPath.contains(u"s3cret"_s) || !info.fileName().startsWith(u"quorvel-git-askpass-"_s))
                return GitService::CommandOutput { 98, {}, {} };
            return GitService::run({ scriptPath, prompt }, fx->root(), env);
        });
        QCOMPARE(out.status, 0);
        QCOMPARE(out.stdoutText, answer);
        // The script exists only while the body runs, so a caller must not keep its path or start
        // git with it later.
        QVERIFY(!QFileInfo::exists(scriptPath));
        // Removed after a throwing body too.
        QVERIFY_THROWS_EXCEPTION(GitError,
            GitService::withAskpass(
                u"t"_s, u"git push"_s, [&](const GitService::Environment &env) -> GitService::CommandOutput {
                    scriptPath = env.value(u"GIT_ASKPASS"_s);
                    throw GitError::nothingToCommit();
                }));
        QVERIFY(!QFileInfo::exists(scriptPath));
    }

    void askpassFolderOutsideTheRuntimeFolder()
    {
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray tmpdir = qgetenv("TMPDIR");
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(fx->root()));
        // The user id is part of the name, so users who share one temporary folder do not meet: id
        // 1000 gives "quorvel-git-1000".
        const QString ours = fx->root() + u"/quorvel-git-"_s + QString::number(::getuid());
        QCOMPARE(GitService::askpassFolder(), ours);
        QCOMPARE(QFileInfo(ours).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
            QFile::Permissions());
        // A name taken by a link to someone else's folder: the script is never written and git never runs.
        QDir(ours).removeRecursively();
        QDir().mkpath(fx->root() + u"/elsewhere"_s);
        // QFile::link does not replace an existing name, so the folder made under it has to be
        // removed first.
        QFile::link(fx->root() + u"/elsewhere"_s, ours);
        bool ran = false;
        QString message;
        // The result is only stored here. The comparisons wait until both variables are restored,
        // since an early return would leave the later tests with this test's environment.
        const auto kind = kindOf(
            [&] {
                GitService::withAskpass(u"t"_s, u"git push"_s, [&](const GitService::Environment &) {
                    ran = true;
                    return GitService::CommandOutput {};
                });
            },
            &message);
        const auto restore = [](const char *name, const QByteArray &value) {
            // The environment reader gives an empty value both for an unset variable and for an
            // empty one, so both are restored as unset.
            if (value.isEmpty())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        restore("XDG_RUNTIME_DIR", runtime);
        restore("TMPDIR", tmpdir);
        QCOMPARE(kind, GitError::Kind::commandFailed);
        // The second argument of withAskpass names the operation and appears in the message, here
        // "git push".
        QVERIFY(message.startsWith(u"Could not prepare GitHub authentication for git push: "_s));
        QVERIFY(!ran);
        QVERIFY(QDir(fx->root() + u"/elsewhere"_s).isEmpty());
    }

    void authenticationFailurePhrases_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("failure");
        // GitHub gives this answer also for a private repository the user may not see, so it
        // counts as a login problem that a token can solve.
        QTest::newRow("not found") << u"remote: Repository not found.\nfatal: ..."_s << true;
        QTest::newRow("username") << u"fatal: could not read Username for 'https://x': terminal prompts disabled"_s
                                  << true;
        QTest::newRow("403") << u"The requested URL returned error: 403"_s << true;
        QTest::newRow("publickey") << u"git@host: Permission denied (publickey)."_s << true;
        // The remote refused the push because of its history. Other credentials would not change
        // that, so it must not lead to a second try with the token.
        QTest::newRow("non-fast-forward") << u" ! [rejected] main -> main (non-fast-forward)"_s << false;
    }
    void authenticationFailurePhrases()
    {
        QFETCH(QString, text);
        QFETCH(bool, failure);
        QCOMPARE(GitService::isPushAuthenticationFailure(text), failure);
    }

    // ---- cache ----

    void cacheFollowsTheHeadLog()
    {
        Settings &settings = Settings::shared();
        const QString remote = fx->makeBareRemote(u"owner/cache"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/cache"_s));
        const QString other = fx->cloneRemote(remote, tmp(u"work/cache-other"_s));
        const auto state = GitService::pushState(repo, true);
        // The entry is stored with the fingerprint of the repository at that moment. Reading it
        // later succeeds only while the fingerprint is still the same.
        PushStateCache::store(settings, state, PushStateCache::fingerprint(repo), repo);
        auto cached = PushStateCache::cachedState(settings, repo);
        QVERIFY(cached);
        QCOMPARE(cached->upstream, state.upstream);
        // The state was read with the file count, but the cache does not give it back: files
        // change without a trace in the head log, so a stored count could be wrong at once.
        QCOMPARE(cached->uncommittedFiles, std::nullopt);

        QVERIFY(fx->commitFile(other, u"o.txt"_s, "o", u"O"_s));
        fx->git({ u"push"_s, u"-q"_s }, other);
        // A fetch moves origin/main and writes that ref's log, not the one of HEAD, so the
        // fingerprint stays the same. A commit adds a line to the log of HEAD and changes it.
        fx->git({ u"fetch"_s, u"-q"_s }, repo);
        QVERIFY2(PushStateCache::cachedState(settings, repo), "a fetch keeps the entry");
        QVERIFY(fx->commitFile(repo, u"a.txt"_s, "a", u"A"_s));
        QVERIFY2(!PushStateCache::cachedState(settings, repo), "a commit outdates the entry");

        QCOMPARE(PushStateCache::fingerprint(tmp(u"missing"_s)), u"unknown"_s);
        fx->git({ u"worktree"_s, u"add"_s, u"-q"_s, tmp(u"work/wt"_s) }, repo);
        // In a linked worktree .git is a small file that points to the real git folder, not a
        // folder itself. The fingerprint has to work there too and ends with a colon and the size
        // of that file.
        QVERIFY(PushStateCache::fingerprint(tmp(u"work/wt"_s))
                    .endsWith(u':' + QString::number(QFileInfo(tmp(u"work/wt/.git"_s)).size())));
    }

    void cacheEntriesWithoutUpstreamAndPruning()
    {
        Settings &settings = Settings::shared();
        GitService::PushState state;
        state.branch = u"b"_s;
        QStringList paths;
        // The "<=" is meant: it makes one path more than the cache may hold, so that pruning has
        // exactly one entry to drop.
        for (int i = 0; i <= PushStateCache::kMaxEntries; ++i) {
            paths.append(u"/repos/r%1"_s.arg(i));
        }
        PushStateCache::Map map;
        for (const QString &p : std::as_const(paths))
            map.insert(p, PushStateCache::Entry { u"unknown"_s, u"b"_s, false, std::nullopt, 1, 0 });
        PushStateCache::save(settings, map);
        const QString json = settings.storedValue(u"githubPushStateCache"_s).toString();
        // An entry without upstream leaves the key out of the stored JSON altogether; it is not
        // written as null or as an empty text.
        QVERIFY(!json.contains(u"upstream"_s));
        // Saving does not enforce the limit. Only prune does, so the surplus entry is still there
        // at this point.
        QCOMPARE(PushStateCache::load(settings).size(), PushStateCache::kMaxEntries + 1);
        // All paths are passed as still known, so the one entry that goes is dropped for the
        // limit. With an empty list, below, no path is known and every entry goes.
        PushStateCache::prune(settings, paths);
        QCOMPARE(PushStateCache::load(settings).size(), PushStateCache::kMaxEntries);
        PushStateCache::prune(settings, {});
        QVERIFY(PushStateCache::load(settings).isEmpty());
        // A damaged stored value loads as an empty cache and raises no error, so the states are
        // simply read from git again.
        settings.setStoredValue(u"githubPushStateCache"_s, u"{not json"_s);
        QVERIFY(PushStateCache::load(settings).isEmpty());
    }

    // ---- clone ----

    void cloneRefusesAnExistingFolderAndCreatesParents()
    {
        fx->makeBareRemote(u"owner/cl"_s);
        GitHttpServer server(fx->root() + u"/remotes"_s, u"tok"_s);
        QVERIFY(server.startServing());
        Endpoints::ScopedOverride web(&Endpoints::githubWeb, server.baseUrl());
        const QString existing = tmp(u"clones/cl"_s);
        QDir().mkpath(existing);
        QString message;
        QCOMPARE(kindOf([&] { GitService::clone(u"owner"_s, u"cl"_s, existing, u"tok"_s); }, &message),
            GitError::Kind::commandFailed);
        // The message is made of the repository name and the parent folder, not the full target
        // path.
        QCOMPARE(message, u"cl already exists in "_s + tmp(u"clones"_s) + u"."_s);

        // None of the three folders above the target exists yet, so the clone has to create them.
        const QString dest = tmp(u"deep/new/parent/cl"_s);
        QCOMPARE(GitService::clone(u"owner"_s, u"cl"_s, dest, u"tok"_s), dest);
        QVERIFY(QFileInfo::exists(dest + u"/README.md"_s));
        // The token is nowhere in the clone's configuration.
        QFile config(dest + u"/.git/config"_s);
        QVERIFY(config.open(QIODevice::ReadOnly));
        QVERIFY(!config.readAll().contains("tok"));
    }

    void failedClonesLeaveNoFolder_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<int>("kind");
        // An empty text in this column stands for "no token" and is turned into an empty optional
        // before the call.
        QTest::newRow("no token: refused") << QString() << int(GitError::Kind::pushAuthenticationFailed);
        QTest::newRow("wrong token") << u"bad"_s << int(GitError::Kind::pushAuthenticationFailed);
    }
    void failedClonesLeaveNoFolder()
    {
        QFETCH(QString, token);
        QFETCH(int, kind);
        fx->makeBareRemote(u"owner/fail"_s);
        GitHttpServer server(fx->root() + u"/remotes"_s, u"right"_s);
        QVERIFY(server.startServing());
        Endpoints::ScopedOverride web(&Endpoints::githubWeb, server.baseUrl());
        const QString dest = tmp(u"clones/fail"_s);
        QCOMPARE(int(kindOf([&] {
            GitService::clone(
                u"owner"_s, u"fail"_s, dest, token.isEmpty() ? std::nullopt : std::optional<QString>(token));
        })),
            kind);
        // A clone that was refused must leave no folder, or the next try would stop at the check
        // for an existing one.
        QVERIFY(!QFileInfo::exists(dest));
    }

    void cloneFromAnUnreachableHostIsCommandFailed()
    {
        // A loopback port where no server is expected, so the connection is refused without
        // leaving the machine. This is not a login problem, and the kind must say so, or the user
        // would be asked for a token in vain.
        Endpoints::ScopedOverride web(&Endpoints::githubWeb, QUrl(u"http://127.0.0.1:9"_s));
        const QString dest = tmp(u"clones/x"_s);
        QCOMPARE(
            kindOf([&] { GitService::clone(u"owner"_s, u"x"_s, dest, std::nullopt); }), GitError::Kind::commandFailed);
        QVERIFY(!QFileInfo::exists(dest));
    }

    // ---- branch, commit and push ----

    void branchNames_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // The title is put in lower case, the spaces become dashes, the "!" is dropped and the
        // standard prefix is added, because the text has no slash of its own.
        QTest::newRow("title") << u"Fix Login Bug!"_s << u"quorvel/fix-login-bug"_s;
        QTest::newRow("prefix kept") << u"Feature/New Thing"_s << u"feature/new-thing"_s;
        // After the dashes, spaces and the slash nothing is left, so the name is built from the
        // number the test passes, 42.
        QTest::newRow("nothing left") << u" - / -- "_s << u"change-42"_s;
        // Two spaces give a single dash, and letters outside ASCII are kept, only in lower case.
        QTest::newRow("accents, double space") << u"\u00C9t\u00E9  report"_s << u"quorvel/\u00E9t\u00E9-report"_s;
    }
    void branchNames()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(GitService::branchName(text, 42), expected);
    }

    void commitAndPushOnNewAndExistingBranch()
    {
        const QString remote = fx->makeBareRemote(u"owner/pr"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/pr"_s));
        QVERIFY(GitFixture::writeFile(repo + u"/change.txt"_s, "1"));
        GitService::BranchPushRequest request { repo, u"quorvel/one"_s, u"main"_s, u"owner"_s, u"pr"_s, u"First"_s };
        auto result = GitService::createBranchCommitAndPush(request);
        QCOMPARE(result.originalBranch, u"main"_s);
        // The returned hash is compared with the branch in the bare remote, which shows that the
        // commit was pushed and not only made.
        QCOMPARE(fx->git({ u"rev-parse"_s, u"quorvel/one"_s }, remote), std::optional<QString>(result.headSHA));
        GitService::returnToBranch(repo, result.originalBranch);
        QCOMPARE(fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo), std::optional<QString>(u"main"_s));

        // The same branch again: it is checked out, not created.
        QVERIFY(GitFixture::writeFile(repo + u"/README.md"_s, "changed"));
        request.message = u"Second"_s;
        result = GitService::createBranchCommitAndPush(request);
        // Two commits beyond main, "First" and "Second": the second call built on the existing
        // branch. Had it been started again from main, the count would be 1.
        QCOMPARE(
            fx->git({ u"rev-list"_s, u"--count"_s, u"main..quorvel/one"_s }, remote), std::optional<QString>(u"2"_s));

        // Nothing to commit with nothing ahead of the remote base: refused, a new branch deleted again.
        fx->git({ u"checkout"_s, u"-q"_s, u"main"_s }, repo);
        // The tree is clean and main is level with the remote, so a new branch would carry
        // nothing. The service has to return to main and remove the branch it made for the
        // attempt.
        request.branch = u"quorvel/empty"_s;
        QCOMPARE(kindOf([&] { GitService::createBranchCommitAndPush(request); }), GitError::Kind::nothingToCommit);
        QCOMPARE(fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo), std::optional<QString>(u"main"_s));
        QCOMPARE(fx->gitStatus({ u"show-ref"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/quorvel/empty"_s }, repo), 1);
    }

    void directPushRefusesAMovedCheckout()
    {
        const QString remote = fx->makeBareRemote(u"owner/moved"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/moved"_s));
        fx->git({ u"checkout"_s, u"-q"_s, u"-b"_s, u"elsewhere"_s }, repo);
        // Branch and base are the same here, which is the direct push. The expected branch is what
        // the user saw when starting; since the checkout is on another one, the reviewed diff may
        // no longer fit and the push stops.
        GitService::BranchPushRequest request { repo, u"main"_s, u"main"_s, u"owner"_s, u"moved"_s, u"m"_s };
        request.expectedBranch = u"main"_s;
        QString message;
        QCOMPARE(kindOf([&] { GitService::createBranchCommitAndPush(request); }, &message),
            GitError::Kind::directPushRequiresBranch);
        QCOMPARE(message,
            u"Direct push stopped because the checkout changed from main to elsewhere. Switch back to "
            "main, run /pr again, and review the current diff."_s);
    }

    void failedCommitRollsBackBranchAndIndex()
    {
        const QString remote = fx->makeBareRemote(u"owner/rb"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/rb"_s));
        QVERIFY(GitFixture::writeFile(repo + u"/staged.txt"_s, "staged"));
        // One file is staged and one is not. The service has to stage changes for its commit, so
        // after a failure the index must return to exactly this mix.
        fx->git({ u"add"_s, u"staged.txt"_s }, repo);
        QVERIFY(GitFixture::writeFile(repo + u"/loose.txt"_s, "loose"));
        QFile index(repo + u"/.git/index"_s);
        QVERIFY(index.open(QIODevice::ReadOnly));
        const QByteArray before = index.readAll();
        index.close();
        // The hook makes the commit fail late, when the branch and the staged files are already in
        // place. Its text on stderr is what the user gets as the message.
        writeScript(repo + u"/.git/hooks/pre-commit"_s, "echo 'hook says no' >&2\nexit 1\n");
        GitService::BranchPushRequest request { repo, u"quorvel/rb"_s, u"main"_s, u"owner"_s, u"rb"_s, u"m"_s };
        QString message;
        QCOMPARE(
            kindOf([&] { GitService::createBranchCommitAndPush(request); }, &message), GitError::Kind::commandFailed);
        QCOMPARE(message, u"hook says no"_s);
        QCOMPARE(fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo), std::optional<QString>(u"main"_s));
        QCOMPARE(fx->gitStatus({ u"show-ref"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/quorvel/rb"_s }, repo), 1);
        QVERIFY(index.open(QIODevice::ReadOnly));
        // Equal bytes mean that staged.txt is still staged and loose.txt still is not. Undoing the
        // commit must touch only the index and the branch, never the files on disk.
        QCOMPARE(index.readAll(), before);
        QVERIFY(QFileInfo::exists(repo + u"/loose.txt"_s));
    }

    void pushFailureAfterACommitKeepsTheCommit()
    {
        const QString remote = fx->makeBareRemote(u"owner/pf"_s);
        const QString repo = fx->cloneRemote(remote, tmp(u"work/pf"_s));
        // Only the push address is broken. Fetching still uses the working one, so the failure
        // comes at the push, after the commit is made.
        fx->git({ u"remote"_s, u"set-url"_s, u"--push"_s, u"origin"_s, u"file:///no/such/remote.git"_s }, repo);
        QVERIFY(GitFixture::writeFile(repo + u"/c.txt"_s, "c"));
        GitService::BranchPushRequest request { repo, u"quorvel/pf"_s, u"main"_s, u"owner"_s, u"pf"_s, u"m"_s };
        QCOMPARE(kindOf([&] { GitService::createBranchCommitAndPush(request); }), GitError::Kind::commandFailed);
        // After a failed push the checkout stays on the new branch, unlike after a failed commit,
        // because the branch now holds the only copy of the user's commit in the history.
        QCOMPARE(
            fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo), std::optional<QString>(u"quorvel/pf"_s));
        // Running again meets "nothing to commit", finds the commit ahead of the remote base and pushes it.
        fx->git({ u"remote"_s, u"set-url"_s, u"--push"_s, u"origin"_s, QUrl::fromLocalFile(remote).toString() }, repo);
        const auto result = GitService::createBranchCommitAndPush(request);
        QCOMPARE(fx->git({ u"rev-parse"_s, u"quorvel/pf"_s }, remote), std::optional<QString>(result.headSHA));
        // The second run starts on quorvel/pf itself, yet main is still reported as the branch to
        // go back to.
        QCOMPARE(result.originalBranch, u"main"_s);
    }

    void commitPushWithTokenFallback()
    {
        const QString token = u"tok-pr"_s;
        fx->makeBareRemote(u"owner/tk"_s);
        GitHttpServer server(fx->root() + u"/remotes"_s, token);
        QVERIFY(server.startServing());
        Endpoints::ScopedOverride web(&Endpoints::githubWeb, server.baseUrl());
        const QString repo = fx->cloneRemote(fx->root() + u"/remotes/owner/tk.git"_s, tmp(u"work/tk"_s));
        fx->git({ u"remote"_s, u"set-url"_s, u"origin"_s, server.baseUrl().toString() + u"/owner/tk.git"_s }, repo);
        QVERIFY(GitFixture::writeFile(repo + u"/t.txt"_s, "t"));
        GitService::BranchPushRequest request { repo, u"quorvel/tk"_s, u"main"_s, u"owner"_s, u"tk"_s, u"m"_s };
        // The commit is made before the push is refused, so it stays on quorvel/tk. The same
        // request with the token then finds nothing new to commit and only has to push.
        QCOMPARE(
            kindOf([&] { GitService::createBranchCommitAndPush(request); }), GitError::Kind::pushAuthenticationFailed);
        QCOMPARE(
            fx->git({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo), std::optional<QString>(u"quorvel/tk"_s));
        request.token = token;
        const auto result = GitService::createBranchCommitAndPush(request);
        QCOMPARE(fx->git({ u"rev-parse"_s, u"quorvel/tk"_s }, fx->root() + u"/remotes/owner/tk.git"_s),
            std::optional<QString>(result.headSHA));
    }
};

// Creates a core application without a GUI, so the tests need no display but still have the event
// loop that the coroutine test waits in. The moc file is included because the class with Q_OBJECT
// is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(GitServiceTest)
#include "gitservicetest.moc"
