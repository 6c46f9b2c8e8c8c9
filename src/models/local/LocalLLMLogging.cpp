/*
 * Defines the shared log category, with info as its lowest default level.
 */
#include "models/local/LocalLLMLogging.h"

Q_LOGGING_CATEGORY(lcLocalLLM, "tamsorvell.pravel.LocalLLM", QtInfoMsg)
