// What the model routing and the relay need of the signed-in account.
#pragma once

#include <QtCore/QString>

#include <QCoroTask>

#include <optional>

/// @brief The signed-in state and access tokens of the account, as the model routing sees them.
///
/// The account session implements it and installs itself with setShared() at start-up; until
/// then (and in tests that install nothing) the user counts as signed out. Main thread only.
class AccountTokenProvider {
public:
    AccountTokenProvider() = default;
    AccountTokenProvider(const AccountTokenProvider &) = delete;
    AccountTokenProvider &operator=(const AccountTokenProvider &) = delete;
    virtual ~AccountTokenProvider();

    /// Whether a user is signed in now.
    [[nodiscard]] virtual bool isAuthenticated() const = 0;
    /// An access token that is valid for at least a minute (refreshed first when needed); none when
    /// signed out or the refresh failed.
    virtual QCoro::Task<std::optional<QString>> validAccessToken() = 0;
    /// A freshly refreshed access token, after the backend rejected the last one; none on failure.
    virtual QCoro::Task<std::optional<QString>> refreshedAccessToken() = 0;

    /// The provider in use: the one installed, else a signed-out one.
    [[nodiscard]] static AccountTokenProvider &shared();
    /// Installs `provider` (not owned; null goes back to signed out).
    static void setShared(AccountTokenProvider *provider);
};
