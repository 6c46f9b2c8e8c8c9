#include "base/async/Cancellation.h"

const char *CancelledError::what() const noexcept
{
    return "The operation was cancelled.";
}

const char *TimeoutError::what() const noexcept
{
    return "The operation timed out.";
}

void throwIfCancelled(const std::stop_token &token)
{
    if (token.stop_requested())
        throw CancelledError();
}
