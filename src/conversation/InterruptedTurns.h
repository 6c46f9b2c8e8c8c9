// Failed turns kept beside the model-facing history, so that a stored conversation shows them again.
#pragma once

#include "models/ConversationMessage.h"

#include <QtCore/QList>
#include <QtCore/QUuid>

struct ConversationTurn;

/// @brief A failed turn as the stored conversation keeps it: its question and the answer it
/// showed (both marked interrupted) and where they sit among the model-facing messages.
struct InterruptedExchange {
    /// How many model-facing messages come before it.
    qsizetype position = 0;
    /// The question, then the answer; marked interrupted.
    QList<AnthropicClient::Message> messages;
    /// The panel turn of its last message (the answer): the exchange lasts while that turn is shown.
    QUuid turnID;
};

namespace InterruptedTurns {

/// The exchanges whose turn is still among `turns` (Try Again and an edited prompt take it away).
[[nodiscard]] QList<InterruptedExchange> shown(
    const QList<InterruptedExchange> &exchanges, const QList<ConversationTurn> &turns);

/// The turn ids of the exchanges, in order.
[[nodiscard]] QList<QUuid> turnIDs(const QList<InterruptedExchange> &exchanges);

/// The conversation to store: the history with the exchanges put back at their positions, in
/// order (one whose position lies past the history, which was cut shorter since, at its end).
[[nodiscard]] QList<AnthropicClient::Message> stored(
    const QList<AnthropicClient::Message> &history, const QList<InterruptedExchange> &exchanges);

/// A stored conversation taken apart again.
struct Split {
    /// Every message not marked interrupted, in order.
    QList<AnthropicClient::Message> history;
    /// Each run of marked messages, ended by its answer (or by the next unmarked message).
    QList<InterruptedExchange> exchanges;
};
/// Splits `messages`, whose turns have the ids `turnIDs` (one per message, in the same order).
[[nodiscard]] Split split(const QList<AnthropicClient::Message> &messages, const QList<QUuid> &turnIDs);

/// The messages without those marked interrupted.
[[nodiscard]] QList<AnthropicClient::Message> withoutInterrupted(const QList<AnthropicClient::Message> &messages);

} // namespace InterruptedTurns
