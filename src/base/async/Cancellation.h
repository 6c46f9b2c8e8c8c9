#pragma once

#include <QString>

#include <exception>
#include <stop_token>

/// @brief Thrown by an awaitable whose stop token was stopped; awaiting code lets it travel up.
struct CancelledError : std::exception {
    [[nodiscard]] const char *what() const noexcept override;
};

/// @brief Thrown when an operation ran out of time (see withTimeout).
struct TimeoutError : std::exception {
    [[nodiscard]] const char *what() const noexcept override;
};

/// Throws CancelledError when `token` has been stopped; the cheap check for loops and blocking work.
void throwIfCancelled(const std::stop_token &token);

/// Whether `error` holds a CancelledError.
[[nodiscard]] bool isCancellation(const std::exception_ptr &error);
/// The message of the exception in `error`, or `fallback` when it is not a std::exception.
[[nodiscard]] QString exceptionMessage(const std::exception_ptr &error, const QString &fallback);
