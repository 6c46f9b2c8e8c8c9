// Text recognition of a dense 1440x900 screenshot with known text (fast and accurate, with the word
// accuracy), and the page walk of a 5,000-node document; a bare line split is the baseline.
#include "context/screen/DocumentRead.h"
#include "platform/ocr/TesseractRecognizer.h"

#include <QtCore/QSet>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>

#include <benchmark/benchmark.h>

namespace {

// The 16 entries matter to the step of 7 used when drawing: the two share no factor, so the 12
// words within a row are all different.
const QStringList vocabulary { u"report"_qs, u"quarter"_qs, u"revenue"_qs, u"growth"_qs, u"customer"_qs, u"market"_qs,
    u"budget"_qs, u"forecast"_qs, u"product"_qs, u"release"_qs, u"meeting"_qs, u"planning"_qs, u"design"_qs,
    u"review"_qs, u"server"_qs, u"update"_qs };

struct Screenshot {
    QImage image;
    QStringList words;
};

// The picture is drawn once, on the first call, and shared by both recognition levels. That call
// needs a live QGuiApplication, because drawing text uses the font system.
const Screenshot &denseScreenshot()
{
    static const Screenshot shot = [] {
        Screenshot s;
        s.image = QImage(1440, 900, QImage::Format_RGB32);
        s.image.fill(Qt::white);
        QPainter painter(&s.image);
        QFont font(u"DejaVu Sans"_qs);
        font.setPixelSize(18);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int n = 0;
        // The baselines run from 30 to 30 + 35 * 24 = 870, so all 36 rows fit the 900-pixel
        // height.
        for (int row = 0; row < 36; ++row) {
            QStringList line;
            // The counter runs on across rows and the row number shifts the start. Row 0 takes
            // indexes 0, 7, 14, 5 and so on: report, forecast, server, market.
            for (int i = 0; i < 12; ++i)
                line.append(vocabulary.at((n++ * 7 + row) % vocabulary.size()));
            // Records the 432 words as they are drawn, so the expected text cannot drift from the
            // picture.
            s.words.append(line);
            painter.drawText(QPointF(24, 30 + row * 24), line.join(u' '));
        }
        return s;
    }();
    return shot;
}

// Gives the share of expected words that were found, ignoring their order. Matching is exact, so a
// wrong letter or case is a miss, while extra words cost nothing. The expected list must not be
// empty, as its size is the divisor.
double wordAccuracy(const QList<RecognizedLine> &lines, const QStringList &expected)
{
    QStringList found;
    for (const auto &line : lines)
        found.append(line.text.split(u' ', Qt::SkipEmptyParts));
    // Counts how often each word was read, so that one reading cannot satisfy two expected words.
    // If "budget" is expected twice and read once, it gives one hit.
    QHash<QString, int> pool;
    for (const auto &word : found)
        ++pool[word];
    int hits = 0;
    for (const auto &word : expected) {
        // value() gives 0 for a word that was not read and, unlike operator[], adds no entry to
        // the hash.
        if (pool.value(word) > 0) {
            --pool[word];
            ++hits;
        }
    }
    return double(hits) / expected.size();
}

// The picture is fetched before the loop, so drawing it is not timed. Scoring does run inside the
// loop and is part of the reported time, and the counter shows the accuracy of the last iteration.
void recognize(benchmark::State &state, RecognitionLevel level)
{
    const auto &shot = denseScreenshot();
    double accuracy = 0;
    for (auto _ : state) {
        const auto lines = TesseractRecognizer::recognize(shot.image, level, {});
        accuracy = wordAccuracy(lines, shot.words);
        benchmark::DoNotOptimize(lines);
    }
    state.counters["word_accuracy"] = accuracy;
    state.counters["words"] = shot.words.size();
}

void BM_RecognizeFast(benchmark::State &state)
{
    recognize(state, RecognitionLevel::fast);
}
void BM_RecognizeAccurate(benchmark::State &state)
{
    recognize(state, RecognitionLevel::accurate);
}

// A document of 5,000 short text nodes held in memory (the walk without the accessibility bus).
struct Node final : AccessibleElement {
    // Set directly by documentOf; an attribute left unset is reported as nullopt.
    std::optional<QString> r, v;
    std::vector<AccessibleElementPtr> kids;
    AccessibleElementPtr focus;
    std::optional<QString> role() override { return r; }
    std::optional<QString> subrole() override { return std::nullopt; }
    std::optional<QString> value() override { return v; }
    std::optional<QString> title() override { return std::nullopt; }
    std::optional<QString> description() override { return std::nullopt; }
    std::optional<QString> url() override { return std::nullopt; }
    std::vector<AccessibleElementPtr> children() override { return kids; }
    AccessibleElementPtr focusedWindow() override { return focus; }
    std::vector<AccessibleElementPtr> windows() override { return { focus }; }
    // The address serves as identity: it is unique among live nodes and stays the same as long as
    // the tree is held.
    quint64 identity() override { return reinterpret_cast<quintptr>(this); }
};

// Builds app, window, web area and then a flat list of text nodes. The window hangs on the app's
// focus and not on its kids, so a walk reaches it through focusedWindow() or windows(). Each
// parent owns its children by shared pointer and nothing points back up, so releasing the app
// frees the whole tree.
std::shared_ptr<Node> documentOf(int nodes)
{
    auto area = std::make_shared<Node>();
    area->r = u"AXWebArea"_qs;
    for (int i = 0; i < nodes; ++i) {
        auto text = std::make_shared<Node>();
        text->r = u"AXStaticText"_qs;
        text->v = u"Line "_qs + QString::number(i);
        area->kids.push_back(text);
    }
    auto window = std::make_shared<Node>();
    window->r = u"AXWindow"_qs;
    window->kids.push_back(area);
    auto app = std::make_shared<Node>();
    app->focus = window;
    return app;
}

// The tree is built once outside the loop, so only the walk is timed.
void BM_DocumentWalk(benchmark::State &state)
{
    const auto app = documentOf(5000);
    for (auto _ : state) {
        auto outcome = DocumentRead::walkDocument(*app, u"Bench"_qs);
        benchmark::DoNotOptimize(outcome);
    }
}

// Uses the same "Line N" texts as the node document, joined beforehand, so that only the cutting
// into 5,000 strings is timed.
void BM_BaselineLineSplit(benchmark::State &state)
{
    QStringList lines;
    for (int i = 0; i < 5000; ++i)
        lines.append(u"Line "_qs + QString::number(i));
    const QString text = lines.join(u'\n');
    for (auto _ : state) {
        auto split = text.split(u'\n');
        benchmark::DoNotOptimize(split);
    }
}

} // namespace

// Recognition gets a small fixed number of iterations; for the walk and the split the library
// picks the count itself.
BENCHMARK(BM_RecognizeFast)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RecognizeAccurate)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DocumentWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaselineLineSplit)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    // Must be set before QGuiApplication is constructed, which is when Qt picks its platform
    // plugin. With "offscreen" no display is needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
