#include "integrations/linear/LinearTokenStore.h"

#include "account/KeychainStore.h"
#include "base/async/Completion.h"
#include "base/async/TaskHandle.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearOAuth.h"

#include "base/async/Clock.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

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
    if (rejecting && *rejecting != stored->accessToken)
        co_return stored->accessToken;
    const QDateTime now = LinearClient::clock().wallNow();
    const bool expiring = stored->expiresAt && now.secsTo(*stored->expiresAt) <= 60;
    const bool due = rejecting.has_value() || expiring;
    const bool renewable = stored->refreshToken.has_value();
    if (due && renewable) {
        const KeychainStore::LinearAccount renewed = co_await refresh(*stored);
        co_return renewed.accessToken;
    }
    if (due && rejecting)
        throw LinearClient::LinearError::badToken();
    co_return stored->accessToken;
}

QCoro::Task<KeychainStore::LinearAccount> LinearTokenStore::refresh(KeychainStore::LinearAccount stored)
{
    std::shared_ptr<Shared> running = m_inFlight;
    if (!running) {
        running = std::make_shared<Shared>();
        m_inFlight = running;
        Refresher refresher = m_refresher ? m_refresher : Refresher([](KeychainStore::LinearAccount account) {
            return LinearOAuth::refresh(std::move(account));
        });
        // The renewal runs on its own: a caller that stops waiting does not stop it for the others.
        m_renewals.track(TaskHandle::start([this, running, refresher, stored](std::stop_token) -> QCoro::Task<void> {
            try {
                KeychainStore::LinearAccount renewed = co_await refresher(stored);
                // Only over the credential that was renewed: a disconnect or a new connection
                // made meanwhile stays as it is.
                const std::optional<KeychainStore::LinearAccount> now = KeychainStore::loadLinearAccount();
                if (!now)
                    throw LinearClient::LinearError::missingToken();
                if (now->accessToken != stored.accessToken || now->refreshToken != stored.refreshToken)
                    renewed = *now;
                else
                    KeychainStore::save(renewed.toJson(), QString(KeychainStore::linearTokenItem));
                if (m_inFlight == running)
                    m_inFlight.reset();
                running->setValue(renewed);
            } catch (const LinearOAuth::OAuthError &error) {
                if (m_inFlight == running)
                    m_inFlight.reset();
                if (error.kind() == LinearOAuth::OAuthError::Kind::reconnectRequired)
                    running->setError(std::make_exception_ptr(LinearClient::LinearError::badToken()));
                else
                    running->setError(std::current_exception());
            } catch (...) {
                if (m_inFlight == running)
                    m_inFlight.reset();
                running->setError(std::current_exception());
            }
        }));
    }
    co_return co_await running->wait();
}
