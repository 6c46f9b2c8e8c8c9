#include "integrations/linear/LinearWorkspace.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/linear/LinearTokenStore.h"

namespace {

std::optional<QString> storedText(const Settings &settings, const QString &key)
{
    const QVariant value = settings.storedValue(key);
    if (!value.isValid())
        return std::nullopt;
    return Settings::convert<QString>(value);
}

void storeOrRemove(Settings &settings, const QString &key, const QString &value)
{
    settings.setStoredValue(key, value);
}

} // namespace

LinearWorkspace::LinearWorkspace(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    m_organizationName = storedText(this->settings(), SettingsKeys::linearOrganizationName);
    m_userName = storedText(this->settings(), SettingsKeys::linearUserName);
    m_userID = storedText(this->settings(), SettingsKeys::linearUserID);
    m_urlKey = storedText(this->settings(), SettingsKeys::linearURLKey);
}

LinearWorkspace &LinearWorkspace::shared()
{
    static LinearWorkspace *workspace = new LinearWorkspace();
    return *workspace;
}

Settings &LinearWorkspace::settings() const
{
    return m_settings ? *m_settings : Settings::shared();
}

void LinearWorkspace::update(const LinearClient::Identity &identity)
{
    m_organizationName = identity.organizationName;
    m_userName = identity.userName;
    m_userID = identity.userID;
    m_urlKey = identity.urlKey;
    Settings &store = settings();
    storeOrRemove(store, SettingsKeys::linearOrganizationName, identity.organizationName);
    storeOrRemove(store, SettingsKeys::linearUserName, identity.userName);
    storeOrRemove(store, SettingsKeys::linearUserID, identity.userID);
    storeOrRemove(store, SettingsKeys::linearURLKey, identity.urlKey);
    Q_EMIT changed();
    if (m_feed.refresh)
        m_feed.refresh(true);
}

void LinearWorkspace::disconnect()
{
    if (m_feed.reset)
        m_feed.reset();
    m_organizationName.reset();
    m_userName.reset();
    m_userID.reset();
    m_urlKey.reset();
    Settings &store = settings();
    store.remove(SettingsKeys::linearOrganizationName);
    store.remove(SettingsKeys::linearUserName);
    store.remove(SettingsKeys::linearUserID);
    store.remove(SettingsKeys::linearURLKey);
    LinearTokenStore::shared().invalidate();
    KeychainStore::deleteItem(QString(KeychainStore::linearTokenItem));
    Q_EMIT changed();
}
