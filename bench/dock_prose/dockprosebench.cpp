// The dock's prose renderer over 200 seeded bodies of 30–150 lines (fences, tables, headings, commit
// hashes, links and long ids). Cold: every body rendered with an empty memo, against splitting the same
// bodies into lines and reading each non-blank line's inline Markdown (target <= 3x). Warm: every body a
// memo hit, against a bare QHash lookup of the same keys (target <= 2x). And the texts of one dock render
// with 20 expanded rows, warm (target under 2 ms).
#include "docks/todos/DockProse.h"

#include "base/text/InlineMarkdown.h"

#include "BenchRepetitions.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QtCore/QHash>
#include <QtCore/QCoreApplication>

#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

struct Body {
    QString title;
    QString text;
};

// Takes 40 draws from the caller's generator, one hex digit each, so every call also moves on the
// sequence that all later lines and bodies are drawn from.
QString hexHash(std::mt19937 &random)
{
    static const QString digits = u"0123456789abcdef"_s;
    QString out;
    for (int i = 0; i < 40; ++i)
        out += digits.at(int(random() % 16));
    return out;
}

// Built on the first call and shared by reference after that. Each benchmark fetches the list
// before its timed loop, so generation is never measured.
const QList<Body> &seededBodies()
{
    static const QList<Body> bodies = [] {
        // The fixed seed with plain modulo draws gives the same text on each run, which keeps
        // timings comparable. Adding or removing a draw anywhere below changes everything
        // generated after it.
        std::mt19937 random(20261219);
        const QStringList words { u"the"_s, u"panel"_s, u"crashes"_s, u"when"_s, u"**bold**"_s, u"*soft*"_s,
            u"`code`"_s, u"renders"_s, u"ticket"_s, u"~~old~~"_s, u"value"_s, u"after"_s, u"résumé"_s, u"sync"_s,
            u"cache"_s, u"request"_s, u"timeout"_s, u"user"_s };
        QList<Body> out;
        for (int b = 0; b < 200; ++b) {
            Body body;
            body.title = u"Issue %1: the panel crashes on sync"_s.arg(b);
            QStringList lines;
            // 0 to 120 on top of 30, so 30 to 150 lines. It is a goal and not a cap: a fence
            // started at 149 of 150 lines adds four and ends the body at 153.
            const int count = 30 + int(random() % 121);
            // Bodies 0, 4, 8 and so on, 50 of the 200, open with their own title. The renderer is
            // given the title too, so these cover a first line that repeats it.
            lines.append(b % 4 == 0 ? body.title : u"Opening paragraph of body %1."_s.arg(b));
            while (lines.size() < count) {
                // Kinds 0 to 6 each take one draw in twelve. The remaining five, 7 to 11, fall
                // through to plain word lines.
                const int kind = int(random() % 12);
                if (kind == 0) {
                    lines.append(u"```cpp"_s);
                    // The number is the line count once the opening fence is in: with 10 lines
                    // before the fence it reads compute(11). That varies the code from fence to
                    // fence.
                    lines.append(u"auto x = compute(%1);"_s.arg(lines.size()));
                    lines.append(u"return x;"_s);
                    lines.append(u"```"_s);
                } else if (kind == 1) {
                    lines.append(u"| column | value | state |"_s);
                    lines.append(u"|:-------|------:|:-----:|"_s);
                    lines.append(u"| a | 1 | ok |"_s);
                } else if (kind == 2) {
                    lines.append(u"## Section %1"_s.arg(lines.size()));
                } else if (kind == 3) {
                    // Blank lines reach the renderer as part of the text, while linesAndInline
                    // skips them.
                    lines.append(u""_s);
                } else if (kind == 4) {
                    lines.append(u"Fixed in "_s + hexHash(random) + u" and ["_s + hexHash(random)
                        + u"](https://example.com/commit/1)."_s);
                } else if (kind == 5) {
                    lines.append(u"- request id 123e4567-e89b-12d3-a456-426614174000 failed"_s);
                } else if (kind == 6) {
                    lines.append(u"> quoted reply with a [link](https://example.com/a/b?c=d) inside"_s);
                } else {
                    QStringList line;
                    // 6 to 23 words, some of them carrying bold, italic, code or strikethrough
                    // marks, so ordinary prose also needs inline parsing.
                    const int length = 6 + int(random() % 18);
                    for (int w = 0; w < length; ++w)
                        line.append(words.at(int(random() % words.size())));
                    lines.append(line.join(u' '));
                }
            }
            body.text = lines.join(u'\n');
            out.append(body);
        }
        return out;
    }();
    return bodies;
}

// Joins title and text into one key for the plain hash. The control character occurs in none of
// the seeded strings, so it marks where the title ends: without it "ab" + "c" and "a" + "bc" would
// be the same key.
QString memoKey(const Body &body)
{
    return body.title + QChar(0x0001) + body.text;
}

void coldRender(benchmark::State &state)
{
    const QList<Body> &bodies = seededBodies();
    for (auto _ : state) {
        // The memo has to be emptied before every iteration, or the second one would measure hits.
        // The clock is stopped meanwhile so that clearing it is not counted as rendering.
        state.PauseTiming();
        resetDockProseCache();
        state.ResumeTiming();
        qsizetype size = 0;
        for (const Body &body : bodies) {
            const auto shown = dockProseAttributed(body.text, body.title);
            // Adding up the sizes gives DoNotOptimize a value that depends on every result. A body
            // with no rendered text counts as 0.
            size += shown ? shown->size() : 0;
        }
        benchmark::DoNotOptimize(size);
    }
}

// The baseline for coldRender. It has no notion of blocks, so fence markers, code and table rows
// go through the inline parser like any other line.
void linesAndInline(benchmark::State &state)
{
    const QList<Body> &bodies = seededBodies();
    for (auto _ : state) {
        qsizetype size = 0;
        for (const Body &body : bodies) {
            // Splitting stays inside the timed loop because it is part of the work coldRender is
            // compared with.
            const QStringList lines = body.text.split(u'\n');
            for (const QString &line : lines) {
                if (line.trimmed().isEmpty())
                    continue;
                const auto spans = parseInlineMarkdown(line);
                size += spans ? spans->size() : 0;
            }
        }
        benchmark::DoNotOptimize(size);
    }
}

void warmRender(benchmark::State &state)
{
    const QList<Body> &bodies = seededBodies();
    // Emptying and refilling the memo here makes the starting state independent of which benchmark
    // ran before, which matters because main asks for random interleaving.
    resetDockProseCache();
    for (const Body &body : bodies)
        (void)dockProseAttributed(body.text, body.title);
    for (auto _ : state) {
        qsizetype size = 0;
        for (const Body &body : bodies) {
            const auto shown = dockProseAttributed(body.text, body.title);
            size += shown ? shown->size() : 0;
        }
        benchmark::DoNotOptimize(size);
    }
}

void bareLookup(benchmark::State &state)
{
    const QList<Body> &bodies = seededBodies();
    QHash<QString, std::optional<AttributedText>> hash;
    // The values come from the renderer itself, so both sides of the warm comparison hand out the
    // same results.
    for (const Body &body : bodies)
        hash.insert(memoKey(body), dockProseAttributed(body.text, body.title));
    // Keys are joined ahead of time, so the loop pays for the lookup but not for the
    // concatenation. QHash still hashes the whole key on every lookup, so the baseline grows with
    // the length of the bodies.
    QStringList keys;
    for (const Body &body : bodies)
        keys.append(memoKey(body));
    for (auto _ : state) {
        qsizetype size = 0;
        for (const QString &key : keys) {
            // value() returns a copy of the optional, so the baseline includes that copy as well
            // as the search.
            const std::optional<AttributedText> shown = hash.value(key);
            size += shown ? shown->size() : 0;
        }
        benchmark::DoNotOptimize(size);
    }
}

// One dock render: 20 expanded rows, each with its body, a thread preview of the latest comment and
// three comments, all warm, and the bodies styled at the view's size.
void dockRender(benchmark::State &state)
{
    const QList<Body> &bodies = seededBodies();
    const auto renderTexts = [&] {
        qsizetype size = 0;
        for (int row = 0; row < 20; ++row) {
            // Rows use bodies 0 to 19, and the comments below start at 20, so no text serves as
            // both.
            const Body &body = bodies.at(row);
            if (const auto shown = dockProseAttributed(body.text, body.title))
                size += dockProseStyled(*shown, 12).size();
            for (int c = 1; c <= 3; ++c) {
                // Three consecutive bodies per row: row 0 takes 20 to 22 and row 19 takes 77 to
                // 79. One render thus touches 80 different bodies.
                const QString &comment = bodies.at(20 + row * 3 + c - 1).text;
                if (const auto shown = dockProseAttributed(comment))
                    size += dockProseStyled(*shown, 11.5).size();
                if (c == 3) {
                    // The shortened text is a different input from the full comment, so it is
                    // rendered separately, and only for the third comment, which counts as the
                    // latest.
                    const auto preview = dockProseAttributed(comment.left(400));
                    // Newlines become two spaces before the cut, so the 160 characters are counted
                    // on the joined line.
                    size += preview ? QString(preview->text()).replace(u'\n', u"  "_s).left(160).size() : 0;
                }
            }
        }
        return size;
    };
    // The untimed pass fills the memo with exactly the inputs of this render. Filling it as
    // warmRender does would not match them, since comments are passed without a title and previews
    // are cut short.
    resetDockProseCache();
    (void)renderTexts();
    for (auto _ : state)
        benchmark::DoNotOptimize(renderTexts());
}

// The function names registered here are the strings main looks up. After a rename on one side
// only, the matching result line would no longer be printed.
BENCHMARK(coldRender)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(linesAndInline)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(warmRender)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(bareLookup)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(dockRender)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;
    // Prints nothing when either result is missing or the baseline is zero, as when a filter
    // leaves one out. 300 us against 120 us prints 2.50x. The target is only shown next to the
    // ratio: missing it does not change the exit code.
    const auto ratio = [&](const char *name, const char *against, const char *target) {
        const auto a = reporter.find(name);
        const auto b = reporter.find(against);
        if (a && b && *b > 0)
            std::printf("%s: %.1f us, %s: %.1f us; ratio %.2fx (target %s)\n", name, *a, against, *b, *a / *b, target);
    };
    ratio("coldRender", "linesAndInline", "<= 3x");
    ratio("warmRender", "bareLookup", "<= 2x");
    if (const auto render = reporter.find("dockRender"))
        std::printf("one dock render (20 expanded rows, warm): %.1f us (target under 2000 us)\n", *render);
    return 0;
}
