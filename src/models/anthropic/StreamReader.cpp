#include "models/anthropic/StreamReader.h"

#include "base/json/OrderedJson.h"
#include "models/anthropic/StreamEvent.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace AnthropicClient {

namespace {

void handleDelta(const StreamEvent &event, StreamState &state, QList<AssistantStreamChunk> &out, EventDialect dialect)
{
    if (!event.delta)
        return;
    const StreamEvent::Delta &delta = *event.delta;
    if (!delta.type)
        return;
    const QString &type = *delta.type;
    if (type == u"text_delta") {
        if (delta.text && (dialect == EventDialect::anthropic || !delta.text->isEmpty()))
            out.append(AssistantStreamChunk::text(*delta.text));
    } else if (type == u"citations_delta") {
        if (delta.citation && delta.citation->url) {
            const QString &url = *delta.citation->url;
            if (!state.seenURLs.contains(url)) {
                state.seenURLs.insert(url);
                out.append(AssistantStreamChunk::source(WebSource::make(url, delta.citation->title)));
            }
        }
    } else if (type == u"input_json_delta") {
        if (delta.partial_json)
            state.toolAssembler.appendJSON(event.index, *delta.partial_json);
    }
}

void handleBlockStart(const StreamEvent &event, StreamState &state, QList<AssistantStreamChunk> &out)
{
    if (!event.content_block || !event.content_block->type)
        return;
    const StreamEvent::ContentBlock &block = *event.content_block;
    if (*block.type == u"server_tool_use") {
        if (!state.searchStartedYielded) {
            state.searchStartedYielded = true;
            out.append(AssistantStreamChunk::webSearchStarted());
        }
    } else if (*block.type == u"tool_use" && event.index && block.id && block.name) {
        state.toolAssembler.start(*event.index, *block.id, *block.name);
        out.append(AssistantStreamChunk::toolUseStarted(*block.name));
    }
}

void handleReplayItem(QByteArrayView data, QList<AssistantStreamChunk> &out)
{
    const QJsonDocument document = QJsonDocument::fromJson(data.toByteArray());
    if (!document.isObject())
        return;
    const QJsonValue item = document.object().value(u"item"_s);
    if (!item.isObject() && !item.isArray())
        return;
    out.append(AssistantStreamChunk::replayItem(QString::fromUtf8(OrderedJson::write(item))));
}

} // namespace

bool handleEvent(QByteArrayView data, StreamState &state, QList<AssistantStreamChunk> &out, EventDialect dialect)
{
    if (dialect == EventDialect::anthropic && data == "[DONE]")
        return true;
    const std::optional<StreamEvent> event = StreamEvent::parse(data);
    if (!event)
        return false;
    const QString &type = event->type;
    if (type == u"content_block_delta") {
        handleDelta(*event, state, out, dialect);
    } else if (type == u"content_block_start") {
        handleBlockStart(*event, state, out);
    } else if (type == u"content_block_stop") {
        if (auto finished = state.toolAssembler.finish(event->index)) {
            if (auto *completed = std::get_if<AnthropicToolStreamAssembler::Completed>(&*finished)) {
                out.append(AssistantStreamChunk::toolCall(ToolCallRequest {
                    std::move(completed->id), std::move(completed->name), std::move(completed->inputJSON) }));
            }
        }
    } else if (type == u"message_delta") {
        if (event->delta && event->delta->stop_reason) {
            if (*event->delta->stop_reason == u"pause_turn")
                out.append(AssistantStreamChunk::searchPaused());
            out.append(AssistantStreamChunk::stopReason(*event->delta->stop_reason));
        }
    } else if (dialect == EventDialect::relay && type == u"quorvel_replay_item") {
        handleReplayItem(data, out);
    }
    return true;
}

QByteArrayView trimmedLine(QByteArrayView line)
{
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && (line[begin] == ' ' || line[begin] == '\t'))
        ++begin;
    while (end > begin && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    return line.sliced(begin, end - begin);
}

StreamLineReader::StreamLineReader(EventDialect dialect)
    : m_dialect(dialect)
{
}

void StreamLineReader::readLine(QByteArrayView line, QList<AssistantStreamChunk> &out)
{
    const QByteArrayView trimmed = trimmedLine(line);
    if (trimmed.isEmpty()) {
        flushPending(out);
        return;
    }
    if (!trimmed.startsWith("data:"))
        return;
    const QByteArrayView payload = trimmedLine(trimmed.sliced(5));
    if (!handleEvent(payload, m_state, out, m_dialect))
        m_pending.append(payload.toByteArray());
}

void StreamLineReader::finish(QList<AssistantStreamChunk> &out) { flushPending(out); }

void StreamLineReader::flushPending(QList<AssistantStreamChunk> &out)
{
    if (m_pending.isEmpty())
        return;
    const QByteArray joined = m_pending.size() == 1 ? m_pending.first() : m_pending.join('\n');
    m_pending.clear();
    handleEvent(joined, m_state, out, m_dialect);
}

} // namespace AnthropicClient
