// The local-checkout scan of a generated tree (10,000 folders, 200 checkouts, depth 3) against a bare
// QDirIterator walk of the same folders, and the checkout filter of 2,000 checkouts per keystroke against a
// plain substring filter.
#include <benchmark/benchmark.h>

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchRepetitions.h"
#include "BestTimeReporter.h"
#include "MedianReporter.h"
#include "integrations/git/LocalRepoLogic.h"
#include "integrations/git/LocalRepoScanner.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kTop = 10;
constexpr int kMiddle = 10;
constexpr int kLeaves = 99; // 10 + 100 + 9,900 folders below the root
constexpr int kCheckouts = 200;
constexpr int kFilterRepos = 2000;

void writeBenchFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

/// The generated tree, made once per run.
const QString &benchTree()
{
    static std::unique_ptr<QTemporaryDir> dir;
    static QString root;
    if (dir)
        return root;
    dir = std::make_unique<QTemporaryDir>();
    root = dir->path() + u"/tree"_s;
    int leaf = 0;
    int checkouts = 0;
    const int stride = (kTop * kMiddle * kLeaves) / kCheckouts;
    for (int a = 0; a < kTop; ++a) {
        for (int b = 0; b < kMiddle; ++b) {
            for (int c = 0; c < kLeaves; ++c, ++leaf) {
                const QString folder = root + u"/t%1/m%2/leaf%3"_s.arg(a).arg(b).arg(c);
                if (leaf % stride == 0 && checkouts < kCheckouts) {
                    ++checkouts;
                    QDir().mkpath(folder + u"/.git/logs"_s);
                    writeBenchFile(folder + u"/.git/HEAD"_s, "ref: refs/heads/main\n");
                    writeBenchFile(folder + u"/.git/logs/HEAD"_s, "0000 1111 A <a@b> 0 +0000\tcommit\n");
                    writeBenchFile(folder + u"/.git/config"_s,
                        "[core]\n\tbare = false\n[remote \"origin\"]\n\turl = git@github.com:owner/repo"
                            + QByteArray::number(checkouts) + ".git\n");
                } else {
                    QDir().mkpath(folder);
                }
            }
        }
    }
    return root;
}

/// The reference: every folder to depth 3 listed once with QDirIterator, links and hidden folders left out.
int bareWalk(const QString &root, int maxDepth)
{
    int listed = 0;
    std::vector<std::pair<QString, int>> stack { { root, 0 } };
    while (!stack.empty()) {
        auto [path, depth] = stack.back();
        stack.pop_back();
        ++listed;
        QDirIterator it(path, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            if (depth < maxDepth && info.isDir() && !info.isSymLink() && !info.fileName().startsWith(u'.'))
                stack.emplace_back(info.filePath(), depth + 1);
        }
    }
    return listed;
}

void scanTree(benchmark::State &state)
{
    const QString root = benchTree();
    qsizetype found = 0;
    for (auto _ : state) {
        const auto result = LocalRepoScanner::scan({ root }, 3, false);
        found = result.repos.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["repos"] = double(found);
}

void bareWalkTree(benchmark::State &state)
{
    const QString root = benchTree();
    int listed = 0;
    for (auto _ : state) {
        listed = bareWalk(root, 3);
        benchmark::DoNotOptimize(listed);
    }
    state.counters["folders"] = double(listed);
}

QList<LocalRepoLogic::LocalRepo> filterInput()
{
    QList<LocalRepoLogic::LocalRepo> repos;
    const QDateTime base = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    static const char *const words[] = { "tool", "app", "server", "web", "kit", "lib", "cli", "core" };
    for (int i = 0; i < kFilterRepos; ++i) {
        LocalRepoLogic::LocalRepo r;
        const QString name
            = QString::fromLatin1(words[i % 8]) + u'-' + QString::fromLatin1(words[(i / 8) % 8]) + QString::number(i);
        r.path = u"/home/user/Developer/group"_s + QString::number(i % 20) + u'/' + name;
        r.remotes = LocalRepoLogic::parseRemotes(
            u"[remote \"origin\"]\nurl = git@github.com:org"_s + QString::number(i % 30) + u'/' + name + u".git\n"_s);
        if (i % 3)
            r.lastActivity = base.addSecs(i * 37 % 5000);
        repos.append(r);
    }
    return repos;
}

const QStringList kKeystrokes { u"t"_s, u"to"_s, u"too"_s, u"tool"_s, u"tool-"_s, u"tool-w"_s };

void filterPerKeystroke(benchmark::State &state)
{
    const auto repos = filterInput();
    const QString query = kKeystrokes.at(state.range(0));
    for (auto _ : state) {
        auto out = LocalRepoLogic::filterRepos(repos, query);
        benchmark::DoNotOptimize(out);
    }
}

void plainSubstringFilter(benchmark::State &state)
{
    const auto repos = filterInput();
    const QString query = kKeystrokes.at(state.range(0));
    for (auto _ : state) {
        QList<LocalRepoLogic::LocalRepo> out;
        for (const auto &r : repos) {
            if (r.path.contains(query, Qt::CaseInsensitive))
                out.append(r);
        }
        benchmark::DoNotOptimize(out);
    }
}

BENCHMARK(scanTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(bareWalkTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(filterPerKeystroke)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(BenchRepetitions::orCommandLine(5));
BENCHMARK(plainSubstringFilter)
    ->DenseRange(0, 5)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(BenchRepetitions::orCommandLine(5));


} // namespace

int main(int argc, char **argv)
{
    QLoggingCategory::setFilterRules(u"tamsorvell.pravel.LocalRepoScanner.info=false"_s);
    (void)benchTree();
    BestTimeReporter reporter(BestTimeReporter::Time::real);
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;

    const auto value = [&](const std::string &name) {
        return reporter.find(name).value_or(-1.0);
    };
    const double scan = value("scanTree");
    const double walk = value("bareWalkTree");
    if (scan > 0 && walk > 0) {
        std::printf("\nLocalRepoScanner::scan, %d folders, %d checkouts, depth 3 (best of the repetitions):\n",
            kTop + kTop * kMiddle + kTop * kMiddle * kLeaves, kCheckouts);
        std::printf("  scan:              %8.2f ms\n", scan * 1e3);
        std::printf("  QDirIterator walk: %8.2f ms (reference)\n", walk * 1e3);
        std::printf("  ratio scan / walk: %.2f (target at most 1.5)\n", scan / walk);
    }
    std::printf(
        "\nLocalRepoLogic::filterRepos, %d checkouts, per keystroke (best of the repetitions):\n", kFilterRepos);
    double worst = 0;
    for (int i = 0; i < int(kKeystrokes.size()); ++i) {
        const double f = value("filterPerKeystroke/" + std::to_string(i));
        const double p = value("plainSubstringFilter/" + std::to_string(i));
        if (f < 0 || p < 0)
            continue;
        worst = std::max(worst, f);
        std::printf("  \"%s\": %7.3f ms, plain substring filter %7.3f ms, ratio %.1f\n", qPrintable(kKeystrokes.at(i)),
            f * 1e3, p * 1e3, f / p);
    }
    if (worst > 0)
        std::printf("  slowest keystroke: %.3f ms (target below 2 ms)\n", worst * 1e3);
    return 0;
}
