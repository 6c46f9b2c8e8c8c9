// Memory in every turn, over 2,000 memories (half with typed records):
// - the turn's selection and render of the memory block with the ranking cache the store keeps
//   between turns (target under 15 ms), against BrainLogic::terms of the same 2,000 searchable texts
//   and beside one lookup in the prebuilt cache (every memory's terms looked up and tested for the
//   query's); also the same selection with nothing kept (the first turn after a launch);
// - QuerySpelling::bestMatch of a 5-letter and a 9-letter word against 20,000 known words, against
//   the letter signatures of those words alone (target under 2 ms per word).
#include "knowledge/memory/MemoryRetrievalLogic.h"
#include "knowledge/spelling/QuerySpelling.h"

#include "BestTimeReporter.h"
#include "MedianReporter.h"
#include "MemoryBenchText.h"

#include "base/text/BrainTerms.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <bit>
#include <cstdio>

using namespace Qt::StringLiterals;
using MemoryRetrievalLogic::Memory;

namespace {

constexpr int memoryCount = 2000;
constexpr int vocabularySize = 20000;

QString recallSentence(int seed, int words)
{
    return MemoryBenchText::sentence(u"Uses "_s, seed, words);
}

const QList<Memory> &recallMemories()
{
    static const QList<Memory> memories = [] {
        QList<Memory> list;
        for (int i = 0; i < memoryCount; ++i) {
            Memory memory;
            memory.key = u"memory_%1"_s.arg(i);
            memory.text = recallSentence(i, 10) + u'.';
            memory.recencyRank = i;
            memory.updatedAt = MemoryTime { 700000000.0 + i };
            if (i % 2 == 0) {
                MemoryRecordLogic::Record record;
                record.key = memory.key;
                record.subject = u"User"_s;
                record.predicate = MemoryRecordLogic::Predicate::uses;
                record.object = recallSentence(i, 2).mid(5);
                record.title = u"Uses "_s + record.object;
                record.summary = memory.text;
                record.category = u"reference"_s;
                record.aliases = { recallSentence(i + 1, 2) };
                memory.record = record;
            }
            list.append(memory);
        }
        return list;
    }();
    return memories;
}

const QString recallQuery = u"quarterly budget review for the atlas launch"_s;

void selectionAndRender(benchmark::State &state)
{
    const QList<Memory> &memories = recallMemories();
    MemoryRetrievalLogic::RankingCache cache;
    (void)MemoryRetrievalLogic::turnSelection(recallQuery, std::nullopt, std::nullopt, memories, true, &cache);
    for (auto _ : state) {
        const auto selection
            = MemoryRetrievalLogic::turnSelection(recallQuery, std::nullopt, std::nullopt, memories, true, &cache);
        benchmark::DoNotOptimize(
            MemoryRetrievalLogic::renderBlock(selection.standing, selection.relevant, selection.coversAll, memories));
        cache.prune();
    }
}
BENCHMARK(selectionAndRender)->Unit(benchmark::kMillisecond);

void selectionAndRenderUncached(benchmark::State &state)
{
    const QList<Memory> &memories = recallMemories();
    for (auto _ : state) {
        const auto selection
            = MemoryRetrievalLogic::turnSelection(recallQuery, std::nullopt, std::nullopt, memories, true);
        benchmark::DoNotOptimize(
            MemoryRetrievalLogic::renderBlock(selection.standing, selection.relevant, selection.coversAll, memories));
    }
}
BENCHMARK(selectionAndRenderUncached)->Unit(benchmark::kMillisecond);

void cacheLookup(benchmark::State &state)
{
    const QList<Memory> &memories = recallMemories();
    MemoryRetrievalLogic::RankingCache cache;
    for (const Memory &memory : memories)
        (void)cache.terms(memory);
    const QSet<QString> asked = BrainLogic::terms(recallQuery);
    for (auto _ : state) {
        int held = 0;
        for (const Memory &memory : memories) {
            const QSet<QString> &terms = cache.terms(memory);
            for (const QString &term : asked)
                held += terms.contains(term) ? 1 : 0;
        }
        benchmark::DoNotOptimize(held);
    }
}
BENCHMARK(cacheLookup)->Unit(benchmark::kMillisecond);

void brainTermsOfSearchableTexts(benchmark::State &state)
{
    QStringList texts;
    for (const Memory &memory : recallMemories())
        texts.append(MemoryRetrievalLogic::searchableText(memory));
    for (auto _ : state) {
        for (const QString &text : std::as_const(texts))
            benchmark::DoNotOptimize(BrainLogic::terms(text));
    }
}
BENCHMARK(brainTermsOfSearchableTexts)->Unit(benchmark::kMillisecond);

const QSet<QString> &vocabulary()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        quint32 state = 12345;
        while (set.size() < vocabularySize) {
            state = state * 1664525u + 1013904223u;
            const int length = 4 + int((state >> 24) % 9);
            QString word;
            for (int i = 0; i < length; ++i) {
                state = state * 1664525u + 1013904223u;
                word.append(QChar(u'a' + int((state >> 20) % 26)));
            }
            set.insert(word);
        }
        return set;
    }();
    return words;
}

void bestMatchOf(benchmark::State &state, const QString &word)
{
    const QSet<QString> &known = vocabulary();
    for (auto _ : state)
        benchmark::DoNotOptimize(QuerySpelling::bestMatch(word, known));
}

void bestMatch5(benchmark::State &state)
{
    bestMatchOf(state, u"velmr"_s);
}
BENCHMARK(bestMatch5)->Unit(benchmark::kMillisecond);

void bestMatch9(benchmark::State &state)
{
    bestMatchOf(state, u"tarkenfld"_s);
}
BENCHMARK(bestMatch9)->Unit(benchmark::kMillisecond);

void signaturesOnly(benchmark::State &state)
{
    const QSet<QString> &known = vocabulary();
    const quint64 signature = QuerySpelling::letterSignature(u"tarkenfld"_s);
    for (auto _ : state) {
        int close = 0;
        for (const QString &candidate : known)
            close += std::popcount(signature ^ QuerySpelling::letterSignature(candidate)) <= 4 ? 1 : 0;
        benchmark::DoNotOptimize(close);
    }
}
BENCHMARK(signaturesOnly)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    BestTimeReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    const auto ms = [&](const char *name) { return reporter.find(name).value_or(0) * 1000.0; };
    const double select = ms("selectionAndRender");
    const double terms = ms("brainTermsOfSearchableTexts");
    std::printf("memory block selection and render, 2,000 memories: %.3f ms (target <= 15), reference BrainLogic::terms "
                "%.3f ms, ratio %.2f; one lookup in the prebuilt cache %.3f ms; with nothing kept %.3f ms\n",
        select, terms, terms > 0 ? select / terms : 0.0, ms("cacheLookup"), ms("selectionAndRenderUncached"));
    std::printf("bestMatch over 20,000 words: 5 letters %.3f ms, 9 letters %.3f ms, signatures alone %.3f ms\n",
        ms("bestMatch5"), ms("bestMatch9"), ms("signaturesOnly"));
    return 0;
}
