// The Notion connection record: which integration of which workspace is connected.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <optional>

class ConnectionRecords;
class Settings;

/// @brief Connected while an integration name is known (the token item is not consulted). Kept in
/// the connection records as "notionIntegrationName" and "notionWorkspaceName" (read again when the
/// keyring opens their file); main thread.
class NotionWorkspace : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    /// Empty when not connected.
    Q_PROPERTY(QString integrationName READ integrationNameText NOTIFY changed)
    /// Empty when unknown.
    Q_PROPERTY(QString workspaceName READ workspaceNameText NOTIFY changed)

public:
    /// `settings` none: Settings::shared().
    explicit NotionWorkspace(Settings *settings = nullptr, QObject *parent = nullptr);

    [[nodiscard]] static NotionWorkspace &shared();

    [[nodiscard]] const std::optional<QString> &integrationName() const { return m_integrationName; }
    [[nodiscard]] const std::optional<QString> &workspaceName() const { return m_workspaceName; }
    [[nodiscard]] bool isConnected() const { return m_integrationName.has_value(); }
    [[nodiscard]] QString integrationNameText() const { return m_integrationName.value_or(QString()); }
    [[nodiscard]] QString workspaceNameText() const { return m_workspaceName.value_or(QString()); }

    void update(const QString &integrationName, const std::optional<QString> &workspaceName);
    /// Forgets both names, deletes the token item, and turns a Notion note destination back to "auto".
    Q_INVOKABLE void disconnect();
    void reload();

Q_SIGNALS:
    void changed();

private:
    Settings &settings() const;
    [[nodiscard]] ConnectionRecords &records() const;

    Settings *m_settings;
    std::optional<QString> m_integrationName;
    std::optional<QString> m_workspaceName;
};
