// The suggestion row as the application joins it: the panel's view model over the installed intent
// source (the keyword pass, then the on-device refinement with a scripted model).
// test-env: display
#include "conversation/SpotlightViewModel.h"

#include "ScriptedOnDeviceModel.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "context/screen/ContextEngine.h"
#include "context/screen/ContextIntentSource.h"
#include "suggestions/IntentRefiner.h"

#include <QtCore/QStandardPaths>
#include <QtCore/QVariantMap>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Stands in for the screen capture: each await hands back the same stored read at once and ignores
// the stop token, so a test row depends only on the text put in `read`.
struct TerminalScreen final : TurnScreenSource {
    std::optional<CapturedContext> read;
    std::optional<QString> lastTargetAppName() const override { return std::nullopt; }
    QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token) override
    {
        // A copy: the compiler moves from a member named in co_return.
        std::optional<CapturedContext> copy = read;
        co_return copy;
    }
};

} // namespace

class SuggestionRowTest : public QObject {
    Q_OBJECT
    TerminalScreen m_screen;
    // Holds the settings file. As a member it lasts for all the rows; the directory is deleted
    // with the test object.
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        // Both redirections come before the first use of Settings::shared() in this test, so that
        // the values written below land in the temporary directory and not in the user's own
        // settings.
        QStandardPaths::setTestModeEnabled(true);
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, true);
        CapturedContext read = CapturedContext::empty(u"Terminal"_s);
        // The compiler error line is what the keyword pass has to recognise: the rows that keep
        // its result expect the kind "error" and the label "Fix the error on screen".
        read.ocrText = u"$ make\nmain.c:42:7: error: expected ';' before '}' token\nbuild failed"_s;
        m_screen.read = read;
    }

    void rowFromThePassThenTheModel_data()
    {
        QTest::addColumn<bool>("localModel");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("label"); // empty: no row
        QTest::addColumn<QString>("detail");
        QTest::newRow("keyword pass") << false << QString() << u"Fix the error on screen"_s << QString();
        // The scripted answer has three parts split by bars: kind, label and detail. Here "error"
        // stays the kind, and the second and third parts become the expected label and detail.
        QTest::newRow("refined") << true << u"error|Fix the missing semicolon in main.c|Build log of main.c"_s
                                 << u"Fix the missing semicolon in main.c"_s << u"Build log of main.c"_s;
        QTest::newRow("declined") << true << u"none|none|none"_s << QString() << QString();
        QTest::newRow("unparseable keeps the pass") << true << u"no idea"_s << u"Fix the error on screen"_s << QString();
    }
    void rowFromThePassThenTheModel()
    {
        QFETCH(bool, localModel);
        QFETCH(QString, answer);
        QFETCH(QString, label);
        QFETCH(QString, detail);
        ScriptedOnDeviceModel model;
        model.answers = { answer };
        // Written for each row, in both directions, because the settings object is shared and a
        // value left by the row before would decide whether the model is asked.
        Settings::shared().setValue(SettingsKeys::localLLMInstalled, localModel);
        IntentRefiner refiner;
        ContextIntentSource source(ContextEngine::shared(), &refiner);
        auto environment = SpotlightViewModel::Environment::standard();
        // The clock, the source and the refiner are handed over as plain pointers, so they are
        // declared before the view model and destroyed after it.
        ManualClock clock;
        environment.clock = &clock;
        environment.screen = &m_screen;
        environment.intents = &source;
        environment.summaries = nullptr;
        SpotlightViewModel viewModel(environment);
        // Blocks until the whole refresh has finished, so the row read next is the final one and
        // not a state between the two passes.
        QCoro::waitFor(viewModel.refreshDetectedIntent());
        const QVariantMap row = viewModel.detectedIntentValue().toMap();
        QCOMPARE(row.value(u"label"_s).toString(), label);
        // Compared before the early return, so the "declined" row also proves that the model was
        // asked exactly once, and that its missing row is not just a skipped refinement.
        QCOMPARE(model.calls.size(), localModel ? 1 : 0);
        if (label.isEmpty())
            return;
        QCOMPARE(row.value(u"kind"_s).toString(), u"error"_s);
        QCOMPARE(row.value(u"actionTitle"_s).toString(), u"Fix this"_s);
        QCOMPARE(row.value(u"sourceApp"_s).toString(), u"Terminal"_s);
        QCOMPARE(row.value(u"detail"_s).toString(), detail);
    }
};

QTEST_MAIN(SuggestionRowTest)
#include "suggestionrowtest.moc"
