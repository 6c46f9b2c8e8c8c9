#include "base/async/Sleep.h"

#include "base/async/Cancellation.h"

QCoro::Task<void> sleep(std::chrono::nanoseconds duration, std::stop_token token, Clock &clock)
{
    return clock.sleep(duration, std::move(token));
}

TaskHandle startDelayedCall(Clock &clock, std::chrono::nanoseconds delay, std::function<void()> action)
{
    return TaskHandle::start([clock = &clock, delay, action = std::move(action)](
                                 std::stop_token token) -> QCoro::Task<void> {
        try {
            co_await clock->sleep(delay, token);
        } catch (const CancelledError &) {
            // an interrupted sleep is not an error; the check below decides
        }
        if (!token.stop_requested())
            action();
    });
}
