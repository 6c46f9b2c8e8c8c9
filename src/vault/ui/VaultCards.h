// The vault's review cards as the panel binds them: the note review, the folder removal and the
// new vault, each as a map of texts, with the cards' actions.
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "vault/notes/ObsidianWriter.h"

class NoteFlow;
class ReviewFlows;
class SpotlightViewModel;

class VaultCards : public QObject {
    Q_OBJECT
    QML_ELEMENT
    /// The panel's view model (a SpotlightViewModel).
    Q_PROPERTY(QObject *viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    Q_PROPERTY(QVariantMap noteCard READ noteCard NOTIFY noteCardChanged)
    Q_PROPERTY(QVariantMap folderDeleteCard READ folderDeleteCard NOTIFY folderDeleteCardChanged)
    Q_PROPERTY(QVariantMap vaultCreateCard READ vaultCreateCard NOTIFY vaultCreateCardChanged)
    /// The connected vault's folder as a URL, where the browsers open; empty without a vault.
    Q_PROPERTY(QUrl vaultFolder READ vaultFolder NOTIFY noteCardChanged)

public:
    explicit VaultCards(QObject *parent = nullptr);

    [[nodiscard]] QObject *viewModel() const;
    void setViewModel(QObject *viewModel);
    /// The cards and note flow to work on (what setViewModel picks from the view model).
    void setFlows(ReviewFlows *flows, NoteFlow *notes, ObsidianWriter::Services services);
    [[nodiscard]] QVariantMap noteCard() const;
    [[nodiscard]] QVariantMap folderDeleteCard() const;
    [[nodiscard]] QVariantMap vaultCreateCard() const;
    [[nodiscard]] QUrl vaultFolder() const;

    Q_INVOKABLE void saveNote(const QString &title, const QString &body, const QString &tagText);
    Q_INVOKABLE void regenerateNote(const QString &title, const QString &body, const QString &tagText, bool flipScreen);
    Q_INVOKABLE void retargetNote(const QString &title, const QString &body, const QString &tagText, const QString &storage);
    /// A place picked in the vault browser; gives the alert text when it lies outside the vault.
    Q_INVOKABLE QString pickNoteDestination(
        const QString &title, const QString &body, const QString &tagText, const QUrl &picked, bool chooseFolder);
    /// Opens the open panel in the vault for a folder (`chooseFolder`) or a note; the choice goes
    /// through pickNoteDestination against the vault as it was when the panel opened, and an
    /// outside pick comes back as noteAlert.
    Q_INVOKABLE void browseNoteDestination(const QString &title, const QString &body, const QString &tagText, bool chooseFolder);
    Q_INVOKABLE void retryNote();
    Q_INVOKABLE void dismissNote();
    Q_INVOKABLE void confirmFolderDelete();
    Q_INVOKABLE void cancelFolderDelete();
    Q_INVOKABLE void createVault();
    /// Plans the vault again in the picked folder.
    Q_INVOKABLE void chooseVaultLocation(const QUrl &folder);
    /// Opens the open panel for the new vault's parent folder, then chooseVaultLocation.
    Q_INVOKABLE void browseVaultLocation();
    Q_INVOKABLE void cancelVaultCreate();

Q_SIGNALS:
    void viewModelChanged();
    void noteCardChanged();
    void folderDeleteCardChanged();
    void vaultCreateCardChanged();
    /// After a browse: the alert's informative text for a place outside the vault, else empty.
    void noteAlert(const QString &text);

private:
    QString applyPicked(const QString &title, const QString &body, const QString &tagText, const QUrl &picked,
        bool chooseFolder, const QString &location);

    QPointer<SpotlightViewModel> m_viewModel;
    QPointer<ReviewFlows> m_flows;
    QPointer<NoteFlow> m_notes;
    ObsidianWriter::Services m_services;
    QList<QMetaObject::Connection> m_connections;
};
