// Reading the meeting server's event-stream reply: GranolaMCPClient::eventStreamPayload on a 4 MB
// reply (one event holding a transcript result), and on the same reply behind 2,000 small comment
// events, against QJsonDocument::fromJson of the bare JSON in the same run. Prints both ratios.
#include <benchmark/benchmark.h>

#include "integrations/granola/GranolaMCPClient.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <chrono>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Makes a JSON reply of about 4 MB and times the client's event-stream reader on it against plain
// parsing. The inputs build on each other: oneEvent wraps the text from bare, and behindComments
// puts 2,000 comment events before oneEvent; each is made on first use and kept. The registered
// benchmarks report through the library, while the ratios printed at the end come from main's own
// medianMs samples of the same calls.
QByteArray transcriptReply()
{
    QString transcript;
    transcript.reserve(4 * 1024 * 1024);
    int line = 0;
    // Each line is 90 characters, so stopping 200 short of the reserved size keeps the last one
    // within it and the string does not reallocate.
    while (transcript.size() < 4 * 1024 * 1024 - 200) {
        transcript += u"Speaker %1: we went over the quarterly plan, the hiring numbers and the launch date again.\n"_s.arg(line % 7);
        ++line;
    }
    const QJsonObject reply { { u"jsonrpc"_s, u"2.0"_s }, { u"id"_s, u"1"_s },
        { u"result"_s, QJsonObject { { u"content"_s, QJsonArray { QJsonObject { { u"type"_s, u"text"_s }, { u"text"_s, transcript } } } } } } };
    // Compact output has no raw line breaks, since those in the transcript are escaped. That lets
    // oneEvent send the whole reply as a single data line.
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

const QByteArray &bare()
{
    static const QByteArray json = transcriptReply();
    return json;
}

const QByteArray &oneEvent()
{
    static const QByteArray body = "event: message\ndata: " + bare() + "\n\n";
    return body;
}

const QByteArray &behindComments()
{
    // The lambda names its type: a deduced one would be a string builder referring to `out`.
    static const QByteArray body = []() -> QByteArray {
        QByteArray out;
        // A line starting with a colon is a comment in an event stream, and the blank line closes
        // the block. All 2,000 add only 36,890 bytes, so extra time comes from handling many
        // blocks rather than from size.
        for (int i = 0; i < 2000; ++i)
            out += ": keep-alive " + QByteArray::number(i) + "\n\n";
        return out + oneEvent();
    }();
    return body;
}

template <typename F> double medianMs(F &&run, int samples = 15)
{
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        const auto start = std::chrono::steady_clock::now();
        run();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    // With 15 samples this is index 7, the eighth smallest, so one slow sample, such as a first
    // call that still builds its input, does not shift the result. An even count takes the upper
    // of the middle two; samples must be at least 1.
    return times.at(times.size() / 2);
}

void BM_BareFromJson(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(QJsonDocument::fromJson(bare()));
}
BENCHMARK(BM_BareFromJson)->Unit(benchmark::kMillisecond);

void BM_EventStreamOneEvent(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GranolaMCPClient::eventStreamMessages(oneEvent()));
}
BENCHMARK(BM_EventStreamOneEvent)->Unit(benchmark::kMillisecond);

void BM_EventStreamBehindComments(benchmark::State &state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GranolaMCPClient::eventStreamMessages(behindComments()));
}
BENCHMARK(BM_EventStreamBehindComments)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const double base = medianMs([] { benchmark::DoNotOptimize(QJsonDocument::fromJson(bare())); });
    const double one = medianMs([] { benchmark::DoNotOptimize(GranolaMCPClient::eventStreamMessages(oneEvent())); });
    const double comments
        = medianMs([] { benchmark::DoNotOptimize(GranolaMCPClient::eventStreamMessages(behindComments())); });
    std::printf("reply %lld bytes: fromJson %.2f ms, one event %.2f ms (ratio %.2f, limit 1.5), behind 2000 comments %.2f ms "
                "(ratio %.2f, limit 3)\n",
        static_cast<long long>(bare().size()), base, one, one / base, comments, comments / base);
    benchmark::Shutdown();
    return 0;
}
