// The memory store with 2,000 memories, each with a typed record:
// - the local phase of one saveMemory (the files it reads and rewrites, the caches), against sealing
//   and atomically writing the same JSON bytes it writes (the memories, records and touched maps);
// - candidateKeys of a 4,000-character text against BrainLogic::terms of the 2,000 documents.
// Prints both ratios. Needs the at-rest key: run it inside scripts/with-test-session.
#include "knowledge/memory/CloudKitManager.h"

#include "account/AtRestEnvelope.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "base/text/BrainTerms.h"

#include "MemoryBenchText.h"
#include "CpuTimeReporter.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <cstdio>

using namespace Qt::StringLiterals;
using MemoryRecordLogic::Record;

namespace {

constexpr int memoryCount = 2000;

QString benchSentence(int seed, int words)
{
    return MemoryBenchText::sentence(u"User "_s, seed, words);
}

struct BenchData {
    CloudKitManager::Memories memories;
    CloudKitManager::Records records;
    CloudKitManager::Touched touched;
};

const BenchData &benchData()
{
    static const BenchData data = [] {
        BenchData d;
        for (int i = 0; i < memoryCount; ++i) {
            Record record;
            record.key = u"user_uses_%1"_s.arg(i);
            record.subject = u"User"_s;
            record.predicate = MemoryRecordLogic::Predicate::uses;
            record.object = benchSentence(i, 2).mid(5);
            record.title = u"Uses "_s + record.object;
            record.summary = benchSentence(i, 10) + u'.';
            record.category = u"reference"_s;
            record.aliases = { benchSentence(i + 1, 2) };
            record.evidence = { { u"conversation-%1"_s.arg(i), 0, u"I use "_s + record.object + u" every day"_s } };
            record.createdAt = MemoryTime { 700000000.0 + i };
            record.updatedAt = record.createdAt;
            record.extractor = u"bench"_s;
            d.memories.insert(record.key, record.summary);
            d.records.insert(record.key, record);
            d.touched.insert(record.key, record.updatedAt);
        }
        return d;
    }();
    return data;
}

void prepareFiles()
{
    const BenchData &d = benchData();
    CloudKitManager::saveMemoriesFile(d.memories);
    CloudKitManager::saveRecordsFile(d.records);
    CloudKitManager::saveTouchedFile(d.touched);
    CloudKitManager::saveLinksFile({});
    CloudKitManager::savePlacementsFile({});
}

void saveMemoryLocalPhase(benchmark::State &state)
{
    prepareFiles();
    CloudKitManager store(CloudAccount::shared());
    QCoro::waitFor(store.loadMemories()); // caches present, as after start-up
    Record record = benchData().records.first();
    int n = 0;
    for (auto _ : state) {
        record.summary = u"User edits the first fact, take %1."_s.arg(++n);
        QCoro::waitFor(store.saveMemory(record.key, record.summary, u"user"_s, {}, record));
    }
}
BENCHMARK(saveMemoryLocalPhase)->Unit(benchmark::kMillisecond);

void sealAndWrite(const QString &path, const QByteArray &json)
{
    const std::optional<QByteArray> sealed = AtRestEnvelope::sealUtf8(json);
    QSaveFile file(path);
    if (!sealed || !file.open(QIODevice::WriteOnly))
        return;
    file.write(*sealed);
    file.commit();
}

void sealAndWriteSameBytes(benchmark::State &state)
{
    prepareFiles();
    const BenchData &d = benchData();
    QJsonObject memories, records, touched;
    for (auto it = d.records.cbegin(); it != d.records.cend(); ++it) {
        memories.insert(it.key(), d.memories.value(it.key()));
        records.insert(it.key(), MemoryRecordLogic::toJson(it.value()));
        touched.insert(it.key(), it.value().updatedAt.seconds);
    }
    const QByteArray memoriesJson = QJsonDocument(memories).toJson(QJsonDocument::Compact);
    const QByteArray recordsJson = QJsonDocument(records).toJson(QJsonDocument::Compact);
    const QByteArray touchedJson = QJsonDocument(touched).toJson(QJsonDocument::Compact);
    const QString dir = AppPaths::dataDirectory();
    for (auto _ : state) {
        sealAndWrite(dir + u"/bench-memories.dat"_s, memoriesJson);
        sealAndWrite(dir + u"/bench-records.dat"_s, recordsJson);
        sealAndWrite(dir + u"/bench-touched.dat"_s, touchedJson);
    }
}
BENCHMARK(sealAndWriteSameBytes)->Unit(benchmark::kMillisecond);

QString benchQuery()
{
    QString text;
    for (int i = 0; text.size() < 4000; ++i)
        text += benchSentence(i * 31, 8) + u". "_s;
    return text.left(4000);
}

void candidateKeys4000(benchmark::State &state)
{
    const BenchData &d = benchData();
    const QString query = benchQuery();
    QStringList recency = d.memories.keys();
    for (auto _ : state)
        benchmark::DoNotOptimize(MemoryRecordLogic::candidateKeys(query, d.memories, d.records, recency, 20));
}
BENCHMARK(candidateKeys4000)->Unit(benchmark::kMillisecond);

void brainTermsOfDocuments(benchmark::State &state)
{
    const BenchData &d = benchData();
    QStringList documents;
    for (auto it = d.records.cbegin(); it != d.records.cend(); ++it)
        documents.append(d.memories.value(it.key()) + u' ' + MemoryRecordLogic::recordText(it.value()));
    for (auto _ : state) {
        for (const QString &document : documents)
            benchmark::DoNotOptimize(BrainLogic::terms(document));
    }
}
BENCHMARK(brainTermsOfDocuments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settings;
    Settings::useIsolatedStorageForTests(settings.filePath(u"settings.json"_s));
    QLoggingCategory::setFilterRules(u"tamsorvell.pravel.Cloud.info=false"_s);
    CpuTimeReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    const auto ratio = [&](const char *measured, const char *reference, const char *label) {
        const auto m = reporter.times.find(measured);
        const auto r = reporter.times.find(reference);
        if (m == reporter.times.end() || r == reporter.times.end() || r->second <= 0)
            return;
        std::printf("%s: %.3f ms CPU, reference %.3f ms CPU, ratio %.2f\n", label, m->second, r->second, m->second / r->second);
    };
    ratio("saveMemoryLocalPhase", "sealAndWriteSameBytes",
        "saveMemory local phase, 2,000 memories with records (reference: seal + QSaveFile of the same JSON)");
    ratio("candidateKeys4000", "brainTermsOfDocuments",
        "candidateKeys of 4,000 characters over 2,000 memories (reference: BrainLogic::terms of the 2,000 documents)");
    QDir data(AppPaths::dataDirectory());
    for (const QString &name : data.entryList({ u"memor*"_s, u"bench-*"_s }, QDir::Files))
        data.remove(name);
    return 0;
}
