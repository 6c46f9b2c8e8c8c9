/*
 * Defines the category that the vault sources log through.
 */
#include "vault/VaultLogging.h"

Q_LOGGING_CATEGORY(lcVault, "tamsorvell.pravel.Obsidian")
