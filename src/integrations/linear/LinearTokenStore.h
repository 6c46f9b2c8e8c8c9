// The Linear credential as each request needs it: read afresh from "linear-token", renewed when
// it is about to expire or Linear refused it, with concurrent renewals joined into one.
#pragma once

#include "account/KeychainStoreRecords.h"
#include "base/async/RunningTasks.h"

#include <QtCore/QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace AsyncDetail {
template <typename T> class Completion;
}

/// @brief Hands out the access token. Main thread.
class LinearTokenStore {
public:
    /// Renews a stored record (not saving it); throws LinearOAuth::OAuthError on failure.
    using Refresher = std::function<QCoro::Task<KeychainStore::LinearAccount>(KeychainStore::LinearAccount)>;

    [[nodiscard]] static LinearTokenStore &shared();

    /// The token to send now. `rejecting`: the token Linear has just refused. Throws
    /// LinearError::missingToken or badToken, or the refresh's own error.
    QCoro::Task<QString> accessToken(std::optional<QString> rejecting = std::nullopt);
    /// Joins a renewal under way, else starts one; the renewed record is saved unless the stored
    /// credential changed meanwhile (a disconnect or a new connection).
    QCoro::Task<KeychainStore::LinearAccount> refresh(KeychainStore::LinearAccount stored);

    /// Replaces the renewal (tests); unset: LinearOAuth::refresh.
    void setRefresher(Refresher refresher) { m_refresher = std::move(refresher); }

private:
    using Shared = AsyncDetail::Completion<KeychainStore::LinearAccount>;
    Refresher m_refresher;
    std::shared_ptr<Shared> m_inFlight;
    RunningTasks m_renewals;
};
