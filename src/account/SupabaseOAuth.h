// Browser sign-in to the account backend with Google: PKCE on a loopback redirect.
#pragma once

#include "account/SupabaseOAuthProvider.h"
#include "base/async/Clock.h"
#include "base/net/LoopbackRedirectServer.h"

#include <QtCore/QByteArray>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <array>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>

class QNetworkAccessManager;

namespace SupabaseOAuth {

/// @brief A failed browser sign-in, worded for the user.
class OAuthError : public std::exception {
public:
    enum class Kind { denied, unexpected, noPortAvailable };

    /// "<provider> sign-in was cancelled."
    [[nodiscard]] static OAuthError denied(QString providerName);
    /// `text` is the sentence itself.
    [[nodiscard]] static OAuthError unexpected(QString text);
    /// Names the three loopback ports.
    [[nodiscard]] static OAuthError noPortAvailable();

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] const QString &description() const noexcept { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    OAuthError(Kind kind, QString description);

    Kind m_kind;
    QString m_description;
    std::string m_what;
};

/// The loopback ports of the account sign-in, in the order tried.
inline constexpr std::array<quint16, 3> loopbackPorts { 33517, 33518, 33519 };
/// The provider's name in the sentences.
inline constexpr QLatin1String googleDisplayName { "Google" };
inline constexpr std::chrono::seconds redirectTimeout { 300 };
inline constexpr std::chrono::seconds providersTimeout { 8 };
inline constexpr std::chrono::seconds exchangeTimeout { 60 };

/// Fills the buffer with random bytes; false when the source failed.
using RandomBytesSource = std::function<bool(QByteArray &buffer)>;
/// The system's cryptographic random source (OpenSSL's RAND_bytes).
[[nodiscard]] bool secureRandomBytes(QByteArray &buffer);

/// `byteCount` (positive) random bytes from `source` as unpadded base64url: 43 characters for 32
/// bytes, 86 for 64. Throws OAuthError `unexpected` when the source fails: a verifier or state is
/// never made from a weaker generator.
[[nodiscard]] QString randomURLSafeString(int byteCount, const RandomBytesSource &source = secureRandomBytes);
/// The S256 challenge of a verifier: SHA-256 of its UTF-8 bytes as unpadded base64url (43 characters).
[[nodiscard]] QString codeChallenge(const QString &verifier);
/// authBase + "/authorize" with provider, redirect_to, code_challenge and code_challenge_method
/// ("s256"), in this order; an invalid address when none can be formed.
[[nodiscard]] QUrl authorizeURL(const QUrl &authBase, const QUrl &redirectURI, const QString &challenge);

/// @brief What the sign-in uses of the machine; tests replace parts of it.
struct Environment {
    QNetworkAccessManager *network = nullptr; ///< none: one made for the call
    Clock *clock = nullptr; ///< none: the system clock
    /// Opens the authorize address in the browser; unset: AuthManager::shared().openInBrowser.
    std::function<void(const QUrl &)> openInBrowser;
    RandomBytesSource randomBytes = secureRandomBytes;
};

/// The providers the backend enabled ("external"."google" true in "settings"). Never fails: any
/// problem gives the empty set.
[[nodiscard]] QCoro::Task<QSet<Provider>> fetchEnabledProviders(
    QUrl authBase, QString publishableKey, Environment environment = {});

/// A started loopback listener on the first of the three ports that opens, with its port. Throws
/// OAuthError `noPortAvailable` when none does.
[[nodiscard]] std::pair<std::unique_ptr<LoopbackRedirectServer>, quint16> startLoopbackServer(
    const QString &serviceName, Clock *clock = nullptr);

/// The whole Google sign-in: gives the raw bytes of the backend's token answer. Throws OAuthError,
/// the listener's LoopbackError, CancelledError, or AccountTransportError for the exchange.
[[nodiscard]] QCoro::Task<QByteArray> signInWithGoogle(
    QUrl authBase, QString publishableKey, Environment environment = {}, std::stop_token token = {});

/// Redeems an authorization code with the PKCE grant; the answer's bytes for a 2xx status. Throws
/// OAuthError `unexpected` with the backend's message, or AccountTransportError.
[[nodiscard]] QCoro::Task<QByteArray> exchangeCode(QString code, QString verifier, QUrl authBase,
    QString publishableKey, Environment environment = {}, std::stop_token token = {});

/// The sign-in in the form AuthManager::Services takes.
[[nodiscard]] std::function<QCoro::Task<QByteArray>(QUrl, QString, std::stop_token)> googleSignInService(
    Environment environment = {});
/// The enabled-providers read in the form AuthManager::Services takes.
[[nodiscard]] std::function<QCoro::Task<QSet<Provider>>(QUrl, QString)> enabledProvidersService(
    Environment environment = {});

} // namespace SupabaseOAuth
