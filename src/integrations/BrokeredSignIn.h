// The sign-in that the account backend brokers for a connector: a backend function starts a flow,
// the browser opens the service's authorization page, and polling the same function hands over
// the service's token once the user approved.
#pragma once

#include "integrations/SignInKit.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

class AuthManager;
class Clock;
class QNetworkAccessManager;

/// Stores nothing: the caller keeps the token it gets. Every request carries the account's access
/// token, fetched anew each time, and the publishable key. Main thread only.
///
/// A connector registers one row: its backend function, its words and its payload reader.
/// @code
///   GitLabGrant readGitLab(const QJsonObject &payload);
///   inline const BrokeredSignIn::Row<GitLabGrant> gitLabRow { { u"gitlab-oauth"_s, { u"GitLab"_s,
///       u"an access token"_s } }, &readGitLab };
///   auto grant = co_await BrokeredSignIn::signIn(gitLabRow, {}, stop);
/// @endcode
namespace BrokeredSignIn {

/// @brief One connector's entry in the table of brokered sign-ins.
struct Service {
    QString function; ///< the backend function's name, e.g. "slack-oauth"
    SignInKit::ServiceWords words; ///< e.g. "Slack", "a user token"
};

/// @brief A service with the reader that turns an approval's payload into its grant. The payload
/// handed to it always holds "access_token" as text.
template <typename Grant> struct Row {
    Service service;
    Grant (*readPayload)(const QJsonObject &payload) = nullptr;
};

/// @brief A started flow: the backend's identifier of it and the page to open.
struct StartedFlow {
    QString state;
    QUrl authorizeURL; ///< https, or http on a loopback host only
};

/// @brief What the kit uses; unset members take the application's.
struct Environment {
    AuthManager *account = nullptr; ///< none: AuthManager::shared()
    Clock *clock = nullptr; ///< times the polls; none: the system clock
    QNetworkAccessManager *network = nullptr; ///< none: one shared by the kit
    std::function<void(const QUrl &)> openBrowser; ///< none: QDesktopServices::openUrl
};

/// The whole flow's time limit, counted from the first poll.
inline constexpr std::chrono::seconds pollDeadline { 300 };

/// The backend function's address: base + "functions/v1/<function>" with one "/" between. None when
/// the base is empty or holds the "YOUR_PROJECT_REF" placeholder, or the publishable key is the
/// placeholder.
[[nodiscard]] std::optional<QUrl> functionURL(const Service &service, const Environment &environment = {});
[[nodiscard]] bool isConfigured(const Service &service, const Environment &environment = {});

/// Whether an authorization page may be opened: https, or http on 127.0.0.1/localhost/::1.
[[nodiscard]] bool isOpenableAuthorizeURL(const QUrl &url);

/// POSTs "{}" to the function. Throws SignInKit::OAuthError or CancelledError.
QCoro::Task<StartedFlow> startRequest(
    Service service, QUrl function, QString accessToken, Environment environment = {}, std::stop_token stop = {});
/// Polls until the backend reports approval and gives the payload (with a text "access_token").
/// Waits 2 s between polls during the first minute, 5 s after; gives up at the deadline with
/// `timedOut`. Transport failures and unreadable answers only mean another poll.
QCoro::Task<QJsonObject> pollPayload(
    Service service, QUrl function, QString state, Environment environment = {}, std::stop_token stop = {});
/// Function address, account token, start, browser, poll: the payload of an approved sign-in.
QCoro::Task<QJsonObject> signInPayload(Service service, Environment environment = {}, std::stop_token stop = {});

template <typename Grant>
QCoro::Task<Grant> poll(
    Row<Grant> row, QUrl function, QString state, Environment environment = {}, std::stop_token stop = {})
{
    const QJsonObject payload = co_await pollPayload(
        row.service, std::move(function), std::move(state), std::move(environment), std::move(stop));
    co_return row.readPayload(payload);
}

template <typename Grant>
QCoro::Task<Grant> signIn(Row<Grant> row, Environment environment = {}, std::stop_token stop = {})
{
    const QJsonObject payload = co_await signInPayload(row.service, std::move(environment), std::move(stop));
    co_return row.readPayload(payload);
}

/// An optional text member of a payload: none when missing or not text.
[[nodiscard]] std::optional<QString> optionalText(const QJsonObject &payload, const QString &key);

} // namespace BrokeredSignIn
