// The record of a git checkout found on disk and the pure rules around it: reading git's metadata text,
// cutting remote addresses, grouping, ranking and ordering checkouts. Nothing here touches the disk.
#pragma once

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>
#include <utility>

class Settings;

namespace LocalRepoLogic {

struct ParsedRemote {
    QString host;
    QString owner;
    QString repoName;
};

struct Remote {
    QString name;
    QString url;
    std::optional<QString> host;
    std::optional<QString> owner;
    std::optional<QString> repoName;

    friend bool operator==(const Remote &, const Remote &) = default;
};

struct LocalRepo {
    QString path; ///< the working-tree folder, cleaned
    QList<Remote> remotes;
    std::optional<QString> branch;
    std::optional<QDateTime> lastActivity;
    bool isLinkedWorktree = false;

    friend bool operator==(const LocalRepo &, const LocalRepo &) = default;

    /// The remote named "origin", else the first.
    [[nodiscard]] std::optional<Remote> originRemote() const;
    /// owner/name of an origin on the GitHub web host.
    [[nodiscard]] std::optional<QString> githubSlug() const;
    [[nodiscard]] QString folderName() const;
};

struct Affiliation {
    enum class Kind { personal, organization, otherHost, localOnly };
    Kind kind = Kind::localOnly;
    QString payload;

    [[nodiscard]] QString label() const;
    friend bool operator==(const Affiliation &, const Affiliation &) = default;
};

/// Folder names the scanner never descends into.
[[nodiscard]] const QSet<QString> &skippedDirectoryNames();

/// Whether `part` may stand as a repository's owner or name: only the characters GitHub allows
/// (letters, digits, "_", "." and "-"), never "." or "..". Owners and names go into API paths.
[[nodiscard]] bool isRepoNamePart(const QString &part);
/// Host, owner and name of a remote's address (scp form or URL); none when the last two pieces of
/// its path are not owner and name by isRepoNamePart (a dot segment, an encoded slash).
std::optional<ParsedRemote> parseRemoteURL(const QString &url);
QList<Remote> parseRemotes(const QString &configText);
std::optional<QString> remoteSectionName(const QString &line);
std::optional<std::pair<QString, QString>> configKeyValue(const QString &line);
std::optional<QString> branchFromHEAD(const QString &text);
/// The git folder named by a ".git" file's "gitdir:" line, resolved against `checkoutFolder`.
std::optional<QString> gitDirFromDotGitFile(const QString &text, const QString &checkoutFolder);
QString commonDir(const QString &gitDir, const std::optional<QString> &commondirText);

QList<std::pair<Affiliation, QList<LocalRepo>>> groupedByAffiliation(
    const QList<LocalRepo> &repos, const std::optional<QString> &viewerLogin);
void sortByActivity(QList<LocalRepo> &repos);
/// Rank 0 (best) to 5 of a checkout for a query already trimmed and lower-cased; nothing when no match.
std::optional<int> matchRank(const LocalRepo &repo, const QString &query);
QList<LocalRepo> filterRepos(const QList<LocalRepo> &repos, const QString &query);

/// The folder new clones go into ("githubCloneDirectory", else ~/Developer).
QString cloneDirectory(const Settings &settings);

} // namespace LocalRepoLogic
