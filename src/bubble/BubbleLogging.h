#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.Bubble": the selection bubble (counts and states, never selected text or answers).
Q_DECLARE_LOGGING_CATEGORY(lcBubble)
