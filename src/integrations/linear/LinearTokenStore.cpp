/*
 * Hands out the stored Linear token, renewing it first when it is due. A request asks for a token,
 * sends it and, if Linear refuses it, asks again naming the refused one. The keychain is the
 * shared state: it is read before the renewal, before its result is saved and once more
 * afterwards, since the credential can change across each wait.
 */
#include "integrations/linear/LinearTokenStore.h"

#include "account/KeychainStore.h"
#include "base/async/Clock.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearOAuth.h"

using namespace Qt::StringLiterals;

LinearTokenStore &LinearTokenStore::shared()
{
    static LinearTokenStore store;
    return store;
}

QCoro::Task<QString> LinearTokenStore::accessToken(std::optional<QString> rejecting)
{
    const std::optional<KeychainStore::LinearAccount> stored = KeychainStore::loadLinearAccount();
    if (!stored || stored->accessToken.isEmpty())
        throw LinearClient::LinearError::missingToken();
    // The refused token is no longer the stored one, so it has already been replaced; another
    // renewal would be wasted.
    if (rejecting && *rejecting != stored->accessToken)
        co_return stored->accessToken;
    const QDateTime now = LinearClient::clock().wallNow();
    // An expiry already past gives a negative number and counts too; a record with no expiry is
    // renewed only after a refusal.
    const bool expiring = stored->expiresAt && now.secsTo(*stored->expiresAt) <= 60;
    const bool due = rejecting.has_value() || expiring;
    if (due && stored->refreshToken) {
        (void)co_await refresh(*stored);
        // What is stored now: the renewed credential, or the one a new connection or a
        // disconnect left while the renewal ran.
        const std::optional<KeychainStore::LinearAccount> after = KeychainStore::loadLinearAccount();
        if (!after || after->accessToken.isEmpty())
            throw LinearClient::LinearError::missingToken();
        co_return after->accessToken;
    }
    // Without a refresh token, a refused token is an error, but one merely near its expiry is
    // still handed out below.
    if (due && rejecting)
        throw LinearClient::LinearError::badToken();
    co_return stored->accessToken;
}

QCoro::Task<KeychainStore::LinearAccount> LinearTokenStore::refresh(KeychainStore::LinearAccount stored)
{
    Refresher refresher = m_refresher ? m_refresher : Refresher([](KeychainStore::LinearAccount account) {
        return LinearOAuth::refresh(std::move(account));
    });
    auto work = [refresher, stored]() -> QCoro::Task<KeychainStore::LinearAccount> {
        try {
            co_return co_await refresher(stored);
        } catch (const LinearOAuth::OAuthError &error) {
            // The caller then gets the same error as for a refused token that cannot be renewed;
            // other failures pass through unchanged.
            if (error.kind() == LinearOAuth::OAuthError::Kind::reconnectRequired)
                throw LinearClient::LinearError::badToken();
            throw;
        }
    };
    // Saved only over the credential that was renewed.
    auto commit = [stored](const KeychainStore::LinearAccount &renewed) {
        // Both tokens must match, so a renewal that finishes after a disconnect or a new
        // connection cannot overwrite what is stored now.
        const std::optional<KeychainStore::LinearAccount> now = KeychainStore::loadLinearAccount();
        if (now && now->accessToken == stored.accessToken && now->refreshToken == stored.refreshToken)
            KeychainStore::save(renewed.toJson(), QString(KeychainStore::linearTokenItem));
    };
    co_return co_await m_renewal.run(work, commit);
}
