// The state of one running turn between its waits, and the request that turn sends.
#pragma once

#include "conversation/TurnPorts.h"

#include "models/ChatStreamingClient.h"
#include "models/ConversationMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <optional>

/// The request messages as plain text: each assistant tool use and each tool result becomes a line
/// of its message's text, so a request that offers no tools carries no tool blocks.
[[nodiscard]] QList<AnthropicClient::Message> flattenToolExchanges(const QList<AnthropicClient::Message> &messages);

/// How many responses of one turn may ask for tools; the next request offers none.
inline constexpr int toolCycleLimit = 6;
