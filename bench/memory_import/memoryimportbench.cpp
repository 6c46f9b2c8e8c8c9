// One re-parse of the memory import sheet: a 100,000-character paste of about 1,000 lines (2 % of
// them holding a credential) against 300 stored memories, measured against the bare parse, the
// comparison form and the credential check of the lines the sheet lists, in the same program.
// Prints the medians and their ratio.
#include <benchmark/benchmark.h>

#include <QtCore/QMap>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "BenchRepetitions.h"
#include "MedianReporter.h"
#include "account/PrivacyRedactor.h"
#include "knowledge/memory/MemoryGraphLogic.h"
#include "knowledge/memory/MemoryImportLogic.h"
#include "settings/cards/MemoryImportSheet.h"

using namespace Qt::StringLiterals;

namespace {

const QStringList importWords = { u"works"_s, u"prefers"_s, u"garden"_s, u"Rotterdam"_s, u"project"_s, u"cello"_s,
    u"meetings"_s, u"mornings"_s, u"team"_s, u"Python"_s, u"reviews"_s, u"travels"_s, u"often"_s, u"with"_s,
    u"the"_s, u"and"_s, u"short"_s, u"answers"_s, u"daughter"_s, u"weekly"_s };

QString importLine(std::mt19937 &random, int index)
{
    QString line = u"- Fact %1: "_s.arg(index);
    while (line.size() < 90)
        line += importWords.at(int(random() % uint32_t(importWords.size()))) + u' ';
    return line.trimmed();
}

struct ImportFixture {
    QString pasted;
    QMap<QString, QString> existing;
};

const ImportFixture &importFixture()
{
    static const ImportFixture fixture = [] {
        ImportFixture f;
        std::mt19937 random(20261218u);
        int index = 0;
        while (f.pasted.size() < MemoryImportSheet::pastedLimit) {
            QString line = importLine(random, ++index);
            if (index % 50 == 0)
                line += u" token ghp_16C7e42F292c6912E7710c838347Ae178B4a"_s;
            if (index <= 300)
                f.existing.insert(u"stored_%1"_s.arg(index * 7), index % 3 == 0 ? line.mid(2) : u"Other fact %1"_s.arg(index));
            f.pasted += line + u'\n';
        }
        f.pasted.truncate(MemoryImportSheet::pastedLimit);
        return f;
    }();
    return fixture;
}

void sheetReparse(benchmark::State &state)
{
    const ImportFixture &f = importFixture();
    MemoryImportSheet sheet({});
    sheet.setExisting(f.existing);
    sheet.setPasted(f.pasted);
    qsizetype listed = 0;
    for (auto _ : state) {
        sheet.reparse();
        listed = sheet.parsed().facts.size();
        benchmark::DoNotOptimize(listed);
    }
    state.counters["listed"] = double(listed);
}

void bareParse(benchmark::State &state)
{
    const ImportFixture &f = importFixture();
    qsizetype flagged = 0;
    for (auto _ : state) {
        QSet<QString> known;
        for (const QString &text : f.existing)
            known.insert(normalizedMemoryText(text));
        flagged = 0;
        qsizetype listed = 0;
        // The credential check runs on the lines the sheet lists: new ones, up to the limit.
        for (const QString &line : MemoryImportLogic::parse(f.pasted)) {
            const bool isNew = !known.contains(normalizedMemoryText(line));
            known.insert(normalizedMemoryText(line));
            if (!isNew || listed >= MemoryImportSheet::factLimit)
                continue;
            ++listed;
            flagged += PrivacyRedactor::credentialLabels(line).isEmpty() ? 0 : 1;
        }
        benchmark::DoNotOptimize(flagged);
    }
    state.counters["flagged"] = double(flagged);
}

BENCHMARK(bareParse)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(sheetReparse)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(9));

} // namespace

int main(int argc, char **argv)
{
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;
    const auto reference = reporter.medians.find("bareParse");
    const auto measured = reporter.medians.find("sheetReparse");
    if (reference == reporter.medians.end() || measured == reporter.medians.end())
        return 0;
    std::printf("\nOne re-parse of a %lld-character paste against %lld stored memories (median wall time):\n",
        qlonglong(importFixture().pasted.size()), qlonglong(importFixture().existing.size()));
    std::printf("  parse + credential check + comparison form (reference): %8.2f ms\n", reference->second);
    std::printf("  MemoryImportSheet::reparse:                             %8.2f ms\n", measured->second);
    std::printf("  ratio: %.2f\n", measured->second / reference->second);
    return 0;
}
