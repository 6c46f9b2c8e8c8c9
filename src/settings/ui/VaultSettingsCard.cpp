/*
 * Exposes the vault settings to QML without keeping any of them: the getters read the vault, the
 * indexer, Settings and NotionWorkspace afresh at each call. Setters and actions only write to
 * those objects; the card follows through their change signals, which the constructor joins into
 * the single `changed`. Picking a file is asynchronous: browse() opens the picker and `picked`
 * returns the URL with its purpose, to be passed to the matching connect or choose method.
 */
#include "VaultSettingsCard.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "integrations/notion/NotionWorkspace.h"
#include "settings/cards/VaultSettingsLogic.h"
#include "vault/ui/VaultDestinationPicker.h"
#include "vault/ObsidianIndexer.h"
#include "vault/ObsidianVault.h"
#include "vault/WordEmbedding.h"
#include "vault/notes/NoteCardLogic.h"
#include "vault/notes/NoteDestinationLogic.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QStandardPaths>
#include <QtQml/QQmlEngine>

using namespace Qt::StringLiterals;

VaultSettingsCard::VaultSettingsCard(QObject *parent)
    : VaultSettingsCard(ObsidianVault::shared(), ObsidianIndexer::shared(), parent)
{
}

// The card keeps references, so both objects must outlive it. Only these two can be substituted:
// Settings and NotionWorkspace are the shared ones whichever constructor is used.
VaultSettingsCard::VaultSettingsCard(ObsidianVault &vault, ObsidianIndexer &indexer, QObject *parent)
    : QObject(parent)
    , m_vault(vault)
    , m_indexer(indexer)
{
    connect(&m_vault, &ObsidianVault::changed, this, &VaultSettingsCard::changed);
    connect(&NotionWorkspace::shared(), &NotionWorkspace::changed, this, &VaultSettingsCard::changed);
    connect(&m_indexer, &ObsidianIndexer::changed, this, &VaultSettingsCard::changed);
    // Fires for a change to any setting, not just the vault's, so all bindings are read again each
    // time; the getters should stay cheap.
    connect(&Settings::shared(), &Settings::valueChanged, this, &VaultSettingsCard::changed);
}

bool VaultSettingsCard::connected() const
{
    return m_vault.isConnected();
}

QString VaultSettingsCard::subtitle() const
{
    return VaultSettingsLogic::subtitle(m_vault.location());
}

QString VaultSettingsCard::statusMessage() const
{
    // Other states give an empty text, even if the vault has a message.
    return m_vault.status() == ObsidianVault::Status::unreadable ? m_vault.statusMessage() : QString();
}

QString VaultSettingsCard::vaultPath() const
{
    return m_vault.location().value_or(QString());
}

QUrl VaultSettingsCard::vaultFolder() const
{
    const auto location = m_vault.location();
    // Falls back to the home folder, so a folder dialog has somewhere to start. An unconnected
    // vault can't be told from this value; use connected() for that.
    return location ? QUrl::fromLocalFile(*location) : QUrl::fromLocalFile(QDir::homePath());
}

bool VaultSettingsCard::recallEnabled() const
{
    return Settings::shared().value(SettingsKeys::obsidianRecallEnabled);
}

void VaultSettingsCard::setRecallEnabled(bool enabled)
{
    // No `changed` is emitted here; it comes from Settings::valueChanged through the constructor's
    // connection.
    Settings::shared().setValue(SettingsKeys::obsidianRecallEnabled, enabled);
}

bool VaultSettingsCard::autoSaveTakeaways() const
{
    return Settings::shared().value(SettingsKeys::obsidianAutoSaveTakeaways);
}

void VaultSettingsCard::setAutoSaveTakeaways(bool enabled)
{
    Settings::shared().setValue(SettingsKeys::obsidianAutoSaveTakeaways, enabled);
}

QString VaultSettingsCard::routerNotePath() const
{
    return Settings::shared().value(SettingsKeys::obsidianRouterNotePath);
}

QString VaultSettingsCard::instructionsDetail() const
{
    return VaultSettingsLogic::instructionsDetail(m_vault.instructionsNote(), routerNotePath());
}

bool VaultSettingsCard::indexing() const
{
    return m_indexer.isIndexing();
}

QString VaultSettingsCard::indexStatus() const
{
    // The message is passed on only in the failed state, so the text of an earlier failure can't
    // show up after a later success.
    const std::optional<QString> failure = m_indexer.state() == ObsidianIndexer::State::failed
        ? std::optional(m_indexer.failureMessage())
        : std::nullopt;
    // Either sign is enough: notes already embedded count even if no embedding is loaded now, and
    // a loaded one counts while the number of embedded notes is still 0.
    const bool hasEmbedding = m_indexer.embeddedNoteCount() >= 1 || WordEmbeddings::current() != nullptr;
    return VaultSettingsLogic::indexStatus(failure, m_indexer.indexedNoteCount(), m_indexer.embeddedNoteCount(),
        hasEmbedding);
}

QString VaultSettingsCard::destinationLabel() const
{
    return NoteDestinationLogic::menuTitle(NoteDestinationLogic::saved());
}

QString VaultSettingsCard::destinationDetail() const
{
    return VaultSettingsLogic::destinationDetail(
        NoteDestinationLogic::saved(), m_vault.isConnected(), NotionWorkspace::shared().isConnected());
}

QVariantList VaultSettingsCard::destinationItems() const
{
    QVariantList items;
    // The vault and Notion connections are both passed in, so the menu is worked out again when
    // either changes. QML hands an entry's "storage" string back to selectDestination().
    for (const auto &item : VaultSettingsLogic::destinationItems(NoteDestinationLogic::saved(),
             NoteDestinationLogic::recent(), m_vault.isConnected(), NotionWorkspace::shared().isConnected())) {
        items.append(QVariantMap { { u"title"_s, NoteDestinationLogic::menuTitle(item.destination) },
            { u"storage"_s, NoteDestinationLogic::storageValue(item.destination) }, { u"checked"_s, item.checked } });
    }
    return items;
}

bool VaultSettingsCard::notionConnected() const
{
    return NotionWorkspace::shared().isConnected();
}

bool VaultSettingsCard::looksLikeVault(const QUrl &folder) const
{
    // Only the presence of the name is tested: for /home/me/Notes it looks for
    // /home/me/Notes/.obsidian. connectVault() doesn't repeat the test, so asking first is up to
    // the caller.
    return QFileInfo::exists(folder.toLocalFile() + u"/.obsidian"_s);
}

void VaultSettingsCard::connectVault(const QUrl &folder)
{
    // An empty URL, as from a cancelled dialog, leaves the present connection alone.
    if (folder.isEmpty())
        return;
    // Connected first, so that the refresh is asked for when the vault already has its new folder.
    m_vault.connectTo(folder.toLocalFile());
    m_indexer.refresh(true);
}

void VaultSettingsCard::disconnectVault()
{
    // Called while the vault is still connected; keep this order. It is a different call from the
    // refresh(true) that rebuildIndex() makes.
    m_indexer.rebuild();
    m_vault.disconnect();
}

void VaultSettingsCard::rebuildIndex()
{
    m_indexer.refresh(true);
}

QString VaultSettingsCard::chooseInstructionsNote(const QUrl &note)
{
    const auto location = m_vault.location();
    // Also returns an empty text, so an empty result means "nothing to report", not that a note
    // was saved.
    if (!location || note.isEmpty())
        return {};
    const auto picked = NoteCardLogic::pickedDestination(note.toLocalFile(), false, *location);
    // The setting is left untouched when the note is refused, so the earlier instructions note
    // stays in force.
    if (!picked)
        return VaultSettingsLogic::instructionsOutsideText(*location);
    Settings::shared().setValue(SettingsKeys::obsidianRouterNotePath, picked->path);
    return {};
}

void VaultSettingsCard::clearInstructionsNote()
{
    // An empty path stands for no chosen note; the file itself isn't touched.
    Settings::shared().setValue(SettingsKeys::obsidianRouterNotePath, QString());
}

void VaultSettingsCard::selectDestination(const QString &storage)
{
    // The string is parsed and written out again, so what gets stored is the form storageValue()
    // produces rather than whatever QML passed. The destination is then remembered for the recent
    // entries in the menu.
    const NoteDestination destination = NoteDestinationLogic::fromStorage(storage);
    Settings::shared().setValue(SettingsKeys::obsidianNoteDestination, NoteDestinationLogic::storageValue(destination));
    NoteDestinationLogic::remember(destination);
}

QString VaultSettingsCard::choosePickedDestination(const QUrl &picked, bool chooseFolder)
{
    const auto location = m_vault.location();
    if (!location || picked.isEmpty())
        return {};
    const auto destination = NoteCardLogic::pickedDestination(picked.toLocalFile(), chooseFolder, *location);
    if (!destination)
        return NoteCardLogic::outsideVaultText(*location);
    // Goes through selectDestination(), so a picked place is saved and remembered just like one
    // chosen from the menu.
    selectDestination(NoteDestinationLogic::storageValue(*destination));
    return {};
}

void VaultSettingsCard::browse(const QString &purpose)
{
    const std::optional<VaultSettingsLogic::BrowsePurpose> kind = VaultSettingsLogic::browsePurposeFromName(purpose);
    // An unknown purpose opens nothing, and no `picked` follows.
    if (!kind)
        return;
    // Without a vault the request gets an empty path rather than vaultFolder()'s home fallback, so
    // the two cases stay distinct; the home folder is passed separately.
    const VaultDestinationPicker::Request request = VaultSettingsLogic::browseRequest(*kind,
        connected() ? vaultFolder().toLocalFile() : QString(),
        QStandardPaths::writableLocation(QStandardPaths::HomeLocation));
    // The picker may answer after the card has been destroyed, for instance when the settings
    // window is torn down; the guarded pointer then drops the answer. The purpose is copied into
    // the callback for the same reason.
    QPointer<VaultSettingsCard> self(this);
    VaultDestinationPicker::present(qmlEngine(this), request, [self, purpose](const QUrl &url) {
        if (self)
            Q_EMIT self->picked(purpose, url);
    });
}
