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
/// finish, drops the queued ones (their waiters get CancelledError) or, for an executor made with
/// AtDestruction::runQueued, runs them first, and joins the thread; it must not happen on the
/// worker itself.
///
/// With g++ 12, never write a capturing lambda inside the co_await expression itself: the
/// compiler destroys its captures twice. Name it first (`auto job = [...] {...};
/// co_await executor.run(std::move(job));`) or keep the task (`auto task = executor.run(...);
/// co_await task;`).
class SerialExecutor {
public:
    /// What destruction does with the jobs still queued.
    enum class AtDestruction { dropQueued, runQueued };

    explicit SerialExecutor(const QString &name, AtDestruction atDestruction = AtDestruction::dropQueued);
    SerialExecutor(const SerialExecutor &) = delete;
    SerialExecutor &operator=(const SerialExecutor &) = delete;
    ~SerialExecutor();

    /// Runs `f` on the worker and resumes the awaiting coroutine on its own thread with the result;
    /// an exception thrown by `f` is rethrown there. Queued at the call, not at the first await.
    template <typename F> auto run(F f) -> QCoro::Task<std::invoke_result_t<F>>;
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

    template <typename F, typename R> struct CallJob final : Job {
        CallJob(F f, std::shared_ptr<AsyncDetail::Completion<R>> done)
            : call(std::move(f))
            , done(std::move(done))
        {
        }
        void run() override
        {
            try {
                if constexpr (std::is_void_v<R>) {
                    call();
                    done->setValue({});
                } else {
                    done->setValue(call());
                }
            } catch (...) {
                done->setError(std::current_exception());
            }
        }
        void drop() override { done->setError(std::make_exception_ptr(CancelledError())); }

        F call;
        std::shared_ptr<AsyncDetail::Completion<R>> done;
    };

    template <typename R> static QCoro::Task<R> awaitResult(std::shared_ptr<AsyncDetail::Completion<R>> done)
    {
        auto awaiter = done->wait();
        if constexpr (std::is_void_v<R>) {
            co_await awaiter;
        } else {
            R value = co_await awaiter;
            co_return value;
        }
    }

    void enqueue(std::unique_ptr<Job> job);
    void workLoop();

    QString m_name;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::unique_ptr<Job>> m_queue;
    bool m_stopping = false;
    AtDestruction m_atDestruction;
    std::unique_ptr<Worker> m_worker;
};

template <typename F> auto SerialExecutor::run(F f) -> QCoro::Task<std::invoke_result_t<F>>
{
    using R = std::invoke_result_t<F>;
    auto done = std::make_shared<AsyncDetail::Completion<R>>();
    enqueue(std::make_unique<CallJob<F, R>>(std::move(f), done));
    return awaitResult<R>(std::move(done));
}
