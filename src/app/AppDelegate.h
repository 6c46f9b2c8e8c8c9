// The composition root: starts every long-lived service in a fixed order, owns the main panel, the
// status item, the key monitors and the event-bus observers, and opens, closes and sizes the panel.
#pragma once

#include "app/SecondaryWindowPorts.h"
#include "base/async/TaskHandle.h"
#include "onboarding/PermissionChecklist.h"
#include "platform/screens/PanelGeometry.h"
#include "platform/capture/ScreenPlatform.h"

#include <QLoggingCategory>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AuthManager;
class BetaTelemetry;
class ConversationStore;
class FirstRunWindow;
class HotkeyManager;
class MemoryRelease;
class OnboardingSources;
class OrganizationStore;
class PushToTalk;
class QQmlApplicationEngine;
class Settings;
class SettingsWindowController;
class SignInWindowController;
class SpotlightPanel;
class SpotlightViewModel;
struct ApprovalPanelSetup;
class StatusItem;
class UpdaterManager;
class UsageLog;
class X11ModifierWatcher;

/// "tamsorvell.pravel.App".
Q_DECLARE_LOGGING_CATEGORY(lcApp)

/// @brief The application's delegate and composition root (one per process, main thread).
///
/// applicationDidFinishLaunching() runs the start-up sequence once. Stages whose subsystems this
/// build lacks are left out. Nothing is torn down on quit; the destructor removes the observers and
/// the key monitors only. Other parts of the program reach it through current().
class AppDelegate : public QObject {
    Q_OBJECT

public:
    /// @brief What the root works with. The real application uses standard(); tests fill in real
    /// objects of their own and leave out the desktop-wide parts they do not exercise.
    struct Services {
        Settings *settings = nullptr; ///< none: Settings::shared()
        AuthManager *auth = nullptr; ///< none: AuthManager::shared()
        OrganizationStore *organizations = nullptr; ///< none: OrganizationStore::shared()
        ConversationStore *conversations = nullptr; ///< none: ConversationStore::shared()
        UpdaterManager *updater = nullptr; ///< none: no updater and no update entry
        BetaTelemetry *telemetry = nullptr; ///< none: no beta record
        HotkeyManager *hotkeys = nullptr; ///< none: no global hot keys
        bool statusItem = false; ///< install the item in the desktop's status area
        bool modifierWatcher = false; ///< watch the push-to-talk key desktop-wide (XInput2)
        /// The application in front before the panel takes the focus; unset reads none.
        std::function<std::optional<RunningApplication>()> frontmostApplication;
        /// Remembers the field the user was typing in (the field inserter); unset does nothing.
        std::function<void(const std::optional<RunningApplication> &)> captureInsertTarget;
        /// Starts the screen read of the application at an opening; unset does nothing.
        std::function<void(const std::optional<RunningApplication> &)> beginScreenRead;
        /// The one-time clean-up of the retired agent bridge; unset does nothing.
        std::function<void()> removeRetiredAgentHooks;
        /// What the first-run windows and the screen alerts read and open; unset parts read this desktop.
        PermissionEnvironment permissions;
        /// The onboarding's work sources; none: made over the settings.
        OnboardingSources *sources = nullptr;
        /// Makes a watch panel showing the page; unset: this build shows no watch panels.
        std::function<std::unique_ptr<WatchPanelWindow>(const QUrl &)> makeWatchPanel;
        /// Makes the screen picker with its Add and Cancel actions; unset: no picker in this build.
        std::function<std::unique_ptr<ScreenPickerWindow>(std::function<void()> onAdd, std::function<void()> onCancel)>
            makeScreenPicker;

        /// Every real service of the desktop application.
        [[nodiscard]] static Services standard();
        /// Sets the hooks into this desktop: the frontmost application, the insert target and
        /// the screen read captured when the panel opens.
        void useDesktop();
    };

    AppDelegate(QQmlApplicationEngine &engine, Services services, QObject *parent = nullptr);
    ~AppDelegate() override;

    /// The delegate of this process, or null before it exists.
    [[nodiscard]] static AppDelegate *current();

    /// The start-up sequence; runs once (later calls do nothing).
    void applicationDidFinishLaunching();

    // The main panel.

    /// Shows or hides the panel: signed out shows the sign-in window; a visible panel is
    /// dismissed; otherwise it opens, resuming the conversation in the chat frame when asked and
    /// possible, else fresh in the compact frame. Asked to resume with no conversation on screen
    /// (it was ended, or the program restarted), it resumes the newest stored one.
    void togglePanel(bool resume, std::optional<QString> prompt = std::nullopt,
        std::optional<QString> displayText = std::nullopt, bool fromDictation = false);
    /// Opens the panel fresh with a prompt submitted in chat mode (hides it first when visible).
    void presentPanel(const QString &prompt, const QString &displayText);
    /// Opens the panel resuming the conversation, unless it is visible.
    void resumePanel();
    void showSignInWindow();
    /// Opens the settings window (one window, made on first use and kept until sign-out).
    void showSettingsWindow();
    // First-run windows and screen permission alerts.

    /// The onboarding window while signed in and not yet onboarded (one window; raised when open).
    void showOnboardingWindow();
    /// The one-time permission window, when due; `continuation` runs once when it is continued or
    /// closed, never when the panel's toggle closed it. False when it was not due.
    bool showPermissionSetupWindow(std::function<void()> continuation = {});
    /// The answer to a request to switch screen context on.
    void promptScreenContextPermission();
    /// The answer to a capture that failed for lack of capture access.
    void promptScreenCaptureDenied();
    [[nodiscard]] FirstRunWindow *onboardingWindow() const { return m_onboardingWindow.get(); }
    [[nodiscard]] FirstRunWindow *permissionWindow() const { return m_permissionsWindow.get(); }
    /// The screen alert on screen, if any.
    [[nodiscard]] FirstRunWindow *permissionAlert() const { return m_alert.get(); }

    /// Signs out, closes the panels and shows the sign-in window.
    void signOut();
    /// Orders the panel out at once, unpinned, and ends its conversation without saving it.
    void closePanelsForSignOut();

    // Geometry and appearance.

    void saveChatPanelFrame();
    void saveSpotlightAnchor();
    [[nodiscard]] std::optional<PanelRect> savedChatPanelFrame(const PanelScreen *screen) const;
    [[nodiscard]] std::optional<PanelPoint> savedSpotlightAnchor(
        const PanelScreen *screen, double width, double height) const;
    void enterChatMode();
    void exitChatMode();
    /// A content height: ignored in chat mode and for changes under one point.
    void animateResize(double height, bool animated);
    void applyWindowOpacity(double opacity);
    void applyScreenSharePrivacy();

    // Watch panels.

    /// @brief Where a requested web address goes: the panel that shows it already is only raised;
    /// with three open the oldest is reused; otherwise a new one opens. Only http and https
    /// addresses are shown.
    struct WatchPanelChoice {
        enum class Kind { refuse, raise, reuseOldest, openNew };
        Kind kind = Kind::refuse;
        int index = -1; ///< raise: the panel; reuseOldest: 0
        friend bool operator==(const WatchPanelChoice &, const WatchPanelChoice &) = default;
    };
    static constexpr int maxWatchPanels = 3;
    /// `open` holds the shown addresses, oldest first.
    [[nodiscard]] static WatchPanelChoice chooseWatchPanel(const QList<QUrl> &open, const QUrl &url);
    /// Shows the page in a watch panel: raises the one showing it, else reuses the oldest of three
    /// or opens a new one.
    void openWatchPanel(const QUrl &url);
    /// The open watch panels, oldest first.
    [[nodiscard]] QList<WatchPanelWindow *> watchPanels() const;
    /// Opens the screen picker (one window) and keeps the panel up while the picker is key.
    void presentScreenPicker();
    [[nodiscard]] ScreenPickerWindow *screenPicker() const { return m_screenPicker.get(); }

    // Keys.

    /// A flags-changed event of a modifier key (stored key code and flags).
    void handleDictationKey(quint32 keyCode, quint64 modifierFlags);

    // State, for the status menu, other subsystems and tests.

    [[nodiscard]] SpotlightPanel *panel() const { return m_panel.get(); }
    [[nodiscard]] SpotlightViewModel *viewModel() const { return m_viewModel.get(); }
    /// How many times finished conversations' leftovers were handed back.
    [[nodiscard]] int memoryReleaseRuns() const;
    [[nodiscard]] QQuickItem *panelView() const { return m_view; }
    [[nodiscard]] StatusItem *statusItem() const { return m_statusItem.get(); }
    /// The menu's "Projects…": shows the panel with the projects screen.
    void openProjects();
    [[nodiscard]] SignInWindowController *signInWindow() const { return m_signIn.get(); }
    /// The settings window's owner; made with the notification observers.
    [[nodiscard]] SettingsWindowController *settingsWindow() const { return m_settingsWindow.get(); }
    [[nodiscard]] bool isChatMode() const { return m_isChatMode; }
    [[nodiscard]] double lastHeight() const { return m_lastHeight; }
    [[nodiscard]] bool hasStarted() const { return m_started; }
    [[nodiscard]] bool isPanelVisible() const;
    /// Signed in, or a build without an account backend (where nobody can sign in and the user's
    /// own provider keys serve every request).
    [[nodiscard]] bool hasAccountAccess() const;
    [[nodiscard]] int observerCount() const { return int(m_observers.size()); }
    [[nodiscard]] bool hasPasteMonitor() const { return m_pasteMonitor != nullptr; }
    [[nodiscard]] int dictationMonitorCount() const;
    /// The ports of the panel's rows, composer and commands that this wiring leaves on their least
    /// forms (features that have not landed), by name; empty before the panel is made.
    [[nodiscard]] QStringList unsetPorts();

    /// Takes the clipboard as an attachment when the view model can; false lets the field paste.
    std::function<bool()> pasteHandler;
    /// Push-to-talk recording; unset until dictation exists.
    std::function<void(bool askSession)> startRecording;
    std::function<void()> stopRecording;

Q_SIGNALS:
    /// The panel was opened by togglePanel (after step 3.7) or hidden by it.
    void panelOpened();
    /// The status item is in the desktop's status area (start-up stage 4).
    void statusItemReady();
    /// The first-run check ran after sign-in or at start-up while signed in.
    void firstRunChecked();

private:
    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] AuthManager &auth() const;
    void installSharedServices();
    void setUpStatusItem();
    void makePanel();
    void installHotkeys();
    void installKeyDownMonitor();
    void installDictationKeyMonitors();
    void addNotificationObservers();
    void applyStoredOpacityAtLaunch();
    void showFirstRunWindows();
    void makeSettingsWindowController();
    void endOnboarding(std::optional<QString> prompt);
    void onboardingWindowClosing(FirstRunWindow *window);
    void continueFromPermissions();
    void permissionWindowClosing(FirstRunWindow *window);
    /// Closes the permission window before the panel shows, dropping its continuation unrun.
    void dropPermissionWindow();
    void screenPickerClosed();
    void closeSecondaryWindowsForSignOut();
    void recordOnboardingDone();
    void showAlert(const QString &message, const QString &informative, const QStringList &buttons,
        std::function<void(bool accepted)> answer);

    void openPanel(bool resume, std::optional<QString> prompt, std::optional<QString> displayText, bool fromDictation);
    /// Loads the newest stored conversation into the panel (none stored: nothing), then opens it resumed.
    void resumeStoredConversation();
    /// Reads again whether a stored conversation exists (for the status menu's resume entry) and
    /// rebuilds the menu when the answer changed.
    void refreshStoredConversation();
    /// Runs `work` once the panel has drawn its next frame (or a moment later when none comes).
    void afterPanelFrame(std::function<void()> work);
    /// Draws the hidden panel once off screen, so the first show finds its scene built and its
    /// fonts and glyphs loaded.
    void warmPanel();
    void setPanelFrame(const PanelRect &frame);
    void animatePanelFrame(const PanelRect &frame, int durationMs, bool cubic);
    /// Where the panel's frame is moving to while `animatePanelFrame` moves it; none when it is still.
    [[nodiscard]] std::optional<QRectF> frameMovingTo() const;
    [[nodiscard]] std::optional<int> panelScreenIndex() const;

    QQmlApplicationEngine &m_engine;
    Services m_services;
    /// Runs a moment after the panel hides or a conversation is let go.
    std::unique_ptr<MemoryRelease> m_memoryRelease;
    /// The read of the newest stored conversation a resume waits for.
    TaskHandle m_storedResume;
    /// Whether a stored conversation exists, as last read; the read under way.
    bool m_hasStoredConversation = false;
    TaskHandle m_storedCheck;
    bool m_started = false;

    std::unique_ptr<StatusItem> m_statusItem;
    std::unique_ptr<SpotlightViewModel> m_viewModel;
    std::unique_ptr<SpotlightPanel> m_panel;
    /// The floating approval panel and its keeper (made with the panel, gone before the view model).
    std::unique_ptr<ApprovalPanelSetup> m_approvals;
    QStringList m_unsetComposerPorts;
    QPointer<QQuickItem> m_view;
    std::unique_ptr<SignInWindowController> m_signIn;
    std::unique_ptr<SettingsWindowController> m_settingsWindow;
    std::vector<std::unique_ptr<WatchPanelWindow>> m_watchPanels;
    std::unique_ptr<ScreenPickerWindow> m_screenPicker;
    UsageLog *m_usageLog = nullptr; ///< the settings window's view of the beta measurement (a child)
    std::vector<QMetaObject::Connection> m_observers;
    std::unique_ptr<QObject> m_pasteMonitor;
    std::unique_ptr<PushToTalk> m_pushToTalk;
    std::unique_ptr<X11ModifierWatcher> m_modifierWatcher;
    QMetaObject::Connection m_modifierConnection;
    std::unique_ptr<QObject> m_frameAnimation;

    std::unique_ptr<OnboardingSources> m_ownSources;
    std::unique_ptr<FirstRunWindow> m_onboardingWindow;
    std::unique_ptr<FirstRunWindow> m_permissionsWindow;
    std::function<void()> m_permissionsContinuation;
    std::unique_ptr<FirstRunWindow> m_alert;
    bool m_didPromptScreenCaptureDenied = false;
    bool m_didOpenScreenCaptureSettingsThisLaunch = false;

    double m_lastHeight = 146.0;
    bool m_isChatMode = false;
};
