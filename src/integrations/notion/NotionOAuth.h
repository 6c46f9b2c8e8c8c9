// Connecting Notion through the account backend's "notion-oauth" function.
#pragma once

#include "integrations/BrokeredSignIn.h"

#include <QtCore/QString>

#include <optional>

/// Notion's row of the brokered sign-in. Stores nothing: the settings section keeps the token in
/// the keyring item "notion-token" and learns the workspace from Notion itself.
namespace NotionOAuth {

/// @brief What an approved sign-in hands over.
struct Grant {
    QString accessToken;
    std::optional<QString> workspaceName;
    QString botName; ///< "Quorvel" when the payload names none
};

[[nodiscard]] Grant readPayload(const QJsonObject &payload);
/// "notion-oauth", "Notion", "an integration token", readPayload.
[[nodiscard]] const BrokeredSignIn::Row<Grant> &row();

[[nodiscard]] std::optional<QUrl> functionURL(const BrokeredSignIn::Environment &environment = {});
[[nodiscard]] bool isConfigured(const BrokeredSignIn::Environment &environment = {});
/// The whole sign-in; throws SignInKit::OAuthError or CancelledError.
QCoro::Task<Grant> signIn(BrokeredSignIn::Environment environment = {}, std::stop_token stop = {});

} // namespace NotionOAuth
