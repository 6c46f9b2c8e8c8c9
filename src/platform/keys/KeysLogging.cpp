#include "platform/keys/KeysLogging.h"

Q_LOGGING_CATEGORY(lcHotkeys, "tamsorvell.pravel.HotkeyManager")
