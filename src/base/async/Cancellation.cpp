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

bool isCancellation(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const CancelledError &) {
        return true;
    } catch (...) {
        return false;
    }
}

QString exceptionMessage(const std::exception_ptr &error, const QString &fallback)
{
    if (!error)
        return fallback;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return fallback;
    }
}
