// Items of the desktop's Secret Service (GNOME Keyring, KWallet, KeePassXC), through libsecret.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QStringList>

/// @brief What a Secret Service operation came to. Only `ok` carries a value; `notFound` is the one
/// answer that says the item certainly does not exist, every other status means "could not tell".
enum class SecretStatus {
    ok, ///< done (read: the value is there)
    notFound, ///< the service answered and holds no such item
    locked, ///< the item or the default collection is locked; nothing was read or written
    unavailable, ///< no session bus, no Secret Service on it, or no default collection
    failed, ///< the service refused or broke off the operation for another reason
};

/// A short label for logs ("ok", "not found", ...).
[[nodiscard]] const char *secretStatusLabel(SecretStatus status);

/// @brief The outcome of a read: the status, and the value when the status is `ok`.
struct SecretRead {
    SecretStatus status = SecretStatus::failed;
    QByteArray value;

    [[nodiscard]] bool found() const { return status == SecretStatus::ok; }
};

/// @brief The outcome of a listing: the status, and when it is `ok` the accounts of the items that
/// can be read now (unlocked).
struct SecretListing {
    SecretStatus status = SecretStatus::failed;
    QStringList accounts;
};

/// @brief Generic secret items of our own schema, keyed by the attributes "service" and "account".
///
/// Every call is synchronous, may run on any thread and never shows a prompt: a locked item reads as
/// `locked`, and a locked default collection refuses writes, instead of asking the user to unlock.
/// Values travel over an encrypted Secret Service session. Nothing here falls back to a file.
namespace SecretStorage {

/// The value of the item, looked up in every collection; where several collections hold it, the
/// one changed last.
[[nodiscard]] SecretRead read(const QString &service, const QString &account);

/// Stores the value in the default collection, replacing an item with the same attributes in one
/// step: an existing value is never removed before the new one is in place. `label` is what keyring
/// managers show for the item.
[[nodiscard]] SecretStatus store(
    const QString &service, const QString &account, const QByteArray &value, const QString &label);

/// Deletes every unlocked item with these attributes: `ok` when one or more went, `notFound` when
/// there was none, `locked` when a locked item stayed behind.
SecretStatus remove(const QString &service, const QString &account);

/// The accounts of every unlocked item of the service, without reading any value.
[[nodiscard]] SecretListing list(const QString &service);

/// Forgets where the items read so far were found (no value is kept anywhere); call it when the
/// keyring reports a change, so that the next reads search again.
void forgetItemPaths();

/// How many of the operations above this process has begun (for benchmarks and tests).
[[nodiscard]] quint64 callCount();

} // namespace SecretStorage
