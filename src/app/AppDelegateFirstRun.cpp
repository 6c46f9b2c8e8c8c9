// The first-run windows (onboarding, the one-time permission window) and the alerts that answer a
// screen-context request or a capture that lacked access.
#include "app/AppDelegate.h"

#include "account/AuthManager.h"
#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "onboarding/OnboardingSources.h"
#include "vault/ObsidianVault.h"
#include "onboarding/OnboardingView.h"
#include "onboarding/PermissionSetupView.h"
#include "onboarding/ScreenPermissionAlerts.h"
#include "onboarding/ui/FirstRunWindow.h"
#include "platform/ui/AccessibilitySettings.h"
#include "panel/ui/SpotlightPanel.h"

#include <QPointer>
#include <QQmlApplicationEngine>

using namespace Qt::StringLiterals;

// Offers at most one window: onboarding until it is completed, after that the permission window,
// which applies further conditions of its own. Without account access neither is offered.
void AppDelegate::showFirstRunWindows()
{
    if (hasAccountAccess()) {
        if (!settings().value(SettingsKeys::hasCompletedOnboarding))
            showOnboardingWindow();
        else
            (void)showPermissionSetupWindow();
    }
    // Emitted on every path, also when no window was shown, so a listener can rely on it to know
    // that the check is over.
    Q_EMIT firstRunChecked();
}

void AppDelegate::showOnboardingWindow()
{
    // The conditions are checked here as well, so the method can be called directly without going
    // through showFirstRunWindows.
    if (!hasAccountAccess() || settings().value(SettingsKeys::hasCompletedOnboarding))
        return;
    // Window and view are built once and kept until onboarding ends; a call in the meantime only
    // shows the existing window again.
    if (!m_onboardingWindow) {
        // The delegate makes its own sources only when the services supply none. They stay in a
        // member, so they outlast the window and the vault is watched only once.
        if (!m_services.sources && !m_ownSources) {
            m_ownSources = std::make_unique<OnboardingSources>(settings());
            m_ownSources->watchVault(ObsidianVault::shared());
        }
        OnboardingView::Environment environment;
        environment.permissions = m_services.permissions;
        // The view gets a plain pointer here and owns nothing, so the sources must live at least
        // as long as it does.
        environment.sources = m_services.sources ? m_services.sources : m_ownSources.get();
        environment.settings = &settings();
        auto *view = new OnboardingView(std::move(environment));
        view->setReduceMotion(AccessibilitySettings::shared().reduceMotion());
        m_onboardingWindow = std::make_unique<FirstRunWindow>(
            m_engine, u"OnboardingWindow.qml"_s, QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(view) } });
        FirstRunWindow *window = m_onboardingWindow.get();
        // The window becomes the view's parent, so deleting the window deletes the view with it.
        view->setParent(window);
        QPointer<AppDelegate> self(this);
        // Finishing and running a prompt both go through endOnboarding; nullopt means that the
        // panel opens without a prompt.
        connect(view, &OnboardingView::finishRequested, this, [self] {
            if (self)
                self->endOnboarding(std::nullopt);
        });
        connect(view, &OnboardingView::runPromptRequested, this, [self](const QString &prompt) {
            if (self)
                self->endOnboarding(prompt);
        });
        connect(window, &FirstRunWindow::closing, this, [self, window] {
            if (self)
                self->onboardingWindowClosing(window);
        });
        // Connected before show() below, so the view also learns of the first time the window
        // appears.
        connect(window->window(), &QWindow::visibleChanged, view, &OnboardingView::setVisible);
    }
    m_onboardingWindow->show();
}

// Completing onboarding also marks the permission window as seen, so showPermissionSetupWindow
// returns false from then on.
void AppDelegate::recordOnboardingDone()
{
    settings().setValue(SettingsKeys::hasCompletedOnboarding, true);
    settings().setValue(SettingsKeys::hasSeenPermissionSetup, true);
    // Screen context is only switched on here. Without access the stored value stays as it is.
    if (m_services.permissions.readNow().screenAccessReady())
        settings().setValue(SettingsKeys::screenContextEnabled, true);
}

void AppDelegate::endOnboarding(std::optional<QString> prompt)
{
    recordOnboardingDone();
    // Moving the pointer out first makes onboardingWindowClosing fail its comparison if close()
    // emits the closing signal, so the window isn't handed over for deletion twice.
    if (std::unique_ptr<FirstRunWindow> window = std::move(m_onboardingWindow)) {
        // The field is clear: the close below is not the user's.
        window->close();
        // Deletion waits for the event loop because this method is called from a signal of the
        // view, a child of this window. Deleting at once would destroy the sender in the middle of
        // its own signal.
        window.release()->deleteLater();
    }
    // Without a panel there is nowhere to run the prompt, so it is dropped; onboarding is recorded
    // as done all the same.
    if (!m_panel)
        return;
    if (!isPanelVisible()) {
        togglePanel(false, std::move(prompt));
        return;
    }
    // Hidden first, so that it opens fresh either way.
    QPointer<AppDelegate> self(this);
    // togglePanel runs only in the callback of dismiss. The lambda isn't mutable, so its prompt is
    // const and is passed on as a copy.
    m_panel->dismiss([self, prompt = std::move(prompt)] {
        if (self)
            self->togglePanel(false, prompt);
    });
}

void AppDelegate::onboardingWindowClosing(FirstRunWindow *window)
{
    // After endOnboarding has taken the window the member is null and differs from the sender, so
    // a close made by the program stops here.
    if (window != m_onboardingWindow.get())
        return;
    std::unique_ptr<FirstRunWindow> closed = std::move(m_onboardingWindow);
    closed.release()->deleteLater();
    // Closed instead of finished: onboarding counts as done, and the panel stays closed.
    if (!settings().value(SettingsKeys::hasCompletedOnboarding))
        recordOnboardingDone();
}

// Returns true when the window is shown; the continuation is then kept until the user continues or
// closes the window. On false it is discarded without being called, and the caller has to carry on
// by itself.
bool AppDelegate::showPermissionSetupWindow(std::function<void()> continuation)
{
    // The permissions are read last, only if the stored flags allow the window. When all are
    // granted, hasSeenPermissionSetup stays unset, so the window can still be offered later if one
    // is missing.
    if (!hasAccountAccess() || !settings().value(SettingsKeys::hasCompletedOnboarding)
        || settings().value(SettingsKeys::hasSeenPermissionSetup) || m_services.permissions.readNow().allGranted())
        return false;
    // Offered at most once: recorded before it shows.
    settings().setValue(SettingsKeys::hasSeenPermissionSetup, true);
    m_permissionsContinuation = std::move(continuation);
    if (!m_permissionsWindow) {
        auto *view = new PermissionSetupView(m_services.permissions);
        view->setReduceMotion(AccessibilitySettings::shared().reduceMotion());
        m_permissionsWindow = std::make_unique<FirstRunWindow>(m_engine, u"PermissionSetupWindow.qml"_s,
            QVariantMap { { u"model"_s, QVariant::fromValue<QObject *>(view) } });
        FirstRunWindow *window = m_permissionsWindow.get();
        view->setParent(window);
        QPointer<AppDelegate> self(this);
        connect(view, &PermissionSetupView::continueRequested, this, [self] {
            if (self)
                self->continueFromPermissions();
        });
        connect(window, &FirstRunWindow::closing, this, [self, window] {
            if (self)
                self->permissionWindowClosing(window);
        });
        connect(window->window(), &QWindow::visibleChanged, view, &PermissionSetupView::setVisible);
    }
    m_permissionsWindow->show();
    return true;
}

// Reached from the view's continue button: it updates the setting, takes the window down and runs
// the continuation last.
void AppDelegate::continueFromPermissions()
{
    if (m_services.permissions.readNow().screenAccessReady())
        settings().setValue(SettingsKeys::screenContextEnabled, true);
    // Emptying the member before close() keeps permissionWindowClosing from treating this as the
    // user's close and running the continuation early.
    if (std::unique_ptr<FirstRunWindow> window = std::move(m_permissionsWindow)) {
        window->close();
        window.release()->deleteLater();
    }
    // The exchange empties the member before the call, so the continuation runs at most once, even
    // if it leads back into these methods.
    if (std::function<void()> continuation = std::exchange(m_permissionsContinuation, {}))
        continuation();
}

// Closing the window also lets the waiting work go on, but unlike continuing it leaves
// screenContextEnabled untouched.
void AppDelegate::permissionWindowClosing(FirstRunWindow *window)
{
    if (window != m_permissionsWindow.get())
        return;
    std::unique_ptr<FirstRunWindow> closed = std::move(m_permissionsWindow);
    closed.release()->deleteLater();
    if (std::function<void()> continuation = std::exchange(m_permissionsContinuation, {}))
        continuation();
}

// Takes the window down without going on: the continuation is cleared first, so nothing can run it
// when the window closes.
void AppDelegate::dropPermissionWindow()
{
    m_permissionsContinuation = {};
    if (std::unique_ptr<FirstRunWindow> window = std::move(m_permissionsWindow)) {
        window->close();
        window.release()->deleteLater();
    }
}

void AppDelegate::showAlert(const QString &message, const QString &informative, const QStringList &buttons,
    std::function<void(bool accepted)> answer)
{
    // There is one slot for alerts, so a new alert replaces and destroys the one before it.
    m_alert = std::make_unique<FirstRunWindow>(m_engine, u"ScreenPermissionAlert.qml"_s,
        QVariantMap { { u"message"_s, message }, { u"informativeText"_s, informative }, { u"buttons"_s, buttons } });
    FirstRunWindow *alert = m_alert.get();
    // One answer per alert: the first of a button and the close button.
    auto once = std::make_shared<std::function<void(bool)>>(std::move(answer));
    QPointer<AppDelegate> self(this);
    // The lambda is copied into both connections below. The shared pointer gives the copies one
    // common function, so if answered(true) is followed by closing, the second call finds it empty
    // and returns.
    const auto finish = [self, alert, once](bool accepted) {
        std::function<void(bool)> run = std::exchange(*once, {});
        if (!self || !run)
            return;
        // Only this alert's own window is taken down; if another alert holds the slot by now, it
        // is left alone.
        if (self->m_alert.get() == alert) {
            std::unique_ptr<FirstRunWindow> closing = std::move(self->m_alert);
            closing->window()->hide();
            closing.release()->deleteLater();
        }
        // Called after the slot has been emptied, so the answer may itself show another alert.
        run(accepted);
    };
    connect(alert, &FirstRunWindow::answered, this, finish);
    // Closing the alert without choosing a button counts as declining.
    connect(alert, &FirstRunWindow::closing, this, [finish] { finish(false); });
    alert->show();
}

void AppDelegate::promptScreenContextPermission()
{
    ScreenPermissionAlerts::State state;
    state.screenContextEnabled = settings().value(SettingsKeys::screenContextEnabled);
    state.screenshotVisionEnabled = settings().value(SettingsKeys::screenshotVisionEnabled);
    state.hasCompletedOnboarding = settings().value(SettingsKeys::hasCompletedOnboarding);
    state.didOpenScreenCaptureSettingsThisLaunch = m_didOpenScreenCaptureSettingsThisLaunch;
    state.didPromptScreenCaptureDenied = m_didPromptScreenCaptureDenied;
    // One snapshot fills both permission fields, so they describe the same moment.
    const PermissionSnapshot now = m_services.permissions.readNow();
    state.accessibility = now.accessibility;
    state.screenCapture = now.screenRecording;
    const ScreenPermissionAlerts::Alert alert = ScreenPermissionAlerts::forEnableRequest(state);
    // With no alert to show, the settings stay unchanged.
    if (alert == ScreenPermissionAlerts::Alert::none)
        return;
    const ScreenPermissionAlerts::Texts texts = ScreenPermissionAlerts::texts(alert);
    QPointer<AppDelegate> self(this);
    showAlert(texts.message, texts.informative, texts.buttons, [self, alert](bool accepted) {
        if (!self)
            return;
        // Declining the accessibility alert turns screen context off; accepting enables the bus
        // and opens the settings page. For the other alert the answer makes no difference: any
        // reply turns screenshot vision off.
        if (alert == ScreenPermissionAlerts::Alert::accessibility) {
            if (!accepted) {
                self->settings().setValue(SettingsKeys::screenContextEnabled, false);
                return;
            }
            self->m_services.permissions.enableAccessibilityBus();
            self->m_services.permissions.open(DesktopSettingsLinks::Pane::accessibility);
            return;
        }
        // Screenshot vision: capture is impossible in this session, so its one button declines.
        self->settings().setValue(SettingsKeys::screenshotVisionEnabled, false);
    });
}

// Shows the capture alert if the rules in ScreenPermissionAlerts allow it. Both in-memory flags go
// into the state, so what happened earlier in this run can affect the choice.
void AppDelegate::promptScreenCaptureDenied()
{
    ScreenPermissionAlerts::State state;
    state.screenContextEnabled = settings().value(SettingsKeys::screenContextEnabled);
    state.hasCompletedOnboarding = settings().value(SettingsKeys::hasCompletedOnboarding);
    state.didOpenScreenCaptureSettingsThisLaunch = m_didOpenScreenCaptureSettingsThisLaunch;
    state.didPromptScreenCaptureDenied = m_didPromptScreenCaptureDenied;
    state.screenCapture = m_services.permissions.readNow().screenRecording;
    if (ScreenPermissionAlerts::forCaptureDenied(state) == ScreenPermissionAlerts::Alert::none)
        return;
    // Set before it shows: a second report while it is up shows nothing.
    m_didPromptScreenCaptureDenied = true;
    const ScreenPermissionAlerts::Texts texts = ScreenPermissionAlerts::texts(ScreenPermissionAlerts::Alert::captureDenied);
    QPointer<AppDelegate> self(this);
    showAlert(texts.message, texts.informative, texts.buttons, [self](bool accepted) {
        if (!self)
            return;
        // The close button arrives here as not accepted, so dismissing the alert that way turns
        // screen context off.
        if (!accepted) {
            self->settings().setValue(SettingsKeys::screenContextEnabled, false);
            return;
        }
        // Its one "OK" accepts: there is no page to open, and screen context stays on.
        self->m_didOpenScreenCaptureSettingsThisLaunch = true;
    });
}
