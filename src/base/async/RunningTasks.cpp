#include "base/async/RunningTasks.h"

#include <algorithm>

void RunningTasks::track(TaskHandle handle)
{
    std::erase_if(m_tasks, [](const TaskHandle &task) { return !task.isRunning(); });
    if (handle.isRunning())
        m_tasks.push_back(std::move(handle));
}

void RunningTasks::cancelAll()
{
    for (TaskHandle &task : m_tasks)
        task.cancel();
    m_tasks.clear();
}

void RunningTasks::requestStop()
{
    for (TaskHandle &task : m_tasks)
        task.cancel();
}

bool RunningTasks::anyRunning() const
{
    return std::any_of(m_tasks.cbegin(), m_tasks.cend(), [](const TaskHandle &task) { return task.isRunning(); });
}

QCoro::Task<void> RunningTasks::idle() const
{
    // Joining starts nothing new, but a task that ends may have started another: look again.
    for (;;) {
        std::vector<QCoro::Task<void>> joins;
        for (const TaskHandle &task : m_tasks) {
            if (task.isRunning())
                joins.push_back(task.join());
        }
        if (joins.empty())
            co_return;
        for (auto &join : joins)
            co_await join;
    }
}
