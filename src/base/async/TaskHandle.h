#pragma once

#include <QCoroTask>

#include <functional>
#include <memory>
#include <stop_token>

/// @brief Owns a started coroutine and the stop source it was given.
///
/// The body starts at once on the calling thread and runs on its event loop. Destroying the handle
/// (or assigning over it) requests a stop and returns without waiting. An exception escaping the
/// body is logged, CancelledError silently; nothing reaches the event loop.
class TaskHandle {
public:
    using Body = std::function<QCoro::Task<void>(std::stop_token)>;

    /// An empty handle: nothing running.
    TaskHandle() = default;
    TaskHandle(TaskHandle &&other) noexcept;
    TaskHandle &operator=(TaskHandle &&other) noexcept;
    TaskHandle(const TaskHandle &) = delete;
    TaskHandle &operator=(const TaskHandle &) = delete;
    ~TaskHandle();

    /// Calls `body` with a token of the handle's stop source. The handle keeps `body` alive until
    /// the coroutine ends, so a lambda's captures stay valid throughout.
    [[nodiscard]] static TaskHandle start(Body body);

    /// Requests a stop; the body ends at its next cancellation point.
    void cancel();
    /// True until the body has ended.
    [[nodiscard]] bool isRunning() const;
    /// Resumes once the body has ended, however it ended (never throws its error). Safe to await
    /// after the handle is gone.
    [[nodiscard]] QCoro::Task<void> join() const;

private:
    struct State;
    static QCoro::Task<void> runBody(std::shared_ptr<State> state, Body body);
    static QCoro::Task<void> awaitEnd(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
