// Waiting on reads with a deadline on the clock: one read that may give up, and a search over
// several sources that stops waiting once every source answered or the time is up.
#pragma once

#include "base/async/Clock.h"
#include "base/async/TaskGroup.h"
#include "base/async/WithTimeout.h"

#include <QtCore/QList>
#include <QtCore/QMap>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

namespace ToolDeadlines {

/// The calendar pre-read's budget and the cross-source search's.
inline constexpr std::chrono::seconds calendarReadDeadline { 6 };
inline constexpr std::chrono::seconds contextSearchDeadline { 4 };

/// What `read` gives, or none when it throws or has not ended within `deadline` on `clock` (its
/// token is then stopped). Never throws.
template <typename T>
QCoro::Task<std::optional<T>> readWithin(
    Clock &clock, std::chrono::nanoseconds deadline, std::function<QCoro::Task<T>(std::stop_token)> read)
{
    try {
        auto racing = withTimeout<T>(deadline, std::move(read), {}, clock);
        T value = co_await racing;
        co_return std::optional<T>(std::move(value));
    } catch (...) {
        co_return std::nullopt;
    }
}

/// Runs `search` for every key at once and gathers what they give, until every one has answered
/// or `deadline` has passed on `clock`; then the searches still running are stopped, and what they
/// still give once stopped (a timed-out answer) is kept too. A search that gives none stops the
/// others at once. Returns when every search has ended; an empty list waits out the deadline.
/// Never throws (a search that throws gives none).
template <typename Key, typename Value>
QCoro::Task<QMap<Key, Value>> fanOutWithin(Clock &clock, std::chrono::nanoseconds deadline, QList<Key> keys,
    std::function<QCoro::Task<std::optional<Value>>(Key, std::stop_token)> search)
{
    struct State {
        QMap<Key, Value> found;
        std::stop_source searches;
        std::stop_source sleeper;
        qsizetype remaining = 0;
    };
    auto state = std::make_shared<State>();
    state->remaining = keys.size();
    TaskGroup<void> group;
    for (const Key &key : keys) {
        group.add([state, key, search](std::stop_token) -> QCoro::Task<void> {
            std::optional<Value> answer;
            try {
                auto searching = search(key, state->searches.get_token());
                answer = co_await searching;
            } catch (...) {
                answer.reset();
            }
            if (answer) {
                state->found.insert(key, std::move(*answer));
                if (--state->remaining == 0)
                    state->sleeper.request_stop();
            } else {
                --state->remaining;
                state->searches.request_stop();
                state->sleeper.request_stop();
            }
        });
    }
    Clock *timer = &clock;
    group.add([state, timer, deadline](std::stop_token) -> QCoro::Task<void> {
        try {
            auto sleeping = timer->sleep(deadline, state->sleeper.get_token());
            co_await sleeping;
        } catch (...) {
            co_return;
        }
        state->searches.request_stop();
    });
    auto settled = group.resultsSettled();
    co_await settled;
    co_return state->found;
}

} // namespace ToolDeadlines
