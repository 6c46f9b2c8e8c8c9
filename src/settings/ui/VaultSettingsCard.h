// The vault card of the settings as QML binds it: its texts and switches, the "Save notes to"
// menu, and the connect, choose and disconnect actions (the choice rules are C++).
#pragma once

#include <QtCore/QObject>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtQml/qqmlregistration.h>

class ObsidianIndexer;
class ObsidianVault;

class VaultSettingsCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool connected READ connected NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY changed)
    Q_PROPERTY(QString vaultPath READ vaultPath NOTIFY changed)
    Q_PROPERTY(QUrl vaultFolder READ vaultFolder NOTIFY changed)
    Q_PROPERTY(bool recallEnabled READ recallEnabled WRITE setRecallEnabled NOTIFY changed)
    Q_PROPERTY(bool autoSaveTakeaways READ autoSaveTakeaways WRITE setAutoSaveTakeaways NOTIFY changed)
    Q_PROPERTY(QString routerNotePath READ routerNotePath NOTIFY changed)
    Q_PROPERTY(QString instructionsDetail READ instructionsDetail NOTIFY changed)
    Q_PROPERTY(bool indexing READ indexing NOTIFY changed)
    Q_PROPERTY(QString indexStatus READ indexStatus NOTIFY changed)
    Q_PROPERTY(QString destinationLabel READ destinationLabel NOTIFY changed)
    Q_PROPERTY(QString destinationDetail READ destinationDetail NOTIFY changed)
    /// {"title", "storage", "checked"} per destination.
    Q_PROPERTY(QVariantList destinationItems READ destinationItems NOTIFY changed)
    /// Notion is connected: the menu offers "New Page in Notion".
    Q_PROPERTY(bool notionConnected READ notionConnected NOTIFY changed)

public:
    explicit VaultSettingsCard(QObject *parent = nullptr);
    VaultSettingsCard(ObsidianVault &vault, ObsidianIndexer &indexer, QObject *parent = nullptr);

    [[nodiscard]] bool connected() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QString statusMessage() const;
    [[nodiscard]] QString vaultPath() const;
    [[nodiscard]] QUrl vaultFolder() const;
    [[nodiscard]] bool recallEnabled() const;
    void setRecallEnabled(bool enabled);
    [[nodiscard]] bool autoSaveTakeaways() const;
    void setAutoSaveTakeaways(bool enabled);
    [[nodiscard]] QString routerNotePath() const;
    [[nodiscard]] QString instructionsDetail() const;
    [[nodiscard]] bool indexing() const;
    [[nodiscard]] QString indexStatus() const;
    [[nodiscard]] QString destinationLabel() const;
    [[nodiscard]] QString destinationDetail() const;
    [[nodiscard]] QVariantList destinationItems() const;
    [[nodiscard]] bool notionConnected() const;

    /// Whether the folder looks like a vault (holds ".obsidian"); the card asks before connecting
    /// one that doesn't.
    Q_INVOKABLE bool looksLikeVault(const QUrl &folder) const;
    Q_INVOKABLE void connectVault(const QUrl &folder);
    Q_INVOKABLE void disconnectVault();
    Q_INVOKABLE void rebuildIndex();
    /// The picked instructions note; gives the alert text when it lies outside the vault.
    Q_INVOKABLE QString chooseInstructionsNote(const QUrl &note);
    Q_INVOKABLE void clearInstructionsNote();
    Q_INVOKABLE void selectDestination(const QString &storage);
    /// A note or folder picked for "Save notes to"; gives the alert text when it lies outside.
    Q_INVOKABLE QString choosePickedDestination(const QUrl &picked, bool chooseFolder);
    /// Opens the dark open panel in a window of its own for "vault", "instructions",
    /// "noteDestination" or "folderDestination"; `picked` follows once something is chosen.
    Q_INVOKABLE void browse(const QString &purpose);

Q_SIGNALS:
    void changed();
    void picked(const QString &purpose, const QUrl &url);

private:
    ObsidianVault &m_vault;
    ObsidianIndexer &m_indexer;
};
