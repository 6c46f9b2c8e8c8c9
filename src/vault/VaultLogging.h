// The vault's logging category, "tamsorvell.pravel.Obsidian". Counts and note paths only, never query text.
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVault)
