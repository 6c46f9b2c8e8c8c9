#pragma once

#include "base/async/Cancellation.h"
#include "base/async/Completion.h"

#include <QCoroTask>

#include <atomic>
#include <exception>
#include <memory>
#include <type_traits>
#include <variant>

/// @brief A continuation resumed exactly once: the bridge from a callback or a signal to a
/// coroutine.
///
/// Copies share one state. Every copy is a resumer handle except the one wait() was called on,
/// which becomes the waiter's. When the last resumer handle goes away unresolved, the waiter gets
/// CancelledError, so a waiter never hangs on a callback that can no longer come. Hand out the
/// resumer copies before calling wait(). The waiter resumes on its own thread's event loop;
/// resume() may be called from any thread.
template <typename T> class OneShot {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    OneShot();
    OneShot(const OneShot &other);
    OneShot(OneShot &&other) noexcept;
    OneShot &operator=(const OneShot &other);
    OneShot &operator=(OneShot &&other) noexcept;
    ~OneShot();

    /// Resolves with `value`; false (and ignored) when already resolved.
    bool resume(Value value) requires(!std::is_void_v<T>);
    bool resume() requires std::is_void_v<T>;
    /// Resolves with an error the waiter rethrows; false when already resolved.
    bool resumeWithError(std::exception_ptr error);
    /// Whether resume, resumeWithError or the cancellation has happened.
    [[nodiscard]] bool isResolved() const;
    /// The value once resolved (rethrowing the error). Marks this handle as the waiter's.
    [[nodiscard]] QCoro::Task<T> wait();

private:
    struct State {
        AsyncDetail::Completion<T> completion;
        std::atomic<int> resumers { 1 };
    };

    void release() noexcept;
    static QCoro::Task<T> awaitState(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    bool m_isWaiter = false;
};

template <typename T>
OneShot<T>::OneShot()
    : m_state(std::make_shared<State>())
{
}

template <typename T>
OneShot<T>::OneShot(const OneShot &other)
    : m_state(other.m_state)
{
    if (m_state)
        m_state->resumers.fetch_add(1, std::memory_order_relaxed);
}

template <typename T>
OneShot<T>::OneShot(OneShot &&other) noexcept
    : m_state(std::move(other.m_state))
    , m_isWaiter(other.m_isWaiter)
{
    other.m_isWaiter = false;
}

template <typename T> OneShot<T> &OneShot<T>::operator=(const OneShot &other)
{
    if (this != &other)
        *this = OneShot(other);
    return *this;
}

template <typename T> OneShot<T> &OneShot<T>::operator=(OneShot &&other) noexcept
{
    if (this != &other) {
        release();
        m_state = std::move(other.m_state);
        m_isWaiter = other.m_isWaiter;
        other.m_isWaiter = false;
    }
    return *this;
}

template <typename T> OneShot<T>::~OneShot()
{
    release();
}

template <typename T> bool OneShot<T>::resume(Value value) requires(!std::is_void_v<T>)
{
    return m_state && m_state->completion.setValue(std::move(value));
}

template <typename T> bool OneShot<T>::resume() requires std::is_void_v<T>
{
    return m_state && m_state->completion.setValue({});
}

template <typename T> bool OneShot<T>::resumeWithError(std::exception_ptr error)
{
    return m_state && m_state->completion.setError(std::move(error));
}

template <typename T> bool OneShot<T>::isResolved() const
{
    return m_state && m_state->completion.isDone();
}

template <typename T> QCoro::Task<T> OneShot<T>::wait()
{
    auto state = m_state;
    if (state && !m_isWaiter) {
        // This handle now belongs to the waiter and no longer keeps the continuation possible.
        release();
        m_state = state;
        m_isWaiter = true;
    }
    return awaitState(std::move(state));
}

template <typename T> void OneShot<T>::release() noexcept
{
    if (m_state && !m_isWaiter && m_state->resumers.fetch_sub(1, std::memory_order_acq_rel) == 1)
        m_state->completion.setError(std::make_exception_ptr(CancelledError()));
    m_state.reset();
    m_isWaiter = false;
}

template <typename T> QCoro::Task<T> OneShot<T>::awaitState(std::shared_ptr<State> state)
{
    if (!state)
        throw CancelledError();
    auto awaiter = state->completion.wait();
    if constexpr (std::is_void_v<T>) {
        co_await awaiter;
    } else {
        T value = co_await awaiter;
        co_return value;
    }
}
