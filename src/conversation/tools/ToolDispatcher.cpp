#include "conversation/tools/ToolDispatcher.h"

#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolInput.h"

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

} // namespace

ToolDispatcher::ToolDispatcher() = default;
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
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (m_byName.contains(names.at(i)) || names.indexOf(names.at(i)) != i) {
            qCWarning(lcToolDispatch) << "Tool" << names.at(i) << "is claimed twice; its executor was not registered";
            return false;
        }
    }
    ToolExecutor *raw = executor.get();
    for (const QString &name : names)
        m_byName.insert(name, raw);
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
    if (!ToolInput::parse(call.inputJSON))
        co_return dispatcherErrorResult(call, ToolInput::invalidInputText);
    const QString id = call.id;
    try {
        auto running = executor->execute(std::move(call), scope);
        DispatchedTool done = co_await running;
        done.result.toolUseID = id;
        co_return done;
    } catch (const std::exception &error) {
        co_return DispatchedTool { { id, QString::fromUtf8(error.what()), true }, std::nullopt };
    } catch (...) {
        co_return DispatchedTool { { id, u"The tool failed."_s, true }, std::nullopt };
    }
}
