#pragma once

#include "base/async/Cancellation.h"
#include "base/async/Completion.h"

#include <QCoroTask>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>

class QThread;

/// @brief A named worker thread that runs blocking jobs one at a time, in submission order.
///
/// Jobs are plain functions (no event loop runs on the worker). Destruction lets the running job
/// finish, drops the queued ones (their waiters get CancelledError) and joins the thread; it must
/// not happen on the worker itself.
class SerialExecutor {
public:
    explicit SerialExecutor(const QString &name);
    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;
    ~SerialExecutor();

    /// Runs `f` on the worker and resumes the awaiting coroutine on its own thread with the result;
    /// an exception thrown by `f` is rethrown there. Queued at the call, not at the first await.
    template <typename F>
    auto run(F f) -> QCoro::Task<std::invoke_result_t<F>>;
    /// Queues `job` without a result; an exception it throws is logged.
    void post(std::function<void()> job);

    [[nodiscard]] QString name() const;
    /// The worker thread, for checks.
    [[nodiscard]] QThread *thread() const;

private:
    struct Job {
        virtual ~Job() = default;
        virtual void run() = 0;
        /// Called instead of run() for a job dropped at shutdown.
        virtual void drop() = 0;
    };
    class Worker;

    void enqueue(std::unique_ptr<Job> job);
    void workLoop();

    QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Job>> m_queue;
    bool m_stopping = false;
    std::unique_ptr<Worker> m_worker;
};

