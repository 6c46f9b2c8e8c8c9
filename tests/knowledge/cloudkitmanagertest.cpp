// test-lock: memory-files
#include "knowledge/memory/CloudKitManager.h"
#include "knowledge/SealedMemoryFile.h"

#include "account/AtRestEnvelope.h"
#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "platform/cloud/FolderCloudDatabase.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest>

#include <QCoroSignal>

using namespace Qt::StringLiterals;
using MemoryRecordLogic::Record;

namespace {

// Checks the memory store against a folder that plays the cloud, through a wrapper database that
// can fail deletes and later query pages or hold back fetches. Most tests call useCloud(), build a
// CloudKitManager, run its coroutines to the end, then compare three places: the manager's cache,
// the sealed local files and the records in the folder. A new manager over the same files stands
// for a restart. Log lines collect in this list, since some outcomes show up there, and init()
// empties it with the files, settings and shared databases.
QStringList capturedCloudLines;

// Once installed, this replaces the handler that was there, so messages from other categories are
// dropped and not printed. The category can be null, and comparing through QByteArray compares the
// text and not the pointers.
void captureCloudLines(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    if (context.category && QByteArray(context.category) == "tamsorvell.pravel.Cloud")
        capturedCloudLines.append(message);
}

/// The folder database, with calls that fail or wait on request.
class ScriptedDatabase final : public QObject, public CloudDatabase {
    Q_OBJECT

public:
    explicit ScriptedDatabase(const QString &root)
        : inner(root, u"_user_1"_s)
    {
    }

    // Public so that tests can seed and read records directly, past the failures and holds below.
    FolderCloudDatabase inner;
    // Lets the first page of a query arrive and fails the following one, which is how a load
    // breaks off halfway.
    bool failQueryMore = false;
    bool failDelete = false;
    // The number of coming fetches that wait for release(). With 1, the first fetch waits and the
    // next one goes straight through.
    int holdFetches = 0;
    QStringList deleted;

    // Resumes the fetches that are waiting at this moment. A fetch that begins to wait later does
    // not see this signal and needs another call.
    void release() { Q_EMIT released(); }

    QCoro::Task<CloudAccountStatus> accountStatus() override { return inner.accountStatus(); }
    QCoro::Task<std::optional<QString>> userRecordName() override { return inner.userRecordName(); }
    QCoro::Task<QList<CloudRecordResult>> saveRecords(QList<CloudRecord> records) override
    {
        return inner.saveRecords(std::move(records));
    }
    QCoro::Task<CloudRecord> fetchRecord(QString name) override
    {
        if (holdFetches > 0) {
            // Counted down before the wait, so that a second fetch arriving meanwhile is not held
            // as well.
            --holdFetches;
            co_await qCoro(this, &ScriptedDatabase::released);
        }
        co_return co_await inner.fetchRecord(name);
    }
    QCoro::Task<void> deleteRecord(QString name) override
    {
        // Throws before the inner database is touched, so the record stays in the folder, as after
        // a lost connection.
        if (failDelete)
            throw CloudError(CloudError::Code::networkUnavailable);
        deleted.append(name);
        co_await inner.deleteRecord(name);
    }
    QCoro::Task<CloudQueryPage> query(CloudQuery query, int limit) override { return inner.query(query, limit); }
    // This is not a coroutine, so the error leaves the call itself, whereas the one in
    // deleteRecord() appears when its task is awaited.
    QCoro::Task<CloudQueryPage> queryMore(CloudQueryCursor cursor, int limit) override
    {
        if (failQueryMore)
            throw CloudError(CloudError::Code::networkUnavailable);
        return inner.queryMore(cursor, limit);
    }

Q_SIGNALS:
    void released();
};

// The record's text is a parameter because the store keeps a record together with the memory text
// it describes; callers pass the same text to both.
Record recordFor(const QString &key, const QString &summary)
{
    Record record;
    record.key = key;
    record.subject = u"User"_s;
    record.predicate = MemoryRecordLogic::Predicate::uses;
    record.object = u"Vim"_s;
    record.title = u"Uses Vim"_s;
    record.summary = summary;
    record.category = u"preference"_s;
    record.evidence = { { u"c"_s, 0, u"I use Vim every day"_s } };
    // Both times are exact in binary, so a record that went through JSON still compares equal to
    // this one.
    record.createdAt = MemoryTime { 1.25 };
    record.updatedAt = MemoryTime { 2.5 };
    record.extractor = u"test"_s;
    return record;
}

// Builds a record as the store would have saved it: key k000 gets the name mem-_user_1-k000. The
// name has to match the store's own scheme, or a seeded memory and a saved one would be two
// records.
CloudRecord userMemory(const QString &key, const QString &value, std::optional<QDateTime> updated)
{
    CloudRecord record { u"UserMemory"_s, u"mem-_user_1-"_s + key, {} };
    record.set(u"key"_s, CloudValue(key));
    record.set(u"value"_s, CloudValue(value));
    if (updated)
        record.set(u"updated_at"_s, CloudValue(*updated));
    return record;
}

// Turns an exception, such as the one for a missing record, into nullopt, so the test can fail
// with a listing of the folder. The database is taken by reference and has to outlive the task.
QCoro::Task<std::optional<CloudRecord>> fetchedOrNone(CloudDatabase &db, QString name)
{
    try {
        co_return co_await db.fetchRecord(name);
    } catch (...) {
        co_return std::nullopt;
    }
}

// Returns no bytes for a missing file, so comparisons fail without a separate check that the file
// exists.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// One temporary directory holds the settings file and the folders for the private and the public
// database. Tests start without a cloud and opt in through useCloud().
class CloudKitManagerTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::shared_ptr<ScriptedDatabase> m_db;
    CloudAccount m_account;

    // The database is installed before the account is refreshed against it, and managers are built
    // after this call. A failed check ends this helper but not the test that called it.
    void useCloud()
    {
        m_db = std::make_shared<ScriptedDatabase>(m_dir.filePath(u"cloud"_s));
        CloudDatabase::setShared(m_db);
        QCoro::waitFor(m_account.refresh(*m_db));
        QVERIFY(m_account.isAvailable());
    }

    // Gives an empty list when the folder does not exist, so it also works before anything was
    // saved.
    QStringList cloudNames() const { return QDir(m_dir.filePath(u"cloud"_s)).entryList(QDir::Files); }
    // Reads through the inner database, so a pending hold is neither used up nor waited for.
    CloudRecord cloudRecord(const QString &key) { return QCoro::waitFor(m_db->inner.fetchRecord(u"mem-_user_1-"_s + key)); }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        qInstallMessageHandler(captureCloudLines);
    }

    // The account is replaced as well as the files, because one refreshed by the previous test
    // would still count as available.
    void init()
    {
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        QDir(m_dir.filePath(u"cloud"_s)).removeRecursively();
        QDir(m_dir.filePath(u"public"_s)).removeRecursively();
        Settings::shared().clear();
        CloudDatabase::setShared(nullptr);
        CloudDatabase::setSharedPublic(nullptr);
        m_account = CloudAccount();
        capturedCloudLines.clear();
    }

    void filesAreSealedAndLegacyMoves()
    {
        CloudKitManager store(m_account);
        QVERIFY(store.currentMemories().isEmpty() && store.memoriesByRecency().isEmpty());

        // One value is a number, so the old map is refused as a whole and stays in the settings;
        // nothing is moved in part.
        Settings::shared().setStoredValue(u"localMemories"_s, QVariantMap { { u"a"_s, 1 }, { u"b"_s, u"B"_s } });
        QVERIFY(CloudKitManager::loadMemoriesFile().isEmpty());
        QVERIFY(Settings::shared().contains(u"localMemories"_s));
        Settings::shared().setStoredValue(u"localMemories"_s, QVariantMap { { u"a"_s, u"Likes tea"_s } });
        QCOMPARE(CloudKitManager::loadMemoriesFile(), (CloudKitManager::Memories { { u"a"_s, u"Likes tea"_s } }));
        // The old setting goes once its entries are in the sealed file, so they are not taken over
        // a second time.
        QVERIFY(!Settings::shared().contains(u"localMemories"_s));
        QVERIFY(fileBytes(CloudKitManager::memoriesFilePath()).startsWith("enc1:"));
        QCOMPARE(openedSealedFile(CloudKitManager::memoriesFilePath()).value(u"a"_s).toString(), u"Likes tea"_s);

        // A plain file from before sealing reads; the next write seals it.
        QFile plain(CloudKitManager::touchedFilePath());
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("{\"a\":1.5,\"b\":788918400.000123}");
        plain.close();
        QCOMPARE(CloudKitManager::loadTouchedFile().value(u"b"_s).seconds, 788918400.000123);
        // The key b has the later time but no memory, so it does not appear in the order.
        QCOMPARE(store.memoriesByRecency(), QStringList { u"a"_s });
        CloudKitManager::saveTouchedFile(CloudKitManager::loadTouchedFile());
        QVERIFY(fileBytes(CloudKitManager::touchedFilePath()).startsWith("enc1:"));
    }

    void unreadableFilesAreSetAsideBeforeAWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        // Cutting off the last six characters leaves a recognisable prefix with a damaged body.
        QTest::newRow("truncated envelope") << AtRestEnvelope::sealUtf8("{\"a\":\"x\"}")->chopped(6);
        // The envelope is well formed but was sealed with another key, so it cannot be opened with
        // the usual one.
        QTest::newRow("foreign key") << *AtRestEnvelope::sealUtf8("{\"a\":\"x\"}", *AtRestKey::fromBytes(QByteArray(32, 'k')));
        // This opens and parses, but b is a number. One wrong entry makes the whole file
        // unreadable, so that the next write does not silently drop it.
        QTest::newRow("one bad entry") << *AtRestEnvelope::sealUtf8("{\"a\":\"x\",\"b\":3}");
    }

    void unreadableFilesAreSetAsideBeforeAWrite()
    {
        QFETCH(QByteArray, content);
        QFile file(CloudKitManager::memoriesFilePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        file.close();
        CloudKitManager store(m_account);
        // An unreadable file looks like an empty store to the reader. The save that follows would
        // therefore overwrite it, had its bytes not been moved aside.
        QVERIFY(store.currentMemories().isEmpty());
        QCoro::waitFor(store.saveMemory(u"k"_s, u"Likes tea"_s, u"user"_s, {}, std::nullopt));
        const QStringList aside = QDir(AppPaths::dataDirectory()).entryList({ u"memories.dat.unreadable*"_s });
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(QDir(AppPaths::dataDirectory()).filePath(aside.first())), content);
        // The new file holds just the saved memory; nothing of the unreadable content is mixed in.
        QCOMPARE(CloudKitManager::loadMemoriesFile(), (CloudKitManager::Memories { { u"k"_s, u"Likes tea"_s } }));
        QDir(AppPaths::dataDirectory()).remove(aside.first());
    }

    // The account was never refreshed, so the save ends with the local files. The log has to say
    // so without giving away the key, which is why it shows loggedKey() instead.
    void savingWhileUnavailableStaysLocal()
    {
        CloudKitManager store(m_account);
        QCoro::waitFor(store.saveMemory(u"secret_plan"_s, u"Plans a surprise"_s, u"user"_s, { u"x"_s }, std::nullopt));
        QCOMPARE(store.currentMemories().value(u"secret_plan"_s), u"Plans a surprise"_s);
        QCOMPARE(CloudKitManager::loadLinksFile().value(u"secret_plan"_s), QStringList { u"x"_s });
        QCOMPARE(capturedCloudLines,
            QStringList { u"UserMemory NOT synced (cloud unavailable, status=0) — saved locally only: key="_s
                + CloudKitManager::loggedKey(u"secret_plan"_s) });
        QVERIFY(!capturedCloudLines.first().contains(u"secret"_s));

        useCloud();
        CloudKitManager next(m_account);
        QCOMPARE(QCoro::waitFor(next.loadMemories()).value(u"secret_plan"_s), u"Plans a surprise"_s);
        // A load once the cloud is available keeps the local memory but does not upload it.
        QVERIFY(cloudNames().isEmpty());
    }

    void saveCreatesThenOverwritesTheCloudRecord()
    {
        useCloud();
        CloudKitManager store(m_account);
        const Record record = recordFor(u"uses_vim"_s, u"Uses Vim"_s);
        // The links include the memory's own key, which is dropped, leaving b. That b has no
        // memory does not matter when saving.
        QCoro::waitFor(store.saveMemory(u"uses_vim"_s, u"Uses Vim"_s, u"extracted"_s, { u"b"_s, u"uses_vim"_s }, record));
        CloudRecord first = cloudRecord(u"uses_vim"_s);
        QCOMPARE(first.text(u"key"_s), u"uses_vim"_s);
        QCOMPARE(first.text(u"source"_s), u"extracted"_s);
        QCOMPARE(std::get<QStringList>(first.fields.value(u"links"_s)), QStringList { u"b"_s });
        QCOMPARE(MemoryRecordLogic::decodeRecord(first.text(u"record_json"_s)->toUtf8()), record);
        QVERIFY(first.date(u"updated_at"_s));
        QCOMPARE(store.currentRecords().value(u"uses_vim"_s), record);

        // Without a record and with another text: the stored record goes, locally and in the cloud.
        QCoro::waitFor(store.saveMemory(u"uses_vim"_s, u"Uses Vim and Emacs"_s, u"user"_s, {}, std::nullopt));
        const CloudRecord second = cloudRecord(u"uses_vim"_s);
        QCOMPARE(second.text(u"key"_s), u"uses_vim"_s);
        QCOMPARE(second.text(u"value"_s), u"Uses Vim and Emacs"_s);
        QCOMPARE(second.text(u"source"_s), u"user"_s);
        QVERIFY(!second.text(u"record_json"_s));
        // The second save passed no links, and the earlier ones remain. Only the record is
        // removed, because it described the old text.
        QCOMPARE(std::get<QStringList>(second.fields.value(u"links"_s)), QStringList { u"b"_s });
        QVERIFY(store.currentRecords().isEmpty());
        QCOMPARE(capturedCloudLines.last(), u"UserMemory saved to cloud (private DB): key="_s + CloudKitManager::loggedKey(u"uses_vim"_s));
    }

    void loadPagesAndMergeRules()
    {
        useCloud();
        QList<CloudRecord> batch;
        const QDateTime when = QDateTime::currentDateTimeUtc();
        // 201 numbered records, k000 to k200, plus the three special ones below make 204, more
        // than one page of 200.
        for (int i = 0; i < 201; ++i)
            batch.append(userMemory(u"k%1"_s.arg(i, 3, 10, QChar(u'0')), u"Fact %1"_s.arg(i), when));
        CloudRecord badLinks = userMemory(u"linked"_s, u"Linked fact"_s, when);
        // Of these three links one points to the memory itself and one to a key without a memory,
        // so only k000 survives. The workspace is no UUID and must not produce a placement.
        badLinks.set(u"links"_s, CloudValue(QStringList { u"linked"_s, u"k000"_s, u"gone"_s }));
        badLinks.set(u"workspace"_s, CloudValue(u"not-a-uuid"_s));
        batch.append(badLinks);
        CloudRecord noKey = userMemory(u"x"_s, u"x"_s, when);
        // A record without a key cannot be stored under anything and is skipped.
        noKey.fields.remove(u"key"_s);
        batch.append(noKey);
        CloudRecord oldOne = userMemory(u"local"_s, u"Cloud text"_s, when.addDays(-1));
        batch.append(oldOne);
        QCoro::waitFor(m_db->inner.saveRecords(batch));

        CloudKitManager::saveMemoriesFile({ { u"local"_s, u"Local text"_s } });
        // The local copy was touched a day after the cloud's, so the merge must keep "Local text".
        CloudKitManager::saveTouchedFile({ { u"local"_s, MemoryTime::fromDateTime(when) } });
        CloudKitManager::saveLinksFile({ { u"local"_s, { u"nowhere"_s } }, { u"gone"_s, { u"k001"_s } } });

        m_db->failQueryMore = true;
        CloudKitManager failing(m_account);
        const CloudKitManager::Memories partial = QCoro::waitFor(failing.loadMemories());
        // The first page (200 records, in the folder's order) merged into the file's one memory.
        QVERIFY(partial.size() >= 1 + 198 && partial.size() <= 1 + 200);
        QVERIFY(capturedCloudLines.last().startsWith(u"UserMemory query FAILED: "_s));
        QVERIFY(capturedCloudLines.last().endsWith(u" — using local cache (%1 keys)"_s.arg(partial.size())));
        // What arrived before the failure is usable in memory but is not written, so the file
        // still has its one entry.
        QCOMPARE(CloudKitManager::loadMemoriesFile().size(), 1);

        m_db->failQueryMore = false;
        CloudKitManager store(m_account);
        const CloudKitManager::Memories all = QCoro::waitFor(store.loadMemories());
        // One local memory, 201 numbered ones and the linked one make 203. The record without a
        // key and the cloud copy of "local" add nothing.
        QCOMPARE(all.size(), 1 + 201 + 1);
        QCOMPARE(all.value(u"local"_s), u"Local text"_s);
        QCOMPARE(CloudKitManager::loadMemoriesFile(), all);
        const CloudKitManager::Links links = CloudKitManager::loadLinksFile();
        QCOMPARE(links.value(u"linked"_s), QStringList { u"k000"_s });
        QVERIFY(!links.contains(u"local"_s));
        // The key "gone" has no memory itself, but its target k001 exists after the load, and the
        // entry stays. The entry for "local", which pointed nowhere, is gone.
        QCOMPARE(links.value(u"gone"_s), QStringList { u"k001"_s });
        QVERIFY(CloudKitManager::loadPlacementsFile().isEmpty());
        QCOMPARE(capturedCloudLines.last(), u"Loaded 203 memories from cloud (private DB query OK)"_s);
    }

    // An older save that was waiting for its fetch must not write after a newer operation on the
    // same key. Otherwise the old text would return, or a deleted memory would reappear in the
    // cloud.
    void onlyTheLatestOfOverlappingOperationsWrites()
    {
        useCloud();
        CloudKitManager store(m_account);
        m_db->holdFetches = 1;
        // QCoro tasks start running when called, so the first save takes the single hold and the
        // second one passes it by.
        QCoro::Task<void> first = store.saveMemory(u"k"_s, u"First text"_s, u"user"_s, {}, std::nullopt);
        QCoro::Task<void> second = store.saveMemory(u"k"_s, u"Second text"_s, u"user"_s, {}, std::nullopt);
        QCoro::waitFor(second);
        m_db->release();
        // The first save resumes after the second has written, and its text must not replace
        // "Second text".
        QCoro::waitFor(first);
        QCOMPARE(cloudRecord(u"k"_s).text(u"value"_s), u"Second text"_s);

        m_db->holdFetches = 1;
        QCoro::Task<void> third = store.saveMemory(u"k"_s, u"Third text"_s, u"user"_s, {}, std::nullopt);
        // The same race with a deletion: the resumed save must not create the record again.
        QCoro::waitFor(store.deleteMemory(u"k"_s));
        m_db->release();
        QCoro::waitFor(third);
        QVERIFY(cloudNames().isEmpty());
        QVERIFY(store.currentMemories().isEmpty());
    }

    // A deletion that fails in the cloud is remembered in its own file, so that later loads repeat
    // it and do not merge the record back in.
    void aForgottenMemoryStaysForgotten()
    {
        useCloud();
        {
            CloudKitManager store(m_account);
            QCoro::waitFor(store.saveMemory(u"k"_s, u"Old fact"_s, u"user"_s, {}, std::nullopt));
            m_db->failDelete = true;
            QCoro::waitFor(store.deleteMemory(u"k"_s));
            // The record is still in the cloud after the failed call, and the key is noted as
            // deleted.
            QCOMPARE(cloudNames().size(), 1);
            QVERIFY(CloudKitManager::loadDeletionsFile().contains(u"k"_s));
        }
        // After a restart the load tries again; while it still fails the record is not merged back.
        CloudKitManager restarted(m_account);
        QVERIFY(!QCoro::waitFor(restarted.loadMemories()).contains(u"k"_s));
        m_db->failDelete = false;
        CloudKitManager again(m_account);
        QVERIFY(!QCoro::waitFor(again.loadMemories()).contains(u"k"_s));
        // This time the repeated deletion succeeds, and the note goes together with the record.
        QVERIFY(cloudNames().isEmpty());
        QVERIFY(CloudKitManager::loadDeletionsFile().isEmpty());

        // A later save of the key owns it again.
        m_db->failDelete = true;
        QCoro::waitFor(again.deleteMemory(u"k"_s));
        // Saving clears the note left by the failed deletion one line up. If it stayed, the next
        // load would treat the new memory as forgotten.
        QCoro::waitFor(again.saveMemory(u"k"_s, u"New fact"_s, u"user"_s, {}, std::nullopt));
        QVERIFY(CloudKitManager::loadDeletionsFile().isEmpty());
        CloudKitManager last(m_account);
        QCOMPARE(QCoro::waitFor(last.loadMemories()).value(u"k"_s), u"New fact"_s);
    }

    void removingAMemoryPrunesEveryFile()
    {
        CloudKitManager::saveMemoriesFile({ { u"a"_s, u"A"_s }, { u"b"_s, u"B"_s }, { u"c"_s, u"C"_s } });
        // Deleting b empties the list of a, whose entry then disappears, and shortens c's list to
        // d. That d has no memory does not matter, since only references to the deleted key are
        // pruned.
        CloudKitManager::saveLinksFile({ { u"a"_s, { u"b"_s } }, { u"c"_s, { u"b"_s, u"d"_s } } });
        Record withLink = recordFor(u"c"_s, u"C"_s);
        withLink.relationships = { { u"b"_s, MemoryRecordLogic::LinkKind::supports, {} } };
        CloudKitManager::saveRecordsFile({ { u"c"_s, withLink } });
        CloudKitManager::saveTouchedFile({ { u"b"_s, MemoryTime { 3 } }, { u"c"_s, MemoryTime { 5 } } });
        CloudKitManager store(m_account);
        // Latest time first: c at 5, b at 3, and then a, which has no time at all.
        QCOMPARE(store.memoriesByRecency(), (QStringList { u"c"_s, u"b"_s, u"a"_s }));
        QCoro::waitFor(store.deleteMemory(u"b"_s));
        QCOMPARE(CloudKitManager::loadLinksFile(), (CloudKitManager::Links { { u"c"_s, { u"d"_s } } }));
        QVERIFY(CloudKitManager::loadRecordsFile().value(u"c"_s).relationships.isEmpty());
        QCOMPARE(store.memoriesByRecency(), (QStringList { u"c"_s, u"a"_s }));
    }

    void signupRecordOnFirstAndSecondLaunch()
    {
        useCloud();
        // init() removed this folder, so it is made again before the public database opens on it.
        QVERIFY(QDir().mkpath(m_dir.filePath(u"public"_s)));
        auto publicDB = std::make_shared<FolderCloudDatabase>(m_dir.filePath(u"public"_s));
        CloudDatabase::setSharedPublic(publicDB);
        // With an empty application version the record falls back to "1.0", which is checked
        // below.
        QCoreApplication::setApplicationVersion(QString());
        CloudAccount account;
        CloudKitManager store(account);
        // One call refreshes the account, writes the signup record and fills the memory cache.
        QCoro::waitFor(store.refreshAccount());
        QVERIFY(store.memoriesCache());
        QCOMPARE(store.userRecordID(), u"_user_1"_s);
        const QString name = CloudKitManager::signupRecordName(u"_user_1"_s);
        QCOMPARE(name.size(), 71);
        QVERIFY2(capturedCloudLines.contains(u"UserSignup CREATED in cloud (public DB)"_s), qPrintable(capturedCloudLines.join(u'|')));
        const std::optional<CloudRecord> maybeCreated = QCoro::waitFor(fetchedOrNone(*publicDB, name));
        QVERIFY2(maybeCreated, qPrintable(QDir(m_dir.filePath(u"public"_s)).entryList(QDir::Files).join(u',')));
        const CloudRecord created = *maybeCreated;
        QCOMPARE(created.text(u"platform"_s), u"Linux"_s);
        QCOMPARE(created.text(u"app_version"_s), u"1.0"_s);
        QVERIFY(created.date(u"signed_up_at"_s) && created.date(u"last_seen_at"_s));
        QVERIFY(capturedCloudLines.contains(u"UserSignup CREATED in cloud (public DB)"_s));

        // The second launch has a new version and a new manager, but the record exists. Only the
        // last visit is updated; the first version and the signup time stay as they were.
        QCoreApplication::setApplicationVersion(u"9.9"_s);
        CloudAccount second;
        CloudKitManager relaunched(second);
        QCoro::waitFor(relaunched.refreshAccount());
        // A missing record becomes an empty one, so the comparisons below report the failure and
        // nothing throws.
        const CloudRecord seen = QCoro::waitFor(fetchedOrNone(*publicDB, name)).value_or(CloudRecord {});
        QCOMPARE(seen.text(u"app_version"_s), u"1.0"_s);
        QCOMPARE(seen.date(u"signed_up_at"_s), created.date(u"signed_up_at"_s));
        QVERIFY(capturedCloudLines.contains(u"UserSignup last_seen updated in cloud (public DB)"_s));
    }
};

// The coroutines here need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(CloudKitManagerTest)
#include "cloudkitmanagertest.moc"
