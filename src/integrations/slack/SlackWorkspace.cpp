/*
 * Holds the connected Slack user's id, user name and team name in memory and mirrors them in the
 * connection records. Construction and reload fill the members from the records. update and
 * disconnect go the other way: members first, then the records, and changed last, so a slot that
 * reads the getters sees the new identity.
 */
#include "integrations/slack/SlackWorkspace.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/ConnectionRecords.h"

SlackWorkspace::SlackWorkspace(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // Runs before the first reload, so that reload reads the records as the move left them.
    records().moveFromSettings();
    reload();
    connect(&records(), &ConnectionRecords::reloaded, this, &SlackWorkspace::reload);
}

SlackWorkspace &SlackWorkspace::shared()
{
    // Allocated on first use and not deleted, so references to it stay valid through static
    // destruction.
    static SlackWorkspace *workspace = new SlackWorkspace();
    return *workspace;
}

Settings &SlackWorkspace::settings() const
{
    return m_settings ? *m_settings : Settings::shared();
}

ConnectionRecords &SlackWorkspace::records() const
{
    return ConnectionRecords::of(settings());
}

void SlackWorkspace::reload()
{
    m_userID = records().text(SettingsKeys::slackUserID);
    if (m_userID && m_userID->isEmpty())
        m_userID.reset();
    m_userName = records().text(SettingsKeys::slackUserName);
    m_teamName = records().text(SettingsKeys::slackTeamName);
    Q_EMIT changed();
}

void SlackWorkspace::update(const SlackClient::Identity &identity)
{
    // An empty user id names nobody: the identity stays unknown, so a hand-off asks to reconnect.
    m_userID = identity.userID.isEmpty() ? std::nullopt : std::optional(identity.userID);
    m_userName = identity.userName;
    m_teamName = identity.teamName;
    records().setText({ { SettingsKeys::slackUserID, m_userID }, { SettingsKeys::slackUserName, m_userName },
        { SettingsKeys::slackTeamName, m_teamName } });
    Q_EMIT changed();
}

void SlackWorkspace::disconnect()
{
    m_userID.reset();
    m_userName.reset();
    m_teamName.reset();
    records().setText({ { SettingsKeys::slackUserID, std::nullopt }, { SettingsKeys::slackUserName, std::nullopt },
        { SettingsKeys::slackTeamName, std::nullopt } });
    // The token item and the caches go before changed is emitted, so listeners don't run between
    // the two halves of a disconnect.
    KeychainStore::deleteItem(QString(KeychainStore::slackTokenItem));
    SlackClient::clearUserCaches();
    Q_EMIT changed();
}
