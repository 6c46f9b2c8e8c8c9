#pragma once

#include <coroutine>
#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

class QObject;

/// Building blocks shared by the async kit; not meant for feature code.
namespace AsyncDetail {

/// How a completion wakes the coroutines waiting on it.
enum class Wake {
    /// Through the waiting thread's event loop: never re-enters the code that completes it.
    posted,
    /// At once when completed on the waiting thread (the manual clock uses this so one advance()
    /// runs a whole chain of sleeps); posted otherwise.
    inlineOnSameThread,
};

/// An object living in the calling thread that marks where a suspended coroutine resumes.
QObject *makeAnchor();
/// Resumes `handle` on the thread of `anchor` and disposes of the anchor.
void wakeWaiter(std::coroutine_handle<> handle, QObject *anchor, Wake wake);

/// @brief A value (or error) set once from any thread and awaited by coroutines, each of which
/// resumes on its own thread. Later settle calls are ignored. Hold it in a shared_ptr: whoever
/// settles it must keep it alive for the call.
template <typename T> class Completion {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    class Awaiter {
    public:
        explicit Awaiter(Completion &completion)
            : m_completion(completion)
        {
        }
        [[nodiscard]] bool await_ready() const { return m_completion.isDone(); }
        bool await_suspend(std::coroutine_handle<> handle) { return m_completion.addWaiter(handle); }
        T await_resume() { return m_completion.result(); }

    private:
        Completion &m_completion;
    };

    Completion() = default;
    Completion(const Completion &) = delete;
    Completion &operator=(const Completion &) = delete;

    /// Awaiting it yields the value (a copy when T is copyable, else it is moved out: one waiter)
    /// or rethrows the error.
    [[nodiscard]] Awaiter wait() { return Awaiter(*this); }

    bool setValue(Value value, Wake wake = Wake::posted)
    {
        return settle(std::optional<Value>(std::move(value)), nullptr, wake);
    }
    bool setError(std::exception_ptr error, Wake wake = Wake::posted)
    {
        return settle(std::nullopt, std::move(error), wake);
    }

    [[nodiscard]] bool isDone() const
    {
        std::lock_guard lock(m_mutex);
        return m_done;
    }

private:
    struct Waiter {
        std::coroutine_handle<> handle;
        QObject *anchor;
    };

    bool addWaiter(std::coroutine_handle<> handle)
    {
        std::lock_guard lock(m_mutex);
        if (m_done)
            return false;
        m_waiters.push_back({ handle, makeAnchor() });
        return true;
    }

    T result()
    {
        std::lock_guard lock(m_mutex);
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (!std::is_void_v<T>) {
            if constexpr (std::is_copy_constructible_v<T>)
                return *m_value;
            else
                return std::move(*m_value);
        }
    }

    bool settle(std::optional<Value> value, std::exception_ptr error, Wake wake)
    {
        std::vector<Waiter> waiters;
        {
            std::lock_guard lock(m_mutex);
            if (m_done)
                return false;
            m_done = true;
            m_value = std::move(value);
            m_error = std::move(error);
            waiters.swap(m_waiters);
        }
        // A woken coroutine may release the last reference to this object: only locals from here.
        for (const Waiter &waiter : waiters)
            wakeWaiter(waiter.handle, waiter.anchor, wake);
        return true;
    }

    mutable std::mutex m_mutex;
    bool m_done = false;
    std::optional<Value> m_value;
    std::exception_ptr m_error;
    std::vector<Waiter> m_waiters;
};

} // namespace AsyncDetail
