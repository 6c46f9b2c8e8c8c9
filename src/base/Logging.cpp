#include "base/Logging.h"

Q_LOGGING_CATEGORY(lcTransport, "tamsorvell.pravel.Transport")
Q_LOGGING_CATEGORY(lcBase, "tamsorvell.pravel.Base")
Q_LOGGING_CATEGORY(lcMemory, "tamsorvell.pravel.Memory")
