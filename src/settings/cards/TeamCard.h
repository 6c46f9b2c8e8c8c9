// The team card: create or join a team, see its members, and as an owner or admin invite and
// remove people and set the team's provider keys. Everything goes through OrganizationStore.
#pragma once

#include "base/async/RunningTasks.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class Clock;
class OrganizationStore;
class Pasteboard;

/// @brief The card's form state over the team store. Main thread.
///
/// `run` is the one way a store action starts: busy and no error at once, the error's sentence
/// when the action throws, never busy afterwards. Invite codes go to the clipboard marked as
/// secret, so clipboard histories leave them out; the copied mark clears 2 s after its copy.
class TeamCard : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)
    Q_PROPERTY(bool hasMembership READ hasMembership NOTIFY changed)
    Q_PROPERTY(bool canManage READ canManage NOTIFY changed)
    Q_PROPERTY(QString newOrgName READ newOrgName WRITE setNewOrgName NOTIFY changed)
    Q_PROPERTY(QString inviteEmail READ inviteEmail WRITE setInviteEmail NOTIFY changed)
    /// "member" or "admin".
    Q_PROPERTY(QString inviteRole READ inviteRole WRITE setInviteRole NOTIFY changed)
    Q_PROPERTY(QString joinToken READ joinToken WRITE setJoinToken NOTIFY changed)
    Q_PROPERTY(QString providerKeyDraft READ providerKeyDraft WRITE setProviderKeyDraft NOTIFY changed)
    Q_PROPERTY(QString selectedProvider READ selectedProvider WRITE selectProvider NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(QString lastInviteToken READ lastInviteToken NOTIFY changed)
    Q_PROPERTY(QString copiedToken READ copiedToken NOTIFY changed)
    /// One map per member: "userId", "label", "roleLabel", "removable", "pending".
    Q_PROPERTY(QVariantList members READ members NOTIFY changed)
    /// One map per invite: "token", "email".
    Q_PROPERTY(QVariantList invites READ invites NOTIFY changed)
    /// One map per team provider: "name", "label", "configured", "selected", "tooltip".
    Q_PROPERTY(QVariantList providers READ providers NOTIFY changed)
    Q_PROPERTY(bool selectedProviderConfigured READ selectedProviderConfigured NOTIFY changed)
    Q_PROPERTY(QString keyPlaceholder READ keyPlaceholder NOTIFY changed)
    Q_PROPERTY(QString removeKeyTitle READ removeKeyTitle NOTIFY changed)
    Q_PROPERTY(QString roleCaption READ roleCaption NOTIFY changed)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY changed)
    Q_PROPERTY(bool canJoin READ canJoin NOTIFY changed)
    Q_PROPERTY(bool canInvite READ canInvite NOTIFY changed)
    Q_PROPERTY(bool canSaveKey READ canSaveKey NOTIFY changed)

public:
    /// The six team providers, lower case, in the card's order.
    static const QStringList &teamProviders();
    /// The first letter upper case, the rest lower case ("Openai").
    [[nodiscard]] static QString capitalized(const QString &provider);
    /// "Owner", "Admin", anything else "Member".
    [[nodiscard]] static QString roleLabel(const QString &role);

    struct Services {
        OrganizationStore *store = nullptr; ///< none: OrganizationStore::shared()
        Pasteboard *pasteboard = nullptr; ///< none: the desktop's clipboard
        Clock *clock = nullptr; ///< none: the system clock
    };

    explicit TeamCard(Services services, QObject *parent = nullptr);
    ~TeamCard() override;

    [[nodiscard]] QString subtitle() const;
    [[nodiscard]] bool hasMembership() const;
    [[nodiscard]] bool canManage() const;
    [[nodiscard]] QString inviteRole() const { return m_inviteRole; }
    void setInviteRole(const QString &role);
    [[nodiscard]] QString selectedProvider() const { return m_selectedProvider; }
    Q_INVOKABLE void selectProvider(const QString &provider);
    [[nodiscard]] bool busy() const { return m_busy; }
    /// The last action's error, else the store's last error; empty for none.
    [[nodiscard]] QString errorText() const;
    [[nodiscard]] QString lastInviteToken() const { return m_lastInviteToken.value_or(QString()); }
    [[nodiscard]] QString copiedToken() const { return m_copiedToken.value_or(QString()); }
    [[nodiscard]] QVariantList members() const;
    [[nodiscard]] QVariantList invites() const;
    [[nodiscard]] QVariantList providers() const;
    [[nodiscard]] bool selectedProviderConfigured() const;
    [[nodiscard]] QString keyPlaceholder() const;
    [[nodiscard]] QString removeKeyTitle() const;
    [[nodiscard]] QString roleCaption() const;
    [[nodiscard]] bool canCreate() const;
    [[nodiscard]] bool canJoin() const;
    [[nodiscard]] bool canInvite() const;
    [[nodiscard]] bool canSaveKey() const;

    [[nodiscard]] QString newOrgName() const { return m_newOrgName; }
    void setNewOrgName(const QString &text);
    [[nodiscard]] QString inviteEmail() const { return m_inviteEmail; }
    void setInviteEmail(const QString &text);
    [[nodiscard]] QString joinToken() const { return m_joinToken; }
    void setJoinToken(const QString &text);
    [[nodiscard]] QString providerKeyDraft() const { return m_providerKeyDraft; }
    void setProviderKeyDraft(const QString &text);

    /// The card came on screen: reloads the store (a failure lands in its last error).
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void createTeam();
    Q_INVOKABLE void join();
    Q_INVOKABLE void sendInvite();
    Q_INVOKABLE void askRemoval(const QString &userId);
    Q_INVOKABLE void cancelRemoval();
    Q_INVOKABLE void confirmRemoval(const QString &userId);
    Q_INVOKABLE void revoke(const QString &token);
    Q_INVOKABLE void saveKey();
    Q_INVOKABLE void removeKey();
    /// Puts the code on the clipboard as secret content and marks it copied for 2 s.
    Q_INVOKABLE void copyCode(const QString &code);
    /// Resumes once every action and reset started so far has ended (tests).
    QCoro::Task<void> idle() const { return m_tasks.idle(); }

Q_SIGNALS:
    void changed();

private:
    [[nodiscard]] OrganizationStore &store() const;
    /// Sets one of the form's texts, telling the screen when it changed.
    void setField(QString &field, const QString &text);
    /// Starts a store action under the busy flag; `succeeded` runs after it returned.
    void run(std::function<QCoro::Task<void>(OrganizationStore &)> action, std::function<void()> succeeded = {});

    Services m_services;
    QString m_newOrgName;
    QString m_inviteEmail;
    QString m_inviteRole = QStringLiteral("member");
    QString m_joinToken;
    QString m_providerKeyDraft;
    QString m_selectedProvider = QStringLiteral("anthropic");
    bool m_busy = false;
    std::optional<QString> m_error;
    std::optional<QString> m_lastInviteToken;
    std::optional<QString> m_pendingRemoval;
    std::optional<QString> m_copiedToken;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    RunningTasks m_tasks;
};
