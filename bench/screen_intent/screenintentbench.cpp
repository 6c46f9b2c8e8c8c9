// The keyword pass over screens of 5,000 to 60,000 characters (prose, code, logs, mail) and over
// one-token screens of 200,000 characters, against two lower-casings and one word split of the same
// texts in the same run. Each screen is timed on its own (best of a few runs); p50 and p95 are over
// the screens.
#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

#include "suggestions/ScreenIntentLogic.h"

using namespace Qt::StringLiterals;

namespace {

// Both percentile lists get one entry for each screen, so these counts fix how fine p50 and p95
// can be. The labels printed by main spell out the counts and lengths as plain text, so a change
// here has to be made there too.
constexpr int screenCount = 200;
constexpr int tokenScreenCount = 10;
constexpr int tokenLength = 200000;
constexpr int largeLength = 60000;
constexpr int runsPerScreen = 5;

enum class Flavor { prose, code, logs, mail };

// Draws words at random from the flavor's list until the text reaches the length. The generator
// comes in by reference, so its state runs on from one screen to the next. Its raw output is
// reduced with a modulo because the standard fixes the sequence of mt19937 but not that of the
// distributions: one seed gives the same texts with every standard library.
QString screenOf(Flavor flavor, int length, std::mt19937 &random)
{
    static const QStringList prose { u"the"_s, u"quarterly"_s, u"report"_s, u"shows"_s, u"growth"_s, u"in"_s,
        u"every"_s, u"region"_s, u"and"_s, u"our"_s, u"team"_s, u"expects"_s, u"more"_s, u"next"_s, u"year."_s,
        u"However,"_s, u"costs"_s, u"rose"_s, u"café"_s, u"naïve"_s };
    static const QStringList code { u"int"_s, u"main()"_s, u"{"_s, u"}"_s, u"for"_s, u"(i"_s, u"="_s, u"0;"_s,
        u"i++)"_s, u"std::vector<int>"_s, u"values;"_s, u"auto"_s, u"result"_s, u"->"_s, u"nullptr"_s,
        u"template<typename"_s, u"T>"_s, u"//"_s, u"TODO"_s };
    static const QStringList logs { u"2026-12-19T10:00:00Z"_s, u"INFO"_s, u"DEBUG"_s, u"request"_s, u"id=42"_s,
        u"status=200"_s, u"took"_s, u"12ms"_s, u"worker-3"_s, u"src/server/handler.go"_s, u"GET"_s,
        u"/api/v1/items?page=2"_s, u"retrying"_s, u"connection"_s };
    static const QStringList mail { u"Hi"_s, u"Dana,"_s, u"thanks"_s, u"for"_s, u"the"_s, u"notes"_s,
        u"dana.lee@example.com"_s, u"on"_s, u"Tuesday"_s, u"we"_s, u"agreed"_s, u"to"_s, u"ship"_s, u"the"_s,
        u"invoice"_s, u"Best"_s, u"Sam"_s, u"<sam@example.org>"_s };
    const QStringList &words = flavor == Flavor::prose ? prose
        : flavor == Flavor::code                       ? code
        : flavor == Flavor::logs                       ? logs
                                                       : mail;
    QString text;
    // The loop can overshoot by at most one word and its separator, and the longest word is far
    // below 64 characters, so the buffer does not grow while the text is built.
    text.reserve(length + 64);
    int onLine = 0;
    while (text.size() < length) {
        text += words.at(int(random() % uint32_t(words.size())));
        // The threshold is drawn afresh after each word and lies between 8 and 17. No line breaks
        // before its eighth word, and one that reaches 17 words breaks for certain.
        if (++onLine >= 8 + int(random() % 10)) {
            text += u'\n';
            onLine = 0;
        } else {
            text += u' ';
        }
    }
    // The cut may fall inside a word; what counts is that the text has exactly the length asked
    // for.
    text.truncate(length);
    return text;
}

// One token of the characters the two scans read most: each a worst case for a backtracking engine.
QString tokenScreen(int index)
{
    // No unit holds white space, so whatever is repeated stays a single token. There are ten units
    // for the ten token screens, one each.
    static const QStringList units { u"a"_s, u"a."_s, u"ab-"_s, u"a@"_s, u"x.ab"_s, u"1"_s, u"_a/"_s, u"é"_s,
        u"a.b:"_s, u"%+"_s };
    QString text;
    // Gives the "a@" screen a different start: "x@a@a@" and so on.
    if (index == 3)
        text = u"x@"_s;
    while (text.size() < tokenLength)
        text += units.at(index % units.size());
    // A unit need not divide the length evenly: "ab-" is appended 66,667 times for 200,001
    // characters, and the last one is dropped here.
    text.truncate(tokenLength);
    return text;
}

struct Screen {
    QString app;
    QString text;
};

// Gives 50 screens of each flavor. Length and words come from the same generator, so another draw
// anywhere in the loop changes every later screen and makes the figures incomparable with earlier
// runs.
std::vector<Screen> seededScreens()
{
    std::mt19937 random(20261219u);
    std::vector<Screen> screens;
    const QStringList apps { u"Firefox"_s, u"Code"_s, u"Terminal"_s, u"Thunderbird"_s };
    for (int i = 0; i < screenCount; ++i) {
        // The cast relies on the order of Flavor matching the order of the app names: prose goes
        // with Firefox, code with Code, logs with Terminal and mail with Thunderbird.
        const auto flavor = Flavor(i % 4);
        // The modulus is 55,001, so both ends, 5,000 and 60,000, can occur.
        const int length = 5000 + int(random() % uint32_t(largeLength - 5000 + 1));
        screens.push_back({ apps.at(i % 4), screenOf(flavor, length, random) });
    }
    return screens;
}

// Five screens of each flavor, all at the full 60,000 characters. They have a generator of their
// own, so changes to the seeded screens leave these texts as they are.
std::vector<Screen> largeScreens()
{
    std::mt19937 random(60000u);
    std::vector<Screen> screens;
    const QStringList apps { u"Firefox"_s, u"Code"_s, u"Terminal"_s, u"Thunderbird"_s };
    for (int i = 0; i < 20; ++i)
        screens.push_back({ apps.at(i % 4), screenOf(Flavor(i % 4), largeLength, random) });
    return screens;
}

std::vector<Screen> tokenScreens()
{
    std::vector<Screen> screens;
    for (int i = 0; i < tokenScreenCount; ++i)
        screens.push_back({ u"Terminal"_s, tokenScreen(i) });
    return screens;
}

// Keeps the fastest run, since other load on the machine can only add time to a run. The starting
// value of 1e9 seconds merely has to exceed any real run.
double bestSeconds(const std::function<void()> &work)
{
    double best = 1e9;
    for (int run = 0; run < runsPerScreen; ++run) {
        const auto start = std::chrono::steady_clock::now();
        work();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

struct Percentiles {
    double p50 = 0;
    double p95 = 0;
    double max = 0;
};

// Takes its list by value because it sorts it. The list must not be empty: at() would throw.
Percentiles percentiles(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // The index is q times the count, rounded down and held to the last entry. With 200 values p50
    // is index 100 and p95 index 190; with 20 values p95 is index 19 and with 10 values index 9,
    // so for the two smaller sets p95 is simply the slowest screen.
    const auto at = [&](double q) { return values.at(std::min(values.size() - 1, size_t(q * double(values.size())))); };
    return { at(0.50), at(0.95), values.back() };
}

// Building the context is part of the timed work. DoNotOptimize keeps the compiler from dropping a
// result that nobody reads.
void pass(const Screen &screen)
{
    CapturedContext context = CapturedContext::empty(screen.app);
    context.ocrText = screen.text;
    auto intent = ScreenIntentLogic::detectScreenIntent(context, std::nullopt);
    benchmark::DoNotOptimize(intent);
}

// The split is on spaces alone, so words on either side of a line break stay joined, and a token
// screen gives a single word.
void baseline(const Screen &screen)
{
    QString app = screen.app.toLower();
    QString lower = screen.text.toLower();
    QStringList words = screen.text.split(u' ', Qt::SkipEmptyParts);
    benchmark::DoNotOptimize(app);
    benchmark::DoNotOptimize(lower);
    benchmark::DoNotOptimize(words);
}

struct Measured {
    Percentiles pass;
    Percentiles baseline;
};

// Times the pass and then the baseline on one screen before going to the next, so both see similar
// machine conditions. The percentiles are taken from each list separately: p95 of the pass and p95
// of the baseline may come from different screens.
Measured measure(const std::vector<Screen> &screens)
{
    std::vector<double> passes;
    std::vector<double> baselines;
    for (const Screen &screen : screens) {
        passes.push_back(bestSeconds([&] { pass(screen); }));
        baselines.push_back(bestSeconds([&] { baseline(screen); }));
    }
    return { percentiles(passes), percentiles(baselines) };
}

// Written by the benchmarks and read by main once they have run. A benchmark that a command-line
// filter leaves out keeps its zeros here.
Measured g_seeded;
Measured g_large;
Measured g_tokens;

void report(benchmark::State &state, const Measured &m)
{
    state.counters["pass_p50_ms"] = m.pass.p50 * 1e3;
    state.counters["pass_p95_ms"] = m.pass.p95 * 1e3;
    state.counters["baseline_p50_ms"] = m.baseline.p50 * 1e3;
    state.counters["baseline_p95_ms"] = m.baseline.p95 * 1e3;
}

void seededScreensBench(benchmark::State &state)
{
    const std::vector<Screen> screens = seededScreens();
    for (auto _ : state)
        g_seeded = measure(screens);
    report(state, g_seeded);
}
// One iteration is enough because measure already repeats each screen runsPerScreen times. The
// time the library reports is for the whole set, pass and baseline together; the per-screen
// figures are in the counters.
BENCHMARK(seededScreensBench)->Iterations(1)->Unit(benchmark::kMillisecond);

void largeScreensBench(benchmark::State &state)
{
    const std::vector<Screen> screens = largeScreens();
    for (auto _ : state)
        g_large = measure(screens);
    report(state, g_large);
}
BENCHMARK(largeScreensBench)->Iterations(1)->Unit(benchmark::kMillisecond);

void tokenScreensBench(benchmark::State &state)
{
    const std::vector<Screen> screens = tokenScreens();
    for (auto _ : state)
        g_tokens = measure(screens);
    report(state, g_tokens);
}
BENCHMARK(tokenScreensBench)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Has to come before the run, as it reads the library's own flags, such as the filter, from
    // the arguments.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto line = [](const char *name, const Measured &m) {
        std::printf("  %-34s pass p50 %7.3f ms  p95 %7.3f ms | baseline p50 %7.3f ms  p95 %7.3f ms | ratio p95 %5.1fx\n",
            name, m.pass.p50 * 1e3, m.pass.p95 * 1e3, m.baseline.p50 * 1e3, m.baseline.p95 * 1e3,
            m.baseline.p95 > 0 ? m.pass.p95 / m.baseline.p95 : 0.0);
    };
    std::printf("\ndetectScreenIntent against two toLower calls and one word split (best of %d runs per screen):\n",
        runsPerScreen);
    line("200 screens, 5,000-60,000 chars", g_seeded);
    line("20 screens of 60,000 chars", g_large);
    line("10 one-token screens, 200,000 chars", g_tokens);
    // Allows three times linear growth from the seeded p95. The length ratio is 200,000 / 60,000,
    // so the factor is 10: a seeded p95 of 2 ms gives a limit of 20 ms.
    const double tokenLimit = 3.0 * (double(tokenLength) / double(largeLength)) * g_seeded.pass.p95;
    // The comparisons are in seconds, hence 0.010 for 10 ms; only the printed values are scaled.
    // The targets are reported as text and do not affect the exit status.
    std::printf("  targets: p95 at 60,000 <= 10 ms (%s); <= 20x baseline (%s); slowest token screen %.3f ms <= "
                "%.3f ms (%s)\n",
        g_large.pass.p95 <= 0.010 ? "met" : "MISSED",
        g_large.pass.p95 <= 20 * g_large.baseline.p95 ? "met" : "MISSED", g_tokens.pass.max * 1e3, tokenLimit * 1e3,
        g_tokens.pass.max <= tokenLimit ? "met" : "MISSED");
    return 0;
}
