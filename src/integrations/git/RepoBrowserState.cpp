/*
 * Computes the lists the browser shows. The refilter methods rebuild the visible lists from the
 * full ones, so rows hidden by one query come back with the next. loadRepositoryRows joins
 * GitHub's list with the local folders to make the rows, and the text helpers word the notices.
 */
#include "integrations/git/RepoBrowserState.h"

#include <QDir>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

using namespace Qt::StringLiterals;

void RepoBrowserContext::refilterRemote(const GitHubLink &link)
{
    QList<RepoSummary> repos;
    repos.reserve(all.size());
    QList<std::pair<QString, RepoRow>> pairs;
    for (const RepoRow &row : std::as_const(all)) {
        repos.append(row.repo);
        pairs.append({ row.key(), row });
    }
    // rank gives back bare summaries, so the full rows, local path included, are found again by
    // slug.
    const QHash<QString, RepoRow> byKey = indexRows(pairs);
    visible.clear();
    for (const RepoSummary &r : link.rank(repos, query)) {
        const auto it = byKey.constFind(r.slug());
        if (it != byKey.cend())
            visible.append(*it);
    }
}

void RepoBrowserContext::refilterLocal()
{
    QHash<QString, LocalRepoRow> byPath;
    QList<LocalRepoLogic::LocalRepo> repos;
    for (const LocalRepoRow &row : std::as_const(localRepos)) {
        // The first row of a path wins, so a checkout listed twice is shown once.
        if (byPath.contains(row.repo.path))
            continue;
        byPath.insert(row.repo.path, row);
        repos.append(row.repo);
    }
    localVisible.clear();
    for (const auto &repo : LocalRepoLogic::filterRepos(repos, query))
        localVisible.append(byPath.value(repo.path));
}

void RepoBrowserContext::linkLocalCheckout(const QString &slug, const QString &path)
{
    localBySlug.insert(slug.toLower(), path);
    // visible holds copies of the rows in all, so both need the path.
    for (auto *list : { &all, &visible }) {
        for (RepoRow &row : *list) {
            if (row.key() == slug)
                row.localPath = path;
        }
    }
}

QHash<QString, RepoRow> indexRows(const QList<std::pair<QString, RepoRow>> &pairs)
{
    QHash<QString, RepoRow> index;
    for (const auto &[key, row] : pairs) {
        // insert would overwrite, and the first row is to stay.
        if (!index.contains(key))
            index.insert(key, row);
    }
    return index;
}

namespace RepoBrowserText {

QString abbreviatedHomePath(const QString &path)
{
    const QString home = QDir::cleanPath(QDir::homePath());
    if (path == home)
        return u"~"_s;
    // The added slash keeps "/home/me2/x" from matching the home "/home/me", while "/home/me/src"
    // becomes "~/src".
    if (home != "/"_L1 && path.startsWith(home + u'/'))
        return u"~"_s + path.mid(home.size());
    return path;
}

QString pushSummaryText(const QString &label, const GitService::PushState &state)
{
    // With label app, branch main, no upstream and 2 uncommitted files: "Pushed app to
    // origin/main. 2 uncommitted files not included."
    QString text = u"Pushed "_s + label + u" to "_s + state.upstream.value_or(u"origin/"_s + state.branch) + u"."_s;
    if (state.uncommittedFiles && *state.uncommittedFiles > 0) {
        const int n = *state.uncommittedFiles;
        text += u" "_s + QString::number(n) + u" uncommitted "_s + (n == 1 ? u"file"_s : u"files"_s)
            + u" not included."_s;
    }
    return text;
}

} // namespace RepoBrowserText

QCoro::Task<std::pair<QList<RepoRow>, QHash<QString, QString>>> loadRepositoryRows(
    GitHubLink &link, std::function<QHash<QString, QString>()> localMap)
{
    // Started before the listing is awaited, so both run at the same time.
    QFuture<QHash<QString, QString>> local = QtConcurrent::run(std::move(localMap));
    QList<RepoSummary> repos;
    std::exception_ptr error;
    try {
        repos = co_await link.listRepositories();
    } catch (...) {
        // co_await is not allowed inside a handler, so the error is kept until the map has been
        // awaited.
        error = std::current_exception();
    }
    const QHash<QString, QString> map = co_await local;
    if (error)
        std::rethrow_exception(error); // the map was still built; the list's error wins
    QList<RepoRow> rows;
    rows.reserve(repos.size());
    for (const RepoSummary &r : std::as_const(repos)) {
        const auto it = map.constFind(r.slug().toLower());
        rows.append(RepoRow { r, it == map.cend() ? std::nullopt : std::optional<QString>(*it) });
    }
    // The map goes along with the rows so that repositories found by a later search can be matched
    // to folders too.
    co_return std::pair { rows, map };
}
