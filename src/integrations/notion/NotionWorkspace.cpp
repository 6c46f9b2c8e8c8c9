/*
 * Keeps the two connection names in memory as a copy of the connection records and emits changed()
 * whenever that copy is set. The constructor and the records' reloaded signal both lead to
 * reload(), which fills the copy from the records; update() and disconnect() go the other way,
 * setting the copy first and then writing the records. The settings, and the records found through
 * them, are looked up again at each use.
 */
#include "integrations/notion/NotionWorkspace.h"

#include "account/KeychainStore.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/ConnectionRecords.h"
#include "vault/notes/NoteDestinationLogic.h"

NotionWorkspace::NotionWorkspace(Settings *settings, QObject *parent)
    : QObject(parent)
    , m_settings(settings)
{
    // Comes before reload(), so that whatever is moved into the records is already there when the
    // names are read.
    records().moveFromSettings();
    reload();
    connect(&records(), &ConnectionRecords::reloaded, this, &NotionWorkspace::reload);
}

NotionWorkspace &NotionWorkspace::shared()
{
    // Allocated once and not deleted, so references to it stay valid through static destruction.
    static NotionWorkspace *workspace = new NotionWorkspace();
    return *workspace;
}

Settings &NotionWorkspace::settings() const
{
    return m_settings ? *m_settings : Settings::shared();
}

ConnectionRecords &NotionWorkspace::records() const
{
    return ConnectionRecords::of(settings());
}

void NotionWorkspace::reload()
{
    m_integrationName = records().text(SettingsKeys::notionIntegrationName);
    m_workspaceName = records().text(SettingsKeys::notionWorkspaceName);
    Q_EMIT changed();
}

void NotionWorkspace::update(const QString &integrationName, const std::optional<QString> &workspaceName)
{
    m_integrationName = integrationName;
    m_workspaceName = workspaceName;
    records().setText(
        { { SettingsKeys::notionIntegrationName, integrationName }, { SettingsKeys::notionWorkspaceName, workspaceName } });
    Q_EMIT changed();
}

// The name hides QObject::disconnect in this class; undoing a signal connection from here needs
// the qualified name.
void NotionWorkspace::disconnect()
{
    m_integrationName.reset();
    m_workspaceName.reset();
    records().setText({ { SettingsKeys::notionIntegrationName, std::nullopt },
        { SettingsKeys::notionWorkspaceName, std::nullopt } });
    KeychainStore::deleteItem(QString(KeychainStore::notionTokenItem));
    const QVariant stored = settings().storedValue(SettingsKeys::obsidianNoteDestination.name);
    const NoteDestination destination = NoteDestinationLogic::fromStorage(
        stored.isValid() && !stored.isNull() ? std::optional(stored.toString()) : std::nullopt);
    // Other destinations stay as they are, since they do not depend on Notion.
    if (destination.kind == NoteDestination::Kind::notionPage)
        settings().setValue(SettingsKeys::obsidianNoteDestination, QStringLiteral("auto"));
    Q_EMIT changed();
}
