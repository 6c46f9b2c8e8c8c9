// Connecting a Google account: the browser consent with PKCE on a loopback redirect, the token
// exchange and refresh, revoking, and what a stored account's scopes allow.
#pragma once

#include "account/KeychainStoreRecords.h"
#include "integrations/SignInKit.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <chrono>
#include <optional>
#include <stop_token>
#include <utility>

class Clock;

/// Stores nothing itself: Settings keeps the record sign-in returns in the keyring item
/// "google-account", and the Google client refreshes it. Requests go to Endpoints::shared()'s
/// googleAccounts (consent) and googleOAuth (token, revoke) entries. Main thread only.
namespace GoogleOAuth {

/// A failed sign-in or refresh (the kit's one error type), with the sentence the user sees as `what()`.
using OAuthError = SignInKit::OAuthError;
using FormFields = SignInKit::FormFields;

inline constexpr std::chrono::seconds redirectTimeout { 300 };
inline constexpr QLatin1String serviceName { "Google" };
inline constexpr QLatin1String calendarScope { "https://www.googleapis.com/auth/calendar.events" };
inline constexpr QLatin1String mailSendScope { "https://www.googleapis.com/auth/gmail.send" };

/// The build's client identifier and secret, trimmed.
[[nodiscard]] QString clientID();
[[nodiscard]] QString clientSecret();
/// Both values (trimmed) present and neither a "YOUR_" placeholder.
[[nodiscard]] bool isConfigured(const QString &id = clientID(), const QString &secret = clientSecret());

/// "openid", "email", the Calendar events scope and the Gmail send scope, in this order.
[[nodiscard]] const QStringList &requestedScopes();

/// Whether the record's scopes lack Gmail send; none without a record or without scopes.
[[nodiscard]] std::optional<bool> lacksMailSendScope(const std::optional<KeychainStore::GoogleAccount> &account);
/// The "email" claim of an ID token's payload (not verified: it comes straight from the token endpoint).
[[nodiscard]] std::optional<QString> emailFromIDToken(const QString &idToken);

/// Google's words in the sign-in sentences.
[[nodiscard]] const SignInKit::ServiceWords &words();

/// The consent address with its nine parameters in order.
[[nodiscard]] QUrl authorizationURL(const QUrl &redirectURI, const QString &challenge, const QString &state);
/// The record of a successful exchange reply read at `now`; throws OAuthError `unexpected`.
[[nodiscard]] KeychainStore::GoogleAccount accountFromExchange(const QJsonObject &reply, const QDateTime &now);
/// The refreshed record; throws OAuthError `revoked` for "invalid_grant", else `unexpected`.
[[nodiscard]] KeychainStore::GoogleAccount accountFromRefresh(
    const KeychainStore::GoogleAccount &account, const QJsonObject &reply, const QDateTime &now);

/// The whole sign-in: opens the consent page with QDesktopServices, waits up to 300 s on the
/// listener (timed by `clock`, none: the system clock) and exchanges the code. Throws OAuthError,
/// LoopbackRedirectServer::LoopbackError, CancelledError or a transport error.
QCoro::Task<KeychainStore::GoogleAccount> signIn(std::stop_token stop = {}, Clock *clock = nullptr);
/// A new access token for the record, not stored.
QCoro::Task<KeychainStore::GoogleAccount> refresh(KeychainStore::GoogleAccount account, std::stop_token stop = {});
/// Asks Google to revoke the token (sent in the form body); never fails.
QCoro::Task<void> revoke(QString token);

} // namespace GoogleOAuth
