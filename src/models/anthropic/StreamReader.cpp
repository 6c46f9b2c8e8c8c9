/*
 * Turns the lines of an event stream into reply chunks. StreamLineReader sorts each line and
 * passes data payloads to handleEvent, which parses them into the shared state.event and acts on
 * the event type. StreamState links the events of one reply: tool input gathers in the assembler
 * between block start and stop, and unreadable calls are held until a stop reason arrives. The
 * owner must call finish after the last line, since a waiting payload or a held call may still be
 * left.
 */
#include "models/anthropic/StreamReader.h"

#include "base/json/OrderedJson.h"
#include "models/StreamJson.h"
#include "models/anthropic/StreamEvent.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace AnthropicClient {

namespace {

void handleDelta(const StreamEvent &event, StreamState &state, QList<AssistantStreamChunk> &out, EventDialect dialect)
{
    if (!event.delta || !event.delta->type)
        return;
    const StreamEvent::Delta &delta = *event.delta;
    const StreamJson::JsonText &type = *delta.type;
    if (type.is("text_delta")) {
        if (delta.text && (dialect == EventDialect::anthropic || !delta.text->isEmpty()))
            out.append(AssistantStreamChunk::text(delta.text->toString()));
    } else if (type.is("citations_delta")) {
        if (delta.citation && delta.citation->url) {
            QString url = delta.citation->url->toString();
            // A page cited twice yields one source chunk, with the title of its first citation.
            if (!state.seenURLs.contains(url)) {
                // The URL has to be recorded before it is moved into the chunk below.
                state.seenURLs.insert(url);
                std::optional<QString> title;
                if (delta.citation->title)
                    title = delta.citation->title->toString();
                out.append(AssistantStreamChunk::source(WebSource::make(std::move(url), std::move(title))));
            }
        }
    } else if (type.is("input_json_delta")) {
        if (delta.partial_json) {
            delta.partial_json->decodeInto(state.decodeBuffer);
            state.toolAssembler.appendJSON(event.index, state.decodeBuffer);
        }
    }
}

void handleBlockStart(const StreamEvent &event, StreamState &state, QList<AssistantStreamChunk> &out)
{
    if (!event.content_block || !event.content_block->type)
        return;
    const StreamEvent::ContentBlock &block = *event.content_block;
    if (block.type->is("server_tool_use")) {
        // Several server searches in one reply are announced by a single chunk.
        if (!state.searchStartedYielded) {
            state.searchStartedYielded = true;
            out.append(AssistantStreamChunk::webSearchStarted());
        }
    } else if (block.type->is("tool_use") && event.index && block.id && block.name) {
        const QString name = block.name->toString();
        // The call is registered under its block index, the same index that the later input pieces
        // and the block stop pass to the assembler.
        state.toolAssembler.start(*event.index, block.id->toString(), name);
        out.append(AssistantStreamChunk::toolUseStarted(name));
    }
}

// Parses the data a second time as a full JSON tree, because StreamEvent does not keep the item. A
// missing item comes back as an undefined value, which is neither object nor array, and yields
// nothing.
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

void releaseHeldCalls(StreamState &state, QList<AssistantStreamChunk> &out)
{
    for (ToolCallRequest &call : state.heldCalls)
        out.append(AssistantStreamChunk::toolCall(std::move(call)));
    // Clearing makes a repeated call harmless, which matters because the length-limit path
    // releases twice and finish releases again.
    state.heldCalls.clear();
}

// The result tells whether the data could be read, not whether it yielded something: an event of
// an unhandled type also gives true, so it is not kept for joining.
bool handleEvent(QByteArrayView data, StreamState &state, QList<AssistantStreamChunk> &out, EventDialect dialect)
{
    // The marker is not JSON, so it has to be recognised before the parser rejects it.
    if (dialect == EventDialect::anthropic && StreamJson::isDoneMarker(data)) {
        state.sawMessageStop = true;
        return true;
    }
    if (!StreamEvent::parse(data, state.event))
        return false;
    const StreamEvent *event = &state.event;
    const StreamJson::JsonText &type = event->type;
    if (type.is("content_block_delta")) {
        handleDelta(*event, state, out, dialect);
    } else if (type.is("content_block_start")) {
        handleBlockStart(*event, state, out);
    } else if (type.is("content_block_stop")) {
        if (auto finished = state.toolAssembler.finish(event->index)) {
            if (auto *completed = std::get_if<AnthropicToolStreamAssembler::Completed>(&*finished)) {
                // An input of {"a":1} goes out at once, while a broken {"a": is held until the
                // stop reason.
                ToolCallRequest call { std::move(completed->id), std::move(completed->name),
                    std::move(completed->inputJSON) };
                // An input that is no whole JSON object may have been cut by the length limit, which the
                // stop reason tells: the call waits for it.
                if (QJsonDocument::fromJson(call.inputJSON.toUtf8()).isObject())
                    out.append(AssistantStreamChunk::toolCall(std::move(call)));
                else
                    state.heldCalls.append(std::move(call));
            }
        }
    } else if (type.is("message_delta")) {
        if (event->delta && event->delta->stop_reason) {
            if (event->delta->stop_reason->is("max_tokens")) {
                // The limit ended the reply: inside a tool call's input (its block still open, or ended
                // with an input that does not read), that call is cut and not made; else the answer
                // says it was cut.
                std::optional<QString> cut;
                // An open block is looked at first because it began after the ended ones. With A
                // held and B still open, B is reported as cut and A is released; with A and B both
                // held, takeLast removes B and A is released.
                if (!state.toolAssembler.pending().isEmpty())
                    cut = state.toolAssembler.pending().last().name;
                else if (!state.heldCalls.isEmpty())
                    cut = state.heldCalls.takeLast().name;
                releaseHeldCalls(state, out);
                out.append(cut ? AssistantStreamChunk::toolCallCut(*cut)
                               : AssistantStreamChunk::text(AssistantStreamChunk::lengthLimitNotice));
            }
            // After the length limit this finds the list empty. For other stop reasons it puts the
            // held calls ahead of the stop reason chunk.
            releaseHeldCalls(state, out);
            if (event->delta->stop_reason->is("pause_turn"))
                out.append(AssistantStreamChunk::searchPaused());
            out.append(AssistantStreamChunk::stopReason(event->delta->stop_reason->toString()));
        }
    } else if (type.is("message_stop")) {
        state.sawMessageStop = true;
    } else if (dialect == EventDialect::relay && type.is("quorvel_replay_item")) {
        handleReplayItem(data, out);
    } else if (type.is("error") && !state.errorEvent) {
        // The data is a view into the caller's buffer, so it is copied to outlast this call.
        state.errorEvent = data.toByteArray();
    }
    return true;
}

QByteArrayView trimmedLine(QByteArrayView line)
{
    return StreamJson::trimmedLine(line);
}

StreamLineReader::StreamLineReader(EventDialect dialect)
    : m_dialect(dialect)
{
}

void StreamLineReader::readLine(QByteArrayView line, QList<AssistantStreamChunk> &out)
{
    QByteArrayView payload;
    switch (StreamJson::readEventLine(line, payload)) {
    case StreamJson::EventLine::blank:
        flushPending(out);
        return;
    case StreamJson::EventLine::data:
        // A false result most likely means one JSON text spread over several data lines, so the
        // piece is kept for the blank line.
        if (!handleEvent(payload, m_state, out, m_dialect))
            m_pending.append(payload);
        return;
    case StreamJson::EventLine::other:
        return;
    }
}

// Waiting data goes first, because it may hold a block stop that adds one more held call.
void StreamLineReader::finish(QList<AssistantStreamChunk> &out)
{
    flushPending(out);
    releaseHeldCalls(m_state, out);
}

void StreamLineReader::flushPending(QList<AssistantStreamChunk> &out)
{
    if (m_pending.isEmpty())
        return;
    // The joined bytes need a local owner while handleEvent runs, since the parsed texts point
    // into them.
    const QByteArray joined = m_pending.take();
    // The result is dropped on purpose of the framing: the event is over here, so data that still
    // does not read cannot be completed by later lines.
    handleEvent(joined, m_state, out, m_dialect);
}

} // namespace AnthropicClient
