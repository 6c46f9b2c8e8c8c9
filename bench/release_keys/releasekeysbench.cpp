// The issue-key scan of the release readiness check over a seeded 1 MB discussion (500 comments of
// 2 KB; 40 keys in 2,000 occurrences; lookalikes such as UTF-8, abc-12, xABC-12; one word in ten
// not ASCII), against a bare QRegularExpression global match of the same pattern (ASCII word
// boundaries, no de-duplication) in the same run.
#include <benchmark/benchmark.h>

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cstdio>
#include <random>

#include "BenchRepetitions.h"
#include "MedianReporter.h"
#include "readiness/ReleaseReadinessLogic.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kComments = 500;
constexpr int kCommentChars = 2048;
constexpr int kKeys = 40;
constexpr int kOccurrences = 2000;

const QStringList &asciiWords()
{
    static const QStringList words { u"release"_s, u"build"_s, u"merge"_s, u"fix"_s, u"the"_s, u"review"_s,
        u"tests"_s, u"branch"_s, u"deploy"_s, u"check"_s, u"pending"_s, u"done"_s, u"see"_s, u"ticket"_s,
        u"version"_s, u"abc-12"_s, u"xABC-12"_s, u"UTF-8"_s, u"ABC-012"_s, u"SHA-256"_s };
    return words;
}

const QStringList &otherWords()
{
    static const QStringList words { u"Größe"_s, u"café"_s, u"naïve"_s, u"déjà"_s, u"çava"_s, u"ÉTÉ-4"_s,
        u"日本語"_s, u"проверка"_s, u"éABC-12"_s, u"ñandú"_s };
    return words;
}

/// The same text for every run: the generator is seeded.
const QString &benchText()
{
    static const QString text = [] {
        std::mt19937 random(20261219);
        QStringList keys;
        for (int i = 0; i < kKeys; ++i)
            keys << QString(QChar(u'A' + i % 26)) + QString(QChar(u'A' + (i * 7) % 26)) + u"X-"_s + QString::number(10 + i * 13);
        const int perComment = kOccurrences / kComments;
        QString all;
        all.reserve(kComments * (kCommentChars + 1));
        for (int c = 0; c < kComments; ++c) {
            QString comment;
            int placed = 0;
            while (comment.size() < kCommentChars) {
                const bool placeKey = placed < perComment && comment.size() > (placed + 1) * kCommentChars / (perComment + 1);
                QString word;
                if (placeKey) {
                    word = keys.at(int(random() % kKeys));
                    ++placed;
                } else if (random() % 10 == 0) {
                    word = otherWords().at(int(random() % otherWords().size()));
                } else {
                    word = asciiWords().at(int(random() % asciiWords().size()));
                }
                comment += word + (random() % 12 == 0 ? u".\n"_s : u" "_s);
            }
            all += comment.left(kCommentChars) + u'\n';
        }
        return all;
    }();
    return text;
}

void issueKeys(benchmark::State &state)
{
    const QString &text = benchText();
    qsizetype found = 0;
    for (auto _ : state) {
        const QStringList keys = ReleaseReadinessLogic::issueKeys(text);
        found = keys.size();
        benchmark::DoNotOptimize(keys);
    }
    state.counters["keys"] = double(found);
}

void bareGlobalMatch(benchmark::State &state)
{
    const QString &text = benchText();
    const QRegularExpression expression(ReleaseReadinessLogic::issueKeyPattern());
    qsizetype found = 0;
    for (auto _ : state) {
        QStringList matches;
        QRegularExpressionMatchIterator it = expression.globalMatch(text);
        while (it.hasNext())
            matches << it.next().captured();
        found = matches.size();
        benchmark::DoNotOptimize(matches);
    }
    state.counters["matches"] = double(found);
}

BENCHMARK(issueKeys)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(15));
BENCHMARK(bareGlobalMatch)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(15));

QString loadAverage()
{
    QFile file(u"/proc/loadavg"_s);
    if (!file.open(QIODevice::ReadOnly))
        return u"unknown"_s;
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

} // namespace

int main(int argc, char **argv)
{
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;
    const double keys = reporter.find("issueKeys").value_or(-1.0);
    const double bare = reporter.find("bareGlobalMatch").value_or(-1.0);
    std::printf("\nIssue-key scan of %lld characters (%d comments, %d keys in %d occurrences), median of the repetitions:\n",
        qlonglong(benchText().size()), kComments, kKeys, kOccurrences);
    std::printf("  issueKeys:               %7.3f ms (target at most 20 ms)\n", keys);
    std::printf("  bare global match:       %7.3f ms (reference)\n", bare);
    if (keys > 0 && bare > 0)
        std::printf("  ratio issueKeys / bare:  %.2f (target at most 2.0)\n", keys / bare);
    std::printf("  load average: %s\n", qPrintable(loadAverage()));
    return 0;
}
