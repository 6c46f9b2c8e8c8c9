/*
 * Sends each tool call to the executor registered for its name and races it against a deadline.
 * add() fills a name lookup and an ordered list that owns the executors. dispatch() refuses
 * unknown names and unusable input, then starts runCall() and runDeadline() on one shared CallRace
 * and awaits its outcome. The first to settle gives the result, and a finished call also stops the
 * timer.
 */
#include "conversation/tools/ToolDispatcher.h"

#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolInput.h"

#include "base/async/Clock.h"
#include "base/async/Completion.h"

#include <QtCore/QLoggingCategory>

#include <algorithm>
#include <exception>

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcToolDispatch, "tamsorvell.pravel.ToolDispatcher")

DispatchedTool dispatcherErrorResult(const ToolCallRequest &call, const QString &text)
{
    return { { call.id, text, true }, std::nullopt };
}

// How often a call's deadline checks whether a card waits on the user.
constexpr std::chrono::seconds deadlineTick { 1 };

// A call and its deadline, whichever settles `outcome` first.
struct CallRace {
    AsyncDetail::Completion<DispatchedTool> outcome;
    std::stop_source deadline;
};

QCoro::Task<void> runCall(
    std::shared_ptr<CallRace> race, ToolExecutor *executor, ToolCallRequest call, ToolCallScope &scope)
{
    // Kept aside because the call is moved into the executor, while every result below still needs
    // its id.
    const QString id = call.id;
    std::optional<DispatchedTool> done;
    try {
        auto running = executor->execute(std::move(call), scope);
        done = co_await running;
        // Overwrites whatever id the executor set, so the result matches the call it answers.
        done->result.toolUseID = id;
    } catch (const std::exception &error) {
        done = DispatchedTool { { id, QString::fromUtf8(error.what()), true }, std::nullopt };
    } catch (...) {
        done = DispatchedTool { { id, u"The tool failed."_s, true }, std::nullopt };
    }
    // Each path above has filled `done`. If the deadline settled the race first, this late value
    // is not used.
    race->outcome.setValue(std::move(*done));
    // Wakes the deadline from its current sleep, so it ends now instead of waiting out the slice.
    race->deadline.request_stop();
}

QCoro::Task<void> runDeadline(std::shared_ptr<CallRace> race, ToolScopeRef scope, Clock *clock, QString id)
{
    const std::chrono::nanoseconds allowed = ToolDispatcher::callDeadline;
    std::chrono::nanoseconds used { 0 };
    // Only slices that end with no card waiting are added up. With 3 minutes allowed and 1-second
    // slices, a call gets 180 counted slices; a card open for 60 of them moves the end to about
    // 240 seconds.
    while (used < allowed) {
        const std::chrono::nanoseconds slice = std::min<std::chrono::nanoseconds>(deadlineTick, allowed - used);
        try {
            co_await clock->sleep(slice, race->deadline.get_token());
        } catch (...) {
            co_return; // the call ended
        }
        // The scope is asked afresh after each sleep, as its owner may have gone meanwhile.
        // Without an owner no card can be waiting, so the time counts.
        const ToolCallScope *live = scope.get();
        if (!live || !live->isWaitingForUser())
            used += slice;
    }
    if (race->outcome.setValue(DispatchedTool { { id, ToolDispatcher::tookTooLongText, true }, std::nullopt }))
        qCWarning(lcToolDispatch) << "A tool call passed its deadline and was left to wind down";
}

} // namespace

const QString ToolDispatcher::tookTooLongText
    = u"That tool didn't answer in time, so the turn went on without it. If it was making a change, check whether the change went through before trying again."_s;

ToolDispatcher::ToolDispatcher(Clock *clock)
    : m_clock(clock ? clock : &systemClock())
{
}

ToolDispatcher::~ToolDispatcher() = default;

bool ToolDispatcher::add(int order, std::unique_ptr<ToolExecutor> executor)
{
    if (!executor)
        return false;
    const QStringList names = executor->toolNames();
    if (names.isEmpty()) {
        qCWarning(lcToolDispatch) << "An executor without tools was not registered";
        return false;
    }
    // All names are checked before the first is inserted, so a refused executor leaves nothing
    // behind. The indexOf test finds repeats within its own list: in a, b, a the last one has
    // index 2 but is found at 0.
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (m_byName.contains(names.at(i)) || names.indexOf(names.at(i)) != i) {
            qCWarning(lcToolDispatch) << "Tool" << names.at(i) << "is claimed twice; its executor was not registered";
            return false;
        }
    }
    // The lookup holds plain pointers. They stay valid because moving a unique_ptr, here or when
    // the vector grows, does not move the executor itself.
    ToolExecutor *raw = executor.get();
    for (const QString &name : names)
        m_byName.insert(name, raw);
    // upper_bound goes past equal orders, so executors of the same order keep their registration
    // order: with 1, 3, 3 present, another 3 goes last and a 2 goes second.
    const auto place = std::upper_bound(m_entries.begin(), m_entries.end(), order,
        [](int value, const Entry &entry) { return value < entry.order; });
    m_entries.insert(place, Entry { order, std::move(executor) });
    return true;
}

QStringList ToolDispatcher::toolNames() const
{
    QStringList names;
    for (const Entry &entry : m_entries)
        names.append(entry.executor->toolNames());
    return names;
}

ToolExecutor *ToolDispatcher::executorFor(const QString &name) const
{
    // Names are unique across executors, so the first claimant in order is the only one.
    return m_byName.value(name, nullptr);
}

QCoro::Task<DispatchedTool> ToolDispatcher::dispatch(ToolCallRequest call, ToolCallScope &scope)
{
    ToolExecutor *executor = executorFor(call.name);
    if (!executor)
        co_return unknownTool(call);
    // Only the check counts here; the executor is still handed the original text.
    if (!ToolInput::parse(call.inputJSON))
        co_return dispatcherErrorResult(call, ToolInput::invalidInputText);
    const QString id = call.id;
    auto race = std::make_shared<CallRace>();
    // Both run on their own; the one that settles the race first gives the result, and the call
    // the deadline passed is left to end unheard (it holds no reference to this frame).
    (void)runCall(race, executor, std::move(call), scope);
    // A QCoro task runs at once up to its first suspension, so a call that never suspended has
    // already settled and needs no timer.
    if (!race->outcome.isDone())
        (void)runDeadline(race, ToolScopeRef(scope), m_clock, id);
    auto settled = race->outcome.wait();
    co_return co_await settled;
}
