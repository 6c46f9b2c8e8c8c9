// The Granola credential as each meeting request needs it: read afresh from "granola-account",
// renewed when it is about to expire or the server refused it, with concurrent renewals joined.
#pragma once

#include "account/KeychainStoreRecords.h"
#include "integrations/SingleFlight.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class Clock;

/// @brief Hands out the account to use now. Main thread; keeps no copy of the record.
class GranolaTokenStore {
public:
    /// Renews a record (not saving it); unset: GranolaOAuth::refresh.
    using Refresher = std::function<QCoro::Task<KeychainStore::GranolaAccount>(KeychainStore::GranolaAccount)>;

    [[nodiscard]] static GranolaTokenStore &shared();

    /// The account to use. `rejecting`: the access token the server has just refused. Throws
    /// MCPError `notConnected` without a readable record, `unauthorized` when the renewal says the
    /// user must reconnect, and any other renewal error unchanged.
    QCoro::Task<KeychainStore::GranolaAccount> currentAccount(std::optional<QString> rejecting = std::nullopt);
    /// Joins a renewal under way, else starts one; the renewed record is saved before it is handed out.
    QCoro::Task<KeychainStore::GranolaAccount> refresh(KeychainStore::GranolaAccount stored);
    /// The credential was removed or replaced: a renewal under way saves nothing.
    void invalidate() { m_renewal.invalidate(); }

    void setRefresher(Refresher refresher) { m_refresher = std::move(refresher); }
    /// The clock that decides expiry; none: the system clock.
    void setClock(Clock *clock) { m_clock = clock; }

private:
    Refresher m_refresher;
    Clock *m_clock = nullptr;
    SingleFlight<KeychainStore::GranolaAccount> m_renewal;
};
