#pragma once

#include "base/async/Clock.h"

#include <QCoroTask>

#include <chrono>
#include <stop_token>

/// Resumes after `duration` on `clock`; throws CancelledError as soon as `token` is stopped.
/// The building block for delayed callbacks: `co_await sleep(delay, token, clock); callback();`.
QCoro::Task<void> sleep(std::chrono::nanoseconds duration, std::stop_token token = {}, Clock &clock = systemClock());
