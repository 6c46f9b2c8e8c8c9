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
        QCOMPARE(errorText<LocalLLMError>(answer.error()),
            u"The on-device model could not be loaded from tiny-Q4_K_M.gguf."_s);
        QVERIFY(!llm.loadedTier());
        QVERIFY(!llm.unloadPending());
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
