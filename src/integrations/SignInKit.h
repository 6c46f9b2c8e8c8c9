// What every connector's sign-in shares: the error type and its sentences, the form post of the
// token endpoints, and the browser sign-in with PKCE on a loopback redirect.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <stop_token>
#include <string>
#include <utility>

class Clock;

namespace SignInKit {

/// @brief How a connector's sign-in sentences name it: the service ("Slack") and what the user can
/// paste instead of signing in ("a user token"; empty for services without a pasted credential).
struct ServiceWords {
    QString service;
    QString token;
};

/// @brief A failed sign-in or token renewal, with the sentence the user sees as `what()`.
///
/// One type for every connector; the service's words make the sentences. Cases:
/// - `unexpected`: the message as given;
/// - `notConfigured`: "<S> sign-in isn't set up in this build. Paste <token> instead.";
/// - `notSignedIn`: "Sign in to Quorvel before connecting <S>, or paste <token> instead.";
/// - `serverNotConfigured`: "<S> sign-in isn't finished being set up on the server. Paste <token> instead.";
/// - `denied`: "<S> authorization was declined — nothing was connected.";
/// - `timedOut`: "<S> sign-in timed out before it was approved. Try connecting again.";
/// - `stateMismatch`: the browser's answer belongs to another attempt;
/// - `revoked`: "<S> access was revoked. Reconnect <S> in Settings → Integrations.";
/// - `expired`: "The code expired before it was entered on <S>. Try connecting again.";
/// - `reconnectRequired`: "<S>'s authorization has expired. Reconnect <S> in Settings › Integrations.".
class OAuthError : public std::exception {
public:
    enum class Kind {
        unexpected,
        notConfigured,
        notSignedIn,
        serverNotConfigured,
        denied,
        timedOut,
        stateMismatch,
        revoked,
        expired,
        reconnectRequired,
    };

    [[nodiscard]] static OAuthError unexpected(const QString &message);
    [[nodiscard]] static OAuthError of(Kind kind, const ServiceWords &words);

    [[nodiscard]] Kind kind() const noexcept { return m_kind; }
    [[nodiscard]] QString description() const { return m_description; }
    [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
    OAuthError(Kind kind, QString description);

    Kind m_kind;
    QString m_description;
    std::string m_what;
};

/// The sentence of `kind` for a service (`unexpected` has none of its own: empty).
[[nodiscard]] QString sentence(OAuthError::Kind kind, const ServiceWords &words);

using FormFields = QList<std::pair<QString, QString>>;

/// How long a token endpoint may take to answer.
inline constexpr std::chrono::seconds formTimeout { 60 };

/// "name=value" per field, values percent-encoded but for unreserved characters, sorted, joined by "&".
[[nodiscard]] QString formBody(const FormFields &fields);
/// POSTs an "application/x-www-form-urlencoded" body with "Accept: application/json" and gives the
/// answer's JSON object whatever the status. An answer that is not a JSON object throws
/// OAuthError `unexpected` with `unexpectedText`; transport failures pass unchanged.
QCoro::Task<QJsonObject> postForm(QUrl url, QByteArray body, QString unexpectedText, std::stop_token stop = {});

/// @brief One browser sign-in with PKCE: what the consent address needs and what the exchange needs.
struct BrowserRedirect {
    /// The service's words; the service word also names the loopback listener.
    ServiceWords words;
    /// The consent address for the loopback redirect, the S256 challenge and the state.
    std::function<QUrl(const QUrl &redirectURI, const QString &challenge, const QString &state)> consentURL;
    /// How long the browser may take; the wait is timed by the clock.
    std::chrono::milliseconds timeout { std::chrono::seconds(300) };
    /// Opens the consent page; unset: QDesktopServices::openUrl.
    std::function<void(const QUrl &)> openBrowser;
};

/// @brief What a successful browser sign-in hands to the token exchange.
struct AuthorizationCode {
    QString code;
    QString verifier; ///< the PKCE verifier whose challenge went with the consent
    QUrl redirectURI; ///< the exact redirect address the consent named
};

/// The whole browser step: a loopback listener on 127.0.0.1 (stopped on every path), a fresh
/// verifier and state, the consent page opened, the redirect awaited and judged (an error first,
/// then the state, then the code). Throws OAuthError (`denied`, `stateMismatch`, `unexpected`),
/// LoopbackRedirectServer::LoopbackError or CancelledError. `clock` none: the system clock.
QCoro::Task<AuthorizationCode> authorizeInBrowser(
    BrowserRedirect redirect, std::stop_token stop = {}, Clock *clock = nullptr);

} // namespace SignInKit
