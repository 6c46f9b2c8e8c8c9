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
///
/// With g++ 12, never write a capturing lambda inside the co_await expression itself: the
/// compiler destroys its captures twice. Name it first (`auto work = [...] {...};
/// co_await withTimeout(5s, std::move(work));`) or keep the task (`auto task = withTimeout(...);
/// co_await task;`).
template <typename T>
QCoro::Task<T> withTimeout(std::chrono::nanoseconds timeout, std::function<QCoro::Task<T>(std::stop_token)> work,
    std::stop_token parent = {}, Clock &clock = systemClock());

namespace AsyncDetail {
template <typename F>
concept TimedWork = std::invocable<F, std::stop_token> && requires
{
    typename std::invoke_result_t<F, std::stop_token>::value_type;
};
} // namespace AsyncDetail

/// The same for any callable (a lambda), so the result type need not be spelled out.
template <typename F>
requires AsyncDetail::TimedWork<F>
auto withTimeout(std::chrono::nanoseconds timeout, F work, std::stop_token parent = {}, Clock &clock = systemClock())
    -> QCoro::Task<typename std::invoke_result_t<F, std::stop_token>::value_type>;

namespace AsyncDetail {

template <typename T> struct TimeoutRace {
    Completion<T> outcome;
    std::stop_source work;
    std::stop_source timer;
};

template <typename T>
QCoro::Task<void> runTimedWork(
    std::shared_ptr<TimeoutRace<T>> race, std::function<QCoro::Task<T>(std::stop_token)> work)
{
    // `work` lives in this frame until the coroutine it returned has ended.
    try {
        auto task = work(race->work.get_token());
        if constexpr (std::is_void_v<T>) {
            co_await task;
            race->outcome.setValue({});
        } else {
            T value = co_await task;
            race->outcome.setValue(std::move(value));
        }
    } catch (...) {
        race->outcome.setError(std::current_exception());
    }
    race->timer.request_stop();
}

template <typename T>
QCoro::Task<void> runTimeoutTimer(std::shared_ptr<TimeoutRace<T>> race, std::chrono::nanoseconds timeout, Clock *clock)
{
    try {
        auto sleeping = clock->sleep(timeout, race->timer.get_token());
        co_await sleeping;
    } catch (...) {
        co_return; // the work ended first, or the caller was cancelled
    }
    if (race->outcome.setError(std::make_exception_ptr(TimeoutError())))
        race->work.request_stop();
}

} // namespace AsyncDetail

template <typename T>
QCoro::Task<T> withTimeout(std::chrono::nanoseconds timeout, std::function<QCoro::Task<T>(std::stop_token)> work,
    std::stop_token parent, Clock &clock)
{
    throwIfCancelled(parent);
    auto race = std::make_shared<AsyncDetail::TimeoutRace<T>>();
    const std::stop_callback onParentStop(parent, [race] {
        if (race->outcome.setError(std::make_exception_ptr(CancelledError()))) {
            race->work.request_stop();
            race->timer.request_stop();
        }
    });
    AsyncDetail::runTimedWork<T>(race, std::move(work));
    if (!race->outcome.isDone())
        AsyncDetail::runTimeoutTimer<T>(race, timeout, &clock);
    auto awaiter = race->outcome.wait();
    if constexpr (std::is_void_v<T>) {
        co_await awaiter;
    } else {
        T value = co_await awaiter;
        co_return value;
    }
}

template <typename F>
requires AsyncDetail::TimedWork<F>
auto withTimeout(std::chrono::nanoseconds timeout, F work, std::stop_token parent, Clock &clock)
    -> QCoro::Task<typename std::invoke_result_t<F, std::stop_token>::value_type>
{
    using T = typename std::invoke_result_t<F, std::stop_token>::value_type;
    return withTimeout<T>(
        timeout, std::function<QCoro::Task<T>(std::stop_token)>(std::move(work)), std::move(parent), clock);
}
