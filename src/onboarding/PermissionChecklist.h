// The checklist of the three desktop permissions: its rows, the requests behind their buttons and
// the refresh that keeps its owner told while it is on screen.
#pragma once

#include "base/async/TaskHandle.h"
#include "platform/permissions/DesktopSettingsLinks.h"
#include "platform/permissions/PermissionProbes.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <chrono>
#include <functional>

class Clock;
class Settings;

/// @brief What the permission screens read and open. standard() reads this desktop.
struct PermissionEnvironment {
    /// Reads the three permissions now; none: PermissionSnapshot::current().
    std::function<PermissionSnapshot()> read;
    /// Switches the accessibility bus on; none: PermissionProbes for this process.
    std::function<bool()> enableAccessibility;
    /// Opens the desktop's settings at a page; none: DesktopSettingsLinks::openPane.
    std::function<void(DesktopSettingsLinks::Pane)> openPane;
    Clock *clock = nullptr; ///< none: the system clock
    Settings *settings = nullptr; ///< none: Settings::shared() (the dictation hold key)

    [[nodiscard]] PermissionSnapshot readNow() const;
    [[nodiscard]] Clock &clockOrSystem() const;
    [[nodiscard]] Settings &settingsOrShared() const;
    void enableAccessibilityBus() const;
    void open(DesktopSettingsLinks::Pane pane) const;
};

/// @brief The rows of Accessibility, Screen capture and (optionally) Microphone.
///
/// The state is read when the checklist is made. While `shown` it reports the state on appear,
/// then refreshes every 750 ms on its clock and whenever the application becomes active; every
/// refresh calls onChange, also when nothing changed. The microphone is read and reported even
/// when its row is hidden.
class PermissionChecklist : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool showMicrophone READ showMicrophone CONSTANT)
    Q_PROPERTY(bool shown READ isShown WRITE setShown NOTIFY shownChanged)
    /// One map per row: icon, title, detail, granted, buttonTitle.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds pollInterval { 750 };
    enum Row { accessibilityRow = 0, captureRow = 1, microphoneRow = 2 };

    PermissionChecklist(bool showMicrophone, PermissionEnvironment environment, QObject *parent = nullptr);
    ~PermissionChecklist() override;

    /// Told the snapshot on appear and after every refresh.
    std::function<void(const PermissionSnapshot &)> onChange;

    [[nodiscard]] bool showMicrophone() const { return m_showMicrophone; }
    [[nodiscard]] bool isShown() const { return m_shown; }
    void setShown(bool shown);
    [[nodiscard]] PermissionSnapshot snapshot() const { return m_snapshot; }
    [[nodiscard]] QVariantList rows() const;

    /// Reads the three permissions again and reports them.
    void refresh();
    /// The button of a row: accessibility switches the bus on and opens the accessibility page;
    /// capture has nothing to ask and reads again; the microphone opens the sound page. A granted
    /// row does nothing. Each request is followed by a refresh.
    Q_INVOKABLE void request(int row);

Q_SIGNALS:
    void stateChanged();
    void shownChanged();

private:
    void report();
    void startPolling();

    bool m_showMicrophone;
    PermissionEnvironment m_environment;
    PermissionSnapshot m_snapshot;
    bool m_shown = false;
    TaskHandle m_poll;
    QMetaObject::Connection m_activation;
};
