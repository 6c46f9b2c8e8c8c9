// The workspace card's state: the list read from the store and the editor sheet's working copy.
#pragma once

#include "organizer/WorkspaceCardLogic.h"

#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <QtQml/qqmlregistration.h>

#include <optional>

class Settings;
class WorkspaceStore;

/// @brief Backs WorkspaceSettingsCard and its editor sheet. Every change goes through the store;
/// the sheet works on a copy that only Save hands over.
class WorkspaceCardModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool vaultConnected READ vaultConnected NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    /// The "workspaceOrganizerEnabled" setting.
    Q_PROPERTY(bool organizerEnabled READ organizerEnabled WRITE setOrganizerEnabled NOTIFY changed)
    Q_PROPERTY(QString inboxSummary READ inboxSummary NOTIFY changed)
    Q_PROPERTY(QString inboxButtonText READ inboxButtonText NOTIFY changed)
    /// Whether the inbox sheet is shown.
    Q_PROPERTY(bool showingInbox READ showingInbox NOTIFY showingInboxChanged)
    /// Rows: { id, name, summary }, in store order.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool editorOpen READ editorOpen NOTIFY editorChanged)
    /// The working copy: name, folder, vaultPath, isDefault, foldersByCategory, merge, threshold,
    /// thresholdText, allowsRemote, requireApproval, blockedApps, blockedDomains, allowedApps, title,
    /// filingHelp, rules ({ id, field, match, value, weight, weightText, isVeto }).
    Q_PROPERTY(QVariantMap editor READ editor NOTIFY editorChanged)

public:
    explicit WorkspaceCardModel(QObject *parent = nullptr);
    WorkspaceCardModel(WorkspaceStore &store, Settings &settings, QObject *parent = nullptr);

    [[nodiscard]] bool vaultConnected() const;
    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] QVariantList rows() const;
    [[nodiscard]] bool organizerEnabled() const;
    void setOrganizerEnabled(bool enabled);
    [[nodiscard]] QString inboxSummary() const;
    [[nodiscard]] QString inboxButtonText() const;
    [[nodiscard]] bool showingInbox() const { return m_showingInbox; }
    Q_INVOKABLE void openInbox();
    Q_INVOKABLE void closeInbox();
    [[nodiscard]] bool editorOpen() const { return m_editing.has_value(); }
    [[nodiscard]] QVariantMap editor() const;

    /// Loads the store when the card is shown and it has not loaded.
    Q_INVOKABLE void start();
    Q_INVOKABLE void edit(const QString &workspaceID);
    Q_INVOKABLE void addWorkspace();
    Q_INVOKABLE void setEditorField(const QString &key, const QVariant &value);
    Q_INVOKABLE void addRule();
    Q_INVOKABLE void removeRule(const QString &ruleID);
    Q_INVOKABLE void setRuleField(int index, const QString &key, const QVariant &value);
    Q_INVOKABLE void save();
    Q_INVOKABLE void deleteEdited();
    Q_INVOKABLE void cancel();

    /// For tests and the connection state: whether a vault is connected (unset: the shared vault's).
    void setVaultConnected(std::function<bool()> connected) { m_vaultConnected = std::move(connected); }

Q_SIGNALS:
    void changed();
    void editorChanged();
    void showingInboxChanged();

private:
    WorkspaceStore &m_store;
    Settings &m_settings;
    std::function<bool()> m_vaultConnected;
    std::optional<Workspace> m_editing;
    bool m_showingInbox = false;
    QUuid m_openedID;
    WorkspaceCardLogic::EditorTexts m_texts;
};
