#include "support/FakeTeamBackend.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace {

const QStringList teamFunctions { u"my_organization"_s, u"organization_provider_keys"_s, u"organization_members"_s,
    u"organization_invites"_s, u"create_organization"_s, u"invite_to_organization"_s, u"accept_organization_invite"_s,
    u"remove_organization_member"_s, u"revoke_organization_invite"_s, u"set_organization_provider_key"_s };

FakeHttpResponse rows(const QList<QJsonObject> &objects)
{
    QJsonArray array;
    for (const QJsonObject &object : objects)
        array.append(object);
    return FakeHttpResponse::json(array);
}

} // namespace

FakeTeamBackend::FakeTeamBackend(FakeAccountBackend &backend)
    : m_backend(backend)
{
    for (const QString &function : teamFunctions)
        backend.server().on("POST", rpcPath(function)).reply([this, function](const RecordedRequest &request) {
            return handle(function, request);
        });
}

QString FakeTeamBackend::rpcPath(const QString &function)
{
    return u"/rest/v1/rpc/"_s + function;
}

void FakeTeamBackend::addMember(const QString &userId, const QString &email, const QString &role)
{
    members.append({ { u"user_id"_s, userId }, { u"email"_s, email }, { u"role"_s, role },
        { u"joined_at"_s, u"2026-01-05T10:00:00+00:00"_s } });
}

QList<RecordedRequest> FakeTeamBackend::calls(const QString &function) const
{
    QList<RecordedRequest> found;
    for (const RecordedRequest &request : m_backend.server().requests())
        if (request.path == rpcPath(function))
            found.append(request);
    return found;
}

QStringList FakeTeamBackend::calledFunctions() const
{
    QStringList names;
    for (const RecordedRequest &request : m_backend.server().requests())
        if (request.path.startsWith(u"/rest/v1/rpc/"_s))
            names.append(request.path.mid(13));
    return names;
}

std::optional<QJsonObject> FakeTeamBackend::memberRow(const QString &userId) const
{
    for (const QJsonObject &row : members)
        if (row.value(u"user_id"_s).toString() == userId)
            return row;
    return std::nullopt;
}

FakeHttpResponse FakeTeamBackend::handle(const QString &function, const RecordedRequest &request)
{
    const std::optional<QString> caller = m_backend.bearerUser(request);
    if (request.header("apikey") != FakeAccountBackend::publishableKey().toUtf8() || !caller)
        return FakeHttpResponse::json(
            QJsonObject { { u"code"_s, u"PGRST301"_s }, { u"message"_s, u"JWT expired"_s } }, 401);
    const QJsonObject parameters = request.json().object();
    const std::optional<QJsonObject> me = memberRow(*caller);

    if (function == u"my_organization"_s) {
        if (!me)
            return rows({});
        return rows({ { { u"org_id"_s, orgId }, { u"org_name"_s, orgName }, { u"org_role"_s, me->value(u"role"_s) },
            { u"joined_at"_s, me->value(u"joined_at"_s) } } });
    }
    if (!me && function != u"create_organization"_s && function != u"accept_organization_invite"_s)
        return FakeHttpResponse::json(QJsonObject { { u"message"_s, u"You are not in a team."_s } }, 400);
    if (function == u"organization_provider_keys"_s)
        return FakeHttpResponse::json(keyRows);
    if (function == u"organization_members"_s)
        return rows(members);
    if (function == u"organization_invites"_s)
        return rows(invites);
    if (function == u"create_organization"_s) {
        orgName = parameters.value(u"p_name"_s).toString();
        members.clear();
        addMember(*caller, QString(), u"owner"_s);
        return FakeHttpResponse::json(QJsonObject { { u"id"_s, orgId } });
    }
    if (function == u"invite_to_organization"_s) {
        const QString token = u"invite-%1"_s.arg(++m_serial);
        invites.append({ { u"token"_s, token }, { u"email"_s, parameters.value(u"p_email"_s) },
            { u"role"_s, parameters.value(u"p_role"_s) }, { u"created_at"_s, u"2026-02-01T09:00:00+00:00"_s },
            { u"expires_at"_s, QJsonValue() } });
        return FakeHttpResponse::json("\"" + token.toUtf8() + "\""); // a bare JSON string
    }
    if (function == u"accept_organization_invite"_s) {
        for (qsizetype i = 0; i < invites.size(); ++i) {
            if (invites.at(i).value(u"token"_s) == parameters.value(u"p_token"_s)) {
                addMember(
                    *caller, invites.at(i).value(u"email"_s).toString(), invites.at(i).value(u"role"_s).toString());
                invites.removeAt(i);
                return FakeHttpResponse::empty(204);
            }
        }
        return FakeHttpResponse::json(QJsonObject { { u"message"_s, u"That invite code isn't valid."_s } }, 400);
    }
    if (function == u"remove_organization_member"_s) {
        members.removeIf(
            [&](const QJsonObject &row) { return row.value(u"user_id"_s) == parameters.value(u"p_user_id"_s); });
        return FakeHttpResponse::empty(204);
    }
    if (function == u"revoke_organization_invite"_s) {
        invites.removeIf(
            [&](const QJsonObject &row) { return row.value(u"token"_s) == parameters.value(u"p_token"_s); });
        return FakeHttpResponse::empty(204);
    }
    if (function == u"set_organization_provider_key"_s) {
        QJsonArray kept;
        for (const QJsonValue &row : std::as_const(keyRows))
            if (row.toObject().value(u"provider"_s).toString().toLower()
                != parameters.value(u"p_provider"_s).toString())
                kept.append(row);
        if (parameters.value(u"p_key"_s).isString())
            kept.append(QJsonObject {
                { u"provider"_s, parameters.value(u"p_provider"_s) }, { u"api_key"_s, parameters.value(u"p_key"_s) } });
        keyRows = kept;
        return FakeHttpResponse::empty(204);
    }
    return FakeHttpResponse::empty(404);
}
