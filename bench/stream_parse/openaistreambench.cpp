// Reading OpenAI chat-completions and Responses event streams into reply chunks, each against only
// splitting the same bytes into lines the way the byte stream hands them over.
#include "BenchRepetitions.h"
#include "OpenAIStreamBench.h"

#include "models/OpenAIClient.h"
#include "models/openai/OpenAIStreamEvent.h"

#include <benchmark/benchmark.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>

#include <cstdio>
#include <cstring>

namespace {

// Two synthetic event streams, one per API form, are generated on first use and kept for the whole
// program. Each is measured twice: splitLines only cuts it into lines, while parse sends the same
// lines through the line reader, the form's handler and the tool call assembler. The difference
// between the two is thus the cost of parsing. The benchmarks register under their function names,
// and printOpenAIStreamFigures later finds their results by those names, so the two must stay in
// step.
constexpr qsizetype streamBytes = 5 * 1024 * 1024;

// Pasted unchanged into JSON strings, so quotes and newlines are already escaped here. The escapes
// and the two-byte letter give the parser something to decode. The generators index with % 11, the
// number of entries.
const char *const words[] = { "The ", "quarterly ", "plan ", "covers ", "three ", "launches, ", "é ", "\\\"notes\\\" ",
    "and ", "a ", "review.\\n" };

/// Text deltas with, every so often, two tool calls whose fragments arrive out of index order and
/// mostly without ids.
QByteArray generatedChatStream()
{
    QByteArray out;
    out.reserve(streamBytes + 4096);
    out += "data: "
           "{\"id\":\"chatcmpl-1\",\"object\":\"chat.completion.chunk\",\"choices\":[{\"index\":0,\"delta\":{\"role\":"
           "\"assistant\",\"content\":\"\"}}]}\n\n";
    int word = 0;
    // The size is checked between whole rounds, so the stream ends somewhat past streamBytes; the
    // figures therefore use text.size().
    while (out.size() < streamBytes) {
        for (int i = 0; i < 40; ++i) {
            out += "data: {\"id\":\"chatcmpl-1\",\"object\":\"chat.completion.chunk\",\"created\":1766000000,"
                   "\"model\":\"gpt-6-luna\",\"choices\":[{\"index\":0,\"delta\":{\"content\":\"";
            out += words[word % 11];
            // Pairs each word with the one three places on: word 0 gives "The covers ", and word
            // 10 wraps around to entry 2.
            out += words[(word + 3) % 11];
            out += "\"},\"finish_reason\":null}]}\n\n";
            ++word;
        }
        // Call 1 is announced before call 0 and has no id, so the assembler cannot rely on arrival
        // order or on an id being there.
        out += "data: {\"choices\":[{\"index\":0,\"delta\":{\"tool_calls\":[{\"index\":1,\"type\":\"function\","
               "\"function\":{\"name\":\"list_events\",\"arguments\":\"\"}}]}}]}\n\n";
        out += "data: {\"choices\":[{\"index\":0,\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"call_A\",\"type\":"
               "\"function\",\"function\":{\"name\":\"search_notes\",\"arguments\":\"{\\\"query\\\": \\\"\"}}]}}]}\n\n";
        for (int i = 0; i < 12; ++i) {
            out += "data: {\"choices\":[{\"index\":0,\"delta\":{\"tool_calls\":[{\"index\":";
            // Even i goes to call 1 and odd i to call 0, so the fragments of the two calls
            // alternate, six for each.
            out += i % 2 ? "0" : "1";
            out += ",\"function\":{\"arguments\":\"plan q3 \"}}]}}]}\n\n";
        }
        out += "data: {\"choices\":[{\"index\":0,\"delta\":{},\"finish_reason\":\"tool_calls\"}]}\n\n";
    }
    // The usage event has an empty choices list, and the closing [DONE] is not JSON; the handler
    // meets both at the end of the stream.
    out += "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":12,\"completion_tokens\":30}}\n\n";
    out += "data: [DONE]\n\n";
    return out;
}

/// Named events: text deltas, a citation now and then, and function calls with streamed arguments.
QByteArray generatedResponsesStream()
{
    QByteArray out;
    out.reserve(streamBytes + 4096);
    out += "event: response.created\ndata: {\"type\":\"response.created\",\"sequence_number\":0,\"response\":{\"id\":"
           "\"resp_1\",\"status\":\"in_progress\",\"error\":null,\"incomplete_details\":null}}\n\n";
    int word = 0;
    // Goes up twice a round, so text sits at even output indexes and function calls at odd ones.
    int index = 0;
    // Starts at 1 because the opening event already carries number 0.
    int sequence = 1;
    while (out.size() < streamBytes) {
        for (int i = 0; i < 40; ++i) {
            out += "event: response.output_text.delta\ndata: {\"type\":\"response.output_text.delta\","
                   "\"sequence_number\":"
                + QByteArray::number(sequence++) + ",\"item_id\":\"msg_1\",\"output_index\":"
                + QByteArray::number(index) + ",\"content_index\":0,\"delta\":\"";
            out += words[word % 11];
            out += words[(word + 3) % 11];
            out += "\"}\n\n";
            ++word;
        }
        out += "event: response.output_text.annotation.added\ndata: "
               "{\"type\":\"response.output_text.annotation.added\","
               "\"annotation\":{\"type\":\"url_citation\",\"url\":\"https://example.org/"
            + QByteArray::number(index % 7) + "\",\"title\":\"Source\",\"start_index\":0,\"end_index\":5}}\n\n";
        ++index;
        out += "event: response.output_item.added\ndata: {\"type\":\"response.output_item.added\",\"output_index\":"
            + QByteArray::number(index) + ",\"item\":{\"type\":\"function_call\",\"call_id\":\"call_"
            + QByteArray::number(index) + "\",\"name\":\"search_notes\",\"arguments\":\"\"}}\n\n";
        for (int i = 0; i < 12; ++i) {
            out += "event: response.function_call_arguments.delta\ndata: {\"type\":"
                   "\"response.function_call_arguments.delta\",\"output_index\":"
                + QByteArray::number(index) + ",\"delta\":\"";
            // The first fragment opens the JSON object and its string; the other eleven add text
            // to that string.
            out += i == 0 ? "{\\\"query\\\": \\\"" : "plan q3 ";
            out += "\"}\n\n";
        }
        out += "event: response.output_item.done\ndata: {\"type\":\"response.output_item.done\",\"output_index\":"
            + QByteArray::number(index) + ",\"item\":{\"type\":\"function_call\",\"call_id\":\"call_"
            + QByteArray::number(index) + "\",\"name\":\"search_notes\",\"arguments\":\"{}\"}}\n\n";
        ++index;
    }
    out += "event: response.completed\ndata: {\"type\":\"response.completed\",\"response\":{\"id\":\"resp_1\","
           "\"status\":\"completed\",\"error\":null}}\n\n";
    return out;
}

// Built on the first call and then shared, so the baseline and the parser read identical bytes.
// The reference stays valid until the program ends.
const QByteArray &chatStream()
{
    static const QByteArray text = generatedChatStream();
    return text;
}

const QByteArray &responsesStream()
{
    static const QByteArray text = generatedResponsesStream();
    return text;
}

/// Calls `line` with each line of the text as its own QByteArray, as the byte stream yields them
/// (the same split as the Anthropic baseline).
template <typename Line> void forEachLine(const QByteArray &text, Line line)
{
    // A blank line is passed on as an empty array, which the reader needs because it ends an
    // event: "a\n\nb" gives "a", "" and "b". A closing newline adds no extra line, and empty text
    // gives no call at all.
    const char *p = text.constData();
    const char *end = p + text.size();
    while (p < end) {
        const char *newline = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
        const char *stop = newline ? newline : end;
        // Copies the bytes of the line. Both benchmarks of a pair pay for this copy, so it does
        // not count against the parser alone.
        line(QByteArray(p, stop - p));
        p = newline ? newline + 1 : end;
    }
}

void splitLines(benchmark::State &state, const QByteArray &text)
{
    for (auto _ : state) {
        qsizetype lines = 0;
        forEachLine(text, [&lines](QByteArray line) {
            // Keeps the compiler from dropping the copy, whose content nobody reads.
            benchmark::DoNotOptimize(line.constData());
            ++lines;
        });
        benchmark::DoNotOptimize(lines);
    }
    // Total bytes over all iterations, from which the library works out the throughput.
    state.SetBytesProcessed(state.iterations() * text.size());
}

/// Reads the text the way the streaming exchange does: framing, the form's handler, the flush.
template <typename Handle> void parse(benchmark::State &state, const QByteArray &text, Handle handle)
{
    qsizetype chunkCount = 0;
    for (auto _ : state) {
        // Reader, assembler and the other state are made anew in each iteration, so no pass starts
        // with leftovers of the one before.
        OpenAIClient::ResponsesStreamState streamState(false);
        OpenAIClient::ChatChunkFrames frames;
        OpenAIToolStreamAssembler assembler;
        OpenAIClient::ServerSentLines reader;
        QList<AssistantStreamChunk> chunks;
        // Reset for each pass, so the reported counter is the number of chunks in one reading of
        // the stream and does not grow with the iterations.
        chunkCount = 0;
        // Gives both API forms one signature. Its `text` is what the reader passes on and hides
        // the outer `text`, the whole stream.
        const auto handler
            = [&](QByteArrayView text) { return handle(text, chunks, streamState, frames, assembler); };
        forEachLine(text, [&](QByteArray line) {
            reader.readLine(line, handler);
            // Chunks are counted and dropped line by line, so the list does not grow to the size
            // of the whole reply.
            chunkCount += chunks.size();
            chunks.clear();
        });
        // The reader finishes first because it may still pass an event to the handler, and that
        // can add to the assembler. Flushing the assembler earlier would miss it.
        reader.finish(handler);
        assembler.flush(chunks);
        chunkCount += chunks.size();
        benchmark::DoNotOptimize(chunkCount);
    }
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["chunks"] = double(chunkCount);
}

void openAIChatSplitLinesOnly(benchmark::State &state)
{
    // The stream is generated while the argument is evaluated, before the timed loop starts, so
    // building it is not measured.
    splitLines(state, chatStream());
}

void openAIChatParseIntoChunks(benchmark::State &state)
{
    // parse supplies the state of both API forms; the lambda picks what the chat handler takes and
    // ignores the Responses state.
    parse(state, chatStream(),
        [](QByteArrayView text, QList<AssistantStreamChunk> &out, OpenAIClient::ResponsesStreamState &,
            OpenAIClient::ChatChunkFrames &frames, OpenAIToolStreamAssembler &assembler) {
            return OpenAIClient::handleChatChunk(text, out, assembler, frames);
        });
}

void openAIResponsesSplitLinesOnly(benchmark::State &state)
{
    splitLines(state, responsesStream());
}

void openAIResponsesParseIntoChunks(benchmark::State &state)
{
    // The counterpart for Responses events, which leaves the chat frames unused.
    parse(state, responsesStream(),
        [](QByteArrayView text, QList<AssistantStreamChunk> &out, OpenAIClient::ResponsesStreamState &streamState,
            OpenAIClient::ChatChunkFrames &, OpenAIToolStreamAssembler &assembler) {
            return OpenAIClient::handleResponsesEvent(text, out, streamState, assembler);
        });
}

BENCHMARK(openAIChatSplitLinesOnly)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(openAIChatParseIntoChunks)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(openAIResponsesSplitLinesOnly)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(openAIResponsesParseIntoChunks)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(7));

void printPair(const std::map<std::string, double> &best, double reporterBytes, const char *title,
    const QByteArray &text, const char *split, const char *parsed)
{
    // If either result is missing, the pair is left out without a message, since a ratio needs
    // both.
    const auto splitRun = best.find(split);
    const auto parseRun = best.find(parsed);
    if (splitRun == best.end() || parseRun == best.end())
        return;
    // The reporter counts every run against its own input size; scale to this stream's.
    const double scale = double(text.size()) / reporterBytes;
    // A pass of 0.01 s rated against 5 MiB was recorded as 500 MiB/s; for a stream of 5.5 MiB the
    // scale is 1.1 and the true figure 550 MiB/s.
    const double splitMiB = splitRun->second * scale;
    const double parseMiB = parseRun->second * scale;
    std::printf(
        "\n%s of %.1f MiB (CPU time, best of the repetitions):\n", title, double(text.size()) / (1024.0 * 1024.0));
    std::printf("  split into lines only (baseline): %8.1f MiB/s\n", splitMiB);
    std::printf("  parsed into reply chunks:         %8.1f MiB/s\n", parseMiB);
    // The scale cancels out here. 900 against 300 MiB/s gives 3.00: parsing takes three times as
    // long as splitting alone.
    std::printf("  ratio baseline / parser: %.2f\n", splitMiB / parseMiB);
}

} // namespace

// Passing the streams generates them if no benchmark has done so yet, even when the pair is then
// left out.
void printOpenAIStreamFigures(const std::map<std::string, double> &bestMiBPerSecond, double reporterBytes)
{
    printPair(bestMiBPerSecond, reporterBytes, "OpenAI chat-completions stream", chatStream(),
        "openAIChatSplitLinesOnly", "openAIChatParseIntoChunks");
    printPair(bestMiBPerSecond, reporterBytes, "OpenAI Responses stream", responsesStream(),
        "openAIResponsesSplitLinesOnly", "openAIResponsesParseIntoChunks");
}
