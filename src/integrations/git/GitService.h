// The git layer: every git operation of the system runs the git command-line tool through GitService::run,
// with an argument vector (never a shell), in the repository's folder, and never lets git prompt.
#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QHash>
#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

Q_DECLARE_LOGGING_CATEGORY(lcGit)

namespace GitService {

/// Where git is looked for; no search path is consulted.
inline constexpr auto kGitExecutable = "/usr/bin/git";

/// Tests point the runner at another program (an empty text restores the default).
void setExecutableForTests(const QString &path);
[[nodiscard]] QString executable();

using Environment = QHash<QString, QString>;

/// The result of one git run.
struct CommandOutput {
    int status = 0; ///< exit code; -1 when git crashed
    QString stdoutText;
    QString stderrText;
};

/// The git layer's error; what() is the sentence the user sees.
class GitError : public std::exception {
public:
    enum class Kind {
        commandFailed,
        directPushRequiresBranch,
        notInstalled,
        notARepository,
        noOrigin,
        notGitHub,
        nothingToCommit,
        pushAuthenticationFailed,
        detachedHead,
    };

    static GitError commandFailed(const QString &message);
    static GitError directPushRequiresBranch(const QString &expected, const QString &actual);
    static GitError notInstalled();
    static GitError notARepository();
    static GitError noOrigin();
    static GitError notGitHub();
    static GitError nothingToCommit();
    static GitError pushAuthenticationFailed();
    static GitError detachedHead();

    [[nodiscard]] Kind kind() const { return m_kind; }
    [[nodiscard]] QString message() const { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.constData(); }

private:
    GitError(Kind kind, QString message);
    Kind m_kind;
    QString m_message;
    QByteArray m_utf8;
};

// ---- Runner ----

/// Runs git with `arguments` in `directory`. Sets GIT_TERMINAL_PROMPT=0, GIT_OPTIONAL_LOCKS=0,
/// LC_ALL=C.UTF-8 and an empty LANGUAGE, then the caller's entries over them. Blocks until git exits and
/// drains both pipes. A non-zero exit is not an error here. Throws notInstalled, or commandFailed when git
/// cannot be launched.
CommandOutput run(const QStringList &arguments, const QString &directory, const Environment &environment = {});
/// Standard output trimmed on exit 0; otherwise commandFailed with the failure text, else
/// "git <first argument> failed.".
QString output(const QStringList &arguments, const QString &directory);
/// output() with the text discarded.
void check(const QStringList &arguments, const QString &directory);
/// Standard error followed directly by standard output, trimmed at both ends.
[[nodiscard]] QString failureText(const CommandOutput &out);

/// Runs `work` on the thread pool and resumes the caller with its result (or its exception).
template <typename F> auto offMainThread(F work) -> QCoro::Task<decltype(work())>
{
    using R = decltype(work());
    QFuture<R> future = QtConcurrent::run(std::move(work));
    if constexpr (std::is_void_v<R>) {
        co_await future;
        future.waitForFinished(); // rethrows
    } else {
        co_return co_await future;
    }
}

// ---- Repository queries ----

struct GitHubOrigin {
    QString owner;
    QString name;
};

/// The top level of the repository that holds `fileOrFolder`, or nothing.
std::optional<QString> repositoryRoot(const QString &fileOrFolder);
/// Owner and name of an origin on the GitHub web host; throws noOrigin or notGitHub.
GitHubOrigin gitHubOrigin(const QString &repo);
/// The origin's default branch, "main" when unknown.
QString defaultBranch(const QString &repo);
bool refExists(const QString &ref, const QString &repo);
std::optional<QString> baseRef(const QString &base, const QString &repo);
int commitCount(const QString &from, const QString &to, const QString &repo);
/// Throws commandFailed when git cannot tell.
bool localBranchExists(const QString &name, const QString &repo);
QString diff(const QString &base, const QString &repo);
QStringList changedFiles(const QString &base, const QString &repo);

struct StatusLines {
    QStringList lines;
    bool hasChanges = false;
};
StatusLines statusLines(const QString &repo);
/// The working tree's diff against HEAD, untracked files included (without staging their content).
QString workingTreeDiff(const QString &repo);
/// Fetches the branch from origin (outcome ignored), then checks it out.
void fetchAndCheckout(const QString &branch, const QString &repo);

/// Throws commandFailed when `name` begins with "-" or git refuses it as a branch name.
void requireValidBranchName(const QString &name, const QString &repo);

/// The HTTPS address of owner/name on the GitHub web host.
[[nodiscard]] QString gitHubRemoteAddress(const QString &owner, const QString &name);
/// Whether `host` (any case) is the GitHub web host, bare or with "www.".
[[nodiscard]] bool isGitHubHost(const QString &host);

// ---- Push state and push ----

struct PushState {
    QString branch;
    bool isDetached = false;
    std::optional<QString> upstream;
    int ahead = 0;
    int behind = 0;
    std::optional<int> uncommittedFiles;

    friend bool operator==(const PushState &, const PushState &) = default;
};

PushState pushState(const QString &repo, bool countUncommitted);
/// Pushes the current branch, with the token when the user's own credentials are refused.
PushState pushCurrentBranch(const QString &repo, const std::optional<QString> &token);

// ---- Authentication and clone ----

/// True when git's output tells of refused credentials.
[[nodiscard]] bool isPushAuthenticationFailure(const QString &text);
/// Writes the askpass script, runs `body` with GIT_ASKPASS and QUORVEL_GITHUB_TOKEN, removes the script.
CommandOutput withAskpass(
    const QString &token, const QString &label, const std::function<CommandOutput(const Environment &)> &body);
/// The folder the askpass scripts go into ($XDG_RUNTIME_DIR, else a 0700 folder of ours in the temp folder);
/// empty when that name is taken by something that is not our own folder.
[[nodiscard]] QString askpassFolder();
/// The arguments every command that carries the token starts with.
[[nodiscard]] QStringList tokenCommandPrefix();
/// True when a url.*.insteadOf or pushInsteadOf rule seen from `directory` would rewrite `address`.
bool addressIsRewritten(const QString &address, const QString &directory);

/// Clones owner/name from the GitHub web host into `destination`; returns the destination.
QString clone(
    const QString &owner, const QString &name, const QString &destination, const std::optional<QString> &token);

// ---- Branch, commit and push with rollback ----

struct BranchPushResult {
    QString originalBranch;
    QString headSHA;
};

/// A title or proposed branch turned into a branch name; `number` is the fallback suffix.
[[nodiscard]] QString branchName(const QString &text, qint64 number);

struct IndexSnapshot {
    QString path;
    std::optional<QByteArray> data;
    std::optional<int> permissions;

    static IndexSnapshot capture(const QString &repo);
    void restore() const;
};

struct BranchPushRequest {
    QString repo;
    QString branch;
    QString base;
    QString owner;
    QString name;
    QString message;
    std::optional<QString> token;
    std::optional<QString> originalBranch;
    std::optional<QString> expectedBranch;
};

BranchPushResult createBranchCommitAndPush(const BranchPushRequest &request);
void returnToBranch(const QString &repo, const QString &returnBranch);

} // namespace GitService
