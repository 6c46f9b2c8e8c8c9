// The pace at which a streamed answer is revealed: a few characters per tick while the stream
// runs, bigger steps once it has ended.
#pragma once

#include <chrono>

namespace RevealPacing {

inline constexpr std::chrono::milliseconds firstDelay { 45 };
/// Ticks in a row with nothing waiting that end a reveal while the stream still runs.
inline constexpr int maxEmptyTicks = 2;

/// Characters revealed in one tick from `pending` waiting; `finishing` once the stream has ended.
[[nodiscard]] int revealStep(int pending, bool finishing);
/// The time to the next tick after `revealed` characters: 16 ms, 1 ms more per 1,000, at most 33 ms.
[[nodiscard]] std::chrono::milliseconds interval(int revealed);

} // namespace RevealPacing
