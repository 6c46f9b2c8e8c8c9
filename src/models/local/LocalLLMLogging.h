#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.LocalLLM": the on-device model's downloads, loads and unloads. Debug lines
/// (the runtime's own reports among them) are off unless switched on in the logging rules.
Q_DECLARE_LOGGING_CATEGORY(lcLocalLLM)
