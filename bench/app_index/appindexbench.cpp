// The installed-application index: an uncached match of 1- to 4-letter queries over 2,000
// applications against a bare case-insensitive QString::contains loop over the same names, and a
// scan of 2,000 desktop entries against a bare QDirIterator + QFile::readAll of the same files and
// against a bare GKeyFile load of each of them (what the desktop-entry parse alone costs), and against
// the same entries read wholly through GLib's desktop application info (the reader before). The scan runs
// on a worker at start and after each change of the folders, never on the main thread. Prints the
// medians and their ratios.
#include <benchmark/benchmark.h>

#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cstdio>
#include <random>
#include <string>

#include "BenchRepetitions.h"
#include "MedianReporter.h"
#include "panel/composer/DesktopEntries.h"
#include "panel/composer/InstalledApplicationIndex.h"

#include <glib.h>

using namespace Qt::StringLiterals;

namespace {

// Compares the application index with simpler ways of doing the same work, on made-up data. One
// list of names feeds both halves: the match benchmarks search it in memory, and the scan
// benchmarks read a folder holding one desktop entry per name. The benchmarks are registered
// before main, which runs them in random order and then looks up their medians by name to print
// the ratios. A line is printed only when both medians it needs are there.
constexpr int appCount = 2000;
const QStringList appQueries = { u"t"_s, u"te"_s, u"ter"_s, u"term"_s };

QStringList appNames()
{
    static const QStringList words = { u"Text"_s, u"Terminal"_s, u"Files"_s, u"Éditeur"_s, u"Photo"_s, u"Music"_s,
        u"Calendar"_s, u"Mail"_s, u"Code"_s, u"Studio"_s, u"Viewer"_s, u"Manager"_s, u"Settings"_s, u"Notes"_s };
    // The generator's sequence is fixed by the C++ standard, and the plain remainder avoids the
    // library's distributions, which may differ between implementations, so the names are the same
    // everywhere. The number at the end keeps them unique when the same two words are drawn again.
    std::mt19937 random(20261218u);
    QStringList names;
    for (int i = 0; i < appCount; ++i) {
        QString name = words.at(int(random() % uint32_t(words.size())));
        name += u' ' + words.at(int(random() % uint32_t(words.size()))) + u' ' + QString::number(i);
        names << name;
    }
    return names;
}

// Built on first use and then shared, so the index, the plain loop and the files on disk all work
// from the same names.
const QStringList &sharedNames()
{
    static const QStringList names = appNames();
    return names;
}

QList<InstalledApplicationIndex::Application> sharedApplications()
{
    QList<InstalledApplicationIndex::Application> apps;
    int i = 0;
    for (const QString &name : sharedNames()) {
        InstalledApplicationIndex::Application app;
        app.name = name;
        // The numbering follows the list order, as in entryFolder(), but these paths are only
        // labels: the match benchmarks never create files for them.
        app.url = QUrl::fromLocalFile(u"/usr/share/applications/app"_s + QString::number(i++) + u".desktop"_s);
        apps << app;
    }
    return apps;
}

/// A folder of 2,000 desktop entries, made once.
const QString &entryFolder()
{
    static QTemporaryDir dir;
    // Initialising a static runs this once, however many benchmarks ask for the folder. If a file
    // cannot be opened it stops there, and the path below stays empty.
    static const bool made = [] {
        int i = 0;
        for (const QString &name : sharedNames()) {
            QFile file(dir.filePath(u"app"_s + QString::number(i++) + u".desktop"_s));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            // Names go out as UTF-8, the encoding desktop entries use, which matters for the one
            // word with an accented letter. The file is closed at the end of each pass.
            file.write("[Desktop Entry]\nType=Application\nName=" + name.toUtf8()
                + "\nGenericName=Application\nComment=Does things\nExec=true %U\nIcon=app\n"
                  "Categories=Utility;\nTerminal=false\n");
        }
        return true;
    }();
    static const QString path = made ? dir.path() : QString();
    return path;
}

void indexMatches(benchmark::State &state)
{
    // The argument is the number of letters, from 1 to 4, so it is one more than the index: 3
    // selects "ter".
    const QString query = appQueries.at(int(state.range(0)) - 1);
    InstalledApplicationIndex index;
    index.setApplications(sharedApplications());
    qsizetype found = 0;
    for (auto _ : state) {
        // A new list each time drops the cached answer, so every match is computed.
        state.PauseTiming();
        index.setApplications(index.applications());
        state.ResumeTiming();
        // The limit caps this count at 6, while plainContains counts every name that matches, so
        // the two "found" counters are not meant to agree.
        found = index.matches(query, 6).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

// The baseline goes through all the names without stopping early, ranking or building a result
// list.
void plainContains(benchmark::State &state)
{
    const QString query = appQueries.at(int(state.range(0)) - 1);
    const QStringList &names = sharedNames();
    qsizetype found = 0;
    for (auto _ : state) {
        found = 0;
        for (const QString &name : names)
            found += name.contains(query, Qt::CaseInsensitive) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

void indexScan(benchmark::State &state)
{
    // Asking for the folder here creates the files before the timed loop starts, if no earlier
    // benchmark has done so; the other three readers do the same.
    const QStringList roots { entryFolder() };
    qsizetype found = 0;
    for (auto _ : state) {
        found = InstalledApplicationIndex::scan(roots).size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["found"] = double(found);
}

void plainRead(benchmark::State &state)
{
    const QString root = entryFolder();
    qsizetype bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        // The same filter and recursive walk as in glibRead and keyFileLoad, so those three differ
        // only in what they do with each file.
        QDirIterator it(root, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = double(bytes);
}

/// Every entry read the old way, wholly through GLib's desktop application info.
void glibRead(benchmark::State &state)
{
    const QString root = entryFolder();
    qsizetype shown = 0;
    for (auto _ : state) {
        shown = 0;
        QDirIterator it(root, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        // Counts only the files that yield an entry; one read without a result adds nothing.
        while (it.hasNext())
            shown += DesktopEntries::readThroughGLib(it.next()).entry ? 1 : 0;
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = double(shown);
}

void keyFileLoad(benchmark::State &state)
{
    const QString root = entryFolder();
    qsizetype loaded = 0;
    for (auto _ : state) {
        loaded = 0;
        QDirIterator it(root, { u"*.desktop"_s }, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            // Each file gets its own key file object, freed whether or not loading worked. No
            // error object is asked for, so a failure shows up only as a lower "loaded" count. The
            // encoded path is a temporary that lives until the call returns.
            GKeyFile *file = g_key_file_new();
            if (g_key_file_load_from_file(file, QFile::encodeName(it.next()).constData(), G_KEY_FILE_NONE, nullptr))
                ++loaded;
            g_key_file_free(file);
        }
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["loaded"] = double(loaded);
}

// The range registers one benchmark per query length, with names such as "plainContains/1". Both
// match benchmarks need the same range, since main pairs them by that number.
BENCHMARK(plainContains)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(indexMatches)->DenseRange(1, 4)->Unit(benchmark::kMicrosecond)->Repetitions(BenchRepetitions::orCommandLine(9));
BENCHMARK(plainRead)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(5));
BENCHMARK(indexScan)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(5));
BENCHMARK(glibRead)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(5));
BENCHMARK(keyFileLoad)->Unit(benchmark::kMillisecond)->Repetitions(BenchRepetitions::orCommandLine(5));

} // namespace

int main(int argc, char **argv)
{
    // The argument must be part of the key here; under the bare function name the four query
    // lengths would overwrite one another.
    MedianReporter reporter(MedianReporter::Key::withArgs);
    if (!BenchMain::runBenchmarks(argc, argv, reporter, BenchMain::Interleaving::random))
        return 1;
    // A missing benchmark gives -1, so the single test for a value above zero below covers both a
    // filtered-out benchmark and a zero divisor.
    const auto median = [&](const std::string &key) { return reporter.find(key).value_or(-1.0); };
    // The matches are timed in microseconds and the scans in milliseconds.
    std::printf("\nUncached matches over %d applications, limit 6 (median wall time):\n", appCount);
    for (int letters = 1; letters <= 4; ++letters) {
        const std::string args = std::to_string(letters);
        const double plain = median("plainContains/" + args);
        const double index = median("indexMatches/" + args);
        // Dividing by 1,000 turns microseconds into milliseconds for printing: 250 becomes 0.250.
        // The ratio needs no conversion, as both sides share a unit.
        if (plain > 0 && index > 0)
            std::printf("  %d letter(s): QString::contains %8.3f ms, matches %8.3f ms, ratio %.2f\n", letters,
                plain / 1e3, index / 1e3, index / plain);
    }
    const double read = median("plainRead");
    const double scan = median("indexScan");
    if (read > 0 && scan > 0)
        std::printf("Scan of %d desktop entries: QDirIterator + readAll %8.2f ms, scan %8.2f ms, ratio %.2f\n",
            appCount, read, scan, scan / read);
    const double keyFiles = median("keyFileLoad");
    if (keyFiles > 0 && scan > 0)
        std::printf("  beside a bare GKeyFile load of the same files %8.2f ms: ratio %.2f\n", keyFiles, scan / keyFiles);
    const double glib = median("glibRead");
    // Set against the bare read, like the scan's own ratio above, so the two figures can be
    // compared directly.
    if (glib > 0 && read > 0)
        std::printf("  the same entries read through GLib's desktop application info %8.2f ms: ratio %.2f to the "
                    "bare read\n",
            glib, glib / read);
    return 0;
}
