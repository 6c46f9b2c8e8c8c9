// The state and logic behind the sign-in window's content.
#pragma once

#include "account/AuthViewLogic.h"
#include "base/async/TaskHandle.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include "account/AuthManager.h"

/// @brief What the user types in the sign-in window, and what the window derives and does.
///
/// Holds only the typed values, the mode, the password reveal and the focused field; the account
/// state comes from `manager` (the shared AuthManager in the application), whose operations the
/// actions call. Without a manager (previews) the account state is whatever setAccountState gave.
class AuthViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT

public:
    /// The focusable inputs; `none` when no field has the keyboard.
    enum class Field { none, name, email, password, otp };
    Q_ENUM(Field)

private:
    /// The account the window signs in to; null leaves the account state as set from C++.
    Q_PROPERTY(AuthManager *manager READ manager WRITE setManager NOTIFY managerChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    /// The verification code; every write keeps only its numbers, at most six.
    Q_PROPERTY(QString otpCode READ otpCode WRITE setOtpCode NOTIFY otpCodeChanged)
    /// False: sign-in mode; true: create-account mode. Set it through chooseMode.
    Q_PROPERTY(bool isCreatingAccount READ isCreatingAccount NOTIFY isCreatingAccountChanged)
    Q_PROPERTY(bool isPasswordVisible READ isPasswordVisible WRITE setPasswordVisible NOTIFY isPasswordVisibleChanged)
    /// The field with the keyboard focus, bound both ways to the fields: "name", "email",
    /// "password", "otp", or empty for none (QML cannot spell the lower-case enum cases).
    Q_PROPERTY(QString focusedField READ focusedFieldName WRITE setFocusedFieldName NOTIFY focusedFieldChanged)

    // Account state (read-only for QML).
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY accountStateChanged)
    Q_PROPERTY(bool awaitingOTP READ awaitingOTP NOTIFY accountStateChanged)
    /// True while a browser sign-in runs: the provider button waits, the credentials cannot be sent.
    Q_PROPERTY(bool oauthInProgress READ oauthInProgress NOTIFY accountStateChanged)
    /// True once the backend has offered Google: the browser sign-in group is shown.
    Q_PROPERTY(bool googleEnabled READ googleEnabled NOTIFY accountStateChanged)
    Q_PROPERTY(bool backendConfigured READ backendConfigured NOTIFY accountStateChanged)
    /// Empty for none.
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY accountStateChanged)
    /// Empty for none.
    Q_PROPERTY(QString infoMessage READ infoMessage NOTIFY accountStateChanged)

    // Derived.
    Q_PROPERTY(QString headline READ headline NOTIFY derivedChanged)
    Q_PROPERTY(QString subheadline READ subheadline NOTIFY derivedChanged)
    Q_PROPERTY(QString primaryTitle READ primaryTitle NOTIFY derivedChanged)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY derivedChanged)
    Q_PROPERTY(bool codeReady READ codeReady NOTIFY derivedChanged)
    Q_PROPERTY(QUrl termsUrl READ termsUrl CONSTANT)
    Q_PROPERTY(QUrl privacyUrl READ privacyUrl CONSTANT)

public:
    /// The account values the window shows.
    struct AccountState {
        bool backendConfigured = false;
        bool isLoading = false;
        bool oauthInProgress = false;
        bool awaitingOTP = false;
        bool googleEnabled = false;
        QString pendingEmail;
        QString errorMessage;
        QString infoMessage;
    };

    explicit AuthViewModel(QObject *parent = nullptr);

    [[nodiscard]] AuthManager *manager() const { return m_manager; }
    void setManager(AuthManager *manager);
    /// The account state to show while no manager is set.
    void setAccountState(const AccountState &state);

    [[nodiscard]] QString name() const { return m_input.name; }
    void setName(const QString &value);
    [[nodiscard]] QString email() const { return m_input.email; }
    void setEmail(const QString &value);
    [[nodiscard]] QString password() const { return m_input.password; }
    void setPassword(const QString &value);
    [[nodiscard]] QString otpCode() const { return m_otpCode; }
    void setOtpCode(const QString &value);
    [[nodiscard]] bool isCreatingAccount() const { return m_input.isCreatingAccount; }
    [[nodiscard]] bool isPasswordVisible() const { return m_isPasswordVisible; }
    void setPasswordVisible(bool visible);
    [[nodiscard]] Field focusedField() const { return m_focusedField; }
    void setFocusedField(Field field);
    [[nodiscard]] QString focusedFieldName() const;
    void setFocusedFieldName(const QString &name);

    [[nodiscard]] bool isLoading() const { return m_account.isLoading; }
    [[nodiscard]] bool awaitingOTP() const { return m_account.awaitingOTP; }
    [[nodiscard]] bool oauthInProgress() const { return m_account.oauthInProgress; }
    [[nodiscard]] bool googleEnabled() const { return m_account.googleEnabled; }
    [[nodiscard]] bool backendConfigured() const { return m_account.backendConfigured; }
    [[nodiscard]] QString errorMessage() const { return m_account.errorMessage; }
    [[nodiscard]] QString infoMessage() const { return m_account.infoMessage; }

    [[nodiscard]] QString headline() const;
    [[nodiscard]] QString subheadline() const;
    [[nodiscard]] QString primaryTitle() const;
    [[nodiscard]] bool canSubmit() const;
    [[nodiscard]] bool codeReady() const;
    [[nodiscard]] QUrl termsUrl() const;
    [[nodiscard]] QUrl privacyUrl() const;

    /// A mode tab was picked: nothing when it is the current mode; otherwise switches, clears the
    /// messages and focuses the mode's first field. True when the mode changed.
    Q_INVOKABLE bool chooseMode(bool creatingAccount);
    /// Sends the credentials when canSubmit; else does nothing.
    Q_INVOKABLE void submit();
    /// Verifies the code when codeReady; else does nothing.
    Q_INVOKABLE void verify();
    Q_INVOKABLE void resendCode();
    /// Empties the code and ends code entry; the typed name, e-mail and password stay.
    Q_INVOKABLE void changeEmail();
    /// Clears the focus and starts the Google sign-in.
    Q_INVOKABLE void startGoogleSignIn();
    Q_INVOKABLE void cancelGoogleSignIn();
    /// Return in `field`: name -> e-mail, e-mail -> password, password submits, code verifies.
    void returnPressed(Field field);
    /// returnPressed for a field named as in focusedField.
    Q_INVOKABLE void returnPressedIn(const QString &fieldName);
    /// The content was shown: loads the enabled browser sign-in providers again (a load still
    /// running from an earlier show is cancelled).
    Q_INVOKABLE void contentShown();
    /// The content went away (the window closed): the provider load and a running Google sign-in
    /// are cancelled. Destroying the view model cancels the load too.
    Q_INVOKABLE void contentHidden();
    /// True while the provider load started by contentShown runs.
    [[nodiscard]] bool isLoadingProviders() const { return m_providersLoad.isRunning(); }

Q_SIGNALS:
    void managerChanged();
    void nameChanged();
    void emailChanged();
    void passwordChanged();
    void otpCodeChanged();
    void isCreatingAccountChanged();
    void isPasswordVisibleChanged();
    void focusedFieldChanged();
    void accountStateChanged();
    void derivedChanged();

private:
    void syncFromManager();
    [[nodiscard]] AuthViewLogic::AccountState logicState() const;

    QPointer<AuthManager> m_manager;
    QList<QMetaObject::Connection> m_connections;
    AccountState m_account;
    AuthViewLogic::Input m_input;
    QString m_otpCode;
    bool m_isPasswordVisible = false;
    Field m_focusedField = Field::none;
    /// The provider load of the current showing; declared last so it is cancelled first.
    TaskHandle m_providersLoad;
};
