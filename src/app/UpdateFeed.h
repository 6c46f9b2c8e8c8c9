// The update checker behind UpdaterManager: reads the feed and reports to the bridge.
#pragma once

#include "app/UpdateStatus.h"
#include "base/async/TaskHandle.h"

#include <QObject>
#include <QTimer>
#include <QUrl>

#include <QCoroTask>

#include <optional>

class UpdaterBridge;

/// @brief Reads the update feed now and then, and on request.
///
/// Reports through the bridge: a newer version is a valid update, anything else (same or older
/// version, an unreadable feed, a failed request) ends the check without one.
class UpdateFeed : public QObject {
    Q_OBJECT

public:
    static constexpr int scheduledIntervalMs = 24 * 60 * 60 * 1000;

    UpdateFeed(QUrl feedUrl, QString runningVersion, UpdaterBridge &bridge, QObject *parent = nullptr);

    /// Whether the address may be read: HTTPS anywhere, plain HTTP only to a loopback host.
    [[nodiscard]] static bool isUsableAddress(const QUrl &url);

    /// Starts the schedule: one check soon after start, then one a day.
    void startUpdater();
    [[nodiscard]] bool canCheckForUpdates() const;
    /// The feed address is usable (https, or http on this computer).
    [[nodiscard]] bool hasFeed() const { return isUsableAddress(m_feedUrl); }
    /// Reads the feed once. A check already running is not doubled.
    void checkForUpdates();

    /// The update a feed document offers over `runningVersion`; nothing when it offers none.
    [[nodiscard]] static std::optional<UpdateItem> newerUpdate(
        const QByteArray &document, const QString &runningVersion);

Q_SIGNALS:
    void canCheckForUpdatesChanged(bool canCheck);

private:
    QCoro::Task<void> runCheck(std::stop_token token);

    QUrl m_feedUrl;
    QString m_runningVersion;
    UpdaterBridge &m_bridge;
    QTimer m_schedule;
    bool m_checking = false;
    TaskHandle m_check;
};
