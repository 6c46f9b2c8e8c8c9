// The second brain's digest rewrite on the on-device route: a tiny real model, downloaded from a
// local hub, scripted to the rewrite and run through llama.cpp; no request reaches a provider.
// test-timeout: 240
// test-lock: memory-files
#include "knowledge/brain/BrainStore.h"
#include "knowledge/memory/CloudKitManager.h"

#include "knowledge/LocalSession.h"
#include "support/FakeHttpServer.h"
#include "support/TinyGgufModel.h"
#include "support/TinyModelHub.h"

#include "account/KeychainStore.h"
#include "base/AppPaths.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/local/LocalLLM.h"
#include "models/local/LocalLLMOnDeviceModel.h"
#include "models/local/LocalLLMTier.h"
#include "platform/PrivateKeyring.h"

#include <QtCore/QDir>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using MemoryRecordLogic::Predicate;
using MemoryRecordLogic::Record;

// Plays model hub and both providers from one fake server, then feeds three saved records through
// a BrainStore whose on-device model is a LocalLLM. The session comes up once for the class; the
// test installs the model, ingests, and then judges the route by the server's request log and the
// result by the entity in the brain's snapshot. The ending matters too: saves and the model's idle
// unload are waited for before the locals they use go away.
class BrainOnDeviceTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::vector<std::unique_ptr<Endpoints::ScopedOverride>> m_endpoints;
    CloudAccount m_account;

private Q_SLOTS:
    void initTestCase()
    {
        // Startup reports by text, where an empty string means success. Both provider endpoints
        // are overridden along with the hub, so a stray provider call would land in the same
        // server's log, where the test can see it.
        const QString failure = startLocalSession(m_keyring, m_dir, m_server, m_endpoints,
            { &Endpoints::anthropic, &Endpoints::openAI, &Endpoints::modelHub });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        Settings::shared().setValue(SettingsKeys::localLLMInstalled, true);
        Settings::shared().setValue(SettingsKeys::secondBrainBackfilled, true);
        CloudDatabase::setShared(nullptr);
        // The memory files sit in the application's data directory, not in m_dir, so files left by
        // an earlier run have to be deleted by name.
        QDir data(AppPaths::dataDirectory());
        for (const QString &name : data.entryList({ u"memor*"_s }, QDir::Files))
            data.remove(name);
        // A provider key is present: the rewrite must still stay on the device.
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
    }

    void cleanupTestCase()
    {
        // The overrides go before the server, so no endpoint is left pointing at a server that has
        // been destroyed.
        m_endpoints.clear();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    void digestRewriteRunsOnTheDevice()
    {
        if (!TinyGgufModel::available())
            QSKIP("built without llama.cpp");
        TinyGgufModel::Spec spec;
        // The model is scripted to say this sentence, and the digest is compared with it word for
        // word below, so the two must change together.
        spec.script = { u"Atlas shipped releases 1, 2 and 3 this spring."_s };
        const QByteArray model = TinyGgufModel::bytes(spec);
        QVERIFY(!model.isEmpty());
        const LocalLLMTiers::HubFile file = TinyGgufModel::serveOnHub(*m_server, u"tiny/brain"_s, model);
        // The model's idle unload sleeps on this clock; its end releases the sleeper.
        ManualClock clock;
        // Locals are destroyed in reverse order: onDevice goes before the llm it refers to, and
        // llm before the clock whose address it was given. Keep the declarations in this order.
        LocalLLM llm(TinyGgufModel::localOptions(m_dir.filePath(u"hub"_s), file, &clock));
        QCoro::waitFor(llm.install());
        LocalLLMOnDeviceModel onDevice(llm);

        CloudKitManager memories(m_account);
        QList<Record> records;
        // The keys differ but the subject is the same, so three facts gather under one entity,
        // "atlas". For i = 0 the key is "atlas0" and the summary ends in "release 1".
        for (int i = 0; i < 3; ++i) {
            Record record;
            record.key = u"atlas"_s + QString::number(i);
            record.subject = u"Atlas"_s;
            record.predicate = Predicate::decided;
            record.object = u"x"_s;
            record.summary = u"Atlas shipped release "_s + QString::number(i + 1);
            QCoro::waitFor(memories.saveMemory(record.key, record.summary, u"extracted"_s, {}, record));
            records.append(record);
        }
        BrainStore brain(m_dir.filePath(u"brain.dat"_s), memories);
        brain.setOnDeviceModel([&onDevice] { return &onDevice; });
        QCoro::waitFor(brain.ingestConversation(records, u"c1"_s, u"Atlas"_s));
        // Hub downloads have paths under the model's repository name, "tiny/brain"; a chat request
        // to a provider would have another path and fail here, with the path printed.
        for (const RecordedRequest &request : m_server->requests())
            QVERIFY2(request.path.startsWith(u"/tiny/"_s), qPrintable(request.path));
        const BrainLogic::Entity atlas = brain.snapshot().entities.value(u"atlas"_s);
        // The source is checked besides the text, because it records that a model wrote the
        // digest.
        QCOMPARE(atlas.digestSource, BrainLogic::DigestSource::model);
        QCOMPARE(atlas.digest, u"Atlas shipped releases 1, 2 and 3 this spring."_s);
        QTRY_COMPARE(brain.pendingSaves(), 0);
        // The idle unload runs and its task ends with the test.
        clock.advance(std::chrono::minutes(1));
        // Moving the manual clock ends the sleep without a real minute passing, but the unload
        // still finishes asynchronously. It is therefore polled for, and the loaded tier is
        // checked after that.
        QTRY_VERIFY(!llm.unloadPending());
        QVERIFY(!llm.loadedTier());
    }
};

QTEST_GUILESS_MAIN(BrainOnDeviceTest)
#include "brainondevicetest.moc"
