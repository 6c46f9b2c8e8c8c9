#pragma once

#include "base/async/Cancellation.h"
#include "base/async/Completion.h"
#include "base/async/Outcome.h"

#include <QCoroTask>

#include <functional>
#include <memory>
#include <stop_token>
#include <type_traits>
#include <vector>

namespace AsyncDetail {
template <typename T>
struct TaskGroupState;
} // namespace AsyncDetail

/// @brief Children that run concurrently on the calling thread's event loop, with results in the
/// order they were added.
///
/// Each child starts at add() with a token that stops when the group is cancelled, destroyed, or
/// its parent token stops; a cancelled group settles its unfinished children as CancelledError at
/// once. Take the results once, with results() or resultsSettled().
template <typename T>
class TaskGroup {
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

