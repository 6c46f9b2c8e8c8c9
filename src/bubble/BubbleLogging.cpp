/*
 * Defines the logging category the bubble controller writes its messages through.
 */
#include "bubble/BubbleLogging.h"

Q_LOGGING_CATEGORY(lcBubble, "tamsorvell.pravel.Bubble")
