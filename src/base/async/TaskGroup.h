#pragma once

#include "base/async/Cancellation.h"
#include "base/async/Completion.h"
#include "base/async/Outcome.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <stop_token>
#include <type_traits>
#include <vector>

namespace AsyncDetail {
template <typename T> struct TaskGroupState;
} // namespace AsyncDetail

/// @brief Children that run concurrently on the calling thread's event loop, with results in the
/// order they were added.
///
/// Each child starts at add() with a token that stops when the group is cancelled, destroyed, or
/// its parent token stops; a cancelled group settles its unfinished children as CancelledError at
/// once. Take the results once, with results() or resultsSettled().
template <typename T> class TaskGroup {
public:
    using Child = std::function<QCoro::Task<T>(std::stop_token)>;
    /// What results() yields: std::vector<T>, or nothing for TaskGroup<void>.
    using Results = std::conditional_t<std::is_void_v<T>, void, std::vector<T>>;

    explicit TaskGroup(std::stop_token parent = {});
    TaskGroup(TaskGroup &&) noexcept = default;
    TaskGroup &operator=(TaskGroup &&) noexcept;
    TaskGroup(const TaskGroup &) = delete;
    TaskGroup &operator=(const TaskGroup &) = delete;
    /// Cancels the children still running; never waits for them.
    ~TaskGroup();

    /// Starts `child` (the group keeps it alive until it ends). A child added to a cancelled group
    /// is not called and settles as CancelledError.
    void add(Child child);
    /// All values in add order, whatever order they finish in. The first child to fail cancels
    /// the others and its exception is rethrown at once (CancelledError if the group is cancelled).
    [[nodiscard]] QCoro::Task<Results> results();
    /// Every child's own outcome in add order, once all have settled; one failing child touches no
    /// other.
    [[nodiscard]] QCoro::Task<std::vector<Outcome<T>>> resultsSettled();
    /// Stops every child.
    void cancel();
    /// Children added so far.
    [[nodiscard]] int size() const;

private:
    std::shared_ptr<AsyncDetail::TaskGroupState<T>> m_state;
    std::unique_ptr<std::stop_callback<std::function<void()>>> m_parentLink;
};

namespace AsyncDetail {

template <typename T> struct TaskGroupState {
    std::mutex mutex;
    std::stop_source source;
    std::vector<Outcome<T>> outcomes; // an empty Outcome: still running
    int pending = 0;
    std::exception_ptr firstError; // the first failure in time
    bool cancelled = false;
    bool failFast = false;
    bool taken = false;
    bool delivered = false;
    std::vector<std::shared_ptr<Completion<void>>> watchers;

    static bool isSettled(const Outcome<T> &outcome) { return outcome.has_value() || outcome.hasError(); }

    std::size_t addSlot(bool &cancelledNow)
    {
        std::lock_guard lock(mutex);
        if (delivered)
            throw std::logic_error("TaskGroup: child added after its results were taken");
        outcomes.emplace_back();
        ++pending;
        cancelledNow = cancelled;
        return outcomes.size() - 1;
    }

    void settleChild(std::size_t index, Outcome<T> outcome)
    {
        std::vector<std::shared_ptr<Completion<void>>> woken;
        bool cancelOthers = false;
        {
            std::lock_guard lock(mutex);
            if (isSettled(outcomes[index]))
                return; // already settled as cancelled
            outcomes[index] = std::move(outcome);
            --pending;
            if (outcomes[index].hasError() && !firstError) {
                firstError = outcomes[index].error();
                cancelOthers = failFast && pending > 0;
            }
            if (pending == 0 || (failFast && firstError))
                woken.swap(watchers);
        }
        if (cancelOthers)
            cancelAll();
        for (const auto &watcher : woken)
            watcher->setValue({});
    }

    void cancelAll()
    {
        std::vector<std::shared_ptr<Completion<void>>> woken;
        {
            std::lock_guard lock(mutex);
            if (cancelled)
                return;
            cancelled = true;
            const auto error = std::make_exception_ptr(CancelledError());
            for (auto &outcome : outcomes) {
                if (!isSettled(outcome)) {
                    outcome = Outcome<T>::failure(error);
                    --pending;
                    if (!firstError)
                        firstError = error;
                }
            }
            woken.swap(watchers);
        }
        source.request_stop();
        for (const auto &watcher : woken)
            watcher->setValue({});
    }

    void beginTaking(bool wantFailFast)
    {
        bool cancelNow = false;
        {
            std::lock_guard lock(mutex);
            if (taken)
                throw std::logic_error("TaskGroup: results taken twice");
            taken = true;
            failFast = wantFailFast;
            cancelNow = failFast && firstError && pending > 0;
        }
        if (cancelNow)
            cancelAll();
    }

    /// Null when the results are ready, else a completion woken when they may be.
    std::shared_ptr<Completion<void>> watch()
    {
        std::lock_guard lock(mutex);
        if (pending == 0 || (failFast && firstError)) {
            delivered = true;
            return nullptr;
        }
        auto watcher = std::make_shared<Completion<void>>();
        watchers.push_back(watcher);
        return watcher;
    }
};

template <typename T>
QCoro::Task<void> runGroupChild(
    std::shared_ptr<TaskGroupState<T>> state, std::size_t index, std::function<QCoro::Task<T>(std::stop_token)> child)
{
    // `child` lives in this frame until the coroutine it returned has ended.
    Outcome<T> outcome;
    try {
        auto task = child(state->source.get_token());
        if constexpr (std::is_void_v<T>) {
            co_await task;
            outcome = Outcome<T>::success();
        } else {
            T value = co_await task;
            outcome = Outcome<T>::success(std::move(value));
        }
    } catch (...) {
        outcome = Outcome<T>::failure(std::current_exception());
    }
    state->settleChild(index, std::move(outcome));
}

template <typename T> QCoro::Task<void> awaitGroup(std::shared_ptr<TaskGroupState<T>> state)
{
    while (auto watcher = state->watch()) {
        auto awaiter = watcher->wait();
        co_await awaiter;
    }
}

template <typename T>
QCoro::Task<typename TaskGroup<T>::Results> collectResults(std::shared_ptr<TaskGroupState<T>> state)
{
    state->beginTaking(true);
    auto waiting = awaitGroup(state);
    co_await waiting;
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<T>, std::monostate, std::vector<T>> values;
    {
        std::lock_guard lock(state->mutex);
        error = state->firstError;
        if constexpr (!std::is_void_v<T>) {
            if (!error) {
                values.reserve(state->outcomes.size());
                for (auto &outcome : state->outcomes)
                    values.push_back(std::move(*outcome));
            }
        }
    }
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<T>)
        co_return values;
}

template <typename T> QCoro::Task<std::vector<Outcome<T>>> collectSettled(std::shared_ptr<TaskGroupState<T>> state)
{
    state->beginTaking(false);
    auto waiting = awaitGroup(state);
    co_await waiting;
    std::vector<Outcome<T>> outcomes;
    {
        std::lock_guard lock(state->mutex);
        outcomes.swap(state->outcomes);
    }
    co_return outcomes;
}

} // namespace AsyncDetail

template <typename T>
TaskGroup<T>::TaskGroup(std::stop_token parent)
    : m_state(std::make_shared<AsyncDetail::TaskGroupState<T>>())
{
    if (parent.stop_possible()) {
        std::weak_ptr<AsyncDetail::TaskGroupState<T>> weak = m_state;
        m_parentLink = std::make_unique<std::stop_callback<std::function<void()>>>(
            std::move(parent), std::function<void()>([weak] {
                if (auto state = weak.lock())
                    state->cancelAll();
            }));
    }
}

template <typename T> TaskGroup<T> &TaskGroup<T>::operator=(TaskGroup &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_parentLink = std::move(other.m_parentLink);
        m_state = std::move(other.m_state);
    }
    return *this;
}

template <typename T> TaskGroup<T>::~TaskGroup()
{
    m_parentLink.reset();
    cancel();
}

template <typename T> void TaskGroup<T>::add(Child child)
{
    Q_ASSERT(m_state);
    bool cancelled = false;
    const std::size_t index = m_state->addSlot(cancelled);
    if (cancelled)
        m_state->settleChild(index, Outcome<T>::failure(std::make_exception_ptr(CancelledError())));
    else
        AsyncDetail::runGroupChild<T>(m_state, index, std::move(child));
}

template <typename T> QCoro::Task<typename TaskGroup<T>::Results> TaskGroup<T>::results()
{
    Q_ASSERT(m_state);
    return AsyncDetail::collectResults<T>(m_state);
}

template <typename T> QCoro::Task<std::vector<Outcome<T>>> TaskGroup<T>::resultsSettled()
{
    Q_ASSERT(m_state);
    return AsyncDetail::collectSettled<T>(m_state);
}

template <typename T> void TaskGroup<T>::cancel()
{
    if (m_state)
        m_state->cancelAll();
}

template <typename T> int TaskGroup<T>::size() const
{
    if (!m_state)
        return 0;
    std::lock_guard lock(m_state->mutex);
    return static_cast<int>(m_state->outcomes.size());
}
