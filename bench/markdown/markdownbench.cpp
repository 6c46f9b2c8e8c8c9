// Cost of the answer renderer.
// - Streaming: answers of 50, 100 and 200 KB revealed 4 characters at a time, each step parsed (the stream
//   reads on from the blocks it settled), grouped into segments (reusing the settled ones) and laid out as
//   the answer view does (the segments from the last one of the previous step on), against parsing and
//   laying out the finished text once. The ratio shows how much a whole stream costs in full parses; a
//   parse of every prefix from scratch would cost about (length / step / 2) full parses. The same with
//   the whole text handed over at each step (as a caller holding only the text does) shows what reading
//   the settled prefix again costs. Through the answer model: fed piece by piece from the reveal's buffer
//   (what the answer view does) at every size, and handed the whole text at each step at 200 KB; also
//   with each prose row set on its own document, beside the finished rows written once, beside one bare
//   insert per step into paragraph-sized documents (what Qt's document costs a writer that writes at
//   every step; the same through the other public ways to write a step: the cursor kept in front of
//   its insert as the prose rows' is, a new cursor each step, no edit block),
//   and one long paragraph streamed into its document. Every step is written as it comes, as the app
//   draws it: the reveal steps at most once a frame (16 ms apart, 33 ms past 17 KB), so no two steps
//   share a frame a write could wait for, and a writer that waits for the frame writes as often. The
//   cheapest of those inserts costs Qt alone about 4.9 full parses at 200 KB (the insert and its
//   edit's end each walk the document's whole cursor set), which bounds the documents' road from
//   below while every step is written.
// - Instruction counts (where load moves the times): run one benchmark under callgrind with collection
//   on for its function only, e.g. `valgrind --tool=callgrind --collect-atstart=no
//   --toggle-collect='(anonymous namespace)::answerModelIntoDocuments(benchmark::State&)'
//   --benchmark_filter='^(finishedOnce/50|answerModelIntoDocuments/200)/' --benchmark_repetitions=1`
//   (finishedOnce/50 first makes the generated answers outside the count); the finished text's parse and
//   its rows' writing are `parseAndLayOutOnce` and `writeRowsOnce`, with --benchmark_min_time=0 and both
//   finishedOnce/200 and documentsOnce/200 in the filter (the rows are written by documentsOnce only; at
//   200 KB the two cost about the same).
// - The block parse of the finished 200 KB against md4c's md_parse of the same text (written to a file
//   once, read by both; md4c reads inline markup too, our block parse leaves it to the renderers).
// - The inline reader on blocks made of one repeated piece that once read in quadratic time: time per KB
//   at 16, 64 and 256 KB.
// - One line of nested markers ("- - - ... x", "1. 1. ... x", "> > ... x"), which once made the block
//   parse quadratic and its stream cubic: parsed whole at 64 KB and streamed 64 characters at a time at
//   16 KB, beside a plain paragraph of the same size.
// - Paragraphs holding one thing throughout (one unbreakable word, "&" everywhere, a line of "> "
//   markers, an emphasis or a bracket opened at the start and never closed), finished and streamed into
//   their documents and laid out, beside a plain paragraph of the same size; and a long code line laid
//   out as a code block shows it.
#include "BenchRepetitions.h"
#include "BestTimeReporter.h"
#include "MedianReporter.h"
#include <benchmark/benchmark.h>

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QGuiApplication>

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <md4c.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <optional>
#include <random>
#include <string>

#include "base/text/InlineMarkdown.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseRenderer.h"
#include "panel/markdown/ProseSegment.h"
#include "conversation/StreamingResponseBuffer.h"
#include "panel/ui/AnswerBlocksModel.h"
#include "panel/ui/ProseDocument.h"

#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QFont>
#include <QtGui/QTextCursor>
#include <QtGui/QTextOption>
#include <QtGui/QTextDocument>

#include <memory>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int step = 4;
constexpr int streamSizesKB[] = { 50, 100, 200 };
constexpr int parseSizeKB = 200;

// An answer of the usual make-up: headings, paragraphs with inline markup and links, lists, quotes,
// code blocks with blank lines inside, tables and copyable drafts; seeded, so every run reads the same.
QString answerText(int length)
{
    static const QStringList words = {
        u"the"_s,
        u"request"_s,
        u"**service**"_s,
        u"returns"_s,
        u"a"_s,
        u"`token`"_s,
        u"and"_s,
        u"*then*"_s,
        u"retries"_s,
        u"after"_s,
        u"timeouts"_s,
        u"café"_s,
        u"🚀"_s,
        u"[docs](https://docs.example.com/a)"_s,
        u"with"_s,
        u"https://example.com/path"_s,
        u"of"_s,
        u"caches"_s,
        u"e\u0301"_s,
        u"latency."_s,
    };
    std::mt19937 random(20261216u);
    auto sentence = [&](int n) {
        QString s;
        for (int i = 0; i < n; ++i) {
            if (i)
                s += u' ';
            s += words.at(int(random() % uint32_t(words.size())));
        }
        return s;
    };
    QString text;
    text.reserve(length + 4096);
    for (int section = 1; text.size() < length; ++section) {
        text += u"## Section "_s + QString::number(section) + u"\n\n"_s;
        for (int p = 0; p < 3; ++p)
            text += sentence(18 + int(random() % 20)) + u'\n' + sentence(12) + u"\n\n"_s;
        for (int b = 0; b < 4; ++b)
            text += u"- "_s + sentence(8) + u'\n';
        text += u'\n';
        for (int b = 1; b <= 3; ++b)
            text += QString::number(b) + u". "_s + sentence(10) + u'\n';
        text += u"\n> "_s + sentence(14) + u"\n\n```python\n"_s;
        for (int l = 0; l < 12; ++l)
            text += (l % 5 == 4) ? u"\n"_s : u"    value = compute(item, %1)  # note\n"_s.arg(l);
        text += u"```\n\n| Name | Value | Note |\n|---|:---:|---|\n"_s;
        for (int r = 0; r < 5; ++r)
            text += u"| row "_s + QString::number(r) + u" | **"_s + QString::number(r * 7) + u"** | "_s + sentence(4)
                + u" |\n"_s;
        text += u"\n```email\nHi Ana,\n\n"_s + sentence(20) + u"\n\nThanks\n```\n\n"_s;
    }
    text.truncate(length);
    return text;
}

// The generated answer of each size, written to a file once and read back by every reader.
struct AnswerFiles {
    QTemporaryDir dir;
    std::map<int, QByteArray> utf8;
    std::map<int, QString> text;

    AnswerFiles()
    {
        for (const int kb : streamSizesKB) {
            const QString path = dir.filePath(u"answer-%1.md"_s.arg(kb));
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(answerText(kb * 1024).toUtf8()) < 0)
                qFatal("cannot write the generated answer");
            out.close();
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                qFatal("cannot read the generated answer");
            utf8[kb] = in.readAll();
            text[kb] = QString::fromUtf8(utf8[kb]);
        }
    }
};

const AnswerFiles &answerFiles()
{
    static const AnswerFiles files;
    return files;
}

const QString &answer(int kb)
{
    return answerFiles().text.at(kb);
}

QString repeatedPiece(const QString &unit, int kb);

void layOut(const QList<ProseSegment> &segments, qsizetype from, bool isStreaming)
{
    for (qsizetype i = std::max<qsizetype>(0, from); i < segments.size(); ++i) {
        if (segments.at(i).kind == ProseSegment::Kind::prose) {
            AttributedText text = proseAttributedText(segments.at(i).blocks, isStreaming);
            benchmark::DoNotOptimize(text);
        }
    }
}

// One full parse and lay-out of the finished text (a call of its own, so an instruction count can
// single it out: valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*parseAndLayOutOnce*').
[[gnu::noinline]] void parseAndLayOutOnce(const QString &text)
{
    MarkdownBlockCaches::reset();
    ProseRendererCaches::reset();
    const TextBlockList blocks = parseMarkdownBlocks(text, false);
    layOut(proseSegments(blocks), 0, false);
}

void finishedOnce(benchmark::State &state)
{
    const QString &text = answer(int(state.range(0)));
    for (auto _ : state)
        parseAndLayOutOnce(text);
    state.counters["characters"] = double(text.size());
}
BENCHMARK(finishedOnce)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Arg(50)->Arg(100)->Arg(200);

// One step of the reveal: the next `step` characters, never splitting a surrogate pair.
QStringView nextPiece(const QString &text, qsizetype revealed)
{
    qsizetype cut = std::min(revealed + step, text.size());
    if (cut < text.size() && text.at(cut - 1).isHighSurrogate())
        ++cut;
    return QStringView(text).sliced(revealed, cut - revealed);
}

void streamedInSteps(benchmark::State &state)
{
    const QString &text = answer(int(state.range(0)));
    for (auto _ : state) {
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        qsizetype previousSegments = 0;
        ProseSegmentList grouping; // reuses the settled segments from step to step, as the answer view does
        MarkdownBlockStream stream;
        while (stream.text().size() < text.size()) {
            const TextBlockList blocks = stream.append(nextPiece(text, stream.text().size()));
            const QList<ProseSegment> &segments = grouping.update(blocks);
            layOut(segments, previousSegments - 1, true);
            previousSegments = segments.size();
        }
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(streamedInSteps)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Iterations(1)->Arg(50)->Arg(100)->Arg(200);

void wholeTextInSteps(benchmark::State &state)
{
    const QString &text = answer(int(state.range(0)));
    for (auto _ : state) {
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        qsizetype previousSegments = 0;
        ProseSegmentList grouping;
        // The revealed answer grows in one buffer, as the view model's stream buffer does.
        QString revealed;
        revealed.reserve(text.size());
        while (revealed.size() < text.size()) {
            revealed.append(nextPiece(text, revealed.size()));
            const TextBlockList blocks = markdownBlocks(revealed, true);
            const QList<ProseSegment> &segments = grouping.update(blocks);
            layOut(segments, previousSegments - 1, true);
            previousSegments = segments.size();
        }
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(wholeTextInSteps)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Iterations(1)->Arg(200);

// Draws the prose rows of `model` from `from` on (the rows a step changed or added).
void drawRows(const AnswerBlocksModel &model, int from)
{
    for (int row = std::max(0, std::min(from, model.rowCount() - 1)); row < model.rowCount(); ++row) {
        const QVariant prose = model.data(model.index(row), AnswerBlocksModel::ProseRole);
        benchmark::DoNotOptimize(prose);
    }
}

// Streams `text` through the reveal's buffer into an answer model, calling `changed(model, from)` after
// each step with the first row the step changed or added.
template <typename Changed> void streamThroughModel(const QString &text, Changed &&changed)
{
    MarkdownBlockCaches::reset();
    ProseRendererCaches::reset();
    StreamingResponseBuffer buffer;
    AnswerBlocksModel model;
    model.setStreaming(true);
    model.setSource(&buffer);
    int from = 0;
    QObject::connect(&model, &QAbstractItemModel::dataChanged,
        [&](const QModelIndex &topLeft, const QModelIndex &) { from = std::min(from, topLeft.row()); });
    // Counted here: a copy of the buffer's text held across a step would make its next append copy it.
    qsizetype revealed = 0;
    while (revealed < text.size()) {
        const QStringView piece = nextPiece(text, revealed);
        revealed += piece.size();
        from = model.rowCount();
        buffer.append(piece);
        changed(std::as_const(model), std::max(0, std::min(from, model.rowCount() - 1)));
    }
}

// The path the answer view takes: the reveal's buffer appended to at each step, the answer model
// following it, its changed prose rows drawn.
void answerModelInSteps(benchmark::State &state)
{
    const QString &text = answer(int(state.range(0)));
    for (auto _ : state)
        streamThroughModel(text, drawRows);
    state.counters["characters"] = double(text.size());
}
BENCHMARK(answerModelInSteps)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Iterations(1)->Arg(50)->Arg(100)->Arg(200);

// The answer model's prose rows each shown in a document of its own, fades on, as the answer view's
// rows are; a row is made when first reached. `held` keeps a row's last value, as a view's delegate can.
struct DocumentRows {
    struct Row {
        QTextDocument document;
        ProseDocument prose;
        QVariant held;
    };
    std::vector<std::unique_ptr<Row>> rows;

    Row &at(int row)
    {
        while (rows.size() <= size_t(row)) {
            rows.push_back(std::make_unique<Row>());
            rows.back()->prose.setTargetDocument(&rows.back()->document);
            rows.back()->prose.setAnimated(true);
        }
        return *rows.at(size_t(row));
    }
};

// The same, each prose row shown in its own document as the answer view's rows do (the styled text set
// on a ProseDocument, fades on): what the documents add to the answer model's stream.
void answerModelIntoDocuments(benchmark::State &state)
{
    const QString &text = answer(int(state.range(0)));
    for (auto _ : state) {
        DocumentRows rows;
        streamThroughModel(text, [&](const AnswerBlocksModel &model, int from) {
            for (int row = from; row < model.rowCount(); ++row)
                rows.at(row).prose.setContent(model.data(model.index(row), AnswerBlocksModel::ProseRole));
        });
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(answerModelIntoDocuments)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Iterations(1)->Arg(50)->Arg(100)->Arg(200);

// One long paragraph (10, 20 and 40 KB) streamed into its row's document: a step's document work should
// not grow with the row. Also with each step's styled text held until the next, as the view's delegate
// holds its row's: the renderer's edit in place then copies the row.
void oneParagraphIntoDocument(benchmark::State &state)
{
    QString text;
    while (text.size() < state.range(0) * 1024)
        text += u"word and **more** words "_s;
    const bool held = state.range(1) != 0;
    for (auto _ : state) {
        DocumentRows rows;
        streamThroughModel(text, [&](const AnswerBlocksModel &model, int from) {
            for (int row = from; row < model.rowCount(); ++row) {
                DocumentRows::Row &shown = rows.at(row);
                const QVariant prose = model.data(model.index(row), AnswerBlocksModel::ProseRole);
                if (held)
                    shown.held = prose;
                shown.prose.setContent(prose);
            }
        });
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(oneParagraphIntoDocument)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchRepetitions::orCommandLine(3))
    ->Iterations(1)
    ->ArgsProduct({ { 10, 20, 40 }, { 0, 1 } });

// Paragraphs that hold one thing throughout, beside a plain paragraph of the same size: one unbreakable
// word (a long base64 run or hash) of 175 KB, a paragraph full of "&" (32 KB), one line of "> "
// markers (16 KB), and plain words after an emphasis ("_d") or a bracket ("[d") that never closes
// (32 KB): while it is open, whatever follows may still change how the words after it read. Each is written into its row's document as the answer view shows it (the prose
// text's wrap mode and tab stops, a column 600 points wide) and laid out, finished, or streamed through
// the answer model 4 characters at a time with the document laid out every 32 KB and at the end. Also a
// 175 KB code line laid out as a code block shows it (no wrap, the code face).
QString heldParagraph(int kind, int kb)
{
    static const QString units[] = { u"plain words "_s, u"a"_s, u"AT&T & R&D "_s, u"> "_s, u"plain words "_s,
        u"plain words "_s };
    static const QString openings[] = { {}, {}, {}, {}, u"_d "_s, u"[d "_s };
    return openings[kind] + repeatedPiece(units[kind], kb) + u"x"_s;
}

constexpr int heldKinds = 6;
constexpr int heldSizesKB[] = { 175, 175, 32, 16, 32, 32 };
const char *const heldNames[] = { "plain paragraph", "unbreakable word", "paragraph of \"&\"", "\"> \" line",
    "unclosed \"_d\"", "unclosed \"[d\"" };

// Each kind at its size, after the plain paragraph of that size (once for each size).
void heldParagraphArgs(benchmark::internal::Benchmark *b)
{
    for (int kind = 1; kind < heldKinds; ++kind) {
        if (std::find(heldSizesKB + 1, heldSizesKB + kind, heldSizesKB[kind]) == heldSizesKB + kind)
            b->Args({ 0, heldSizesKB[kind] });
        b->Args({ kind, heldSizesKB[kind] });
    }
}

// A document as the answer's prose text sets it up.
void prepareProseDocument(QTextDocument &document)
{
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTabStopDistance(4);
    document.setDefaultTextOption(option);
    document.setTextWidth(600);
}

// Lays out every row's document.
void layOutRows(DocumentRows &rows)
{
    for (const auto &row : rows.rows)
        benchmark::DoNotOptimize(row->document.documentLayout()->documentSize());
}

// args: the kind (0 plain, 1 word, 2 "&", 3 "> ", 4 unclosed "_d", 5 unclosed "[d"), the size in KB.
void heldParagraphFinished(benchmark::State &state)
{
    const QString text = heldParagraph(int(state.range(0)), int(state.range(1)));
    for (auto _ : state) {
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        AnswerBlocksModel model;
        model.setText(text);
        DocumentRows rows;
        for (int row = 0; row < model.rowCount(); ++row) {
            prepareProseDocument(rows.at(row).document);
            rows.at(row).prose.setContent(model.data(model.index(row), AnswerBlocksModel::ProseRole));
        }
        layOutRows(rows);
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(heldParagraphFinished)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchRepetitions::orCommandLine(3))
    ->Iterations(1)
    ->Apply(heldParagraphArgs);

void heldParagraphStreamed(benchmark::State &state)
{
    const QString text = heldParagraph(int(state.range(0)), int(state.range(1)));
    constexpr qsizetype layoutEvery = 32 * 1024;
    for (auto _ : state) {
        DocumentRows rows;
        qsizetype revealed = 0;
        qsizetype laidOutAt = 0;
        streamThroughModel(text, [&](const AnswerBlocksModel &model, int from) {
            for (int row = from; row < model.rowCount(); ++row) {
                const bool made = size_t(row) < rows.rows.size();
                DocumentRows::Row &shown = rows.at(row);
                if (!made)
                    prepareProseDocument(shown.document);
                shown.prose.setContent(model.data(model.index(row), AnswerBlocksModel::ProseRole));
            }
            revealed = std::min(revealed + step, text.size());
            if (revealed - laidOutAt >= layoutEvery) {
                layOutRows(rows);
                laidOutAt = revealed;
            }
        });
        layOutRows(rows);
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(heldParagraphStreamed)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchRepetitions::orCommandLine(3))
    ->Iterations(1)
    ->Apply(heldParagraphArgs);

// A code block's line, laid out as the code block shows it: args 0 plain words, 1 one word.
void codeLineLayout(benchmark::State &state)
{
    const QString text = heldParagraph(int(state.range(0)), 175);
    QFont code(u"JetBrains Mono"_s);
    code.setPointSizeF(12.5 * 0.75);
    code.setStyleStrategy(QFont::PreferNoShaping);
    for (auto _ : state) {
        QTextDocument document;
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::NoWrap);
        document.setDefaultTextOption(option);
        document.setDefaultFont(code);
        document.setPlainText(text);
        benchmark::DoNotOptimize(document.documentLayout()->documentSize());
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(codeLineLayout)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Iterations(1)->DenseRange(0, 1);

// The finished answer's prose rows each written into a document once (a call of its own, as above).
[[gnu::noinline]] void writeRowsOnce(const QList<QVariant> &prose)
{
    for (const QVariant &content : prose) {
        QTextDocument document;
        ProseDocument shown;
        shown.setTargetDocument(&document);
        shown.setContent(content);
    }
}

void documentsOnce(benchmark::State &state)
{
    const QString &text = answer(int(state.range(0)));
    MarkdownBlockCaches::reset();
    ProseRendererCaches::reset();
    AnswerBlocksModel model;
    model.setText(text);
    QList<QVariant> prose;
    for (int row = 0; row < model.rowCount(); ++row)
        prose.append(model.data(model.index(row), AnswerBlocksModel::ProseRole));
    for (auto _ : state)
        writeRowsOnce(prose);
}
BENCHMARK(documentsOnce)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Arg(200);

// How a writer puts a step's piece into its document (see insertEachStep).
enum class InsertApi {
    movedCursor, ///< a kept cursor placed in an edit block, moved on by its insert
    keptInFront, ///< the same, the cursor staying in front of what it inserts (as the prose rows' is)
    freshCursor, ///< a new cursor at every step, kept in front, in an edit block
    noEditBlock, ///< the kept cursor, no edit block: the insert lays out its line to learn the cursor's x
};

// What writing a document at every step costs Qt by itself: each step's piece of the answer put into a
// document with one insert (through `api`), in front of a two-character end (as the streamed row's
// cursor mark is), a line feed as a new line, a new document after each blank line (about a prose
// row's size); one look throughout, no answer model, no comparing.
void insertEachStep(benchmark::State &state, InsertApi api)
{
    const QString &text = answer(int(state.range(0)));
    QTextCharFormat look;
    look.setFontFamilies({ u"Inter"_s });
    look.setFontPointSize(12.75);
    look.setFontWeight(400);
    look.setForeground(QColor(Qt::white));
    const bool editBlock = api != InsertApi::noEditBlock;
    const bool keptInFront = api == InsertApi::keptInFront || api == InsertApi::freshCursor;
    for (auto _ : state) {
        std::vector<std::unique_ptr<QTextDocument>> documents;
        QTextCursor cursor;
        qsizetype revealed = 0;
        while (revealed < text.size()) {
            if (documents.empty() || (revealed >= 2 && text.at(revealed - 1) == u'\n' && text.at(revealed - 2) == u'\n')) {
                documents.push_back(std::make_unique<QTextDocument>());
                documents.back()->setUndoRedoEnabled(false);
                cursor = QTextCursor(documents.back().get());
                cursor.insertText(u" \u258B"_s, look);
            }
            const QStringView piece = nextPiece(text, revealed);
            revealed += piece.size();
            if (api == InsertApi::freshCursor)
                cursor = QTextCursor(documents.back().get());
            if (editBlock)
                cursor.beginEditBlock();
            cursor.setPosition(documents.back()->characterCount() - 3);
            qsizetype at = 0;
            for (qsizetype lf = piece.indexOf(u'\n'); lf >= 0; at = lf + 1, lf = piece.indexOf(u'\n', at)) {
                if (lf > at)
                    cursor.insertText(piece.sliced(at, lf - at).toString(), look);
                cursor.insertBlock();
            }
            if (at < piece.size()) {
                if (keptInFront)
                    cursor.setKeepPositionOnInsert(true);
                cursor.insertText(piece.sliced(at).toString(), look);
                if (keptInFront)
                    cursor.setKeepPositionOnInsert(false);
            }
            if (editBlock)
                cursor.endEditBlock();
        }
        benchmark::DoNotOptimize(documents.size());
    }
    state.counters["characters"] = double(text.size());
}

void bareDocumentInserts(benchmark::State &state)
{
    insertEachStep(state, InsertApi::movedCursor);
}
BENCHMARK(bareDocumentInserts)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Iterations(1)->Arg(200);

// The same per public API a writer can take (InsertApi's order, from 1 on): none writes a step for
// much less than the moved cursor does, so a writer that writes every step costs about that.
void documentInsertApis(benchmark::State &state)
{
    insertEachStep(state, InsertApi(state.range(1)));
}
BENCHMARK(documentInsertApis)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(BenchRepetitions::orCommandLine(3))
    ->Iterations(1)
    ->ArgsProduct({ { 200 }, { 1, 2, 3 } });

// The answer model handed the whole text at each step (a caller holding only the text).
void answerModelWholeText(benchmark::State &state)
{
    const QString &text = answer(int(state.range(0)));
    for (auto _ : state) {
        MarkdownBlockCaches::reset();
        ProseRendererCaches::reset();
        AnswerBlocksModel model;
        model.setStreaming(true);
        QString revealed;
        revealed.reserve(text.size());
        int from = 0;
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
            [&](const QModelIndex &topLeft, const QModelIndex &) { from = std::min(from, topLeft.row()); });
        while (revealed.size() < text.size()) {
            revealed.append(nextPiece(text, revealed.size()));
            from = model.rowCount();
            model.setText(revealed);
            drawRows(model, from);
        }
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(answerModelWholeText)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Iterations(1)->Arg(200);

void blockParse(benchmark::State &state)
{
    const QString &text = answer(parseSizeKB);
    for (auto _ : state) {
        MarkdownBlockCaches::reset();
        const TextBlockList blocks = parseMarkdownBlocks(text, false);
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(blockParse)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(5));

int md4cBlock(MD_BLOCKTYPE, void *, void *userdata)
{
    ++*static_cast<qsizetype *>(userdata);
    return 0;
}

int md4cSpan(MD_SPANTYPE, void *, void *)
{
    return 0;
}

int md4cText(MD_TEXTTYPE, const MD_CHAR *, MD_SIZE size, void *userdata)
{
    *static_cast<qsizetype *>(userdata) += size;
    return 0;
}

void md4cParse(benchmark::State &state)
{
    const QByteArray &bytes = answerFiles().utf8.at(parseSizeKB);
    MD_PARSER parser {};
    parser.flags = MD_DIALECT_GITHUB;
    parser.enter_block = md4cBlock;
    parser.leave_block = md4cBlock;
    parser.enter_span = md4cSpan;
    parser.leave_span = md4cSpan;
    parser.text = md4cText;
    for (auto _ : state) {
        qsizetype seen = 0;
        if (md_parse(bytes.constData(), MD_SIZE(bytes.size()), &parser, &seen) != 0)
            state.SkipWithError("md_parse failed");
        benchmark::DoNotOptimize(seen);
    }
    state.counters["bytes"] = double(bytes.size());
}
BENCHMARK(md4cParse)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(5));

// Blocks of one repeated piece: unclosed link openers and strong closers without an opener.
const QString adversarialUnits[] = { u"[a]("_s, u"a** "_s };
constexpr int adversarialSizesKB[] = { 16, 64, 256 };

QString repeatedPiece(const QString &unit, int kb)
{
    QString s;
    s.reserve(kb * 1024 + unit.size());
    while (s.size() < kb * 1024)
        s += unit;
    return s;
}

void adversarialInline(benchmark::State &state)
{
    const QString text = repeatedPiece(adversarialUnits[state.range(0)], int(state.range(1)));
    for (auto _ : state) {
        auto spans = parseInlineMarkdown(text);
        benchmark::DoNotOptimize(spans);
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(adversarialInline)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->ArgsProduct({ { 0, 1 }, { 16, 64, 256 } });


// One line of a marker repeated to `kb` KB, then a word; kind 0 is a plain paragraph of that size.
QString nestedMarkersLine(int kind, int kb)
{
    static const QString units[] = { u"plain words "_s, u"- "_s, u"1. "_s, u"> "_s };
    return repeatedPiece(units[kind], kb) + u"x"_s;
}

constexpr int nestedParseKB = 64;
constexpr int nestedStreamKB = 16;
constexpr int nestedStreamStep = 64;
const char *const nestedNames[] = { "plain paragraph", "\"- \" markers", "\"1. \" markers", "\"> \" markers" };

void nestedMarkersParse(benchmark::State &state)
{
    const QString text = nestedMarkersLine(int(state.range(0)), nestedParseKB);
    for (auto _ : state) {
        MarkdownBlockCaches::reset();
        const TextBlockList blocks = parseMarkdownBlocks(text, false);
        benchmark::DoNotOptimize(blocks);
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(nestedMarkersParse)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->DenseRange(0, 3);

void nestedMarkersStreamed(benchmark::State &state)
{
    const QString text = nestedMarkersLine(int(state.range(0)), nestedStreamKB);
    for (auto _ : state) {
        MarkdownBlockStream stream;
        while (stream.text().size() < text.size()) {
            const qsizetype from = stream.text().size();
            const TextBlockList blocks
                = stream.append(QStringView(text).sliced(from, std::min<qsizetype>(nestedStreamStep, text.size() - from)));
            benchmark::DoNotOptimize(blocks);
        }
    }
    state.counters["characters"] = double(text.size());
}
BENCHMARK(nestedMarkersStreamed)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(3))->Iterations(1)->DenseRange(0, 3);

} // namespace

int main(int argc, char **argv)
{
    // Offscreen unless a display is given: only fonts and colours are needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // fonts and colours of the attributed text
    BestTimeReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    auto best = [&](const std::string &key) { return reporter.find(key); };
    std::printf("\nBest CPU time of the repetitions.\n");
    std::printf(
        "\nStreamed %d characters at a time, parse and lay out (ratio: whole stream / finished text once):\n", step);
    for (const int kb : streamSizesKB) {
        const auto once = best("finishedOnce/" + std::to_string(kb));
        const auto streamed = best("streamedInSteps/" + std::to_string(kb));
        if (!once || !streamed)
            continue;
        std::printf("  %3d KB: once %8.2f ms, stream %9.2f ms, ratio %5.2f (a fresh parse per step: about %d)\n", kb,
            *once * 1e3, *streamed * 1e3, *streamed / *once, int(answer(kb).size() / step / 2));
        if (const auto whole = best("wholeTextInSteps/" + std::to_string(kb)))
            std::printf(
                "          whole text handed over at each step: %9.2f ms, ratio %5.2f\n", *whole * 1e3, *whole / *once);
        if (const auto model = best("answerModelInSteps/" + std::to_string(kb)))
            std::printf("          through the answer model (appended pieces): %9.2f ms, ratio %5.2f (target <= 3 at 200 KB)\n",
                *model * 1e3, *model / *once);
        if (const auto shown = best("answerModelIntoDocuments/" + std::to_string(kb))) {
            std::printf("          and into the prose rows' documents:         %9.2f ms, ratio %5.2f", *shown * 1e3,
                *shown / *once);
            if (const auto model = best("answerModelInSteps/" + std::to_string(kb)))
                std::printf(" (the documents' share %.2f ms, %.2f full parses", (*shown - *model) * 1e3,
                    (*shown - *model) / *once);
            if (const auto written = best("documentsOnce/" + std::to_string(kb)))
                std::printf("; the finished rows written once %.2f ms", *written * 1e3);
            std::printf(")\n");
            // The same road taken once: the finished text parsed, laid out and its rows written into
            // their documents.
            if (const auto written = best("documentsOnce/" + std::to_string(kb)))
                std::printf("          the whole road beside the finished text taken once into its documents (%.2f ms): "
                            "ratio %5.2f\n",
                    (*once + *written) * 1e3, *shown / (*once + *written));
            // A floor for any writer that writes a document at every step.
            const auto model = best("answerModelInSteps/" + std::to_string(kb));
            if (const auto bare = best("bareDocumentInserts/" + std::to_string(kb)); bare && model)
                std::printf("          one bare insert per step into documents:    %9.2f ms, %.2f full parses (the "
                            "documents' share is %.2f of it)\n",
                    *bare * 1e3, *bare / *once, (*shown - *model) / *bare);
            static const char *const apiNames[] = { "", "cursor kept in front of its insert", "a new cursor each step",
                "no edit block" };
            for (int api = 1; api <= 3; ++api) {
                if (const auto t = best("documentInsertApis/" + std::to_string(kb) + "/" + std::to_string(api)))
                    std::printf("            the same, %-34s %9.2f ms, %.2f full parses\n", apiNames[api], *t * 1e3,
                        *t / *once);
            }
        }
        if (const auto whole = best("answerModelWholeText/" + std::to_string(kb)))
            std::printf("          the answer model handed the whole text:     %9.2f ms, ratio %5.2f\n", *whole * 1e3,
                *whole / *once);
    }
    std::printf("  Growth per doubling through the answer model (target <= 2.2):");
    for (const int kb : { 100, 200 }) {
        const auto model = best("answerModelInSteps/" + std::to_string(kb));
        const auto half = best("answerModelInSteps/" + std::to_string(kb / 2));
        if (model && half)
            std::printf("  %d -> %d KB x%.2f", kb / 2, kb, *model / *half);
    }
    std::printf("\n");
    for (const int held : { 0, 1 }) {
        std::printf(held ? "  One paragraph into its document, each step's text held (target <= x2.2 a doubling):"
                         : "  One paragraph into its document:");
        std::optional<double> half;
        for (const int kb : { 10, 20, 40 }) {
            const auto t = best("oneParagraphIntoDocument/" + std::to_string(kb) + "/" + std::to_string(held));
            if (!t)
                continue;
            std::printf("  %d KB %.2f ms", kb, *t * 1e3);
            if (half)
                std::printf(" (x%.2f)", *t / *half);
            half = t;
        }
        std::printf("\n");
    }
    const auto ours = best("blockParse");
    const auto md4c = best("md4cParse");
    if (ours && md4c)
        std::printf("\nBlock parse of %d KB: %.2f ms; md4c md_parse of the same text: %.2f ms; ratio %.2f\n",
            parseSizeKB, *ours * 1e3, *md4c * 1e3, *ours / *md4c);
    std::printf("\nOne line of nested markers beside a plain paragraph of the same size (target <= 3):\n");
    const auto plainParse = best("nestedMarkersParse/0");
    const auto plainStream = best("nestedMarkersStreamed/0");
    for (int kind = 0; kind < 4; ++kind) {
        const auto parse = best("nestedMarkersParse/" + std::to_string(kind));
        const auto streamed = best("nestedMarkersStreamed/" + std::to_string(kind));
        if (!parse || !streamed || !plainParse || !plainStream)
            continue;
        std::printf("  %-18s parse %d KB %8.3f ms (x%.2f), streamed %d KB in %d-character steps %8.3f ms (x%.2f)\n",
            nestedNames[kind], nestedParseKB, *parse * 1e3, *parse / *plainParse, nestedStreamKB, nestedStreamStep,
            *streamed * 1e3, *streamed / *plainStream);
    }
    std::printf("\nParagraphs holding one thing, into their documents and laid out, beside a plain paragraph of the "
                "same size (target <= 3):\n");
    for (int kind = 1; kind < heldKinds; ++kind) {
        const std::string size = std::to_string(heldSizesKB[kind]);
        for (const char *road : { "Finished", "Streamed" }) {
            const auto t = best(std::string("heldParagraph") + road + "/" + std::to_string(kind) + "/" + size);
            const auto plain = best(std::string("heldParagraph") + road + "/0/" + size);
            if (t && plain)
                std::printf("  %-20s %3s KB %-8s %9.2f ms, plain %8.2f ms, ratio %6.2f\n", heldNames[kind],
                    size.c_str(), road, *t * 1e3, *plain * 1e3, *t / *plain);
        }
    }
    if (const auto word = best("codeLineLayout/1"), plain = best("codeLineLayout/0"); word && plain)
        std::printf("  a 175 KB code line laid out (no wrap): one word %.2f ms, plain words %.2f ms, ratio %.2f\n",
            *word * 1e3, *plain * 1e3, *word / *plain);
    std::printf("\nInline reader, time per KB (growth: per-KB time at 256 KB / at 64 KB):\n");
    const char *const unitNames[] = { "link openers \"[a](\"", "strong closers \"a** \"" };
    for (int u = 0; u < 2; ++u) {
        std::printf("  %-24s", unitNames[u]);
        std::map<int, double> perKB;
        for (const int kb : adversarialSizesKB) {
            if (const auto t = best("adversarialInline/" + std::to_string(u) + "/" + std::to_string(kb))) {
                perKB[kb] = *t / kb;
                std::printf("  %3d KB %8.2f us/KB", kb, perKB[kb] * 1e6);
            }
        }
        if (perKB.count(64) && perKB.count(256))
            std::printf("  growth %.2f", perKB[256] / perKB[64]);
        std::printf("\n");
    }
    return 0;
}
