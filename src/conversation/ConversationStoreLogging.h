// Logging categories of the conversation store and the rolling summaries.
#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.ConversationStore": the conversation database, the store and its mirror.
Q_DECLARE_LOGGING_CATEGORY(lcConversationStore)
/// "tamsorvell.pravel.ConversationSummary": the summary store and its file.
Q_DECLARE_LOGGING_CATEGORY(lcConversationSummary)
