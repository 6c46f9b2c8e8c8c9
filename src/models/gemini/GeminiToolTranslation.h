// Translation between the canonical conversation and Gemini's generate-content shapes: contents,
// function declarations with their schemas cut down to what Gemini accepts, and streamed calls.
#pragma once

#include "models/ConversationMessage.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <optional>

namespace GeminiToolTranslation {

/// @brief A function call read from a streamed chunk, with the id this client gave it.
struct StreamedCall {
    /// "gemini-call-<index>-<name>": Gemini sends no ids, so the name travels inside ours.
    QString id;
    QString name;
    /// The arguments as a compact JSON object text.
    QString argumentsJSON;
    friend bool operator==(const StreamedCall &, const StreamedCall &) = default;
};

/// The schema keys Gemini accepts; cleaning drops every other one.
[[nodiscard]] const QSet<QString> &allowedSchemaKeys();

/// The id of the `index`-th call of a response to function `name`.
[[nodiscard]] QString callID(qsizetype index, const QString &name);
/// The function name inside one of our call ids; none when the id is not ours or names nothing.
[[nodiscard]] std::optional<QString> functionNameInCallID(const QString &id);

/// The schema with only the allowed keys, cleaned down through "properties", "items" and "anyOf".
[[nodiscard]] QJsonObject cleanSchema(const QJsonObject &schema);
/// The declaration of one tool specification ("name", "description", "input_schema"); none when
/// it has no usable name. A schema without properties gives a declaration without parameters.
[[nodiscard]] std::optional<QJsonObject> functionDeclaration(const QJsonObject &specification);
/// [{"functionDeclarations": [...]}], or none when no specification yields a declaration.
[[nodiscard]] std::optional<QJsonArray> tools(const QList<QJsonObject> &specifications);
/// {"functionCall": {"name", "args"}}; input that is not a JSON object is sent as {}.
[[nodiscard]] QJsonObject functionCallPart(const QString &name, const QString &inputJSON);
/// The function calls of the first candidate of one chunk, numbered on from `startIndex`.
[[nodiscard]] QList<StreamedCall> streamedCalls(const QJsonObject &chunk, qsizetype startIndex);

} // namespace GeminiToolTranslation

namespace GeminiClient {

/// The "contents" array of a conversation: one content per message, in order.
[[nodiscard]] QJsonArray contents(const QList<AnthropicClient::Message> &messages);

} // namespace GeminiClient
