#include "base/async/Sleep.h"

QCoro::Task<void> sleep(std::chrono::nanoseconds duration, std::stop_token token, Clock &clock)
{
    return clock.sleep(duration, std::move(token));
}
