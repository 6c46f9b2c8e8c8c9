// E-mail sign-up, code verification and password sign-in.
#include "account/AccountLogging.h"
#include "account/AccountTexts.h"
#include "account/AuthError.h"
#include "account/AuthManager.h"
#include "base/async/Cancellation.h"
#include "base/text/Graphemes.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

// Six characters, each of a Unicode number category (decimal digits, letter and other numbers).
bool isSixNumberCharacters(const QString &code)
{
    const QList<uint> codePoints = code.toUcs4();
    if (codePoints.size() != 6)
        return false;
    for (const uint codePoint : codePoints)
        if (!QChar::isNumber(char32_t(codePoint)))
            return false;
    return true;
}

} // namespace

QCoro::Task<void> AuthManager::submitCredentials(
    QString path, QueryItems query, QString email, QString password, std::optional<QString> name)
{
    const QString address = email.trimmed().toLower();
    const std::optional<QString> trimmedName = name ? std::optional<QString>(name->trimmed()) : std::nullopt;
    if (address.isEmpty() || !address.contains(u'@')) {
        setErrorMessage(AccountTexts::invalidEmail);
        co_return;
    }
    if (Graphemes::count(password) < 6) {
        setErrorMessage(AccountTexts::passwordTooShort);
        co_return;
    }
    if (path == u"signup"_s && (!trimmedName || trimmedName->isEmpty())) {
        setErrorMessage(AccountTexts::enterName);
        co_return;
    }
    setLoading(true);
    setErrorMessage(std::nullopt);
    setInfoMessage(std::nullopt);

    QJsonObject body { { u"email"_s, address }, { u"password"_s, password } };
    if (trimmedName && !trimmedName->isEmpty())
        body.insert(u"data"_s, QJsonObject { { u"full_name"_s, *trimmedName }, { u"display_name"_s, *trimmedName } });

    QPointer<AuthManager> self(this);
    std::optional<TokenResponse> answer;
    bool notConfirmed = false;
    try {
        const AccountReply reply = co_await postAuth(path, query, body);
        if (!self)
            co_return;
        checkAuthResponse(reply.body, reply);
        answer = TokenResponse::decode(reply.body);
    } catch (const AuthError &error) {
        if (!self)
            co_return;
        if (error.kind() == AuthError::Kind::emailNotConfirmed) {
            notConfirmed = true;
        } else {
            setErrorMessage(error.text());
            setLoading(false);
            co_return;
        }
    } catch (const CancelledError &) {
        if (self)
            setLoading(false);
        co_return;
    } catch (const std::exception &) {
        if (!self)
            co_return;
        setErrorMessage(AccountTexts::couldNotReachServer);
        setLoading(false);
        co_return;
    }

    if (notConfirmed) {
        setPendingEmail(address);
        m_pendingName = trimmedName.value_or(QString());
        setAwaitingOTP(true);
        const bool sent = co_await resendCode();
        if (!self)
            co_return;
        if (sent)
            setInfoMessage(AccountTexts::verifyToFinish(address));
        setLoading(false);
        co_return;
    }

    if (!answer->access_token.isEmpty()) {
        if (storeSession(*answer, address, trimmedName)) {
            co_await runProfileSteps();
            if (!self)
                co_return;
        } else {
            setErrorMessage(AccountTexts::sessionNotStored);
        }
    } else if (path == u"signup"_s) {
        setPendingEmail(address);
        m_pendingName = trimmedName.value_or(QString());
        setAwaitingOTP(true);
        setInfoMessage(AccountTexts::codeSent(address));
    } else {
        setInfoMessage(AccountTexts::confirmationEmailSent);
    }
    setLoading(false);
}

QCoro::Task<void> AuthManager::verifyEmailCode(QString code)
{
    const QString trimmed = code.trimmed();
    if (!m_awaitingOTP || m_pendingEmail.isEmpty())
        co_return;
    if (!isSixNumberCharacters(trimmed)) {
        setErrorMessage(AccountTexts::enterSixDigitCode);
        co_return;
    }
    setLoading(true);
    setErrorMessage(std::nullopt);
    setInfoMessage(std::nullopt);

    QPointer<AuthManager> self(this);
    const QJsonObject body { { u"type"_s, u"signup"_s }, { u"email"_s, m_pendingEmail }, { u"token"_s, trimmed } };
    std::optional<TokenResponse> answer;
    try {
        const AccountReply reply = co_await postAuth(u"verify"_s, {}, body);
        if (!self)
            co_return;
        checkAuthResponse(reply.body, reply);
        answer = TokenResponse::decode(reply.body);
    } catch (const AuthError &error) {
        if (!self)
            co_return;
        setErrorMessage(error.kind() == AuthError::Kind::message ? error.text() : AccountTexts::couldNotReachServer);
    } catch (const CancelledError &) {
    } catch (const std::exception &) {
        if (self)
            setErrorMessage(AccountTexts::couldNotReachServer);
    }
    if (!self)
        co_return;
    if (!answer) {
        setLoading(false);
        co_return;
    }
    if (answer->access_token.isEmpty()) {
        setErrorMessage(AccountTexts::codeDidNotWork);
        setLoading(false);
        co_return;
    }
    setAwaitingOTP(false);
    const std::optional<QString> fallbackName
        = m_pendingName.isEmpty() ? std::nullopt : std::optional<QString>(m_pendingName);
    if (storeSession(*answer, m_pendingEmail, fallbackName)) {
        co_await runProfileSteps();
        if (!self)
            co_return;
    } else {
        // The code is spent; the user signs in with the password once the keyring takes the session.
        setErrorMessage(AccountTexts::sessionNotStored);
    }
    setLoading(false);
}

QCoro::Task<void> AuthManager::resendVerificationCode()
{
    if (!m_awaitingOTP || m_pendingEmail.isEmpty())
        co_return;
    setLoading(true);
    setErrorMessage(std::nullopt);
    setInfoMessage(std::nullopt);
    QPointer<AuthManager> self(this);
    const bool sent = co_await resendCode();
    if (!self)
        co_return;
    if (sent)
        setInfoMessage(AccountTexts::newCodeSent(m_pendingEmail));
    setLoading(false);
}

QCoro::Task<bool> AuthManager::resendCode()
{
    QPointer<AuthManager> self(this);
    const QJsonObject body { { u"type"_s, u"signup"_s }, { u"email"_s, m_pendingEmail } };
    try {
        const AccountReply reply = co_await postAuth(u"resend"_s, {}, body);
        if (!self)
            co_return false;
        checkAuthResponse(reply.body, reply);
        co_return true;
    } catch (const AuthError &error) {
        if (self)
            setErrorMessage(error.description());
    } catch (const CancelledError &) {
    } catch (const std::exception &) {
        if (self)
            setErrorMessage(AccountTexts::couldNotReachServer);
    }
    co_return false;
}

void AuthManager::clearMessages()
{
    setErrorMessage(std::nullopt);
    setInfoMessage(std::nullopt);
}

void AuthManager::cancelEmailVerification()
{
    setAwaitingOTP(false);
    setPendingEmail(QString());
    m_pendingName.clear();
    setErrorMessage(std::nullopt);
    setInfoMessage(std::nullopt);
}
