// One service's tool executor and the registry the turn dispatches tool calls through.
//
// Registering a service (the integration's own folder holds its executor and its TurnToolService):
//
//     void MyServiceTools::registerInto(ToolDispatcher &dispatcher, TurnToolServices &services)
//     {
//         dispatcher.add(ToolOrder::myService, std::make_unique<MyServiceExecutor>(...));
//         services.services.append(&myServiceCatalog);
//     }
//
// and one line in src/app/ToolRegistrations.cpp calls it. An executor lists its tool names (exact,
// case-sensitive, in the order of its tool enumeration) and answers each call with one
// DispatchedTool; it follows the common frame: the dispatcher has already refused input that is
// not a JSON object, so it shows its label with `scope.showProgress`, sets its marks in the
// result, checks its fields (ToolInput::missing), its per-turn guard (`scope.turnGuards()`), runs
// the operation (a write asks through `scope.reviewCards()`), files what it read in `capture`, and
// returns. A thrown exception becomes an error result with its what() as the text.
#pragma once

#include "conversation/TurnPorts.h"

#include <QtCore/QStringList>

#include <QCoroTask>

class ToolCallScope;

/// @brief The executor of one service's tools. Main thread.
class ToolExecutor {
public:
    ToolExecutor() = default;
    ToolExecutor(const ToolExecutor &) = delete;
    ToolExecutor &operator=(const ToolExecutor &) = delete;
    virtual ~ToolExecutor();

    /// The tools it answers, in enumeration order; fixed for its lifetime.
    [[nodiscard]] virtual QStringList toolNames() const = 0;
    /// Runs one call whose name is one of toolNames() and whose input is a JSON object.
    [[nodiscard]] virtual QCoro::Task<DispatchedTool> execute(ToolCallRequest call, ToolCallScope &scope) = 0;

    /// The enumeration value of `name`: its index in toolNames(), or one past the last when it is
    /// not one of them.
    [[nodiscard]] int toolIndex(const QString &name) const;
};

/// The dispatch order of the services (a lower number is asked first).
namespace ToolOrder {
inline constexpr int google = 1;
inline constexpr int github = 2;
inline constexpr int vault = 3;
inline constexpr int contextSearch = 4;
inline constexpr int documents = 5;
inline constexpr int memory = 6;
inline constexpr int brain = 7;
inline constexpr int slack = 8;
inline constexpr int notion = 9;
inline constexpr int granola = 10;
inline constexpr int linear = 11;
inline constexpr int todos = 12;
inline constexpr int organizer = 13;
} // namespace ToolOrder
