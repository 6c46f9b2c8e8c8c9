// The per-message excerpt read of an indexed 2,000-page, 6 MB document (a three-term message)
// against a bare FTS5 bm25 query for 30 rows on the same passages; prints both medians and the
// ratio.
#include "BenchRepetitions.h"
#include "MedianTime.h"

#include "context/documents/DocumentLibrary.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTemporaryDir>

#include <SQLiteCpp/SQLiteCpp.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>

namespace {

// The order matters, because bookPages picks words by index. Harbour, ferry, council and fees, the
// words runBare searches for, sit at 0, 2, 4 and 8.
const QStringList vocabulary { u"harbour"_qs, u"budget"_qs, u"ferry"_qs, u"timetable"_qs, u"council"_qs,
    u"tide"_qs, u"lighthouse"_qs, u"cargo"_qs, u"fees"_qs, u"dock"_qs, u"storm"_qs, u"pier"_qs, u"vessel"_qs,
    u"quay"_qs, u"permit"_qs, u"crane"_qs, u"berth"_qs, u"pilot"_qs, u"anchor"_qs, u"survey"_qs };

QStringList bookPages()
{
    QStringList pages;
    // Runs on across sentences and pages instead of restarting, so pages do not all begin at the
    // same place in the pattern.
    int n = 0;
    for (int page = 0; page < 2000; ++page) {
        QString text;
        while (text.size() < 3000) {
            QStringList sentence;
            // On page 0 the first entries are "harbour 1", "fees 2" and "berth 3". The index moves
            // by 8 modulo 20 with each word, so a page keeps to five of the twenty words: page 0
            // has harbour, council and fees, page 2 has ferry, and pages 1 and 3 have none of the
            // searched words. The pattern repeats every four pages, so changing a multiplier
            // changes how many passages match.
            for (int w = 0; w < 12; ++w, ++n)
                sentence.append(vocabulary.at((n * 7 + page * 3 + w) % vocabulary.size()) + u' ' + QString::number((n + 1) % 97));
            text += sentence.join(u' ') + u".\n"_qs;
        }
        pages.append(text);
    }
    return pages;
}

// Holds the same passages twice: in the library, stored under the temporary directory, and in a
// plain in-memory FTS5 table.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<DocumentLibrary> library;
    QString id;
    std::unique_ptr<SQLite::Database> bare;
};

Fixture &fixture()
{
    static Fixture *made = [] {
        auto *f = new Fixture;
        // Returns its input as a copy and fills both transform slots, so those steps add next to
        // nothing to the library's time.
        auto same = [](QByteArrayView text) { return std::optional<QByteArray>(text.toByteArray()); };
        f->library = std::make_unique<DocumentLibrary>(
            DocumentLibrary::Options { f->dir.filePath(u"documents"_qs), same, same, {}, {}, {} });
        const QStringList pages = bookPages();
        f->id = f->library->add(u"harbour.pdf"_qs, pages, {}).id;
        f->bare = std::make_unique<SQLite::Database>(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        f->bare->exec("CREATE VIRTUAL TABLE chunks USING fts5(text, ordinal UNINDEXED, "
                      "tokenize='porter unicode61 remove_diacritics 2');");
        // One transaction around all inserts, as SQLite would otherwise commit each row on its
        // own.
        SQLite::Transaction transaction(*f->bare);
        SQLite::Statement insert(*f->bare, "INSERT INTO chunks(text, ordinal) VALUES (?, ?)");
        // Reads the passages back from the library's index instead of splitting the pages again,
        // so both searches cover identical text.
        for (const auto &chunk : f->library->index(f->id)->chunks()) {
            insert.bind(1, chunk.text.toStdString());
            insert.bind(2, static_cast<int64_t>(chunk.ordinal));
            insert.exec();
            // A stepped statement must be reset before it can be bound and run for the next
            // passage.
            insert.reset();
        }
        transaction.commit();
        return f;
    }();
    return *made;
}

// Its content words are spelled out by hand in runBare's MATCH string, so the two have to be
// changed together.
const QString message = u"What did the council decide about ferry fees at the harbour?"_qs;

void runPassages()
{
    Fixture &f = fixture();
    auto block = f.library->passagesBlock(message, { f.id }, {});
    benchmark::DoNotOptimize(block);
}

void runBare()
{
    // Prepared on every call, so parsing the SQL is part of the baseline. FTS5 gives better
    // matches lower bm25 values, which is why ascending order puts the best 30 first.
    SQLite::Statement query(*fixture().bare,
        "SELECT ordinal, bm25(chunks) FROM chunks WHERE chunks MATCH ? ORDER BY bm25(chunks) LIMIT 30");
    query.bind(1, "\"council\" OR \"ferry\" OR \"fees\" OR \"harbour\"");
    qint64 rows = 0;
    while (query.executeStep())
        ++rows;
    benchmark::DoNotOptimize(rows);
}

void BM_PassagesBlock(benchmark::State &state)
{
    for (auto _ : state)
        runPassages();
}
void BM_BareBm25(benchmark::State &state)
{
    for (auto _ : state)
        runBare();
}

} // namespace

BENCHMARK(BM_PassagesBlock)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(5));
BENCHMARK(BM_BareBm25)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(5));

int main(int argc, char **argv)
{
    qputenv("QT_LOGGING_RULES", "*.debug=false;*.info=false");
    QCoreApplication app(argc, argv);
    // Builds and indexes the document before any timing starts. Otherwise the first measured call
    // would carry that cost.
    fixture();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Timed again apart from the benchmark library, so the printed ratio does not depend on its
    // filter or repetition options.
    const double passages = medianMs(runPassages, 31);
    const double bare = medianMs(runBare, 31);
    std::printf("median passagesBlock %.2f ms, median bare bm25 %.2f ms, ratio %.2f\n", passages, bare,
        passages / bare);
    return 0;
}
