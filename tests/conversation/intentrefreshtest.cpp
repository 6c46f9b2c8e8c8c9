// The suggestion under the bar on panel open: read from the screen read and the form structure,
// refined when a local model is installed, and dropped once the user types or a newer open begins.
#include "conversation/SpotlightViewModel.h"

#include "base/async/ManualClock.h"
#include "base/async/OneShot.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks how SpotlightViewModel::refreshDetectedIntent() arrives at the suggestion it shows, using
// fake screen and intent sources that record calls and can be held at a gate. A refresh awaits the
// screen read, then the form structure, runs detect() on both, and calls refine() if the setting
// for a local model is on. The fakes are members of the test class that init() resets, and the
// view model holds pointers to them. A test therefore changes the fakes and settings first and
// starts the refresh afterwards.
DetectedIntent suggestion(const QString &label)
{
    DetectedIntent intent;
    intent.kind = DetectedIntent::Kind::form;
    intent.label = label;
    intent.actionTitle = u"Fill"_s;
    intent.prompt = u"Help me fill out this form"_s;
    return intent;
}

struct PanelOpenScreen final : TurnScreenSource {
    std::optional<CapturedContext> read;
    std::optional<QString> target = u"Browser"_s;
    // When set, awaitCapture() stays suspended until the test resumes the gate, which leaves time
    // to act while the read is pending. When empty, the read is answered without waiting.
    std::optional<OneShot<void>> gate;

    std::optional<QString> lastTargetAppName() const override { return target; }
    QCoro::Task<std::optional<CapturedContext>> awaitCapture(std::stop_token) override
    {
        if (gate) {
            auto waiting = gate->wait();
            co_await waiting;
        }
        // The member is read after the wait, so a change the test makes to it while the gate is
        // closed would still be returned.
        co_return read;
    }
};

struct RecordingIntents final : TurnIntentSource {
    int structureReads = 0;
    std::optional<ScreenStructure> structure;
    // One entry per detect() call, true if a structure was passed. The size therefore doubles as
    // the number of detections.
    QList<bool> detectedWithStructure;
    std::optional<Refinement> refinement;
    /// When set, each refinement waits on a copy of it.
    std::optional<OneShot<void>> refineGate;
    int refinements = 0;

    QCoro::Task<std::optional<ScreenStructure>> readScreenStructure() override
    {
        ++structureReads;
        co_return structure;
    }
    std::optional<DetectedIntent> detect(const CapturedContext &, const std::optional<ScreenStructure> &found) override
    {
        detectedWithStructure.append(found.has_value());
        return suggestion(u"Fill out the sign-up form"_s);
    }
    QCoro::Task<std::optional<Refinement>> refine(
        std::optional<DetectedIntent>, CapturedContext, std::optional<ScreenStructure>) override
    {
        ++refinements;
        // The answer is fixed before the wait, unlike the screen read above. The test can then set
        // a different refinement for the next call while this one is suspended, and this call
        // still returns the old one.
        const std::optional<Refinement> answer = refinement;
        if (refineGate) {
            // The copy lives in this coroutine's frame, so the test may empty refineGate while the
            // call is suspended. Resuming another copy has to wake this one, which the last test
            // relies on.
            OneShot<void> gate = *refineGate;
            auto waiting = gate.wait();
            co_await waiting;
        }
        co_return answer;
    }
};

QString label(const SpotlightViewModel &viewModel)
{
    // An empty string means that nothing is suggested, which is how the data rows write that case.
    return viewModel.detectedIntent() ? viewModel.detectedIntent()->label : QString();
}

} // namespace

class IntentRefreshTest : public QObject {
    Q_OBJECT
    ManualClock m_clock;
    PanelOpenScreen m_screen;
    RecordingIntents m_intents;

    // Starts from the standard environment and replaces the parts a refresh takes its input from.
    // The environment receives plain pointers to members of this class, which outlive the view
    // model local to each test.
    std::unique_ptr<SpotlightViewModel> makeViewModel()
    {
        auto environment = SpotlightViewModel::Environment::standard();
        environment.clock = &m_clock;
        environment.screen = &m_screen;
        environment.intents = &m_intents;
        environment.summaries = nullptr;
        return std::make_unique<SpotlightViewModel>(environment);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so changes to the fakes and
    // the settings do not carry over. The baseline has a screen read, a target application and a
    // structure, with no refinement and no local model.
    void init()
    {
        m_screen = PanelOpenScreen();
        CapturedContext read = CapturedContext::empty(u"Browser"_s);
        read.ocrText = u"Sign up: email, password"_s;
        m_screen.read = read;
        m_intents = RecordingIntents();
        ScreenStructure structure;
        structure.appName = u"Browser"_s;
        m_intents.structure = structure;
        Settings::shared().setValue(SettingsKeys::screenContextEnabled, true);
        // Removed rather than set to true: the tests that expect a suggestion thereby also check
        // that detection is on when the key is absent.
        Settings::shared().remove(SettingsKeys::intentDetectionEnabled);
        Settings::shared().remove(SettingsKeys::localLLMInstalled);
    }
    void cleanupTestCase()
    {
        Settings::shared().remove(SettingsKeys::screenContextEnabled);
        Settings::shared().remove(SettingsKeys::localLLMInstalled);
    }

    void suggestsFromTheReadAndTheStructure_data()
    {
        QTest::addColumn<bool>("localModel");
        QTest::addColumn<int>("refinement"); // 0 none, 1 declined, 2 a new intent
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("refinements");
        // A replacing refinement is prepared here too, yet the keyword label stays and refine() is
        // called 0 times. The missing model alone keeps it out.
        QTest::newRow("keyword pass only") << false << 2 << u"Fill out the sign-up form"_s << 0;
        QTest::newRow("refinement gives nothing") << true << 0 << u"Fill out the sign-up form"_s << 1;
        QTest::newRow("refinement declines") << true << 1 << QString() << 1;
        QTest::newRow("refinement replaces") << true << 2 << u"Finish signing up"_s << 1;
    }
    void suggestsFromTheReadAndTheStructure()
    {
        QFETCH(bool, localModel);
        QFETCH(int, refinement);
        Settings::shared().setValue(SettingsKeys::localLLMInstalled, localModel);
        // The value 0 matches neither branch and leaves the empty optional from init(), so
        // refine() runs but has no answer. That keeps the keyword label, whereas a declined
        // refinement clears it.
        if (refinement == 1)
            m_intents.refinement = TurnIntentSource::Refinement { .declined = true };
        else if (refinement == 2)
            m_intents.refinement = TurnIntentSource::Refinement { .intent = suggestion(u"Finish signing up"_s) };
        auto viewModel = makeViewModel();
        QCoro::waitFor(viewModel->refreshDetectedIntent());
        QCOMPARE(m_intents.structureReads, 1);
        QCOMPARE(m_intents.detectedWithStructure, QList<bool> { true });
        QTEST(label(*viewModel), "shown");
        QTEST(m_intents.refinements, "refinements");
    }

    void switchesAndMissingReads_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<bool>("hasRead");
        QTest::addColumn<bool>("hasTarget");
        QTest::addColumn<int>("structureReads");
        QTest::addColumn<int>("detections");
        QTest::newRow("screen context never switched on") << u"screen context absent"_s << true << true << 0 << 0;
        QTest::newRow("suggestions switched off") << u"suggestions off"_s << true << true << 0 << 0;
        QTest::newRow("no screen read") << QString() << false << true << 0 << 0;
        // Without a target there is no structure to read, but detection still runs on the screen
        // read alone: 0 structure reads, 1 detection. In the three rows above, the refresh ends
        // before either step.
        QTest::newRow("no target application") << QString() << true << false << 0 << 1;
    }
    void switchesAndMissingReads()
    {
        QFETCH(QString, setting);
        QFETCH(bool, hasRead);
        QFETCH(bool, hasTarget);
        if (setting == u"screen context absent"_s)
            Settings::shared().remove(SettingsKeys::screenContextEnabled);
        if (setting == u"suggestions off"_s)
            Settings::shared().setValue(SettingsKeys::intentDetectionEnabled, false);
        if (!hasRead)
            m_screen.read.reset();
        if (!hasTarget)
            m_screen.target.reset();
        auto viewModel = makeViewModel();
        QCoro::waitFor(viewModel->refreshDetectedIntent());
        QTEST(m_intents.structureReads, "structureReads");
        QTEST(int(m_intents.detectedWithStructure.size()), "detections");
        // The fake detect() always returns an intent, so a suggestion must be present exactly when
        // it was called once.
        QCOMPARE(viewModel->detectedIntent().has_value(), m_intents.detectedWithStructure.size() == 1);
    }

    void typingOrANewerOpenDropsALateResult()
    {
        // Typing while the screen read is pending: nothing is suggested.
        auto viewModel = makeViewModel();
        // The gate has to be in place before the refresh starts, or the read would complete before
        // the typing below.
        m_screen.gate = OneShot<void>();
        auto task = viewModel->refreshDetectedIntent();
        viewModel->setQuery(u"h"_s);
        m_screen.gate->resume();
        QCoro::waitFor(std::move(task));
        QVERIFY(!viewModel->detectedIntent());
        // No structure read shows that the refresh stopped right after the screen read, instead of
        // doing the remaining work and discarding it.
        QCOMPARE(m_intents.structureReads, 0);

        // A refinement that returns after the next open is discarded.
        m_screen.gate.reset();
        viewModel->setQuery(QString());
        Settings::shared().setValue(SettingsKeys::localLLMInstalled, true);
        m_intents.refinement = TurnIntentSource::Refinement { .declined = true };
        m_intents.refineGate = OneShot<void>();
        auto first = viewModel->refreshDetectedIntent();
        // Waits until the first refresh is suspended inside refine(). The keyword suggestion is
        // already on show by then, as the next check confirms.
        QTRY_COMPARE(m_intents.refinements, 1);
        QCOMPARE(label(*viewModel), u"Fill out the sign-up form"_s);
        // Takes the gate out of the fake in one step: the first refinement stays blocked on its
        // copy, while the second refresh finds no gate and runs to its end.
        OneShot<void> firstGate = *std::exchange(m_intents.refineGate, std::nullopt);
        m_intents.refinement = TurnIntentSource::Refinement { .intent = suggestion(u"Finish signing up"_s) };
        QCoro::waitFor(viewModel->refreshDetectedIntent());
        QCOMPARE(label(*viewModel), u"Finish signing up"_s);
        // The first call now returns the declined answer it took earlier. If the view model
        // applied it, the label would become empty, so the unchanged label proves that the late
        // result was dropped.
        firstGate.resume();
        QCoro::waitFor(std::move(first));
        QCOMPARE(label(*viewModel), u"Finish signing up"_s);
    }
};

QTEST_MAIN(IntentRefreshTest)
#include "intentrefreshtest.moc"
