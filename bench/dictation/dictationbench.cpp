// Dictation clean-up of a 300-word spoken transcript: the whole rule pass against one ICU
// replace-all pass over the same text (the baseline), in the same program.
#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <unicode/regex.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <memory>
#include <random>
#include <vector>

#include "BenchRepetitions.h"
#include "BestTimeReporter.h"
#include "dictation/DictationCleanup.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int transcriptWords = 300;

// Speech-like text: ordinary words with hesitation sounds, doubled words and hedges between
// commas at a fixed seeded rate, sentences of 8 to 20 words.
QString spokenTranscript(int words)
{
    static const QStringList plain = { u"so"_s, u"we"_s, u"should"_s, u"ship"_s, u"the"_s, u"release"_s,
        u"on"_s, u"Tuesday"_s, u"because"_s, u"review"_s, u"is"_s, u"done"_s, u"and"_s, u"tests"_s, u"pass"_s,
        u"it"_s, u"looks"_s, u"fine"_s, u"to"_s, u"me"_s, u"today"_s, u"after"_s, u"lunch"_s, u"maybe"_s };
    static const QStringList noise
        = { u"um"_s, u"uh"_s, u", you know,"_s, u", like,"_s, u"I I"_s, u"the the"_s, u", kind of,"_s, u"erm"_s };
    std::mt19937 random(20261217u);
    QString text;
    int inSentence = 0;
    int sentenceLength = 8 + int(random() % 13);
    for (int w = 0; w < words; ++w) {
        if (w % 9 == 4)
            text += noise.at(int(random() % uint32_t(noise.size())));
        else
            text += plain.at(int(random() % uint32_t(plain.size())));
        if (++inSentence >= sentenceLength) {
            text += u". "_s;
            inSentence = 0;
            sentenceLength = 8 + int(random() % 13);
        } else {
            text += u' ';
        }
    }
    return text;
}

const QString &transcript()
{
    static const QString text = spokenTranscript(transcriptWords);
    return text;
}

void cleanTranscript(benchmark::State &state)
{
    const QString &text = transcript();
    (void)DictationCleanup::cleanTranscript(text); // patterns compiled before timing
    for (auto _ : state) {
        QString cleaned = DictationCleanup::cleanTranscript(text);
        benchmark::DoNotOptimize(cleaned);
    }
}
BENCHMARK(cleanTranscript)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));

// One case-insensitive ICU replace-all of whitespace runs over the same text, with the same
// conversions in and out: the cost of a single step of the pass.
void onePassBaseline(benchmark::State &state)
{
    const QString &text = transcript();
    UErrorCode status = U_ZERO_ERROR;
    UParseError parseError;
    std::unique_ptr<icu::RegexPattern> pattern(
        icu::RegexPattern::compile(icu::UnicodeString(u"\\s{2,}"), UREGEX_CASE_INSENSITIVE, parseError, status));
    if (U_FAILURE(status)) {
        state.SkipWithError("pattern");
        return;
    }
    for (auto _ : state) {
        const icu::UnicodeString input(reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()));
        UErrorCode runStatus = U_ZERO_ERROR;
        std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(input, runStatus));
        const icu::UnicodeString out = matcher->replaceAll(icu::UnicodeString(u" "), runStatus);
        QString result(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(onePassBaseline)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));


} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    arguments.insert(arguments.begin() + 1, interleave);
    argc = int(arguments.size());
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BestTimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto clean = reporter.best.find("cleanTranscript");
    const auto pass = reporter.best.find("onePassBaseline");
    if (clean == reporter.best.end() || pass == reporter.best.end())
        return 0;
    std::printf("\ncleanTranscript of %d words (%lld characters), CPU time (best of the repetitions):\n",
        transcriptWords, static_cast<long long>(transcript().size()));
    std::printf("  one ICU replace pass (baseline): %8.1f us\n", pass->second * 1e6);
    std::printf("  cleanTranscript (11 passes + capitals): %8.1f us\n", clean->second * 1e6);
    std::printf("  ratio: %.2f; target: the whole pass under 2 ms (%s)\n", clean->second / pass->second,
        clean->second < 0.002 ? "met" : "missed");
    return 0;
}
