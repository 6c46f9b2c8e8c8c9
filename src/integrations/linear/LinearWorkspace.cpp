/*
 * Holds the connected Linear identity in memory as a copy of four texts in ConnectionRecords, and
 * tells listeners when it may have changed. The copy is filled at construction and again when the
 * records reload; update() and disconnect() change copy and records together. Both also call the
 * feed hooks, if set, at different points in their order.
 */
#include "integrations/linear/LinearWorkspace.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/ConnectionRecords.h"
#include "integrations/linear/LinearTokenStore.h"

LinearWorkspace::LinearWorkspace(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // Has to come before read(), so that values moved out of the settings are already in the first
    // copy.
    records().moveFromSettings();
    read();
    // changed() is emitted on each reload, even if the four texts are the same. The feed hooks are
    // not called here.
    connect(&records(), &ConnectionRecords::reloaded, this, [this] {
        read();
        Q_EMIT changed();
    });
}

void LinearWorkspace::read()
{
    const ConnectionRecords &stored = records();
    m_organizationName = stored.text(SettingsKeys::linearOrganizationName);
    m_userName = stored.text(SettingsKeys::linearUserName);
    m_userID = stored.text(SettingsKeys::linearUserID);
    m_urlKey = stored.text(SettingsKeys::linearURLKey);
}

// Created on first use and never deleted, so it stays valid for code that still runs at exit.
LinearWorkspace &LinearWorkspace::shared()
{
    static LinearWorkspace *workspace = new LinearWorkspace();
    return *workspace;
}

Settings &LinearWorkspace::settings() const
{
    return m_settings ? *m_settings : Settings::shared();
}

ConnectionRecords &LinearWorkspace::records() const
{
    return ConnectionRecords::of(settings());
}

// Copy and records are both written before the signal and the refresh, so whoever reacts sees the
// new identity.
void LinearWorkspace::update(const LinearClient::Identity &identity)
{
    m_organizationName = identity.organizationName;
    m_userName = identity.userName;
    m_userID = identity.userID;
    m_urlKey = identity.urlKey;
    records().setText({ { SettingsKeys::linearOrganizationName, identity.organizationName },
        { SettingsKeys::linearUserName, identity.userName }, { SettingsKeys::linearUserID, identity.userID },
        { SettingsKeys::linearURLKey, identity.urlKey } });
    Q_EMIT changed();
    if (m_feed.refresh)
        m_feed.refresh(true);
}

void LinearWorkspace::disconnect()
{
    // Calls the feed's hook and leaves it installed; the resets below clear optionals. The hook
    // runs first, while the old identity can still be read.
    if (m_feed.reset)
        m_feed.reset();
    m_organizationName.reset();
    m_userName.reset();
    m_userID.reset();
    m_urlKey.reset();
    records().setText({ { SettingsKeys::linearOrganizationName, std::nullopt },
        { SettingsKeys::linearUserName, std::nullopt }, { SettingsKeys::linearUserID, std::nullopt },
        { SettingsKeys::linearURLKey, std::nullopt } });
    LinearTokenStore::shared().invalidate();
    KeychainStore::deleteItem(QString(KeychainStore::linearTokenItem));
    // Comes last, so listeners find the identity cleared and the token's removal already
    // requested.
    Q_EMIT changed();
}
