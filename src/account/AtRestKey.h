// The key every local file and stored payload is sealed with, kept in the keyring.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>

/// @brief A 256-bit AES key; its bytes are wiped when it goes.
class AtRestKey {
public:
    static constexpr int size = 32;

    /// The key made of exactly 32 bytes; none for any other length.
    [[nodiscard]] static std::optional<AtRestKey> fromBytes(const QByteArray &bytes);

    AtRestKey(const AtRestKey &other) = default;
    AtRestKey &operator=(const AtRestKey &other) = default;
    ~AtRestKey();

    [[nodiscard]] const unsigned char *data() const { return m_bytes.data(); }
    [[nodiscard]] QByteArray bytes() const;
    bool operator==(const AtRestKey &other) const;

private:
    AtRestKey() = default;
    std::array<unsigned char, size> m_bytes {};
};

namespace KeychainStore {

/// The 32 key bytes of the item ("local-encryption-key" unless told otherwise). A new random key
/// is made and stored only when the keyring reports the item missing or its value is not 32 bytes;
/// any other keyring failure, a failing random source or a new key the keyring would not take gives
/// none, and the item is left as it is.
[[nodiscard]] std::optional<QByteArray> localEncryptionKeyData();
[[nodiscard]] std::optional<QByteArray> localEncryptionKeyData(const QString &itemName);

} // namespace KeychainStore

/// @brief The key of one process, loaded from (or made in) its keyring item on first use.
///
/// While there is no key (the keyring was locked or failed), every use asks the keyring again; a
/// key once loaded stays for the life of the object. After `KeychainStore::deleteAll` removed the
/// item, the next sealing use stores the same key again, so that what is sealed afterwards still
/// opens in the next process. Safe to use from several threads.
class AtRestKeyring {
public:
    explicit AtRestKeyring(QString itemName = QStringLiteral("local-encryption-key"));

    /// The key for opening; none while the keyring gives none.
    [[nodiscard]] std::optional<AtRestKey> key();

    /// The key for sealing: as `key`, and stored again when `deleteAll` ran since it was last known
    /// to be in the keyring. None when that store fails.
    [[nodiscard]] std::optional<AtRestKey> sealingKey();

    /// Stores the key again if `deleteAll` ran since `sealingKey` handed it out; false when the
    /// keyring would not take it.
    [[nodiscard]] bool confirmStored();

    /// The process-wide instance over "local-encryption-key".
    [[nodiscard]] static AtRestKeyring &shared();

private:
    std::optional<AtRestKey> loadLocked();
    bool storeAgainLocked(quint64 generation);

    QString m_itemName;
    std::mutex m_mutex;
    std::optional<AtRestKey> m_key;
    quint64 m_storedGeneration = 0;
};

/// The process's at-rest key (`AtRestKeyring::shared().key()`).
[[nodiscard]] std::optional<AtRestKey> atRestKey();
