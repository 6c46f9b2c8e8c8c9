// The OpenAI-side view of a conversation message, and its translation into the two OpenAI wire forms
// (chat completions and Responses), shared by the OpenAI and DeepSeek clients.
#pragma once

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace AnthropicClient {
struct Message;
}

/// Pure functions; nothing here fails. Bad input is dropped: tool specifications without a usable
/// name and replay items that are not JSON objects.
namespace OpenAIToolTranslation {

struct Image {
    QString mediaType;
    QString base64;
    friend bool operator==(const Image &, const Image &) = default;
};

/// A tool call the assistant made.
struct Call {
    QString id;
    QString name;
    /// The call's arguments as a JSON object text; may be empty.
    QString argumentsJSON;
    friend bool operator==(const Call &, const Call &) = default;
};

/// The result of a tool call.
struct Result {
    /// The id of the call answered.
    QString id;
    QString content;
    bool isError = false;
    friend bool operator==(const Result &, const Result &) = default;
};

/// One message of the conversation.
struct Turn {
    QString role;
    QString text;
    QList<Image> images;
    QList<Call> calls;
    QList<Result> results;
    /// Items captured from an earlier Responses stream (JSON object texts).
    QStringList replayItems;
    friend bool operator==(const Turn &, const Turn &) = default;
};

/// The turn of a canonical message (its stored display is not carried over).
[[nodiscard]] Turn turn(const AnthropicClient::Message &message);
[[nodiscard]] QList<Turn> turns(const QList<AnthropicClient::Message> &messages);

/// Chat-completions messages: tool results become "tool" messages, calls an assistant message with
/// "tool_calls". The system message is the caller's.
[[nodiscard]] QJsonArray chatMessages(const QList<Turn> &turns);
/// A chat message's "content": the text, or a text part followed by one "image_url" part per image.
[[nodiscard]] QJsonValue chatContent(const Turn &turn);

/// Responses input items: "function_call_output" items, replay items and "function_call" items,
/// and messages.
[[nodiscard]] QJsonArray responsesInput(const QList<Turn> &turns);
/// A Responses message's "content": the text, or an "input_text" part (when the text is not empty)
/// followed by one "input_image" part per image.
[[nodiscard]] QJsonValue responsesContent(const Turn &turn);

/// Canonical specifications ("name", "description", "input_schema") in the chat form.
[[nodiscard]] QJsonArray chatTools(const QList<QJsonObject> &specifications);
/// Canonical specifications in the Responses form ("strict": false).
[[nodiscard]] QJsonArray responsesTools(const QList<QJsonObject> &specifications);

/// "Error: " before the content of a failed tool result; the content alone otherwise.
[[nodiscard]] QString resultText(const Result &result);

} // namespace OpenAIToolTranslation
