// The Granola section's controller: Granola's own browser sign-in, the check that the meeting
// server offers meeting tools to the account, the connected view's Disconnect, and the switch of
// the after-call follow-up offer.
#pragma once

#include "account/KeychainStoreRecords.h"
#include "base/async/TaskHandle.h"
#include "integrations/granola/GranolaMCPClient.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoroTask>

#include <functional>
#include <stop_token>

class GranolaWorkspace;
class Settings;

/// @brief Main thread. A failed or cancelled connect leaves no credential behind; the follow-up
/// switch keeps its value across Disconnect.
class GranolaConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    /// "idle", "awaitingBrowser" or "failed".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(bool planFollowUps READ planFollowUps WRITE setPlanFollowUps NOTIFY changed)
    /// "connectedNote", "disconnectHelp", "followUpTitle", "followUpDescription", "waiting",
    /// "signInExplanation", "connectLabel".
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    struct Ports {
        /// The browser sign-in; unset: GranolaOAuth::signIn.
        std::function<QCoro::Task<KeychainStore::GranolaAccount>(std::stop_token)> signIn;
        /// The meeting server's tools for the stored account; unset: GranolaMCPClient::validate.
        std::function<QCoro::Task<QList<GranolaMCPClient::ToolDefinition>>(std::stop_token)> validate;
        /// Asks the call monitor to decide again whether it watches; unset: nothing.
        std::function<void()> followUpsChanged;
    };

    /// `workspace` none: GranolaWorkspace::shared(); `settings` none: Settings::shared().
    explicit GranolaConnection(Ports ports = {}, GranolaWorkspace *workspace = nullptr, Settings *settings = nullptr,
        QObject *parent = nullptr);
    ~GranolaConnection() override;

    [[nodiscard]] static QVariantMap texts();
    /// The six meeting tools among the listed ones, in the server's order.
    [[nodiscard]] static QList<GranolaMCPClient::ToolDefinition> meetingTools(
        const QList<GranolaMCPClient::ToolDefinition> &listed);

    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] QString failureMessage() const { return m_failure; }
    [[nodiscard]] bool planFollowUps() const;
    void setPlanFollowUps(bool on);

    Q_INVOKABLE void connectGranola();
    Q_INVOKABLE void cancelGranolaConnect();
    Q_INVOKABLE void disconnectGranola();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runConnect(std::stop_token stop);
    void setPhase(const QString &phase, const QString &failure = {});
    GranolaWorkspace &workspace() const;
    Settings &settings() const;

    Ports m_ports;
    GranolaWorkspace *m_workspace;
    Settings *m_settings;
    QString m_phase = QStringLiteral("idle");
    QString m_failure;
    TaskHandle m_connectTask;
};
