// Joins concurrent renewals of one connector's credential into one request.
#pragma once

#include "base/async/Cancellation.h"
#include "base/async/Completion.h"

#include <QCoroTask>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

/// @brief One renewal at a time: while a run is in flight, every further caller waits for it and
/// gets the same value or the same error.
///
/// `commit` (the write-back of the renewed credential) runs once per run and only when nothing
/// invalidated the flight meanwhile: a disconnect or a new connection calls invalidate(), so a
/// renewal that finishes afterwards never writes back a credential the user removed or replaced.
/// The run itself is not stopped by any one caller; it ends with its request. Main thread only;
/// the owner outlives its runs.
template <typename T> class SingleFlight {
public:
    using Work = std::function<QCoro::Task<T>()>;
    using Commit = std::function<void(const T &)>;

    /// Runs `work` unless a run is in flight, which is joined instead (its own `commit` applies).
    QCoro::Task<T> run(Work work, Commit commit = {})
    {
        if (const auto current = m_current) {
            T joined = co_await current->wait();
            co_return joined;
        }
        const auto completion = std::make_shared<AsyncDetail::Completion<T>>();
        m_current = completion;
        const std::uint64_t generation = m_generation;
        const std::weak_ptr<bool> alive = m_alive;
        try {
            T value = co_await work();
            if (!alive.expired()) {
                const bool current = m_generation == generation;
                if (m_current == completion)
                    m_current.reset();
                if (current && commit)
                    commit(value);
            }
            completion->setValue(value);
            co_return value;
        } catch (...) {
            if (!alive.expired() && m_current == completion)
                m_current.reset();
            completion->setError(std::current_exception());
            throw;
        }
    }

    /// The credential was removed or replaced: a run in flight no longer commits, and the next
    /// caller starts a fresh run.
    void invalidate()
    {
        ++m_generation;
        m_current.reset();
    }

    [[nodiscard]] bool isRunning() const { return bool(m_current); }

private:
    std::shared_ptr<AsyncDetail::Completion<T>> m_current;
    std::uint64_t m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
