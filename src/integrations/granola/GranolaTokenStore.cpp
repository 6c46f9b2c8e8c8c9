/*
 * Reads the saved Granola credential for a request and decides whether it can be used as it stands
 * or has to be renewed first. currentAccount() makes that decision and passes a stale or refused
 * record to refresh(), which hands the renewal and the save to m_renewal as two separate steps.
 * The record itself stays in the keychain; the store holds the renewal, an optional clock and an
 * optional refresher. Renewal errors come back through the same await to the waiting request.
 */
#include "integrations/granola/GranolaTokenStore.h"

#include "account/KeychainStore.h"
#include "base/async/Clock.h"
#include "integrations/granola/GranolaMCPClient.h"
#include "integrations/granola/GranolaOAuth.h"

namespace {

std::optional<KeychainStore::GranolaAccount> storedGranolaAccount()
{
    const std::optional<QByteArray> data = KeychainStore::readData(QString(KeychainStore::granolaAccountItem));
    if (!data)
        return std::nullopt;
    return KeychainStore::GranolaAccount::fromJson(*data);
}

} // namespace

GranolaTokenStore &GranolaTokenStore::shared()
{
    static GranolaTokenStore store;
    return store;
}

QCoro::Task<KeychainStore::GranolaAccount> GranolaTokenStore::currentAccount(std::optional<QString> rejecting)
{
    const std::optional<KeychainStore::GranolaAccount> stored = storedGranolaAccount();
    if (!stored)
        throw GranolaMCPClient::MCPError::of(GranolaMCPClient::MCPError::Kind::notConnected);
    if (rejecting) {
        // Another caller renewed it meanwhile: use what is stored now.
        if (*rejecting != stored->accessToken)
            co_return *stored;
    } else {
        const QDateTime now = (m_clock ? *m_clock : systemClock()).wallNow();
        // A token without an expiry is used until the server refuses it. Otherwise more than a
        // minute must be left: with 61 seconds the stored record is returned, with exactly 60 it
        // goes on to the renewal.
        if (!stored->expiresAt || now.msecsTo(*stored->expiresAt) > 60 * 1000)
            co_return *stored;
    }
    co_return co_await refresh(*stored);
}

QCoro::Task<KeychainStore::GranolaAccount> GranolaTokenStore::refresh(KeychainStore::GranolaAccount stored)
{
    Refresher refresher = m_refresher ? m_refresher : Refresher([](KeychainStore::GranolaAccount account) {
        return GranolaOAuth::refresh(std::move(account));
    });
    auto work = [refresher, stored]() -> QCoro::Task<KeychainStore::GranolaAccount> {
        try {
            co_return co_await refresher(stored);
        } catch (const GranolaOAuth::OAuthError &error) {
            if (error.kind() == GranolaOAuth::OAuthError::Kind::reconnectRequired)
                throw GranolaMCPClient::MCPError::of(GranolaMCPClient::MCPError::Kind::unauthorized);
            throw;
        }
    };
    // Saved before it is handed out; the save's own result does not matter.
    auto commit = [](const KeychainStore::GranolaAccount &renewed) {
        (void)KeychainStore::save(renewed.toJson(), QString(KeychainStore::granolaAccountItem));
    };
    co_return co_await m_renewal.run(work, commit);
}
