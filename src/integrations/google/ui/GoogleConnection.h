// The Google section of the settings window: connecting through the browser, the connected
// account and its send permission, disconnecting, and whether local mail can be read.
#pragma once

#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

/// @brief Drives the sign-in and shows its state. Main thread. Tokens only ever go to the keyring.
class GoogleConnection : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString accountEmail READ accountEmail NOTIFY changed)
    /// "idle", "awaitingBrowser" or "failed".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    Q_PROPERTY(bool configured READ configured CONSTANT)
    /// The stored account's scopes include Gmail send.
    Q_PROPERTY(bool canSendMail READ canSendMail NOTIFY changed)
    /// "ready", "accessDenied" or "notConfigured"; empty until first read.
    Q_PROPERTY(QString localMailStatus READ localMailStatus NOTIFY changed)
    /// What the notice before the sign-in lists: {symbol, title, detail} per access, the
    /// statements of what is done with the data, and the policy line (Markdown).
    Q_PROPERTY(QVariantList noticeItems READ noticeItems CONSTANT)
    Q_PROPERTY(QStringList noticeCommitments READ noticeCommitments CONSTANT)
    Q_PROPERTY(QString noticePolicy READ noticePolicy CONSTANT)

public:
    explicit GoogleConnection(QObject *parent = nullptr);
    ~GoogleConnection() override;

    [[nodiscard]] QString accountEmail() const { return m_accountEmail; }
    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] QString failureMessage() const { return m_failure; }
    [[nodiscard]] bool configured() const;
    [[nodiscard]] bool canSendMail() const;
    [[nodiscard]] QString localMailStatus() const { return m_localMailStatus; }
    [[nodiscard]] QVariantList noticeItems() const;
    [[nodiscard]] QStringList noticeCommitments() const;
    [[nodiscard]] QString noticePolicy() const;

    /// Starts the browser sign-in (a running one is cancelled first).
    Q_INVOKABLE void connectGoogle();
    Q_INVOKABLE void cancelConnect();
    /// Deletes the keyring item, then asks Google to revoke the refresh token without waiting.
    Q_INVOKABLE void disconnectGoogle();
    Q_INVOKABLE void refreshLocalMailStatus();
    /// Keeps the chosen Maildir folder in "localMailRoot" and reads the status again.
    Q_INVOKABLE void chooseMailFolder(const QUrl &folder);

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runSignIn(std::stop_token stop);
    void setPhase(const QString &phase, const QString &failure = {});

    QString m_accountEmail;
    QString m_phase = QStringLiteral("idle");
    QString m_failure;
    QString m_localMailStatus;
    TaskHandle m_signIn;
};
