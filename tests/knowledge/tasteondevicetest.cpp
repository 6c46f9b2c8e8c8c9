// The answer-style learner on the on-device route: five ended conversations read by a tiny real
// model, downloaded from a local hub and run through llama.cpp, with a provider key present; no
// request reaches a provider, and the learned profile follows the model's evidence.
// test-timeout: 240
#include "knowledge/taste/IntelligenceTaste.h"

#include "knowledge/LocalSession.h"
#include "support/FakeHttpServer.h"
#include "support/TinyGgufModel.h"
#include "support/TinyModelHub.h"

#include "account/KeychainStore.h"
#include "base/Endpoints.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/local/LocalLLM.h"
#include "models/local/LocalLLMOnDeviceModel.h"
#include "models/local/LocalLLMTier.h"
#include "platform/PrivateKeyring.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace IntelligenceTasteLogic;

class TasteOnDeviceTest : public QObject {
    Q_OBJECT

    KeyringTesting::PrivateKeyring m_keyring;
    QTemporaryDir m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::vector<std::unique_ptr<Endpoints::ScopedOverride>> m_endpoints;

private Q_SLOTS:
    void initTestCase()
    {
        const QString failure = startLocalSession(m_keyring, m_dir, m_server, m_endpoints,
            { &Endpoints::anthropic, &Endpoints::openAI, &Endpoints::modelHub });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        Settings::shared().setValue(SettingsKeys::intelligenceTasteEnabled, true);
        Settings::shared().setValue(SettingsKeys::localLLMInstalled, true);
        // A provider key is present: the reading must still stay on the device.
        KeychainStore::saveString(u"sk-own-key"_s, KeychainStore::openAIAPIKeyItem);
        const KeychainStore::AuthSession session { u"access"_s, u"refresh"_s,
            QDateTime::currentDateTimeUtc().addDays(1), u"user-1@example.com"_s, u"user-1"_s, std::nullopt };
        KeychainStore::saveString(QString::fromUtf8(session.toJson()), KeychainStore::sessionItem);
    }

    void cleanupTestCase()
    {
        m_endpoints.clear();
        m_server.reset();
        KeychainStore::deleteAll();
    }

    void fiveConversationsAreReadOnTheDevice()
    {
        if (!TinyGgufModel::available())
            QSKIP("built without llama.cpp");
        TinyGgufModel::Spec spec;
        spec.script = { uR"({"evidence": [{"message": "1.0", "dimension": "length", "value": "short", "type": "explicit_statement", "scope": "global", "topic": null, "quote": "prefer short answers"}]})"_s };
        // The extraction prompt and five conversations are longer than the helper's default context.
        spec.contextLength = 8192;
        const QByteArray model = TinyGgufModel::bytes(spec);
        QVERIFY(!model.isEmpty());
        const LocalLLMTiers::HubFile file = TinyGgufModel::serveOnHub(*m_server, u"tiny/taste"_s, model);
        // The model's idle unload sleeps on this clock; its end releases the sleeper.
        ManualClock clock;
        LocalLLM llm(TinyGgufModel::localOptions(m_dir.filePath(u"hub"_s), file, &clock));
        QCoro::waitFor(llm.install());
        LocalLLMOnDeviceModel onDevice(llm);

        IntelligenceTaste taste(m_dir.filePath(u"intelligence-taste.dat"_s));
        taste.setOnDeviceModel([&onDevice] { return &onDevice; });
        QCoro::waitFor(taste.load());
        for (int n = 0; n < 5; ++n) {
            QList<EndedMessage> messages;
            for (int i = 0; i < 4; ++i) {
                messages.append({ u"user"_s,
                    i == 0 ? u"I generally prefer short answers, thanks."_s
                           : u"Question "_s + QString::number(i) + u" about garden plan "_s + QString::number(n) });
                messages.append({ u"assistant"_s, u"Answer "_s + QString::number(i) });
            }
            QCoro::waitFor(taste.conversationEnded(
                messages, u"conv-"_s + QString::number(n), false, false, std::nullopt, std::nullopt));
        }
        for (const RecordedRequest &request : m_server->requests())
            QVERIFY2(request.path.startsWith(u"/tiny/"_s), qPrintable(request.path));
        QCOMPARE(taste.state().extractions.size(), 5);
        QVERIFY(taste.state().profile);
        QCOMPARE(taste.state().profile->defaults.value(Dimension::length), Value::short_);
        QTRY_COMPARE(taste.pendingSaves(), 0);
        // The idle unload runs and its task ends with the test.
        clock.advance(std::chrono::minutes(1));
        QTRY_VERIFY(!llm.unloadPending());
        QVERIFY(!llm.loadedTier());
    }
};

QTEST_GUILESS_MAIN(TasteOnDeviceTest)
#include "tasteondevicetest.moc"
