// The application's side of updating: the published status and the user's check.
#pragma once

#include "app/UpdateStatus.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>

class UpdateFeed;
class UpdaterManager;

/// @brief Receives the updater's events and turns them into the manager's status.
///
/// Every call does nothing once the manager is gone.
class UpdaterBridge {
public:
    void didFindValidUpdate(const UpdateItem &item);
    void didNotFindUpdate();
    void didAbortWithError();
    [[nodiscard]] static bool supportsGentleScheduledUpdateReminders() { return true; }
    /// Scheduled updates are never shown by the updater itself: the application offers them.
    [[nodiscard]] static bool shouldHandleShowingScheduledUpdate() { return false; }
    /// `handledByUpdater`: the updater shows this update itself. `stage` 0: not downloaded yet.
    void willHandleShowingUpdate(bool handledByUpdater, const UpdateItem &item, int stage);
    void willFinishUpdateSession();

    QPointer<UpdaterManager> manager;
};

/// @brief Publishes whether updates can be checked and what the last check found.
///
/// Checks read the feed at the configured address (HTTPS; plain HTTP only to this machine). The
/// feed is a JSON object: "version" (a dotted version compared with the running one) and optionally
/// "displayVersion". Nothing is downloaded or run: a newer version is only reported. Without a feed
/// address updates are unavailable and canCheckForUpdates stays false.
class UpdaterManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool hasUpdate READ hasUpdate NOTIFY statusChanged)
    Q_PROPERTY(QString updateMenuTitle READ updateMenuTitle NOTIFY statusChanged)

public:
    /// The process's manager over the built-in feed address.
    static UpdaterManager &shared();

    UpdaterManager(QUrl feedUrl, QString runningVersion, QObject *parent = nullptr);
    ~UpdaterManager() override;

    [[nodiscard]] bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    /// The build names a usable feed address.
    [[nodiscard]] bool hasFeed() const;
    [[nodiscard]] const UpdateStatus &status() const { return m_status; }
    [[nodiscard]] bool hasUpdate() const { return m_status.hasUpdate(); }
    [[nodiscard]] QString updateMenuTitle() const { return m_status.menuTitle(); }
    [[nodiscard]] UpdaterBridge &bridge() { return m_bridge; }

    /// A check started by the user (menu item or settings button).
    Q_INVOKABLE void checkForUpdates();

    /// Status changes come from the bridge only.
    void setStatus(UpdateStatus status);

Q_SIGNALS:
    void statusChanged(const UpdateStatus &status);
    void canCheckForUpdatesChanged(bool canCheck);

private:
    void publishCanCheck(bool canCheck);

    UpdaterBridge m_bridge;
    std::unique_ptr<UpdateFeed> m_feed;
    bool m_canCheckForUpdates = false;
    UpdateStatus m_status;
};
