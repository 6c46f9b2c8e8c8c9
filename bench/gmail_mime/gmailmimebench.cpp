// The message text of a draft with three attachments totalling 25 MB against the bare work it
// cannot avoid on the same bytes in the same program: QByteArray::toBase64 of each file and of the
// body, cut into 76-character lines. Prints the medians and the ratio.
#include "integrations/google/GoogleMessageLogic.h"

#include "BenchRepetitions.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <map>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Generates three attachments of 12, 8 and 5 million bytes once, then times building the whole
// message from them against only encoding and cutting the same bytes. Both benchmarks fetch the
// cached list before their timed loops, so generating it is not measured. main looks up the two
// medians by name and prints the ratio only when both are present and the reference is above zero.
const QList<GoogleToolLogic::MessageAttachment> &benchAttachments()
{
    static const QList<GoogleToolLogic::MessageAttachment> files = [] {
        QList<GoogleToolLogic::MessageAttachment> list;
        const qsizetype sizes[] = { 12'000'000, 8'000'000, 5'000'000 };
        const QString names[] = { u"site survey.pdf"_s, u"Präsentation.pptx"_s, u"photos.zip"_s };
        const QString types[] = { u"application/pdf"_s,
            u"application/vnd.openxmlformats-officedocument.presentationml.presentation"_s, u"application/zip"_s };
        quint32 state = 12345;
        for (int f = 0; f < 3; ++f) {
            QByteArray data(sizes[f], Qt::Uninitialized);
            for (qsizetype i = 0; i < data.size(); ++i) {
                // Unsigned arithmetic wraps at 32 bits, and the fixed start value gives the same
                // bytes on every run. The top eight bits become the byte: the first step leaves
                // 87628868, so the first byte is 5. The state runs on from one file to the next.
                state = state * 1664525u + 1013904223u;
                data[i] = char(state >> 24);
            }
            list.append({ names[f], types[f], data });
        }
        return list;
    }();
    return files;
}

const QString benchBody = QString(u"Hi Sam,\n\nThe survey, the slides and the photos are attached.\n\nBest,\nAda\n"_s).repeated(20);

QByteArray bareLines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray out;
    // Two separator bytes per 76 characters is one byte per 38, so the buffer does not have to
    // grow. The 5,000,000-byte file encodes to 6,666,668 characters and needs 175,438 bytes of
    // separators, exactly the division's result; the 2 is slack.
    out.reserve(encoded.size() + encoded.size() / 38 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76) {
        // The separator goes before each line but the first, so the text does not end in a line
        // break and empty input stays empty.
        if (at > 0)
            out.append("\r\n", 2);
        out.append(encoded.constData() + at, std::min<qsizetype>(76, encoded.size() - at));
    }
    return out;
}

void mimeMessage(benchmark::State &state)
{
    const auto &files = benchAttachments();
    for (auto _ : state) {
        QByteArray message = GoogleToolLogic::mimeMessage(u"ada@example.com"_s, { u"sam@example.com"_s },
            { u"lee@example.com"_s }, u"Survey, slides and photos"_s, benchBody, files);
        benchmark::DoNotOptimize(message.data());
    }
}

void bareBase64(benchmark::State &state)
{
    const auto &files = benchAttachments();
    // Converted once outside the loop, so the reference time holds no UTF-8 conversion.
    const QByteArray body = benchBody.toUtf8();
    for (auto _ : state) {
        qsizetype total = bareLines(body).size();
        for (const auto &file : files) {
            QByteArray lines = bareLines(file.data);
            benchmark::DoNotOptimize(lines.data());
            total += lines.size();
        }
        benchmark::DoNotOptimize(total);
    }
}

BENCHMARK(mimeMessage)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(bareBase64)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(9));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    const auto built = reporter.medians.find("mimeMessage");
    const auto bare = reporter.medians.find("bareBase64");
    if (built != reporter.medians.end() && bare != reporter.medians.end() && bare->second > 0)
        std::printf("message of a draft with three attachments (25 MB): median %.1f ms; toBase64 and line splitting of "
                    "the same bytes: median %.1f ms; ratio %.2f\n",
            built->second, bare->second, built->second / bare->second);
    return 0;
}
