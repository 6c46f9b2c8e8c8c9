// Logging category of the signed-in account.
#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.Account": sign-in, refresh, profile and account requests (statuses and short
/// labels only; never tokens, passwords, codes or addresses).
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
