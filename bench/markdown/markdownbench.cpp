// Streaming cost of the answer renderer: a 200 KB answer revealed 4 characters at a time, each step
// parsed (with the streaming prefix cache), grouped into segments (reusing the settled ones) and laid
// out as the answer view does (the segments from the last one of the previous step on), against
// parsing and laying out the finished text once. The ratio shows how much a whole stream costs in full parses; a parse
// of every prefix from scratch would cost about (length / step / 2) full parses.
#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>

#include <cstdio>
#include <map>
#include <random>

#include "BenchRepetitions.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseRenderer.h"
#include "panel/markdown/ProseSegment.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int answerLength = 200 * 1024;
constexpr int step = 4;

// An answer of the usual make-up: headings, paragraphs with inline markup and links, lists, quotes,
// code blocks with blank lines inside, tables and copyable drafts; seeded, so every run reads the same.
QString answerText(int length)
{
    static const QStringList words = {
        u"the"_s,
        u"request"_s,
        u"**service**"_s,
        u"returns"_s,
        u"a"_s,
        u"`token`"_s,
        u"and"_s,
        u"*then*"_s,
        u"retries"_s,
        u"after"_s,
        u"timeouts"_s,
        u"café"_s,
        u"🚀"_s,
        u"[docs](https://docs.example.com/a)"_s,
        u"with"_s,
        u"https://example.com/path"_s,
        u"of"_s,
        u"caches"_s,
        u"e\u0301"_s,
        u"latency."_s,
    };
    std::mt19937 random(20261216u);
    auto sentence = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i) {
            if (i)
                s += u' ';
            s += words.at(int(random() % uint32_t(words.size())));
        }
        return s;
    };
    QString text;
    text.reserve(length + 4096);
    for (int section = 1; text.size() < length; ++section) {
        text += u"## Section "_s + QString::number(section) + u"\n\n"_s;
        for (int p = 0; p < 3; ++p)
            text += sentence(18 + int(random() % 20)) + u'\n' + sentence(12) + u"\n\n"_s;
        for (int b = 0; b < 4; ++b)
            text += u"- "_s + sentence(8) + u'\n';
        text += u'\n';
        for (int b = 1; b <= 3; ++b)
            text += QString::number(b) + u". "_s + sentence(10) + u'\n';
        text += u"\n> "_s + sentence(14) + u"\n\n```python\n"_s;
        for (int l = 0; l < 12; ++l)
            text += (l % 5 == 4) ? u"\n"_s : u"    value = compute(item, %1)  # note\n"_s.arg(l);
        text += u"```\n\n| Name | Value | Note |\n|---|:---:|---|\n"_s;
        for (int r = 0; r < 5; ++r)
            text += u"| row "_s + QString::number(r) + u" | **"_s + QString::number(r * 7) + u"** | "_s + sentence(4)
                + u" |\n"_s;
        text += u"\n```email\nHi Ana,\n\n"_s + sentence(20) + u"\n\nThanks\n```\n\n"_s;
    }
    text.truncate(length);
    return text;
}

const QString &answer()
{
    static const QString text = answerText(answerLength);
    return text;
}

void layOut(const QList<ProseSegment> &segments, qsizetype from, bool isStreaming)
{
    for (qsizetype i = std::max<qsizetype>(0, from); i < segments.size(); ++i) {
        if (segments.at(i).kind == ProseSegment::Kind::prose) {
            AttributedText text = proseAttributedText(segments.at(i).blocks, isStreaming);
            benchmark::DoNotOptimize(text);
        }
    }
}

void finishedOnce(benchmark::State &state)
{
    const QString &text = answer();
    for (auto _ : state) {
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        const TextBlockList blocks = parseMarkdownBlocks(text, false);
        layOut(proseSegments(blocks), 0, false);
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(finishedOnce)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3));

void streamedInSteps(benchmark::State &state)
{
    const QString &text = answer();
    for (auto _ : state) {
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        qsizetype previousSegments = 0;
        ProseSegmentList grouping; // reuses the settled segments from step to step, as the answer view does
        // The revealed answer grows in one buffer, as the view model's stream buffer does.
        QString revealed;
        revealed.reserve(text.size());
        while (revealed.size() < text.size()) {
            qsizetype cut = std::min(revealed.size() + step, text.size());
            if (cut < text.size() && text.at(cut - 1).isHighSurrogate())
                ++cut;
            revealed.append(QStringView(text).sliced(revealed.size(), cut - revealed.size()));
            const TextBlockList blocks = markdownBlocks(revealed, true);
            const QList<ProseSegment> &segments = grouping.update(blocks);
            layOut(segments, previousSegments - 1, true);
            previousSegments = segments.size();
        }
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(streamedInSteps)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Iterations(1);

class BestTimeReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> best;

    void ReportRuns(const std::vector<Run> &reports) override
    {
        ConsoleReporter::ReportRuns(reports);
        for (const Run &run : reports) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            const double seconds = run.cpu_accumulated_time / double(run.iterations);
            const auto [entry, added] = best.try_emplace(run.run_name.function_name, seconds);
            if (!added)
                entry->second = std::min(entry->second, seconds);
        }
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv); // fonts and colours of the attributed text
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const auto once = reporter.best.find("finishedOnce");
    const auto streamed = reporter.best.find("streamedInSteps");
    if (once == reporter.best.end() || streamed == reporter.best.end())
        return 0;
    std::printf("\nAnswer of %d characters, streamed %d characters at a time (%d steps), parse and lay out:\n",
        int(answer().size()), step, int(answer().size() / step));
    std::printf("  finished text once (baseline): %9.2f ms\n", once->second * 1e3);
    std::printf("  whole stream:                  %9.2f ms\n", streamed->second * 1e3);
    std::printf("  ratio stream / once: %.1f (a fresh parse per step would be about %d)\n",
        streamed->second / once->second, int(answer().size() / step / 2));
    return 0;
}
