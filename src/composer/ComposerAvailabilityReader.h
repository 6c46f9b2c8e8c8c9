// Reads what is connected and switched on for the composer's vocabularies, afresh at each call.
#pragma once

#include "account/KeychainStoreRecords.h"
#include "composer/ComposerVocabulary.h"

#include <functional>
#include <optional>

class Settings;

/// @brief Where each connection state comes from. A state of a feature not built here is a port
/// whose least form (left empty) reads "not connected".
struct ComposerConnectionPorts {
    std::function<bool()> vaultConnected;
    std::function<bool()> notionConnected;
    std::function<bool()> granolaConnected;
    std::function<bool()> slackConnected;
    std::function<bool()> linearConnected;
    std::function<bool()> localMailReadable;
    /// The stored Google account; empty reads the keyring item "google-account".
    std::function<std::optional<KeychainStore::GoogleAccount>()> googleAccount;
    /// Holds "edgeDockTodosEnabled"; none reads the application's user defaults.
    Settings *settings = nullptr;
};

namespace ComposerAvailabilityReader {
/// The Gmail scope that lets the assistant send mail.
[[nodiscard]] QString gmailSendScope();
/// Every state read now; nothing is cached.
[[nodiscard]] ComposerAvailability read(const ComposerConnectionPorts &ports);
} // namespace ComposerAvailabilityReader
