// One ledger update on 60 records (40 finished, 20 open e-mail drafts of 8 KB each): the ledger's
// own path (normalise, encode in field order, seal, atomic write on the file's worker) against the
// plain path on the same records in the same program (QJsonDocument, the same envelope, QSaveFile),
// and one load of the written file. Prints the medians and the ratio.
#include "conversation/ledger/ActionLedger.h"

#include "BenchRepetitions.h"
#include "MedianReporter.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "base/async/Clock.h"
#include "base/async/Outcome.h"

#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QSaveFile>
#include <QtCore/QTemporaryDir>

#include <openssl/rand.h>

#include <cstdio>
#include <map>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// Times saving and loading one set of 60 sample records in four ways. Each benchmark gets its
// records from sampleRecords(), seals them with the one key made here and writes to its own file
// in the shared temporary folder. The two that go through an ActionLedger open it with
// openBenchLedger() and block on its tasks with waitFor(); the other two do the work directly on
// the calling thread. main needs a running application object before any of them starts, and turns
// the medians the reporter collected into the printed ratios.
const AtRestKey &ledgerBenchKey()
{
    // Drawn once per process, so a file sealed by one ledger can be opened by the next one in the
    // same run.
    static const AtRestKey key = [] {
        QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
        RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
        return *AtRestKey::fromBytes(bytes);
    }();
    return key;
}

QTemporaryDir &benchDir()
{
    // Made on first use and kept until the program ends, when the destructor removes the folder
    // with the files in it.
    static QTemporaryDir dir;
    return dir;
}

QList<ActionRecord> sampleRecords()
{
    // A fixed start keeps the time stamps the same from run to run: the finished records are a
    // minute apart from 08:00 to 08:39, the drafts from 09:00 to 09:19.
    const QDateTime base = QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
    QList<ActionRecord> records;
    for (int i = 0; i < 40; ++i) {
        ActionRecord record = ActionRecord::make(ActionRecord::Service::slack, u"Slack message in #launch"_s,
            u"Posted the weekly update"_s, ActionRecord::State::completed, base.addSecs(60 * i));
        record.link = QUrl(u"https://example.slack.com/archives/C1/p%1"_s.arg(i));
        records.append(record);
    }
    // Whole sentences of 77 characters are added until 8,000 is reached: 104 of them make 8,008.
    // That is below the 8,192 that left() lets through further down, so each draft carries the
    // full body.
    QString body;
    while (body.size() < 8000)
        body += u"Thanks for the notes from Tuesday; here is what we agreed on for the launch. "_s;
    for (int i = 0; i < 20; ++i) {
        ActionRecord record = ActionRecord::make(ActionRecord::Service::email, u"Email: Launch plan %1"_s.arg(i),
            QString(), ActionRecord::State::awaiting, base.addSecs(3600 + 60 * i));
        const QJsonObject draft { { u"to"_s, QJsonArray { u"team@example.com"_s } }, { u"cc"_s, QJsonArray() },
            { u"subject"_s, u"Launch plan"_s }, { u"body"_s, body.left(8192) }, { u"attachments"_s, QJsonArray() } };
        // The drafts alone carry recovery data, a connection and a workflow, while the finished
        // records alone carry a link. Between them the 60 records fill each of the optional fields
        // that plainUpdate writes.
        record.recovery = QJsonDocument(draft).toJson(QJsonDocument::Compact);
        record.connectionID = u"3f9a"_s.repeated(16);
        // Random on each call, so two sample sets are never byte for byte equal, though the
        // identifier's text has the same length each time.
        record.workflowID = QUuid::createUuid();
        records.append(record);
    }
    return records;
}

std::unique_ptr<ActionLedger> openBenchLedger(const QString &name)
{
    const AtRestKey key = ledgerBenchKey();
    // Both callbacks hold their own copy of the key, so they stay valid after this function's
    // local one is gone, for as long as the ledger keeps them.
    return std::make_unique<ActionLedger>(
        ActionLedger::sealedFile(
            benchDir().filePath(name), [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
            [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); }),
        systemClock());
}

// Blocks the caller until the task is done while still running an event loop, which is why main
// creates its QCoreApplication before the benchmarks run.
void waitFor(QCoro::Task<void> task)
{
    QCoro::waitFor(settle(std::move(task))).value();
}

void ledgerUpdate(benchmark::State &state)
{
    // A fresh file each run, as the load below: the open drafts are pinned, so earlier runs' drafts
    // would add up and each update would write more records than the plain save it is set against.
    QFile::remove(benchDir().filePath(u"bench-ledger.enc"_s));
    // Loading, filling and the first flush all happen before the timed loop, so the loop measures
    // single updates to a ledger that is already full and saved.
    auto ledger = openBenchLedger(u"bench-ledger.enc"_s);
    waitFor(ledger->load());
    for (const ActionRecord &record : sampleRecords())
        ledger->add(record);
    waitFor(ledger->flush());
    // A copy taken once, used just for its identifiers; the updates in the loop go to the ledger's
    // own records and leave this list as it is.
    const QList<ActionRecord> records = ledger->records();
    int turn = 0;
    for (auto _ : state) {
        // Walks through the records in turn and starts again after the last. The increment comes
        // first in effect, so the first pass changes record 0 and writes "Checked 1".
        const QUuid id = records.at(turn++ % records.size()).id;
        const QDateTime stamp = ledger->now();
        ledger->update(id, [&](ActionRecord &record) {
            record.detail = u"Checked %1"_s.arg(turn);
            record.updatedAt = stamp;
        });
        // Waiting inside the loop makes each iteration last until the flush has finished, not just
        // until the record has changed in memory.
        waitFor(ledger->flush());
    }
    state.counters["records"] = double(ledger->records().size());
}

// The same records as Qt's JSON writes them, the same envelope, the same atomic write, here.
void plainUpdate(benchmark::State &state)
{
    // Normalised once, outside the timed loop, so the plain save is not charged for that step;
    // ledgerStepsInline repeats it in each pass.
    QList<ActionRecord> records = ActionLedger::normalized(sampleRecords());
    const QString path = benchDir().filePath(u"bench-plain.enc"_s);
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        // Changes one record per pass so that the saved text differs each time. Here the counter
        // goes up first, so the first pass changes record 1.
        records[turn % records.size()].detail = u"Checked %1"_s.arg(turn);
        QJsonArray array;
        for (const ActionRecord &record : records) {
            QJsonObject object { { u"id"_s, record.id.toString(QUuid::WithoutBraces).toUpper() },
                { u"service"_s, ActionRecord::rawValue(record.service) }, { u"title"_s, record.title },
                { u"detail"_s, record.detail }, { u"state"_s, ActionRecord::rawValue(record.state) },
                { u"createdAt"_s, double(record.createdAt.toMSecsSinceEpoch()) / 1000.0 - 978307200.0 },
                { u"updatedAt"_s, double(record.updatedAt.toMSecsSinceEpoch()) / 1000.0 - 978307200.0 } };
            // Optional fields are left out when unset rather than written as null, so finished
            // records and drafts produce objects with different keys.
            if (record.link)
                object.insert(u"link"_s, record.link->toString());
            // JSON has no type for raw bytes, so they go in as Base64, which makes them a third
            // longer: a draft of about 8 KB takes about 11 KB here.
            if (record.recovery)
                object.insert(u"recovery"_s, QString::fromLatin1(record.recovery->toBase64()));
            if (record.connectionID)
                object.insert(u"connectionID"_s, *record.connectionID);
            if (record.workflowID)
                object.insert(u"workflowID"_s, record.workflowID->toString(QUuid::WithoutBraces).toUpper());
            array.append(object);
        }
        const QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
        const auto sealed = AtRestEnvelope::sealUtf8(json, ledgerBenchKey());
        QSaveFile file(path);
        // The checks run left to right and stop at the first failure. QSaveFile writes to a
        // temporary file, and only commit() puts it in place of the target, so a failed step
        // leaves the previous file as it was.
        if (!sealed || !file.open(QIODevice::WriteOnly) || file.write(*sealed) != sealed->size() || !file.commit())
            state.SkipWithError("write failed");
    }
}

// The ledger's own steps on this thread, without the hop to the file's worker: where the time goes.
void ledgerStepsInline(benchmark::State &state)
{
    QList<ActionRecord> records = ActionLedger::normalized(sampleRecords());
    const QString path = benchDir().filePath(u"bench-inline.enc"_s);
    int turn = 0;
    for (auto _ : state) {
        ++turn;
        records[turn % records.size()].detail = u"Checked %1"_s.arg(turn);
        // Part of what is measured: normalising, encoding, sealing and writing all run in each
        // pass, and the normalised list is carried over to the next one.
        records = ActionLedger::normalized(records);
        const QByteArray json = ActionRecordCoding::encode(records);
        const auto sealed = AtRestEnvelope::sealUtf8(json, ledgerBenchKey());
        QSaveFile file(path);
        if (!sealed || !file.open(QIODevice::WriteOnly) || file.write(*sealed) < 0 || !file.commit())
            state.SkipWithError("write failed");
    }
}

// The file is written once, untimed, in an inner scope, so the writing ledger is gone before the
// first read. Each timed pass then opens a new ledger, because one that had already loaded would
// hold the records in memory.
void ledgerLoad(benchmark::State &state)
{
    {
        // A fresh file each run: the open drafts are pinned, so earlier runs' drafts would add up.
        QFile::remove(benchDir().filePath(u"bench-load.enc"_s));
        auto writer = openBenchLedger(u"bench-load.enc"_s);
        waitFor(writer->load());
        for (const ActionRecord &record : sampleRecords())
            writer->add(record);
        waitFor(writer->flush());
    }
    for (auto _ : state) {
        auto ledger = openBenchLedger(u"bench-load.enc"_s);
        waitFor(ledger->load());
        // 40 finished records and 20 drafts must all come back; any other number marks the
        // benchmark as failed instead of timing a partial load.
        if (ledger->records().size() != 60)
            state.SkipWithError("load failed");
    }
}

// Wall time is used because part of a save runs on another thread, which the calling thread's CPU
// time would miss. The repetition count is settled while the benchmarks are registered, before
// main. With 7 the median is the fourth fastest; with 1 the library reports no median, and main
// prints no ratios.
BENCHMARK(ledgerUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(plainUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(ledgerStepsInline)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));
BENCHMARK(ledgerLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(BenchRepetitions::orCommandLine(7));

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    MedianReporter reporter;
    if (!BenchMain::runBenchmarks(argc, argv, reporter))
        return 1;
    // The reporter's default key is the bare function name, so these lookups work although the
    // console table adds a wall-time suffix to the names.
    const auto ledger = reporter.medians.find("ledgerUpdate");
    const auto plain = reporter.medians.find("plainUpdate");
    const auto load = reporter.medians.find("ledgerLoad");
    const auto inlined = reporter.medians.find("ledgerStepsInline");
    // An entry is missing when a filter on the command line left its benchmark out; the line is
    // then dropped. The check for a positive plain median keeps the division valid.
    if (inlined != reporter.medians.end() && plain != reporter.medians.end() && plain->second > 0)
        std::printf("the ledger's steps on the calling thread: median %.3f ms; ratio to the plain save %.2f\n",
            inlined->second, inlined->second / plain->second);
    if (ledger != reporter.medians.end() && plain != reporter.medians.end() && plain->second > 0)
        std::printf("ledger update of 60 records (20 drafts of 8 KB): median %.3f ms; QJsonDocument + envelope + "
                    "QSaveFile of the same: median %.3f ms; ratio %.2f\n",
            ledger->second, plain->second, ledger->second / plain->second);
    if (load != reporter.medians.end())
        std::printf("ledger load of the same file: median %.3f ms\n", load->second);
    return 0;
}
