#include "account/AccountLogging.h"

Q_LOGGING_CATEGORY(lcAccount, "tamsorvell.pravel.Account")
