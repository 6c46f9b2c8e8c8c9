#include "base/async/TaskHandle.h"

#include "base/async/AsyncLogging.h"
#include "base/async/Cancellation.h"
#include "base/async/Completion.h"

struct TaskHandle::State {
    std::stop_source source;
    AsyncDetail::Completion<void> ended;
};

TaskHandle::TaskHandle(TaskHandle &&other) noexcept = default;

TaskHandle &TaskHandle::operator=(TaskHandle &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_state = std::move(other.m_state);
    }
    return *this;
}

TaskHandle::~TaskHandle()
{
    cancel();
}

TaskHandle TaskHandle::start(Body body)
{
    TaskHandle handle;
    handle.m_state = std::make_shared<State>();
    runBody(handle.m_state, std::move(body));
    return handle;
}

void TaskHandle::cancel()
{
    if (m_state)
        m_state->source.request_stop();
}

bool TaskHandle::isRunning() const
{
    return m_state && !m_state->ended.isDone();
}

QCoro::Task<void> TaskHandle::join() const
{
    return awaitEnd(m_state);
}

QCoro::Task<void> TaskHandle::runBody(std::shared_ptr<State> state, Body body)
{
    // `body` lives in this frame until the coroutine it returned has ended.
    try {
        auto task = body(state->source.get_token());
        co_await task;
    } catch (const CancelledError &) {
    } catch (const std::exception &error) {
        qCWarning(lcAsync) << "A background task failed:" << error.what();
    } catch (...) {
        qCWarning(lcAsync) << "A background task failed with an unknown exception";
    }
    state->ended.setValue({});
}

QCoro::Task<void> TaskHandle::awaitEnd(std::shared_ptr<State> state)
{
    if (!state)
        co_return;
    auto awaiter = state->ended.wait();
    co_await awaiter;
}
