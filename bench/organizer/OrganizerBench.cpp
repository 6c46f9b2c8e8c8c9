// The organizer's matching and routing per item, and the sealed inbox's write.
//
// 200 items planned against 5 seeded workspaces with rules, 60 note neighbours, 12 memory
// neighbours and 300 existing notes of 40 to 120 words: findDuplicate + findConflict + decide +
// classify per item, against a baseline in the same run that splits the 300 summaries once and
// takes one set-intersection Jaccard per note for each item. Then OrganizerInbox::enqueue with 50
// pending plans carrying records (seal, atomic write) against a plain QSaveFile of the same bytes.
// Prints the medians, the ratios and the p95 of one item / one write.
//
// Then the memory neighbours of 1, 8 and 128 items (a batch, an inbox re-plan) over 500, 1,000 and
// 2,000 memories: MemoryOrganizer::neighbourKeys (what runs on a worker) with the memories' terms
// built in the call (after a change) and kept from an earlier call, against the road before it, which
// matched every memory's text again for each item.
#include "organizer/MemoryOrganizer.h"
#include "organizer/OrganizedNoteLogic.h"
#include "organizer/OrganizerInbox.h"
#include "organizer/WorkspaceRouterLogic.h"

#include "BenchRepetitions.h"
#include "MedianReporter.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryRecordLogic.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;
using namespace WorkspaceRouterLogic;

namespace {

constexpr int itemCount = 200;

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

std::vector<double> &times(const char *name)
{
    static std::map<std::string, std::vector<double>> all;
    return all[name];
}

double percentile95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(double(values.size()) * 0.95))];
}

const QStringList &vocabulary()
{
    static const QStringList words = [] {
        QStringList list { u"decided"_s, u"meeting"_s, u"project"_s, u"acme"_s, u"launch"_s, u"budget"_s, u"vendor"_s,
            u"prefers"_s, u"deadline"_s, u"article"_s };
        for (int i = 0; i < 1500; ++i)
            list.append(u"word"_s + QString::number(i));
        return list;
    }();
    return words;
}

QString sentence(std::mt19937 &random, int words)
{
    std::uniform_int_distribution<int> pick(0, int(vocabulary().size()) - 1);
    QStringList list;
    for (int i = 0; i < words; ++i)
        list.append(vocabulary().at(pick(random)));
    return list.join(u' ');
}

struct Fixture {
    QList<Workspace> workspaces;
    RoutingSignals signals;
    QList<OrganizedNoteLogic::ExistingNote> existing;
    QList<ExtractedItem> items;
};

const Fixture &fixture()
{
    static const Fixture f = [] {
        Fixture made;
        std::mt19937 random(7);
        const QStringList names { u"Personal"_s, u"Work"_s, u"Job Search"_s, u"Learning"_s, u"Projects"_s };
        for (int i = 0; i < names.size(); ++i) {
            Workspace w = Workspace::blank(names.at(i), i);
            w.folder = names.at(i);
            w.isDefault = i == 0;
            w.rules = { RoutingRule { QUuid::createUuid(), RoutingRule::Field::text, RoutingRule::Match::contains,
                            vocabulary().at(i), 1.0, false },
                RoutingRule { QUuid::createUuid(), RoutingRule::Field::app, RoutingRule::Match::equals, u"Mail"_s, 0.5, false },
                RoutingRule { QUuid::createUuid(), RoutingRule::Field::tag, RoutingRule::Match::contains, u"word1"_s, 0.3, false } };
            made.workspaces.append(w);
        }
        for (int i = 0; i < 60; ++i)
            made.signals.noteNeighbours.append({ names.at(i % 5) + u"/n"_s + QString::number(i) + u".md"_s,
                u"Note "_s + QString::number(i), 1.0 / (i + 1), { u"word"_s + QString::number(i) } });
        for (int i = 0; i < 12; ++i)
            made.signals.memoryNeighbours.append({ u"memory_"_s + QString::number(i), made.workspaces.at(i % 5).id,
                1.0 / (i + 1), u"linked"_s });
        std::uniform_int_distribution<int> length(40, 120);
        for (int i = 0; i < 300; ++i)
            made.existing.append({ u"Notes/"_s + QString::number(i) + u".md"_s, sentence(random, 4),
                sentence(random, length(random)), std::nullopt, std::nullopt, std::nullopt, std::nullopt });
        made.existing = OrganizedNoteLogic::withWords(made.existing);
        for (int i = 0; i < itemCount; ++i) {
            ExtractedItem item;
            item.key = u"item_"_s + QString::number(i);
            item.title = sentence(random, 5);
            item.summary = sentence(random, length(random));
            item.sourceApp = u"Mail"_s;
            item.tags = { u"word"_s + QString::number(i % 40) };
            made.items.append(item);
        }
        return made;
    }();
    return f;
}

void organizerPlanning(benchmark::State &state)
{
    const Fixture &f = fixture();
    double sink = 0;
    for (auto _ : state) {
        for (const ExtractedItem &item : f.items) {
            QElapsedTimer timer;
            timer.start();
            const auto duplicate = OrganizedNoteLogic::findDuplicate(item.title, item.summary, item.key, f.existing);
            const auto conflict = OrganizedNoteLogic::findConflict(item.title, item.summary, item.key, f.existing);
            const Classification c = classify(item, MemoryCategory::reference);
            const auto decision = decide(item, c.category, f.workspaces, f.signals);
            sink += (duplicate ? 1 : 0) + (conflict ? 1 : 0) + (decision ? decision->confidence : 0) + c.confidence;
            times("organizerPlanning").push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    benchmark::DoNotOptimize(sink);
}

// The baseline: the item's words against the 300 summaries split once, one Jaccard per note.
void jaccardBaseline(benchmark::State &state)
{
    const Fixture &f = fixture();
    std::vector<QSet<QString>> sets;
    for (const OrganizedNoteLogic::ExistingNote &note : f.existing)
        sets.push_back(*note.summaryWords);
    double sink = 0;
    for (auto _ : state) {
        for (const ExtractedItem &item : f.items) {
            QElapsedTimer timer;
            timer.start();
            const QStringList words = OrganizedNoteLogic::contentWords(item.summary);
            const QSet<QString> mine(words.cbegin(), words.cend());
            double best = 0;
            for (const QSet<QString> &other : sets)
                best = std::max(best, OrganizedNoteLogic::setSimilarity(mine, other));
            sink += best;
            times("jaccardBaseline").push_back(double(timer.nsecsElapsed()) / 1e6);
        }
    }
    benchmark::DoNotOptimize(sink);
}

OrganizationPlan planWithRecord(int i)
{
    OrganizationPlan plan;
    plan.item.key = u"memory_"_s + QString::number(i);
    plan.item.title = u"Memory "_s + QString::number(i);
    plan.item.summary = u"A remembered fact about the launch plan and its owners, number "_s + QString::number(i);
    MemoryRecordLogic::Record record;
    record.key = plan.item.key;
    record.subject = u"Launch"_s;
    record.object = u"owners"_s;
    record.title = plan.item.title;
    record.summary = plan.item.summary;
    record.category = u"project"_s;
    record.evidence = { { u"conversation"_s, 3, plan.item.summary } };
    record.createdAt = MemoryTime { 790000000.0 + i };
    record.updatedAt = record.createdAt;
    record.extractor = u"bench"_s;
    plan.item.record = record;
    plan.workspaceID = QUuid::createUuid();
    plan.workspaceName = u"Work"_s;
    plan.category = MemoryCategory::project;
    plan.destinationFolder = u"Work/Projects"_s;
    plan.title = plan.item.title;
    plan.tags = { u"project"_s };
    plan.confidence = 0.5;
    plan.reasons = { u"your rule: Text contains \"launch\""_s, u"\"launch\" reads as a project"_s };
    plan.disposition = Disposition::held(ReviewReason::lowConfidence(0.5));
    return plan;
}

std::unique_ptr<OrganizerInbox> &benchInbox()
{
    static std::unique_ptr<OrganizerInbox> inbox = [] {
        const AtRestKey key = benchKey();
        OrganizerInbox::Services services;
        services.path = benchDir().filePath(u"organizer-inbox.dat"_s);
        services.seal = [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); };
        services.open = [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); };
        auto made = std::make_unique<OrganizerInbox>(services);
        for (int i = 0; i < 50; ++i)
            made->enqueue(planWithRecord(i));
        return made;
    }();
    return inbox;
}

void inboxEnqueue(benchmark::State &state)
{
    OrganizerInbox &inbox = *benchInbox();
    int turn = 0;
    for (auto _ : state) {
        OrganizationPlan plan = planWithRecord(turn % 50);
        plan.confidence = 0.5 + 0.001 * (turn % 100);
        ++turn;
        QElapsedTimer timer;
        timer.start();
        inbox.enqueue(plan);
        times("inboxEnqueue").push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["pending"] = inbox.pendingCount();
}

// The same bytes, already encoded and sealed, written atomically.
void plainSaveFile(benchmark::State &state)
{
    const QByteArray sealed = *AtRestEnvelope::sealUtf8(benchInbox()->state().encode(), benchKey());
    const QString path = benchDir().filePath(u"plain.dat"_s);
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(sealed) != sealed.size() || !file.commit())
            state.SkipWithError("write failed");
        times("plainSaveFile").push_back(double(timer.nsecsElapsed()) / 1e6);
    }
}

/// N memories of 6 to 30 words, a record for every other one, a link for every fifth; and 128 items.
struct MemoryFixture {
    MemoryOrganizer::NeighbourInputs inputs;
    QList<ExtractedItem> items;
};

const MemoryFixture &memoryFixture(int memories)
{
    static std::map<int, MemoryFixture> made;
    auto found = made.find(memories);
    if (found != made.end())
        return found->second;
    MemoryFixture f;
    std::mt19937 random(11 + memories);
    std::uniform_int_distribution<int> length(6, 30);
    for (int i = 0; i < memories; ++i) {
        const QString key = u"memory_"_s + QString::number(i);
        f.inputs.memories.insert(key, sentence(random, length(random)));
        if (i % 2 == 0) {
            MemoryRecordLogic::Record record;
            record.key = key;
            record.title = sentence(random, 3);
            record.summary = sentence(random, length(random));
            record.subject = u"user"_s;
            record.object = sentence(random, 2);
            f.inputs.records.insert(key, record);
        }
        if (i % 5 == 0 && i > 0)
            f.inputs.links.insert(key, { u"memory_"_s + QString::number(i - 5) });
        f.inputs.touched.insert(key, MemoryTime { double(i) * 1000 });
    }
    std::uniform_int_distribution<int> itemLength(40, 120);
    for (int i = 0; i < 128; ++i) {
        ExtractedItem item;
        item.key = u"item_"_s + QString::number(i);
        item.title = sentence(random, 5);
        item.summary = sentence(random, itemLength(random));
        f.items.append(item);
    }
    return made.emplace(memories, std::move(f)).first->second;
}

/// The road before: every memory's text stemmed again for each item.
QList<MemoryGraphLogic::Neighbour> neighboursBefore(const MemoryOrganizer::NeighbourInputs &inputs,
    const QList<ExtractedItem> &items)
{
    QStringList seeds;
    const QStringList recency = CloudKitManager::byRecency(inputs.memories, inputs.touched);
    for (const ExtractedItem &item : items) {
        for (const QString &key : MemoryRecordLogic::candidateKeys(searchText(item), inputs.memories, inputs.records,
                 recency, 4)) {
            if (!seeds.contains(key))
                seeds.append(key);
        }
    }
    const QStringList keys = inputs.memories.keys();
    return MemoryGraphLogic::neighbours(seeds,
        MemoryRecordLogic::effectiveLinks(inputs.links, inputs.records, QSet<QString>(keys.begin(), keys.end())), 2, 12);
}

QList<ExtractedItem> firstItems(const MemoryFixture &f, int count)
{
    return f.items.mid(0, count);
}

void neighboursBeforeRow(benchmark::State &state)
{
    const MemoryFixture &f = memoryFixture(int(state.range(0)));
    const QList<ExtractedItem> items = firstItems(f, int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(neighboursBefore(f.inputs, items));
}

void neighboursAfterChange(benchmark::State &state)
{
    const MemoryFixture &f = memoryFixture(int(state.range(0)));
    const QList<ExtractedItem> items = firstItems(f, int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MemoryOrganizer::neighbourKeys(f.inputs, items));
}

void neighboursKeptTerms(benchmark::State &state)
{
    const MemoryFixture &f = memoryFixture(int(state.range(0)));
    const QList<ExtractedItem> items = firstItems(f, int(state.range(1)));
    MemoryOrganizer::NeighbourInputs inputs = f.inputs;
    inputs.terms = MemoryOrganizer::neighbourKeys(f.inputs, {}).terms;
    if (!inputs.terms)
        inputs.terms = std::make_shared<const MemoryRecordLogic::MemoryTerms>(
            MemoryRecordLogic::memoryTerms(f.inputs.memories, f.inputs.records));
    for (auto _ : state)
        benchmark::DoNotOptimize(MemoryOrganizer::neighbourKeys(inputs, items));
}

void memoryArgs(benchmark::internal::Benchmark *b, bool withReplan)
{
    for (const int memories : { 500, 1000, 2000 }) {
        for (const int items : { 1, 8, 128 }) {
            if (items == 128 && !withReplan)
                continue;
            b->Args({ memories, items });
        }
    }
}

BENCHMARK(neighboursBeforeRow)->Apply([](auto *b) { memoryArgs(b, false); })->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchRepetitions::orCommandLine(3));
BENCHMARK(neighboursAfterChange)->Apply([](auto *b) { memoryArgs(b, true); })->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchRepetitions::orCommandLine(5));
BENCHMARK(neighboursKeptTerms)->Apply([](auto *b) { memoryArgs(b, true); })->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchRepetitions::orCommandLine(5));

BENCHMARK(organizerPlanning)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(5));
BENCHMARK(jaccardBaseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(5));
BENCHMARK(inboxEnqueue)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(plainSaveFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The "Queued for review" line is not the work measured.
    QLoggingCategory::setFilterRules(u"tamsorvell.pravel.*.info=false"_s);
    MedianReporter reporter(MedianReporter::Key::withArgs);
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    const auto planning = reporter.medians.find("organizerPlanning");
    const auto baseline = reporter.medians.find("jaccardBaseline");
    if (planning != reporter.medians.end() && baseline != reporter.medians.end() && baseline->second > 0)
        std::printf("200 items against 5 workspaces, 60 note and 12 memory neighbours, 300 notes: median %.3f ms "
                    "(p95 %.3f ms an item); baseline Jaccard median %.3f ms (p95 %.3f ms an item); ratio %.2f\n",
            planning->second, percentile95(times("organizerPlanning")), baseline->second,
            percentile95(times("jaccardBaseline")), planning->second / baseline->second);
    const auto enqueue = reporter.medians.find("inboxEnqueue");
    const auto plain = reporter.medians.find("plainSaveFile");
    if (enqueue != reporter.medians.end() && plain != reporter.medians.end() && plain->second > 0)
        std::printf("enqueue with 50 pending plans carrying records: median %.3f ms, p95 %.3f ms; QSaveFile of the "
                    "same sealed bytes: median %.3f ms, p95 %.3f ms; ratio %.2f\n",
            enqueue->second, percentile95(times("inboxEnqueue")), plain->second, percentile95(times("plainSaveFile")),
            enqueue->second / plain->second);
    std::printf("\nMemory neighbours (median wall time; the road before: every memory matched again per item):\n");
    for (const int memories : { 500, 1000, 2000 }) {
        for (const int items : { 1, 8, 128 }) {
            const std::string args = std::to_string(memories) + "/" + std::to_string(items);
            const double changed = reporter.find("neighboursAfterChange/" + args).value_or(-1);
            const double kept = reporter.find("neighboursKeptTerms/" + args).value_or(-1);
            double before = reporter.find("neighboursBeforeRow/" + args).value_or(-1);
            // The 128-item road before is 128 single items' matching: extrapolated from the 8-item row.
            const bool extrapolated = before < 0 && items == 128;
            if (extrapolated)
                before = reporter.find("neighboursBeforeRow/" + std::to_string(memories) + "/8").value_or(-1) * 16;
            if (changed < 0 || kept < 0)
                continue;
            std::printf("  %4d memories, %3d item(s): terms built %9.3f ms, terms kept %9.3f ms; before %9.3f ms%s"
                        " (ratio kept/before %.3f)\n",
                memories, items, changed, kept, before, extrapolated ? " (8 items x 16)" : "",
                before > 0 ? kept / before : -1.0);
        }
    }
    return 0;
}
