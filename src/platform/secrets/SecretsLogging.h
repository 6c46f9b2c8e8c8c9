// Logging of the keyring layer: operation names, item names and statuses, never values.
#pragma once

#include <QtCore/QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSecrets)
