// A saved conversation and its messages, with their JSON forms.
#pragma once

#include "conversation/StoredTurnDisplay.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

/// @brief One message of a saved conversation: role, masked text and, for answers, what redraws it.
struct StoredMessage {
    QString role;
    QString content;
    std::optional<StoredTurnDisplay> display;
    /// The question or the answer of a failed turn: shown again when the conversation is resumed,
    /// never sent to the model as part of the conversation.
    bool interrupted = false;

    /// "role" and "content", "display" only when there is one, "interrupted" only when set.
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when "role" or "content" is not text, "display" does not decode or
    /// "interrupted" is not a boolean; a missing or null "display" gives none, a missing
    /// "interrupted" false.
    [[nodiscard]] static StoredMessage fromJson(const QJsonObject &object);

    /// The messages payload: the compact JSON array of the messages, in order, as UTF-8.
    [[nodiscard]] static QByteArray payload(const QList<StoredMessage> &messages);
    /// The messages of a payload; none unless it is a JSON array of which every element decodes.
    [[nodiscard]] static std::optional<QList<StoredMessage>> fromPayload(const QByteArray &payload);

    friend bool operator==(const StoredMessage &, const StoredMessage &) = default;
};

/// @brief One saved conversation. Two values with the same id are the same conversation.
struct ChatSession {
    /// The model id a mirrored record without one is read with.
    static constexpr QLatin1StringView fallbackModelID { "claude-sonnet-4-6" };

    QString id;
    /// At most 80 characters of the first user message, or "Conversation".
    QString title;
    QList<StoredMessage> messages;
    QString modelID;
    /// The time of the latest save, so a resumed conversation lists first.
    QDateTime startedAt;
    qint64 messageCount = 0;
    std::optional<QString> projectID;

    /// Every key; "projectID" only when there is a project; "startedAt" in seconds since 2001.
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when any key but "projectID" is missing or malformed.
    [[nodiscard]] static ChatSession fromJson(const QJsonObject &object);

    friend bool operator==(const ChatSession &, const ChatSession &) = default;
};
