// The Slack connection record: as which user of which workspace Slack is connected.
#pragma once

#include "integrations/slack/SlackClient.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class ConnectionRecords;
class Settings;

/// @brief Connected while a user name is known (the token item is not consulted). Kept in the
/// connection records as "slackUserID", "slackUserName" and "slackTeamName" (read again when the
/// keyring opens their file); main thread.
class SlackWorkspace : public QObject {
    Q_OBJECT
    /// Whether a Slack user name is known.
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    /// The connected user's Slack name; empty when not connected.
    Q_PROPERTY(QString userName READ userNameText NOTIFY changed)
    /// The workspace's name; empty when unknown.
    Q_PROPERTY(QString teamName READ teamNameText NOTIFY changed)

public:
    /// `settings` none: Settings::shared().
    explicit SlackWorkspace(Settings *settings = nullptr, QObject *parent = nullptr);

    /// The application's record, made on first use.
    [[nodiscard]] static SlackWorkspace &shared();

    [[nodiscard]] const std::optional<QString> &userID() const { return m_userID; }
    [[nodiscard]] const std::optional<QString> &userName() const { return m_userName; }
    [[nodiscard]] const std::optional<QString> &teamName() const { return m_teamName; }
    [[nodiscard]] bool isConnected() const { return m_userName.has_value(); }
    [[nodiscard]] QString userNameText() const { return m_userName.value_or(QString()); }
    [[nodiscard]] QString teamNameText() const { return m_teamName.value_or(QString()); }

    /// Stores a confirmed identity; an empty user id is kept as none.
    void update(const SlackClient::Identity &identity);
    /// Forgets the identity, deletes the token item and empties the client's user caches.
    Q_INVOKABLE void disconnect();
    /// Reads the three records again (tests, and after the keyring opened their file).
    void reload();

Q_SIGNALS:
    void changed();

private:
    Settings &settings() const;
    [[nodiscard]] ConnectionRecords &records() const;

    Settings *m_settings;
    std::optional<QString> m_userID;
    std::optional<QString> m_userName;
    std::optional<QString> m_teamName;
};
