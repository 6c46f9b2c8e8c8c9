/*
 * Runs the git command line as a child process and builds queries, diffs, checkouts, pushes,
 * clones and a commit-and-push with rollback on it. Every command passes through run, which hands
 * back the exit status as data and throws GitError only when git is missing or cannot start. The
 * callers turn a bad status into an exception or into a neutral answer such as 0, false or an
 * empty list. Pushes try the user's own git credentials first and fall back to the token, which
 * reaches git through a short-lived askpass script. The executable override is shared by all
 * threads behind a mutex.
 */
#include "integrations/git/GitService.h"

#include "base/Endpoints.h"
#include "integrations/git/LocalRepoLogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QUrl>
#include <QUuid>

#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcGit, "tamsorvell.pravel.Git")

namespace GitService {

namespace {

// A function-local static is built on first use, so the lock is ready even for a caller that runs
// during static initialisation. It guards the string from gitExecutableOverride, which has no
// locking of its own.
QMutex &gitExecutableMutex()
{
    static QMutex mutex;
    return mutex;
}

QString &gitExecutableOverride()
{
    static QString path;
    return path;
}

// A single invalid byte makes the whole result a null string, so a caller cannot tell undecodable
// output from no output by the text alone and has to look at the exit status as well.
QString gitDecodeUtf8(const QByteArray &bytes)
{
    // Stateless makes a multi-byte character cut off at the end count as an error instead of being
    // held back for a next chunk.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works lazily: the conversion to QString does the decoding, so it has to come
    // before hasError is asked.
    QString text = decoder(bytes);
    if (decoder.hasError())
        return {};
    return text;
}

/// The subcommand of an argument vector: the first argument that is not a global option ("-c x" pairs and
/// other leading dashes skipped).
QString gitSubcommandOf(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        // The value after the flag need not start with a dash, so it is stepped over here. For "-c
        // credential.helper= -c core.hooksPath=/dev/null push" the loop skips two pairs and
        // returns "push"; without the extra step it would return "credential.helper=".
        if (a == "-c"_L1 || a == "-C"_L1) {
            ++i;
            continue;
        }
        if (!a.startsWith(u'-'))
            return a;
    }
    // Reached when the list holds nothing but options, as in "--version"; the first of them then
    // serves as the name.
    return arguments.isEmpty() ? QString() : arguments.first();
}

// Dropping empty parts removes the piece after the final newline, so empty output gives an empty
// list and not a list with one empty line.
QStringList gitSplitLines(const QString &text)
{
    return text.split(u'\n', Qt::SkipEmptyParts);
}

// Git calls the askpass program with the prompt as its first argument, such as "Username for ..."
// or "Password for ...", and reads the answer from its output. The token is taken from the
// environment when the script runs, so the file on disk never contains it. The variable name must
// match the one withAskpass sets.
const QString gitAskpassScriptText = u"#!/bin/sh\n"
                                     "case \"$1\" in\n"
                                     "  *Username*) printf '%s\n' 'x-access-token' ;;\n"
                                     "  *Password*) printf '%s\n' \"$QUORVEL_GITHUB_TOKEN\" ;;\n"
                                     "  *) printf '\n' ;;\n"
                                     "esac"_s;

// The exit status is not looked at, and a git that cannot be started gives "HEAD", the same word
// git prints for a detached checkout. Callers therefore treat "HEAD" as having no branch.
QString gitCurrentBranch(const QString &repo)
{
    try {
        return run({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo).stdoutText.trimmed();
    } catch (const GitError &) {
        return u"HEAD"_s;
    }
}

// A name from a caller that git would read as an option ("--output=...", "-f").
bool gitLooksLikeOption(const QString &name)
{
    return name.startsWith(u'-');
}

GitError gitInvalidBranch(const QString &name)
{
    return GitError::commandFailed(u"\u201C"_s + name + u"\u201D isn't a valid branch name."_s);
}

// Both parts end up in the path of an address given to git, so they are checked before
// gitHubRemoteAddress joins them. The first bad part is the one named in the error.
void gitRequireRepositoryName(const QString &owner, const QString &name)
{
    for (const QString &part : { owner, name }) {
        if (!LocalRepoLogic::isRepoNamePart(part) || gitLooksLikeOption(part))
            throw GitError::commandFailed(u"\u201C"_s + part + u"\u201D isn't a valid GitHub repository name."_s);
    }
}

/// Token push of `branch` to owner/name; exit 0 or pushAuthenticationFailed.
void gitTokenPush(
    const QString &repo, const QString &owner, const QString &name, const QString &branch, const QString &token)
{
    // These checks come before withAskpass, so a refused name, branch or address means that no
    // script is written and the token is not put into the environment of any process.
    gitRequireRepositoryName(owner, name);
    if (gitLooksLikeOption(branch))
        throw gitInvalidBranch(branch);
    // The push goes to an address built from owner and name rather than to "origin", so the token
    // is sent to the configured GitHub host whatever URL the remote has.
    const QString address = gitHubRemoteAddress(owner, name);
    // With a matching rewrite rule git would contact another address than the one built above, so
    // the token is withheld.
    if (addressIsRewritten(address, repo))
        throw GitError::pushAuthenticationFailed();
    const CommandOutput out = withAskpass(token, u"git push"_s, [&](const Environment &env) {
        return run(tokenCommandPrefix() + QStringList { u"push"_s, address, branch }, repo, env);
    });
    if (out.status != 0)
        throw GitError::pushAuthenticationFailed();
}

// An empty string counts as no token, just like an unset optional.
bool gitHasToken(const std::optional<QString> &token)
{
    return token && !token->isEmpty();
}


} // namespace

void setExecutableForTests(const QString &path)
{
    QMutexLocker lock(&gitExecutableMutex());
    gitExecutableOverride() = path;
}

QString executable()
{
    // The returned copy is made before the lock is released, so a concurrent setExecutableForTests
    // cannot change the string while it is being read. An empty override selects the built-in path
    // again.
    QMutexLocker lock(&gitExecutableMutex());
    const QString &o = gitExecutableOverride();
    return o.isEmpty() ? QString::fromLatin1(kGitExecutable) : o;
}

// ---- GitError ----

GitError::GitError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_utf8(m_message.toUtf8())
{
}

GitError GitError::commandFailed(const QString &message)
{
    return GitError(Kind::commandFailed, message);
}

GitError GitError::directPushRequiresBranch(const QString &expected, const QString &actual)
{
    return GitError(Kind::directPushRequiresBranch,
        u"Direct push stopped because the checkout changed from "_s + expected + u" to "_s + actual
            + u". Switch back to "_s + expected + u", run /pr again, and review the current diff."_s);
}

GitError GitError::notInstalled()
{
    return GitError(Kind::notInstalled,
        u"Git isn't installed. Install it with your package manager (for example sudo apt install "
        "git) and try again."_s);
}

GitError GitError::notARepository()
{
    return GitError(Kind::notARepository, u"That folder isn't inside a Git repository."_s);
}

GitError GitError::noOrigin()
{
    return GitError(Kind::noOrigin, u"This repository has no \u201Corigin\u201D remote pointing at GitHub."_s);
}

GitError GitError::notGitHub()
{
    return GitError(Kind::notGitHub,
        u"This repository's origin isn't on github.com, so Quorvel can't open a pull request for it."_s);
}

GitError GitError::nothingToCommit()
{
    return GitError(Kind::nothingToCommit, u"There are no changes to commit."_s);
}

GitError GitError::pushAuthenticationFailed()
{
    return GitError(Kind::pushAuthenticationFailed,
        u"Quorvel couldn't push with either your configured git credentials or the connected GitHub "
        "token. Check that the token has write access to this repository."_s);
}

GitError GitError::detachedHead()
{
    return GitError(Kind::detachedHead,
        u"This repository has no branch checked out (detached HEAD), so there's nothing to push. "
        "Check out a branch and try again."_s);
}

// ---- Runner ----

CommandOutput run(const QStringList &arguments, const QString &directory, const Environment &environment)
{
    // The path is checked before the start so that a missing git gives notInstalled, whose message
    // tells how to install it, rather than a general launch error.
    const QString program = executable();
    const QFileInfo info(program);
    if (!info.isFile() || !info.isExecutable())
        throw GitError::notInstalled();

    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(directory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Git fails at once when it lacks credentials instead of asking on a terminal, where nobody
    // would answer and the wait below would not end.
    env.insert(u"GIT_TERMINAL_PROMPT"_s, u"0"_s);
    // Keeps commands such as status from taking the index lock just to refresh cached file data,
    // which could collide with a git command the user is running.
    env.insert(u"GIT_OPTIONAL_LOCKS"_s, u"0"_s);
    // Pins git's messages to English. isPushAuthenticationFailure and the "nothing to commit" test
    // match English phrases and would miss translated ones. LANGUAGE is emptied because gettext
    // can prefer it to the locale.
    env.insert(u"LC_ALL"_s, u"C.UTF-8"_s);
    env.insert(u"LANGUAGE"_s, QString());
    // The caller's entries go in last, so they replace both inherited values and the ones set
    // above. This is how GIT_INDEX_FILE and GIT_ASKPASS reach git.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(QIODevice::ReadWrite);
    // Neither wait has a time limit: the calling thread is blocked until git ends, which for a
    // fetch, push or clone can take as long as the network does.
    if (!process.waitForStarted(-1))
        throw GitError::commandFailed(u"Could not launch git: "_s + process.errorString());
    process.closeWriteChannel(); // git never waits for input
    // waitForFinished reads both pipes as data arrives, so neither can fill up and block git.
    process.waitForFinished(-1);

    CommandOutput out;
    // A git killed by a signal has no meaningful exit code, so it is reported as -1, which no
    // caller takes for success or for the "not found" status 1.
    out.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    out.stdoutText = gitDecodeUtf8(process.readAllStandardOutput());
    out.stderrText = gitDecodeUtf8(process.readAllStandardError());
    // Arguments carry messages and paths: only the subcommand and the status are logged.
    qCDebug(lcGit, "git %s \u2192 exit %d", qUtf8Printable(gitSubcommandOf(arguments)), out.status);
    return out;
}

// Git writes errors to stderr but some refusals, such as "nothing to commit", to stdout, so both
// are joined with stderr first. The result can be empty, and callers supply their own sentence for
// that case.
QString failureText(const CommandOutput &out)
{
    return QString(out.stderrText + out.stdoutText).trimmed();
}

// The strict form of run: a nonzero status becomes commandFailed carrying git's own text. The
// output is trimmed, so it suits single values such as a hash or a branch name, not text whose
// leading blanks have meaning.
QString output(const QStringList &arguments, const QString &directory)
{
    const CommandOutput out = run(arguments, directory);
    if (out.status == 0)
        return out.stdoutText.trimmed();
    QString text = failureText(out);
    if (text.isEmpty())
        text = u"git "_s + (arguments.isEmpty() ? QString() : arguments.first()) + u" failed."_s;
    throw GitError::commandFailed(text);
}

void check(const QStringList &arguments, const QString &directory)
{
    (void)output(arguments, directory);
}

// ---- Repository queries ----

std::optional<QString> repositoryRoot(const QString &fileOrFolder)
{
    const QFileInfo info(fileOrFolder);
    // Git needs a folder to start in, so for a file the folder holding it is used. A path that
    // does not exist is handled like a file.
    const QString dir = info.isDir() ? info.absoluteFilePath() : info.absolutePath();
    try {
        const CommandOutput out = run({ u"rev-parse"_s, u"--show-toplevel"_s }, dir);
        const QString root = out.stdoutText.trimmed();
        if (out.status != 0 || root.isEmpty())
            return std::nullopt;
        return root;
    } catch (const GitError &) {
        return std::nullopt;
    }
}

QString gitHubRemoteAddress(const QString &owner, const QString &name)
{
    QUrl web = Endpoints::shared().githubWeb;
    QUrl url;
    url.setScheme(web.scheme().isEmpty() ? u"https"_s : web.scheme());
    url.setHost(web.host());
    url.setPort(web.port());
    url.setPath(u"/"_s + owner + u"/"_s + name + u".git"_s);
    return url.toString(QUrl::FullyEncoded);
}

bool isGitHubHost(const QString &host)
{
    const QString webHost = Endpoints::shared().githubWeb.host().toLower();
    const QString h = host.toLower();
    // The empty check keeps a configured address without a host from matching a remote that has no
    // host either.
    return !webHost.isEmpty() && (h == webHost || h == u"www."_s + webHost);
}

GitHubOrigin gitHubOrigin(const QString &repo)
{
    // A failed command and an address that cannot be parsed both count as noOrigin; notGitHub is
    // kept for a readable address on another host.
    const CommandOutput out = run({ u"remote"_s, u"get-url"_s, u"origin"_s }, repo);
    if (out.status != 0)
        throw GitError::noOrigin();
    const auto parsed = LocalRepoLogic::parseRemoteURL(out.stdoutText.trimmed());
    if (!parsed)
        throw GitError::noOrigin();
    if (!isGitHubHost(parsed->host))
        throw GitError::notGitHub();
    return GitHubOrigin { parsed->owner, parsed->repoName };
}

// Counts commits reachable from `to` but not from `from`. Bad names, unknown refs and failed
// commands all give 0, so 0 can mean "none" or "could not tell".
int commitCount(const QString &from, const QString &to, const QString &repo)
{
    if (gitLooksLikeOption(from) || gitLooksLikeOption(to))
        return 0;
    try {
        // With --end-of-options git takes what follows as a revision even if it starts with a
        // dash.
        const CommandOutput out
            = run({ u"rev-list"_s, u"--count"_s, u"--end-of-options"_s, from + u".."_s + to }, repo);
        if (out.status != 0)
            return 0;
        bool ok = false;
        const int n = out.stdoutText.trimmed().toInt(&ok, 10);
        return ok ? n : 0;
    } catch (const GitError &) {
        return 0;
    }
}

QString defaultBranch(const QString &repo)
{
    try {
        const CommandOutput out = run({ u"symbolic-ref"_s, u"refs/remotes/origin/HEAD"_s, u"--short"_s }, repo);
        if (out.status != 0)
            return u"main"_s;
        const QString text = out.stdoutText.trimmed();
        // The short form looks like "origin/main", and the part after the last slash is "main".
        // Text without a slash, or with nothing after it, falls back to "main", as does a clone
        // where origin/HEAD is not set.
        const qsizetype slash = text.lastIndexOf(u'/');
        if (slash < 0 || slash + 1 >= text.size())
            return u"main"_s;
        return text.mid(slash + 1);
    } catch (const GitError &) {
        return u"main"_s;
    }
}

bool refExists(const QString &ref, const QString &repo)
{
    if (ref.isEmpty() || gitLooksLikeOption(ref))
        return false;
    try {
        return run({ u"rev-parse"_s, u"--verify"_s, u"--quiet"_s, u"--end-of-options"_s, ref }, repo).status == 0;
    } catch (const GitError &) {
        return false;
    }
}

// The remote-tracking branch wins over a local one of the same name: "main" gives "origin/main" if
// that exists, then "main", then nothing. A stale local branch therefore does not distort the
// comparison.
std::optional<QString> baseRef(const QString &base, const QString &repo)
{
    if (gitLooksLikeOption(base))
        return std::nullopt;
    if (refExists(u"origin/"_s + base, repo))
        return u"origin/"_s + base;
    if (refExists(base, repo))
        return base;
    return std::nullopt;
}

bool localBranchExists(const QString &name, const QString &repo)
{
    if (name.isEmpty() || gitLooksLikeOption(name))
        return false;
    // The full "refs/heads/" name makes the match exact, so a tag or remote branch of the same
    // name does not count. Status 1 means the branch is absent; other failures throw, because
    // createBranchCommitAndPush must not mistake an error for a missing branch and later delete
    // it.
    const CommandOutput out = run({ u"show-ref"_s, u"--verify"_s, u"--quiet"_s, u"refs/heads/"_s + name }, repo);
    if (out.status == 0)
        return true;
    if (out.status == 1)
        return false;
    const QString text = failureText(out);
    throw GitError::commandFailed(text.isEmpty() ? u"Could not inspect the local branch."_s : text);
}

QString diff(const QString &base, const QString &repo)
{
    const auto ref = baseRef(base, repo);
    if (!ref)
        return {};
    // Three dots compare HEAD with the merge base, so commits that were added to the base after
    // the branch split off do not show up as changes.
    const CommandOutput out = run({ u"diff"_s, u"--end-of-options"_s, *ref + u"...HEAD"_s }, repo);
    if (out.status != 0)
        throw GitError::commandFailed(out.stderrText);
    return out.stdoutText;
}

// Uses the same range as diff but is lenient: where diff throws on a failed command, this gives an
// empty list.
QStringList changedFiles(const QString &base, const QString &repo)
{
    const auto ref = baseRef(base, repo);
    if (!ref)
        return {};
    try {
        const CommandOutput out
            = run({ u"diff"_s, u"--name-only"_s, u"--end-of-options"_s, *ref + u"...HEAD"_s }, repo);
        if (out.status != 0)
            return {};
        return gitSplitLines(out.stdoutText);
    } catch (const GitError &) {
        return {};
    }
}

StatusLines statusLines(const QString &repo)
{
    // Uses run and not output because each line starts with two status columns that may be blank.
    // Trimming would turn " M a.txt" into "M a.txt" and shift the columns of the first line.
    const CommandOutput out = run({ u"status"_s, u"--porcelain"_s }, repo);
    if (out.status != 0)
        throw GitError::commandFailed(out.stderrText);
    StatusLines result;
    result.lines = gitSplitLines(out.stdoutText);
    result.hasChanges = !result.lines.isEmpty();
    return result;
}

QString workingTreeDiff(const QString &repo)
{
    // The steps below mark the untracked files in an index, which must not be the user's: a copy of it
    // in a temporary folder takes the marks, and the user's staging (a "git rm --cached", a file staged
    // in part) stays as it was.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw GitError::commandFailed(u"Could not make a temporary folder for the diff."_s);
    const CommandOutput located = run({ u"rev-parse"_s, u"--git-path"_s, u"index"_s }, repo);
    if (located.status != 0)
        throw GitError::commandFailed(failureText(located));
    // Git may print the index path relative to its working folder, so it is resolved against repo;
    // an absolute path, as in a linked worktree, stays as it is. Asking git avoids assuming that
    // the index lies in ".git".
    const QString userIndex = QDir(repo).absoluteFilePath(located.stdoutText.trimmed());
    const QString indexCopy = scratch.filePath(u"index"_s);
    // A repository where nothing was ever staged may have no index file; git then starts from an
    // empty one at the copy's path.
    if (QFileInfo::exists(userIndex) && !QFile::copy(userIndex, indexCopy))
        throw GitError::commandFailed(u"Could not copy the index for the diff."_s);
    const Environment ownIndex { { u"GIT_INDEX_FILE"_s, indexCopy } };

    // NUL-separated names: the line form quotes unusual names ("\303\251 x.txt"), which then match nothing.
    QStringList untracked;
    try {
        const CommandOutput listed
            = run({ u"ls-files"_s, u"-z"_s, u"--others"_s, u"--exclude-standard"_s }, repo, ownIndex);
        untracked = listed.stdoutText.split(QChar(u'\0'), Qt::SkipEmptyParts);
    } catch (const GitError &) {
        untracked.clear();
    }
    // Literal pathspecs after "--": a file named "-n" or "*.txt" is that file, not an option or a pattern.
    const QStringList literal { u"--literal-pathspecs"_s };
    if (!untracked.isEmpty()) {
        try {
            (void)run(literal + QStringList { u"add"_s, u"--intent-to-add"_s, u"--"_s } + untracked, repo, ownIndex);
        } catch (const GitError &) {
        }
    }
    // Comparing with HEAD covers staged and unstaged changes together. In a repository without a
    // commit HEAD does not resolve, and the failure is thrown.
    const CommandOutput out = run({ u"diff"_s, u"HEAD"_s }, repo, ownIndex);
    if (out.status != 0)
        throw GitError::commandFailed(out.stderrText);
    return out.stdoutText;
}

void requireValidBranchName(const QString &name, const QString &repo)
{
    // The dash test has to come first, since the name is itself passed to git as an argument in
    // the next step.
    if (name.isEmpty() || gitLooksLikeOption(name))
        throw gitInvalidBranch(name);
    const CommandOutput out = run({ u"check-ref-format"_s, u"--branch"_s, name }, repo);
    if (out.status != 0)
        throw gitInvalidBranch(name);
}

// The fetch is allowed to fail, for instance offline or for a branch that exists only locally. The
// checkout alone decides the outcome, and its error is the one reported.
void fetchAndCheckout(const QString &branch, const QString &repo)
{
    requireValidBranchName(branch, repo);
    try {
        (void)run({ u"fetch"_s, u"origin"_s, branch }, repo);
    } catch (const GitError &) {
    }
    const CommandOutput out = run({ u"checkout"_s, branch }, repo);
    if (out.status != 0) {
        const QString text = failureText(out);
        throw GitError::commandFailed(text.isEmpty() ? u"git checkout "_s + branch + u" failed."_s : text);
    }
}

// ---- Push state and push ----

PushState pushState(const QString &repo, bool countUncommitted)
{
    PushState state;
    state.branch = gitCurrentBranch(repo);
    state.isDetached = state.branch == "HEAD"_L1 || state.branch.isEmpty();
    std::optional<QString> upstream;
    try {
        const CommandOutput out
            = run({ u"rev-parse"_s, u"--abbrev-ref"_s, u"--symbolic-full-name"_s, u"@{upstream}"_s }, repo);
        const QString text = out.stdoutText.trimmed();
        if (out.status == 0 && !text.isEmpty())
            upstream = text;
    } catch (const GitError &) {
    }
    // With an upstream, ahead and behind are measured against it. Without one, ahead is estimated
    // from the default branch and behind is left alone; a detached checkout gets neither.
    if (upstream) {
        state.upstream = upstream;
        try {
            // The left side is the upstream and the right side HEAD, so output "2\t3" means 2
            // commits behind and 3 ahead. Anything but exactly two numbers leaves both fields as
            // they were.
            const CommandOutput out
                = run({ u"rev-list"_s, u"--left-right"_s, u"--count"_s, *upstream + u"...HEAD"_s }, repo);
            if (out.status == 0) {
                static const QRegularExpression blanks(u"[ \t\n]+"_s);
                QList<int> numbers;
                for (const QString &piece : out.stdoutText.split(blanks, Qt::SkipEmptyParts)) {
                    bool ok = false;
                    const int n = piece.toInt(&ok, 10);
                    if (ok)
                        numbers.append(n);
                }
                if (numbers.size() == 2) {
                    state.behind = numbers.at(0);
                    state.ahead = numbers.at(1);
                }
            }
        } catch (const GitError &) {
        }
    } else if (!state.isDetached) {
        if (const auto base = baseRef(defaultBranch(repo), repo))
            state.ahead = commitCount(*base, u"HEAD"_s, repo);
    }
    if (countUncommitted) {
        try {
            state.uncommittedFiles = int(statusLines(repo).lines.size());
        } catch (const GitError &) {
        }
    }
    return state;
}

// Ordinary push first, token push only when git's text looks like an authentication failure. Other
// failures, such as a rejected non-fast-forward, are reported as they are, since a different
// credential would not help.
PushState pushCurrentBranch(const QString &repo, const std::optional<QString> &token)
{
    const PushState state = pushState(repo, true);
    if (state.isDetached)
        throw GitError::detachedHead();
    // A branch without an upstream goes on even with 0 commits ahead, because the push also
    // publishes it and sets the upstream through -u.
    if (state.upstream && state.ahead < 1)
        return state;
    // A remote that is missing or not on GitHub is tolerated here, as the user's own credentials
    // may still be able to push to it. It matters only for the token, which needs an owner and a
    // name.
    std::optional<GitHubOrigin> origin;
    try {
        origin = gitHubOrigin(repo);
    } catch (const GitError &) {
    }
    const CommandOutput out = run({ u"push"_s, u"-u"_s, u"origin"_s, state.branch }, repo);
    if (out.status == 0)
        return pushState(repo, true);
    if (isPushAuthenticationFailure(out.stderrText + out.stdoutText)) {
        if (!origin || !gitHasToken(token))
            throw GitError::pushAuthenticationFailed();
        gitTokenPush(repo, origin->owner, origin->name, state.branch, *token);
        return pushState(repo, true);
    }
    const QString text = failureText(out);
    throw GitError::commandFailed(text.isEmpty() ? u"git push failed."_s : text);
}

// ---- Authentication and clone ----

bool isPushAuthenticationFailure(const QString &text)
{
    static const char *const phrases[] = {
        "authentication failed",
        "could not read username",
        "could not read password",
        "permission denied (publickey",
        "http 403",
        "error: 403",
        "the requested url returned error: 403",
        "repository not found",
    };
    for (const char *phrase : phrases) {
        if (text.contains(QLatin1StringView(phrase), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString askpassFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return runtime;
    // A folder of our own in the shared temporary folder: made 0700, and refused (left unusable, so the
    // script is never written) when something else already holds the name.
    const QString folder = QDir::tempPath() + u"/quorvel-git-"_s + QString::number(::getuid());
    const QByteArray encoded = QFile::encodeName(folder);
    ::mkdir(encoded.constData(), 0700);
    struct stat st { };
    // The result of mkdir is ignored because the folder may remain from an earlier call; this
    // check decides instead. lstat does not follow a symbolic link, so a link under this name is
    // refused, as is a folder of another user.
    if (::lstat(encoded.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return {};
    // The mask 077 picks the group and other permission bits. A folder with 0755 gives 055, which
    // is not zero, and is narrowed to 0700.
    if ((st.st_mode & 077) != 0)
        ::chmod(encoded.constData(), 0700);
    return folder;
}

QStringList tokenCommandPrefix()
{
    // No stored credential answers for the token, and no repository hook runs with the token in its
    // environment.
    return { u"-c"_s, u"credential.helper="_s, u"-c"_s, u"core.hooksPath=/dev/null"_s };
}

// The script lives only while body runs and is removed on return and on exception alike, so body
// must have waited for git to end before it returns. The random name keeps simultaneous calls from
// sharing or deleting each other's script.
CommandOutput withAskpass(
    const QString &token, const QString &label, const std::function<CommandOutput(const Environment &)> &body)
{
    const QString folder = askpassFolder();
    const QFileInfo folderInfo(folder);
    const QString path
        = folder + u"/quorvel-git-askpass-"_s + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + u".sh"_s;
    const auto fail = [&](const QString &description) {
        QFile::remove(path);
        return GitError::commandFailed(
            u"Could not prepare GitHub authentication for "_s + label + u": "_s + description);
    };
    if (folder.isEmpty())
        throw fail(u"no private folder is available for it."_s);
    if (!folderInfo.isDir() || !folderInfo.isWritable())
        throw fail(u"the folder "_s + folder + u" can't be written."_s);
    {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            throw fail(file.errorString());
        // The owner-only mode is set before the content is written, and again after commit has
        // moved the file to its final name. Git needs the execute bit to start the script.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        file.write(gitAskpassScriptText.toUtf8());
        if (!file.commit())
            throw fail(file.errorString());
    }
    if (!QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        throw fail(u"its permissions could not be set."_s);

    const Environment env { { u"GIT_ASKPASS"_s, path }, { u"QUORVEL_GITHUB_TOKEN"_s, token } };
    try {
        CommandOutput out = body(env);
        QFile::remove(path);
        return out;
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

bool addressIsRewritten(const QString &address, const QString &directory)
{
    try {
        const CommandOutput out
            = run({ u"config"_s, u"--get-regexp"_s, u"^url\\..*\\.(insteadof|pushinsteadof)$"_s }, directory);
        if (out.status != 0)
            return false;
        for (const QString &line : gitSplitLines(out.stdoutText)) {
            const qsizetype space = line.indexOf(u' ');
            if (space < 0)
                continue;
            const QString prefix = line.mid(space + 1).trimmed();
            if (!prefix.isEmpty() && address.startsWith(prefix))
                return true;
        }
    } catch (const GitError &) {
    }
    return false;
}

QString clone(
    const QString &owner, const QString &name, const QString &destination, const std::optional<QString> &token)
{
    gitRequireRepositoryName(owner, name);
    // A trailing slash has to go first: QFileInfo would take "/a/b/" as its own parent, while the
    // cleaned "/a/b" gives "/a".
    const QString dest = QDir::cleanPath(destination);
    const QFileInfo destInfo(dest);
    const QString parent = destInfo.absolutePath();
    if (!QDir().mkpath(parent))
        throw GitError::commandFailed(u"Could not create "_s + parent + u": the folder could not be made."_s);
    // This refusal is also what permits the cleanup further down: as nothing was there before,
    // whatever is found at dest after a failed clone was left by it. The link test catches a
    // dangling symbolic link, for which exists is false.
    if (destInfo.exists() || destInfo.isSymLink())
        throw GitError::commandFailed(destInfo.fileName() + u" already exists in "_s + parent + u"."_s);

    const QString address = gitHubRemoteAddress(owner, name);
    // After "--", neither the address nor the folder can be read as an option.
    const QStringList cloneArgs { u"clone"_s, u"--filter=blob:none"_s, u"--"_s, address, dest };
    CommandOutput out;
    if (gitHasToken(token)) {
        if (addressIsRewritten(address, parent))
            throw GitError::pushAuthenticationFailed();
        out = withAskpass(*token, u"git clone"_s,
            [&](const Environment &env) { return run(tokenCommandPrefix() + cloneArgs, parent, env); });
    } else {
        // The empty helper value clears the list of credential helpers, so without a token the
        // clone runs anonymously with respect to stored logins.
        out = run(QStringList { u"-c"_s, u"credential.helper="_s } + cloneArgs, parent);
    }
    if (out.status == 0)
        return dest;
    // A partly filled folder would make the next attempt stop at the "already exists" check. A
    // link is removed itself rather than followed.
    if (QFileInfo(dest).isDir() && !QFileInfo(dest).isSymLink())
        QDir(dest).removeRecursively();
    else
        QFile::remove(dest);
    if (isPushAuthenticationFailure(out.stderrText + out.stdoutText))
        throw GitError::pushAuthenticationFailed();
    const QString text = failureText(out);
    throw GitError::commandFailed(text.isEmpty() ? u"git clone failed."_s : text);
}

// ---- Branch, commit and push with rollback ----

QString branchName(const QString &text, qint64 number)
{
    QString out;
    bool inRun = false;
    // Going by code points keeps letters outside the basic plane whole; as single UTF-16 units
    // their halves would not count as letters.
    for (const char32_t c : QStringView(text.toLower()).toUcs4()) {
        const bool keep = QChar::isLetterOrNumber(c) || c == U'/';
        if (keep) {
            out += QString::fromUcs4(&c, 1);
            inRun = false;
        } else if (!inRun) {
            out += u'-';
            inRun = true;
        }
    }
    qsizetype start = 0;
    qsizetype end = out.size();
    while (start < end && (out.at(start) == u'-' || out.at(start) == u'/'))
        ++start;
    while (end > start && (out.at(end - 1) == u'-' || out.at(end - 1) == u'/'))
        --end;
    out = out.mid(start, end - start);
    if (out.isEmpty())
        return u"change-"_s + QString::number(number);
    if (out.contains(u'/'))
        return out;
    return u"quorvel/"_s + out;
}

// Must be taken before the checkout and "git add -A", both of which rewrite the index. The bytes
// are kept in memory, so a partly staged file can be brought back exactly.
IndexSnapshot IndexSnapshot::capture(const QString &repo)
{
    IndexSnapshot snapshot;
    const QString printed = output({ u"rev-parse"_s, u"--git-path"_s, u"index"_s }, repo);
    snapshot.path = printed.startsWith(u'/') ? printed : QDir(repo).filePath(printed);
    QFile file(snapshot.path);
    if (file.open(QIODevice::ReadOnly))
        snapshot.data = file.readAll();
    if (QFileInfo::exists(snapshot.path))
        snapshot.permissions = int(QFile::permissions(snapshot.path));
    return snapshot;
}

// Failures are logged and not thrown, because this runs during a rollback and a new exception
// would replace the error that caused it. Unset data means no index was read at capture, so one
// that exists now is removed.
void IndexSnapshot::restore() const
{
    if (data) {
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
            qCCritical(lcGit, "Could not restore the pre-/pr git index: %s", qUtf8Printable(file.errorString()));
            return;
        }
        if (permissions && !QFile::setPermissions(path, QFile::Permissions(*permissions)))
            qCCritical(lcGit, "Could not restore the pre-/pr git index: the permissions could not be set");
    } else if (QFileInfo::exists(path) && !QFile::remove(path)) {
        qCCritical(lcGit, "Could not restore the pre-/pr git index: the file could not be removed");
    }
}

// The order is: check names, note the starting point, snapshot the index, switch, commit, push.
// Nothing in the repository changes before the snapshot, so errors up to there need no rollback.
BranchPushResult createBranchCommitAndPush(const BranchPushRequest &r)
{
    const QString &repo = r.repo;
    const QString &branch = r.branch;
    for (const QString &name : { r.base, r.originalBranch.value_or(QString()), r.expectedBranch.value_or(QString()) }) {
        if (gitLooksLikeOption(name))
            throw gitInvalidBranch(name);
    }
    const QString current = output({ u"rev-parse"_s, u"--abbrev-ref"_s, u"HEAD"_s }, repo);
    // A direct push is bound to the branch the user saw. If the checkout has moved since, it stops
    // before anything is touched.
    if (r.expectedBranch && *r.expectedBranch != current)
        throw GitError::directPushRequiresBranch(*r.expectedBranch, current);
    requireValidBranchName(branch, repo);
    const QString startCommit = output({ u"rev-parse"_s, u"HEAD"_s }, repo);
    const bool existed = localBranchExists(branch, repo);

    // Chooses where the user goes back to: the caller's branch, else the current one if it differs
    // from the target. When already on the target, the previously checked-out branch is tried,
    // then the base if it exists locally, and at last the current branch itself.
    QString returnBranch;
    if (r.originalBranch && !r.originalBranch->isEmpty()) {
        returnBranch = *r.originalBranch;
    } else if (current != branch) {
        returnBranch = current;
    } else {
        try {
            const CommandOutput prev = run({ u"rev-parse"_s, u"--abbrev-ref"_s, u"@{-1}"_s }, repo);
            const QString p = prev.stdoutText.trimmed();
            if (prev.status == 0 && !p.isEmpty() && p != "HEAD"_L1 && p != branch)
                returnBranch = p;
        } catch (const GitError &) {
        }
        if (returnBranch.isEmpty() && r.base != branch && localBranchExists(r.base, repo))
            returnBranch = r.base;
        if (returnBranch.isEmpty())
            returnBranch = current;
    }
    const IndexSnapshot snapshot = IndexSnapshot::capture(repo);

    bool switched = false;
    const auto rollback = [&]() {
        // A detached start is recorded as "HEAD", and checking that out would stay on the new
        // branch, so the commit hash is used.
        const QString target = returnBranch == "HEAD"_L1 ? startCommit : returnBranch;
        bool checkedOut = false;
        try {
            checkedOut = run({ u"checkout"_s, target }, repo).status == 0;
        } catch (const GitError &) {
        }
        // Comes after the checkout, which writes its own index and would overwrite a restored one.
        // It also runs when the checkout failed, so the user's staging is brought back in either
        // case.
        snapshot.restore();
        if (!checkedOut) {
            qCCritical(lcGit, "Could not restore the original branch after a failed /pr attempt.");
            return;
        }
        // The branch is deleted only if this call created it and it holds no commit beyond the
        // starting one, because -D discards unmerged work without asking.
        if (!existed && switched && commitCount(startCommit, branch, repo) == 0) {
            bool removed = false;
            try {
                removed = run({ u"branch"_s, u"-D"_s, branch }, repo).status == 0;
            } catch (const GitError &) {
            }
            if (!removed)
                qCCritical(lcGit, "Could not remove the empty branch after a failed /pr attempt.");
        }
    };

    try {
        if (existed) {
            if (current != branch)
                check({ u"checkout"_s, branch }, repo);
        } else {
            check({ u"checkout"_s, u"-b"_s, branch }, repo);
        }
    } catch (...) {
        rollback();
        throw;
    }
    // Set only after the checkout succeeded, so a rollback from the block above does not try to
    // delete a branch that was not made here.
    switched = true;

    bool committed = false;
    int aheadBefore = 0;
    try {
        aheadBefore = commitCount(u"origin/"_s + r.base, branch, repo);
        check({ u"add"_s, u"-A"_s }, repo);
        const CommandOutput commit = run({ u"commit"_s, u"-m"_s, r.message }, repo);
        if (commit.status == 0) {
            committed = true;
        } else if (QString(commit.stderrText + commit.stdoutText)
                       .contains("nothing to commit"_L1, Qt::CaseInsensitive)) {
            // A clean tree is fine when earlier commits still wait to be pushed: 2 commits ahead
            // of the base go on to the push, 0 raise nothingToCommit. This also lets a second
            // attempt succeed after a commit whose push failed.
            if (commitCount(u"origin/"_s + r.base, branch, repo) <= 0)
                throw GitError::nothingToCommit();
        } else {
            const QString text = failureText(commit);
            throw GitError::commandFailed(text.isEmpty() ? u"git commit failed."_s : text);
        }
        const CommandOutput push = run({ u"push"_s, u"-u"_s, u"origin"_s, branch }, repo);
        if (push.status != 0) {
            if (isPushAuthenticationFailure(push.stderrText + push.stdoutText)) {
                if (!gitHasToken(r.token))
                    throw GitError::pushAuthenticationFailed();
                gitTokenPush(repo, r.owner, r.name, branch, *r.token);
            } else {
                const QString text = failureText(push);
                throw GitError::commandFailed(text.isEmpty() ? u"git push failed."_s : text);
            }
        }
        const QString headSHA = output({ u"rev-parse"_s, u"HEAD"_s }, repo);
        return BranchPushResult { returnBranch, headSHA };
    } catch (...) {
        // Undo only while there is no work on the branch to lose. After a new commit, or when the
        // branch was already ahead of the base, the checkout stays there so that the push can be
        // tried again.
        if (!committed && aheadBefore < 1)
            rollback();
        throw;
    }
}

void returnToBranch(const QString &repo, const QString &returnBranch)
{
    if (returnBranch.isEmpty() || gitLooksLikeOption(returnBranch))
        throw gitInvalidBranch(returnBranch);
    if (gitCurrentBranch(repo) == returnBranch)
        return;
    // The dash goes to the previously checked-out branch, which need not be the wanted one, so the
    // result is compared. If it differs or the command failed, the branch is checked out by name
    // and a failure there is thrown.
    const CommandOutput back = run({ u"checkout"_s, u"-"_s }, repo);
    if (back.status == 0 && gitCurrentBranch(repo) == returnBranch)
        return;
    check({ u"checkout"_s, returnBranch }, repo);
}

} // namespace GitService
