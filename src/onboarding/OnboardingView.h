// The model of the four-step onboarding window: its state, the steps and every move between them,
// the prompt it hands back and the hand-off to the settings window when a source is connected.
#pragma once

#include "onboarding/LiveShortcutTry.h"
#include "onboarding/OnboardingLogic.h"
#include "onboarding/PermissionChecklist.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <optional>

class EventBus;
class OnboardingSources;
class Settings;

/// @brief The onboarding's state for its screens (main thread). Nothing is stored.
///
/// It ends through finishRequested() ("Skip onboarding") or runPromptRequested() (the last step's
/// primary button or a prompt card); the host closes the window. The permission snapshot is read
/// once at creation and fixes whether the set-up step shows the checklist.
class OnboardingView : public QObject {
    Q_OBJECT
    Q_PROPERTY(int step READ step NOTIFY changed)
    Q_PROPERTY(int stepCount READ stepCount CONSTANT)
    Q_PROPERTY(QString stepKind READ stepKind NOTIFY changed)
    Q_PROPERTY(QString headerText READ headerText NOTIFY changed)
    Q_PROPERTY(QString progressValue READ progressValue NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QString primaryLabel READ primaryLabel NOTIFY changed)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY changed)
    Q_PROPERTY(bool canSkipStep READ canSkipStep NOTIFY changed)
    /// title, detail, state ("current", "done", "later"), number.
    Q_PROPERTY(QVariantList railSteps READ railSteps NOTIFY changed)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(bool showMoreCapabilities READ showMoreCapabilities NOTIFY changed)
    /// raw, title, detail, icon, selected.
    Q_PROPERTY(QVariantList jobs READ jobs NOTIFY changed)
    Q_PROPERTY(QString selectedJob READ selectedJobRaw NOTIFY changed)
    Q_PROPERTY(int weeklyRuns READ weeklyRuns WRITE setWeeklyRuns NOTIFY changed)
    Q_PROPERTY(QString savingTotal READ savingTotal NOTIFY changed)
    Q_PROPERTY(QString stepperLabel READ stepperLabel NOTIFY changed)
    Q_PROPERTY(bool screenSetupWasNeeded READ screenSetupWasNeeded CONSTANT)
    Q_PROPERTY(QString screenAccessLine READ screenAccessLine NOTIFY changed)
    Q_PROPERTY(PermissionChecklist *checklist READ checklist CONSTANT)
    Q_PROPERTY(LiveShortcutTry *shortcutTry READ shortcutTry CONSTANT)
    /// raw, name, description, logo, connected.
    Q_PROPERTY(QVariantList serviceRows READ serviceRows NOTIFY changed)
    Q_PROPERTY(QString sourcesLine READ sourcesLine NOTIFY changed)
    Q_PROPERTY(bool tryItTaskForm READ tryItTaskForm NOTIFY changed)
    Q_PROPERTY(QString tryItEyebrow READ tryItEyebrow NOTIFY changed)
    Q_PROPERTY(QString tryItTitle READ tryItTitle NOTIFY changed)
    Q_PROPERTY(QString tryItBody READ tryItBody NOTIFY changed)
    /// title, prompt, icon.
    Q_PROPERTY(QVariantList tryItCards READ tryItCards NOTIFY changed)
    /// Empty unless a task is chosen whose primary source is missing.
    Q_PROPERTY(QString connectLinkText READ connectLinkText NOTIFY changed)
    Q_PROPERTY(bool visible READ isVisible WRITE setVisible NOTIFY changed)

public:
    struct Environment {
        PermissionEnvironment permissions;
        OnboardingSources *sources = nullptr; ///< none: nothing connected
        EventBus *bus = nullptr; ///< none: EventBus::shared()
        Settings *settings = nullptr; ///< none: Settings::shared() (the main hot key)
        /// Between the open-settings request and the card request.
        int cardRequestDelayMs = 200;
    };

    explicit OnboardingView(Environment environment, QObject *parent = nullptr);
    ~OnboardingView() override;

    [[nodiscard]] int step() const { return m_step; }
    [[nodiscard]] int stepCount() const { return int(OnboardingLogic::steps().size()); }
    [[nodiscard]] QString stepKind() const;
    [[nodiscard]] QString headerText() const { return OnboardingLogic::headerText(m_step); }
    [[nodiscard]] QString progressValue() const { return OnboardingLogic::progressValue(m_step); }
    [[nodiscard]] double progress() const { return double(m_step + 1) / stepCount(); }
    [[nodiscard]] QString primaryLabel() const { return OnboardingLogic::primaryLabel(m_step); }
    [[nodiscard]] bool canGoBack() const { return m_step >= 1; }
    [[nodiscard]] bool canSkipStep() const { return m_step < OnboardingLogic::lastStep(); }
    [[nodiscard]] QVariantList railSteps() const;
    [[nodiscard]] bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool on);
    [[nodiscard]] bool showMoreCapabilities() const { return m_showMoreCapabilities; }
    [[nodiscard]] QVariantList jobs() const;
    [[nodiscard]] std::optional<BetaJob> selectedJob() const { return m_selectedJob; }
    [[nodiscard]] QString selectedJobRaw() const;
    [[nodiscard]] int weeklyRuns() const { return m_weeklyRuns; }
    /// Kept within 1 to 20.
    void setWeeklyRuns(int runs);
    [[nodiscard]] QString savingTotal() const { return OnboardingLogic::savingTotal(m_weeklyRuns); }
    [[nodiscard]] QString stepperLabel() const { return OnboardingLogic::stepperLabel(m_weeklyRuns); }
    [[nodiscard]] bool screenSetupWasNeeded() const { return m_screenSetupWasNeeded; }
    [[nodiscard]] PermissionSnapshot permissionSnapshot() const { return m_snapshot; }
    [[nodiscard]] QString screenAccessLine() const { return OnboardingLogic::screenAccessLine(m_snapshot); }
    [[nodiscard]] PermissionChecklist *checklist() const { return m_checklist; }
    [[nodiscard]] LiveShortcutTry *shortcutTry() const { return m_shortcutTry; }
    [[nodiscard]] QVariantList serviceRows() const;
    [[nodiscard]] QString sourcesLine() const;
    [[nodiscard]] bool tryItTaskForm() const;
    [[nodiscard]] QString tryItEyebrow() const;
    [[nodiscard]] QString tryItTitle() const;
    [[nodiscard]] QString tryItBody() const;
    [[nodiscard]] QVariantList tryItCards() const;
    [[nodiscard]] QString connectLinkText() const;
    [[nodiscard]] bool isVisible() const { return m_visible; }
    /// The window is on screen: the welcome card and the checklist listen only then.
    void setVisible(bool visible);

    [[nodiscard]] bool isConnected(BetaService service) const;
    [[nodiscard]] int connectedServiceCount() const;
    /// The last step's prompt (the task's own when its primary source is connected).
    [[nodiscard]] QString starterPrompt() const;

    /// The only way the step changes: the target kept inside the steps.
    Q_INVOKABLE void goToStep(int step);
    /// The primary button and Return: the next step, or on the last step the starter prompt.
    Q_INVOKABLE void advance();
    /// "Back" and the Left Arrow key (nothing on the first step).
    Q_INVOKABLE void back();
    /// "Skip step" and the Right Arrow key (nothing on the last step; never the prompt).
    Q_INVOKABLE void skipStep();
    /// Chooses a task by raw value, or clears it when it is the chosen one.
    Q_INVOKABLE void toggleJob(const QString &raw);
    Q_INVOKABLE void toggleCapabilities();
    /// Opens the settings window, then 0.2 s later asks it for the source's card.
    Q_INVOKABLE void connectService(const QString &raw);
    /// A prompt card: ends the onboarding with its prompt.
    Q_INVOKABLE void runPrompt(const QString &prompt);
    /// "Skip onboarding".
    Q_INVOKABLE void skipOnboarding();

Q_SIGNALS:
    void changed();
    void reduceMotionChanged();
    void finishRequested();
    void runPromptRequested(const QString &prompt);

private:
    void updateListeners();

    Environment m_environment;
    int m_step = 0;
    bool m_reduceMotion = false;
    bool m_showMoreCapabilities = false;
    int m_weeklyRuns = OnboardingLogic::defaultWeeklyRuns;
    std::optional<BetaJob> m_selectedJob;
    PermissionSnapshot m_snapshot;
    bool m_screenSetupWasNeeded = true;
    bool m_visible = false;
    QPointer<PermissionChecklist> m_checklist;
    QPointer<LiveShortcutTry> m_shortcutTry;
};
