// Logging category of the signed-in account.
#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.Account": sign-in, refresh, profile and account requests (statuses and short
/// labels only; never tokens, passwords, codes or addresses).
Q_DECLARE_LOGGING_CATEGORY(lcAccount)

/// Logs a short label, with an HTTP status when one is given, under lcAccount. For coroutines:
/// g++ 12 cannot carry the logging macros' function name into a coroutine frame.
void logAccountInfo(const char *label, int status = 0);
