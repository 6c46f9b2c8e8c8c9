#include "account/OrganizationStore.h"

#include "account/AccountLogging.h"
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "base/async/Cancellation.h"
#include "base/json/JsonCoding.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QJsonDocument>
#include <QtCore/QMap>
#include <QtCore/QPointer>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

OrganizationStore *g_shared = nullptr;

const QString signInToManage = u"Sign in to manage your team."_s;
const QString couldNotReach = u"Couldn't reach the server."_s;
const QString noPermission = u"You don't have permission to do that."_s;
const QString notAvailable = u"That team action isn't available on this server yet."_s;

} // namespace

OrganizationStore::OrganizationError::OrganizationError(QString message)
    : m_message(std::move(message))
    , m_what(m_message.toStdString())
{
}

QString OrganizationStore::rawValue(Role role)
{
    switch (role) {
    case Role::owner:
        return u"owner"_s;
    case Role::admin:
        return u"admin"_s;
    case Role::member:
        return u"member"_s;
    }
    return {};
}

std::optional<OrganizationStore::Role> OrganizationStore::roleFromRawValue(const QString &raw)
{
    for (const Role role : { Role::owner, Role::admin, Role::member })
        if (raw == rawValue(role))
            return role;
    return std::nullopt;
}

OrganizationStore::OrganizationStore(QObject *parent)
    : OrganizationStore(Services {}, parent)
{
}

OrganizationStore::OrganizationStore(Services services, QObject *parent)
    : QObject(parent)
    , m_services(services)
{
}

OrganizationStore::~OrganizationStore()
{
    if (g_shared == this)
        g_shared = nullptr;
}

OrganizationStore &OrganizationStore::shared()
{
    if (!g_shared)
        g_shared = new OrganizationStore(QCoreApplication::instance());
    return *g_shared;
}

void OrganizationStore::setShared(OrganizationStore *store)
{
    g_shared = store;
}

AuthManager &OrganizationStore::auth() const
{
    return m_services.auth ? *m_services.auth : AuthManager::shared();
}

// Published state.

QVariant OrganizationStore::membershipValue() const
{
    return m_membership ? QVariant::fromValue(*m_membership) : QVariant();
}

QVariantList OrganizationStore::memberValues() const
{
    QVariantList values;
    for (const Member &member : m_members)
        values.append(QVariant::fromValue(member));
    return values;
}

QVariantList OrganizationStore::inviteValues() const
{
    QVariantList values;
    for (const Invite &invite : m_invites)
        values.append(QVariant::fromValue(invite));
    return values;
}

QStringList OrganizationStore::configuredProviderNames() const
{
    QStringList names(m_configuredProviders.begin(), m_configuredProviders.end());
    names.sort();
    return names;
}

bool OrganizationStore::canManageTeam(const Membership &membership)
{
    return membership.org_role == rawValue(Role::owner) || membership.org_role == rawValue(Role::admin);
}

void OrganizationStore::setMembership(const std::optional<Membership> &value)
{
    if (m_membership == value)
        return;
    m_membership = value;
    Q_EMIT membershipChanged();
}

void OrganizationStore::setMembers(const QList<Member> &value)
{
    if (m_members == value)
        return;
    m_members = value;
    Q_EMIT membersChanged();
}

void OrganizationStore::setInvites(const QList<Invite> &value)
{
    if (m_invites == value)
        return;
    m_invites = value;
    Q_EMIT invitesChanged();
}

void OrganizationStore::setLoading(bool value)
{
    if (m_isLoading == value)
        return;
    m_isLoading = value;
    Q_EMIT isLoadingChanged();
}

void OrganizationStore::setConfiguredProviders(const QSet<QString> &value)
{
    if (m_configuredProviders == value)
        return;
    m_configuredProviders = value;
    Q_EMIT configuredProvidersChanged();
}

void OrganizationStore::setLastError(const std::optional<QString> &value)
{
    if (m_lastError == value)
        return;
    m_lastError = value;
    Q_EMIT lastErrorChanged();
}

// Requests.

QString OrganizationStore::serverMessage(const QByteArray &body, int status)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        const QJsonValue message = document.object().value(u"message"_s);
        if (message.isString() && !message.toString().isEmpty())
            return message.toString();
    }
    if (status == 401 || status == 403)
        return noPermission;
    if (status == 404)
        return notAvailable;
    return u"The server rejected the request (%1)."_s.arg(status);
}

QCoro::Task<QByteArray> OrganizationStore::restRequest(QString function, QJsonObject parameters, QString accessToken)
{
    AuthManager &account = auth();
    AccountRequest request
        = account.signedInRequest(AccountBackend::restURL(QString(u"rpc/"_s + function)), "POST", accessToken);
    request.setHeader("Content-Type", "application/json");
    request.body = QJsonDocument(parameters).toJson(QJsonDocument::Compact);
    // After a 401: one forced refresh and, with a new token, the same request once more.
    const AccountReply reply = co_await account.sendRetryingOn401(std::move(request));
    if (reply.isSuccess())
        co_return reply.body;
    const int status = reply.isHTTP ? reply.status : 0;
    logAccountInfo("team request failed", status);
    throw OrganizationError(serverMessage(reply.body, status));
}

void OrganizationStore::clearTeam()
{
    setMembership(std::nullopt);
    setMembers({});
    setInvites({});
    setConfiguredProviders({});
    KeychainStore::deleteOrganizationKeys();
}

QCoro::Task<void> OrganizationStore::refresh()
{
    QPointer<OrganizationStore> self(this);
    const std::optional<QString> token = co_await auth().validAccessToken();
    if (!self)
        co_return;
    if (!token) {
        clearTeam();
        co_return;
    }
    setLoading(true);

    std::optional<QList<Membership>> rows;
    try {
        const QByteArray body = co_await restRequest(u"my_organization"_s, QJsonObject {}, *token);
        rows = OrganizationRecords::decodeMemberships(body);
        if (!rows)
            throw JsonDecodeError(QString()); // a membership read must give a list
    } catch (const OrganizationError &error) {
        if (self) {
            setLastError(error.message());
            setLoading(false);
        }
        co_return;
    } catch (...) {
        if (self) {
            setLastError(couldNotReach);
            setLoading(false);
        }
        co_return;
    }
    if (!self)
        co_return;
    const std::optional<Membership> membership = rows->isEmpty() ? std::nullopt : std::optional(rows->first());
    setMembership(membership);
    setLastError(std::nullopt);
    if (!membership) {
        clearTeam();
        setLoading(false);
        co_return;
    }

    co_await loadProviderKeys(*token);
    if (!self)
        co_return;

    try {
        const QByteArray body = co_await restRequest(u"organization_members"_s, QJsonObject {}, *token);
        if (self)
            if (const std::optional<QList<Member>> members = OrganizationRecords::decodeMembers(body))
                setMembers(*members);
    } catch (...) {
        // Silent: the previous list stays.
    }
    if (!self)
        co_return;

    if (canManageTeam(*membership)) {
        try {
            const QByteArray body = co_await restRequest(u"organization_invites"_s, QJsonObject {}, *token);
            if (self)
                if (const std::optional<QList<Invite>> invites = OrganizationRecords::decodeInvites(body))
                    setInvites(*invites);
        } catch (...) {
            // Silent: the previous list stays.
        }
        if (!self)
            co_return;
    } else {
        setInvites({});
    }
    setLoading(false);
}

QCoro::Task<void> OrganizationStore::loadProviderKeys(QString accessToken)
{
    QPointer<OrganizationStore> self(this);
    std::optional<QList<OrganizationKeyRow>> rows;
    try {
        const QByteArray body = co_await restRequest(u"organization_provider_keys"_s, QJsonObject {}, accessToken);
        rows = OrganizationRecords::decodeKeyRows(body);
    } catch (...) {
        co_return; // the keyring items and the published names stay as they were
    }
    if (!self || !rows)
        co_return;
    QMap<QString, QString> keys;
    QSet<QString> providers;
    for (const OrganizationKeyRow &row : std::as_const(*rows)) {
        const QString provider = row.provider.toLower();
        keys.insert(provider, row.api_key); // a later row of the same provider wins
        providers.insert(provider);
    }
    KeychainStore::syncOrganizationKeys(keys);
    setConfiguredProviders(providers);
    qCInfo(lcAccount, "team keys synced for %d providers", int(providers.size()));
}

QCoro::Task<std::optional<QJsonValue>> OrganizationStore::write(QString function, QJsonObject parameters)
{
    QPointer<OrganizationStore> self(this);
    const std::optional<QString> token = co_await auth().validAccessToken();
    if (!self)
        throw CancelledError();
    if (!token)
        throw OrganizationError(signInToManage);
    const QByteArray body = co_await restRequest(std::move(function), std::move(parameters), *token);
    if (!self)
        throw CancelledError();
    const std::optional<QJsonValue> value = OrganizationRecords::parseBareValue(body);
    co_await refresh();
    co_return value;
}

QCoro::Task<void> OrganizationStore::createOrganization(QString name)
{
    const QJsonObject parameters { { u"p_name"_s, name } };
    co_await write(u"create_organization"_s, parameters);
}

QCoro::Task<QString> OrganizationStore::invite(QString email, Role role)
{
    const QJsonObject parameters { { u"p_email"_s, email }, { u"p_role"_s, rawValue(role) } };
    const std::optional<QJsonValue> value = co_await write(u"invite_to_organization"_s, parameters);
    co_return value && value->isString() ? value->toString() : QString();
}

QCoro::Task<void> OrganizationStore::acceptInvite(QString code)
{
    const QJsonObject parameters { { u"p_token"_s, code } };
    co_await write(u"accept_organization_invite"_s, parameters);
}

QCoro::Task<void> OrganizationStore::removeMember(QString userId)
{
    const QJsonObject parameters { { u"p_user_id"_s, userId } };
    co_await write(u"remove_organization_member"_s, parameters);
}

QCoro::Task<void> OrganizationStore::revokeInvite(QString code)
{
    const QJsonObject parameters { { u"p_token"_s, code } };
    co_await write(u"revoke_organization_invite"_s, parameters);
}

QCoro::Task<void> OrganizationStore::setProviderKey(QString provider, std::optional<QString> key)
{
    const QString trimmed = key ? key->trimmed() : QString();
    const QJsonObject parameters { { u"p_provider"_s, provider.toLower() },
        { u"p_key"_s, trimmed.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(trimmed) } };
    co_await write(u"set_organization_provider_key"_s, parameters);
}
