// One pass over 100 seeded notes (half with dues, timed and day-only, some over several lines):
// TodoLogic::dueLabel and TodoLogic::title per note and one TodoStore::listText, against the titles
// alone on the same notes in the same program. Prints the medians and the ratio; a pass rebuilding a
// date formatter or a pattern per call shows up here.
#include "docks/todos/TodoLogic.h"
#include "docks/todos/TodoStore.h"

#include "BenchRepetitions.h"
#include "MedianReporter.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>

#include <cstdio>
#include <random>

using namespace Qt::StringLiterals;

namespace {

const QTimeZone benchZone("Europe/Berlin");
const QDateTime benchNow(QDate(2026, 6, 10), QTime(10, 0), Qt::UTC);

QList<TodoItem> seededNotes()
{
    std::mt19937 random(20260610);
    const QStringList words { u"call"_s, u"renew"_s, u"the"_s, u"domain"_s, u"dentist"_s, u"review"_s, u"budget"_s,
        u"mom"_s, u"invoice"_s, u"Ada"_s, u"launch"_s, u"notes"_s, u"café"_s, u"plan"_s };
    QList<TodoItem> notes;
    for (int i = 0; i < 100; ++i) {
        TodoItem note;
        note.id = QUuid::createUuid();
        QStringList line;
        const int length = 3 + int(random() % 30);
        for (int w = 0; w < length; ++w)
            line.append(words.at(int(random() % words.size())));
        note.text = line.join(u' ');
        if (i % 3 == 0)
            note.text += u"\nsecond line with detail\n\nand a third"_s;
        note.createdAt = benchNow.addSecs(-3600 * i);
        note.updatedAt = note.createdAt;
        if (i % 2 == 0) {
            note.dueAt = benchNow.addSecs(qint64(random() % (20 * 86400)) - 2 * 86400);
            note.dueHasTime = i % 4 == 0;
        }
        note.isDone = i % 10 == 9;
        notes.append(note);
    }
    return notes;
}

void labelsTitlesAndList(benchmark::State &state)
{
    const QList<TodoItem> notes = seededNotes();
    const QLocale locale(u"en_US"_s);
    for (auto _ : state) {
        qsizetype size = 0;
        for (const TodoItem &note : notes) {
            if (note.dueAt)
                size += TodoLogic::dueLabel(*note.dueAt, note.dueHasTime, benchNow, benchZone, locale).size();
            size += TodoLogic::title(note.text, TodoLogic::titleLength).size();
        }
        size += TodoStore::listText(notes, true, benchZone).size();
        benchmark::DoNotOptimize(size);
    }
}

void titlesAlone(benchmark::State &state)
{
    const QList<TodoItem> notes = seededNotes();
    for (auto _ : state) {
        qsizetype size = 0;
        for (const TodoItem &note : notes)
            size += TodoLogic::title(note.text, TodoLogic::titleLength).size();
        benchmark::DoNotOptimize(size);
    }
}

BENCHMARK(labelsTitlesAndList)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(titlesAlone)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    const auto pass = reporter.find("labelsTitlesAndList");
    const auto baseline = reporter.find("titlesAlone");
    if (pass && baseline && *baseline > 0)
        std::printf("one pass: %.1f us median, titles alone: %.1f us; ratio %.2fx (target <= 3x, under 2000 us)\n",
            *pass, *baseline, *pass / *baseline);
    return 0;
}
