// test-timeout: 180
#include "vault/ObsidianIndexer.h"

#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include "VaultFixtures.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using VaultFixtures::writeNote;

namespace {

// Notes get this modification time explicitly, so a test decides itself by how much a stamp moves
// between two crawls.
QDateTime base()
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
}

} // namespace

// Two ways of driving the indexer are tested. The static crawl runs to its end in the call and
// returns its counts, while refresh, refreshIfStale and rebuild work on the member indexer, whose
// background work has to be awaited through settled().
class ObsidianIndexerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // Settings are redirected into the temporary folder before the indexer is built, so the
        // parser version it stores never reaches the user's real settings.
        Settings::useIsolatedStorageForTests(m_dir->filePath(u"settings.json"_s));
        m_root = m_dir->filePath(u"Vault"_s);
        QVERIFY(QDir().mkpath(m_root));
        m_index = std::make_unique<ObsidianIndex>(m_dir->filePath(u"index.sqlite3"_s));
        m_vault = std::make_unique<ObsidianVault>();
        m_vault->connectTo(m_root);
        m_clock = std::make_unique<ManualClock>();
        // The indexer keeps using the vault, the index and the clock from outside. It gets the
        // index through a callback, which looks up m_index anew at each call.
        m_indexer = std::make_unique<ObsidianIndexer>(*m_vault, [this]() -> ObsidianIndex & { return *m_index; }, *m_clock);
    }
    void cleanup()
    {
        // A crawl may still be running when a test ends. Waiting for it here keeps it from using
        // the index or vault after they are destroyed.
        QCoro::waitFor(m_indexer->settled());
        // The indexer goes first because it uses the others, and the folder last because the index
        // file lies in it. The clock stays until the next init replaces it, when the old indexer
        // is already gone.
        m_indexer.reset();
        m_index.reset();
        m_vault.reset();
        m_dir.reset();
    }

    void listingSkipsHiddenToolFoldersAndOutsideLinks()
    {
        // This second folder lies outside the vault and serves as the target of the links made
        // below.
        QTemporaryDir outside;
        QVERIFY(writeNote(outside.path(), u"secret.md"_s, "outside"));
        QVERIFY(QDir().mkpath(outside.filePath(u"folder"_s)));
        QVERIFY(writeNote(outside.path(), u"folder/deep.md"_s, "deep"));
        QVERIFY(writeNote(m_root, u"README.markdown"_s, "readme"));
        // The extension is matched without regard to case, so this one is listed while the txt
        // file is not.
        QVERIFY(writeNote(m_root, u"a.MD"_s, "a"));
        QVERIFY(writeNote(m_root, u"b.txt"_s, "b"));
        // An empty note is left out of the listing.
        QVERIFY(writeNote(m_root, u"c.md"_s, ""));
        // The size limit is inclusive: a note of exactly largestNote bytes is listed, one byte
        // more is not.
        QVERIFY(writeNote(m_root, u"d.md"_s, QByteArray(ObsidianVault::largestNote + 1, 'x')));
        QVERIFY(writeNote(m_root, u"max.md"_s, QByteArray(ObsidianVault::largestNote, 'x')));
        QVERIFY(writeNote(m_root, u".obsidian/workspace.md"_s, "w"));
        QVERIFY(writeNote(m_root, u"node_modules/pkg/readme.md"_s, "n"));
        QVERIFY(writeNote(m_root, u".hidden/e.md"_s, "e"));
        QVERIFY(writeNote(m_root, u"Inner/real.md"_s, "real"));
        // A link to a file or folder outside the vault is not followed. The link to a note inside
        // it is listed under its own name, next to its target.
        QVERIFY(QFile::link(outside.filePath(u"secret.md"_s), m_root + u"/leak.md"_s));
        QVERIFY(QFile::link(outside.filePath(u"folder"_s), m_root + u"/linked"_s));
        QVERIFY(QFile::link(m_root + u"/Inner/real.md"_s, m_root + u"/alias.md"_s));
        QStringList listed;
        for (const VaultFile &file : ObsidianVault::crawlFiles(m_root))
            listed.append(file.relativePath);
        // The crawl order is not part of the check. Sorting goes by character code, which puts
        // capitals before small letters.
        listed.sort();
        QCOMPARE(listed, (QStringList { u"Inner/real.md"_s, u"README.markdown"_s, u"a.MD"_s, u"alias.md"_s, u"max.md"_s }));
    }

    void unchangedNotesAreSkippedWithinASecond()
    {
        QVERIFY(writeNote(m_root, u"a.md"_s, "alpha words", base()));
        QVERIFY(writeNote(m_root, u"b.md"_s, "beta words", base()));
        auto first = ObsidianIndexer::crawl(*m_index, m_root, false, false, {});
        QCOMPARE(first.listed, std::optional(2));
        QCOMPARE(first.reindexed, 2);

        // Both texts have 11 characters and the time moves by only half a second, so this edit
        // goes unnoticed and the note is skipped.
        QVERIFY(writeNote(m_root, u"a.md"_s, "alpha wordz", base().addMSecs(500)));
        // Here the time is the same but the size grows from 10 to 11 bytes, which is enough to
        // have the note read again.
        QVERIFY(writeNote(m_root, u"b.md"_s, "beta words!", base()));
        auto second = ObsidianIndexer::crawl(*m_index, m_root, false, false, {});
        QCOMPARE(second.reindexed, 1);
        const auto chunks = m_index->call([](ObsidianIndexDatabase &db) { return db.chunks(u"b.md"_s); });
        QCOMPARE(chunks.first().chunk.text, u"beta words!"_s);

        // With the fourth argument true the stamps are not consulted, so both notes are written
        // again although neither has changed.
        auto all = ObsidianIndexer::crawl(*m_index, m_root, false, true, {});
        QCOMPARE(all.reindexed, 2);
    }

    void deletedNoteGoesUnreadableNoteStays()
    {
        QVERIFY(writeNote(m_root, u"gone.md"_s, "soon gone", base()));
        QVERIFY(writeNote(m_root, u"locked.md"_s, "locked text", base()));
        QVERIFY(writeNote(m_root, u"stay.md"_s, "stays", base()));
        QVERIFY(ObsidianIndexer::crawl(*m_index, m_root, false, false, {}).listed);
        QVERIFY(QFile::remove(m_root + u"/gone.md"_s));
        // The new size and the time a minute later make the crawl want to read this note again,
        // which the removed permissions then prevent.
        QVERIFY(writeNote(m_root, u"locked.md"_s, "locked text changed", base().addSecs(60)));
        QVERIFY(QFile::setPermissions(m_root + u"/locked.md"_s, QFileDevice::Permissions()));
        // The guard gives the owner access back on every way out, including the early return of a
        // failed check or of QSKIP.
        const auto restore = qScopeGuard(
            [this] { QFile::setPermissions(m_root + u"/locked.md"_s, QFileDevice::ReadOwner | QFileDevice::WriteOwner); });
        // A superuser can read the file in spite of its permissions. The new text would then be
        // indexed, so the last check makes sense only if this probe fails to open the file.
        const bool canLock = !QFile(m_root + u"/locked.md"_s).open(QIODevice::ReadOnly);
        const auto result = ObsidianIndexer::crawl(*m_index, m_root, false, false, {});
        // The locked note still counts as listed. That separates it from the deleted one, whose
        // stamp is removed.
        QCOMPARE(result.listed, std::optional(2));
        const auto stamps = m_index->call([](ObsidianIndexDatabase &db) { return db.fileStamps(); });
        QVERIFY(!stamps.contains(u"gone.md"_s));
        QVERIFY(stamps.contains(u"locked.md"_s));
        if (!canLock)
            QSKIP("File permissions do not stop this user from reading");
        const auto locked = m_index->call([](ObsidianIndexDatabase &db) { return db.chunks(u"locked.md"_s); });
        // The chunks from the first crawl survive, so a note that is unreadable for a while stays
        // searchable with its old text.
        QCOMPARE(locked.first().chunk.text, u"locked text"_s);
    }

    void latin1NoteIsIndexed()
    {
        // The bytes e9 and e8 are not valid UTF-8 when a plain letter or space follows, so the
        // note has to be decoded as Latin-1. Each hex escape ends where it should because neither
        // the space nor the m is a hex digit.
        QVERIFY(writeNote(m_root, u"legacy.md"_s, QByteArray("caf\xe9 cr\xe8me")));
        QVERIFY(ObsidianIndexer::crawl(*m_index, m_root, false, false, {}).listed);
        const auto found = m_index->call([](ObsidianIndexDatabase &db) { return db.chunks(u"legacy.md"_s); });
        QCOMPARE(found.first().chunk.text, u"café crème"_s);
    }

    void emptyFolderFailsWithItsName()
    {
        // A crawl that finds nothing leaves listed without a value, and the failure text names
        // only the last part of the path.
        const auto result = ObsidianIndexer::crawl(*m_index, m_root, true, false, {});
        QVERIFY(!result.listed);
        QCOMPARE(result.failure,
            u"No readable notes found in Vault. Check that the folder still exists and Quorvel can read it."_s);
    }

    void refreshStoresVersionAndIsStaleAfter15Seconds()
    {
        QVERIFY(writeNote(m_root, u"a.md"_s, "alpha", base()));
        const QString key = ObsidianIndexer::versionKey(m_root);
        QCOMPARE(key, u"obsidianParserVersion:"_s + m_root);
        // An older parser version is stored under the key of this vault, and a finished refresh
        // has to replace it with 3.
        Settings::shared().setStoredValue(key, 2);
        QSignalSpy spy(m_indexer.get(), &ObsidianIndexer::changed);
        m_indexer->refreshIfStale();
        QCoro::waitFor(m_indexer->settled());
        QVERIFY(spy.count() >= 2);
        QCOMPARE(m_indexer->state(), ObsidianIndexer::State::idle);
        QCOMPARE(Settings::shared().storedValue(key).toInt(), 3);
        QCOMPARE(m_indexer->indexedNoteCount(), 1);
        QCOMPARE(m_vault->noteCount(), 1);

        spy.clear();
        // The manual clock moves only here, so exactly 10 seconds have passed since the refresh,
        // which is still under 15.
        m_clock->advance(10s);
        m_indexer->refreshIfStale();
        // Waiting although no work is expected gives a crawl started by mistake the time to show
        // up in the spy.
        QCoro::waitFor(m_indexer->settled());
        QCOMPARE(spy.count(), 0);
        // Now 20 seconds have passed since the refresh. The skipped check must not have restarted
        // the count, or only 10 would be on it.
        m_clock->advance(10s);
        m_indexer->refreshIfStale();
        QCoro::waitFor(m_indexer->settled());
        QVERIFY(spy.count() >= 2);
    }

    void refreshWithoutVaultChangesNothing()
    {
        m_vault->disconnect();
        QSignalSpy spy(m_indexer.get(), &ObsidianIndexer::changed);
        m_indexer->refresh(true);
        // The count is read without waiting, since refresh has to return before it signals or
        // starts anything.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(m_indexer->state(), ObsidianIndexer::State::idle);
    }

    void rebuildLeavesIndexEmptyWithCrawlInFlight()
    {
        // Two hundred notes keep the crawl busy long enough for rebuild to arrive in the middle of
        // it.
        for (int i = 0; i < 200; ++i)
            QVERIFY(writeNote(m_root, u"n%1.md"_s.arg(i), QByteArray("note body number ") + QByteArray::number(i)));
        m_indexer->refresh(false);
        // Let the crawl get going, then pull the index out from under it.
        QTRY_VERIFY(m_index->call([](ObsidianIndexDatabase &db) { return db.fileStamps().size(); }) > 0);
        m_indexer->rebuild();
        // These two hold as soon as rebuild returns, before the interrupted crawl has settled.
        QCOMPARE(m_indexer->indexedNoteCount(), 0);
        QVERIFY(!m_indexer->lastIndexedAt());
        QCoro::waitFor(m_indexer->settled());
        // The extra wait would expose a late write by the old crawl, which would put notes back
        // into the emptied index.
        QTest::qWait(200);
        QCOMPARE(m_index->call([](ObsidianIndexDatabase &db) { return db.fileStamps().size(); }), 0);
        QCOMPARE(m_index->call([](ObsidianIndexDatabase &db) { return db.chunks(u"n0.md"_s).size(); }), 0);
        // The next stale check starts at once.
        m_indexer->refreshIfStale();
        QCoro::waitFor(m_indexer->settled());
        // The clock has not moved since the rebuild. The check starts a crawl all the same,
        // because rebuild cleared the time of the last one.
        QVERIFY(m_indexer->lastIndexedAt());
    }

    void newTableReparsesUnchangedNotes()
    {
        QVERIFY(writeNote(m_root, u"g.md"_s, "garden tomato", base()));
        QVERIFY(ObsidianIndexer::crawl(*m_index, m_root, false, false, {}).listed);
        // No embedding table is installed yet, so the note is indexed for text search only.
        QCOMPARE(m_index->call([](ObsidianIndexDatabase &db) { return db.vectorCount(); }), 0);
        VaultFixtures::EmbeddingScope scope(std::make_shared<VaultFixtures::ClusteredTable>());
        const auto result = ObsidianIndexer::crawl(*m_index, m_root, false, false, {});
        // The file is unchanged, yet the new table makes its stamp stale and the note is read
        // again to get a vector.
        QCOMPARE(result.reindexed, 1);
        QCOMPARE(m_index->call([](ObsidianIndexDatabase &db) { return db.vectorCount(); }), 1);
        // The table is now known to the index, so the next crawl is back to skipping unchanged
        // notes.
        QCOMPARE(ObsidianIndexer::crawl(*m_index, m_root, false, false, {}).reindexed, 0);
    }

private:
    // Members are destroyed in reverse order, so here too the indexer goes before the clock, vault
    // and index it uses, and the folder goes last.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_root;
    std::unique_ptr<ObsidianIndex> m_index;
    std::unique_ptr<ObsidianVault> m_vault;
    std::unique_ptr<ManualClock> m_clock;
    std::unique_ptr<ObsidianIndexer> m_indexer;
};

QTEST_GUILESS_MAIN(ObsidianIndexerTest)
#include "obsidianindexertest.moc"
