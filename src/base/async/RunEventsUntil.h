#pragma once

#include <chrono>
#include <functional>

/// Main thread: runs the event loop until `done` answers true or `budget` has passed; what `done`
/// answers at the end. For the waits of the quit, when the loop itself no longer runs.
bool runEventsUntil(const std::function<bool()> &done, std::chrono::milliseconds budget);
