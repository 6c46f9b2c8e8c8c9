#pragma once

#include "base/async/Clock.h"
#include "base/async/Completion.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

/// @brief A Clock that only moves when told to, for tests.
///
/// Monotonic time starts at `start`; the wall time starts at `wallStart` and moves with every
/// advance(). Sleepers resume on the thread that calls advance() (inline, as part of the call), a
/// cancelled sleeper through its own thread's event loop.
class ManualClock : public Clock {
public:
    explicit ManualClock(std::chrono::nanoseconds start = {}, QDateTime wallStart = defaultWallStart());
    /// Cancels the sleepers still waiting (they get CancelledError).
    ~ManualClock() override;

    [[nodiscard]] std::chrono::nanoseconds now() const override;
    [[nodiscard]] QDateTime wallNow() const override;
    QCoro::Task<void> sleep(std::chrono::nanoseconds duration, std::stop_token token = {}) override;

    /// Moves time forward by `by` (a negative step is ignored), resuming every sleeper whose
    /// deadline falls inside the step in deadline order (equal deadlines in the order they began);
    /// now() reads the sleeper's deadline while it runs. A sleep begun during the step that falls
    /// due inside it is resumed too.
    void advance(std::chrono::nanoseconds by);
    /// Sets the wall time; it keeps moving with advance() from there.
    void setWallNow(const QDateTime &wallNow);
    /// Sleeps begun and neither resumed nor cancelled.
    [[nodiscard]] int pendingSleepers() const;
    /// The earliest pending deadline, if any.
    [[nodiscard]] std::optional<std::chrono::nanoseconds> nextDeadline() const;

    /// 2025-01-01 09:00 UTC.
    [[nodiscard]] static QDateTime defaultWallStart();

private:
    struct Sleeper {
        std::chrono::nanoseconds deadline;
        std::uint64_t sequence;
        std::shared_ptr<AsyncDetail::Completion<void>> done;
    };

    void pruneLocked();

    mutable std::mutex m_mutex;
    std::chrono::nanoseconds m_now;
    std::chrono::nanoseconds m_wallAnchorMono;
    QDateTime m_wallAnchor;
    std::uint64_t m_nextSequence = 0;
    std::vector<Sleeper> m_sleepers;
};
