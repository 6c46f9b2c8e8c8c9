// test-timeout: 180
#include "models/local/WordVectorFiles.h"
#include "settings/ui/WordVectorsRow.h"
#include "vault/ObsidianIndex.h"
#include "vault/WordVectorTable.h"

#include "base/async/Outcome.h"
#include "models/TransportError.h"
#include "support/FakeHttpServer.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

#include <bit>

using namespace Qt::StringLiterals;

namespace {

const QString commit = u"89abcdef0123456789abcdef0123456789abcdef"_s;

// Forty words in five clusters of eight, 8 wide; "##s" and "##ing" are continuation pieces.
QStringList words()
{
    QStringList list;
    const QStringList stems { u"garden"_s, u"invoice"_s, u"guitar"_s, u"trail"_s, u"oven"_s };
    for (const QString &stem : stems) {
        for (int i = 0; i < 6; ++i)
            list.append(stem + QString(QChar(u'a' + i)));
        list.append(stem);
        list.append(stem + u"x"_s);
    }
    list.append({ u"##s"_s, u"##ing"_s });
    return list;
}

QByteArray safetensors(qint64 rows, int columns, const QByteArray &dtype = "F32", qint64 dataRows = -1)
{
    if (dataRows < 0)
        dataRows = rows;
    const QJsonObject tensor { { u"dtype"_s, QString::fromLatin1(dtype) },
        { u"shape"_s, QJsonArray { rows, columns } }, { u"data_offsets"_s, QJsonArray { 0, dataRows * columns * 4 } } };
    const QByteArray header = QJsonDocument(QJsonObject { { u"embeddings"_s, tensor } }).toJson(QJsonDocument::Compact);
    QByteArray out;
    for (int i = 0; i < 8; ++i)
        out.append(char((quint64(header.size()) >> (8 * i)) & 0xFF));
    out += header;
    for (qint64 r = 0; r < dataRows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const float value = (c == (r / 8) % columns) ? 1.0f : 0.01f * float(c + 1);
            const quint32 bits = std::bit_cast<quint32>(value);
            for (int b = 0; b < 4; ++b)
                out.append(char((bits >> (8 * b)) & 0xFF));
        }
    }
    return out;
}

QByteArray tokenizer(const QString &type = u"WordPiece"_s, int extraID = -1)
{
    QJsonObject vocab;
    const QStringList list = words();
    for (int i = 0; i < list.size(); ++i)
        vocab.insert(list[i], i);
    if (extraID >= 0)
        vocab.insert(u"stray"_s, extraID);
    return QJsonDocument(QJsonObject { { u"model"_s,
                             QJsonObject { { u"type"_s, type }, { u"vocab"_s, vocab },
                                 { u"continuing_subword_prefix"_s, u"##"_s } } } })
        .toJson(QJsonDocument::Compact);
}

QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

template <typename T> Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

QString errorText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

} // namespace

class WordVectorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tableReadsWordPieces()
    {
        const auto table = WordVectorTable::fromBytes(safetensors(42, 8), tokenizer(), 5);
        QVERIFY(table);
        QCOMPARE(table->dimension(), 8);
        QCOMPARE(table->tableID(), 5);
        QCOMPARE(table->pieces(u"gardena"_s), std::optional(std::vector<int> { 0 }));
        // "gardens" is "garden" and "##s": the mean of both rows.
        QCOMPARE(table->pieces(u"gardens"_s), std::optional(std::vector<int> { 6, 40 }));
        const auto mean = table->vector(u"gardens"_s);
        QVERIFY(mean);
        QVERIFY(std::abs((*mean)[0] - (1.0 + 0.01) / 2) < 1e-6);
        QVERIFY(!table->vector(u"zebra"_s));
        QVERIFY(!table->vector(u"gardenq"_s));
        const auto vector = ObsidianIndex::embeddingVector(u"gardena gardenb and invoicea"_s, table.get());
        QVERIFY(vector);
        QCOMPARE(int(vector->size()), 8);
    }

    void brokenFilesGiveNoTable_data()
    {
        QTest::addColumn<QByteArray>("matrix");
        QTest::addColumn<QByteArray>("vocabulary");
        QByteArray huge(8, '\0');
        huge[2] = 0x20; // a header length of 2 MiB
        QTest::newRow("header over 1 MiB") << huge + QByteArray(64, ' ') << tokenizer();
        QTest::newRow("short file") << QByteArray("abc") << tokenizer();
        QTest::newRow("not F32") << safetensors(42, 8, "F16") << tokenizer();
        QTest::newRow("data shorter than shape") << safetensors(42, 8, "F32", 41) << tokenizer();
        QTest::newRow("id beyond rows") << safetensors(42, 8) << tokenizer(u"WordPiece"_s, 42);
        QTest::newRow("not WordPiece") << safetensors(42, 8) << tokenizer(u"BPE"_s);
        QTest::newRow("tokenizer not JSON") << safetensors(42, 8) << QByteArray("{");
    }
    void brokenFilesGiveNoTable()
    {
        QFETCH(QByteArray, matrix);
        QFETCH(QByteArray, vocabulary);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(u"The word-vector table was not loaded"_s));
        QVERIFY(!WordVectorTable::fromBytes(matrix, vocabulary, 1));
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_matrix = safetensors(42, 8);
        m_tokenizer = tokenizer();
    }
    void cleanup()
    {
        m_server.reset();
        m_dir.reset();
    }

    void pinnedFetchRecordsAndLoads()
    {
        serve(m_tokenizer);
        const auto fetched = run(fetch());
        QVERIFY2(fetched.has_value(), qPrintable(fetched.has_value() ? QString() : errorText(fetched.error())));
        QCOMPARE(fetched->revision, commit);
        QCOMPARE(fetched->sha256.value(WordVectorFiles::tokenizerFile), sha256(m_tokenizer));
        QCOMPARE(fetched->sha256.value(WordVectorFiles::matrixFile), sha256(m_matrix));
        QCOMPARE(WordVectorFiles::readRecord(recordPath()), std::optional(*fetched));
        // Every download named the resolved commit, not the moving revision.
        for (const RecordedRequest &request : m_server->requests()) {
            if (request.path.contains(u"/resolve/"_s))
                QVERIFY(request.path.contains(commit));
        }
        const auto table = WordVectorFiles::loadRecorded(recordPath(), ModelHubCache(cacheRoot()));
        QVERIFY(table);
        QCOMPARE(table->dimension(), 8);
        QCOMPARE(table->tableID(), WordVectorFiles::tableID(*fetched));

        // A damaged file afterwards: the launch takes the absent path.
        const QString matrixPath = *ModelHubCache(cacheRoot()).cachedFile(WordVectorFiles::repository, commit,
            WordVectorFiles::matrixFile);
        QFile file(QFileInfo(matrixPath).canonicalFilePath());
        QVERIFY(file.open(QIODevice::ReadWrite));
        file.seek(100);
        file.write("XXXX");
        file.close();
        QVERIFY(!WordVectorFiles::loadRecorded(recordPath(), ModelHubCache(cacheRoot())));
    }

    void mismatchesAreRefused_data()
    {
        QTest::addColumn<bool>("badTokenizer");
        QTest::addColumn<QString>("message");
        QTest::newRow("tokenizer unlike its listed blob")
            << true << u"The downloaded file tokenizer.json did not match the model hub's listing, so it was not kept."_s;
        QTest::newRow("matrix unlike its published checksum")
            << false << u"The downloaded file model.safetensors did not match its checksum and was deleted."_s;
    }
    void mismatchesAreRefused()
    {
        QFETCH(bool, badTokenizer);
        QFETCH(QString, message);
        serve(badTokenizer ? m_tokenizer + " " : m_tokenizer, badTokenizer ? QByteArray() : QByteArray("tampered"));
        const auto fetched = run(fetch());
        QVERIFY(!fetched.has_value());
        QCOMPARE(errorText(fetched.error()), message);
        QVERIFY(!QFileInfo::exists(recordPath()));
    }

    void cutDownloadResumes()
    {
        serve(m_tokenizer);
        m_server->on("GET", resolve(WordVectorFiles::matrixFile))
            .once()
            .reply(FakeHttpResponse::bytesWithRanges(m_matrix)
                       .withHeader("X-Repo-Commit", commit.toLatin1())
                       .withDropAfterBytes(500));
        QVERIFY(!run(fetch()).has_value());
        m_server->clearRequests();
        const auto fetched = run(fetch());
        QVERIFY2(fetched.has_value(), qPrintable(fetched.has_value() ? QString() : errorText(fetched.error())));
        QByteArray range;
        for (const RecordedRequest &request : m_server->requests()) {
            if (request.method == "GET" && request.path.endsWith(WordVectorFiles::matrixFile))
                range = request.header("Range");
        }
        QCOMPARE(range, "bytes=500-"_ba);
        QVERIFY(WordVectorFiles::loadRecorded(recordPath(), ModelHubCache(cacheRoot())));
    }

    // The settings row: the offer, a download to the recorded files, a refused one, and removal.
    void settingsRowDownloadsAndRemoves()
    {
        WordVectorsRow row;
        row.setLocations(m_server->baseUrl(), cacheRoot(), recordPath());
        QVERIFY(!row.installed());
        QCOMPARE(row.description(),
            u"Lets vault recall match notes by meaning, not only by their words. About 31 MB, fetched once from the model hub."_s);
        serve(m_tokenizer, "tampered");
        row.download();
        QCOMPARE(row.installState(), u"installing"_s);
        QTRY_COMPARE(row.installState(), u"failed"_s);
        QCOMPARE(row.description(), u"The word vectors could not be fetched: The downloaded file model.safetensors did "_s
                                    u"not match its checksum and was deleted."_s);
        QVERIFY(!row.installed());

        m_server.reset();
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        row.setLocations(m_server->baseUrl(), cacheRoot(), recordPath());
        serve(m_tokenizer);
        row.download();
        QTRY_COMPARE(row.installState(), u"idle"_s);
        QVERIFY(row.installed());
        QVERIFY(WordVectorFiles::loadRecorded(recordPath(), ModelHubCache(cacheRoot())));
        row.remove();
        QVERIFY(!row.installed());
        QVERIFY(!QFileInfo::exists(ModelHubCache(cacheRoot()).repositoryFolder(WordVectorFiles::repository)));
    }

private:
    QString cacheRoot() const { return m_dir->filePath(u"hub"_s); }
    QString recordPath() const { return m_dir->filePath(u"word-vectors.json"_s); }
    QString resolve(const QString &file) const
    {
        return u"/"_s + WordVectorFiles::repository + u"/resolve/"_s + commit + u'/' + file;
    }
    QCoro::Task<WordVectorFiles::Record> fetch()
    {
        return WordVectorFiles::fetch(m_server->baseUrl(), ModelHubCache(cacheRoot()), recordPath());
    }

    // The hub: the revision, the listing of the commit and both files (the matrix with its
    // published SHA-256, the tokenizer as a git file without one).
    void serve(const QByteArray &tokenizerBytes, QByteArray publishedMatrixHash = {})
    {
        if (publishedMatrixHash.isEmpty())
            publishedMatrixHash = sha256(m_matrix).toLatin1();
        const QString repo = WordVectorFiles::repository;
        m_server->on("GET", u"/api/models/"_s + repo + u"/revision/main"_s)
            .reply(FakeHttpResponse::json(QJsonObject { { u"sha"_s, commit } }));
        const QJsonArray tree {
            QJsonObject { { u"type"_s, u"file"_s }, { u"path"_s, WordVectorFiles::tokenizerFile },
                { u"oid"_s, WordVectorFiles::gitBlobID(m_tokenizer) } },
            QJsonObject { { u"type"_s, u"file"_s }, { u"path"_s, WordVectorFiles::matrixFile },
                { u"oid"_s, WordVectorFiles::gitBlobID("pointer") },
                { u"lfs"_s, QJsonObject { { u"oid"_s, sha256(m_matrix) }, { u"size"_s, m_matrix.size() } } } },
        };
        m_server->on("GET", u"/api/models/"_s + repo + u"/tree/"_s + commit).reply(FakeHttpResponse::json(tree));
        m_server->on("*", resolve(WordVectorFiles::tokenizerFile))
            .reply(FakeHttpResponse::bytesWithRanges(tokenizerBytes)
                       .withHeader("X-Repo-Commit", commit.toLatin1())
                       .withHeader("ETag", '"' + WordVectorFiles::gitBlobID(tokenizerBytes).toLatin1() + '"'));
        m_server->on("*", resolve(WordVectorFiles::matrixFile))
            .reply(FakeHttpResponse::bytesWithRanges(publishedMatrixHash == "tampered" ? m_matrix + "x" : m_matrix)
                       .withHeader("X-Repo-Commit", commit.toLatin1())
                       .withHeader("X-Linked-Etag", '"' + sha256(m_matrix).toLatin1() + '"'));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    QByteArray m_matrix;
    QByteArray m_tokenizer;
};

QTEST_GUILESS_MAIN(WordVectorsTest)
#include "wordvectorstest.moc"
