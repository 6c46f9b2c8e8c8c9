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
template <typename T>
class OneShot {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    OneShot();
    OneShot(const OneShot &other);
    OneShot(OneShot &&other) noexcept;
    OneShot &operator=(const OneShot &other);
    OneShot &operator=(OneShot &&other) noexcept;
    ~OneShot();

    /// Resolves with `value`; false (and ignored) when already resolved.
    bool resume(Value value)
        requires(!std::is_void_v<T>);
    bool resume()
        requires std::is_void_v<T>;
    /// Resolves with an error the waiter rethrows; false when already resolved.
    bool resumeWithError(std::exception_ptr error);
    /// Whether resume, resumeWithError or the cancellation has happened.
    [[nodiscard]] bool isResolved() const;
    /// The value once resolved (rethrowing the error). Marks this handle as the waiter's.
    [[nodiscard]] QCoro::Task<T> wait();

private:
    struct State {
        AsyncDetail::Completion<T> completion;
        std::atomic<int> resumers{1};
    };

    void release() noexcept;

    std::shared_ptr<State> m_state;
    bool m_isWaiter = false;
};

