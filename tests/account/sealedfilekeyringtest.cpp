// Sealed files while the keyring is locked: nothing is set aside, overwritten or lost across
// launches, and everything is read once the keyring unlocks.
#include "composer/ClipboardTestSupport.h"
#include "platform/PrivateKeyring.h"

#include "account/AtRestEnvelope.h"
#include "account/KeychainStore.h"
#include "account/SealedFile.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "conversation/ConversationStore.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/SQLiteConversationDatabase.h"
#include "conversation/SpotlightViewModel.h"
#include "platform/cloud/CloudDatabase.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;
using KeyringTesting::PrivateKeyring;

namespace SealedFileKeyringTesting {

// Runs the clipboard history, the summary store, the conversation store and a bare SealedFile
// while their key is out of reach, then again once it is back. The tests with a keyring lock and
// unlock a private one, and each Launch brings a new AtRestKeyring, so launches of one test share
// only the temporary folder and the keyring item. The bytes on disk are compared before and after
// through bytesOf, which returns an empty array for a file that can't be opened. cleanup unlocks
// the keyring again, because the next test expects to start that way.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Matches the file's own name followed by .unreadable and anything after it, in the same folder.
// The tests expect an empty list: a locked keyring must not be mistaken for a damaged file.
QStringList asideCopiesOf(const QString &path)
{
    const QFileInfo info(path);
    return info.dir().entryList({ info.fileName() + u".unreadable*"_s }, QDir::Files, QDir::Name);
}

/// The files of one launch: a fresh keyring object stands for a new process.
struct Launch {
    // Launches given the same item name reach the same key through the keyring, though each has
    // its own AtRestKeyring object.
    explicit Launch(const QString &itemName)
        : keyring(std::make_shared<AtRestKeyring>(itemName))
    {
    }

    // The closures share ownership of the keyring object, so the file stays usable after its
    // Launch is gone. The last one tells the file whether the key can be had at the moment; it
    // asks again on every call, which is how an unlock in mid-run is noticed.
    std::shared_ptr<ClipboardHistoryFile> clipboardFile(const QString &path) const
    {
        auto ring = keyring;
        return std::make_shared<ClipboardHistoryFile>(
            path, [ring](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, *ring); },
            [ring](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, *ring); },
            [ring] { return ring->key().has_value(); });
    }

    std::shared_ptr<ConversationSummaryFile> summaryFile(const QString &path) const
    {
        // A local copy lets the closures capture the pointer itself; naming the member would
        // capture `this` and tie the file to the Launch's lifetime.
        auto ring = keyring;
        return std::make_shared<ConversationSummaryFile>(
            path, [ring](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, *ring); },
            [ring](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, *ring); },
            [ring] { return ring->key().has_value(); });
    }

    std::shared_ptr<AtRestKeyring> keyring;
};

QStringList textsOf(const ClipboardHistory &history)
{
    QStringList texts;
    for (const ClipboardEntry &entry : history.entries())
        texts << entry.text;
    return texts;
}

} // namespace SealedFileKeyringTesting

using namespace SealedFileKeyringTesting;

class SealedFileKeyringTest : public QObject {
    Q_OBJECT

    PrivateKeyring m_keyring;
    std::unique_ptr<QTemporaryDir> m_dir;

    // Named after the running test, for example sealed-summariesWaitForTheKey-key, so no test
    // finds another's key. It gives the right name only while a test or its cleanup runs.
    QString itemName() const { return u"sealed-"_s + QString::fromLatin1(QTest::currentTestFunction()) + u"-key"_s; }

private Q_SLOTS:
    void initTestCase()
    {
        // start reports success with an empty string. The process is pointed at the private
        // keyring before any test builds a Launch.
        const QString failure = m_keyring.start(PrivateKeyring::Mode::keyring);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_keyring.useForThisProcess();
    }

    void init() { m_dir = std::make_unique<QTemporaryDir>(); }

    void cleanup()
    {
        // A test that fails halfway can leave the collection locked, so it is unlocked before the
        // test's key is deleted.
        if (m_keyring.isLocked(m_keyring.defaultCollection()))
            QVERIFY(m_keyring.unlockDefaultCollection());
        KeychainStore::deleteItem(itemName());
    }

    // Goes through five launches on one file: one unlocked that saves two entries, two locked, one
    // unlocked while running, and one that reads the result back.
    void clipboardHistoryOutlivesLockedLaunches()
    {
        const QString path = m_dir->filePath(u"clipboard-history.enc"_s);
        {
            const Launch unlocked(itemName());
            HistoryFixture f(unlocked.clipboardFile(path));
            f.history->start();
            QCoro::waitFor(f.history->idle());
            QVERIFY(f.history->isLoaded());
            f.copy(u"first"_s);
            f.copy(u"second"_s);
            QCoro::waitFor(f.history->idle());
        }
        const QByteArray sealed = bytesOf(path);
        // The prefix shows the file was written and sealed. Without this check, an empty read here
        // could match an empty read later and prove nothing.
        QVERIFY(sealed.startsWith("enc1:"));

        QVERIFY(m_keyring.lockDefaultCollection());
        // Two launches with the keyring locked, each copying and saving: the file stays as it is.
        for (const QString &text : { u"while locked"_s, u"locked again"_s }) {
            const Launch locked(itemName());
            HistoryFixture f(locked.clipboardFile(path));
            f.history->start();
            QCoro::waitFor(f.history->idle());
            QVERIFY(!f.history->isLoaded());
            f.copy(text);
            QCoro::waitFor(f.history->idle());
            // Each locked launch shows just its own copy: the second round has "locked again" but
            // not "while locked", which was held in memory only.
            QCOMPARE(textsOf(*f.history), QStringList { text });
            QCOMPARE(bytesOf(path), sealed);
            QCOMPARE(asideCopiesOf(path), QStringList());
        }

        // A third launch unlocks while running: the file is read then, merged under what was
        // copied meanwhile, and saved.
        {
            const Launch later(itemName());
            HistoryFixture f(later.clipboardFile(path));
            f.history->start();
            QCoro::waitFor(f.history->idle());
            f.copy(u"before unlock"_s);
            QCoro::waitFor(f.history->idle());
            QVERIFY(!f.history->isLoaded());
            QSignalSpy loaded(f.history.get(), &ClipboardHistory::loaded);
            QVERIFY(m_keyring.unlockDefaultCollection());
            QVERIFY(loaded.wait(20'000));
            QCoro::waitFor(f.history->idle());
            QCOMPARE(textsOf(*f.history), (QStringList { u"before unlock"_s, u"second"_s, u"first"_s }));
        }
        // A new launch has nothing in memory, so the same three entries in the same order show
        // that the merged list reached the disk.
        const Launch next(itemName());
        HistoryFixture f(next.clipboardFile(path));
        f.history->start();
        QCoro::waitFor(f.history->idle());
        QCOMPARE(textsOf(*f.history), (QStringList { u"before unlock"_s, u"second"_s, u"first"_s }));
        QCOMPARE(asideCopiesOf(path), QStringList());
    }

    void summariesWaitForTheKey()
    {
        const QString path = m_dir->filePath(u"conversation-summaries.enc"_s);
        const ConversationSummaryLogic::Checkpoint kept { u"kept"_s, 2, QString(64, u'a'),
            QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC) };
        {
            const Launch unlocked(itemName());
            QCOMPARE(QCoro::waitFor(unlocked.summaryFile(path)->save({ { u"a"_s, kept } }, 1)),
                SealedFile::SaveResult::saved);
        }
        const QByteArray sealed = bytesOf(path);
        QVERIFY(m_keyring.lockDefaultCollection());

        ManualClock clock;
        const Launch locked(itemName());
        // Never yields a summary, so a checkpoint found in the store can only have come from the
        // file.
        auto summarize
            = [](std::optional<QString>, QList<ConversationSummaryLogic::Turn>) -> QCoro::Task<std::optional<QString>> {
            co_return std::nullopt;
        };
        const std::shared_ptr<ConversationSummaryFile> file = locked.summaryFile(path);
        // The store begins loading without a start call. It shares the file object with settle,
        // whose wait works only if both use the same queue.
        ConversationSummaryStore store(file, summarize, clock);
        QSignalSpy loaded(&store, &ConversationSummaryStore::loaded);
        // A save of generation 0 is never written: waiting for it waits for the worker's queue.
        const auto settle = [&file] {
            QCoro::waitFor(file->save({}, 0));
            // Delivers what the worker has queued for this thread; until then the store could
            // still look unloaded merely because its result had not arrived.
            QCoreApplication::processEvents();
        };
        settle();
        QVERIFY(!store.isLoaded());
        // A removal before the file could be read writes nothing yet.
        store.remove(u"gone"_s);
        settle();
        QCOMPARE(bytesOf(path), sealed);
        QCOMPARE(loaded.size(), 0);

        QVERIFY(m_keyring.unlockDefaultCollection());
        QVERIFY(loaded.wait(20'000));
        // The removal of "gone" made while locked must not cost the file its other entry: "a"
        // comes back equal to what was saved.
        QCOMPARE(store.checkpoint(u"a"_s), std::optional(kept));
        QCOMPARE(asideCopiesOf(path), QStringList());
    }

    void conversationsWaitForTheKeyAndAreSavedOnUnlock()
    {
        const Launch locked(itemName());
        // Made while unlocked, as at an earlier launch.
        QVERIFY(locked.keyring->key().has_value());
        // A second keyring object, which has not fetched the key yet, so after the lock it can't
        // answer from memory as the first one might.
        const Launch launch(itemName());
        auto ring = launch.keyring;
        SQLiteConversationDatabase database(m_dir->filePath(u"conversations.sqlite3"_s),
            SQLiteConversationDatabase::Sealer {
                [ring](const QString &text) { return AtRestEnvelope::seal(text, *ring); },
                [ring](const QString &text) { return AtRestEnvelope::open(text, *ring); },
                [ring] { return ring->key().has_value(); } });
        Settings settings(m_dir->filePath(u"settings.json"_s));
        ManualClock clock;
        // The store is handed plain pointers to the database, the settings and the clock. They are
        // declared before it and so are destroyed after it.
        ConversationStore store(ConversationStore::Services {
            &database,
            []() -> CloudDatabase & { return CloudDatabase::shared(); },
            [] { return false; },
            &settings,
            &clock,
            [](const QString &) {},
            [] {},
            [](const QString &) {},
        });
        QVERIFY(m_keyring.lockDefaultCollection());
        const QList<AnthropicClient::Message> messages { AnthropicClient::Message::plain(u"user"_s, u"Plan it"_s),
            AnthropicClient::Message::plain(u"assistant"_s, u"Done."_s) };
        QCOMPARE(QCoro::waitFor(store.save(messages, AIModel::claudeSonnet, std::nullopt, u"c1"_s)),
            ConversationSaveOutcome::waitingForKey);
        QCOMPARE(store.unsavedSessions().size(), 1);
        QCOMPARE(SpotlightViewModel::conversationSaveErrorText(ConversationSaveOutcome::waitingForKey),
            u"Unlock your keyring to save this conversation."_s);

        QVERIFY(m_keyring.unlockDefaultCollection());
        // No second save is called: the store itself has to notice the unlock and write what it
        // kept in unsavedSessions.
        QTRY_VERIFY_WITH_TIMEOUT(store.unsavedSessions().isEmpty(), 20'000);
        const QList<ChatSession> saved = QCoro::waitFor(database.recentSessions(10));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().id, u"c1"_s);
    }

    void noKeyLeavesTheFileAndRefusesSaves()
    {
        // The file-level contract, with a key that is simply not there yet.
        const QString path = m_dir->filePath(u"plain.enc"_s);
        const AtRestKey key = *AtRestKey::fromBytes(QByteArray(AtRestKey::size, '\x07'));
        const QByteArray stored = AtRestEnvelope::seal(u"stored"_s, key)->toUtf8();
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(stored);
        file.close();

        // Atomic because the file may ask for the key from its worker thread while the test
        // changes the flag.
        std::atomic<bool> keyThere = false;
        SealedFile sealedFile(
            path, [&](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, key); },
            [&](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, key); }, u"SealedFileKeyringTest"_s,
            { &lcClipboard(), "test file", "test file" }, [&keyThere] { return keyThere.load(); });
        QByteArray decoded;
        const auto decode = [&](const QByteArray &text) {
            decoded = text;
            return true;
        };
        const auto encode = [] { return std::optional(QByteArray("new")); };
        QCOMPARE(QCoro::waitFor(sealedFile.load(decode)), SealedFile::LoadResult::waitingForKey);
        QCOMPARE(QCoro::waitFor(sealedFile.save(encode, 1)), SealedFile::SaveResult::waitingForKey);
        // Even with the key back, nothing is written over a file that was never read.
        keyThere = true;
        // The refusal now rests on the missing load, not on the key. Once the load below succeeds,
        // the same save with the same number 2 goes through, so a refused save does not use up its
        // number.
        QCOMPARE(QCoro::waitFor(sealedFile.save(encode, 2)), SealedFile::SaveResult::waitingForKey);
        QCOMPARE(bytesOf(path), stored);
        QCOMPARE(QCoro::waitFor(sealedFile.load(decode)), SealedFile::LoadResult::loaded);
        QCOMPARE(decoded, QByteArray("stored"));
        QCOMPARE(QCoro::waitFor(sealedFile.save(encode, 2)), SealedFile::SaveResult::saved);
        QCOMPARE(*AtRestEnvelope::open(QString::fromUtf8(bytesOf(path)), key), u"new"_s);
    }
};

QTEST_GUILESS_MAIN(SealedFileKeyringTest)
#include "sealedfilekeyringtest.moc"
