// The process-wide services the composition root installs before anything uses them: the chat
// client table, the account's token hand-out, the on-device model of the background jobs, and the
// account and team objects.
#pragma once

#include "models/AccountTokenProvider.h"

#include <QPointer>

class AuthManager;
class OrganizationStore;

/// @brief The account's tokens as the model routing and the relay ask for them.
class AuthTokenProvider final : public AccountTokenProvider {
public:
    explicit AuthTokenProvider(AuthManager &auth);

    [[nodiscard]] bool isAuthenticated() const override;
    QCoro::Task<std::optional<QString>> validAccessToken() override;
    QCoro::Task<std::optional<QString>> refreshedAccessToken() override;

private:
    QPointer<AuthManager> m_auth;
};

namespace AppServices {

/// Adds the Anthropic, Perplexity and relay clients to ChatClients::shared() (the others are in it
/// from the start). Call before any view model copies the table.
void installChatClients();
/// Installs `auth` as AuthManager::shared() and as the token provider of the model routing, and
/// `organizations` as OrganizationStore::shared(). Both live for the process.
void installAccount(AuthManager &auth, OrganizationStore &organizations);
/// Installs the adapter over the on-device model as the summary job's model.
void installOnDeviceModel();

} // namespace AppServices
