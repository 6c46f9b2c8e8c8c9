#pragma once

#include <QCoroTask>

#include <exception>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>

/// @brief The settled result of one operation: its value or the exception it threw.
///
/// Reads like std::optional (has_value, operator bool, *, ->, value()) and keeps the error;
/// value() rethrows it. A default-constructed Outcome holds neither.
template <typename T> class Outcome {
public:
    using Value = std::conditional_t<std::is_void_v<T>, std::monostate, T>;

    Outcome() = default;
    [[nodiscard]] static Outcome success(Value value = Value())
    {
        Outcome outcome;
        outcome.m_state.template emplace<1>(std::move(value));
        return outcome;
    }
    [[nodiscard]] static Outcome failure(std::exception_ptr error)
    {
        Outcome outcome;
        outcome.m_state.template emplace<2>(std::move(error));
        return outcome;
    }

    [[nodiscard]] bool has_value() const noexcept { return m_state.index() == 1; }
    explicit operator bool() const noexcept { return has_value(); }
    [[nodiscard]] bool hasError() const noexcept { return m_state.index() == 2; }
    /// The exception, or null when the operation succeeded.
    [[nodiscard]] std::exception_ptr error() const noexcept
    {
        return hasError() ? std::get<2>(m_state) : std::exception_ptr();
    }

    /// The value; rethrows the error (std::logic_error for an empty Outcome).
    Value &value() &
    {
        check();
        return std::get<1>(m_state);
    }
    const Value &value() const &
    {
        check();
        return std::get<1>(m_state);
    }
    Value &&value() &&
    {
        check();
        return std::move(std::get<1>(m_state));
    }
    Value &operator*() & { return value(); }
    const Value &operator*() const & { return value(); }
    Value *operator->() { return &value(); }
    const Value *operator->() const { return &value(); }

private:
    void check() const
    {
        if (hasError())
            std::rethrow_exception(std::get<2>(m_state));
        if (!has_value())
            throw std::logic_error("Outcome holds no result");
    }

    std::variant<std::monostate, Value, std::exception_ptr> m_state;
};

/// Awaits `task` and captures what it returns or throws. Also the way to drive a task that may
/// throw with QCoro::waitFor, which would otherwise never return.
template <typename T> QCoro::Task<Outcome<T>> settle(QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>) {
            co_await task;
            co_return Outcome<T>::success();
        } else {
            co_return Outcome<T>::success(co_await task);
        }
    } catch (...) {
        co_return Outcome<T>::failure(std::current_exception());
    }
}
