#include "platform/secrets/SecretsLogging.h"

Q_LOGGING_CATEGORY(lcSecrets, "tamsorvell.pravel.Secrets")
