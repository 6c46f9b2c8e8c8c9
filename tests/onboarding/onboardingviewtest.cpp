// The onboarding window's model: moves between steps, the task and its sources, the hand-off to
// the settings window, the set-up step's checklist and the welcome step's shortcut card.
#include "onboarding/OnboardingView.h"
#include "integrations/github/GitHubOAuth.h"

#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "onboarding/LiveShortcutTry.h"
#include "vault/ObsidianVault.h"
#include "onboarding/OnboardingSources.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

/// Slack and the vault as a connected store would report them.
class SettableSources final : public OnboardingSources {
public:
    using OnboardingSources::OnboardingSources;
    // Plain fields for the initial state. Use set() once a view is watching, because writing to
    // them directly sends no signal.
    bool slack = false;
    bool vault = false;
    bool slackConnected() const override { return slack; }
    bool vaultConnected() const override { return vault; }
    // Stores both values before the single signal, so a listener that reads them in response never
    // sees half of the change.
    void set(bool slackOn, bool vaultOn)
    {
        slack = slackOn;
        vault = vaultOn;
        Q_EMIT changed();
    }
};

} // namespace

// Tests the model without any window. Its inputs are all held by the fixture: permissions through
// a counting reader, time through a manual clock, sources through a settable object and events
// through a bus of its own. A test changes one of them and looks at what the view reports.
class OnboardingViewTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    EventBus m_bus;
    // Time stands still until a test calls advance(), so polling can be checked without waiting.
    ManualClock m_clock;
    PermissionSnapshot m_permissions;
    // Counts every permission read and isn't reset by init(), so compare it with an earlier value
    // and not with a fixed number.
    int m_reads = 0;
    std::unique_ptr<SettableSources> m_sources;

    // Builds a view on the fixture's parts. The environment holds raw pointers to them, so the
    // view must be gone before init() replaces m_sources; as a local of each test it is.
    std::unique_ptr<OnboardingView> make()
    {
        OnboardingView::Environment environment;
        environment.permissions.read = [this] {
            ++m_reads;
            return m_permissions;
        };
        environment.permissions.clock = &m_clock;
        environment.permissions.settings = &Settings::shared();
        environment.sources = m_sources.get();
        environment.bus = &m_bus;
        environment.settings = &Settings::shared();
        return std::make_unique<OnboardingView>(std::move(environment));
    }

    // Writes each posted event as "name=payload". An event without a payload ends in a bare "=".
    QStringList postedNames(const QSignalSpy &spy) const
    {
        QStringList names;
        for (const QList<QVariant> &call : spy)
            names << call.at(0).toString() + u'=' + call.at(1).toString();
        return names;
    }

private Q_SLOTS:
    void initTestCase() { Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s)); }

    void init()
    {
        Settings::shared().clear();
        m_permissions = {};
        m_sources = std::make_unique<SettableSources>(Settings::shared());
    }

    void stepsStayInsideAndTheArrowsNeverRunThePrompt()
    {
        auto view = make();
        QSignalSpy prompts(view.get(), &OnboardingView::runPromptRequested);
        QCOMPARE(view->step(), 0);
        QVERIFY(!view->canGoBack());
        view->back();
        QCOMPARE(view->step(), 0);
        // Beyond the end, goToStep() stops at step 3. Getting there this way must not send the
        // prompt.
        view->goToStep(9);
        QCOMPARE(view->step(), 3);
        QVERIFY(!view->canSkipStep());
        QCOMPARE(view->primaryLabel(), u"Try in Quorvel"_s);
        QCOMPARE(view->progress(), 1.0);
        // On the last step there is nothing to skip to, so this neither moves nor sends anything.
        view->skipStep();
        QCOMPARE(view->step(), 3);
        QCOMPARE(prompts.count(), 0);
        // The prompt leaves through advance() on the last step. With no task chosen it is the
        // general screen prompt.
        view->advance();
        QCOMPARE(prompts.count(), 1);
        QCOMPARE(prompts.at(0).at(0).toString(), OnboardingLogic::screenPrompt);
        view->goToStep(-1);
        QCOMPARE(view->step(), 0);
        QCOMPARE(view->headerText(), u"SETUP 1 OF 4"_s);
        // No step needs an input: three presses reach the last one.
        view->advance();
        view->advance();
        view->advance();
        QCOMPARE(view->step(), 3);
        // Still the one request from before: the third press arrived at the last step and a fourth
        // would be needed to send.
        QCOMPARE(prompts.count(), 1);
    }

    void choosingATaskAgainClearsItAndTheCountIsKept()
    {
        auto view = make();
        view->toggleJob(u"captureCommitment"_s);
        QCOMPARE(view->selectedJob(), std::optional(BetaJob::captureCommitment));
        // The count can't go below 1, so 0 becomes 1 and the card shows 1 x 3 = 3 minutes.
        view->setWeeklyRuns(0);
        QCOMPARE(view->weeklyRuns(), 1);
        QCOMPARE(view->savingTotal(), u"~3 min / week"_s);
        view->toggleJob(u"captureCommitment"_s);
        QCOMPARE(view->selectedJob(), std::nullopt);
        // Rows, source line and task form all hang on a chosen task, so clearing it empties them
        // and the general cards return.
        QVERIFY(view->serviceRows().isEmpty());
        QVERIFY(view->sourcesLine().isEmpty());
        QVERIFY(!view->tryItTaskForm());
        QCOMPARE(view->tryItCards().size(), 3);
        view->toggleJob(u"resumeProject"_s);
        // The weekly count belongs to the view and not to the task: it is still 1 after clearing
        // one task and choosing another.
        QCOMPARE(view->weeklyRuns(), 1);
    }

    void theTryItStepFollowsAConnectionMadeWhileOpen()
    {
        auto view = make();
        view->toggleJob(u"resumeProject"_s);
        view->goToStep(3);
        QVERIFY(!view->tryItTaskForm());
        QCOMPARE(view->connectLinkText(), u"Connect Obsidian to try \u201cPick a project back up\u201d"_s);
        // Row 0 is the task's primary source, here Obsidian.
        QCOMPARE(view->serviceRows().at(0).toMap().value(u"connected"_s).toBool(), false);

        QSignalSpy changed(view.get(), &OnboardingView::changed);
        // Only the vault is connected. As the primary source it is enough to swap the whole step
        // over while it is open.
        m_sources->set(false, true);
        // At least one signal is required; how many a single change causes is left open.
        QVERIFY(changed.count() >= 1);
        QVERIFY(view->tryItTaskForm());
        QCOMPARE(view->tryItTitle(), u"Pick a project back up."_s);
        QVERIFY(view->connectLinkText().isEmpty());
        const QVariantList cards = view->tryItCards();
        QCOMPARE(cards.size(), 2);
        QCOMPARE(cards.at(0).toMap().value(u"title"_s).toString(), u"Rebuild where you left off"_s);
        QCOMPARE(cards.at(1).toMap().value(u"title"_s).toString(), u"Get the short version"_s);
        QCOMPARE(view->sourcesLine(), u"1 of 2 sources ready. You can try this task now."_s);

        // GitHub counts through its login preference.
        GitHubOAuth::keepLogin(Settings::shared(), u"octo"_s);
        // The vault from the settable sources and GitHub from the settings make 2.
        QCOMPARE(view->connectedServiceCount(), 2);
        QSignalSpy prompts(view.get(), &OnboardingView::runPromptRequested);
        // The view is still on the last step, so this sends the prompt, now the task's own.
        view->advance();
        QCOMPARE(prompts.at(0).at(0).toString(), OnboardingLogic::job(BetaJob::resumeProject).prompt);
    }

    // The standard sources read the vault itself: connecting it turns the Obsidian row ready.
    void theStandardSourcesFollowTheVault()
    {
        QTemporaryDir notes;
        ObsidianVault vault;
        // Starts from a vault that is surely not connected, as the first check of the row expects.
        vault.disconnect();
        OnboardingSources sources(Settings::shared());
        sources.watchVault(vault);
        // Filled by hand and not by make(), which would plug in the settable sources in place of
        // the real ones. The view is declared last and so destroyed before the sources and the
        // vault it depends on.
        OnboardingView::Environment environment;
        environment.permissions.read = [this] { return m_permissions; };
        environment.permissions.clock = &m_clock;
        environment.permissions.settings = &Settings::shared();
        environment.sources = &sources;
        environment.bus = &m_bus;
        environment.settings = &Settings::shared();
        OnboardingView view(std::move(environment));
        view.toggleJob(u"resumeProject"_s);
        QCOMPARE(view.serviceRows().at(0).toMap().value(u"name"_s).toString(), u"Obsidian"_s);
        QVERIFY(!view.serviceRows().at(0).toMap().value(u"connected"_s).toBool());
        QSignalSpy changed(&view, &OnboardingView::changed);
        vault.connectTo(notes.path());
        QVERIFY(changed.count() >= 1);
        QVERIFY(view.serviceRows().at(0).toMap().value(u"connected"_s).toBool());
        vault.disconnect();
    }

    // "card" is the payload expected with the second event. The vault's card name doesn't follow
    // the "integration-" pattern of the other two.
    void connectOpensSettingsThenItsCardEvenAfterTheWindowCloses_data()
    {
        QTest::addColumn<QString>("service");
        QTest::addColumn<QString>("card");
        QTest::newRow("slack") << u"slack"_s << u"integration-slack"_s;
        QTest::newRow("notes") << u"notes"_s << u"vault"_s;
        QTest::newRow("github") << u"github"_s << u"integration-github"_s;
    }
    void connectOpensSettingsThenItsCardEvenAfterTheWindowCloses()
    {
        QFETCH(QString, service);
        QFETCH(QString, card);
        QSignalSpy posted(&m_bus, &EventBus::posted);
        auto view = make();
        view->connectService(service);
        // Only the request for the settings window is posted at once; the card's request follows
        // later.
        QCOMPARE(postedNames(posted), QStringList { EventNames::openSettingsRequested + u'=' });
        // Destroys the view while the second event is still due. Its delivery therefore must not
        // depend on the view being alive, since the user may close the window right after the
        // click.
        view.reset();
        QTRY_COMPARE(posted.count(), 2);
        QCOMPARE(postedNames(posted).at(1), EventNames::settingsCardRequested + u'=' + card);
    }

    void theChecklistIsChosenAtCreationAndListensOnlyOnItsStep()
    {
        m_permissions = { true, true, false };
        auto ready = make();
        // Whether the checklist is needed is fixed when the view is created. Accessibility and
        // capture are there, so it isn't, and losing capture later on doesn't bring it in.
        QVERIFY(!ready->screenSetupWasNeeded());
        ready->setVisible(true);
        ready->goToStep(2);
        QVERIFY(!ready->checklist()->isShown());
        m_permissions = { true, false, false };
        QVERIFY(!ready->screenSetupWasNeeded());

        auto view = make();
        QVERIFY(view->screenSetupWasNeeded());
        QCOMPARE(view->screenAccessLine(), u"1 of 2 permissions ready"_s);
        // Being visible isn't enough: the checklist starts on step 2, so nothing is polled on the
        // welcome step.
        view->setVisible(true);
        QVERIFY(!view->checklist()->isShown());
        view->goToStep(2);
        QVERIFY(view->checklist()->isShown());
        m_permissions = { true, true, false };
        // One interval is enough for the poll to notice the new permission. The status line
        // changes, but the answer given at creation stays, so the checklist doesn't vanish under
        // the user.
        m_clock.advance(PermissionChecklist::pollInterval);
        QCOMPARE(view->screenAccessLine(), u"Screen access ready"_s);
        QVERIFY(view->screenSetupWasNeeded());
        QCOMPARE(view->tryItBody(),
            u"Open a page, document, or conversation, then choose a prompt. Review it before sending."_s);
        view->goToStep(3);
        QVERIFY(!view->checklist()->isShown());
        // Three more intervals would raise the count if the poll were still running after its step
        // was left.
        const int reads = m_reads;
        m_clock.advance(PermissionChecklist::pollInterval * 3);
        QCoreApplication::processEvents();
        QCOMPARE(m_reads, reads);
    }

    void theShortcutCardCountsOnlyOpeningsWhileItIsShown()
    {
        auto view = make();
        LiveShortcutTry *card = view->shortcutTry();
        // The view isn't visible yet, so this opening has nothing to do with the card and is
        // ignored.
        m_bus.post(EventNames::panelDidShow);
        QVERIFY(!card->opened());
        view->setVisible(true);
        m_bus.post(EventNames::panelDidShow, QVariant(u"any sender"_s));
        QVERIFY(card->opened());
        // Watches from after the first opening: a repeat must not signal a change that isn't one.
        QSignalSpy changes(card, &LiveShortcutTry::openedChanged);
        m_bus.post(EventNames::panelDidShow);
        QCOMPARE(changes.count(), 0);
        // Leaving the welcome step and coming back starts a fresh wait.
        view->goToStep(1);
        // Posted on step 1, where the card isn't shown. Back on step 0 it must neither count nor
        // bring back the earlier success.
        m_bus.post(EventNames::panelDidShow);
        view->goToStep(0);
        QVERIFY(!card->opened());
    }

    // The card says the window was read only once the opening's read began: not while it is
    // undecided, not when nothing was behind the panel, not with reading off.
    void theShortcutCardSaysWhatTheOpeningRead_data()
    {
        QTest::addColumn<QString>("decided");
        QTest::addColumn<QString>("text");
        QTest::newRow("read") << u"read"_s << u"Quorvel opened over this window and read it. Press the same keys to close it."_s;
        QTest::newRow("reading is off") << u"off"_s
                                        << u"Quorvel opened over this window. It didn't read it: reading the screen is off in "
                                           "Settings \u25B8 App Context. Press the same keys to close it."_s;
        QTest::newRow("nothing behind") << u"nothing"_s << u"Quorvel opened over this window. Press the same keys to close it."_s;
    }
    void theShortcutCardSaysWhatTheOpeningRead()
    {
        QFETCH(QString, decided);
        auto view = make();
        LiveShortcutTry *card = view->shortcutTry();
        view->setVisible(true);
        m_bus.post(EventNames::panelDidShow);
        // Until the decision arrives the card uses the neutral text, the same one as for
        // "nothing", and claims no reading.
        QCOMPARE(card->openedText(), u"Quorvel opened over this window. Press the same keys to close it."_s);
        m_bus.post(EventNames::screenReadDecided, decided);
        QTEST(card->openedText(), "text");
        // A later opening's read does not rewrite what this one did.
        m_bus.post(EventNames::screenReadDecided, u"read"_s);
        QTEST(card->openedText(), "text");
    }

    // A code of -1 means that no recorded key is stored. A recorded key wins over the preset:
    // "opt-space" alone would show Alt, but the stored 4096 | 256 gives Ctrl and Super.
    void theShortcutCardShowsTheRegisteredKey_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<qint64>("code");
        QTest::addColumn<qint64>("modifiers");
        QTest::addColumn<QStringList>("caps");
        QTest::newRow("default") << QString() << qint64(-1) << qint64(-1) << QStringList { u"Ctrl"_s, u"Space"_s };
        QTest::newRow("preset only") << u"ctrl-opt-space"_s << qint64(-1) << qint64(-1)
                                     << QStringList { u"Ctrl"_s, u"Alt"_s, u"Space"_s };
        QTest::newRow("recorded beats preset") << u"opt-space"_s << qint64(49) << qint64(4096 | 256)
                                               << QStringList { u"Ctrl"_s, u"Super"_s, u"Space"_s };
    }
    void theShortcutCardShowsTheRegisteredKey()
    {
        QFETCH(QString, preset);
        QFETCH(qint64, code);
        QFETCH(qint64, modifiers);
        if (!preset.isEmpty())
            Settings::shared().setValue(SettingsKeys::hotkeyPreset, preset);
        // Code and modifiers are stored together or not at all, as a recorded key consists of
        // both.
        if (code >= 0) {
            Settings::shared().setStoredValue(SettingsKeys::customHotkeyCode, code);
            Settings::shared().setStoredValue(SettingsKeys::customHotkeyModifiers, modifiers);
        }
        // Created after the settings are written, so the card finds them in place from the start.
        auto view = make();
        QTEST(view->shortcutTry()->keycaps(), "caps");
    }
};

// The view is a plain model, so an event loop without a display is enough.
QTEST_GUILESS_MAIN(OnboardingViewTest)
#include "onboardingviewtest.moc"
