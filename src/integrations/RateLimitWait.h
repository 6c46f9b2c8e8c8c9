// How long a rate-limited service asked the client to wait, and the bounds every client keeps
// while it waits: at most two waits of at most 15 seconds each, 2 seconds when the service named
// no time.
#pragma once

#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>

#include <chrono>
#include <optional>

namespace RateLimitWait {

/// At most this many waits for one call (so three attempts).
inline constexpr int maxWaits = 2;
/// A longer wait than this is not waited out: the caller hears how long it would be.
inline constexpr double longestSeconds = 15;
/// The wait when the service named none.
inline constexpr double defaultSeconds = 2;

/// "Retry-After" as seconds: a decimal number, or an HTTP date counted from `now`; none when
/// absent, unreadable, negative or not finite (a date already past is 0).
[[nodiscard]] std::optional<double> retryAfterSeconds(QByteArrayView header, const QDateTime &now);
/// A reset instant given in milliseconds since the epoch, as seconds from `now` (0 when past);
/// none when absent or unreadable.
[[nodiscard]] std::optional<double> secondsUntilEpochMillis(QByteArrayView header, const QDateTime &now);
/// Whether a wait of `seconds` (none: the default) is waited out.
[[nodiscard]] bool isWaited(std::optional<double> seconds);
/// The wait for `seconds` (none: the default), for a clock's sleep.
[[nodiscard]] std::chrono::nanoseconds duration(std::optional<double> seconds);

} // namespace RateLimitWait
