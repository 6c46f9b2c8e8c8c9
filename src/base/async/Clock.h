#pragma once

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <stop_token>

/// @brief Where time comes from: a monotonic time for deadlines and intervals, the wall time for
/// what users see, and sleeping. Logic takes a Clock so tests can drive time by hand.
class Clock {
public:
    Clock() = default;
    Clock(const Clock &) = delete;
    Clock &operator=(const Clock &) = delete;
    virtual ~Clock();

    /// Monotonic time that keeps counting while the machine is suspended (CLOCK_BOOTTIME on the
    /// system clock). Only differences between two readings mean anything.
    [[nodiscard]] virtual std::chrono::nanoseconds now() const = 0;
    /// The current wall-clock date and time.
    [[nodiscard]] virtual QDateTime wallNow() const = 0;
    /// Resumes once `duration` has passed on this clock (at once for zero or less). Throws
    /// CancelledError when `token` is stopped, promptly rather than at the deadline. Resumes on
    /// the calling thread, which needs a running event loop.
    virtual QCoro::Task<void> sleep(std::chrono::nanoseconds duration, std::stop_token token = {}) = 0;
};

/// The process-wide real clock.
Clock &systemClock();

// The manual clock used by tests ships with the interface.
#include "base/async/ManualClock.h"
