#pragma once

#include "base/async/Cancellation.h"
#include "base/async/Clock.h"
#include "base/async/Completion.h"

#include <QCoroTask>

#include <chrono>
#include <concepts>
#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>

/// Runs `work` against a deadline of `timeout` on `clock`.
///
/// Returns what the work returns and rethrows what it throws. When the time runs out first, the
/// work's token is stopped and TimeoutError is thrown at once (the work winds down on its own; it
/// must not reference the caller's frame, so pass everything by value). When `parent` is stopped
/// first, the work is stopped likewise and CancelledError is thrown.
template <typename T>
QCoro::Task<T> withTimeout(std::chrono::nanoseconds timeout, std::function<QCoro::Task<T>(std::stop_token)> work,
                           std::stop_token parent = {}, Clock &clock = systemClock());

namespace AsyncDetail {
template <typename F>
concept TimedWork = std::invocable<F, std::stop_token> && requires { typename std::invoke_result_t<F, std::stop_token>::value_type; };
} // namespace AsyncDetail

/// The same for any callable (a lambda), so the result type need not be spelled out.
template <typename F>
    requires AsyncDetail::TimedWork<F>
auto withTimeout(std::chrono::nanoseconds timeout, F work, std::stop_token parent = {}, Clock &clock = systemClock())
    -> QCoro::Task<typename std::invoke_result_t<F, std::stop_token>::value_type>;

