// The Granola connection record: whether the stored credential was last seen working (kept in the
// user defaults) and which tools the meeting server offered then (kept in the sealed connection
// records); and the six meeting tools offered to the models, built from those cached definitions.
#pragma once

#include "integrations/granola/GranolaMCPClient.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <QCoroTask>

#include <optional>

class ConnectionRecords;
class Settings;

/// The six meeting tools, in the order their specifications are offered.
enum class GranolaToolName {
    queryMeetings,
    listMeetingFolders,
    listMeetings,
    getMeetings,
    getMeetingTranscript,
    getAccountInfo,
};

namespace GranolaTools {
inline constexpr int toolCount = 6;
/// The model tool name ("granola_list_meetings").
[[nodiscard]] QString rawValue(GranolaToolName tool);
/// The server tool that answers it ("list_meetings").
[[nodiscard]] QString serverToolName(GranolaToolName tool);
/// The case of a model tool name (exact, case-sensitive); none for any other text.
[[nodiscard]] std::optional<GranolaToolName> toolName(const QString &rawValue);
/// Whether a server tool is one of the six.
[[nodiscard]] bool isMeetingTool(const QString &serverName);
} // namespace GranolaTools

/// @brief Main thread; one process-wide instance. Connected exactly while the credential is validated.
class GranolaWorkspace : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasValidatedCredential READ hasValidatedCredential NOTIFY changed)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)

public:
    /// `settings` none: Settings::shared(). Restores both values at once, before any traffic.
    explicit GranolaWorkspace(Settings *settings = nullptr, QObject *parent = nullptr);

    [[nodiscard]] static GranolaWorkspace &shared();

    [[nodiscard]] bool hasValidatedCredential() const { return m_validated; }
    [[nodiscard]] bool isConnected() const { return m_validated; }
    [[nodiscard]] const QList<GranolaMCPClient::ToolDefinition> &toolDefinitions() const { return m_definitions; }

    /// Marks the credential validated and stores the definitions.
    void update(bool validated, const QList<GranolaMCPClient::ToolDefinition> &tools);
    /// Forgets the connection and deletes the credential.
    Q_INVOKABLE void disconnect();
    /// Revalidates a connection validated before; a failure or an empty list changes nothing.
    QCoro::Task<void> refreshAtLaunch();
    /// The cached list; empty when absent or undecodable.
    [[nodiscard]] QList<GranolaMCPClient::ToolDefinition> storedToolDefinitions() const;

    /// The specifications of the six tools whose server tools the definitions contain, in order.
    [[nodiscard]] static QList<QJsonObject> toolSpecs(const QList<GranolaMCPClient::ToolDefinition> &definitions);
    [[nodiscard]] static std::optional<QJsonObject> toolSpec(
        GranolaToolName tool, const QHash<QString, GranolaMCPClient::ToolDefinition> &definitions);
    /// Whether a request is about meetings (GranolaToolLogic::mentionsMeetings, with the other services' tests).
    [[nodiscard]] static bool mentionsMeetings(const QString &text);

Q_SIGNALS:
    void changed();

private:
    Settings &settings() const;
    [[nodiscard]] ConnectionRecords &records() const;

    Settings *m_settings;
    bool m_validated = false;
    QList<GranolaMCPClient::ToolDefinition> m_definitions;
};
