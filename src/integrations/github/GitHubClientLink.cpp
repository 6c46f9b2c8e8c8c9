/*
 * Adapts the GitHub client to the repository browser by converting between two sets of records.
 * The client's records mark missing text with an empty optional, the browser's with an empty
 * string, so each list is fetched first and converted afterwards. Ranking goes the other way
 * round: browser records become client records, are ranked, and are converted back.
 */
#include "integrations/github/GitHubClientLink.h"

#include "account/KeychainStore.h"
#include "integrations/github/GitHubClient.h"
#include "integrations/github/GitHubOAuth.h"

namespace {

QList<RepoSummary> clientLinkRecords(const QList<GitHubRepoLogic::RepoSummary> &repos)
{
    QList<RepoSummary> records;
    records.reserve(repos.size());
    for (const GitHubRepoLogic::RepoSummary &repo : repos)
        records.append(GitHubClientLink::browserRecord(repo));
    return records;
}

} // namespace

std::optional<QString> GitHubClientLink::token()
{
    // A stored token of only spaces counts as no connection. Otherwise the text is returned as
    // stored, untrimmed.
    auto stored = KeychainStore::readString(KeychainStore::githubTokenItem);
    if (!stored || stored->trimmed().isEmpty())
        return std::nullopt;
    return stored;
}

std::optional<QString> GitHubClientLink::viewerLogin()
{
    return GitHubOAuth::storedLogin();
}

QCoro::Task<QList<RepoSummary>> GitHubClientLink::listRepositories()
{
    const QList<GitHubRepoLogic::RepoSummary> repos = co_await GitHubClient::listRepositories();
    co_return clientLinkRecords(repos);
}

QCoro::Task<QList<RepoSummary>> GitHubClientLink::searchRepositories(QString query)
{
    const QList<GitHubRepoLogic::RepoSummary> repos = co_await GitHubClient::searchRepositories(std::move(query));
    co_return clientLinkRecords(repos);
}

QCoro::Task<QList<BranchSummary>> GitHubClientLink::listBranches(QString owner, QString name, QString defaultBranch)
{
    const QList<GitHubRepoLogic::BranchSummary> branches
        = co_await GitHubClient::listBranches(std::move(owner), std::move(name), std::move(defaultBranch));
    QList<BranchSummary> records;
    // A branch without a known head commit gets an empty SHA, so readers must test for empty
    // before using it.
    for (const GitHubRepoLogic::BranchSummary &branch : branches)
        records.append(BranchSummary { branch.name, branch.isProtected, branch.headSHA.value_or(QString()),
            branch.isDefault });
    co_return records;
}

QList<RepoSummary> GitHubClientLink::rank(const QList<RepoSummary> &repos, const QString &query) const
{
    // GitHubRepoLogic ranks only its own record type, hence the round trip. A field added to one
    // conversion must be added to the other, or it is lost from ranked lists.
    QList<GitHubRepoLogic::RepoSummary> records;
    records.reserve(repos.size());
    for (const RepoSummary &repo : repos)
        records.append(clientRecord(repo));
    return clientLinkRecords(GitHubRepoLogic::rank(records, query));
}

RepoSummary GitHubClientLink::browserRecord(const GitHubRepoLogic::RepoSummary &repo)
{
    // The values are matched to fields by position, so their order must follow the declaration of
    // RepoSummary.
    return RepoSummary { repo.owner, repo.name, repo.description.value_or(QString()), repo.language.value_or(QString()),
        repo.isPrivate, repo.isFork, repo.isArchived, repo.defaultBranch, repo.pushedAt, repo.htmlURL };
}

GitHubRepoLogic::RepoSummary GitHubClientLink::clientRecord(const RepoSummary &repo)
{
    GitHubRepoLogic::RepoSummary record;
    record.owner = repo.owner;
    record.name = repo.name;
    // Empty text stays unset, which undoes the value_or of browserRecord.
    if (!repo.description.isEmpty())
        record.description = repo.description;
    if (!repo.language.isEmpty())
        record.language = repo.language;
    record.isPrivate = repo.isPrivate;
    record.isFork = repo.isFork;
    record.isArchived = repo.isArchived;
    record.defaultBranch = repo.defaultBranch;
    record.pushedAt = repo.pushedAt;
    record.htmlURL = repo.webURL;
    return record;
}
