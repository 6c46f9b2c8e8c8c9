// Reading the two OpenAI stream forms: the server-sent-event framing, chat-completions chunks and
// Responses events.
#include "models/OpenAIClient.h"

#include "account/PrivacyRedactor.h"
#include "base/json/JsonCoding.h"
#include "base/json/OrderedJson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <cmath>

using namespace Qt::StringLiterals;

namespace OpenAIClient {

namespace {

// Strict member readers: absent and null give nothing; a present member of another type fails.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

bool readString(const QJsonObject &object, QLatin1String key, std::optional<QString> &out)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

bool readInt(const QJsonObject &object, QLatin1String key, std::optional<int> &out)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return true;
    const double number = value.toDouble(std::nan(""));
    if (!value.isDouble() || number != std::trunc(number))
        return false;
    out = JsonCoding::clampedInteger<int>(number);
    return true;
}

/// Reads an optional object member with `read`; fails when present and not an object or unreadable.
template <typename T, typename Read>
bool readObject(const QJsonObject &object, QLatin1String key, std::optional<T> &out, Read read)
{
    const QJsonValue value = object.value(key);
    if (isAbsent(value))
        return true;
    if (!value.isObject())
        return false;
    T decoded;
    if (!read(value.toObject(), decoded))
        return false;
    out = std::move(decoded);
    return true;
}

std::optional<QJsonObject> parsedObject(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// ---- chat completions

struct ChatChoice {
    std::optional<QString> content;
    QList<OpenAIToolCallDelta> toolCalls;
};

std::optional<QList<ChatChoice>> decodeChatChunk(const QJsonObject &chunk)
{
    const QJsonValue choices = chunk.value(QLatin1String("choices"));
    if (!choices.isArray())
        return std::nullopt;
    QList<ChatChoice> decoded;
    for (const QJsonValue &value : choices.toArray()) {
        if (!value.isObject())
            return std::nullopt;
        const QJsonValue delta = value.toObject().value(QLatin1String("delta"));
        if (!delta.isObject())
            return std::nullopt;
        const QJsonObject fields = delta.toObject();
        ChatChoice choice;
        if (!readString(fields, QLatin1String("content"), choice.content))
            return std::nullopt;
        const QJsonValue calls = fields.value(QLatin1String("tool_calls"));
        if (!isAbsent(calls)) {
            if (!calls.isArray())
                return std::nullopt;
            for (const QJsonValue &entry : calls.toArray()) {
                std::optional<OpenAIToolCallDelta> call = OpenAIToolCallDelta::fromJson(entry);
                if (!call)
                    return std::nullopt;
                choice.toolCalls.append(std::move(*call));
            }
        }
        decoded.append(std::move(choice));
    }
    return decoded;
}

// ---- Responses

struct ResponsesStreamEvent {
    struct Annotation {
        std::optional<QString> type, url, title;
    };
    struct Item {
        std::optional<QString> type, call_id, name, arguments;
    };
    struct ErrorBody {
        std::optional<QString> code, message;
    };
    struct IncompleteDetails {
        std::optional<QString> reason;
    };
    struct ResponseBody {
        std::optional<ErrorBody> error;
        std::optional<IncompleteDetails> incomplete_details;
    };

    QString type;
    std::optional<QString> delta;
    std::optional<Annotation> annotation;
    std::optional<int> output_index;
    std::optional<Item> item;
    std::optional<QString> message;
    std::optional<ResponseBody> response;
};

std::optional<ResponsesStreamEvent> decodeResponsesEvent(const QJsonObject &object)
{
    const QJsonValue type = object.value(QLatin1String("type"));
    if (!type.isString())
        return std::nullopt;
    ResponsesStreamEvent event;
    event.type = type.toString();
    const auto annotation = [](const QJsonObject &o, ResponsesStreamEvent::Annotation &out) {
        return readString(o, QLatin1String("type"), out.type) && readString(o, QLatin1String("url"), out.url)
            && readString(o, QLatin1String("title"), out.title);
    };
    const auto item = [](const QJsonObject &o, ResponsesStreamEvent::Item &out) {
        return readString(o, QLatin1String("type"), out.type) && readString(o, QLatin1String("call_id"), out.call_id)
            && readString(o, QLatin1String("name"), out.name)
            && readString(o, QLatin1String("arguments"), out.arguments);
    };
    const auto response = [](const QJsonObject &o, ResponsesStreamEvent::ResponseBody &out) {
        const auto error = [](const QJsonObject &e, ResponsesStreamEvent::ErrorBody &body) {
            return readString(e, QLatin1String("code"), body.code)
                && readString(e, QLatin1String("message"), body.message);
        };
        const auto details = [](const QJsonObject &d, ResponsesStreamEvent::IncompleteDetails &body) {
            return readString(d, QLatin1String("reason"), body.reason);
        };
        return readObject(o, QLatin1String("error"), out.error, error)
            && readObject(o, QLatin1String("incomplete_details"), out.incomplete_details, details);
    };
    if (!readString(object, QLatin1String("delta"), event.delta)
        || !readObject(object, QLatin1String("annotation"), event.annotation, annotation)
        || !readInt(object, QLatin1String("output_index"), event.output_index)
        || !readObject(object, QLatin1String("item"), event.item, item)
        || !readString(object, QLatin1String("message"), event.message)
        || !readObject(object, QLatin1String("response"), event.response, response))
        return std::nullopt;
    return event;
}

std::optional<QString> responseErrorMessage(const ResponsesStreamEvent &event)
{
    if (event.response && event.response->error)
        return event.response->error->message;
    return std::nullopt;
}

void handleItemDone(const ResponsesStreamEvent &event, const QJsonObject &object, QList<AssistantStreamChunk> &out,
    ResponsesStreamState &state, OpenAIToolStreamAssembler &assembler)
{
    const ResponsesStreamEvent::Item &item = *event.item;
    if (item.type == u"reasoning") {
        if (!state.capturesReasoning || !object.contains(QLatin1String("item")))
            return;
        out.append(AssistantStreamChunk::replayItem(
            QString::fromUtf8(OrderedJson::write(object.value(QLatin1String("item"))))));
    } else if (item.type == u"function_call") {
        if (!event.output_index || state.streamedArguments.contains(*event.output_index) || !item.arguments
            || item.arguments->isEmpty())
            return;
        assembler.ingest({ { *event.output_index, item.call_id, item.name, item.arguments } });
    }
}

void handleIncomplete(const ResponsesStreamEvent &event, QList<AssistantStreamChunk> &out, ResponsesStreamState &state)
{
    std::optional<QString> reason;
    if (event.response && event.response->incomplete_details)
        reason = event.response->incomplete_details->reason;
    if (reason == u"max_output_tokens" && state.yieldedText) {
        out.append(AssistantStreamChunk::text(u"\n\n_Response cut off at the length limit._"_s));
        return;
    }
    throw OpenAIError::streamFailed(incompleteMessage(reason));
}

} // namespace

QByteArrayView ServerSentLines::trimmedLine(QByteArrayView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && (line[start] == ' ' || line[start] == '\t'))
        ++start;
    while (end > start && (line[end - 1] == ' ' || line[end - 1] == '\t'))
        --end;
    return line.sliced(start, end - start);
}

QByteArray joinedPayloads(const QList<QByteArray> &payloads)
{
    if (payloads.size() == 1)
        return payloads.first();
    return payloads.join('\n');
}

bool handleChatChunk(
    const QList<QByteArray> &payloads, QList<AssistantStreamChunk> &out, OpenAIToolStreamAssembler &assembler)
{
    if (payloads.isEmpty())
        return false;
    const QByteArray text = joinedPayloads(payloads);
    if (text == "[DONE]")
        return true;
    const std::optional<QJsonObject> object = parsedObject(text);
    if (!object)
        return false;
    const std::optional<QList<ChatChoice>> choices = decodeChatChunk(*object);
    if (!choices || choices->isEmpty())
        return false;
    bool consumed = false;
    for (const ChatChoice &choice : *choices) {
        if (choice.content && !choice.content->isEmpty()) {
            out.append(AssistantStreamChunk::text(*choice.content));
            consumed = true;
        }
        if (!choice.toolCalls.isEmpty()) {
            QList<OpenAIToolStreamAssembler::Delta> deltas;
            deltas.reserve(choice.toolCalls.size());
            for (const OpenAIToolCallDelta &call : choice.toolCalls)
                deltas.append(assemblerDelta(call));
            for (const QString &name : assembler.ingest(deltas))
                out.append(AssistantStreamChunk::toolUseStarted(name));
            consumed = true;
        }
    }
    return consumed;
}

QString incompleteMessage(const std::optional<QString> &reason)
{
    if (reason == u"content_filter")
        return u"The response was stopped by OpenAI's content filter."_s;
    if (reason == u"max_output_tokens")
        return u"The response hit the length limit before producing any text."_s;
    return u"The model stopped before finishing this response."_s;
}

bool handleResponsesEvent(const QList<QByteArray> &payloads, QList<AssistantStreamChunk> &out,
    ResponsesStreamState &state, OpenAIToolStreamAssembler &assembler)
{
    if (payloads.isEmpty())
        return false;
    const QByteArray text = joinedPayloads(payloads);
    if (text == "[DONE]")
        return true;
    const std::optional<QJsonObject> object = parsedObject(text);
    if (!object)
        return false;
    const std::optional<ResponsesStreamEvent> decoded = decodeResponsesEvent(*object);
    if (!decoded)
        return false;
    const ResponsesStreamEvent &event = *decoded;
    const QString &type = event.type;

    if (type == u"response.output_text.delta") {
        if (event.delta && !event.delta->isEmpty()) {
            state.yieldedText = true;
            out.append(AssistantStreamChunk::text(*event.delta));
        }
    } else if (type == u"response.web_search_call.in_progress" || type == u"response.web_search_call.searching") {
        if (!state.searchStartedYielded) {
            state.searchStartedYielded = true;
            out.append(AssistantStreamChunk::webSearchStarted());
        }
    } else if (type == u"response.output_text.annotation.added") {
        if (event.annotation && event.annotation->type == u"url_citation" && event.annotation->url) {
            const QString &url = *event.annotation->url;
            if (!state.seenURLs.contains(url)) {
                state.seenURLs.insert(url);
                out.append(AssistantStreamChunk::source(WebSource::make(url, event.annotation->title)));
            }
        }
    } else if (type == u"response.output_item.added") {
        if (event.item && event.item->type == u"function_call" && event.output_index) {
            const QStringList started
                = assembler.ingest({ { *event.output_index, event.item->call_id, event.item->name, std::nullopt } });
            for (const QString &name : started)
                out.append(AssistantStreamChunk::toolUseStarted(name));
        }
    } else if (type == u"response.function_call_arguments.delta") {
        if (event.output_index && event.delta && !event.delta->isEmpty()) {
            state.streamedArguments.insert(*event.output_index);
            assembler.ingest({ { *event.output_index, std::nullopt, std::nullopt, event.delta } });
        }
    } else if (type == u"response.output_item.done") {
        if (event.item)
            handleItemDone(event, *object, out, state, assembler);
    } else if (type == u"error") {
        const std::optional<QString> message = event.message ? event.message : responseErrorMessage(event);
        throw OpenAIError::streamFailed(message ? PrivacyRedactor::redact(*message) : u"The response stream failed."_s);
    } else if (type == u"response.failed") {
        const std::optional<QString> message = responseErrorMessage(event);
        throw OpenAIError::streamFailed(
            message ? PrivacyRedactor::redact(*message) : u"The model stopped before finishing this response."_s);
    } else if (type == u"response.incomplete") {
        handleIncomplete(event, out, state);
    }
    return true;
}

} // namespace OpenAIClient
