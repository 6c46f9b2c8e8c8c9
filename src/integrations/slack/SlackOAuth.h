// Connecting Slack through the account backend's "slack-oauth" function.
#pragma once

#include "integrations/BrokeredSignIn.h"

#include <QtCore/QString>

#include <optional>

/// Slack's row of the brokered sign-in. Stores nothing: the settings section keeps the token in
/// the keyring item "slack-token" and learns the account from Slack itself.
namespace SlackOAuth {

/// @brief What an approved sign-in hands over.
struct Grant {
    QString accessToken;
    std::optional<QString> userID;
    std::optional<QString> teamName;
};

[[nodiscard]] Grant readPayload(const QJsonObject &payload);
/// "slack-oauth", "Slack", "a user token", readPayload.
[[nodiscard]] const BrokeredSignIn::Row<Grant> &row();

[[nodiscard]] std::optional<QUrl> functionURL(const BrokeredSignIn::Environment &environment = {});
[[nodiscard]] bool isConfigured(const BrokeredSignIn::Environment &environment = {});
/// The whole sign-in; throws SignInKit::OAuthError or CancelledError.
QCoro::Task<Grant> signIn(BrokeredSignIn::Environment environment = {}, std::stop_token stop = {});

} // namespace SlackOAuth
