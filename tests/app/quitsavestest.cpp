// The application's end with saves still queued in three stores (the action ledger, the
// conversation summaries and a large conversation in the conversation database), on real sealed
// files: a SIGTERM quits the event loop as the menu's Quit does, and by the time the loop has
// returned every save is on disk.
// test-timeout: 180
#include "app/AppShutdown.h"

#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "conversation/ledger/ActionLedger.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "base/async/PendingSaves.h"
#include "base/settings/Settings.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/SQLiteConversationDatabase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <QCoroTask>

#include <openssl/rand.h>

#include <csignal>

using namespace Qt::StringLiterals;

namespace {

// The buffer can start uninitialized because RAND_bytes writes over it; its length is
// AtRestKey::size, the size a key is made from.
AtRestKey quitTestKey()
{
    QByteArray bytes(AtRestKey::size, Qt::Uninitialized);
    RAND_bytes(reinterpret_cast<unsigned char *>(bytes.data()), AtRestKey::size);
    return *AtRestKey::fromBytes(bytes);
}

// Runs the event loop until the task ends and hands its result back as an Outcome, so that a read
// can be checked with has_value().
template <typename T> Outcome<T> settled(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

} // namespace

class QuitSavesTest : public QObject {
    Q_OBJECT

    AtRestKey m_key = quitTestKey();
    // Nothing here moves this clock, so the record, the checkpoint and the session all carry 09:00
    // UTC on 1 March 2026.
    ManualClock m_clock { {}, QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC) };

    // Each call makes a new file object over the path. The closures hold their own copy of the
    // key, so a second call with the same path can open what the first one sealed.
    std::shared_ptr<SealedFile> ledgerFile(const QString &path) const
    {
        const AtRestKey key = m_key;
        return ActionLedger::sealedFile(
            path, [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
            [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); });
    }

    std::shared_ptr<ConversationSummaryFile> summaryFile(const QString &path) const
    {
        const AtRestKey key = m_key;
        return std::make_shared<ConversationSummaryFile>(
            path, [key](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
            [key](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); });
    }

    QTemporaryDir m_settingsDir;

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_settingsDir.filePath(u"pravel.json"_s));
    }

    // Queues a save in each store without awaiting it, ends the event loop by a signal, then reads
    // back through new store objects, so that what is compared comes from disk and not from
    // memory.
    void aQuitSignalFinishesTheQueuedSavesOfEveryStore()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString ledgerPath = dir.filePath(u"action-ledger.enc"_s);
        const QString summariesPath = dir.filePath(u"conversation-summaries.enc"_s);
        const QString databasePath = dir.filePath(u"conversations.sqlite3"_s);

        // Has to exist before the signal is raised: SIGTERM's default action would end the
        // process, and the test with it.
        auto shutdown = std::make_unique<AppShutdown>(*QCoreApplication::instance());

        // The ledger's first change waits for its read, then saves.
        ActionLedger ledger(ledgerFile(ledgerPath), m_clock);
        const ActionRecord record = ActionRecord::make(ActionRecord::Service::slack, u"Slack message"_s, QString(),
            ActionRecord::State::completed, m_clock.wallNow());
        ledger.add(record);

        std::shared_ptr<ConversationSummaryFile> summaries = summaryFile(summariesPath);
        ConversationSummaryFile::Map map;
        ConversationSummaryLogic::Checkpoint checkpoint;
        checkpoint.summary = u"What was said."_s;
        checkpoint.coveredCount = 4;
        checkpoint.coveredHash = u"hash"_s;
        checkpoint.updatedAt = m_clock.wallNow();
        map.insert(u"c1"_s, checkpoint);
        // Kept but not awaited: waiting here would run the event loop and could finish the save
        // before the quit.
        auto summarySave = summaries->save(map, 1);

        // Some 8 MB of conversation: sealing and writing it takes a while.
        auto database
            = std::make_unique<SQLiteConversationDatabase>(databasePath, SQLiteConversationDatabase::Sealer::withKey(m_key));
        ChatSession session;
        session.id = u"big"_s;
        session.title = u"A long one"_s;
        session.modelID = u"claude-sonnet-4-6"_s;
        session.startedAt = m_clock.wallNow();
        // 80 messages of 100,000 characters, the user's at even i and the assistant's at odd i.
        // The last one, i = 79, is the assistant's and repeats the letter b, since 79 % 26 = 1.
        for (int i = 0; i < 80; ++i)
            session.messages.append(StoredMessage { i % 2 ? u"assistant"_s : u"user"_s,
                QString(100'000, QChar(u'a' + i % 26)), std::nullopt });
        session.messageCount = session.messages.size();
        auto databaseSave = database->save(session);

        // With no save under way the quit would have nothing to finish, and the checks below would
        // prove nothing about it.
        QVERIFY(PendingSaves::underWay() > 0);
        // Fires only once exec() is running; a quit asked for before the loop starts would have no
        // effect on it.
        QTimer::singleShot(0, [] { std::raise(SIGTERM); });
        QCoreApplication::exec();

        // The loop has returned: nothing more runs before the process would end.
        QCOMPARE(PendingSaves::underWay(), 0);
        QVERIFY(QFileInfo::exists(ledgerPath));
        QVERIFY(QFileInfo::exists(summariesPath));
        shutdown.reset();

        ActionLedger reread(ledgerFile(ledgerPath), m_clock);
        (void)settled(reread.load());
        QCOMPARE(reread.records().size(), 1);
        QCOMPARE(reread.records().first().id, record.id);
        const Outcome<std::optional<ConversationSummaryFile::Map>> stored = settled(summaryFile(summariesPath)->load());
        // Two layers: the read itself may fail, or it may succeed and find no stored map.
        QVERIFY(stored.has_value() && stored->has_value());
        QCOMPARE((*stored)->value(u"c1"_s).summary, u"What was said."_s);
        // The first database object goes before the file is opened again, so the session has to
        // come from the file.
        database.reset();
        SQLiteConversationDatabase reopened(databasePath, SQLiteConversationDatabase::Sealer::withKey(m_key));
        const Outcome<std::optional<ChatSession>> back = settled(reopened.sessionWithID(u"big"_s));
        QVERIFY(back.has_value() && back->has_value());
        QCOMPARE((*back)->messages.size(), session.messages.size());
        // Together with the count, the last message shows that the long write reached its end.
        QCOMPARE((*back)->messages.last().content, session.messages.last().content);
    }
};

QTEST_GUILESS_MAIN(QuitSavesTest)
#include "quitsavestest.moc"
