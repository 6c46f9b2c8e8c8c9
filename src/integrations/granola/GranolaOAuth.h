// Granola's own browser sign-in: the authorization server discovered from the meeting server's
// resource metadata, a client registered for the attempt, PKCE (S256) on a loopback redirect, and
// the token exchange naming the meeting server as the resource. Also the token renewal.
#pragma once

#include "account/KeychainStoreRecords.h"

#include <QtCore/QJsonObject>
#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

class Clock;

/// Stores nothing: the settings section saves a new account, the token store a renewed one.
namespace GranolaOAuth {

/// @brief A failed sign-in or renewal; `what()` is the sentence the user sees.
class OAuthError : public std::exception {
public:
    enum class Kind { unsupported, unexpected, denied, stateMismatch, reconnectRequired };

    [[nodiscard]] static OAuthError unsupported(const QString &message);
    [[nodiscard]] static OAuthError unexpected(const QString &message);
    [[nodiscard]] static OAuthError of(Kind kind);

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] QString description() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    OAuthError(Kind kind, QString description);

    Kind m_kind;
    QString m_description;
    std::string m_what;
};

/// @brief What discovery found.
struct Discovery {
    QString resource;
    QStringList scopes;
    QUrl authorizationEndpoint;
    QUrl tokenEndpoint;
    QUrl registrationEndpoint;
};

/// @brief What a sign-in may be given instead of the real browser and clock (tests).
struct Environment {
    /// Opens the consent page; unset: the desktop's default browser.
    std::function<void(const QUrl &)> openBrowser;
    /// Times the redirect wait and stamps expiries; none: the system clock.
    Clock *clock = nullptr;
    std::chrono::milliseconds redirectTimeout { std::chrono::seconds(300) };
};

/// The meeting server's host with "/.well-known/oauth-protected-resource".
[[nodiscard]] QUrl protectedResourceMetadataURL();
/// The issuer's metadata address: ".well-known/oauth-authorization-server" after its path.
[[nodiscard]] QUrl authorizationServerMetadataURL(const QUrl &issuer);
/// https, or http on a loopback host (the only addresses requests and renewals go to).
[[nodiscard]] bool isAllowedAddress(const QUrl &url);
/// The discovered scopes with "offline_access", without repeats, sorted, joined by spaces.
[[nodiscard]] QString requestedScope(const QStringList &scopes);
/// The consent address for one attempt.
[[nodiscard]] QUrl authorizationURL(const Discovery &discovery, const QString &clientID, const QUrl &redirectURI,
    const QString &scope, const QString &challenge, const QString &state);
/// The account a token reply gives (sign-in), or the renewed one (renewal: `previous` set).
[[nodiscard]] KeychainStore::GranolaAccount accountFromTokenReply(const QJsonObject &reply, const QDateTime &now,
    const QString &clientID, const std::optional<QString> &clientSecret, const QString &tokenEndpoint,
    const QString &resource, const QString &requestedScope);

QCoro::Task<Discovery> discover(std::stop_token stop = {});
/// The whole sign-in; throws OAuthError, LoopbackRedirectServer::LoopbackError or CancelledError.
QCoro::Task<KeychainStore::GranolaAccount> signIn(Environment environment = {}, std::stop_token stop = {});
/// Renews an account (not saved here); throws OAuthError (above all `reconnectRequired`) or
/// CancelledError.
QCoro::Task<KeychainStore::GranolaAccount> refresh(KeychainStore::GranolaAccount account, std::stop_token stop = {});

/// The clock renewals stamp expiries with; none: the system clock.
void setClock(Clock *clock);

} // namespace GranolaOAuth
