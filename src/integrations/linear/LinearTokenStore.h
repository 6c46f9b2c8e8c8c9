// The Linear credential as each request needs it: read afresh from "linear-token", renewed when
// it is about to expire or Linear refused it, with concurrent renewals joined into one.
#pragma once

#include "account/KeychainStoreRecords.h"
#include "integrations/SingleFlight.h"

#include <QtCore/QString>

#include <QCoroTask>

#include <functional>
#include <optional>

/// @brief Hands out the access token. Main thread.
class LinearTokenStore {
public:
    /// Renews a stored record (not saving it); throws LinearOAuth::OAuthError on failure.
    using Refresher = std::function<QCoro::Task<KeychainStore::LinearAccount>(KeychainStore::LinearAccount)>;

    [[nodiscard]] static LinearTokenStore &shared();

    /// The token to send now. `rejecting`: the token Linear has just refused. Throws
    /// LinearError::missingToken or badToken, or the renewal's own error.
    QCoro::Task<QString> accessToken(std::optional<QString> rejecting = std::nullopt);
    /// Joins a renewal under way, else starts one; the renewed record is saved unless the stored
    /// credential changed meanwhile.
    QCoro::Task<KeychainStore::LinearAccount> refresh(KeychainStore::LinearAccount stored);
    /// The credential was removed or replaced: a renewal under way saves nothing.
    void invalidate() { m_renewal.invalidate(); }

    /// Replaces the renewal (tests); unset: LinearOAuth::refresh.
    void setRefresher(Refresher refresher) { m_refresher = std::move(refresher); }

private:
    Refresher m_refresher;
    SingleFlight<KeychainStore::LinearAccount> m_renewal;
};
