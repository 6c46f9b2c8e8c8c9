#include "account/AtRestKey.h"

#include "account/KeychainStore.h"

#include <QtCore/QLoggingCategory>

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <cstring>

namespace {

Q_LOGGING_CATEGORY(lcStorage, "tamsorvell.pravel.Storage")

void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

} // namespace

std::optional<AtRestKey> AtRestKey::fromBytes(const QByteArray &bytes)
{
    if (bytes.size() != size)
        return std::nullopt;
    AtRestKey key;
    std::memcpy(key.m_bytes.data(), bytes.constData(), size);
    return key;
}

AtRestKey::~AtRestKey()
{
    OPENSSL_cleanse(m_bytes.data(), m_bytes.size());
}

QByteArray AtRestKey::bytes() const
{
    return QByteArray(reinterpret_cast<const char *>(m_bytes.data()), size);
}

bool AtRestKey::operator==(const AtRestKey &other) const
{
    return CRYPTO_memcmp(m_bytes.data(), other.m_bytes.data(), size) == 0;
}

namespace KeychainStore {

std::optional<QByteArray> localEncryptionKeyData()
{
    return localEncryptionKeyData(localEncryptionKeyItem);
}

std::optional<QByteArray> localEncryptionKeyData(const QString &itemName)
{
    SecretRead read = readItem(itemName);
    if (read.status == SecretStatus::ok && read.value.size() == AtRestKey::size)
        return std::move(read.value);
    wipe(read.value);
    // Only a keyring that answered "no such item" (or holds a value of the wrong size) may get a new
    // key: making one while the keyring is merely locked or failing would strand everything sealed
    // under the key it still holds.
    if (read.status != SecretStatus::ok && read.status != SecretStatus::notFound) {
        qCWarning(lcStorage) << "no at-rest key:" << secretStatusLabel(read.status);
        return std::nullopt;
    }
    QByteArray fresh(AtRestKey::size, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char *>(fresh.data()), AtRestKey::size) != 1) {
        qCWarning(lcStorage) << "no at-rest key: the random source failed";
        wipe(fresh);
        return std::nullopt;
    }
    if (!save(fresh, itemName)) {
        qCWarning(lcStorage) << "no at-rest key: the keyring did not take the new key";
        wipe(fresh);
        return std::nullopt;
    }
    qCInfo(lcStorage) << (read.status == SecretStatus::ok ? "replaced an at-rest key of the wrong size"
                                                          : "made a new at-rest key");
    return fresh;
}

} // namespace KeychainStore

AtRestKeyring::AtRestKeyring(QString itemName)
    : m_itemName(std::move(itemName))
{
}

std::optional<AtRestKey> AtRestKeyring::loadLocked()
{
    if (m_key)
        return m_key;
    // Taken before the read, so that a delete-all running meanwhile still makes us store the key again.
    const quint64 generation = KeychainStore::deleteAllGeneration();
    std::optional<QByteArray> data = KeychainStore::localEncryptionKeyData(m_itemName);
    if (!data)
        return std::nullopt;
    m_key = AtRestKey::fromBytes(*data);
    wipe(*data);
    m_storedGeneration = generation;
    return m_key;
}

bool AtRestKeyring::storeAgainLocked(quint64 generation)
{
    if (generation == m_storedGeneration)
        return true;
    QByteArray bytes = m_key->bytes();
    const bool stored = KeychainStore::save(bytes, m_itemName);
    wipe(bytes);
    if (!stored) {
        qCWarning(lcStorage) << "could not store the at-rest key again after the keyring was cleared";
        return false;
    }
    m_storedGeneration = generation;
    return true;
}

std::optional<AtRestKey> AtRestKeyring::key()
{
    const std::lock_guard lock(m_mutex);
    return loadLocked();
}

std::optional<AtRestKey> AtRestKeyring::sealingKey()
{
    const std::lock_guard lock(m_mutex);
    std::optional<AtRestKey> key = loadLocked();
    if (!key || !storeAgainLocked(KeychainStore::deleteAllGeneration()))
        return std::nullopt;
    return key;
}

bool AtRestKeyring::confirmStored()
{
    const std::lock_guard lock(m_mutex);
    return m_key && storeAgainLocked(KeychainStore::deleteAllGeneration());
}

AtRestKeyring &AtRestKeyring::shared()
{
    // Never destroyed: workers that seal may still ask for the key while the process exits.
    static auto *keyring = new AtRestKeyring();
    return *keyring;
}

std::optional<AtRestKey> atRestKey()
{
    return AtRestKeyring::shared().key();
}
