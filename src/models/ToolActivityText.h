// Texts shown while a model's tool calls run, and the split of calls into reads and the rest.
#pragma once

#include "models/AssistantStreamChunk.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>

/// Names joined into one English phrase: "A", "A and B", "A, B and C" (no comma before "and").
[[nodiscard]] QString joinedList(const QStringList &items);

/// The read label of the source a tool reads ("Mail", "Calendar", "Slack", ... "memory"), or
/// none for a tool that reads no source.
[[nodiscard]] std::optional<QString> sourceLabel(const QString &toolName);

/// The progress line while the tool calls of one response run ("Checking Slack and Linear…"); none
/// for fewer than two calls.
[[nodiscard]] std::optional<QString> activityText(const QStringList &toolNames);

/// A tool call with its position in the response.
using PositionedToolCall = std::pair<int, ToolCallRequest>;

/// @brief The calls of one response, split into known read-only calls and every other call, each in
/// response order.
struct ToolCallSplit {
    QList<PositionedToolCall> readOnly;
    QList<PositionedToolCall> others;
};
[[nodiscard]] ToolCallSplit splitReadOnlyToolCalls(const QList<ToolCallRequest> &calls);
