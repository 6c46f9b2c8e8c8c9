// The summary store: loading, jobs, back-off, pruning and its sealed file.
#include "conversation/ConversationSummaryStore.h"

#include "ConversationTestSupport.h"
#include "account/AtRestEnvelope.h"
#include "base/async/ManualClock.h"
#include "base/async/OneShot.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ConversationTestSupport;
using namespace ConversationSummaryLogic;

// Drives the summary store against a real sealed file in a temporary directory, with a hand-moved
// clock and a summarizer that answers only when told to. Scheduling a job makes the summarizer
// record the base it was given and park on a one-shot; answer() then resumes the oldest one and
// waits for the store to report the job finished. Tests therefore have to answer jobs in the order
// they were scheduled. Saves run behind the store, so a test flushes the shared file object's
// queue before it looks at the disk.
class ConversationSummaryStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::optional<AtRestKey> m_key;
    std::unique_ptr<ManualClock> m_clock;
    std::shared_ptr<ConversationSummaryFile> m_file;
    std::unique_ptr<ConversationSummaryStore> m_store;
    /// The answers the summarizer is waiting for, oldest first.
    QList<OneShot<std::optional<QString>>> m_answers;
    // The base summary passed to each summarizer call, in call order; nullopt for a job without a
    // checkpoint to extend.
    QList<std::optional<QString>> m_bases;

    QString path() const { return m_dir->filePath(u"conversation-summaries.enc"_s); }

    std::shared_ptr<ConversationSummaryFile> makeFile()
    {
        // Both closures hold their own copy of the key, so they do not depend on m_key, which
        // init() replaces for the next test.
        const AtRestKey key = *m_key;
        return std::make_shared<ConversationSummaryFile>(
            path(), [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
            [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); });
    }

    void makeStore()
    {
        m_file = makeFile();
        // The base is recorded and the one-shot queued before the wait, so a test can inspect the
        // call while the job is still running. The list holds a copy of the handle, and resuming
        // that copy wakes the wait here.
        auto summarize = [this](std::optional<QString> base, QList<Turn>) -> QCoro::Task<std::optional<QString>> {
            m_bases.append(base);
            OneShot<std::optional<QString>> shot;
            m_answers.append(shot);
            co_return co_await shot.wait();
        };
        m_store = std::make_unique<ConversationSummaryStore>(m_file, summarize, *m_clock);
        // A quick worker may have read the file before the constructor returned.
        if (m_store->isLoaded())
            return;
        QSignalSpy loaded(m_store.get(), &ConversationSummaryStore::loaded);
        // Until the file has been read no job may start, whatever the id, since the store does not
        // yet know which checkpoints exist.
        QVERIFY(!m_store->canStartJob(u"any"_s));
        QVERIFY(loaded.wait(5000));
    }

    // Completes the oldest waiting job with the given text, nullopt meaning that the summarizer
    // failed. The id is not used to pick the job, only to check that the one finishing is the one
    // the test meant.
    void answer(const QString &id, std::optional<QString> text)
    {
        // The spy has to exist before the resume, or a job that finishes at once would go unseen
        // and the wait would time out.
        QSignalSpy finished(m_store.get(), &ConversationSummaryStore::jobFinished);
        m_answers.takeFirst().resume(std::move(text));
        QVERIFY(finished.wait(5000));
        QCOMPARE(finished.first().first().toString(), id);
    }

    // Reads the disk through a separate file object, so the result owes nothing to what the store
    // holds in memory. A load without a result becomes an empty map, which makes it look the same
    // as a file without entries.
    ConversationSummaryFile::Map fileContents()
    {
        ConversationSummaryFile reader(
            path(), nullptr, [this](QByteArrayView t) { return AtRestEnvelope::openUtf8(t, *m_key); });
        return run(reader.load()).value_or(ConversationSummaryFile::Map());
    }

    /// Waits until the file's writer has handled everything queued so far.
    void flushSaves() { run(m_file->save({}, 0)); }

    // Builds a job over one fixed turn and a fixed hash; only the base and the covered count
    // differ between tests.
    static Job jobOver(std::optional<Checkpoint> base, qint64 count)
    {
        return Job { std::move(base), { { u"user"_s, u"hi"_s } }, count, QString(64, u'a') };
    }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_key = randomKey();
        m_clock = std::make_unique<ManualClock>();
        m_answers.clear();
        m_bases.clear();
        // Comes last because the store is built from the directory, key and clock created above.
        makeStore();
    }
    void cleanup()
    {
        m_answers.clear();
        // The store goes before the next init() replaces the clock it was built with.
        m_store.reset();
    }

    void backoff_data()
    {
        QTest::addColumn<qint64>("attempts");
        QTest::addColumn<qint64>("seconds");
        // The delay is 30 seconds doubled for each further attempt and capped at 1800: the sixth
        // gives 30 * 32 = 960, while the seventh would give 1920. Attempts 40 and 100 check that
        // the doubling does not overflow on a long run of failures.
        const qint64 steps[][2] = { { 1, 30 }, { 2, 60 }, { 3, 120 }, { 4, 240 }, { 5, 480 }, { 6, 960 }, { 7, 1800 },
            { 8, 1800 }, { 40, 1800 }, { 100, 1800 } };
        for (const auto &step : steps)
            QTest::addRow("%lld", step[0]) << step[0] << step[1];
    }
    void backoff()
    {
        QFETCH(qint64, attempts);
        QFETCH(qint64, seconds);
        QCOMPARE(ConversationSummaryStore::backoffSeconds(attempts), seconds);
    }

    void failuresBlockUntilRetryAfterAndSuccessClears()
    {
        const QString id = u"c"_s;
        m_store->schedule(jobOver(std::nullopt, 1), id);
        QVERIFY(!m_store->canStartJob(id));
        answer(id, std::nullopt);
        QVERIFY(!m_store->canStartJob(id));
        // One failure blocks for 30 seconds, and the limit itself is already free: blocked at 29,
        // open at 30.
        m_clock->setWallNow(m_clock->wallNow().addSecs(29));
        QVERIFY(!m_store->canStartJob(id));
        m_clock->setWallNow(m_clock->wallNow().addSecs(1));
        QVERIFY(m_store->canStartJob(id));

        m_store->schedule(jobOver(std::nullopt, 1), id);
        answer(id, std::nullopt);
        // The second failure in a row doubles the wait to 60 seconds, so the count survived the
        // retry.
        m_clock->setWallNow(m_clock->wallNow().addSecs(59));
        QVERIFY(!m_store->canStartJob(id));
        m_clock->setWallNow(m_clock->wallNow().addSecs(1));
        m_store->schedule(jobOver(std::nullopt, 1), id);
        answer(id, u"Summary."_s);
        // Success drops the block at once; the clock has not moved since the job was scheduled.
        QVERIFY(m_store->canStartJob(id));
        QCOMPARE(m_store->checkpoint(id)->summary, u"Summary."_s);
        QCOMPARE(m_store->checkpoint(id)->updatedAt, m_clock->wallNow().toUTC());
    }

    void resultsStoredOnlyOverTheScheduledCheckpoint()
    {
        // Extends the stored checkpoint.
        m_store->schedule(jobOver(std::nullopt, 1), u"a"_s);
        answer(u"a"_s, u"one"_s);
        const Checkpoint first = *m_store->checkpoint(u"a"_s);
        // The base matches what is stored, so its summary reaches the summarizer and the result
        // replaces it.
        m_store->schedule(jobOver(first, 2), u"a"_s);
        QCOMPARE(m_bases.last(), u"one"_s);
        answer(u"a"_s, u"two"_s);
        QCOMPARE(m_store->checkpoint(u"a"_s)->summary, u"two"_s);
        QCOMPARE(m_store->checkpoint(u"a"_s)->coveredCount, 2);

        // Removed while it ran: nothing comes back, whether or not it had a base.
        m_store->schedule(jobOver(m_store->checkpoint(u"a"_s), 3), u"a"_s);
        m_store->remove(u"a"_s);
        // The job still reports that it finished; only its text is dropped.
        answer(u"a"_s, u"late"_s);
        QCOMPARE(m_store->checkpoint(u"a"_s), std::nullopt);
        // This job has no base and removeAll() leaves no checkpoint, so the two agree. Comparing
        // them alone would let the late text in; the removal itself has to count.
        m_store->schedule(jobOver(std::nullopt, 1), u"b"_s);
        m_store->removeAll();
        answer(u"b"_s, u"late"_s);
        QCOMPARE(m_store->checkpoints().size(), 0);

        // A stored checkpoint the plan could not use (job without a base) is replaced.
        m_store->schedule(jobOver(std::nullopt, 1), u"c"_s);
        answer(u"c"_s, u"stale"_s);
        m_store->schedule(jobOver(std::nullopt, 1), u"c"_s);
        answer(u"c"_s, u"fresh"_s);
        QCOMPARE(m_store->checkpoint(u"c"_s)->summary, u"fresh"_s);
        // The flush is a save of an empty map numbered 0. The entry is still on disk afterwards
        // because a lower number does not replace a newer save.
        flushSaves();
        QCOMPARE(fileContents().value(u"c"_s).summary, u"fresh"_s);
    }

    void prunesToTheNewest200()
    {
        for (int i = 0; i < 201; ++i) {
            // Gives every checkpoint its own update time, so c0 is clearly the oldest of the 201
            // and the one to be dropped.
            m_clock->setWallNow(m_clock->wallNow().addSecs(1));
            const QString id = u"c%1"_s.arg(i);
            m_store->schedule(jobOver(std::nullopt, 1), id);
            answer(id, u"s"_s);
        }
        QCOMPARE(m_store->checkpoints().size(), 200);
        QVERIFY(!m_store->checkpoint(u"c0"_s));
        QVERIFY(m_store->checkpoint(u"c200"_s));
    }

    void fileLifecycle()
    {
        // Removing an unknown id must not create a file.
        m_store->remove(u"nothing"_s);
        flushSaves();
        QVERIFY(!QFile::exists(path()));

        m_store->schedule(jobOver(std::nullopt, 1), u"a"_s);
        answer(u"a"_s, u"kept"_s);
        flushSaves();
        QFile file(path());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("enc1:"));
        file.close();

        // A new store reads it back.
        m_store.reset();
        // Builds a new file object on the same path and key, so the checkpoint can only come from
        // the disk.
        makeStore();
        QCOMPARE(m_store->checkpoint(u"a"_s)->summary, u"kept"_s);

        // Emptying the store deletes the file instead of leaving a sealed empty map behind.
        m_store->removeAll();
        flushSaves();
        QVERIFY(!QFile::exists(path()));
    }

    void savesHandledOutOfOrderKeepTheNewest()
    {
        ConversationSummaryFile file = ConversationSummaryFile(
            path(), [this](QByteArrayView t) { return AtRestEnvelope::sealUtf8(t, *m_key); },
            [this](QByteArrayView t) { return AtRestEnvelope::openUtf8(t, *m_key); });
        const Checkpoint newer { u"five"_s, 1, QString(64, u'b'), m_clock->wallNow() };
        const Checkpoint older { u"four"_s, 1, QString(64, u'b'), m_clock->wallNow() };
        // The second argument orders the saves: number 4 arrives after number 5 and is ignored,
        // although both checkpoints carry the same time.
        run(file.save({ { u"x"_s, newer } }, 5));
        run(file.save({ { u"x"_s, older } }, 4));
        QCOMPARE(fileContents().value(u"x"_s).summary, u"five"_s);
    }

    void filesThatDoNotOpen_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("entries");
        QTest::newRow("plain JSON is read")
            << QByteArray(R"({"x":{"summary":"s","coveredCount":2,"coveredHash":"h","updatedAt":10.5}})") << 1;
        QTest::newRow("invalid JSON") << QByteArray("{") << 0;
        QTest::newRow("one bad checkpoint")
            << QByteArray(R"({"x":{"summary":"s","coveredCount":2,"coveredHash":"h"}})") << 0;
        // Only a marker: the test body replaces it with an envelope sealed under a fresh random
        // key.
        QTest::newRow("other key") << QByteArray("other") << 0;
    }
    void filesThatDoNotOpen()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, entries);
        if (contents == "other")
            contents = AtRestEnvelope::seal(u"{}"_s, randomKey())->toUtf8();
        QFile file(path());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
        file.close();
        // This load is also what moves an unreadable file aside, so the directory can only be
        // listed after it.
        QCOMPARE(fileContents().size(), entries);
        // What does not open is set aside, not left for the next save to overwrite.
        const QStringList aside
            = QDir(m_dir->path()).entryList({ u"conversation-summaries.enc.unreadable-*"_s }, QDir::Files, QDir::Name);
        // A file that yields no entries leaves exactly one renamed copy; a readable one stays
        // where it is.
        QCOMPARE(aside.size(), entries == 0 ? 1 : 0);
    }
};

// No GUI is needed, but the signal spies wait in the event loop of the core application this
// creates.
QTEST_GUILESS_MAIN(ConversationSummaryStoreTest)
#include "conversationsummarystoretest.moc"
