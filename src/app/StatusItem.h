// The item in the desktop's status area: a left click toggles the panel, its menu offers the rest.
#pragma once

#include "app/StatusMenu.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

class QMenu;
class UpdaterManager;

/// @brief The status item and its menu.
///
/// The menu is rebuilt each time it opens, so its entries follow the state of that moment. Its
/// actions are reported as signals for the composition root to carry out; the update entry asks
/// the updater to check, the quit entry quits. A dot on the icon shows while an update waits.
class StatusItem : public QObject {
    Q_OBJECT

public:
    struct State {
        /// Whether "Resume Last Conversation" has a conversation to bring back.
        std::function<bool()> canResumeConversation;
        std::function<bool()> isAuthenticated;
        /// The stored preset of the primary hot key; unset reads the default (Ctrl+Space).
        std::function<QString()> hotkeyPreset;
        /// Whether a tray host shows the item; unset asks Qt (a StatusNotifierItem host or a tray).
        std::function<bool()> trayHostAvailable;
        /// Shows a desktop notification; unset sends it to org.freedesktop.Notifications.
        std::function<void(const StatusMenu::Notice &)> notify;
    };

    StatusItem(UpdaterManager &updater, State state, QObject *parent = nullptr);
    ~StatusItem() override;

    [[nodiscard]] QSystemTrayIcon &trayIcon() { return *m_trayIcon; }
    [[nodiscard]] QMenu &menu() { return *m_menu; }
    /// Fills the menu with the entries of this moment (also done whenever it is about to show).
    void rebuildMenu();
    void setUpdateBadgeVisible(bool visible);
    [[nodiscard]] bool updateBadgeVisible() const { return m_badgeVisible; }

    /// The app's mark as the tray shows it: a light mark with a dark rim, legible on light and
    /// dark panels, with the update dot when `badge`.
    [[nodiscard]] static QImage markImage(int size, bool badge);
    /// Sends a notification on the session bus without waiting for an answer; a desktop
    /// without a notification service shows nothing.
    static void sendDesktopNotification(const StatusMenu::Notice &notice);
    /// As sendDesktopNotification, waiting (at most 2 s) for the server to take it: the process
    /// is about to end.
    static void sendDesktopNotificationBeforeExit(const StatusMenu::Notice &notice);

Q_SIGNALS:
    void togglePanelRequested(bool resume);
    void openProjectsRequested();
    void addCurrentPageToZuzLinksRequested();
    void copyTextFromScreenRequested();
    void openSettingsRequested();
    void signOutRequested();

private:
    void handleActivation(QSystemTrayIcon::ActivationReason reason);
    void runAction(StatusMenu::Action action);
    [[nodiscard]] QIcon currentIcon() const;
    void noticeIfNoTrayHost();

    QPointer<UpdaterManager> m_updater;
    State m_state;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    bool m_badgeVisible = false;
};
