// The on-device model end to end: a tiny real model served by a local hub, downloaded, checked,
// loaded, run and unloaded.
// test-timeout: 300
#include "models/local/LocalLLM.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/TransportError.h"
#include "models/local/LlamaModel.h"
#include "models/local/LocalLLMOnDeviceModel.h"
#include "models/local/ModelHubClient.h"
#include "support/FakeHttpServer.h"
#include "support/TinyGgufModel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include <cstring>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

template <typename T> Outcome<T> run(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

template <typename E> QString errorText(const std::exception_ptr &error)
{
    if (!error)
        return u"<no error>"_s;
    try {
        std::rethrow_exception(error);
    } catch (const E &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return u"<other error>"_s;
    }
}

const QByteArray commit = "0123456789abcdef0123456789abcdef01234567";
const QString repo = u"tiny/model"_s;
const QString fileName = u"tiny-Q4_K_M.gguf"_s;

QByteArray sha256Hex(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

const QString damagedSentence = u"The on-device model file tiny-Q4_K_M.gguf is damaged and was not loaded. Remove the "
                                "on-device model and install it again."_s;

QByteArray localLLMTestReplaced(QByteArray bytes, const QByteArray &from, const QByteArray &to)
{
    const qsizetype at = bytes.indexOf(from);
    return at < 0 ? QByteArray() : bytes.replace(at, from.size(), to);
}

// The model with the element count of the array stored under `key` changed by `delta` (the count
// follows the key and the array's element type).
QByteArray localLLMTestCountChanged(QByteArray bytes, const QByteArray &key, int delta)
{
    const qsizetype at = bytes.indexOf(key);
    if (at < 0)
        return {};
    const qsizetype countAt = at + key.size() + 4 + 4;
    quint64 count = 0;
    std::memcpy(&count, bytes.constData() + countAt, sizeof count);
    count += quint64(qint64(delta));
    std::memcpy(bytes.data() + countAt, &count, sizeof count);
    return bytes;
}

} // namespace

class LocalLLMTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_hub;
    QByteArray m_model;
    LocalLLMTier m_tier = LocalLLMTier::compact;

    QString cacheRoot() const { return m_dir->filePath(u"hub"_s); }
    QString resolvePath(const QString &repository = repo) const
    {
        return u"/"_s + repository + u"/resolve/main/"_s + fileName;
    }

    // Serves `body` the way the hub does: HEAD and GET, the hash and commit in headers, ranges.
    void serve(const QByteArray &body, const QString &repository = repo, QByteArray publishedHash = {})
    {
        if (publishedHash.isNull())
            publishedHash = sha256Hex(body);
        FakeHttpResponse answer = FakeHttpResponse::bytesWithRanges(body).withHeader("X-Repo-Commit", commit);
        if (!publishedHash.isEmpty())
            answer = answer.withHeader("X-Linked-Etag", '"' + publishedHash + '"');
        m_server->on("*", resolvePath(repository)).reply(answer);
    }

    LocalLLM::Options options(Clock *clock = nullptr)
    {
        LocalLLM::Options o;
        o.clock = clock;
        o.hubCacheRoot = cacheRoot();
        o.hubFile = [](LocalLLMTier tier) {
            const QString id = tier == LocalLLMTier::compact ? repo : repo + u"-"_s + LocalLLMTiers::rawValue(tier);
            return LocalLLMTiers::HubFile { id, u"main"_s, fileName };
        };
        o.currentTier = [this] { return m_tier; };
        return o;
    }

    int requestsFor(const QByteArray &method) const
    {
        int n = 0;
        for (const RecordedRequest &r : m_server->requests())
            n += r.method == method ? 1 : 0;
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!TinyGgufModel::available())
            QSKIP("built without llama.cpp");
        QStandardPaths::setTestModeEnabled(true);
        m_model = TinyGgufModel::bytes({ { u"<think>"_s, u"plan"_s, u"</think>"_s, u"\n\n"_s, u"Hello"_s, u"!"_s } });
        QVERIFY(!m_model.isEmpty());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        Settings::useIsolatedStorageForTests(m_dir->filePath(u"settings.json"_s));
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_hub = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::modelHub, m_server->baseUrl());
        m_tier = LocalLLMTier::compact;
    }

    void cleanup()
    {
        m_hub.reset();
        m_server.reset();
        m_dir.reset();
    }

    // Install downloads into the hub layout, loads and marks the model installed; generate runs
    // the real model and returns its answer without the reasoning block.
    void installThenGenerate()
    {
        serve(m_model);
        LocalLLM llm(options());
        QList<double> fractions;
        auto progress = [&fractions](double f) { fractions.append(f); };
        const Outcome<void> installed = run(llm.install(progress));
        QVERIFY2(installed.has_value(), qPrintable(errorText<std::exception>(installed.error())));
        QCOMPARE(Settings::shared().value(SettingsKeys::localLLMInstalled), true);
        QCOMPARE(llm.loadedTier(), LocalLLMTier::compact);
        QVERIFY(!llm.unloadPending());
        QVERIFY(!fractions.isEmpty());
        QCOMPARE(fractions.last(), 1.0);
        QVERIFY(std::is_sorted(fractions.cbegin(), fractions.cend()));

        const QString folder = cacheRoot() + u"/models--tiny--model"_s;
        const QFileInfo link(folder + u"/snapshots/"_s + QString::fromLatin1(commit) + u'/' + fileName);
        QVERIFY(link.isSymLink());
        QCOMPARE(link.canonicalFilePath(),
            QFileInfo(folder + u"/blobs/"_s + QString::fromLatin1(sha256Hex(m_model))).canonicalFilePath());
        QFile ref(folder + u"/refs/main"_s);
        QVERIFY(ref.open(QIODevice::ReadOnly));
        QCOMPARE(ref.readAll(), commit);

        const Outcome<QString> answer = run(llm.generate(u"Say hello."_s, 50, 0.0f));
        QVERIFY2(answer.has_value(), qPrintable(errorText<std::exception>(answer.error())));
        QCOMPARE(*answer, u"Hello!"_s);
        QVERIFY(llm.unloadPending());

        // The adapter the background jobs use reaches the same model.
        LocalLLMOnDeviceModel adapter(llm);
        QVERIFY(adapter.isCompactTier());
        QCOMPARE(run(adapter.generate(u"Again."_s, 50, 0.2f)).value(), u"Hello!"_s);
    }

    // Once downloaded, a new instance (a later launch) loads from the cache without the network.
    void cachedWeightsNeedNoNetwork()
    {
        serve(m_model);
        {
            LocalLLM first(options());
            QVERIFY(run(first.ensureLoaded()).has_value());
        }
        m_server->stop();
        LocalLLM second(options());
        const Outcome<QString> answer = run(second.generate(u"hi"_s, 50, 0.0f));
        QVERIFY2(answer.has_value(), qPrintable(errorText<std::exception>(answer.error())));
        QCOMPARE(*answer, u"Hello!"_s);
    }

    void maxTokensBoundsTheAnswer()
    {
        TinyGgufModel::Spec looping { { u"ab"_s, u"c"_s } };
        looping.loop = true;
        serve(TinyGgufModel::bytes(looping));
        LocalLLM llm(options());
        QCOMPARE(run(llm.generate(u"go"_s, 5, 0.0f)).value(), u"abcabcab"_s);
        QCOMPARE(run(llm.generate(u"go"_s, 0, 0.0f)).value(), QString());
    }

    // A cut transfer keeps its bytes; the next attempt asks only for the rest.
    void interruptedDownloadResumes()
    {
        serve(m_model);
        m_server->on("GET", resolvePath())
            .once()
            .reply(FakeHttpResponse::bytesWithRanges(m_model)
                       .withHeader("X-Repo-Commit", commit)
                       .withDropAfterBytes(4000));
        ModelHubClient client(m_server->baseUrl(), ModelHubCache(cacheRoot()));
        const QStringList files { fileName };
        const Outcome<QString> first = run(client.snapshot(repo, u"main"_s, files));
        QVERIFY(!first.has_value());
        QVERIFY(errorText<TransportError>(first.error()) != u"<other error>"_s);
        const QString part = cacheRoot() + u"/models--tiny--model/blobs/"_s + QString::fromLatin1(sha256Hex(m_model))
            + u".incomplete"_s;
        QCOMPARE(QFileInfo(part).size(), 4000);

        m_server->clearRequests();
        const Outcome<QString> second = run(client.snapshot(repo, u"main"_s, files));
        QVERIFY2(second.has_value(), qPrintable(errorText<std::exception>(second.error())));
        QCOMPARE(m_server->lastRequest().header("Range"), "bytes=4000-"_ba);
        QFile whole(*second + u'/' + fileName);
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QCOMPARE(whole.readAll(), m_model);
        QVERIFY(!QFileInfo::exists(part));
    }

    void refusedDownloads_data()
    {
        QTest::addColumn<QByteArray>("publishedHash");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("expectedGets");

        QTest::newRow("no published hash")
            << QByteArray("") << 200
            << u"The model hub published no SHA-256 checksum for tiny-Q4_K_M.gguf, so it was not downloaded."_s << 0;
        QTest::newRow("a Git hash is no SHA-256")
            << QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709") << 200
            << u"The model hub published no SHA-256 checksum for tiny-Q4_K_M.gguf, so it was not downloaded."_s << 0;
        QTest::newRow("bytes differ from the hash")
            << sha256Hex("other") << 200
            << u"The downloaded file tiny-Q4_K_M.gguf did not match its checksum and was deleted."_s << 1;
        QTest::newRow("missing on the hub")
            << QByteArray() << 404
            << u"The model file tiny-Q4_K_M.gguf is not available on the model hub (status 404)."_s << 0;
    }
    void refusedDownloads()
    {
        QFETCH(QByteArray, publishedHash);
        QFETCH(int, status);
        QFETCH(QString, message);
        QFETCH(int, expectedGets);
        if (status == 200)
            serve(m_model, repo, publishedHash);
        else
            m_server->on("*", resolvePath()).reply(FakeHttpResponse::empty(status));

        LocalLLM llm(options());
        const Outcome<void> installed = run(llm.install());
        QVERIFY(!installed.has_value());
        QCOMPARE(errorText<ModelDownloadError>(installed.error()), message);
        QCOMPARE(requestsFor("GET"), expectedGets);
        QCOMPARE(Settings::shared().value(SettingsKeys::localLLMInstalled), false);
        QVERIFY(!llm.loadedTier());
        // Nothing unverified is left where a later load would take it.
        const QDir blobs(cacheRoot() + u"/models--tiny--model/blobs"_s);
        QCOMPARE(blobs.entryList(QDir::Files), QStringList());
    }

    void unreadableModelFailsTheLoad()
    {
        serve("GGUF but not really");
        LocalLLM llm(options());
        const Outcome<QString> answer = run(llm.generate(u"hi"_s, 10, 0.0f));
        QVERIFY(!answer.has_value());
        QCOMPARE(errorText<LocalLLMError>(answer.error()), damagedSentence);
        QVERIFY(!llm.loadedTier());
        QVERIFY(!llm.unloadPending());
    }

    // Damaged copies of a sound model are refused with a sentence; the runtime would abort the
    // process on some of them (a repeated token among them).
    void damagedFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const qsizetype tensorTable = m_model.indexOf("token_embd.weight");
        QVERIFY(tensorTable > 0);
        QTest::newRow("cut in the header") << m_model.left(20);
        QTest::newRow("cut in the metadata") << m_model.left(600);
        QTest::newRow("cut in the tensor table") << m_model.left(tensorTable + 10);
        QTest::newRow("cut in the weights") << m_model.chopped(100);
        QTest::newRow("not GGUF") << QByteArray(m_model).replace(0, 4, "GGUX");
        QTest::newRow("a token repeated") << localLLMTestReplaced(m_model, "<0x41>", "<0x42>");
        QTest::newRow("more scores than tokens") << localLLMTestCountChanged(m_model, "tokenizer.ggml.scores", +1);
        QTest::newRow("fewer token types than tokens")
            << localLLMTestCountChanged(m_model, "tokenizer.ggml.token_type", -1);
        QByteArray moreTensors = m_model;
        moreTensors[8] = char(moreTensors[8] + 1);
        QTest::newRow("one tensor more than written") << moreTensors;
    }
    void damagedFilesAreRefused()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(bytes != m_model);
        const QString path = m_dir->filePath(fileName);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();
        try {
            (void)LlamaModel::load(path);
            QFAIL("the damaged file was loaded");
        } catch (const LocalLLMError &error) {
            QCOMPARE(QString::fromUtf8(error.what()), damagedSentence);
        }
    }

    // A cached file changed after its download is refused by its checksum; once it holds the
    // downloaded bytes again it loads (read anew, as its record no longer fits the file).
    void changedCachedFileIsRefused()
    {
        serve(m_model);
        {
            LocalLLM first(options());
            QVERIFY(run(first.ensureLoaded()).has_value());
        }
        const QString blob = cacheRoot() + u"/models--tiny--model/blobs/"_s + QString::fromLatin1(sha256Hex(m_model));
        QByteArray changed = m_model;
        changed[changed.size() - 200] = char(changed[changed.size() - 200] ^ 0x10); // a weight, the file stays sound
        const auto overwrite = [&blob](const QByteArray &bytes) {
            QFile file(blob);
            return file.open(QIODevice::ReadWrite) && file.write(bytes) == bytes.size();
        };
        QVERIFY(overwrite(changed));

        LocalLLM second(options());
        const Outcome<QString> refused = run(second.generate(u"hi"_s, 50, 0.0f));
        QVERIFY(!refused.has_value());
        QCOMPARE(errorText<LocalLLMError>(refused.error()),
            u"The on-device model file tiny-Q4_K_M.gguf no longer matches the checksum it was downloaded with, so "
            "it was not loaded. Remove the on-device model and install it again."_s);
        QVERIFY(!second.loadedTier());

        QVERIFY(overwrite(m_model));
        const Outcome<QString> answer = run(second.generate(u"hi"_s, 50, 0.0f));
        QVERIFY2(answer.has_value(), qPrintable(errorText<std::exception>(answer.error())));
        QCOMPARE(*answer, u"Hello!"_s);
    }

    // The model goes 30 seconds after the last generation began; a second one restarts the timer.
    void idleUnload()
    {
        serve(m_model);
        ManualClock clock;
        LocalLLM llm(options(&clock));
        QVERIFY(run(llm.generate(u"one"_s, 10, 0.0f)).has_value());
        clock.advance(20s);
        QVERIFY(run(llm.generate(u"two"_s, 10, 0.0f)).has_value());
        clock.advance(20s);
        QCOMPARE(llm.loadedTier(), LocalLLMTier::compact);
        clock.advance(9s);
        QCOMPARE(llm.loadedTier(), LocalLLMTier::compact);
        clock.advance(1s);
        QTRY_VERIFY(!llm.loadedTier().has_value());
        QVERIFY(!llm.unloadPending());

        // ensureLoaded stops a pending unload; scheduleUnload starts it again.
        QVERIFY(run(llm.generate(u"three"_s, 10, 0.0f)).has_value());
        QVERIFY(run(llm.ensureLoaded()).has_value());
        QVERIFY(!llm.unloadPending());
        clock.advance(60s);
        QCOMPARE(llm.loadedTier(), LocalLLMTier::compact);
        llm.scheduleUnload();
        clock.advance(30s);
        QTRY_VERIFY(!llm.loadedTier().has_value());
    }

    // A tier chosen in the settings takes effect at the next load; remove deletes every tier.
    void tierChangeThenRemove()
    {
        serve(m_model);
        serve(m_model, repo + u"-standard"_s);
        LocalLLM llm(options());
        QVERIFY(run(llm.install()).has_value());
        m_tier = LocalLLMTier::standard;
        QVERIFY(run(llm.generate(u"hi"_s, 10, 0.0f)).has_value());
        QCOMPARE(llm.loadedTier(), LocalLLMTier::standard);
        QVERIFY(QFileInfo::exists(cacheRoot() + u"/models--tiny--model"_s));
        QVERIFY(QFileInfo::exists(cacheRoot() + u"/models--tiny--model-standard"_s));

        llm.remove();
        QCOMPARE(Settings::shared().value(SettingsKeys::localLLMInstalled), false);
        QVERIFY(!llm.loadedTier());
        QVERIFY(!llm.unloadPending());
        QCOMPARE(QDir(cacheRoot()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
        llm.remove(); // nothing left: no failure
    }
};

QTEST_GUILESS_MAIN(LocalLLMTest)
#include "localllmtest.moc"
