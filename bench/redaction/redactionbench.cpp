// Masking cost of screen text: 10,000 characters (the baseline) against 72,000 characters.
// Linear growth shows as a per-character ratio near 1.
#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "BenchRepetitions.h"
#include "BestTimeReporter.h"
#include "MedianReporter.h"
#include "account/PrivacyRedactor.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int baselineLength = 10000;
constexpr int measuredLength = 72000;

// Screen-like text: short lines of words, labels, addresses, times and amounts, with a key, token or
// number as every 40th word, taken in turn. Seeded, and with the secrets at a fixed rate, so both sizes
// read text of the same make-up and differ only in length.
QString screenText(int length)
{
    // clang-format off
    static const QStringList words = {
        u"Inbox"_s, u"Reply"_s, u"Forward"_s, u"meeting"_s, u"project"_s, u"the"_s, u"and"_s, u"review"_s,
        u"deploy"_s, u"invoice"_s, u"Settings"_s, u"Share"_s, u"draft"_s, u"is"_s, u"to"_s, u"of"_s,
        u"tomorrow"_s, u"at"_s, u"10:30"_s, u"ana@example.com"_s, u"https://docs.example.com/page"_s,
        u"$1,240.00"_s, u"v2.3.1"_s, u"build-42"_s, u"status:"_s, u"OK"_s, u"Tuesday"_s, u"—"_s, u"📎"_s,
    };
    static const QStringList sprinkles = {
        u"sk-ant-api03-AbCdEfGhIjKlMnOpQrStUvWxYz0123456789"_s,
        u"ghp_16C7e42F292c6912E7710c838347Ae178B4a"_s,
        u"AKIAIOSFODNN7EXAMPLE"_s,
        u"Authorization: Bearer eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiIxMjM0In0.SflKxwRJSMeKKF2QT4fw"_s,
        u"card 4242 4242 4242 4242"_s,
        u"SSN 123-45-6789"_s,
        u"password: hunter22"_s,
        u"postgres://admin:s3cret@db.internal:5432/app"_s,
        u"api_key=abcdefghijk"_s,
        u"order 1712345678901"_s,
        u"PIN 4821"_s,
        u"xoxb-1234567890-abcdefghij"_s,
    };
    // clang-format on
    std::mt19937 random(20240611u);
    QString text;
    text.reserve(length + 200);
    int wordsOnLine = 0;
    for (qsizetype word = 1; text.size() < length; ++word) {
        if (word % 40 == 0) {
            text += sprinkles.at((word / 40) % sprinkles.size());
        } else {
            text += words.at(int(random() % uint32_t(words.size())));
        }
        if (++wordsOnLine >= 6 + int(random() % 8)) {
            text += u'\n';
            wordsOnLine = 0;
        } else {
            text += u' ';
        }
    }
    text.truncate(length);
    return text;
}

void redactScreenText(benchmark::State &state)
{
    const QString text = screenText(int(state.range(0)));
    for (auto _ : state) {
        QString masked = PrivacyRedactor::redact(text);
        benchmark::DoNotOptimize(masked);
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(redactScreenText)
    ->Arg(baselineLength)
    ->Arg(measuredLength)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchRepetitions::orCommandLine(9));

} // namespace

int main(int argc, char **argv)
{
    // The best CPU time of each size over its repetitions: the least disturbed run of each size is the
    // fairest comparison on a busy machine.
    BestTimeReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;

    // Seconds per character; each size's text is as many characters long as its argument.
    const auto perCharacter = [&](int length) -> std::optional<double> {
        const auto best = reporter.find("redactScreenText/" + std::to_string(length));
        return best ? std::optional<double>(*best / double(length)) : std::nullopt;
    };
    const auto baseline = perCharacter(baselineLength);
    const auto measured = perCharacter(measuredLength);
    if (!baseline || !measured)
        return 0; // a filter left one size out
    std::printf("\nPrivacyRedactor.redact, CPU time per character (best of the repetitions):\n");
    std::printf("  %6d characters (baseline): %8.1f ns\n", baselineLength, *baseline * 1e9);
    std::printf("  %6d characters:            %8.1f ns\n", measuredLength, *measured * 1e9);
    std::printf("  ratio %d / %d: %.2f (linear growth is near 1)\n", measuredLength, baselineLength,
        *measured / *baseline);
    return 0;
}
