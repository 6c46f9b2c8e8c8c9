#pragma once

#include <QLoggingCategory>

/// "tamsorvell.pravel.HotkeyManager": global hot keys and their grabs.
Q_DECLARE_LOGGING_CATEGORY(lcHotkeys)
