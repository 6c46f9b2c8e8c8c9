// One refinement through the real on-device model: a tiny model served by a local hub, installed,
// and asked through the adapter the application installs.
// test-timeout: 300
#include "suggestions/IntentRefiner.h"

#include "base/Endpoints.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/local/LocalLLM.h"
#include "models/local/LocalLLMOnDeviceModel.h"
#include "support/FakeHttpServer.h"
#include "support/TinyGgufModel.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QStandardPaths>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

const QByteArray kCommit = "0123456789abcdef0123456789abcdef01234567";
const QString kRepo = u"tiny/refiner"_s;
const QString kFile = u"tiny-Q4_K_M.gguf"_s;

} // namespace

// Runs one refinement end to end: a local server stands in for the model hub, LocalLLM downloads
// and installs the model from it, and the refiner reaches it through the shared adapter. The
// model's answer is fixed in advance, so the resulting intent can be compared exactly.
class RefinerLocalModelTest : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        if (!TinyGgufModel::available())
            QSKIP("built without llama.cpp");
        QStandardPaths::setTestModeEnabled(true);
        // Installing records itself in the shared settings, so these are moved into the temporary
        // directory before anything touches them.
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void refinesWithTheInstalledModel()
    {
        // Joined, the pieces read "email|Reply to Dana about the invoice|Invoice question". The
        // checks at the end expect the parts between the bars as kind, label and detail.
        const QByteArray model
            = TinyGgufModel::bytes({ { u"email|"_s, u"Reply to Dana about the invoice"_s, u"|Invoice question"_s } });
        QVERIFY(!model.isEmpty());
        FakeHttpServer hub;
        QVERIFY(hub.start());
        // Set before LocalLLM is built and kept until the test ends, so every download goes to the
        // local server.
        Endpoints::ScopedOverride pointed(&Endpoints::modelHub, hub.baseUrl());
        // The hash is taken from the very bytes served, so the entity tag below always agrees with
        // the file, whatever the model builder produces.
        const QByteArray hash = QCryptographicHash::hash(model, QCryptographicHash::Sha256).toHex();
        hub.on("*", u"/"_s + kRepo + u"/resolve/main/"_s + kFile)
            .reply(FakeHttpResponse::bytesWithRanges(model)
                       .withHeader("X-Repo-Commit", kCommit)
                       .withHeader("X-Linked-Etag", '"' + hash + '"'));
        LocalLLM::Options options;
        options.hubCacheRoot = m_dir.filePath(u"hub"_s);
        // Every tier maps to the same small file, so the choice of tier cannot lead to another
        // download.
        options.hubFile = [](LocalLLMTier) { return LocalLLMTiers::HubFile { kRepo, u"main"_s, kFile }; };
        options.currentTier = [] { return LocalLLMTier::compact; };
        LocalLLM llm(options);
        QCoro::waitFor(llm.install([](double) {}));
        // Checked before refining, so a failed installation shows up here and not as a missing
        // answer.
        QVERIFY(Settings::shared().value(SettingsKeys::localLLMInstalled));
        LocalLLMOnDeviceModel adapter(llm);
        OnDeviceLanguageModel::setShared(&adapter);
        // setShared() is given the address of a local object. Declared after the adapter, this
        // guard runs before the adapter is destroyed, also when a check returns early.
        const auto unset = qScopeGuard([] { OnDeviceLanguageModel::setShared(nullptr); });

        IntentRefiner refiner;
        CapturedContext context = CapturedContext::empty(u"Mail"_s);
        context.ocrText = u"From: Dana\nSubject: Invoice 2041\nCould you confirm the amount before Friday?"_s;
        const auto outcome = QCoro::waitFor(
            refiner.refine(DetectedIntent::defaultIntent(DetectedIntent::Kind::email), context, std::nullopt));
        QVERIFY(outcome && outcome->intent);
        QCOMPARE(outcome->intent->kind, DetectedIntent::Kind::email);
        QCOMPARE(outcome->intent->label, u"Reply to Dana about the invoice"_s);
        QCOMPARE(outcome->intent->detail, std::optional<QString>(u"Invoice question"_s));
        // This text is in none of the model's pieces, so it must come from the application and not
        // from the answer.
        QCOMPARE(outcome->intent->actionTitle, u"Draft follow-up"_s);
    }
};

QTEST_GUILESS_MAIN(RefinerLocalModelTest)
#include "refinerlocalmodeltest.moc"
