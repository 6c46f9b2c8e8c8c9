/*
 * Defines both logging categories once; the header only declares them.
 */
#include "conversation/ConversationStoreLogging.h"

Q_LOGGING_CATEGORY(lcConversationStore, "tamsorvell.pravel.ConversationStore")
Q_LOGGING_CATEGORY(lcConversationSummary, "tamsorvell.pravel.ConversationSummary")
