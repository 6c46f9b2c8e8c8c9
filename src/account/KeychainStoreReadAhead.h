// A provider key read on a worker thread while the request that sends it is still being built.
#pragma once

#include "models/AIProvider.h"

#include <QtCore/QString>

#include <memory>
#include <optional>

/// @brief One read of a provider's key (`KeychainStore::providerKey`), started ahead of the one
/// request that sends it, so that the keyring's round trips overlap the work before the send.
///
/// The value is handed out once: `take` gives it and forgets it; a second `take` reads again. It is
/// never kept past its request: dropping the read-ahead drops the value (a read still running
/// finishes and is thrown away). Should a key be saved or deleted, or the keyring report a change,
/// after the read began, `take` reads afresh instead. Nothing is logged.
class ProviderKeyReadAhead {
public:
    /// Starts the read on a worker thread; returns once the worker has taken it up, or after half a
    /// millisecond.
    [[nodiscard]] static std::shared_ptr<ProviderKeyReadAhead> start(AIProvider provider);

    ~ProviderKeyReadAhead();
    ProviderKeyReadAhead(const ProviderKeyReadAhead &) = delete;
    ProviderKeyReadAhead &operator=(const ProviderKeyReadAhead &) = delete;

    [[nodiscard]] AIProvider provider() const { return m_provider; }

    /// The key, as `KeychainStore::providerKey(provider())` would give it now: waits for the read
    /// when it is still running, and reads on the calling thread when it has not begun yet.
    [[nodiscard]] std::optional<QString> take();

private:
    struct State;
    ProviderKeyReadAhead(AIProvider provider, std::shared_ptr<State> state);

    AIProvider m_provider;
    std::shared_ptr<State> m_state;
};
