// The account backend's "linear-oauth" function: its address, the brokered sign-in (start, then
// poll until the user approved in the browser) and the renewal of a brokered token.
#pragma once

#include "account/KeychainStoreRecords.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <stop_token>
#include <string>

class AuthManager;
class Clock;

namespace LinearOAuth {

/// @brief A failure of the sign-in or the renewal; `what()` is the sentence for the user.
class OAuthError : public std::exception {
public:
    enum class Kind { unexpected, notConfigured, notSignedIn, serverNotConfigured, denied, timedOut, reconnectRequired };

    explicit OAuthError(Kind kind, QString message = {});
    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] const QString &message() const noexcept { return m_message; }
    [[nodiscard]] const char *what() const noexcept override { return m_utf8.c_str(); }
    friend bool operator==(const OAuthError &a, const OAuthError &b)
    {
        return a.m_kind == b.m_kind && a.m_message == b.m_message;
    }

private:
    Kind m_kind;
    QString m_message;
    std::string m_utf8;
};

/// @brief An attempt the function started: its opaque state and Linear's authorization page.
struct StartedFlow {
    QString state;
    QUrl authorizeURL;
};

/// @brief Linear's tokens once the user approved.
struct Grant {
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<double> expiresIn;
    std::optional<QString> organizationName;
};

/// The account and clock the operations use; unset: AuthManager::shared() and the system clock.
void setServices(AuthManager *auth, Clock *clock);

/// The account session's access token, refreshed first when it is about to expire; none when
/// signed out.
QCoro::Task<std::optional<QString>> sessionToken();

/// The function's address; none when the backend's base is empty or still the placeholder.
[[nodiscard]] std::optional<QUrl> functionURL();
/// The address, and a publishable key that is not the placeholder: the sign-in may be offered.
[[nodiscard]] bool isConfigured();

/// Renews a brokered credential (not saved here). Throws OAuthError or CancelledError.
QCoro::Task<KeychainStore::LinearAccount> refresh(KeychainStore::LinearAccount account, std::stop_token stop = {});
/// Asks the function to start a sign-in.
QCoro::Task<StartedFlow> startRequest(QUrl function, QString sessionToken, std::stop_token stop = {});
/// Polls for the attempt's outcome: every 2 seconds for a minute, then every 5, for 300 seconds.
QCoro::Task<Grant> poll(QUrl function, QString state, std::stop_token stop = {});

} // namespace LinearOAuth
