// The registry of tool executors: a call goes to the executor that claims its name.
#pragma once

#include "conversation/tools/ToolExecutor.h"

#include <QtCore/QHash>

#include <chrono>
#include <memory>
#include <vector>

class Clock;

/// @brief The turn's tool dispatcher: the executors of the connected services, asked in their
/// order. Main thread. Every call gets exactly one result, within `callDeadline` of the call's own
/// time; nothing here throws.
class ToolDispatcher : public TurnToolDispatcher {
public:
    /// How long a call may run, not counting the time a card waits on the user. A call past it
    /// gets `tookTooLongText` as its error result and is left to wind down on its own.
    static constexpr std::chrono::minutes callDeadline { 3 };
    static const QString tookTooLongText;

    /// Deadlines are timed on `clock`; none: the system clock.
    explicit ToolDispatcher(Clock *clock = nullptr);
    ~ToolDispatcher() override;

    /// Registers `executor` under the service's dispatch `order` (ToolOrder). Refused (false,
    /// logged, nothing registered) when it has no names or one of its names is claimed already.
    bool add(int order, std::unique_ptr<ToolExecutor> executor);
    /// The registered names, by order and then enumeration order.
    [[nodiscard]] QStringList toolNames() const;
    /// The executor that claims `name`; none when no service does.
    [[nodiscard]] ToolExecutor *executorFor(const QString &name) const;

    /// "Unknown tool '<name>'." for a name no executor claims; the invalid-input sentence for an
    /// input that is not a JSON object (the executor is not asked); an executor's exception as an
    /// error result with its what() (the turn's own cancellation included); a call past its
    /// deadline as `tookTooLongText`.
    QCoro::Task<DispatchedTool> dispatch(ToolCallRequest call, ToolCallScope &scope) override;

private:
    struct Entry {
        int order = 0;
        std::unique_ptr<ToolExecutor> executor;
    };
    Clock *m_clock;
    std::vector<Entry> m_entries;
    QHash<QString, ToolExecutor *> m_byName;
};
