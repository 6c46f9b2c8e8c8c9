#include "base/async/AsyncLogging.h"

Q_LOGGING_CATEGORY(lcAsync, "tamsorvell.pravel.Async")
