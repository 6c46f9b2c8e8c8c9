// The signed-in user's team: membership, members, invites and the team-shared provider keys.
#pragma once

#include "account/AccountBackend.h"
#include "account/OrganizationRecords.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantList>

#include <QCoroTask>

#include <exception>
#include <optional>
#include <string>

class AuthManager;

/// @brief The main-thread store of the user's team on the account backend.
///
/// Reads and changes the team through the backend's functions ("rest/v1/rpc/<name>"); keeps no
/// file. The one thing it writes here is the set of team-shared provider keys, handed to the
/// keyring as the items "org-api-key-" + provider. Every request asks AuthManager for a valid
/// token first and answers an HTTP 401 with one forced refresh and one repeat of the same request.
class OrganizationStore : public QObject {
    Q_OBJECT
    /// The user's row (an OrganizationMembership); null when in no team or signed out.
    Q_PROPERTY(QVariant membership READ membershipValue NOTIFY membershipChanged)
    /// True when the membership may invite, revoke, remove and set the team key.
    Q_PROPERTY(bool canManage READ canManage NOTIFY membershipChanged)
    /// OrganizationMember values, in the backend's order.
    Q_PROPERTY(QVariantList members READ memberValues NOTIFY membersChanged)
    /// OrganizationInvite values; loaded only for owners and admins.
    Q_PROPERTY(QVariantList invites READ inviteValues NOTIFY invitesChanged)
    /// True while a refresh with a signed-in user runs.
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    /// Lower-case names of the providers with a team-shared key, sorted.
    Q_PROPERTY(QStringList configuredProviders READ configuredProviderNames NOTIFY configuredProvidersChanged)
    /// The sentence of the last failed membership read; empty for none.
    Q_PROPERTY(QString lastError READ lastErrorText NOTIFY lastErrorChanged)

public:
    /// The roles of a team, in this order; raw values "owner", "admin", "member".
    enum class Role { owner, admin, member };
    Q_ENUM(Role)

    [[nodiscard]] static QString rawValue(Role role);
    /// None for any text but the three raw values.
    [[nodiscard]] static std::optional<Role> roleFromRawValue(const QString &raw);

    using Membership = OrganizationMembership;
    using Member = OrganizationMember;
    using Invite = OrganizationInvite;

    /// @brief A failed team request; the message is the sentence the user sees.
    class OrganizationError : public std::exception {
    public:
        explicit OrganizationError(QString message);
        [[nodiscard]] const QString &message() const noexcept { return m_message; }
        [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

    private:
        QString m_message;
        std::string m_what;
    };

    /// The services the store uses; tests replace them.
    /// Requests go through the account's signed-in sending (its key, time limit and 401 repeat).
    struct Services {
        AuthManager *auth = nullptr; ///< none: AuthManager::shared()
    };

    explicit OrganizationStore(QObject *parent = nullptr);
    explicit OrganizationStore(Services services, QObject *parent = nullptr);
    ~OrganizationStore() override;

    /// The application's instance, installed by the composition root; made with the default
    /// services on first use when none was installed.
    [[nodiscard]] static OrganizationStore &shared();
    /// Installs the application's instance (not owned).
    static void setShared(OrganizationStore *store);

    [[nodiscard]] const std::optional<Membership> &membership() const { return m_membership; }
    [[nodiscard]] const QList<Member> &members() const { return m_members; }
    [[nodiscard]] const QList<Invite> &invites() const { return m_invites; }
    [[nodiscard]] bool isLoading() const { return m_isLoading; }
    [[nodiscard]] const QSet<QString> &configuredProviders() const { return m_configuredProviders; }
    [[nodiscard]] const std::optional<QString> &lastError() const { return m_lastError; }

    [[nodiscard]] QVariant membershipValue() const;
    [[nodiscard]] QVariantList memberValues() const;
    [[nodiscard]] QVariantList inviteValues() const;
    [[nodiscard]] QStringList configuredProviderNames() const;
    [[nodiscard]] QString lastErrorText() const { return m_lastError.value_or(QString()); }
    [[nodiscard]] bool canManage() const { return m_membership && canManageTeam(*m_membership); }

    /// True for the roles "owner" and "admin" exactly (case matters).
    [[nodiscard]] static bool canManageTeam(const Membership &membership);

    /// Reads membership, shared keys, members and invites in this order. Never fails: a failed
    /// membership read is published in lastError; the later reads fail silently. Signed out, it
    /// empties the store and deletes the team key items without a request.
    [[nodiscard]] QCoro::Task<void> refresh();

    // The writes: each fails with OrganizationError "Sign in to manage your team." when signed
    // out, with the server's sentence, or with the transport error; on success it ends with a
    // full refresh.

    [[nodiscard]] QCoro::Task<void> createOrganization(QString name);
    /// The new invite's code; empty when the backend's answer was not a JSON string.
    [[nodiscard]] QCoro::Task<QString> invite(QString email, Role role);
    [[nodiscard]] QCoro::Task<void> acceptInvite(QString code);
    [[nodiscard]] QCoro::Task<void> removeMember(QString userId);
    [[nodiscard]] QCoro::Task<void> revokeInvite(QString code);
    /// `key` trimmed; none or blank clears the team's key for the provider.
    [[nodiscard]] QCoro::Task<void> setProviderKey(QString provider, std::optional<QString> key);

    /// The sentence for a failed call: the body's non-empty "message" text, else by status.
    [[nodiscard]] static QString serverMessage(const QByteArray &body, int status);

Q_SIGNALS:
    void membershipChanged();
    void membersChanged();
    void invitesChanged();
    void isLoadingChanged();
    void configuredProvidersChanged();
    void lastErrorChanged();

private:
    [[nodiscard]] AuthManager &auth() const;
    /// One backend function: the body of a 2xx answer; throws OrganizationError or the transport error.
    [[nodiscard]] QCoro::Task<QByteArray> restRequest(QString function, QJsonObject parameters, QString accessToken);
    /// The shape every write shares; gives the parsed answer (none when it does not parse).
    [[nodiscard]] QCoro::Task<std::optional<QJsonValue>> write(QString function, QJsonObject parameters);
    [[nodiscard]] QCoro::Task<void> loadProviderKeys(QString accessToken);
    void clearTeam();

    void setMembership(const std::optional<Membership> &value);
    void setMembers(const QList<Member> &value);
    void setInvites(const QList<Invite> &value);
    void setLoading(bool value);
    void setConfiguredProviders(const QSet<QString> &value);
    void setLastError(const std::optional<QString> &value);

    Services m_services;

    std::optional<Membership> m_membership;
    QList<Member> m_members;
    QList<Invite> m_invites;
    bool m_isLoading = false;
    QSet<QString> m_configuredProviders;
    std::optional<QString> m_lastError;
};
