// The vault writer's two heavy paths, each against the plain file work it cannot do without:
// (1) planning the removal of a folder of 2,000 generated notes (1-8 KB, "source: quorvel" front
//     matter) against a bare QDirIterator walk that reads the same files;
// (2) saving a reviewed note into a folder that already holds Plan.md … Plan 49.md against a plain
//     QSaveFile write of the same text. Prints the best and median times and the ratio.
// Options: --notes N (default 2000), --rounds N (default 7), --saves N (default 50).
#include "base/settings/Settings.h"
#include "vault/ObsidianVault.h"
#include "vault/notes/NoteText.h"
#include "vault/notes/ObsidianWriter.h"

#include "WallClock.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <QCoroTask>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
}

QByteArray generatedNote(std::mt19937 &random, int index)
{
    std::uniform_int_distribution<int> size(1024, 8192);
    QByteArray text = "---\nsource: quorvel\ntags: [bench]\n---\n# Note " + QByteArray::number(index) + "\n\n";
    const int target = size(random);
    while (text.size() < target)
        text += "Filed by the organizer for the benchmark, with a line of ordinary words. ";
    return text + '\n';
}

/// A walk that reads every note, as any audit must.
qint64 bareWalk(const QString &folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly))
            bytes += QString::fromUtf8(file.readAll()).size();
    }
    return bytes;
}

struct Times {
    std::vector<double> ms;
    [[nodiscard]] double best() const { return *std::min_element(ms.begin(), ms.end()); }
    [[nodiscard]] double median() const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(u"tamsorvell.pravel.*=false"_s);
    const int notes = option(argc, argv, "--notes", 2000);
    const int rounds = option(argc, argv, "--rounds", 7);
    const int saves = option(argc, argv, "--saves", 50);

    QTemporaryDir dir;
    Settings::useIsolatedStorageForTests(dir.filePath(u"settings.json"_s));
    const QString root = dir.filePath(u"Vault"_s);
    std::mt19937 random(7);
    for (int i = 0; i < notes; ++i)
        writeFile(root + u"/Archive/Batch %1/Note %2.md"_s.arg(i / 200).arg(i), generatedNote(random, i));

    ObsidianVault vault;
    vault.connectTo(root);
    ObsidianWriter::Services services;
    services.vault = &vault;

    // (1) The audit of a whole folder.
    Times plan;
    Times walk;
    for (int round = 0; round < rounds; ++round) {
        auto start = BenchClock::now();
        const auto removal = QCoro::waitFor(ObsidianWriter::planFolderRemoval(services, u"Archive"_s, std::nullopt));
        plan.ms.push_back(msSince(start));
        if (removal.audit.quorvelNotes.size() != notes) {
            std::fprintf(stderr, "audit listed %lld notes, expected %d\n", qlonglong(removal.audit.quorvelNotes.size()), notes);
            return 1;
        }
        start = BenchClock::now();
        const qint64 read = bareWalk(root + u"/Archive"_s);
        walk.ms.push_back(msSince(start));
        if (read == 0)
            return 1;
    }
    std::printf("planFolderRemoval, %d notes: best %.1f ms, median %.1f ms\n", notes, plan.best(), plan.median());
    std::printf("bare QDirIterator walk reading them: best %.1f ms, median %.1f ms\n", walk.best(), walk.median());
    std::printf("ratio (best): %.2f\n\n", plan.best() / walk.best());

    // (2) A save into a crowded folder.
    writeFile(root + u"/Projects/Plan.md"_s, "# Plan\n");
    for (int n = 1; n <= 49; ++n)
        writeFile(root + u"/Projects/Plan %1.md"_s.arg(n), "# Plan\n");
    const QString body = u"Book the train before Friday; the rail pass covers the second leg."_s;
    const NoteDestination folder { NoteDestination::Kind::folder, u"Projects"_s, {} };
    Times save;
    Times plain;
    for (int i = 0; i < saves; ++i) {
        auto start = BenchClock::now();
        const QString path = QCoro::waitFor(
            ObsidianWriter::saveDraft(services, body, u"Plan"_s, { u"travel"_s }, {}, folder));
        save.ms.push_back(msSince(start));
        // Keep the folder at Plan.md … Plan 49.md, so every save searches the same names.
        QFile::remove(root + u'/' + path);
        start = BenchClock::now();
        QSaveFile file(root + u"/Projects/Plain.md"_s);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(NoteText::noteText(body, u"Plan"_s, { u"travel"_s }, {}).toUtf8());
            file.commit();
        }
        plain.ms.push_back(msSince(start));
    }
    std::printf("saveDraft beside Plan.md … Plan 49.md: best %.2f ms, median %.2f ms (target under 20 ms)\n",
        save.best(), save.median());
    std::printf("plain QSaveFile write of the same text: best %.2f ms, median %.2f ms\n", plain.best(), plain.median());
    return 0;
}
