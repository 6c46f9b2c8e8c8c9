#include "account/KeychainStore.h"

#include "base/text/TextHelpers.h"

#include "BuildConfig.h"

#include <QtCore/QStringDecoder>

#include <atomic>

using namespace Qt::StringLiterals;

namespace {

std::atomic<quint64> deleteAllRuns { 0 };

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
    return SecretStorage::store(service, name, data, itemLabel(name)) == SecretStatus::ok;
}

void saveString(const QString &text, const QString &name)
{
    save(text.toUtf8(), name);
}

void deleteItem(const QString &name)
{
    SecretStorage::remove(service, name);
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
    if (std::optional<QString> team = readString(organizationKeyItem(*name)))
        return team;
    if (std::optional<QString> own = readString(*name + u"-api-key"_s))
        return own;
    if (provider == AIProvider::anthropic)
        return usableDefaultAnthropicKey(QString::fromUtf8(BuildConfig::defaultAnthropicKey));
    return std::nullopt;
}

std::optional<QString> anthropicAPIKey()
{
    return providerKey(AIProvider::anthropic);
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
