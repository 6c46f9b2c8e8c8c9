// One keystroke of the clipboard history's search: two terms over 200 entries of 20,000 characters
// of accented text, against the same two plain case-insensitive substring tests on the same texts
// in the same program. Prints the medians and their ratio, the first keystroke after the history
// folded its entries on a worker at load (what the screen meets), that fold itself, and a first
// keystroke with nothing folded beforehand.
#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <cstdio>
#include <random>
#include <string>

#include "BenchRepetitions.h"
#include "MedianReporter.h"
#include "composer/clipboard/ClipboardHistoryLogic.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int clipboardEntryCount = 200;
constexpr int clipboardEntryLength = 20000;
/// The typed search: one word found in a few entries, one found late in every entry.
const QString clipboardSearchText = u"CRÈME brûlée"_s;

/// Accented prose, seeded; every 25th entry holds "crème" near its end, every entry "Brûlée" at
/// its very end, so each test reads most of the text.
QList<ClipboardEntry> clipboardEntries()
{
    static const QStringList words = { u"café"_s, u"naïve"_s, u"résumé"_s, u"déjà"_s, u"über"_s, u"façade"_s,
        u"jalapeño"_s, u"smörgåsbord"_s, u"año"_s, u"the"_s, u"and"_s, u"projet"_s, u"réunion"_s, u"Ærø"_s,
        u"señor"_s, u"Zürich"_s, u"łódź"_s, u"ÉTÉ"_s, u"garçon"_s, u"piñata"_s };
    std::mt19937 random(20261217u);
    QList<ClipboardEntry> entries;
    for (int e = 0; e < clipboardEntryCount; ++e) {
        QString text;
        text.reserve(clipboardEntryLength + 20);
        while (text.size() < clipboardEntryLength - 20)
            text += words.at(int(random() % uint32_t(words.size()))) + u' ';
        text += e % 25 == 0 ? u"crème "_s : u"creme "_s;
        text += u"Brûlée"_s;
        text.truncate(clipboardEntryLength);
        entries.append(ClipboardEntry { QUuid::createUuid(), text, QDateTime(), std::nullopt });
    }
    return entries;
}

const QList<ClipboardEntry> &sharedClipboardEntries()
{
    static const QList<ClipboardEntry> entries = clipboardEntries();
    return entries;
}

/// A keystroke as the screen makes it: the folded texts kept from the keystrokes before.
void historyFilter(benchmark::State &state)
{
    const QList<ClipboardEntry> &entries = sharedClipboardEntries();
    ClipboardHistoryLogic::FoldedTexts folds;
    (void)ClipboardHistoryLogic::filtered(entries, u"c"_s, folds); // the first keystroke
    qsizetype listed = 0;
    for (auto _ : state) {
        const QList<ClipboardEntry> found = ClipboardHistoryLogic::filtered(entries, clipboardSearchText, folds);
        listed = found.size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = double(listed);
}

/// The first keystroke after the screen opens: the screen's folds start from the history's.
void historyFirstKeystroke(benchmark::State &state)
{
    const QList<ClipboardEntry> &entries = sharedClipboardEntries();
    ClipboardHistoryLogic::FoldedTexts loaded;
    loaded.prepare(entries);
    qsizetype listed = 0;
    for (auto _ : state) {
        ClipboardHistoryLogic::FoldedTexts folds;
        folds.absorb(loaded);
        listed = ClipboardHistoryLogic::filtered(entries, clipboardSearchText, folds).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = double(listed);
}

/// The history's fold of every entry, on a worker once it has loaded.
void historyLoadFold(benchmark::State &state)
{
    const QList<ClipboardEntry> &entries = sharedClipboardEntries();
    for (auto _ : state) {
        ClipboardHistoryLogic::FoldedTexts folds;
        folds.prepare(entries);
        benchmark::DoNotOptimize(folds.size());
    }
}

/// A first keystroke with nothing folded beforehand: every entry folded on the keystroke.
void historyFirstKeystrokeUnfolded(benchmark::State &state)
{
    const QList<ClipboardEntry> &entries = sharedClipboardEntries();
    qsizetype listed = 0;
    for (auto _ : state) {
        ClipboardHistoryLogic::FoldedTexts folds;
        listed = ClipboardHistoryLogic::filtered(entries, clipboardSearchText, folds).size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = double(listed);
}

void plainContains(benchmark::State &state)
{
    const QList<ClipboardEntry> &entries = sharedClipboardEntries();
    const QStringList terms = clipboardSearchText.split(u' ');
    qsizetype listed = 0;
    for (auto _ : state) {
        listed = 0;
        for (const ClipboardEntry &entry : entries) {
            bool all = true;
            for (const QString &term : terms)
                all = all && entry.text.contains(term, Qt::CaseInsensitive);
            listed += all ? 1 : 0;
        }
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = double(listed);
}

BENCHMARK(plainContains)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(historyFilter)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(historyFirstKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3));
BENCHMARK(historyLoadFold)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3));
BENCHMARK(historyFirstKeystrokeUnfolded)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3));

} // namespace

int main(int argc, char **argv)
{
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;
    const auto reference = reporter.medians.find("plainContains");
    const auto measured = reporter.medians.find("historyFilter");
    if (reference == reporter.medians.end() || measured == reporter.medians.end())
        return 0;
    std::printf("\nOne search keystroke, %d entries of %d characters, two terms (median wall time):\n",
        clipboardEntryCount, clipboardEntryLength);
    std::printf("  QString::contains, case-insensitive (reference): %8.2f ms\n", reference->second);
    std::printf("  ClipboardHistoryLogic::filtered, later keystroke: %8.2f ms\n", measured->second);
    std::printf("  ratio: %.2f\n", measured->second / reference->second);
    if (const auto first = reporter.medians.find("historyFirstKeystroke"); first != reporter.medians.end())
        std::printf("  first keystroke after the load's fold:            %8.2f ms (target <= 20)\n", first->second);
    if (const auto fold = reporter.medians.find("historyLoadFold"); fold != reporter.medians.end())
        std::printf("  the fold at load, on a worker:                     %8.2f ms\n", fold->second);
    if (const auto bare = reporter.medians.find("historyFirstKeystrokeUnfolded"); bare != reporter.medians.end())
        std::printf("  first keystroke with nothing folded:               %8.2f ms\n", bare->second);
    return 0;
}
