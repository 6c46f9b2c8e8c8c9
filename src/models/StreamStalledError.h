// The failure of a reply stream that went silent, and the watchdog that declares it.
#pragma once

#include "models/AssistantStreamChunk.h"

#include "base/async/Clock.h"

#include <QCoroAsyncGenerator>

#include <chrono>
#include <exception>
#include <stop_token>
#include <string>

/// @brief A reply stream on which nothing arrived for too long. `what()` is stallErrorText.
class StreamStalledError : public std::exception {
public:
    StreamStalledError(int seconds, bool receivedAnything);

    /// Whole seconds that had passed without a chunk when the stall was declared.
    [[nodiscard]] int seconds() const noexcept { return m_seconds; }
    /// Whether any chunk had arrived before.
    [[nodiscard]] bool receivedAnything() const noexcept { return m_receivedAnything; }
    [[nodiscard]] const char *what() const noexcept override;

private:
    int m_seconds;
    bool m_receivedAnything;
    std::string m_message;
};

/// The stall watchdog of reply streams.
namespace ActivityClock {

/// How long a stream may stay silent before its first chunk.
inline constexpr std::chrono::seconds firstChunkBudget { 120 };
/// How long it may stay silent after any chunk.
inline constexpr std::chrono::seconds nextChunkBudget { 60 };

/// The inner stream passed through unchanged, ended with StreamStalledError when it stays silent
/// beyond the budget (checked once a second on `clock`). On a stall, and when the returned stream
/// is destroyed, `stop` is stopped: the inner stream's producer must take its token and wind down
/// on it. An inner error passes through unchanged. Pumping starts at the first iteration; every
/// part runs on the consumer's thread.
///
/// When `cancel` is stopped the stream ends at once with CancelledError (a waiting consumer is
/// woken through its event loop) and `stop` is stopped, so a silent stream does not hold its
/// consumer until the next chunk or the watchdog.
[[nodiscard]] QCoro::AsyncGenerator<AssistantStreamChunk> watch(QCoro::AsyncGenerator<AssistantStreamChunk> inner,
    std::stop_source stop, Clock &clock = systemClock(), std::stop_token cancel = {});

} // namespace ActivityClock
