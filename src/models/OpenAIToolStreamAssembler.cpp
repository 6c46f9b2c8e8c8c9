#include "models/OpenAIToolStreamAssembler.h"

#include "base/json/JsonCoding.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

/// A present string member, or none when absent; false when present with another type.
bool readString(const QJsonObject &object, const QString &key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

} // namespace

std::optional<OpenAIToolCallDelta> OpenAIToolCallDelta::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    OpenAIToolCallDelta delta;
    const QJsonValue index = object.value(u"index"_s);
    if (!isAbsent(index)) {
        const double number = index.toDouble(std::nan(""));
        if (!index.isDouble() || number != std::trunc(number))
            return std::nullopt;
        delta.index = JsonCoding::clampedInteger<int>(number);
    }
    if (!readString(object, u"id"_s, delta.id))
        return std::nullopt;
    const QJsonValue function = object.value(u"function"_s);
    if (!isAbsent(function)) {
        if (!function.isObject())
            return std::nullopt;
        Function parts;
        if (!readString(function.toObject(), u"name"_s, parts.name)
            || !readString(function.toObject(), u"arguments"_s, parts.arguments))
            return std::nullopt;
        delta.function = std::move(parts);
    }
    return delta;
}

OpenAIToolStreamAssembler::Delta assemblerDelta(const OpenAIToolCallDelta &entry)
{
    OpenAIToolStreamAssembler::Delta delta;
    delta.index = entry.index.value_or(0);
    delta.id = entry.id;
    if (entry.function) {
        delta.name = entry.function->name;
        delta.arguments = entry.function->arguments;
    }
    return delta;
}

QStringList OpenAIToolStreamAssembler::ingest(const QList<Delta> &deltas)
{
    QStringList started;
    for (const Delta &delta : deltas) {
        auto entry = m_pending.find(delta.index);
        if (entry == m_pending.end()) {
            entry = m_pending.insert(delta.index, Pending());
            m_order.append(delta.index);
        }
        if (delta.id && !delta.id->isEmpty())
            entry->id = *delta.id;
        if (delta.name && !delta.name->isEmpty()) {
            if (entry->name.isEmpty())
                started.append(*delta.name);
            entry->name = *delta.name;
        }
        if (delta.arguments && !delta.arguments->isEmpty())
            entry->arguments.append(*delta.arguments);
    }
    return started;
}

QList<ToolCallRequest> OpenAIToolStreamAssembler::finish()
{
    QList<ToolCallRequest> calls;
    for (const int index : std::as_const(m_order)) {
        const Pending &entry = m_pending[index];
        if (entry.name.isEmpty())
            continue;
        QString arguments = entry.arguments.trimmed();
        if (arguments.isEmpty())
            arguments = u"{}"_s;
        const QString id = entry.id.isEmpty() ? QString(u"call_"_s % QString::number(index)) : entry.id;
        calls.append(ToolCallRequest { id, entry.name, std::move(arguments) });
    }
    m_pending.clear();
    m_order.clear();
    return calls;
}

void OpenAIToolStreamAssembler::flush(QList<AssistantStreamChunk> &out)
{
    const QList<ToolCallRequest> calls = finish();
    if (calls.isEmpty())
        return;
    for (const ToolCallRequest &call : calls)
        out.append(AssistantStreamChunk::toolCall(call));
    out.append(AssistantStreamChunk::stopReason(u"tool_use"_s));
}
