#include "platform/secrets/SecretStorage.h"

#include "platform/secrets/SecretsLogging.h"

// The object-path calls (a search that builds no item objects, a value fetched by path) are in the
// part of the API libsecret marks as subject to change; they have kept their form since 0.7.
#define SECRET_API_SUBJECT_TO_CHANGE
#include <libsecret/secret.h>

#include <QtCore/QHash>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct ValueUnref {
    void operator()(SecretValue *value) const { secret_value_unref(value); }
};
struct ErrorFree {
    void operator()(GError *error) const { g_error_free(error); }
};
struct HashTableUnref {
    void operator()(GHashTable *table) const { g_hash_table_unref(table); }
};

using ServicePtr = std::unique_ptr<SecretService, GObjectUnref>;
using CollectionPtr = std::unique_ptr<SecretCollection, GObjectUnref>;
using ItemPtr = std::unique_ptr<SecretItem, GObjectUnref>;
using ValuePtr = std::unique_ptr<SecretValue, ValueUnref>;
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;
using AttributesPtr = std::unique_ptr<GHashTable, HashTableUnref>;

// Our own schema: the xdg:schema attribute that libsecret adds keeps our items apart from other
// programs' items that happen to use the same attribute names.
const SecretSchema *itemSchema()
{
    static const SecretSchema schema = {
        "tamsorvell.pravel.Secret",
        SECRET_SCHEMA_NONE,
        {
            { "service", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { "account", SECRET_SCHEMA_ATTRIBUTE_STRING },
            { nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING },
        },
    };
    return &schema;
}

std::atomic<quint64> secretServiceCalls { 0 };

// The object path of the one item each read found, by service and account. A path names no secret;
// reading a known path takes one round trip instead of two. Any change to the item through this
// process or reported by the keyring forgets it, and a path that no longer gives a value is
// searched for again, so every answer stays the search's.
struct KnownPaths {
    std::mutex mutex;
    QHash<QString, QByteArray> paths;
};

KnownPaths &knownPaths()
{
    // Never destroyed: workers may still read a key while the process exits.
    static auto *known = new KnownPaths();
    return *known;
}

QString pathKey(const QString &service, const QString &account)
{
    return service + QChar(0x1f) + account;
}

QByteArray knownPath(const QString &key)
{
    KnownPaths &known = knownPaths();
    const std::lock_guard lock(known.mutex);
    return known.paths.value(key);
}

void rememberPath(const QString &key, const QByteArray &path)
{
    KnownPaths &known = knownPaths();
    const std::lock_guard lock(known.mutex);
    if (path.isEmpty())
        known.paths.remove(key);
    else
        known.paths.insert(key, path);
}

// The attribute values must outlive the table, which only points at them.
struct Attributes {
    Attributes(const QString &service, const std::optional<QString> &account)
        : serviceUtf8(service.toUtf8())
        , accountUtf8(account.value_or(QString()).toUtf8())
        , table(g_hash_table_new(g_str_hash, g_str_equal))
    {
        g_hash_table_insert(table.get(), const_cast<char *>("service"), serviceUtf8.data());
        if (account)
            g_hash_table_insert(table.get(), const_cast<char *>("account"), accountUtf8.data());
    }
    QByteArray serviceUtf8;
    QByteArray accountUtf8;
    AttributesPtr table;
};

SecretStatus statusFor(const GError *error)
{
    if (error == nullptr)
        return SecretStatus::failed;
    if (error->domain == SECRET_ERROR) {
        switch (error->code) {
        case SECRET_ERROR_IS_LOCKED:
            return SecretStatus::locked;
        case SECRET_ERROR_NO_SUCH_OBJECT:
            return SecretStatus::notFound;
        default:
            return SecretStatus::failed;
        }
    }
    if (error->domain == G_DBUS_ERROR) {
        switch (error->code) {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_NO_NETWORK:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_BAD_ADDRESS:
        case G_DBUS_ERROR_FILE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return SecretStatus::unavailable;
        default:
            return SecretStatus::failed;
        }
    }
    if (error->domain == G_IO_ERROR) {
        switch (error->code) {
        case G_IO_ERROR_DBUS_ERROR: {
            // A remote error GIO does not know by name.
            char *name = g_dbus_error_get_remote_error(error);
            const bool locked = name != nullptr && qstrcmp(name, "org.freedesktop.Secret.Error.IsLocked") == 0;
            g_free(name);
            return locked ? SecretStatus::locked : SecretStatus::failed;
        }
        case G_IO_ERROR_CANCELLED:
        case G_IO_ERROR_TIMED_OUT:
            return SecretStatus::failed;
        default:
            // Connecting to the bus failed (no socket, refused, closed).
            return SecretStatus::unavailable;
        }
    }
    return SecretStatus::failed;
}

void logFailure(const char *operation, const QString &account, SecretStatus status, const GError *error)
{
    qCWarning(lcSecrets).nospace() << operation << " of item " << account << ": " << secretStatusLabel(status);
    if (error != nullptr)
        qCDebug(lcSecrets) << "keyring said:" << error->message;
}

ServicePtr connectService(SecretStatus &status, ErrorPtr &error)
{
    GError *raw = nullptr;
    ServicePtr service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &raw));
    error.reset(raw);
    if (!service || raw != nullptr) {
        status = raw != nullptr ? statusFor(raw) : SecretStatus::unavailable;
        return nullptr;
    }
    return service;
}

// Every item with the attributes, locked ones included; no prompt to unlock is ever shown.
std::vector<ItemPtr> searchItems(SecretService *service, const Attributes &attributes, SecretSearchFlags flags,
    SecretStatus &status, ErrorPtr &error)
{
    GError *raw = nullptr;
    GList *found = secret_service_search_sync(service, itemSchema(), attributes.table.get(),
        static_cast<SecretSearchFlags>(flags | SECRET_SEARCH_ALL), nullptr, &raw);
    error.reset(raw);
    std::vector<ItemPtr> items;
    for (GList *l = found; l != nullptr; l = l->next)
        items.emplace_back(static_cast<SecretItem *>(l->data));
    g_list_free(found);
    if (raw != nullptr) {
        status = statusFor(raw);
        items.clear();
    } else {
        status = SecretStatus::ok;
    }
    return items;
}

// Object paths of the unlocked and of the locked items with the attributes: one call, no item objects.
struct StrvFree {
    void operator()(gchar **strings) const { g_strfreev(strings); }
};
using StrvPtr = std::unique_ptr<gchar *, StrvFree>;
struct FoundPaths {
    StrvPtr unlocked;
    StrvPtr locked;
};

FoundPaths searchPaths(SecretService *service, const Attributes &attributes, SecretStatus &status, ErrorPtr &error)
{
    GError *raw = nullptr;
    gchar **unlocked = nullptr;
    gchar **locked = nullptr;
    const gboolean ok = secret_service_search_for_dbus_paths_sync(
        service, itemSchema(), attributes.table.get(), nullptr, &unlocked, &locked, &raw);
    error.reset(raw);
    FoundPaths found { StrvPtr(unlocked), StrvPtr(locked) };
    if (raw != nullptr || !ok) {
        status = raw != nullptr ? statusFor(raw) : SecretStatus::failed;
        if (status == SecretStatus::ok)
            status = SecretStatus::failed;
        return {};
    }
    status = SecretStatus::ok;
    return found;
}

// The value of the item at `path`; none, with the keyring's error when it gave one, when it
// refuses (gone, locked, replaced).
ValuePtr valueAtPath(SecretService *service, const char *path, ErrorPtr &error)
{
    GError *raw = nullptr;
    ValuePtr value(secret_service_get_secret_for_dbus_path_sync(service, path, nullptr, &raw));
    error.reset(raw);
    return value;
}

SecretRead valueRead(SecretValue *value)
{
    gsize length = 0;
    const gchar *bytes = secret_value_get(value, &length);
    return { SecretStatus::ok, QByteArray(bytes, static_cast<qsizetype>(length)) };
}

// Saves replace in place, so there is normally one item; should another collection hold one too,
// the most recently changed value wins.
SecretRead readNewest(SecretService *service, const Attributes &attributes, const QString &account)
{
    SecretStatus status = SecretStatus::failed;
    ErrorPtr error;
    const std::vector<ItemPtr> items = searchItems(service, attributes, SECRET_SEARCH_LOAD_SECRETS, status, error);
    if (status != SecretStatus::ok) {
        logFailure("read", account, status, error.get());
        return { status, {} };
    }
    if (items.empty())
        return { SecretStatus::notFound, {} };

    bool sawLocked = false;
    ValuePtr newest;
    guint64 newestModified = 0;
    for (const ItemPtr &item : items) {
        if (secret_item_get_locked(item.get())) {
            sawLocked = true;
            continue;
        }
        ValuePtr value(secret_item_get_secret(item.get()));
        const guint64 modified = secret_item_get_modified(item.get());
        if (value && (!newest || modified > newestModified)) {
            newest = std::move(value);
            newestModified = modified;
        }
    }
    if (!newest) {
        status = sawLocked ? SecretStatus::locked : SecretStatus::failed;
        logFailure("read", account, status, nullptr);
        return { status, {} };
    }
    return valueRead(newest.get());
}

} // namespace

const char *secretStatusLabel(SecretStatus status)
{
    switch (status) {
    case SecretStatus::ok:
        return "ok";
    case SecretStatus::notFound:
        return "not found";
    case SecretStatus::locked:
        return "locked";
    case SecretStatus::unavailable:
        return "keyring unavailable";
    case SecretStatus::failed:
        return "failed";
    }
    return "failed";
}

namespace SecretStorage {

SecretRead read(const QString &service, const QString &account)
{
    secretServiceCalls.fetch_add(1, std::memory_order_relaxed);
    SecretStatus status = SecretStatus::failed;
    ErrorPtr error;
    ServicePtr secretService = connectService(status, error);
    if (!secretService) {
        logFailure("read", account, status, error.get());
        return { status, {} };
    }

    const QString key = pathKey(service, account);
    if (const QByteArray path = knownPath(key); !path.isEmpty()) {
        ErrorPtr ignored;
        if (const ValuePtr value = valueAtPath(secretService.get(), path.constData(), ignored))
            return valueRead(value.get());
        // Gone, locked or replaced: the search below gives the answer.
        rememberPath(key, {});
    }

    const Attributes attributes(service, account);
    const FoundPaths found = searchPaths(secretService.get(), attributes, status, error);
    if (status != SecretStatus::ok) {
        logFailure("read", account, status, error.get());
        return { status, {} };
    }
    const guint unlockedCount = found.unlocked ? g_strv_length(found.unlocked.get()) : 0;
    const bool sawLocked = found.locked && g_strv_length(found.locked.get()) > 0;
    if (unlockedCount == 0) {
        if (!sawLocked)
            return { SecretStatus::notFound, {} };
        logFailure("read", account, SecretStatus::locked, nullptr);
        return { SecretStatus::locked, {} };
    }
    // Several readable items are rare (another collection holds one too): their dates decide.
    if (unlockedCount > 1)
        return readNewest(secretService.get(), attributes, account);

    // The usual case: one item, whose value alone is fetched.
    const ValuePtr value = valueAtPath(secretService.get(), found.unlocked.get()[0], error);
    if (GError *raw = error.get(); raw != nullptr || !value) {
        status = raw != nullptr ? statusFor(raw) : (sawLocked ? SecretStatus::locked : SecretStatus::failed);
        if (status == SecretStatus::ok)
            status = SecretStatus::failed;
        logFailure("read", account, status, raw);
        return { status, {} };
    }
    rememberPath(key, QByteArray(found.unlocked.get()[0]));
    return valueRead(value.get());
}

SecretStatus store(const QString &service, const QString &account, const QByteArray &value, const QString &label)
{
    secretServiceCalls.fetch_add(1, std::memory_order_relaxed);
    rememberPath(pathKey(service, account), {});
    SecretStatus status = SecretStatus::failed;
    ErrorPtr error;
    ServicePtr secretService = connectService(status, error);
    if (!secretService) {
        logFailure("store", account, status, error.get());
        return status;
    }

    GError *raw = nullptr;
    CollectionPtr collection(secret_collection_for_alias_sync(
        secretService.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &raw));
    error.reset(raw);
    if (raw != nullptr || !collection) {
        // No default collection at all counts as no keyring.
        status = raw != nullptr ? statusFor(raw) : SecretStatus::unavailable;
        if (status == SecretStatus::notFound)
            status = SecretStatus::unavailable;
        logFailure("store", account, status, raw);
        return status;
    }
    // Writing into a locked collection would make the service ask the user to unlock it; we refuse
    // instead, the same way a read of a locked item gives nothing.
    if (secret_collection_get_locked(collection.get())) {
        logFailure("store", account, SecretStatus::locked, nullptr);
        return SecretStatus::locked;
    }

    const Attributes attributes(service, account);
    ValuePtr secret(secret_value_new(value.constData(), value.size(), "application/octet-stream"));
    const QByteArray labelUtf8 = label.toUtf8();
    ItemPtr item(secret_item_create_sync(collection.get(), itemSchema(), attributes.table.get(), labelUtf8.constData(),
        secret.get(), SECRET_ITEM_CREATE_REPLACE, nullptr, &raw));
    error.reset(raw);
    if (raw != nullptr || !item) {
        status = raw != nullptr ? statusFor(raw) : SecretStatus::failed;
        if (status == SecretStatus::notFound || status == SecretStatus::ok)
            status = SecretStatus::failed;
        logFailure("store", account, status, raw);
        return status;
    }
    return SecretStatus::ok;
}

SecretStatus remove(const QString &service, const QString &account)
{
    secretServiceCalls.fetch_add(1, std::memory_order_relaxed);
    rememberPath(pathKey(service, account), {});
    SecretStatus status = SecretStatus::failed;
    ErrorPtr error;
    ServicePtr secretService = connectService(status, error);
    if (!secretService) {
        logFailure("delete", account, status, error.get());
        return status;
    }

    const Attributes attributes(service, account);
    const std::vector<ItemPtr> items = searchItems(secretService.get(), attributes, SECRET_SEARCH_NONE, status, error);
    if (status != SecretStatus::ok) {
        logFailure("delete", account, status, error.get());
        return status;
    }

    int deleted = 0;
    bool sawLocked = false;
    std::optional<SecretStatus> failure;
    for (const ItemPtr &item : items) {
        if (secret_item_get_locked(item.get())) {
            sawLocked = true;
            continue;
        }
        GError *raw = nullptr;
        if (secret_item_delete_sync(item.get(), nullptr, &raw)) {
            ++deleted;
        } else {
            const SecretStatus itemStatus = statusFor(raw);
            // An item that went away meanwhile is as good as deleted.
            if (itemStatus != SecretStatus::notFound) {
                failure = itemStatus;
                logFailure("delete", account, itemStatus, raw);
            }
        }
        if (raw != nullptr)
            g_error_free(raw);
    }
    if (failure)
        return *failure;
    if (sawLocked) {
        logFailure("delete", account, SecretStatus::locked, nullptr);
        return SecretStatus::locked;
    }
    return deleted > 0 ? SecretStatus::ok : SecretStatus::notFound;
}

SecretListing list(const QString &service)
{
    secretServiceCalls.fetch_add(1, std::memory_order_relaxed);
    SecretStatus status = SecretStatus::failed;
    ErrorPtr error;
    ServicePtr secretService = connectService(status, error);
    if (!secretService) {
        logFailure("list", service, status, error.get());
        return { status, {} };
    }
    const Attributes attributes(service, std::nullopt);
    const std::vector<ItemPtr> items = searchItems(secretService.get(), attributes, SECRET_SEARCH_NONE, status, error);
    if (status != SecretStatus::ok) {
        logFailure("list", service, status, error.get());
        return { status, {} };
    }
    QStringList accounts;
    for (const ItemPtr &item : items) {
        if (secret_item_get_locked(item.get()))
            continue;
        const AttributesPtr table(secret_item_get_attributes(item.get()));
        if (!table)
            continue;
        const auto *account = static_cast<const char *>(g_hash_table_lookup(table.get(), "account"));
        if (account != nullptr)
            accounts.append(QString::fromUtf8(account));
    }
    accounts.removeDuplicates();
    return { SecretStatus::ok, accounts };
}

void forgetItemPaths()
{
    KnownPaths &known = knownPaths();
    const std::lock_guard lock(known.mutex);
    known.paths.clear();
}

quint64 callCount()
{
    return secretServiceCalls.load(std::memory_order_relaxed);
}

} // namespace SecretStorage
