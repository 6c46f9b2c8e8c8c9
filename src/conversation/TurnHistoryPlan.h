// The history a request sends: the rolling summary in place of the older messages once the
// conversation outgrew its budget.
#pragma once

#include "models/ConversationMessage.h"

#include <QtCore/QList>
#include <QtCore/QString>

class ConversationSummaryStore;

namespace TurnHistoryPlan {

/// The messages to send before the new request. With a store, plans the history of the
/// conversation `sessionID` around its checkpoint within 18000 tokens and starts the summary job
/// the plan asks for (it runs on, independent of the turn); when the plan has a summary, it is one
/// user message followed by the verbatim tail. Without a store, or when the history fits, the
/// history unchanged. Messages marked interrupted (a failed turn's) are left out either way.
[[nodiscard]] QList<AnthropicClient::Message> planned(
    const QList<AnthropicClient::Message> &history, const QString &sessionID, ConversationSummaryStore *store);

} // namespace TurnHistoryPlan
