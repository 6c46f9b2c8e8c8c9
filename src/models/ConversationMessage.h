// The canonical conversation message every model client translates from.
#pragma once

#include "models/OpenAIToolTranslation.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

struct StoredTurnDisplay;

/// The canonical message types. They follow the Anthropic Messages conventions, hence the name:
/// roles "user" and "assistant", tool uses on the assistant side, their results on the next user
/// message.
namespace AnthropicClient {

/// An image attached to a user message, or the screenshot of a screen read.
struct InlineImage {
    /// "image/png" or "image/jpeg".
    QString mediaType;
    /// Standard base64 of the image bytes, without line breaks.
    QString base64;
    friend bool operator==(const InlineImage &, const InlineImage &) = default;
};

/// A client tool call the assistant made.
struct ToolUseBlock {
    QString id;
    QString name;
    /// The tool input as a JSON object text.
    QString inputJSON;
    friend bool operator==(const ToolUseBlock &, const ToolUseBlock &) = default;
};

/// The result of an earlier tool call.
struct ToolResultBlock {
    /// The id of the tool call answered.
    QString toolUseID;
    /// The text the model receives.
    QString content;
    /// True when the tool failed.
    bool isError = false;
    friend bool operator==(const ToolResultBlock &, const ToolResultBlock &) = default;
};

/// @brief One message of the model-facing conversation.
struct Message {
    /// "user" or "assistant".
    QString role;
    /// The text; may be empty (a user message that only carries tool results).
    QString content;
    QList<InlineImage> images;
    QList<ToolUseBlock> toolUses;
    QList<ToolResultBlock> toolResults;
    /// Opaque provider output items (JSON texts) sent back by the clients that understand them.
    QStringList replayItems;
    /// What redraws this turn after it is stored and restored; null when there is none. Carried
    /// only: no request sends it. Shared read-only, so copies stay cheap.
    std::shared_ptr<const StoredTurnDisplay> display;
    /// The question or the answer of a failed turn (its answer cut off or refused), kept so the
    /// stored conversation shows it again; never part of the history a request sends.
    bool interrupted = false;

    /// A message with only a role and a text.
    [[nodiscard]] static Message plain(QString role, QString content);

    /// The message as the OpenAI request builders see it; `display` is dropped.
    [[nodiscard]] OpenAIToolTranslation::Turn openAITurn() const;

    /// {"role": ..., "content": ...}: no other field is encoded.
    [[nodiscard]] QJsonObject toJson() const;
    /// Reads "role" and "content"; throws JsonDecodeError when either is missing or not text.
    [[nodiscard]] static Message fromJson(const QJsonObject &object);
};

} // namespace AnthropicClient
