// The second brain on every turn, over 2,000 things and 4,000 moments, with the term index the store
// keeps (built once per load, brought up to date after each change):
// - the turn's selection and block (what the store's turn block computes once loaded), against
//   BrainLogic::terms of every thing's name and aliases (target under 10 ms);
// - a 3-word search_brain query, against BrainLogic::terms of every thing's and moment's text
//   (target under 20 ms);
// - both beside one lookup in the prebuilt index (every thing's and moment's terms looked up and
//   tested for the three words), and the index's first build and an update after one change.
#include "knowledge/brain/BrainLogic.h"
#include "knowledge/brain/BrainTermIndex.h"

#include "BestTimeReporter.h"
#include "MedianReporter.h"
#include "MemoryBenchText.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>

using namespace Qt::StringLiterals;
using namespace BrainLogic;

namespace {

// The report lines in main spell out 2,000 and 4,000 as plain text, so a change to either count
// has to be carried there too.
constexpr int thingCount = 2000;
constexpr int momentCount = 4000;
// A fixed present, so the age of each mention and moment comes out the same on every run.
const Date benchNow { 800000000 };

struct BrainFixture {
    Snapshot snapshot;
    MemoryTexts texts;
};

const BrainFixture &fixture()
{
    // Built once, on the first call. The benchmarks fetch it before their timing loops, so this
    // work is not part of a measured time, and the const reference keeps one benchmark from
    // altering the data of the next.
    static const BrainFixture made = [] {
        BrainFixture f;
        for (int i = 0; i < thingCount; ++i) {
            Entity thing;
            thing.name = MemoryBenchText::sentence(QString(), i, 2);
            // The id comes from the name and is also the map key below, so two names with the same
            // key would share one entry, the later one replacing the earlier.
            thing.id = nameKey(thing.name);
            thing.kind = allKinds().at(i % allKinds().size());
            thing.aliases = { MemoryBenchText::sentence(QString(), i + 3, 1) };
            for (int k = 0; k < 3; ++k) {
                const QString key = u"fact_%1_%2"_s.arg(i).arg(k);
                thing.factKeys.append(key);
                // i * 3 + k gives each fact a number of its own: thing 5 uses 15, 16 and 17.
                f.texts.insert(key, MemoryBenchText::sentence(u"Uses "_s, i * 3 + k, 8) + u'.');
            }
            // Must follow the loop above, because the digest is joined from the fact texts it has
            // just put into f.texts.
            thing.digest = factJoin(newestFirstTexts(thing.factKeys, f.texts));
            // Things get between 1 and 24 mentions, an hour apart. Thing 100 gets 1 + 100 % 24 =
            // 5, from 3,700 s to 18,100 s before benchNow.
            for (int m = 0; m < 1 + i % 24; ++m)
                thing.mentions.append(Date { benchNow.seconds - double((i * 37 + m * 3600) % (40 * 86400)) });
            thing.pinned = i % 500 == 0;
            f.snapshot.entities.insert(thing.id, thing);
        }
        // Taken once all things are in. QMap returns its keys sorted, so a position in ids is not
        // the number a thing was made with.
        const QStringList ids = f.snapshot.entities.keys();
        for (int i = 0; i < momentCount; ++i) {
            Episode moment;
            moment.id = u"conv:%1"_s.arg(i);
            // One moment an hour, oldest first: moment 0 lies 4,000 hours before benchNow and the
            // last one a single hour before it.
            moment.occurredAt = Date { benchNow.seconds - double(momentCount - i) * 3600 };
            moment.title = MemoryBenchText::sentence(u"Plan "_s, i, 4);
            moment.opening = MemoryBenchText::sentence(u"How do I "_s, i, 12);
            // Names a fact that was stored above for thing i % 2000, so its text can be found;
            // moments 5 and 2005 share fact_5_0.
            moment.factKeys = { u"fact_%1_0"_s.arg(i % thingCount) };
            // The modulo uses the size of the map rather than thingCount, so both positions stay
            // in range even if names have collided. For moment 0 both picks are the same id.
            moment.entityIDs = { ids.at(i % ids.size()), ids.at((i * 7) % ids.size()) };
            f.snapshot.episodes.append(moment);
        }
        return f;
    }();
    return made;
}

const TermIndex &prebuiltIndex()
{
    // An update of an empty index is the full build. It calls fixture() itself, so it does not
    // matter which benchmark asks first.
    static const TermIndex index = [] {
        TermIndex built;
        built.update(fixture().snapshot.entities, fixture().snapshot.episodes, fixture().texts);
        return built;
    }();
    return index;
}

void turnSelectionAndBlock(benchmark::State &state)
{
    const BrainFixture &f = fixture();
    // Holds the name of a thing that exists, so the request has a real name in it for the
    // selection to meet.
    const QString request = u"what did we decide about "_s + f.snapshot.entities.first().name + u" and the budget review"_s;
    const TermIndex &index = prebuiltIndex();
    for (auto _ : state) {
        // Selection and block are timed together, since a turn needs both.
        const TurnSelection selection
            = turnSelection(request, u"earlier notes"_s, f.snapshot.entities, benchNow, {}, &index);
        benchmark::DoNotOptimize(promptBlock(selection, f.snapshot.entities, f.snapshot.episodes, f.texts, benchNow));
    }
}
BENCHMARK(turnSelectionAndBlock)->Unit(benchmark::kMillisecond);

void termsOfNamesAndAliases(benchmark::State &state)
{
    const BrainFixture &f = fixture();
    for (auto _ : state) {
        for (const Entity &thing : f.snapshot.entities) {
            benchmark::DoNotOptimize(terms(thing.name));
            for (const QString &alias : thing.aliases)
                benchmark::DoNotOptimize(terms(alias));
        }
    }
}
BENCHMARK(termsOfNamesAndAliases)->Unit(benchmark::kMillisecond);

void searchThreeWords(benchmark::State &state)
{
    const BrainFixture &f = fixture();
    const TermIndex &index = prebuiltIndex();
    for (auto _ : state)
        benchmark::DoNotOptimize(search(
            u"atlas budget review"_s, f.snapshot.entities, f.snapshot.episodes, f.texts, benchNow, 6, {}, &index));
}
BENCHMARK(searchThreeWords)->Unit(benchmark::kMillisecond);

void searchWithoutIndex(benchmark::State &state)
{
    const BrainFixture &f = fixture();
    // Same query and arguments as searchThreeWords except for the index, so the gap between the
    // two times is what the index saves. Keep the calls alike.
    for (auto _ : state)
        benchmark::DoNotOptimize(
            search(u"atlas budget review"_s, f.snapshot.entities, f.snapshot.episodes, f.texts, benchNow, 6, {}));
}
BENCHMARK(searchWithoutIndex)->Unit(benchmark::kMillisecond);

void indexLookup(benchmark::State &state)
{
    const BrainFixture &f = fixture();
    const TermIndex &index = prebuiltIndex();
    // Split once, outside the loop, so that only the lookups are timed.
    const QSet<QString> asked = terms(u"atlas budget review"_s);
    for (auto _ : state) {
        int held = 0;
        for (const Entity &thing : f.snapshot.entities) {
            // The result is dereferenced unchecked, which relies on the index having been built
            // from this same fixture. The thing is looked up again for each asked term.
            for (const QString &term : asked)
                held += index.thing(thing.id)->terms.contains(term) ? 1 : 0;
        }
        for (qsizetype i = 0; i < index.momentCount(); ++i) {
            for (const QString &term : asked)
                held += index.moment(i)->terms.contains(term) ? 1 : 0;
        }
        // Using the count keeps the compiler from dropping the lookups.
        benchmark::DoNotOptimize(held);
    }
}
BENCHMARK(indexLookup)->Unit(benchmark::kMillisecond);

void indexFirstBuild(benchmark::State &state)
{
    const BrainFixture &f = fixture();
    for (auto _ : state) {
        // A new index each time, as a kept one would already hold the terms after the first
        // iteration.
        TermIndex index;
        index.update(f.snapshot.entities, f.snapshot.episodes, f.texts);
        benchmark::DoNotOptimize(index.momentCount());
    }
}
BENCHMARK(indexFirstBuild)->Unit(benchmark::kMillisecond);

void indexUpdateAfterOneChange(benchmark::State &state)
{
    const BrainFixture &f = fixture();
    TermIndex index;
    index.update(f.snapshot.entities, f.snapshot.episodes, f.texts);
    // A copy, because the fixture is shared and const; the first write below detaches it from the
    // fixture's map.
    QMap<QString, Entity> things = f.snapshot.entities;
    int round = 0;
    for (auto _ : state) {
        // The counter makes the digest differ on each iteration, so every update meets one changed
        // thing. With a constant text, the second would find nothing new.
        things.first().digest = u"rewritten %1"_s.arg(++round);
        index.update(things, f.snapshot.episodes, f.texts);
        benchmark::DoNotOptimize(index.momentCount());
    }
}
BENCHMARK(indexUpdateAfterOneChange)->Unit(benchmark::kMillisecond);

void termsOfEveryText(benchmark::State &state)
{
    const BrainFixture &f = fixture();
    for (auto _ : state) {
        // Joining the texts is timed along with splitting them into terms.
        for (const Entity &thing : f.snapshot.entities)
            benchmark::DoNotOptimize(terms(entityText(thing, f.texts)));
        for (const Episode &moment : f.snapshot.episodes)
            benchmark::DoNotOptimize(terms(episodeText(moment, f.texts)));
    }
}
BENCHMARK(termsOfEveryText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BestTimeReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    // Looks a time up by the benchmark's function name, so a renamed function must be renamed
    // here. Seconds become milliseconds, 0.0042 giving 4.2, and a benchmark that did not run
    // counts as 0.
    const auto ms = [&](const char *name) { return reporter.find(name).value_or(0) * 1000.0; };
    const double block = ms("turnSelectionAndBlock");
    const double names = ms("termsOfNamesAndAliases");
    const double found = ms("searchThreeWords");
    const double every = ms("termsOfEveryText");
    const double lookup = ms("indexLookup");
    // The check on the reference avoids a division by zero when a filter left it out; the ratio
    // then prints as 0.00.
    std::printf("turn block, 2,000 things and 4,000 moments: %.3f ms (target <= 10), reference terms of names and "
                "aliases %.3f ms, ratio %.2f; one lookup in the prebuilt index %.3f ms\n",
        block, names, names > 0 ? block / names : 0.0, lookup);
    std::printf("search, 3-word query: %.3f ms (target <= 20), without the index %.3f ms, reference terms of every "
                "text %.3f ms, ratio %.2f; one lookup in the prebuilt index %.3f ms\n",
        found, ms("searchWithoutIndex"), every, every > 0 ? found / every : 0.0, lookup);
    std::printf("term index: first build %.3f ms (once per load), update after one changed thing %.3f ms\n",
        ms("indexFirstBuild"), ms("indexUpdateAfterOneChange"));
    return 0;
}
