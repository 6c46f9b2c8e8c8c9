#include "models/OpenAIToolStreamAssembler.h"

#include "models/StreamJson.h"

using namespace Qt::StringLiterals;

bool OpenAIToolCallDelta::read(StreamJson::Reader &reader, int depth, OpenAIToolCallDelta &out)
{
    using StreamJson::same;
    out.index.reset();
    out.id.reset();
    out.function.reset();
    return reader.object(depth, [&](QByteArrayView key) {
        if (same(key, "index"))
            return reader.optionalWholeNumber(out.index);
        if (same(key, "id"))
            return reader.optionalString(out.id);
        if (same(key, "function")) {
            return reader.optionalObject(
                depth + 1, out.function, [&reader, depth](QByteArrayView member, Function &function) {
                    if (same(member, "name"))
                        return reader.optionalString(function.name);
                    if (same(member, "arguments"))
                        return reader.optionalString(function.arguments);
                    return reader.skipValue(depth + 2);
                });
        }
        return reader.skipValue(depth + 1);
    });
}

OpenAIToolStreamAssembler::Delta assemblerDelta(const OpenAIToolCallDelta &entry)
{
    OpenAIToolStreamAssembler::Delta delta;
    delta.index = entry.index.value_or(0);
    delta.id = StreamJson::toOptionalString(entry.id);
    if (entry.function) {
        delta.name = StreamJson::toOptionalString(entry.function->name);
        delta.arguments = StreamJson::toOptionalString(entry.function->arguments);
    }
    return delta;
}

QStringList OpenAIToolStreamAssembler::ingest(const QList<Delta> &deltas)
{
    QStringList started;
    for (const Delta &delta : deltas)
        ingest(delta, started);
    return started;
}

OpenAIToolStreamAssembler::Pending &OpenAIToolStreamAssembler::pendingAt(int index)
{
    if (m_last && m_lastIndex == index)
        return *m_last;
    if (m_previous && m_previousIndex == index) {
        std::swap(m_last, m_previous);
        std::swap(m_lastIndex, m_previousIndex);
        return *m_last;
    }
    auto found = m_pending.find(index);
    if (found == m_pending.end()) {
        found = m_pending.insert(index, Pending());
        m_order.append(index);
        m_previous = nullptr;
    } else {
        m_previous = m_last;
        m_previousIndex = m_lastIndex;
    }
    m_lastIndex = index;
    m_last = &*found;
    return *found;
}

void OpenAIToolStreamAssembler::ingest(const Delta &delta, QStringList &started)
{
    Pending &pending = pendingAt(delta.index);
    if (delta.id && !delta.id->isEmpty())
        pending.id = *delta.id;
    if (delta.name && !delta.name->isEmpty()) {
        if (pending.name.isEmpty())
            started.append(*delta.name);
        pending.name = *delta.name;
    }
    if (delta.arguments && !delta.arguments->isEmpty())
        pending.arguments.append(*delta.arguments);
}

void OpenAIToolStreamAssembler::appendArguments(int index, const StreamJson::JsonText &arguments)
{
    arguments.appendTo(pendingAt(index).arguments);
}

QList<ToolCallRequest> OpenAIToolStreamAssembler::finish()
{
    QList<ToolCallRequest> calls;
    calls.reserve(m_order.size());
    for (const int index : std::as_const(m_order)) {
        Pending &entry = m_pending[index];
        if (entry.name.isEmpty())
            continue;
        QString arguments = std::move(entry.arguments).trimmed();
        if (arguments.isEmpty())
            arguments = u"{}"_s;
        QString id = entry.id.isEmpty() ? QString(u"call_"_s % QString::number(index)) : std::move(entry.id);
        calls.append(ToolCallRequest { std::move(id), std::move(entry.name), std::move(arguments) });
    }
    m_pending.clear();
    m_order.clear();
    m_last = nullptr;
    m_previous = nullptr;
    return calls;
}

void OpenAIToolStreamAssembler::flush(QList<AssistantStreamChunk> &out)
{
    QList<ToolCallRequest> calls = finish();
    if (calls.isEmpty())
        return;
    out.reserve(out.size() + calls.size() + 1);
    for (ToolCallRequest &call : calls)
        out.append(AssistantStreamChunk::toolCall(std::move(call)));
    out.append(AssistantStreamChunk::stopReason(u"tool_use"_s));
}
