// Decoding 500 repository objects (about 600 KB, as five pages of GitHub's answer) into RepoSummary
// records against a bare QJsonDocument::fromJson of the same bytes, and the repository ranking of 1,000
// repositories per keystroke against a plain case-insensitive contains filter.
#include <benchmark/benchmark.h>

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchRepetitions.h"
#include "BestTimeReporter.h"
#include "MedianReporter.h"
#include "integrations/github/GitHubRepoLogic.h"

using namespace Qt::StringLiterals;

namespace {

// Makes synthetic repository objects and times two comparisons over them: pages of JSON turned
// into records against parsing alone, and ranking against a substring filter. Both decoding
// benchmarks read the one set of pages that benchPages keeps, while both ranking benchmarks build
// their list with rankInput before the timed loop starts. main runs them all, then asks the
// reporter for results by benchmark name, so renaming a function or changing a range also means
// changing the strings looked up there. The targets are only printed; they do not affect the exit
// code.
constexpr int kDecodeRepos = 500;
constexpr int kPageSize = 100;
constexpr int kRankRepos = 1000;

const char *const kWords[] = { "tool", "app", "server", "web", "kit", "lib", "cli", "core", "sync", "docs" };

/// One repository object with the fields GitHub sends (padded to about 1.2 KB, as real answers are).
QJsonObject benchRepoObject(int i)
{
    // Two words from the table and the running number, which keeps names unique once the word
    // pairs repeat after 100. For i = 123 the words are at 3 and 2, giving "web-server123"; the
    // owner is org23, so the slug is "org23/web-server123".
    const QString name = QString::fromLatin1(kWords[i % 10]) + u'-' + QString::fromLatin1(kWords[(i / 10) % 10])
        + QString::number(i);
    const QString owner = u"org"_s + QString::number(i % 25);
    const QString slug = owner + u'/' + name;
    QJsonObject ownerObject { { u"login"_s, owner }, { u"id"_s, 1000 + i % 25 }, { u"type"_s, u"Organization"_s },
        { u"avatar_url"_s, QString(u"https://avatars.example/u/"_s + QString::number(i % 25)) },
        { u"html_url"_s, QString(u"https://github.com/"_s + owner) } };
    // The fields vary by remainders of i, so the same number gives the same object on each run.
    // The push day is 1 + i % 28, which stays a valid April day: i = 123 gives
    // "2025-04-12T10:03:00Z".
    QJsonObject object { { u"id"_s, 50000 + i }, { u"node_id"_s, QString(u"R_kgDO"_s + QString::number(i * 7919)) },
        { u"name"_s, name }, { u"full_name"_s, slug }, { u"private"_s, i % 4 == 0 }, { u"owner"_s, ownerObject },
        { u"html_url"_s, QString(u"https://github.com/"_s + slug) },
        { u"description"_s, QString(u"The "_s + name + u" service: builds, tests and ships the "_s + name + u" bundle."_s) },
        { u"fork"_s, i % 9 == 0 }, { u"url"_s, QString(u"https://api.github.com/repos/"_s + slug) },
        { u"language"_s, QString(i % 3 ? u"C++"_s : u"Swift"_s) }, { u"archived"_s, i % 17 == 0 },
        { u"default_branch"_s, i % 5 ? u"main"_s : u"trunk"_s },
        { u"pushed_at"_s, QString(u"2025-04-%1T10:%2:00Z"_s.arg(1 + i % 28, 2, 10, QChar(u'0')).arg(i % 60, 2, 10, QChar(u'0'))) },
        { u"updated_at"_s, u"2025-04-01T00:00:00Z"_s }, { u"stargazers_count"_s, i * 3 },
        { u"topics"_s, QJsonArray { u"desktop"_s, u"linux"_s, u"qt"_s } } };
    for (const QString &key : { u"clone_url"_s, u"git_url"_s, u"ssh_url"_s, u"svn_url"_s, u"issues_url"_s,
             u"pulls_url"_s, u"commits_url"_s, u"branches_url"_s, u"tags_url"_s, u"releases_url"_s })
        object.insert(key, QString(u"https://api.github.com/repos/"_s + slug + u'/' + key));
    return object;
}

/// Five pages of 100 objects, as the client decodes them one page at a time.
const std::vector<QByteArray> &benchPages()
{
    // Built on the first call and kept. The benchmarks take the reference before their loops, so
    // building the pages is not timed.
    static const std::vector<QByteArray> pages = [] {
        std::vector<QByteArray> made;
        // The page count is an integer division, 500 / 100 = 5, so kDecodeRepos has to stay a
        // multiple of kPageSize or the remainder is left out. Page 2 holds objects 200 to 299.
        for (int page = 0; page < kDecodeRepos / kPageSize; ++page) {
            QJsonArray array;
            for (int i = 0; i < kPageSize; ++i)
                array.append(benchRepoObject(page * kPageSize + i));
            made.push_back(QJsonDocument(array).toJson(QJsonDocument::Compact));
        }
        return made;
    }();
    return pages;
}

void decodeIntoRecords(benchmark::State &state)
{
    const auto &pages = benchPages();
    qsizetype decoded = 0;
    for (auto _ : state) {
        // A new list per iteration, so its growth and the release of the records count towards the
        // decoding time.
        QList<GitHubRepoLogic::RepoSummary> repos;
        for (const QByteArray &page : pages) {
            const QJsonArray array = QJsonDocument::fromJson(page).array();
            for (const QJsonValue &value : array) {
                // An object that yields no record is skipped; the "repos" counter below shows how
                // many were kept, so a drop under 500 is visible in the results.
                if (auto repo = GitHubRepoLogic::RepoSummary::fromJson(value.toObject()))
                    repos.append(std::move(*repo));
            }
        }
        decoded = repos.size();
        benchmark::DoNotOptimize(repos);
    }
    state.counters["repos"] = double(decoded);
}

void bareFromJson(benchmark::State &state)
{
    const auto &pages = benchPages();
    for (auto _ : state) {
        for (const QByteArray &page : pages) {
            QJsonDocument document = QJsonDocument::fromJson(page);
            benchmark::DoNotOptimize(document);
        }
    }
}

QList<GitHubRepoLogic::RepoSummary> rankInput()
{
    QList<GitHubRepoLogic::RepoSummary> repos;
    for (int i = 0; i < kRankRepos; ++i) {
        if (auto repo = GitHubRepoLogic::RepoSummary::fromJson(benchRepoObject(i)))
            repos.append(std::move(*repo));
    }
    return repos;
}

// The prefixes of one query as it is typed; the position in this list is the benchmark argument.
// The match narrows on the way: "sync" is in 190 of the 1,000 slugs, "sync-c" in 20, those whose
// number ends in 68 or 78.
const QStringList kKeystrokes { u"s"_s, u"sy"_s, u"syn"_s, u"sync"_s, u"sync-"_s, u"sync-c"_s };

void rankPerKeystroke(benchmark::State &state)
{
    const auto repos = rankInput();
    const QString query = kKeystrokes.at(state.range(0));
    for (auto _ : state) {
        auto ranked = GitHubRepoLogic::rank(repos, query);
        benchmark::DoNotOptimize(ranked);
    }
}

void plainContainsFilter(benchmark::State &state)
{
    const auto repos = rankInput();
    const QString query = kKeystrokes.at(state.range(0));
    for (auto _ : state) {
        // The reference does no scoring or sorting: it copies matching records in input order.
        QList<GitHubRepoLogic::RepoSummary> out;
        for (const auto &repo : repos) {
            if (repo.slug().contains(query, Qt::CaseInsensitive))
                out.append(repo);
        }
        benchmark::DoNotOptimize(out);
    }
}

BENCHMARK(decodeIntoRecords)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(bareFromJson)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(7));
// DenseRange includes both ends, so 0 to 5 makes six runs named "rankPerKeystroke/0" to
// "rankPerKeystroke/5". The range has to match the six entries of kKeystrokes, as the argument
// indexes that list.
BENCHMARK(rankPerKeystroke)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(BenchRepetitions::orCommandLine(5));
BENCHMARK(plainContainsFilter)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(BenchRepetitions::orCommandLine(5));

} // namespace

int main(int argc, char **argv)
{
    BestTimeReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;
    qsizetype bytes = 0;
    for (const QByteArray &page : benchPages())
        bytes += page.size();

    // A benchmark the reporter does not know, such as one excluded by a filter, reads as -1, which
    // the checks below use to leave out its lines. Times are handled as seconds: 0.012 is printed
    // as 12.000 ms.
    const auto value = [&](const std::string &name) { return reporter.find(name).value_or(-1.0); };
    const double decode = value("decodeIntoRecords");
    const double bare = value("bareFromJson");
    if (decode > 0 && bare > 0) {
        std::printf("\nRepoSummary decoding, %d repositories in %d pages, %lld KB (best of the repetitions):\n",
            kDecodeRepos, kDecodeRepos / kPageSize, qlonglong(bytes / 1024));
        std::printf("  into records:          %8.3f ms\n", decode * 1e3);
        std::printf("  QJsonDocument::fromJson: %6.3f ms (reference)\n", bare * 1e3);
        std::printf("  ratio records / bare:  %.2f (target at most 3)\n", decode / bare);
    }
    std::printf("\nGitHubRepoLogic::rank, %d repositories, per keystroke (best of the repetitions):\n", kRankRepos);
    double worst = 0;
    double worstRatio = 0;
    for (int i = 0; i < int(kKeystrokes.size()); ++i) {
        const double r = value("rankPerKeystroke/" + std::to_string(i));
        const double p = value("plainContainsFilter/" + std::to_string(i));
        // Both sides are needed for a ratio, so a keystroke with only one result is left out.
        if (r < 0 || p < 0)
            continue;
        // The two maxima are kept apart, so the slowest keystroke and the largest ratio may come
        // from different queries.
        worst = std::max(worst, r);
        worstRatio = std::max(worstRatio, r / p);
        std::printf("  \"%s\": %7.3f ms, plain contains filter %7.3f ms, ratio %.1f\n", qPrintable(kKeystrokes.at(i)),
            r * 1e3, p * 1e3, r / p);
    }
    if (worst > 0)
        std::printf("  slowest keystroke: %.3f ms (target below 2 ms), largest ratio %.1f\n", worst * 1e3, worstRatio);
    return 0;
}
