// Acting on the two OpenAI stream forms: chat-completions chunks and Responses events, each read by
// OpenAIStreamEvent.
#include "models/OpenAIClient.h"

#include "account/PrivacyRedactor.h"
#include "base/json/OrderedJson.h"
#include "models/openai/OpenAIStreamEvent.h"

#include <QtCore/QJsonDocument>

using namespace Qt::StringLiterals;

namespace OpenAIClient {

namespace {

using StreamJson::JsonText;
using StreamJson::toOptionalString;

// Reads only the error nested in the event's "response". When it gives nothing,
// handleResponsesEvent puts a fixed sentence in its place.
std::optional<QString> responseErrorMessage(const ResponsesStreamEvent &event)
{
    if (event.response && event.response->error)
        return toOptionalString(event.response->error->message);
    return std::nullopt;
}

/// The item of a finished reasoning output, written for replay exactly as it came. Rare, so it is
/// read again as a whole JSON tree.
void appendReplayItem(QByteArrayView text, QList<AssistantStreamChunk> &out)
{
    const QJsonDocument document = QJsonDocument::fromJson(text.toByteArray());
    // Text that does not parse gives a null document, which is not an object either, so this one
    // check covers both cases.
    if (!document.isObject())
        return;
    const QJsonObject object = document.object();
    if (!object.contains(QLatin1String("item")))
        return;
    out.append(
        AssistantStreamChunk::replayItem(QString::fromUtf8(OrderedJson::write(object.value(QLatin1String("item"))))));
}

// The item must be present, as `*event.item` is read without a check; handleResponsesEvent tests
// it before calling. A reasoning item goes to `out` for replay, a function call to the assembler,
// and other types are ignored.
void handleItemDone(const ResponsesStreamEvent &event, QByteArrayView text, QList<AssistantStreamChunk> &out,
    ResponsesStreamState &state, OpenAIToolStreamAssembler &assembler)
{
    const ResponsesStreamEvent::Item &item = *event.item;
    if (!item.type)
        return;
    if (item.type->is("reasoning")) {
        if (state.capturesReasoning)
            appendReplayItem(text, out);
    } else if (item.type->is("function_call")) {
        // Arguments streamed as deltas are already in the assembler, so the full text is taken
        // only for an index that had none; otherwise they would be handed over twice. After deltas
        // `{"a":` and `1}` for index 2, the finished item's `{"a":1}` is dropped; without those
        // deltas it is ingested whole.
        if (!event.output_index || state.streamedArguments.contains(*event.output_index) || !item.arguments
            || item.arguments->isEmpty())
            return;
        assembler.ingest({ { *event.output_index, toOptionalString(item.call_id), toOptionalString(item.name),
            item.arguments->toString() } });
    }
}

// An incomplete response ends in one of two ways: a notice after the text already given, or a
// throw that fails the stream.
void handleIncomplete(const ResponsesStreamEvent &event, QList<AssistantStreamChunk> &out, ResponsesStreamState &state)
{
    std::optional<QString> reason;
    if (event.response && event.response->incomplete_details)
        reason = toOptionalString(event.response->incomplete_details->reason);
    // An absent reason compares unequal and so reaches the throw. With "max_output_tokens" after
    // some text, the reader keeps that text and gets the notice; with the same reason and no text,
    // there is nothing to keep and the error says so.
    if (reason == u"max_output_tokens" && state.yieldedText) {
        out.append(AssistantStreamChunk::text(AssistantStreamChunk::lengthLimitNotice));
        return;
    }
    throw OpenAIError::streamFailed(incompleteMessage(reason));
}

void handleAnnotation(const ResponsesStreamEvent &event, QList<AssistantStreamChunk> &out, ResponsesStreamState &state)
{
    // The type and the URL are required, while a missing title is passed on as absent.
    if (!event.annotation || !event.annotation->type || !event.annotation->type->is("url_citation")
        || !event.annotation->url)
        return;
    QString url = event.annotation->url->toString();
    if (state.seenURLs.contains(url))
        return;
    // The URL is recorded before the append below, which moves it away; after that `url` no longer
    // holds it. A page cited three times thus yields one source.
    state.seenURLs.insert(url);
    out.append(
        AssistantStreamChunk::source(WebSource::make(std::move(url), toOptionalString(event.annotation->title))));
}

} // namespace

namespace {

/// Whether a fragment carries only more arguments for a call already announced, as most do.
bool onlyArguments(const OpenAIToolCallDelta &call)
{
    // An id or a name, even beside arguments, sends the fragment through `ingest` instead. A null
    // id counts as absent and does not.
    return !call.id && call.function && !call.function->name && call.function->arguments;
}

/// Feeds one tool-call fragment to the assembler; the name it made known goes to `started`.
void feedToolCall(const OpenAIToolCallDelta &call, OpenAIToolStreamAssembler &assembler, QStringList &started)
{
    // Arguments alone name no call, so `started` stays as it was on this path. A fragment without
    // an index goes to call 0.
    if (onlyArguments(call))
        assembler.appendArguments(call.index.value_or(0), *call.function->arguments);
    else
        assembler.ingest(assemblerDelta(call), started);
}

void appendStarted(const QStringList &started, QList<AssistantStreamChunk> &out)
{
    for (const QString &name : started)
        out.append(AssistantStreamChunk::toolUseStarted(name));
}

/// Acts on a chunk read; whether it yielded anything.
bool actOnChatChunk(const ChatChunk &chunk, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler)
{
    // Turns true once a choice adds to `out` or feeds the assembler. A chunk with nothing but a
    // finish reason of "stop", or with an empty content, leaves it false.
    bool consumed = false;
    for (const ChatChunk::Choice &choice : std::as_const(chunk.choices)) {
        if (choice.content && !choice.content->isEmpty()) {
            out.append(AssistantStreamChunk::text(choice.content->toString()));
            consumed = true;
        }
        // A refusal is the answer the user gets.
        if (choice.refusal && !choice.refusal->isEmpty()) {
            out.append(AssistantStreamChunk::text(choice.refusal->toString()));
            consumed = true;
        }
        if (!choice.toolCalls.isEmpty()) {
            // The names are gathered over the choice's fragments first, so its start notices
            // follow each other in `out` once the assembler has taken them all.
            QStringList started;
            for (const OpenAIToolCallDelta &call : choice.toolCalls)
                feedToolCall(call, assembler, started);
            appendStarted(started, out);
            consumed = true;
        }
        // This comes after the fragments are fed, so a call whose last piece shares the chunk with
        // the finish reason is among those `finish` returns.
        if (choice.finishReason && choice.finishReason->is("length")) {
            // Calls still arriving were cut with the reply: none is made. Else the answer says it was cut.
            const QList<ToolCallRequest> cut = assembler.finish();
            for (const ToolCallRequest &call : cut)
                out.append(AssistantStreamChunk::toolCallCut(call.name));
            // Cut calls and the length notice exclude each other: two calls pending give two
            // toolCallCut pieces and no notice, none pending gives the notice alone.
            if (cut.isEmpty())
                out.append(AssistantStreamChunk::text(AssistantStreamChunk::lengthLimitNotice));
            consumed = true;
        }
    }
    return consumed;
}

/// Acts on the one delta of a framed chunk as actOnChatChunk acts on that chunk.
bool actOnFramedDelta(
    ChatChunk::FramedDelta &delta, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler)
{
    switch (delta.kind) {
    case ChatChunk::FramedDelta::Kind::text:
        // Empty text counts as nothing yielded, the same answer actOnChatChunk gives for it.
        if (delta.text.isEmpty())
            return false;
        // The text was decoded into this delta, which the caller drops afterwards, so it is moved
        // into the new piece instead of copied. `delta.text` must not be read after this.
        out.emplaceBack(std::in_place_type<AssistantStreamChunk::Text>, std::move(delta.text));
        return true;
    case ChatChunk::FramedDelta::Kind::toolCall: {
        const OpenAIToolCallDelta &call = delta.toolCall;
        if (onlyArguments(call)) {
            assembler.appendArguments(call.index.value_or(0), *call.function->arguments);
            return true;
        }
        QStringList started;
        assembler.ingest(assemblerDelta(call), started);
        appendStarted(started, out);
        return true;
    }
    case ChatChunk::FramedDelta::Kind::nothing:
        break;
    }
    return false;
}

} // namespace

// Returns true for the done marker and for a chunk that yielded something; false for one that does
// not read, has no choices or holds nothing to act on. The caller cannot tell these last three
// apart.
bool handleChatChunk(QByteArrayView text, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler)
{
    if (StreamJson::isDoneMarker(text))
        return true;
    ChatChunk chunk;
    if (!ChatChunk::parse(text, chunk) || chunk.choices.isEmpty())
        return false;
    return actOnChatChunk(chunk, out, assembler);
}

// The same with a memory of frames, which must be the one object for all chunks of a stream. The
// first text chunk takes the full `parse`, which keeps the bytes around its delta; a second one
// with the same bytes there is then read by `parseFramed` alone.
bool handleChatChunk(QByteArrayView text, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler,
    ChatChunkFrames &frames)
{
    if (StreamJson::isDoneMarker(text))
        return true;
    // Most chunks are one more piece of text or of a call's arguments framed like one before.
    ChatChunk::FramedDelta delta;
    // Once the frame matches, the result is final, even a false one for an empty delta. Without a
    // match nothing was decided, so the whole chunk is read below.
    if (ChatChunk::parseFramed(text, frames, delta))
        return actOnFramedDelta(delta, out, assembler);
    ChatChunk chunk;
    if (!ChatChunk::parse(text, chunk, frames) || chunk.choices.isEmpty())
        return false;
    return actOnChatChunk(chunk, out, assembler);
}

// An absent reason equals neither text and gets the last sentence. The length sentence may say
// "before producing any text" because handleIncomplete asks for it with that reason only when no
// text was yielded.
QString incompleteMessage(const std::optional<QString> &reason)
{
    if (reason == u"content_filter")
        return u"The response was stopped by OpenAI's content filter."_s;
    if (reason == u"max_output_tokens")
        return u"The response hit the length limit before producing any text."_s;
    return u"The model stopped before finishing this response."_s;
}

// Acts on one event, with `state` and `assembler` carried from event to event of the same stream.
// Failures reported by the service are thrown as OpenAIError; a false result means that the text
// did not read as an event.
bool handleResponsesEvent(QByteArrayView text, QList<AssistantStreamChunk> &out, ResponsesStreamState &state,
    OpenAIToolStreamAssembler &assembler)
{
    if (StreamJson::isDoneMarker(text)) {
        state.ended = true;
        return true;
    }
    // Most events are one more piece of text.
    QString piece;
    // The shortcut must keep the same books as the general text branch below: handleIncomplete
    // relies on `yieldedText` to choose between a notice and an error. An empty piece is used up
    // without setting it.
    if (ResponsesStreamEvent::parseTextDelta(text, piece)) {
        if (!piece.isEmpty()) {
            state.yieldedText = true;
            out.emplaceBack(std::in_place_type<AssistantStreamChunk::Text>, std::move(piece));
        }
        return true;
    }
    ResponsesStreamEvent event;
    if (!ResponsesStreamEvent::parse(text, event))
        return false;
    const JsonText &type = event.type;

    // Takes the text deltas the shortcut declined, such as one whose delta is not the last member.
    if (type.is("response.output_text.delta")) {
        if (event.delta && !event.delta->isEmpty()) {
            state.yieldedText = true;
            out.append(AssistantStreamChunk::text(event.delta->toString()));
        }
    } else if (type.is("response.function_call_arguments.delta")) {
        if (event.output_index && event.delta && !event.delta->isEmpty()) {
            // Spares a set insertion for each further piece of the same call. Indexes 1, 1, 2, 1
            // insert 1, skip, insert 2, then insert 1 again without effect. handleItemDone needs
            // the set to know which calls were streamed.
            if (state.lastStreamedArguments != *event.output_index) {
                state.streamedArguments.insert(*event.output_index);
                state.lastStreamedArguments = *event.output_index;
            }
            assembler.appendArguments(*event.output_index, *event.delta);
        }
    } else if (type.is("response.web_search_call.in_progress") || type.is("response.web_search_call.searching")) {
        // Both search events lead here, and the flag lets one notice through per stream state,
        // however many searches run.
        if (!state.searchStartedYielded) {
            state.searchStartedYielded = true;
            out.append(AssistantStreamChunk::webSearchStarted());
        }
    } else if (type.is("response.output_text.annotation.added")) {
        handleAnnotation(event, out, state);
    } else if (type.is("response.output_item.added")) {
        if (event.item && event.item->type && event.item->type->is("function_call") && event.output_index) {
            // Announces the call with its id and name. The arguments are left absent, as they
            // follow in deltas or with the finished item.
            const QStringList started = assembler.ingest({ { *event.output_index, toOptionalString(event.item->call_id),
                toOptionalString(event.item->name), std::nullopt } });
            for (const QString &name : started)
                out.append(AssistantStreamChunk::toolUseStarted(name));
        }
    } else if (type.is("response.output_item.done")) {
        if (event.item)
            handleItemDone(event, text, out, state, assembler);
    } else if (type.is("error")) {
        // The event's own message wins over one nested in its response. Whichever is used passes
        // through the redactor before it goes into the error.
        const std::optional<QString> message
            = event.message ? toOptionalString(event.message) : responseErrorMessage(event);
        throw OpenAIError::streamFailed(message ? PrivacyRedactor::redact(*message) : u"The response stream failed."_s);
    } else if (type.is("response.failed")) {
        const std::optional<QString> message = responseErrorMessage(event);
        throw OpenAIError::streamFailed(
            message ? PrivacyRedactor::redact(*message) : u"The model stopped before finishing this response."_s);
    } else if (type.is("response.incomplete")) {
        // When this throws, `ended` is not set; it is set only if the answer was closed with the
        // notice.
        handleIncomplete(event, out, state);
        state.ended = true;
    } else if (type.is("response.completed")) {
        state.ended = true;
    }
    // Event types without a branch above, and events lacking the parts their branch needs, count
    // as handled too.
    return true;
}

} // namespace OpenAIClient
