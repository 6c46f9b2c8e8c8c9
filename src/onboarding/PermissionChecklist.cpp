/*
 * Keeps one permission snapshot current while the checklist is on screen and builds the rows from
 * it. Polling, a return to the application and a pressed button all lead to refresh, which
 * replaces the snapshot, signals the rows only on a difference and then reports to the owner. The
 * environment supplies the reads, clock and settings, each falling back to the real desktop when
 * not set.
 */
#include "onboarding/PermissionChecklist.h"

#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "onboarding/OnboardingLogic.h"

#include <QGuiApplication>

using namespace Qt::StringLiterals;

PermissionSnapshot PermissionEnvironment::readNow() const
{
    return read ? read() : PermissionSnapshot::current();
}

Clock &PermissionEnvironment::clockOrSystem() const
{
    return clock ? *clock : systemClock();
}

Settings &PermissionEnvironment::settingsOrShared() const
{
    return settings ? *settings : Settings::shared();
}

// The result is dropped on purpose: request refreshes afterwards, and the snapshot shows whether
// the switch took effect.
void PermissionEnvironment::enableAccessibilityBus() const
{
    if (enableAccessibility)
        (void)enableAccessibility();
    else
        (void)PermissionProbes::forThisProcess().setAccessibilityEnabled(true);
}

void PermissionEnvironment::open(DesktopSettingsLinks::Pane pane) const
{
    if (openPane)
        openPane(pane);
    else
        (void)DesktopSettingsLinks::openPane(pane);
}

// The snapshot is initialised by calling the environment, so m_environment must stay declared
// before m_snapshot in the class.
PermissionChecklist::PermissionChecklist(bool showMicrophone, PermissionEnvironment environment, QObject *parent)
    : QObject(parent)
    , m_showMicrophone(showMicrophone)
    , m_environment(std::move(environment))
    , m_snapshot(m_environment.readNow())
{
}

PermissionChecklist::~PermissionChecklist()
{
    disconnect(m_activation);
}

void PermissionChecklist::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    if (shown) {
        // Gives the owner the snapshot already held, without waiting for the next read.
        report();
        startPolling();
        // Users grant access in another window, so coming back refreshes at once instead of after
        // up to 750 ms. Without a GUI application only the polling runs.
        if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
            m_activation = connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
                if (state == Qt::ApplicationActive)
                    refresh();
            });
        }
    } else {
        // Replacing the handle lets go of the polling task; with the activation connection cut as
        // well, a hidden checklist no longer reads by itself.
        m_poll = TaskHandle();
        disconnect(m_activation);
    }
    Q_EMIT shownChanged();
}

void PermissionChecklist::startPolling()
{
    Clock &clock = m_environment.clockOrSystem();
    m_poll = TaskHandle::start([this, &clock](std::stop_token token) -> QCoro::Task<void> {
        while (!token.stop_requested()) {
            // Reads before it sleeps, so showing the checklist does not wait a full interval for a
            // fresh state.
            refresh();
            try {
                co_await clock.sleep(pollInterval, token);
            } catch (const CancelledError &) {
                // A stop during the sleep ends the loop at its check.
            }
        }
    });
}

void PermissionChecklist::refresh()
{
    const PermissionSnapshot now = m_environment.readNow();
    const bool differs = now != m_snapshot;
    // Stored before the signal, because rows() reads m_snapshot when the binding is evaluated
    // again.
    m_snapshot = now;
    if (differs)
        Q_EMIT stateChanged();
    report();
}

void PermissionChecklist::report()
{
    // The callback is optional; a checklist without an owner still updates its rows.
    if (onChange)
        onChange(m_snapshot);
}

void PermissionChecklist::request(int row)
{
    switch (row) {
    case accessibilityRow:
        if (m_snapshot.accessibility)
            return;
        m_environment.enableAccessibilityBus();
        m_environment.open(DesktopSettingsLinks::Pane::accessibility);
        break;
    case captureRow:
        // Capture is a fact of the session: nothing to ask, only to read again.
        if (m_snapshot.screenRecording)
            return;
        break;
    case microphoneRow:
        if (m_snapshot.microphone)
            return;
        m_environment.open(DesktopSettingsLinks::Pane::sound);
        break;
    // An unknown row returns without the refresh below.
    default:
        return;
    }
    // Shows a change that took effect immediately; one made later in the settings window is picked
    // up by polling or activation.
    refresh();
}

QVariantList PermissionChecklist::rows() const
{
    const auto row = [](const QString &icon, const QString &title, const QString &detail, bool granted,
                         const QString &pending) {
        // A granted row reads "Allowed" whatever its pending label, so the microphone's "Open
        // Settings" appears only while access is missing.
        return QVariantMap { { u"icon"_s, icon }, { u"title"_s, title }, { u"detail"_s, detail },
            { u"granted"_s, granted }, { u"buttonTitle"_s, granted ? u"Allowed"_s : pending } };
    };
    QVariantList rows {
        row(u"doc.text.magnifyingglass"_s, u"Accessibility"_s,
            u"Read complete browser pages, show selection actions, and paste answers back into other apps."_s,
            m_snapshot.accessibility, u"Allow access"_s),
        row(u"rectangle.inset.filled.and.person.filled"_s, u"Screen capture"_s,
            u"Read visible text when an app cannot expose it, including charts, canvases, and protected pages."_s,
            m_snapshot.screenRecording, u"Allow access"_s),
    };
    if (m_showMicrophone) {
        const QString hotkey = m_environment.settingsOrShared().value(SettingsKeys::dictationHotkey);
        // No desktop asks per application: the sound settings are the one place to go.
        rows.append(row(u"waveform"_s, u"Microphone"_s, OnboardingLogic::microphoneDetail(hotkey),
            m_snapshot.microphone, u"Open Settings"_s));
    }
    return rows;
}
