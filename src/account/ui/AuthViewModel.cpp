#include "account/ui/AuthViewModel.h"

#include "BuildConfig.h"
#include "account/AccountBackend.h"
#include "account/AuthManager.h"
#include "base/Endpoints.h"
#include "base/async/Cancellation.h"
#include "base/async/OneShot.h"

#include <QCoroTask>

using namespace Qt::StringLiterals;

AuthViewModel::AuthViewModel(QObject *parent)
    : QObject(parent)
{
    // Every input or account change may change a derived value.
    for (const auto signal : { &AuthViewModel::nameChanged, &AuthViewModel::emailChanged,
             &AuthViewModel::passwordChanged, &AuthViewModel::otpCodeChanged, &AuthViewModel::isCreatingAccountChanged,
             &AuthViewModel::accountStateChanged }) {
        connect(this, signal, this, &AuthViewModel::derivedChanged);
    }
}

void AuthViewModel::setManager(AuthManager *manager)
{
    if (m_manager == manager) {
        return;
    }
    for (const auto &connection : std::as_const(m_connections)) {
        disconnect(connection);
    }
    m_connections.clear();
    m_manager = manager;
    if (manager) {
        for (const auto signal :
            { &AuthManager::isLoadingChanged, &AuthManager::errorMessageChanged, &AuthManager::infoMessageChanged,
                &AuthManager::enabledOAuthProvidersChanged, &AuthManager::oauthProviderChanged,
                &AuthManager::awaitingOTPChanged, &AuthManager::pendingEmailChanged }) {
            m_connections << connect(manager, signal, this, &AuthViewModel::syncFromManager);
        }
        syncFromManager();
    }
    Q_EMIT managerChanged();
}

void AuthViewModel::syncFromManager()
{
    if (!m_manager) {
        return;
    }
    const bool awaitingBefore = m_account.awaitingOTP;
    AccountState state;
    state.backendConfigured = m_manager->isBackendConfigured();
    state.isLoading = m_manager->isLoading();
    state.oauthInProgress = m_manager->oauthProvider().has_value();
    state.awaitingOTP = m_manager->awaitingOTP();
    state.googleEnabled = m_manager->enabledOAuthProviders().contains(SupabaseOAuth::Provider::google);
    state.pendingEmail = m_manager->pendingEmail();
    state.errorMessage = m_manager->errorMessage();
    state.infoMessage = m_manager->infoMessage();
    setAccountState(state);
    // The code-entry block takes the focus each time it is shown.
    if (!awaitingBefore && state.awaitingOTP) {
        setFocusedField(Field::otp);
    }
}

void AuthViewModel::setAccountState(const AccountState &state)
{
    const bool same = state.backendConfigured == m_account.backendConfigured && state.isLoading == m_account.isLoading
        && state.oauthInProgress == m_account.oauthInProgress && state.awaitingOTP == m_account.awaitingOTP
        && state.googleEnabled == m_account.googleEnabled && state.pendingEmail == m_account.pendingEmail
        && state.errorMessage == m_account.errorMessage && state.infoMessage == m_account.infoMessage;
    if (same) {
        return;
    }
    m_account = state;
    Q_EMIT accountStateChanged();
}

void AuthViewModel::setName(const QString &value)
{
    if (m_input.name != value) {
        m_input.name = value;
        Q_EMIT nameChanged();
    }
}

void AuthViewModel::setEmail(const QString &value)
{
    if (m_input.email != value) {
        m_input.email = value;
        Q_EMIT emailChanged();
    }
}

void AuthViewModel::setPassword(const QString &value)
{
    if (m_input.password != value) {
        m_input.password = value;
        Q_EMIT passwordChanged();
    }
}

void AuthViewModel::setOtpCode(const QString &value)
{
    const QString cleaned = AuthViewLogic::cleanedCode(value);
    if (m_otpCode != cleaned) {
        m_otpCode = cleaned;
    }
    // Also when the stored code is unchanged: the field shows what was typed and must be put back.
    Q_EMIT otpCodeChanged();
}

void AuthViewModel::setPasswordVisible(bool visible)
{
    if (m_isPasswordVisible != visible) {
        m_isPasswordVisible = visible;
        Q_EMIT isPasswordVisibleChanged();
    }
}

void AuthViewModel::setFocusedField(Field field)
{
    if (m_focusedField != field) {
        m_focusedField = field;
        Q_EMIT focusedFieldChanged();
    }
}

namespace {

constexpr std::pair<AuthViewModel::Field, QLatin1StringView> fieldNames[] = {
    { AuthViewModel::Field::name, QLatin1StringView("name") },
    { AuthViewModel::Field::email, QLatin1StringView("email") },
    { AuthViewModel::Field::password, QLatin1StringView("password") },
    { AuthViewModel::Field::otp, QLatin1StringView("otp") },
};

AuthViewModel::Field fieldFromName(const QString &name)
{
    for (const auto &[field, text] : fieldNames) {
        if (name == text) {
            return field;
        }
    }
    return AuthViewModel::Field::none;
}

} // namespace

QString AuthViewModel::focusedFieldName() const
{
    for (const auto &[field, text] : fieldNames) {
        if (field == m_focusedField) {
            return text;
        }
    }
    return {};
}

void AuthViewModel::setFocusedFieldName(const QString &name)
{
    setFocusedField(fieldFromName(name));
}

void AuthViewModel::returnPressedIn(const QString &fieldName)
{
    returnPressed(fieldFromName(fieldName));
}

AuthViewLogic::AccountState AuthViewModel::logicState() const
{
    return { m_account.backendConfigured, m_account.isLoading, m_account.oauthInProgress, m_account.awaitingOTP,
        m_account.pendingEmail };
}

QString AuthViewModel::headline() const
{
    return AuthViewLogic::headline(m_account.awaitingOTP, m_input.isCreatingAccount);
}

QString AuthViewModel::subheadline() const
{
    return AuthViewLogic::subheadline(m_account.awaitingOTP, m_input.isCreatingAccount, m_account.pendingEmail);
}

QString AuthViewModel::primaryTitle() const
{
    return AuthViewLogic::primaryTitle(m_input.isCreatingAccount);
}

bool AuthViewModel::canSubmit() const
{
    return AuthViewLogic::canSubmit(logicState(), m_input);
}

bool AuthViewModel::codeReady() const
{
    return AuthViewLogic::codeReady(m_account.isLoading, m_otpCode);
}

QUrl AuthViewModel::termsUrl() const
{
    return Endpoints::appending(QUrl(QString::fromUtf8(BuildConfig::websiteUrl)), u"terms");
}

QUrl AuthViewModel::privacyUrl() const
{
    return Endpoints::appending(QUrl(QString::fromUtf8(BuildConfig::websiteUrl)), u"privacy");
}

bool AuthViewModel::chooseMode(bool creatingAccount)
{
    if (m_input.isCreatingAccount == creatingAccount) {
        return false;
    }
    m_input.isCreatingAccount = creatingAccount;
    Q_EMIT isCreatingAccountChanged();
    if (m_manager) {
        m_manager->clearMessages();
    } else {
        AccountState cleared = m_account;
        cleared.errorMessage.clear();
        cleared.infoMessage.clear();
        setAccountState(cleared);
    }
    setFocusedField(creatingAccount ? Field::name : Field::email);
    return true;
}

void AuthViewModel::submit()
{
    if (!canSubmit() || !m_manager) {
        return;
    }
    if (m_input.isCreatingAccount) {
        QCoro::connect(
            m_manager->submitCredentials(u"signup"_s, {}, m_input.email, m_input.password, m_input.name), this, [] {});
    } else {
        QueryItems query { { u"grant_type"_s, u"password"_s } };
        QCoro::connect(m_manager->submitCredentials(u"token"_s, query, m_input.email, m_input.password, std::nullopt),
            this, [] {});
    }
}

void AuthViewModel::verify()
{
    if (!codeReady() || !m_manager) {
        return;
    }
    QCoro::connect(m_manager->verifyEmailCode(m_otpCode), this, [] {});
}

void AuthViewModel::resendCode()
{
    if (m_manager) {
        QCoro::connect(m_manager->resendVerificationCode(), this, [] {});
    }
}

void AuthViewModel::changeEmail()
{
    setOtpCode(QString());
    if (m_manager) {
        m_manager->cancelEmailVerification();
    } else {
        AccountState state = m_account;
        state.awaitingOTP = false;
        state.pendingEmail.clear();
        state.errorMessage.clear();
        state.infoMessage.clear();
        setAccountState(state);
    }
}

void AuthViewModel::startGoogleSignIn()
{
    setFocusedField(Field::none);
    if (m_manager) {
        m_manager->signInWithGoogle();
    }
}

void AuthViewModel::cancelGoogleSignIn()
{
    if (m_manager) {
        m_manager->cancelGoogleSignIn();
    }
}

void AuthViewModel::returnPressed(Field field)
{
    switch (field) {
    case Field::name:
        setFocusedField(Field::email);
        break;
    case Field::email:
        setFocusedField(Field::password);
        break;
    case Field::password:
        submit();
        break;
    case Field::otp:
        verify();
        break;
    case Field::none:
        break;
    }
}

void AuthViewModel::contentShown()
{
    if (!m_manager) {
        return;
    }
    // The body holds only the manager, weakly, and never touches this view model: it may outlive
    // it. The manager publishes what the load finds; the view model follows its signals.
    m_providersLoad
        = TaskHandle::start([manager = QPointer<AuthManager>(m_manager)](std::stop_token token) -> QCoro::Task<void> {
              if (!manager) {
                  co_return;
              }
              // The manager's load takes no stop token, so it runs on by itself; this task ends at
              // once when it is stopped.
              OneShot<void> ended;
              QCoro::connect(manager->loadOAuthProviders(), manager.data(), [ended] { OneShot<void>(ended).resume(); });
              std::stop_callback onStop(
                  token, [ended]() mutable { ended.resumeWithError(std::make_exception_ptr(CancelledError())); });
              co_await ended.wait();
          });
}

void AuthViewModel::contentHidden()
{
    m_providersLoad.cancel();
    if (m_manager) {
        m_manager->cancelGoogleSignIn();
    }
}
