// Connecting a GitHub account with the device sign-in: a short code the user enters on GitHub.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include "integrations/SignInKit.h"

#include <optional>
#include <stop_token>

class Clock;
class Settings;

/// Keeps nothing but the "githubLogin" record and never touches the keyring: the caller stores
/// the token it gets. Both requests go to Endpoints::shared().githubWeb without retry or token;
/// the login lookup goes to the API host. Main thread only.
namespace GitHubOAuth {

/// A failed sign-in (the kit's one error type), with the sentence the user sees as `what()`.
using OAuthError = SignInKit::OAuthError;

/// GitHub's words in the sign-in sentences.
[[nodiscard]] const SignInKit::ServiceWords &words();

/// @brief A code handed out for one sign-in.
struct DeviceCode {
    QString userCode;
    QUrl verificationURL; ///< always http or https on a host
    QString deviceCode;
    double interval = 5; ///< seconds between polls as GitHub asked
    QDateTime expiresAt;
};

/// The shortest and the longest wait between two polls.
inline constexpr double minimumPollSeconds = 5;
inline constexpr double maximumPollSeconds = 900;
/// The longest lifetime of a code that is believed.
inline constexpr double maximumCodeLifetimeSeconds = 86400;

/// The build's client identifier, trimmed.
[[nodiscard]] QString clientID();
/// Whether `clientId` (trimmed) names an application: not empty and not a "YOUR_" placeholder.
[[nodiscard]] bool isConfigured(const QString &clientId = clientID());

/// `seconds` as a wait between polls: between the minimum and the maximum (not a number: the minimum).
[[nodiscard]] double clampedPollSeconds(double seconds);

/// POSTs a form to `url` and returns the answer's JSON object, whatever the status.
QCoro::Task<QJsonObject> postForm(QUrl url, QString form, std::stop_token stop = {});
/// Asks for a device code; `expiresAt` is taken from the clock's wall time.
QCoro::Task<DeviceCode> requestDeviceCode(QString clientId, Clock &clock, std::stop_token stop = {});
/// Polls until GitHub hands out the token, the user declines or the code expires. Waits on the
/// clock; stopping `stop` ends the wait with CancelledError.
QCoro::Task<QString> pollForToken(DeviceCode code, QString clientId, Clock &clock, std::stop_token stop = {});

/// The login kept under "githubLogin" (sealed with the connection records of `settings`), trimmed;
/// empty when none.
[[nodiscard]] QString loginOf(Settings &settings);
/// Keeps the login under "githubLogin" with the connection records of `settings`; empty removes it.
void keepLogin(Settings &settings, const QString &login);
/// The application's login, trimmed; none when absent or blank.
[[nodiscard]] std::optional<QString> storedLogin();
/// Looks up the token's login and keeps it in "githubLogin"; any failure gives none and leaves the
/// stored login as it was.
QCoro::Task<std::optional<QString>> refreshLogin(QString token, std::stop_token stop = {});

} // namespace GitHubOAuth
