// The document library on real files in a temporary folder, sealed with a key of the test's own.
#include "DocumentFixtures.h"

#include "context/documents/DocumentLibrary.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Written in upper case, the form path() also produces. Some tests put a file under this id; the
// pruning test leaves it without one so that asking for it is a miss.
const QString someId = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s;

// The empty middle page still counts, which gives a page count of 3. Both other pages contain
// "harbour", the word that the sealing test looks for in the raw file and that the search query
// there uses.
QStringList samplePages()
{
    return { u"The budget for the harbour project rose in March."_s, QString(),
        u"Appendix: ferry timetables and harbour fees."_s };
}

// Each call builds an equal value, so a loaded document can be compared with a new sample. The
// creation time is a fixed whole second in UTC and so doesn't depend on when the test runs.
StoredDocument sampleDocument(const QString &id)
{
    StoredDocument stored;
    stored.id = id;
    stored.filename = u"harbour.pdf"_s;
    stored.pages = samplePages();
    stored.outline = { { u"Budget"_s, 1 } };
    stored.createdAt = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    return stored;
}

// A new QFileInfo is built per call because an existing one may return the time it cached earlier.
QDateTime fileTime(const QString &path)
{
    return QFileInfo(path).lastModified();
}

// Opening for reading and writing keeps the content, where write-only would truncate the file. The
// time can be set only while the file is open; false means that either step failed.
bool setFileTime(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

class DocumentLibraryTest : public QObject {
    Q_OBJECT

private:
    // Lives from init() to cleanup(), and destroying it deletes the folder from disk. folder(),
    // path() and library() use it, so they work only between those two calls.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Made once for the test object, so two libraries in one test share it and the second can open
    // what the first sealed.
    AtRestKey m_key = DocumentFixtures::randomKey();
    // The libraries' clock reads this member at each call, so a change here would also reach
    // libraries that already exist.
    QDateTime m_now = QDateTime::currentDateTimeUtc();

    // Two levels below the temporary folder, and neither level exists at the start. Tests can
    // therefore take its absence as proof that nothing was written.
    QString folder() const { return m_dir->filePath(u"pravel/documents"_s); }
    // Each call gives a separate object over the same folder and key, so anything a second one
    // knows must come from disk. The clock captures this, so a library must not outlive the test
    // object.
    std::unique_ptr<DocumentLibrary> library()
    {
        return DocumentFixtures::library(folder(), m_key, [this] { return m_now; });
    }
    // Upper-casing the id makes both spellings lead to one file: "0f8f…" and "0F8F…" both end in
    // "0F8F….doc".
    QString path(const QString &id) const { return folder() + u"/"_s + id.toUpper() + u".doc"_s; }

private Q_SLOTS:
    // Runs before each test function and each data row, so no row sees files from the one before.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_now = QDateTime::currentDateTimeUtc();
    }
    void cleanup() { m_dir.reset(); }

    void addedDocumentIsSealedAndSurvivesARestart()
    {
        auto first = library();
        const auto info = first->add(u"harbour.pdf"_s, samplePages(), { { u"Budget"_s, 1 } });
        QCOMPARE(info.filename, u"harbour.pdf"_s);
        QCOMPARE(info.pageCount, 3);
        // Equal to its own upper-case form means that the id has no lower-case letters, as the
        // file name requires.
        QCOMPARE(info.id, info.id.toUpper());
        QVERIFY(!QUuid::fromString(info.id).isNull());

        QFile file(path(info.id));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray content = file.readAll();
        QVERIFY(content.startsWith("enc1:"));
        // The word stands in the file name and in two pages, so finding it here would mean that
        // some of them were stored readable.
        QVERIFY(!content.contains("harbour"));

        const auto cached = first->index(info.id);
        QVERIFY(cached);
        QCOMPARE(cached->info(), info);

        // A new library stands for the next run: the index is rebuilt from the file.
        auto second = library();
        const auto rebuilt = second->index(info.id);
        QVERIFY(rebuilt);
        QCOMPARE(rebuilt->info(), info);
        QCOMPARE(rebuilt->pages(), samplePages());
        QCOMPARE(rebuilt->outline(), (QList<DocumentSearchLogic::OutlineEntry> { { u"Budget"_s, 1 } }));
        // One index was made while adding and the other from the stored file; both must cut the
        // pages into the same chunks and rank them alike.
        QCOMPARE(rebuilt->chunks(), cached->chunks());
        QCOMPARE(rebuilt->candidates(u"harbour fees"_s, 30), cached->candidates(u"harbour fees"_s, 30));
        // Without this, two empty result lists would satisfy the comparison above.
        QVERIFY(!rebuilt->candidates(u"harbour fees"_s, 30).isEmpty());
    }

    void loading_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("loads");
        const QByteArray json = QJsonDocument(sampleDocument(someId).toJson()).toJson();
        QTest::newRow("plain JSON without the envelope") << someId << json << true;
        QTest::newRow("lower-case id names the same file") << someId.toLower() << json << true;
        // The envelope is well formed, but its random key is known only to this row, so the
        // library's key can't open it.
        QTest::newRow("sealed under another key")
            << someId << AtRestEnvelope::seal(QString::fromUtf8(json), DocumentFixtures::randomKey())->toUtf8()
            << false;
        // The prefix marks the content as sealed, so it must fail as an envelope and not fall back
        // to being read as plain text.
        QTest::newRow("damaged envelope") << someId << QByteArray("enc1:AAAA") << false;
        QTest::newRow("not a stored document") << someId << QByteArray("{\"id\":\"x\"}") << false;
        QTest::newRow("not JSON") << someId << QByteArray("hello") << false;
    }
    // The file is always written under someId, while the library is asked with the row's id. That
    // is how the lower-case row shows that both spellings reach one file.
    void loading()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, content);
        QFETCH(bool, loads);
        // The file is written here directly, before a library has saved anything, so the folder
        // has to be made first.
        QVERIFY(QDir().mkpath(folder()));
        QVERIFY(DocumentFixtures::writeFile(path(someId), content));
        auto documents = library();
        const std::optional<StoredDocument> stored = documents->load(id);
        QCOMPARE(stored.has_value(), loads);
        // index() must agree with load(): content that can't be loaded gives no index either.
        QCOMPARE(bool(documents->index(id)), loads);
        if (loads)
            QCOMPARE(*stored, sampleDocument(someId));
    }

    void onlyUuidTextsHaveFiles_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("short") << u"abc"_s;
        QTest::newRow("path") << u"../0F8FAD5B-D9CB-469F-A165-70867728950E"_s;
        // QUuid::fromString() accepts braces, so parsing alone would not be enough to refuse this
        // row.
        QTest::newRow("braces") << u"{0F8FAD5B-D9CB-469F-A165-70867728950E}"_s;
        QTest::newRow("trailing text") << u"0F8FAD5B-D9CB-469F-A165-70867728950E.doc"_s;
    }
    // Lookups answer a bad id with an empty result, whereas save() throws, because there the
    // caller would otherwise believe the document was stored.
    void onlyUuidTextsHaveFiles()
    {
        QFETCH(QString, id);
        auto documents = library();
        QVERIFY(!documents->fileURL(id));
        QVERIFY(!documents->load(id));
        QVERIFY(!documents->index(id));
        StoredDocument stored = sampleDocument(id);
        try {
            documents->save(stored);
            QFAIL("no error");
        } catch (const DocumentLibraryError &error) {
            QCOMPARE(error.kind(), DocumentLibraryError::Kind::invalidFileName);
        }
        // Nothing has been saved under someId, so fileURL() depends on the form of the id and not
        // on the file being there.
        QCOMPARE(documents->fileURL(someId.toLower())->toLocalFile(), path(someId));
    }

    void loadMarksTheFileUsed()
    {
        auto documents = library();
        documents->save(sampleDocument(someId));
        const QDateTime old = m_now.addDays(-10);
        QVERIFY(setFileTime(path(someId), old));
        QVERIFY(documents->load(someId));
        // The file was set to ten days ago, so the new time must be less than one day before
        // m_now. The wide margin keeps the check independent of timing.
        QVERIFY(fileTime(path(someId)) > old.addDays(9));
    }

    void pruneRemovesOnlyLongUnusedFilesOncePerRun()
    {
        const QString stale = u"11111111-2222-3333-4444-555555555555"_s;
        const QString fresh = u"AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE"_s;
        auto documents = library();
        documents->save(sampleDocument(stale));
        documents->save(sampleDocument(fresh));
        // The ages are set after both saves, since writing a file gives it the current time. 31
        // days is old enough for removal and one day is not.
        QVERIFY(setFileTime(path(stale), m_now.addDays(-31)));
        QVERIFY(setFileTime(path(fresh), m_now.addDays(-1)));

        // The first miss of the run cleans up.
        QVERIFY(!documents->index(someId));
        QVERIFY(!QFile::exists(path(stale)));
        QVERIFY(QFile::exists(path(fresh)));

        // Later misses do not, even once the other file has aged.
        QVERIFY(setFileTime(path(fresh), m_now.addDays(-40)));
        // At 40 days the file is older than the one removed before, so only the once-per-run rule
        // can have kept it.
        QVERIFY(!documents->index(someId));
        QVERIFY(QFile::exists(path(fresh)));
    }

    void removeAll()
    {
        auto documents = library();
        const auto info = documents->add(u"harbour.pdf"_s, samplePages(), {});
        QVERIFY(documents->index(info.id));
        documents->removeAll();
        QVERIFY(!QDir(folder()).exists());
        // The index was available before the removal, so a miss here shows that the copy in memory
        // went along with the files.
        QVERIFY(!documents->index(info.id));
        // Nothing left to remove is an error too.
        QVERIFY_THROWS_EXCEPTION(DocumentLibraryError, documents->removeAll());
    }

    void saveFailures()
    {
        // Sealing fails: nothing is written.
        auto unsealed = std::make_unique<DocumentLibrary>(
            DocumentLibrary::Options { folder(), [](QByteArrayView) { return std::optional<QByteArray>(); },
                [](QByteArrayView text) { return std::optional<QByteArray>(text.toByteArray()); }, {}, {} });
        try {
            (void)unsealed->add(u"a.txt"_s, samplePages(), {});
            QFAIL("no error");
        } catch (const DocumentLibraryError &error) {
            QCOMPARE(error.kind(), DocumentLibraryError::Kind::unknown);
        }
        // A failed seal must not even leave an empty folder behind.
        QVERIFY(!QDir(folder()).exists());

        // The keyring gives no key: the sentence names the keyring.
        auto locked = std::make_unique<DocumentLibrary>(
            DocumentLibrary::Options { folder(), [](QByteArrayView text) { return std::optional<QByteArray>(text.toByteArray()); },
                [](QByteArrayView text) { return std::optional<QByteArray>(text.toByteArray()); }, {}, {}, [] { return false; } });
        try {
            (void)locked->add(u"a.txt"_s, samplePages(), {});
            QFAIL("no error");
        } catch (const DocumentLibraryError &error) {
            // Sealing itself would work in this library; only the last callback, which returns
            // false, can lead to this kind of error.
            QCOMPARE(error.kind(), DocumentLibraryError::Kind::keyringLocked);
            QVERIFY(QString::fromUtf8(error.what()).contains(u"keyring is locked"_s));
        }
        QVERIFY(!QDir(folder()).exists());

        // The folder cannot be made: the error is thrown and nothing is cached.
        QVERIFY(QDir().mkpath(m_dir->filePath(u"pravel"_s)));
        // A plain file now has the folder's name, so the folder can't be created. This relies on
        // the two cases above having left nothing at that path.
        QVERIFY(DocumentFixtures::writeFile(folder(), "in the way"));
        auto blocked = library();
        try {
            (void)blocked->add(u"a.txt"_s, samplePages(), {});
            QFAIL("no error");
        } catch (const DocumentLibraryError &error) {
            QCOMPARE(error.kind(), DocumentLibraryError::Kind::writeFailed);
            QVERIFY(!QString::fromStdString(error.what()).isEmpty());
        }
    }
};

QTEST_GUILESS_MAIN(DocumentLibraryTest)
#include "documentlibrarytest.moc"
