// Connecting Linear, as the settings' Linear section drives it: the brokered browser sign-in
// through the account backend, or a pasted personal API key; both end with the viewer read and the
// connection record. Disconnect removes the record and the credential.
#pragma once

#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>

#include <functional>

class LinearWorkspace;

/// @brief The Linear section's state and actions. Main thread.
///
/// A failed or cancelled connect leaves the keyring item "linear-token" as it was before it
/// started; only a verified credential stays.
class LinearConnection : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY changed)
    /// The connected organization; empty while not connected.
    Q_PROPERTY(QString organizationName READ organizationName NOTIFY changed)
    /// "idle", "waiting" (for the browser) or "failed".
    Q_PROPERTY(QString signInPhase READ signInPhaseText NOTIFY changed)
    /// The sign-in failure's sentence; empty unless failed.
    Q_PROPERTY(QString signInFailure READ signInFailure NOTIFY changed)
    /// "idle", "validating", "valid" or "invalid".
    Q_PROPERTY(QString keyStatus READ keyStatusText NOTIFY changed)
    /// The key failure's sentence; empty unless invalid.
    Q_PROPERTY(QString keyFailure READ keyFailure NOTIFY changed)
    /// The brokered sign-in can be offered (a configured backend and publishable key).
    Q_PROPERTY(bool offersSignIn READ offersSignIn NOTIFY changed)
    Q_PROPERTY(bool showKeyEntry READ showKeyEntry WRITE setShowKeyEntry NOTIFY changed)
    Q_PROPERTY(QString keyDraft READ keyDraft WRITE setKeyDraft NOTIFY changed)
    /// The key field shows its text instead of dots.
    Q_PROPERTY(bool keyVisible READ keyVisible WRITE setKeyVisible NOTIFY changed)
    /// The key field's placeholder: Linear's personal-key prefix.
    Q_PROPERTY(QString keyPlaceholder READ keyPlaceholder CONSTANT)
    /// The section's texts, named as the shared connection section reads them ("connectedNote",
    /// "signInExplanation", "connectLabel", "tokenTitle", "tokenPlaceholder", "tokenHelp",
    /// "disconnectHelp", "useSignIn", "pasteToken", "waiting").
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

public:
    enum class Phase { idle, waiting, failed };
    enum class KeyStatus { idle, validating, valid, invalid };

    struct Dependencies {
        LinearWorkspace *workspace = nullptr; ///< none: LinearWorkspace::shared()
        /// Opens the authorization page; unset: the desktop's browser (http and https only).
        std::function<void(const QUrl &)> openURL;
        /// Whether the sign-in is offered; unset: LinearOAuth::isConfigured.
        std::function<bool()> signInConfigured;
    };

    explicit LinearConnection(Dependencies dependencies, QObject *parent = nullptr);
    ~LinearConnection() override;

    [[nodiscard]] bool isConnected() const;
    [[nodiscard]] QString organizationName() const;
    [[nodiscard]] Phase phase() const { return m_phase; }
    [[nodiscard]] QString signInPhaseText() const;
    [[nodiscard]] QString signInFailure() const { return m_signInFailure; }
    [[nodiscard]] KeyStatus keyStatus() const { return m_keyStatus; }
    [[nodiscard]] QString keyStatusText() const;
    [[nodiscard]] QString keyFailure() const { return m_keyFailure; }
    [[nodiscard]] bool offersSignIn() const;
    [[nodiscard]] bool showKeyEntry() const { return m_showKeyEntry || !offersSignIn(); }
    void setShowKeyEntry(bool show);
    [[nodiscard]] QString keyDraft() const { return m_keyDraft; }
    void setKeyDraft(const QString &draft);
    [[nodiscard]] QString keyPlaceholder() const;
    [[nodiscard]] QVariantMap texts() const;
    [[nodiscard]] bool keyVisible() const { return m_keyVisible; }
    void setKeyVisible(bool visible);

    /// Starts the brokered sign-in, cancelling one that runs.
    Q_INVOKABLE void connectLinear();
    /// Stops the sign-in and returns to idle.
    Q_INVOKABLE void cancelLinearConnect();
    /// Stores the trimmed draft as a personal key and verifies it; nothing for an empty draft.
    Q_INVOKABLE void saveLinearKey();
    /// Empties the key draft and returns the key status to idle; the keyring is untouched.
    Q_INVOKABLE void clearLinearKeyDraft();
    /// Back from the key form to the sign-in row: the key status returns to idle, the draft stays.
    Q_INVOKABLE void useLinearSignIn();
    /// Cancels a sign-in, clears the record and the credential, empties and hides the key entry.
    Q_INVOKABLE void disconnectLinear();

    /// Resolves once the running sign-in and key check have ended (tests).
    [[nodiscard]] QCoro::Task<void> idle() const;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> runSignIn(std::stop_token stop);
    QCoro::Task<void> runKeyCheck(QString key, std::stop_token stop);
    void setPhase(Phase phase, QString failure = {});
    void setKeyStatus(KeyStatus status, QString failure = {});
    [[nodiscard]] LinearWorkspace &workspace() const;

    Dependencies m_deps;
    Phase m_phase = Phase::idle;
    QString m_signInFailure;
    KeyStatus m_keyStatus = KeyStatus::idle;
    QString m_keyFailure;
    bool m_showKeyEntry = false;
    QString m_keyDraft;
    bool m_keyVisible = false;
    TaskHandle m_signIn;
    TaskHandle m_keyCheck;
    /// Counts disconnects: a connect cancelled by one puts no credential back.
    quint64 m_disconnects = 0;
};
