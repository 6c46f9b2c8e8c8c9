#pragma once

#include "base/async/Clock.h"
#include "base/async/TaskHandle.h"

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <stop_token>

/// Resumes after `duration` on `clock`; throws CancelledError as soon as `token` is stopped.
/// The building block for delayed callbacks: `co_await sleep(delay, token, clock); callback();`.
QCoro::Task<void> sleep(std::chrono::nanoseconds duration, std::stop_token token = {}, Clock &clock = systemClock());

/// Calls `action` on this thread once `delay` has passed on `clock`. Cancelling the handle first (or
/// dropping it) calls nothing, however late the sleep wakes.
[[nodiscard]] TaskHandle startDelayedCall(Clock &clock, std::chrono::nanoseconds delay, std::function<void()> action);
