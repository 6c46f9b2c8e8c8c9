// The saves of user data still under way in the process, so that quitting can finish them first.
#pragma once

#include <QtCore/QObject>

#include <chrono>
#include <functional>

/// Every writer of user data (the sealed files, the conversation database) counts what it has
/// queued and not yet ended here; the quit path lets the event loop run until the count is back
/// to zero, within a bound.
namespace PendingSaves {

/// @brief Counts one save, or a read that saves wait for, as under way for as long as it lives.
/// Any thread; movable, so a coroutine can hold it in its frame.
class Scope {
public:
    Scope();
    Scope(Scope &&other) noexcept;
    Scope &operator=(Scope &&other) noexcept;
    Scope(const Scope &) = delete;
    Scope &operator=(const Scope &) = delete;
    ~Scope();

private:
    bool m_active = true;
};

/// How many saves are under way now.
[[nodiscard]] int underWay();

/// Registers `flush`, run at the start of finishAll on the main thread: it starts at once what its
/// store holds back (a save waiting for a timer). Dropped when `context` goes.
void addFlush(QObject *context, std::function<void()> flush);

/// Main thread: runs the flushes, then lets the event loop run until no save is under way or
/// `budget` has passed. True when every save ended.
bool finishAll(std::chrono::milliseconds budget);

} // namespace PendingSaves
