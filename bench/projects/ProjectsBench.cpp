// The project store with 20 projects of 5 files of 15,000 characters (about 1.5 MB of JSON): one
// instructions change through the store (encode, seal, atomic write on the file's worker, awaited)
// against sealing and writing the same bytes with QSaveFile in the same program, and one start-up
// merge of 200 records from the folder cloud database. Prints the medians, the ratio and the p95.
#include "projects/ProjectStore.h"

#include "BenchRepetitions.h"
#include "MedianReporter.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/async/Outcome.h"
#include "platform/cloud/CloudDatabase.h"
#include "platform/cloud/FolderCloudDatabase.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

const AtRestKey &benchKey()
{
    static const AtRestKey key = [] {
        QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
        RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
        return *AtRestKey::fromBytes(bytes);
    }();
    return key;
}

QTemporaryDir &benchDir()
{
    static QTemporaryDir dir;
    return dir;
}

std::vector<double> &updateMilliseconds()
{
    static std::vector<double> times;
    return times;
}

std::vector<double> &plainMilliseconds()
{
    static std::vector<double> times;
    return times;
}

double percentile95(std::vector<double> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1, size_t(double(times.size()) * 0.95))];
}

QString fileText(int seed)
{
    QString text;
    while (text.size() < 15000)
        text += u"Section %1: the launch plan, owners and open questions for the quarter. "_s.arg(seed);
    return text.left(15000);
}

QList<Project> sampleProjects()
{
    const QDateTime base = QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
    QList<Project> projects;
    for (int p = 0; p < 20; ++p) {
        Project project;
        project.id = QUuid::createUuid();
        project.name = u"Project %1"_s.arg(p);
        project.instructions = u"Answer as the project's lead would."_s;
        project.createdAt = base;
        project.updatedAt = base.addSecs(60 * p);
        for (int f = 0; f < 5; ++f)
            project.files.append(ProjectFile { QUuid::createUuid(), u"file-%1.md"_s.arg(f), fileText(p * 5 + f), base });
        projects.append(project);
    }
    return projects;
}

std::unique_ptr<ProjectStore> openStore(const QString &name, CloudDatabase *cloud = nullptr,
    const CloudAccount *account = nullptr)
{
    const AtRestKey key = benchKey();
    ProjectStore::Services services;
    services.file = ProjectStore::sealedFile(
        benchDir().filePath(name), [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
        [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); });
    if (cloud)
        services.cloud = [cloud]() -> CloudDatabase & { return *cloud; };
    services.account = account;
    auto store = std::make_unique<ProjectStore>(std::move(services));
    QCoro::waitFor(settle(store->load())).value();
    return store;
}

void writeProjects(const QString &name, const QList<Project> &projects)
{
    QFile file(benchDir().filePath(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(*AtRestEnvelope::sealUtf8(ProjectCoding::encode(projects), benchKey()));
}

void storeUpdate(benchmark::State &state)
{
    writeProjects(u"bench-projects.json"_s, sampleProjects());
    auto store = openStore(u"bench-projects.json"_s);
    const QList<Project> projects = store->projects();
    int turn = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        store->updateInstructions(projects.at(turn % projects.size()).id, u"Checked %1"_s.arg(turn));
        ++turn;
        QCoro::waitFor(settle(store->idle())).value();
        updateMilliseconds().push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["bytes"] = double(ProjectCoding::encode(store->projects()).size());
}

// The same projects' bytes sealed and written atomically here, without the store.
void plainSave(benchmark::State &state)
{
    QList<Project> projects = sampleProjects();
    const QString path = benchDir().filePath(u"bench-plain.json"_s);
    int turn = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        projects[turn % projects.size()].instructions = u"Checked %1"_s.arg(turn);
        ++turn;
        const QByteArray json = ProjectCoding::encode(projects);
        const auto sealed = AtRestEnvelope::sealUtf8(json, benchKey());
        QSaveFile file(path);
        if (!sealed || !file.open(QIODevice::WriteOnly) || file.write(*sealed) != sealed->size() || !file.commit())
            state.SkipWithError("write failed");
        plainMilliseconds().push_back(double(timer.nsecsElapsed()) / 1e6);
    }
}

void mergeFromCloud(benchmark::State &state)
{
    FolderCloudDatabase cloud(benchDir().filePath(u"cloud"_s));
    CloudAccount account;
    QCoro::waitFor(settle(account.refresh(cloud))).value();
    const QDateTime base = QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
    QList<CloudRecord> records;
    for (int i = 0; i < ProjectStore::syncLimit; ++i) {
        Project project;
        project.id = QUuid::createUuid();
        project.name = u"Remote %1"_s.arg(i);
        project.createdAt = base;
        project.updatedAt = base.addSecs(i);
        project.files = { ProjectFile { QUuid::createUuid(), u"notes.md"_s, fileText(i).left(2000), base } };
        records.append(ProjectStore::recordOf(project));
    }
    QCoro::waitFor(settle(cloud.saveRecords(records))).value();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(benchDir().filePath(u"bench-merge.json"_s));
        auto store = openStore(u"bench-merge.json"_s, &cloud, &account);
        state.ResumeTiming();
        QCoro::waitFor(settle(store->syncFromCloud())).value();
        if (store->projects().size() != ProjectStore::syncLimit)
            state.SkipWithError("merge failed");
        state.PauseTiming();
        QCoro::waitFor(settle(store->idle())).value();
        state.ResumeTiming();
    }
}

BENCHMARK(storeUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(plainSave)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(mergeFromCloud)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(5));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    const auto store = reporter.medians.find("storeUpdate");
    const auto plain = reporter.medians.find("plainSave");
    const auto merge = reporter.medians.find("mergeFromCloud");
    if (store != reporter.medians.end() && plain != reporter.medians.end() && plain->second > 0)
        std::printf("updateInstructions, 20 projects x 5 files x 15,000 characters: median %.3f ms, p95 %.3f ms; "
                    "sealed QSaveFile of the same bytes: median %.3f ms, p95 %.3f ms; ratio %.2f\n",
            store->second, percentile95(updateMilliseconds()), plain->second, percentile95(plainMilliseconds()),
            store->second / plain->second);
    if (merge != reporter.medians.end())
        std::printf("syncFromCloud merging %d records: median %.3f ms\n", ProjectStore::syncLimit, merge->second);
    return 0;
}
