#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.LocalLLM": the on-device model's downloads, loads and unloads.
Q_DECLARE_LOGGING_CATEGORY(lcLocalLLM)
