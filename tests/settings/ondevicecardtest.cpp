// The on-device models card downloading the background model from a local model hub: progress in
// place, the installed description afterwards, and a failed download's message with Download offered
// again.
#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/local/LocalLLM.h"
#include "settings/ui/SettingsView.h"
#include "support/FakeHttpServer.h"
#include "support/TinyGgufModel.h"

#include <QCryptographicHash>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray onDeviceCommit = "0123456789abcdef0123456789abcdef01234567";
const QString onDeviceRepo = u"tiny/model"_s;
const QString onDeviceFile = u"tiny-Q4_K_M.gguf"_s;

} // namespace

class OnDeviceCardTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeHttpServer> m_server;
    std::unique_ptr<Endpoints::ScopedOverride> m_hub;
    QByteArray m_model;

    LocalLLM::Options options()
    {
        LocalLLM::Options o;
        o.hubCacheRoot = m_dir->filePath(u"hub"_s);
        o.hubFile = [](LocalLLMTier) { return LocalLLMTiers::HubFile { onDeviceRepo, u"main"_s, onDeviceFile }; };
        o.currentTier = [] { return LocalLLMTier::compact; };
        return o;
    }

    void serve(const QByteArray &body)
    {
        const QByteArray hash = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
        m_server->on("*", u"/"_s + onDeviceRepo + u"/resolve/main/"_s + onDeviceFile)
            .reply(FakeHttpResponse::bytesWithRanges(body)
                       .withHeader("X-Repo-Commit", onDeviceCommit)
                       .withHeader("X-Linked-Etag", '"' + hash + '"'));
    }

private Q_SLOTS:
    void initTestCase()
    {
        if (!TinyGgufModel::available())
            QSKIP("built without llama.cpp");
        QStandardPaths::setTestModeEnabled(true);
        m_model = TinyGgufModel::bytes({ { u"Hello"_s, u"!"_s } });
        QVERIFY(!m_model.isEmpty());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        Settings::useIsolatedStorageForTests(m_dir->filePath(u"settings.json"_s));
        m_server = std::make_unique<FakeHttpServer>();
        QVERIFY(m_server->start());
        m_hub = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::modelHub, m_server->baseUrl());
    }

    void cleanup()
    {
        m_hub.reset();
        m_server.reset();
        m_dir.reset();
    }

    void downloadShowsProgressThenTheInstalledModel()
    {
        serve(m_model);
        LocalLLM llm(options());
        SettingsView::Services services;
        services.localLLM = &llm;
        services.physicalMemoryBytes = 16.0 * double(1ULL << 30);
        services.refreshProfile = []() -> QCoro::Task<void> { co_return; };
        SettingsView view(services);
        QVariantMap card = view.onDeviceModels();
        QVERIFY(card.value(u"llmDescription"_s).toString().contains(u"About 2.3 GB to download."_s));
        QVERIFY(!card.value(u"showsTierSection"_s).toBool());

        QList<double> fractions;
        connect(&view, &SettingsView::onDeviceModelsChanged, this, [&] {
            if (view.llmState().kind == SettingsView::InstallState::Kind::installing)
                fractions.append(view.llmState().fraction);
        });
        view.installLocalLLM();
        QCOMPARE(view.llmState().kind, SettingsView::InstallState::Kind::installing);
        QCOMPARE(view.onDeviceModels().value(u"llmPercent"_s), u"0%"_s);
        QTRY_COMPARE_WITH_TIMEOUT(view.llmState().kind, SettingsView::InstallState::Kind::idle, 60000);
        QVERIFY(fractions.size() >= 1);
        card = view.onDeviceModels();
        QVERIFY(card.value(u"llmInstalled"_s).toBool());
        QCOMPARE(card.value(u"llmDescription"_s).toString(),
            u"Qwen3 4B (4-bit) is handling memory extraction, summaries, dictation cleanup, and screen suggestions on "
            u"this computer."_s);
        QVERIFY(card.value(u"showsTierSection"_s).toBool());

        // The picker writes the tier and nothing else.
        view.setTierOverride(u"large"_s);
        QCOMPARE(Settings::shared().value(SettingsKeys::localLLMTier), u"large"_s);
        QVERIFY(view.onDeviceModels().value(u"tierNote"_s).toString().startsWith(u"Larger than the Qwen3 4B (4-bit)"_s));

        view.removeLocalLLM();
        QVERIFY(!view.onDeviceModels().value(u"llmInstalled"_s).toBool());
        QVERIFY(view.onDeviceModels().value(u"showsTierSection"_s).toBool()); // a tier was chosen
    }

    void aFailedDownloadShowsItsMessageAndOffersDownloadAgain()
    {
        m_server->on("*", u"/"_s + onDeviceRepo + u"/resolve/main/"_s + onDeviceFile)
            .reply(FakeHttpResponse::empty(404));
        LocalLLM llm(options());
        SettingsView::Services services;
        services.localLLM = &llm;
        services.refreshProfile = []() -> QCoro::Task<void> { co_return; };
        SettingsView view(services);
        view.installLocalLLM();
        QTRY_COMPARE_WITH_TIMEOUT(view.llmState().kind, SettingsView::InstallState::Kind::failed, 60000);
        const QString message = view.llmState().message;
        QVERIFY(!message.isEmpty());
        QCOMPARE(view.onDeviceModels().value(u"llmDescription"_s).toString(), message);
        QVERIFY(!view.onDeviceModels().value(u"llmInstalled"_s).toBool());

        serve(m_model);
        view.installLocalLLM();
        QCOMPARE(view.llmState().kind, SettingsView::InstallState::Kind::installing);
        QVERIFY(view.onDeviceModels().value(u"llmDescription"_s).toString().contains(u"GB to download"_s));
        QTRY_COMPARE_WITH_TIMEOUT(view.llmState().kind, SettingsView::InstallState::Kind::idle, 60000);
    }
};

QTEST_MAIN(OnDeviceCardTest)
#include "ondevicecardtest.moc"
