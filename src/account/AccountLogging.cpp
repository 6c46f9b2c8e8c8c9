#include "account/AccountLogging.h"

Q_LOGGING_CATEGORY(lcAccount, "tamsorvell.pravel.Account")

void logAccountInfo(const char *label, int status)
{
    if (status != 0)
        qCInfo(lcAccount, "%s (status %d)", label, status);
    else
        qCInfo(lcAccount, "%s", label);
}
