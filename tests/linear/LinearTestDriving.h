// Runs a Linear operation to its end while a manual clock moves on, keeping its value or error.
#pragma once

#include "conversation/ClockDriving.h"

#include <exception>
#include <optional>

/// @brief The end of one driven task: its value or the exception it threw.
template <typename T> struct Driven {
    std::optional<T> value;
    std::exception_ptr error;
    bool ended = false;

    /// The sentence of the error; empty when it succeeded.
    [[nodiscard]] QString errorText() const
    {
        if (!error)
            return {};
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &thrown) {
            return QString::fromUtf8(thrown.what());
        } catch (...) {
            return QStringLiteral("?");
        }
    }
};

template <typename T>
Driven<T> drive(QCoro::Task<T> task, ManualClock &clock, std::chrono::milliseconds step = std::chrono::milliseconds(20))
{
    auto result = std::make_shared<Driven<T>>();
    auto body = [](QCoro::Task<T> awaited, std::shared_ptr<Driven<T>> into) -> QCoro::Task<void> {
        try {
            into->value.emplace(co_await awaited);
        } catch (...) {
            into->error = std::current_exception();
        }
    };
    result->ended = driveWithClock(body(std::move(task), result), clock, step, std::chrono::seconds(20));
    return *result;
}
