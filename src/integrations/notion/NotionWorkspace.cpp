#include "integrations/notion/NotionWorkspace.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "vault/notes/NoteDestinationLogic.h"

namespace {

std::optional<QString> notionStoredText(Settings &settings, const QString &key)
{
    const QVariant value = settings.storedValue(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

} // namespace

NotionWorkspace::NotionWorkspace(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    reload();
}

NotionWorkspace &NotionWorkspace::shared()
{
    static NotionWorkspace *workspace = new NotionWorkspace();
    return *workspace;
}

Settings &NotionWorkspace::settings() const
{
    return m_settings ? *m_settings : Settings::shared();
}

void NotionWorkspace::reload()
{
    m_integrationName = notionStoredText(settings(), SettingsKeys::notionIntegrationName);
    m_workspaceName = notionStoredText(settings(), SettingsKeys::notionWorkspaceName);
    Q_EMIT changed();
}

void NotionWorkspace::update(const QString &integrationName, const std::optional<QString> &workspaceName)
{
    m_integrationName = integrationName;
    m_workspaceName = workspaceName;
    settings().setStoredValue(SettingsKeys::notionIntegrationName, integrationName);
    if (workspaceName)
        settings().setStoredValue(SettingsKeys::notionWorkspaceName, *workspaceName);
    else
        settings().remove(SettingsKeys::notionWorkspaceName);
    Q_EMIT changed();
}

void NotionWorkspace::disconnect()
{
    m_integrationName.reset();
    m_workspaceName.reset();
    settings().remove(SettingsKeys::notionIntegrationName);
    settings().remove(SettingsKeys::notionWorkspaceName);
    KeychainStore::deleteItem(QString(KeychainStore::notionTokenItem));
    const QVariant stored = settings().storedValue(SettingsKeys::obsidianNoteDestination.name);
    const NoteDestination destination = NoteDestinationLogic::fromStorage(
        stored.isValid() && !stored.isNull() ? std::optional(stored.toString()) : std::nullopt);
    if (destination.kind == NoteDestination::Kind::notionPage)
        settings().setValue(SettingsKeys::obsidianNoteDestination, QStringLiteral("auto"));
    Q_EMIT changed();
}
