// Reading an Anthropic event stream into reply chunks, against only splitting the same bytes into
// lines the way the byte stream hands them over (one QByteArray a line). Prints MiB/s of both and
// their ratio.
#include "BenchRepetitions.h"
#include "BestTimeReporter.h"
#include "MedianReporter.h"
#include "OpenAIStreamBench.h"
#include "models/anthropic/StreamReader.h"

#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// A synthetic Anthropic event stream is generated once and read by two benchmarks: one only splits
// it into lines, the other feeds the same lines to the stream reader and counts the resulting
// chunks. main runs the registered benchmarks and turns each best time into a throughput against
// the size of this one stream. It then hands those figures with that size to the OpenAI report,
// which rescales them to its own streams. The Anthropic pair is looked up by function name and
// printed last.
constexpr qsizetype streamBytes = 5 * 1024 * 1024;

/// A reply of text deltas with a tool call every so often, its input streamed in fragments.
QByteArray generatedStream()
{
    QByteArray out;
    out.reserve(streamBytes + 4096);
    out += "event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"msg_1\",\"role\":\"assistant\"}}\n\n";
    // These go unchanged into JSON strings, so quotes and newlines are already escaped. The count
    // of 11 is repeated in the % 11 below.
    const char *words[] = { "The ", "quarterly ", "plan ", "covers ", "three ", "launches, ", "é ", "\\\"notes\\\" ",
        "and ", "a ", "review.\\n" };
    int index = 0;
    int word = 0;
    // Each round writes a text block and a tool block, so text has even indexes and tools odd
    // ones. The size is checked between rounds, so the result runs a little past streamBytes.
    while (out.size() < streamBytes) {
        out += "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":" + QByteArray::number(index)
            + ",\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n\n";
        for (int i = 0; i < 40; ++i) {
            out += "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":" + QByteArray::number(index)
                + ",\"delta\":{\"type\":\"text_delta\",\"text\":\"";
            out += words[word % 11];
            out += words[(word + 3) % 11];
            out += "\"}}\n\n";
            ++word;
        }
        out += "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":" + QByteArray::number(index)
            + "}\n\n";
        ++index;
        out += "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":" + QByteArray::number(index)
            + ",\"content_block\":{\"type\":\"tool_use\",\"id\":\"toolu_" + QByteArray::number(index)
            + "\",\"name\":\"search_notes\",\"input\":{}}}\n\n";
        for (int i = 0; i < 12; ++i) {
            out += "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":" + QByteArray::number(index)
                + ",\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"";
            out += i == 0 ? "{\\\"query\\\": \\\"" : "plan q3 ";
            out += "\"}}\n\n";
        }
        // Closes the string and the object opened by the first fragment, so the joined pieces form
        // valid JSON: {"query": "plan q3 ... "}.
        out += "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"index\":" + QByteArray::number(index)
            + ",\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"\\\"}\"}}\n\n";
        out += "event: content_block_stop\ndata: {\"type\":\"content_block_stop\",\"index\":" + QByteArray::number(index)
            + "}\n\n";
        ++index;
    }
    out += "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"tool_use\"}}\n\n";
    return out;
}

// Generated on the first call and then shared; main uses its size as well, so the figures rest on
// the bytes really read.
const QByteArray &streamText()
{
    static const QByteArray text = generatedStream();
    return text;
}

/// Calls `line` with each line of the text as its own QByteArray, as the byte stream yields them.
template <typename Line> void forEachLine(const QByteArray &text, Line line)
{
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p < end) {
        // Finds no newline when the text ends without one; the rest is then passed on as the last
        // line. Blank lines arrive as empty arrays, and they are what separates the events.
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = newline ? newline : end;
        line(QByteArray(p, stop - p));
        p = newline ? newline + 1 : end;
    }
}

void splitLinesOnly(benchmark::State &state)
{
    // Fetched before the timed loop, so generating the stream is not measured.
    const QByteArray &text = streamText();
    for (auto _ : state) {
        qsizetype lines = 0;
        forEachLine(text, [&lines](QByteArray line) {
            // Keeps the compiler from removing the otherwise unused copy of the line, which is the
            // cost this baseline is meant to show.
            benchmark::DoNotOptimize(line.constData());
            ++lines;
        });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
}

void parseIntoChunks(benchmark::State &state)
{
    const QByteArray &text = streamText();
    qsizetype chunkCount = 0;
    for (auto _ : state) {
        // A new reader for each pass, so no open block or half-read event carries over into the
        // next.
        AnthropicClient::StreamLineReader reader(AnthropicClient::EventDialect::anthropic);
        QList<AssistantStreamChunk> chunks;
        chunkCount = 0;
        forEachLine(text, [&](QByteArray line) {
            reader.readLine(line, chunks);
            // Counted and cleared after each line, so the list stays short however long the stream
            // is.
            chunkCount += chunks.size();
            chunks.clear();
        });
        reader.finish(chunks);
        benchmark::DoNotOptimize(chunkCount);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    // The count of the last pass, not a sum over the iterations.
    state.counters["chunks"] = double(chunkCount);
}

BENCHMARK(splitLinesOnly)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(parseIntoChunks)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(7));

} // namespace

int main(int argc, char **argv)
{
    BestTimeReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;
    // The best throughput of each benchmark over its repetitions (the least disturbed run).
    std::map<std::string, double> bestMiBPerSecond;
    // Every benchmark is rated against this stream's size, including those that read another one:
    // 0.01 s for 5 MiB gives 500 MiB/s.
    for (const auto &[name, seconds] : reporter.best)
        bestMiBPerSecond[name] = double(streamText().size()) / (1024.0 * 1024.0) / seconds;

    // Passes the size used above so that the OpenAI figures can be scaled back. It comes before
    // the lookup below, whose early return would otherwise skip them.
    printOpenAIStreamFigures(bestMiBPerSecond, double(streamText().size()));

    const auto split = bestMiBPerSecond.find("splitLinesOnly");
    const auto parse = bestMiBPerSecond.find("parseIntoChunks");
    if (split == bestMiBPerSecond.end() || parse == bestMiBPerSecond.end())
        return 0;
    std::printf("\nAnthropic event stream of %.1f MiB (CPU time, best of the repetitions):\n",
        double(streamText().size()) / (1024.0 * 1024.0));
    std::printf("  split into lines only (baseline): %8.1f MiB/s\n", split->second);
    std::printf("  parsed into reply chunks:         %8.1f MiB/s\n", parse->second);
    // The ratio is printed for the reader to judge; a value above 3 does not change the exit code.
    std::printf("  ratio baseline / parser: %.2f (should stay within 3)\n", split->second / parse->second);
    return 0;
}
