#pragma once

#include "base/async/TaskHandle.h"

#include <QCoroTask>

#include <cstddef>
#include <vector>

/// @brief The background tasks an object has started and not yet seen end. Tasks that have ended
/// are dropped as new ones come; the rest are cancelled when the list goes (as their handles are).
class RunningTasks {
public:
    RunningTasks() = default;
    RunningTasks(const RunningTasks &) = delete;
    RunningTasks &operator=(const RunningTasks &) = delete;

    /// Keeps `handle` while its task runs, dropping the tasks that have ended.
    void track(TaskHandle handle);
    /// Resumes once every task tracked so far has ended, and every task tracked while waiting.
    /// The list must outlive the wait.
    [[nodiscard]] QCoro::Task<void> idle() const;
    /// Cancels every task still running and forgets them all.
    void cancelAll();
    /// Asks every task still running to stop; they stay tracked until they end.
    void requestStop();
    /// Whether a task tracked so far is still running.
    [[nodiscard]] bool anyRunning() const;
    /// The handles kept: those that had not ended at the last track, and the one it kept.
    [[nodiscard]] std::size_t size() const { return m_tasks.size(); }

private:
    std::vector<TaskHandle> m_tasks;
};
