// Whether Linear is connected and as whom: the organization, the user and the URL key, kept in
// the sealed connection records (read again when the keyring opens their file).
#pragma once

#include "integrations/linear/LinearRecords.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

class ConnectionRecords;
class Settings;

/// @brief The Linear connection record. Main thread; one per process (shared()).
///
/// Only update() and disconnect() write it. The credential itself lives in the keyring item
/// "linear-token"; disconnect() deletes it.
class LinearWorkspace : public QObject {
    Q_OBJECT
    /// True while an organization name is stored.
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    /// The connected organization's name; empty while not connected.
    Q_PROPERTY(QString organizationName READ organizationNameText NOTIFY changed)
    /// The connected user's name; empty when unknown.
    Q_PROPERTY(QString userName READ userNameText NOTIFY changed)

public:
    /// What the dock feed does when the connection changes (its hooks; unset: nothing).
    struct FeedHooks {
        std::function<void(bool force)> refresh;
        std::function<void()> reset;
    };

    /// A record over `settings` (none: Settings::shared()), read at once.
    explicit LinearWorkspace(Settings *settings = nullptr, QObject *parent = nullptr);

    [[nodiscard]] static LinearWorkspace &shared();

    [[nodiscard]] bool isConnected() const { return m_organizationName.has_value(); }
    [[nodiscard]] const std::optional<QString> &organizationName() const { return m_organizationName; }
    [[nodiscard]] const std::optional<QString> &userName() const { return m_userName; }
    [[nodiscard]] const std::optional<QString> &userID() const { return m_userID; }
    [[nodiscard]] const std::optional<QString> &urlKey() const { return m_urlKey; }
    [[nodiscard]] QString organizationNameText() const { return m_organizationName.value_or(QString()); }
    [[nodiscard]] QString userNameText() const { return m_userName.value_or(QString()); }

    /// Stores the identity as it comes and asks the feed to reload.
    void update(const LinearClient::Identity &identity);
    /// Resets the feed, clears the four values and keys, and deletes "linear-token".
    void disconnect();

    void setFeedHooks(FeedHooks hooks) { m_feed = std::move(hooks); }

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] ConnectionRecords &records() const;
    void read();

    Settings *m_settings;
    std::optional<QString> m_organizationName;
    std::optional<QString> m_userName;
    std::optional<QString> m_userID;
    std::optional<QString> m_urlKey;
    FeedHooks m_feed;
};
