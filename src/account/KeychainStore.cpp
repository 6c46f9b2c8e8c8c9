#include "account/KeychainStore.h"

#include "base/text/TextHelpers.h"

#include "BuildConfig.h"
#include "platform/secrets/SecretServiceWatch.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSet>
#include <QtCore/QStringDecoder>
#include <QtCore/QThread>

#include <atomic>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

std::atomic<quint64> deleteAllRuns { 0 };
// Saves, deletes and keyring changes seen so far: a key read ahead of its request is only used when
// none came in between.
std::atomic<quint64> keyChanges { 0 };

// The default key of an unconfigured build (the CMake cache default of QUORVEL_DEFAULT_ANTHROPIC_KEY).
constexpr QLatin1String defaultKeyPlaceholder { "placeholder-anthropic-key" };

// The fill-in-your-key form of a placeholder: the provider's key prefix followed only by upper-case
// letters and underscores, a shape no issued key has.
bool isFillInPlaceholder(const QString &key)
{
    constexpr QLatin1String keyPrefix { "sk-ant-" };
    if (!key.startsWith(keyPrefix) || key.size() == keyPrefix.size())
        return false;
    for (qsizetype i = keyPrefix.size(); i < key.size(); ++i) {
        const QChar c = key.at(i);
        if (!(c == u'_' || (c >= u'A' && c <= u'Z')))
            return false;
    }
    return key.contains(u'_');
}

QString itemLabel(const QString &name)
{
    return u"Quorvel: "_s + name;
}

/// @brief Which of our items can be read, as last listed or changed here.
struct KeyPresence {
    std::mutex mutex;
    std::optional<QSet<QString>> items;
    bool watching = false;
};

KeyPresence &keyPresence()
{
    static KeyPresence presence;
    return presence;
}

// Keyring changes (an unlock, an item added by another program) make the next query list again.
void watchKeyringLocked(KeyPresence &presence)
{
    if (presence.watching)
        return;
    QCoreApplication *app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() != app->thread())
        return;
    presence.watching = true;
    QObject::connect(
        &SecretServiceWatch::shared(), &SecretServiceWatch::changed, app, [] { KeychainStore::refreshKeyPresence(); });
}

void notePresence(const QString &name, bool present)
{
    KeyPresence &presence = keyPresence();
    const std::lock_guard lock(presence.mutex);
    if (!presence.items)
        return;
    if (present)
        presence.items->insert(name);
    else
        presence.items->remove(name);
}

bool isPresent(const QString &name)
{
    KeyPresence &presence = keyPresence();
    const std::lock_guard lock(presence.mutex);
    watchKeyringLocked(presence);
    if (!presence.items) {
        // A failed listing counts as "nothing there" until the keyring reports a change.
        const SecretListing listing = SecretStorage::list(KeychainStore::service);
        presence.items = QSet<QString>(listing.accounts.cbegin(), listing.accounts.cend());
    }
    return presence.items->contains(name);
}

/// The item's text as `readString` gives it, noting whether it is usable; an item known not to
/// exist is not asked for.
std::optional<QString> readKeyString(const QString &name)
{
    if (!isPresent(name))
        return std::nullopt;
    std::optional<QString> text = KeychainStore::readString(name);
    notePresence(name, text.has_value());
    return text;
}

} // namespace

namespace KeychainStore {

const QStringList &fixedItemNames()
{
    static const QStringList names {
        anthropicAPIKeyItem,
        openAIAPIKeyItem,
        perplexityAPIKeyItem,
        geminiAPIKeyItem,
        openRouterAPIKeyItem,
        deepseekAPIKeyItem,
        githubTokenItem,
        googleAccountItem,
        slackTokenItem,
        notionTokenItem,
        linearTokenItem,
        granolaAccountItem,
        sessionItem,
        localEncryptionKeyItem,
    };
    return names;
}

const QStringList &teamProviderNames()
{
    static const QStringList names { u"anthropic"_s, u"openai"_s, u"perplexity"_s, u"gemini"_s, u"openrouter"_s,
        u"deepseek"_s };
    return names;
}

QString organizationKeyItem(const QString &providerName)
{
    return organizationKeyPrefix + providerName;
}

SecretRead readItem(const QString &name)
{
    return SecretStorage::read(service, name);
}

std::optional<QByteArray> readData(const QString &name)
{
    SecretRead read = readItem(name);
    if (!read.found())
        return std::nullopt;
    return std::move(read.value);
}

std::optional<QString> readString(const QString &name)
{
    const std::optional<QByteArray> data = readData(name);
    if (!data)
        return std::nullopt;
    std::optional<QString> text = decodeUtf8(*data);
    if (!text)
        return std::nullopt;
    QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool save(const QByteArray &data, const QString &name)
{
    // One replacing store: the old value is never deleted ahead of the new one, so a refused save
    // leaves the item exactly as it was.
    const bool stored = SecretStorage::store(service, name, data, itemLabel(name)) == SecretStatus::ok;
    keyChanges.fetch_add(1);
    if (stored)
        // As `readString` would see it: a blank value is no key.
        notePresence(name, decodeUtf8(data).value_or(QString()).trimmed().size() > 0);
    return stored;
}

void saveString(const QString &text, const QString &name)
{
    save(text.toUtf8(), name);
}

void deleteItem(const QString &name)
{
    const SecretStatus status = SecretStorage::remove(service, name);
    keyChanges.fetch_add(1);
    if (status == SecretStatus::ok || status == SecretStatus::notFound)
        notePresence(name, false);
}

void deleteAll()
{
    deleteOrganizationKeys();
    for (const QString &name : fixedItemNames())
        deleteItem(name);
    deleteAllRuns.fetch_add(1);
}

quint64 deleteAllGeneration()
{
    return deleteAllRuns.load();
}

void syncOrganizationKeys(const QMap<QString, QString> &keys)
{
    for (const QString &provider : teamProviderNames()) {
        const auto found = keys.constFind(provider);
        if (found != keys.cend() && !found->isEmpty())
            saveString(*found, organizationKeyItem(provider));
        else
            deleteItem(organizationKeyItem(provider));
    }
}

void deleteOrganizationKeys()
{
    for (const QString &provider : teamProviderNames())
        deleteItem(organizationKeyItem(provider));
}

std::optional<QString> usableDefaultAnthropicKey(const QString &configured)
{
    const QString key = configured.trimmed();
    if (key.isEmpty() || key == defaultKeyPlaceholder || isFillInPlaceholder(key))
        return std::nullopt;
    return key;
}

std::optional<QString> providerKey(AIProvider provider)
{
    const std::optional<QString> name = keychainName(provider);
    if (!name)
        return std::nullopt;
    if (std::optional<QString> team = readKeyString(organizationKeyItem(*name)))
        return team;
    if (std::optional<QString> own = readKeyString(*name + u"-api-key"_s))
        return own;
    if (provider == AIProvider::anthropic)
        return usableDefaultAnthropicKey(QString::fromUtf8(BuildConfig::defaultAnthropicKey));
    return std::nullopt;
}

std::optional<GoogleAccount> googleAccountFacts()
{
    if (!isPresent(googleAccountItem))
        return std::nullopt;
    static ItemMemo<std::optional<GoogleAccount>> memo;
    return memo.get([]() -> std::optional<GoogleAccount> {
        const std::optional<QByteArray> data = readData(googleAccountItem);
        std::optional<GoogleAccount> account = data ? GoogleAccount::fromJson(*data) : std::nullopt;
        if (account) {
            account->accessToken.clear();
            account->refreshToken.clear();
        }
        return account;
    });
}

std::optional<QString> anthropicAPIKey()
{
    return providerKey(AIProvider::anthropic);
}

bool isStored(const QString &name)
{
    return isPresent(name);
}

bool hasProviderKey(AIProvider provider)
{
    const std::optional<QString> name = keychainName(provider);
    if (!name)
        return false;
    if (isPresent(organizationKeyItem(*name)) || isPresent(*name + u"-api-key"_s))
        return true;
    return provider == AIProvider::anthropic
        && usableDefaultAnthropicKey(QString::fromUtf8(BuildConfig::defaultAnthropicKey)).has_value();
}

quint64 keyChangeCount()
{
    return keyChanges.load();
}

void refreshKeyPresence()
{
    keyChanges.fetch_add(1);
    SecretStorage::forgetItemPaths();
    KeyPresence &presence = keyPresence();
    const std::lock_guard lock(presence.mutex);
    presence.items.reset();
}

std::optional<AuthSession> loadAuthSession()
{
    const std::optional<QByteArray> data = readData(sessionItem);
    if (!data)
        return std::nullopt;
    return AuthSession::fromJson(*data);
}

void deleteAuthSession()
{
    deleteItem(sessionItem);
}

std::optional<LinearAccount> loadLinearAccount()
{
    const std::optional<QByteArray> data = readData(linearTokenItem);
    if (!data)
        return std::nullopt;
    if (std::optional<LinearAccount> account = LinearAccount::fromJson(*data);
        account && !account->accessToken.isEmpty())
        return account;
    // The bare-token form: a pasted key kept as plain text.
    std::optional<QString> text = decodeUtf8(*data);
    if (!text || text->isEmpty())
        return std::nullopt;
    return LinearAccount { *text, std::nullopt, std::nullopt };
}

void saveLinearAccount(const QString &accessToken)
{
    save(LinearAccount { accessToken, std::nullopt, std::nullopt }.toJson(), linearTokenItem);
}

} // namespace KeychainStore
