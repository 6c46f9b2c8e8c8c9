// The connection section of a connector in the settings: the brokered browser sign-in or a pasted
// token into the service's keyring item, the check of that token with the service, the connected
// view and Disconnect. One controller for every such connector; its texts come with the service.
#pragma once

#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

/// @brief Main thread. A failed or cancelled connect leaves no token behind; Disconnect forgets
/// the account through the service's record.
class ServiceConnection : public QObject {
    Q_OBJECT
    /// The connected account's name; empty while not connected.
    Q_PROPERTY(QString connectedName READ connectedName NOTIFY changed)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    /// "idle", "awaitingBrowser" or "failed".
    Q_PROPERTY(QString phase READ phase NOTIFY changed)
    Q_PROPERTY(QString failureMessage READ failureMessage NOTIFY changed)
    /// The brokered sign-in is configured in this build.
    Q_PROPERTY(bool offersSignIn READ offersSignIn NOTIFY changed)
    Q_PROPERTY(bool showTokenEntry READ showTokenEntry WRITE setShowTokenEntry NOTIFY changed)
    Q_PROPERTY(QString tokenDraft READ tokenDraft WRITE setTokenDraft NOTIFY changed)
    /// "idle", "validating" or "invalid".
    Q_PROPERTY(QString tokenStatus READ tokenStatus NOTIFY changed)
    Q_PROPERTY(QString tokenMessage READ tokenMessage NOTIFY changed)
    /// The section's texts: "connectedNote", "signInExplanation", "connectLabel", "tokenTitle",
    /// "tokenPlaceholder", "tokenHelp", "disconnectHelp", "useSignIn", "pasteToken", "waiting".
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    struct Service {
        QString tokenItem;
        QVariantMap texts;
        std::function<bool()> signInAvailable;
        /// The brokered sign-in; gives the service's token.
        std::function<QCoro::Task<QString>(std::stop_token)> signIn;
        /// Confirms the stored token with the service and records the account.
        std::function<QCoro::Task<void>(std::stop_token)> confirm;
        std::function<std::optional<QString>()> connectedName;
        std::function<void()> disconnect;
        /// Stores the token; unset: KeychainStore::saveString.
        std::function<void(const QString &token, const QString &item)> saveToken;
        /// Deletes the token; unset: KeychainStore::deleteItem.
        std::function<void(const QString &item)> deleteToken;
    };

    explicit ServiceConnection(Service service, QObject *parent = nullptr);
    ~ServiceConnection() override;

    [[nodiscard]] QString connectedName() const;
    [[nodiscard]] bool isConnected() const { return !connectedName().isEmpty(); }
    [[nodiscard]] QString phase() const { return m_phase; }
    [[nodiscard]] QString failureMessage() const { return m_failure; }
    [[nodiscard]] bool offersSignIn() const;
    [[nodiscard]] bool showTokenEntry() const { return m_showTokenEntry; }
    void setShowTokenEntry(bool show);
    [[nodiscard]] QString tokenDraft() const { return m_tokenDraft; }
    void setTokenDraft(const QString &draft);
    [[nodiscard]] QString tokenStatus() const { return m_tokenStatus; }
    [[nodiscard]] QString tokenMessage() const { return m_tokenMessage; }
    [[nodiscard]] QVariantMap texts() const { return m_service.texts; }

    Q_INVOKABLE void connectService();
    Q_INVOKABLE void cancelConnect();
    Q_INVOKABLE void saveToken();
    Q_INVOKABLE void clearTokenDraft();
    /// "Use … sign-in instead": back to the sign-in row (the draft is kept).
    Q_INVOKABLE void useSignIn();
    Q_INVOKABLE void disconnectService();
    /// The record changed elsewhere.
    void refresh() { Q_EMIT changed(); }

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runConnect(std::stop_token stop);
    QCoro::Task<void> runTokenCheck(QString token);
    void store(const QString &token);
    void forget();

    Service m_service;
    QString m_phase = QStringLiteral("idle");
    QString m_failure;
    bool m_showTokenEntry = false;
    QString m_tokenDraft;
    QString m_tokenStatus = QStringLiteral("idle");
    QString m_tokenMessage;
    TaskHandle m_connectTask;
    TaskHandle m_tokenTask;
};
