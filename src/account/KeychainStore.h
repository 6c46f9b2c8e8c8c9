// The one place where secrets are kept: items of the desktop keyring under our service name.
#pragma once

#include "account/KeychainStoreRecords.h"
#include "models/AIProvider.h"
#include "platform/secrets/SecretStorage.h"

#include <QtCore/QByteArray>
#include <QtCore/QLatin1String>
#include <QtCore/QMap>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <mutex>
#include <optional>
#include <utility>

/// @brief Secret items of the desktop keyring, keyed by our service name and the item name.
///
/// Keeps no values: every read of a value goes to the keyring. Which items can be read is kept in
/// memory (one listing of our items, without their values, at first use; updated by every save and
/// delete made here and read again whenever the keyring reports a change, e.g. an unlock), so that
/// asking whether a provider key exists costs no keyring call. Every operation is synchronous, may
/// run on any thread and never throws; a keyring that is locked, refuses access or is absent reads
/// as none and makes saves fail. Nothing here is logged, and no value goes anywhere but the keyring.
namespace KeychainStore {

/// The service attribute of every item.
inline constexpr QLatin1String service { "tamsorvell.pravel" };

inline constexpr QLatin1String anthropicAPIKeyItem { "anthropic-api-key" };
inline constexpr QLatin1String openAIAPIKeyItem { "openai-api-key" };
inline constexpr QLatin1String perplexityAPIKeyItem { "perplexity-api-key" };
inline constexpr QLatin1String geminiAPIKeyItem { "gemini-api-key" };
inline constexpr QLatin1String openRouterAPIKeyItem { "openrouter-api-key" };
inline constexpr QLatin1String deepseekAPIKeyItem { "deepseek-api-key" };
inline constexpr QLatin1String githubTokenItem { "github-token" };
inline constexpr QLatin1String googleAccountItem { "google-account" };
inline constexpr QLatin1String slackTokenItem { "slack-token" };
inline constexpr QLatin1String notionTokenItem { "notion-token" };
inline constexpr QLatin1String linearTokenItem { "linear-token" };
inline constexpr QLatin1String granolaAccountItem { "granola-account" };
inline constexpr QLatin1String sessionItem { "supabase-session" };
inline constexpr QLatin1String localEncryptionKeyItem { "local-encryption-key" };
inline constexpr QLatin1String deviceIDItem { "device-id" };
inline constexpr QLatin1String organizationKeyPrefix { "org-api-key-" };

/// The fourteen fixed items, in the order `deleteAll` removes them ("device-id" is not among them).
[[nodiscard]] const QStringList &fixedItemNames();

/// The providers a team can share a key for, in the order their items are written and deleted.
[[nodiscard]] const QStringList &teamProviderNames();

/// "org-api-key-" followed by the provider name.
[[nodiscard]] QString organizationKeyItem(const QString &providerName);

/// The item with the keyring's answer, for callers that must tell "missing" from "could not read".
[[nodiscard]] SecretRead readItem(const QString &name);

/// The item's bytes, or none (missing, locked, or the keyring failed).
[[nodiscard]] std::optional<QByteArray> readData(const QString &name);

/// The item's UTF-8 text trimmed of white space at both ends; none when missing, not valid UTF-8 or
/// empty after trimming.
[[nodiscard]] std::optional<QString> readString(const QString &name);

/// Stores the bytes, replacing the item's value in one step; true when the keyring took them. When it
/// refuses, the old value stays as it was.
bool save(const QByteArray &data, const QString &name);

/// Stores the text's UTF-8 bytes unchanged (callers trim first where they need to).
void saveString(const QString &text, const QString &name);

/// Deletes the item; a missing item is no error.
void deleteItem(const QString &name);

/// Deletes the team keys, then the fourteen fixed items. "device-id" stays.
void deleteAll();

/// How many times `deleteAll` ran in this process; the at-rest key uses it to store itself again.
[[nodiscard]] quint64 deleteAllGeneration();

/// For each team provider in order: stores the map's non-empty text under its team item
/// (unchanged), otherwise deletes that item. Other names in the map are ignored.
void syncOrganizationKeys(const QMap<QString, QString> &keys);

/// Deletes the six team items.
void deleteOrganizationKeys();

/// The key for a provider: the team's shared key first, then the user's own; for Anthropic last the
/// build's default key unless it is empty or the placeholder. None for OpenRouter and when nothing
/// is there. Read at each call, never cached; only items known to exist are read (one keyring
/// call when one of them holds the key).
[[nodiscard]] std::optional<QString> providerKey(AIProvider provider);

/// `providerKey` for Anthropic.
[[nodiscard]] std::optional<QString> anthropicAPIKey();

/// Whether `providerKey` would give a key, from the items known to exist (no keyring call once
/// they are known). Read the key itself only where it is sent.
[[nodiscard]] bool hasProviderKey(AIProvider provider);

/// Whether the item is there to be read, from the items known to exist (no keyring call once they
/// are known).
[[nodiscard]] bool isStored(const QString &name);

/// Forgets which items exist; the next `hasProviderKey` lists them again.
void refreshKeyPresence();

/// Grows with every save and delete made here and every keyring change reported; a value read
/// earlier is current while it stays the same.
[[nodiscard]] quint64 keyChangeCount();

/// A configured default key trimmed, or none when it is empty or the unconfigured placeholder.
[[nodiscard]] std::optional<QString> usableDefaultAnthropicKey(const QString &configured);

/// The signed-in session from "supabase-session"; none when missing or no longer readable (the item
/// is then left as it is).
[[nodiscard]] std::optional<AuthSession> loadAuthSession();

/// Deletes "supabase-session".
void deleteAuthSession();

/// The Linear connection from "linear-token": the record, or a bare token stored as plain text.
[[nodiscard]] std::optional<LinearAccount> loadLinearAccount();

/// Stores a pasted Linear key as a record with no refresh token and no expiry.
void saveLinearAccount(const QString &accessToken);

/// The stored Google account without its tokens (address, expiry, granted scopes), kept in memory
/// between key changes: no keyring call once known. For what is asked often; read the account
/// itself where its tokens are sent.
[[nodiscard]] std::optional<GoogleAccount> googleAccountFacts();

/// @brief A value worked out from keyring items, kept until a key is saved or deleted here or the
/// keyring reports a change (`keyChangeCount`): for what is asked far more often than it changes,
/// so that asking never waits on the keyring. Safe from any thread; keep only what is not secret.
template <typename T> class ItemMemo {
public:
    /// The kept value, or `read()`'s when a change came since it was kept.
    template <typename Read> T get(Read &&read)
    {
        // Taken before the read: a change during it makes the next call read again.
        const quint64 changes = keyChangeCount();
        {
            const std::lock_guard lock(m_mutex);
            if (m_kept && m_kept->first == changes)
                return m_kept->second;
        }
        T value = read();
        const std::lock_guard lock(m_mutex);
        m_kept = std::pair { changes, value };
        return value;
    }

private:
    std::mutex m_mutex;
    std::optional<std::pair<quint64, T>> m_kept;
};

} // namespace KeychainStore
