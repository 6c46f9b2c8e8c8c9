/*
 * Defines the dictation log categories; debug messages are off by default.
 */
#include "dictation/DictationLogging.h"

Q_LOGGING_CATEGORY(lcDictation, "tamsorvell.pravel.Dictation", QtInfoMsg)
Q_LOGGING_CATEGORY(lcLocalASR, "tamsorvell.pravel.LocalASR", QtInfoMsg)
