// The memory card and its edit sheet over the real memory store on sealed test-mode files and a
// folder cloud database whose deletions can be made to fail.
// test-lock: memory-files
#include "settings/cards/MemoryCard.h"
#include "settings/cards/MemoryEditSheet.h"

#include "base/AppPaths.h"
#include "base/settings/Settings.h"
#include "knowledge/memory/CloudKitManager.h"
#include "platform/cloud/FolderCloudDatabase.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroSignal>
#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// The folder database whose record deletions fail while `failDelete` is set, and whose next
// `holdQueries` queries answer what they read only once released.
class FlakyDatabase final : public QObject, public CloudDatabase {
    Q_OBJECT

public:
    explicit FlakyDatabase(const QString &root)
        : inner(root, u"_user_1"_s)
    {
    }
    FolderCloudDatabase inner;
    bool failDelete = false;
    int holdQueries = 0;

    void release() { Q_EMIT released(); }

    QCoro::Task<CloudAccountStatus> accountStatus() override { return inner.accountStatus(); }
    QCoro::Task<std::optional<QString>> userRecordName() override { return inner.userRecordName(); }
    QCoro::Task<QList<CloudRecordResult>> saveRecords(QList<CloudRecord> records) override
    {
        return inner.saveRecords(std::move(records));
    }
    QCoro::Task<CloudRecord> fetchRecord(QString name) override { return inner.fetchRecord(std::move(name)); }
    QCoro::Task<void> deleteRecord(QString name) override
    {
        if (failDelete)
            throw CloudError(CloudError::Code::networkUnavailable);
        co_await inner.deleteRecord(std::move(name));
    }
    QCoro::Task<CloudQueryPage> query(CloudQuery query, int limit) override
    {
        CloudQueryPage page = co_await inner.query(query, limit);
        if (holdQueries > 0) {
            --holdQueries;
            co_await qCoro(this, &FlakyDatabase::released);
        }
        co_return page;
    }
    QCoro::Task<CloudQueryPage> queryMore(CloudQueryCursor cursor, int limit) override
    {
        return inner.queryMore(cursor, limit);
    }

Q_SIGNALS:
    void released();
};

QStringList keysOf(const QList<MemoryCard::Row> &rows)
{
    QStringList keys;
    for (const auto &row : rows)
        keys.append(row.first);
    return keys;
}

} // namespace

class MemoryCardTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::shared_ptr<FlakyDatabase> m_db;
    CloudAccount m_account;
    std::unique_ptr<CloudKitManager> m_store;

    void save(const QString &key, const QString &text)
    {
        QCoro::waitFor(m_store->saveMemory(key, text, u"user"_s, {}, std::nullopt));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void init()
    {
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        QDir(m_dir.filePath(u"cloud"_s)).removeRecursively();
        m_db = std::make_shared<FlakyDatabase>(m_dir.filePath(u"cloud"_s));
        CloudDatabase::setShared(m_db);
        m_account = CloudAccount();
        QCoro::waitFor(m_account.refresh(*m_db));
        QVERIFY(m_account.isAvailable());
        m_store = std::make_unique<CloudKitManager>(m_account);
    }

    void cleanup()
    {
        m_store.reset();
        CloudDatabase::setShared(nullptr);
        m_db.reset();
    }

    void rowsTextsAndStates()
    {
        MemoryCard card(m_store.get());
        QCOMPARE(card.subtitle(), u"What Quorvel remembers about you"_s);
        save(u"b_tea"_s, u"Likes green tea"_s);
        // A key beyond the basic plane sorts after every key of it by scalar value.
        save(u"\U0001F600_mood"_s, u"Smiles at code review"_s);
        save(u"\uFF41_wide"_s, u"Writes in wide letters"_s);
        save(u"a_vim"_s, u"Uses Vim every day"_s);
        QCoro::waitFor(card.loadMemories());
        QCOMPARE(keysOf(card.memories()),
            (QStringList { u"a_vim"_s, u"b_tea"_s, u"\uFF41_wide"_s, u"\U0001F600_mood"_s }));
        QCOMPARE(card.subtitle(), u"4 things Quorvel remembers about you"_s);
        QCOMPARE(card.showAllText(), u"Show all 4 memories"_s);
        QVERIFY(card.clearConfirmMessage().startsWith(u"Quorvel will forget all 4 things it has"_s));
        QVERIFY(card.clearConfirmMessage().endsWith(u"learned about you on this computer. This cannot be undone."_s));

        // An open list stays open over a reload.
        card.setExpanded(true);
        QCoro::waitFor(card.loadMemories());
        QVERIFY(card.expanded());

        for (const QString &key : { u"b_tea"_s, u"\uFF41_wide"_s, u"\U0001F600_mood"_s })
            QCoro::waitFor(card.forgetMemory(key));
        QCOMPARE(card.subtitle(), u"1 thing Quorvel remembers about you"_s);
        QCOMPARE(card.showAllText(), u"Show memory"_s);
        QVERIFY(card.clearConfirmMessage().startsWith(u"Quorvel will forget all 1 thing it has"_s));

        // Clear all empties the store and folds the card.
        QCoro::waitFor(card.clearAll());
        QVERIFY(card.memories().isEmpty() && !card.expanded() && !card.isClearing());
        QVERIFY(CloudKitManager::loadMemoriesFile().isEmpty());
        QCOMPARE(card.subtitle(), u"What Quorvel remembers about you"_s);
    }

    void aMemoryForgottenWhileTheCloudFailsStaysForgotten()
    {
        save(u"k"_s, u"Works at the harbour office"_s);
        save(u"other"_s, u"Prefers short answers"_s);
        MemoryCard card(m_store.get());
        QCoro::waitFor(card.loadMemories());
        m_db->failDelete = true;
        QCoro::waitFor(card.forgetMemory(u"k"_s));
        QCOMPARE(keysOf(card.memories()), QStringList { u"other"_s });
        QVERIFY(!card.deletingKey());

        // The cloud still holds the record; neither a reload nor a fresh store brings it back.
        QCoro::waitFor(card.loadMemories());
        QCOMPARE(keysOf(card.memories()), QStringList { u"other"_s });
        CloudKitManager restarted(m_account);
        MemoryCard fresh(&restarted);
        QCoro::waitFor(fresh.loadMemories());
        QCOMPARE(keysOf(fresh.memories()), QStringList { u"other"_s });
    }

    void overlappingLoadsLetTheLastWin()
    {
        save(u"early"_s, u"Was there from the start"_s);
        MemoryCard card(m_store.get());
        QCoro::waitFor(card.loadMemories());
        m_db->holdQueries = 1;
        card.reload();
        QVERIFY(card.isLoading());
        QCOMPARE(card.subtitle(), u"What Quorvel remembers about you"_s);
        save(u"late"_s, u"Arrived during the first load"_s);
        QCoro::waitFor(card.loadMemories());
        // The held load still runs: the card keeps loading, with the rows of the one that ended.
        QVERIFY(card.isLoading());
        QCOMPARE(keysOf(card.memories()), (QStringList { u"early"_s, u"late"_s }));
        m_db->release();
        QCoro::waitFor(card.idle());
        // The held load ended last, so its older answer decides the rows.
        QVERIFY(!card.isLoading());
        QCOMPARE(keysOf(card.memories()), QStringList { u"early"_s });
    }

    void editRefusals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("credential") << u"My key is sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789"_s
                                    << MemoryEditSheet::credentialRefusal();
        QTest::newRow("seven characters") << u"Cats ok"_s << u"The fact is empty or too short to store."_s;
        QTest::newRow("513 characters") << QString(513, u'a')
                                        << u"Keep a memory to one sentence (under 512 characters)."_s;
    }

    void editRefusals()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        save(u"tea"_s, u"Likes green tea"_s);
        MemoryEditSheet sheet(*m_store, u"tea"_s, u"Likes green tea"_s);
        QSignalSpy finished(&sheet, &MemoryEditSheet::finished);
        sheet.setText(text);
        QCoro::waitFor(sheet.save());
        QCOMPARE(sheet.error(), error);
        QCOMPARE(finished.count(), 0);
        QCOMPARE(m_store->currentMemories(), (CloudKitManager::Memories { { u"tea"_s, u"Likes green tea"_s } }));
    }

    void editSavesThroughTheLifecycleRules()
    {
        save(u"tea"_s, u"Likes green tea"_s);
        MemoryCard card(m_store.get());
        QCoro::waitFor(card.loadMemories());

        // Only case, spacing and a final full stop changed: closes unsaved, before the credential check.
        card.edit(u"tea"_s);
        QPointer<MemoryEditSheet> sheet = card.editSheet();
        QVERIFY(sheet);
        QSignalSpy unchanged(sheet.data(), &MemoryEditSheet::finished);
        sheet->setText(u"  likes   GREEN tea. "_s);
        QCoro::waitFor(sheet->save());
        QCOMPARE(unchanged.count(), 1);
        QCOMPARE(unchanged.first().first().toBool(), false);
        QVERIFY(!card.editSheet());

        // Deleted meanwhile: refused, the sheet stays.
        card.edit(u"tea"_s);
        sheet = card.editSheet();
        save(u"gone"_s, u"Temporary fact here"_s);
        QCoro::waitFor(m_store->deleteMemory(u"tea"_s));
        sheet->setText(u"Likes black coffee"_s);
        QCoro::waitFor(sheet->save());
        QCOMPARE(sheet->error(), u"No stored memory matches that. Nothing was changed."_s);
        QCOMPARE(card.editSheet(), sheet.data());
        card.dismissEditSheet();

        // A real change is applied and the card reloads.
        save(u"tea"_s, u"Likes green tea"_s);
        QCoro::waitFor(card.loadMemories());
        card.edit(u"tea"_s);
        sheet = card.editSheet();
        QSignalSpy saved(sheet.data(), &MemoryEditSheet::finished);
        sheet->setText(u"Likes black coffee in the morning"_s);
        QCoro::waitFor(sheet->save());
        QCOMPARE(saved.count(), 1);
        QCOMPARE(saved.first().first().toBool(), true);
        QCoro::waitFor(card.idle());
        QVERIFY(m_store->currentMemories().values().contains(u"Likes black coffee in the morning"_s));
        QVERIFY(!m_store->currentMemories().values().contains(u"Likes green tea"_s));
        QCOMPARE(card.memories().size(), 2);
    }

    void importEndOpensTheListOnlyWhenSomethingWasSaved()
    {
        MemoryCard card(m_store.get());
        save(u"imported_one"_s, u"Plays the cello on Sundays"_s);
        card.setShowImport(true);
        card.importFinished(0);
        QCoro::waitFor(card.idle());
        QVERIFY(!card.showImport() && !card.expanded());
        QVERIFY(card.memories().isEmpty());
        card.setShowImport(true);
        card.importFinished(1);
        QCoro::waitFor(card.idle());
        QVERIFY(!card.showImport() && card.expanded());
        QCOMPARE(keysOf(card.memories()), QStringList { u"imported_one"_s });
    }
};

QTEST_GUILESS_MAIN(MemoryCardTest)
#include "memorycardtest.moc"
