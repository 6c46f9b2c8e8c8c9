/*
 * Holds the destructors of two tool interfaces and finds a name's place in an executor's list.
 */
#include "conversation/tools/ToolExecutor.h"

#include "conversation/tools/ToolCallScope.h"

ToolExecutor::~ToolExecutor() = default;
ToolCallScope::~ToolCallScope() = default;

int ToolExecutor::toolIndex(const QString &name) const
{
    const QStringList names = toolNames();
    const qsizetype index = names.indexOf(name);
    return int(index < 0 ? names.size() : index);
}
