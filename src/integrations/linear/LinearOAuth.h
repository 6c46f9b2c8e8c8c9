// Linear's row of the brokered sign-in (the account backend's "linear-oauth" function) and the
// renewal of a brokered token through the same function.
#pragma once

#include "account/KeychainStoreRecords.h"
#include "integrations/BrokeredSignIn.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <optional>
#include <stop_token>

class AuthManager;
class Clock;

/// Stores nothing: the token store saves a renewed credential, the connection a new one.
namespace LinearOAuth {

/// Every failure here: the kit's error with Linear's words ("Linear", "a personal API key").
using OAuthError = SignInKit::OAuthError;

/// @brief Linear's tokens once the user approved.
struct Grant {
    QString accessToken;
    std::optional<QString> refreshToken;
    std::optional<double> expiresIn;
    std::optional<QString> organizationName;
};

[[nodiscard]] Grant readPayload(const QJsonObject &payload);
/// "linear-oauth", "Linear", "a personal API key", readPayload.
[[nodiscard]] const BrokeredSignIn::Row<Grant> &row();
[[nodiscard]] OAuthError error(OAuthError::Kind kind);

/// The account and clock the operations use; unset: AuthManager::shared() and the system clock.
void setServices(AuthManager *auth, Clock *clock);
[[nodiscard]] BrokeredSignIn::Environment environment();

/// The account session's access token, refreshed first when it is about to expire; none when
/// signed out.
QCoro::Task<std::optional<QString>> sessionToken();
/// The function's address; none when the backend or its publishable key is the placeholder.
[[nodiscard]] std::optional<QUrl> functionURL();
[[nodiscard]] bool isConfigured();

/// Renews a brokered credential (not saved here). Throws OAuthError or CancelledError.
QCoro::Task<KeychainStore::LinearAccount> refresh(KeychainStore::LinearAccount account, std::stop_token stop = {});
/// The kit's start request with Linear's words.
QCoro::Task<BrokeredSignIn::StartedFlow> startRequest(QUrl function, QString sessionToken, std::stop_token stop = {});
/// The kit's poll with Linear's words: every 2 seconds for a minute, then every 5, for 300 seconds.
QCoro::Task<Grant> poll(QUrl function, QString state, std::stop_token stop = {});

} // namespace LinearOAuth
