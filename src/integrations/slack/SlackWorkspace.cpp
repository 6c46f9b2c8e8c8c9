#include "integrations/slack/SlackWorkspace.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

namespace {

std::optional<QString> slackStoredText(Settings &settings, const QString &key)
{
    const QVariant value = settings.storedValue(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

SlackWorkspace::SlackWorkspace(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    reload();
}

SlackWorkspace &SlackWorkspace::shared()
{
    static SlackWorkspace *workspace = new SlackWorkspace();
    return *workspace;
}

Settings &SlackWorkspace::settings() const
{
    return m_settings ? *m_settings : Settings::shared();
}

void SlackWorkspace::reload()
{
    m_userID = slackStoredText(settings(), SettingsKeys::slackUserID);
    if (m_userID && m_userID->isEmpty())
        m_userID.reset();
    m_userName = slackStoredText(settings(), SettingsKeys::slackUserName);
    m_teamName = slackStoredText(settings(), SettingsKeys::slackTeamName);
    Q_EMIT changed();
}

void SlackWorkspace::update(const SlackClient::Identity &identity)
{
    // An empty user id names nobody: the identity stays unknown, so a hand-off asks to reconnect.
    if (identity.userID.isEmpty()) {
        m_userID.reset();
        settings().remove(SettingsKeys::slackUserID);
    } else {
        m_userID = identity.userID;
        settings().setStoredValue(SettingsKeys::slackUserID, identity.userID);
    }
    m_userName = identity.userName;
    m_teamName = identity.teamName;
    settings().setStoredValue(SettingsKeys::slackUserName, identity.userName);
    settings().setStoredValue(SettingsKeys::slackTeamName, identity.teamName);
    Q_EMIT changed();
}

void SlackWorkspace::disconnect()
{
    m_userID.reset();
    settings().remove(SettingsKeys::slackUserID);
    m_userName.reset();
    m_teamName.reset();
    settings().remove(SettingsKeys::slackUserName);
    settings().remove(SettingsKeys::slackTeamName);
    KeychainStore::deleteItem(QString(KeychainStore::slackTokenItem));
    SlackClient::clearUserCaches();
    Q_EMIT changed();
}
