#pragma once

#include "support/FakeAccountBackend.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

/// @brief The account backend's team functions ("rest/v1/rpc/<name>") on a FakeAccountBackend: one
/// team, its members, open invites and shared provider keys, answered as the backend's rows.
///
/// Every function checks the "apikey" header and the caller's bearer token (401 otherwise). Tests
/// change the public rows directly and lay once() routes over the functions through rpcPath() to
/// script failures.
class FakeTeamBackend {
public:
    explicit FakeTeamBackend(FakeAccountBackend &backend);

    /// "/rest/v1/rpc/<function>".
    [[nodiscard]] static QString rpcPath(const QString &function);

    QString orgId = QStringLiteral("org-1");
    QString orgName = QStringLiteral("Analytical Engines");
    /// Member rows: "user_id", "email", "role", "joined_at".
    QList<QJsonObject> members;
    /// Invite rows: "token", "email", "role", "created_at", "expires_at".
    QList<QJsonObject> invites;
    /// Key rows as the backend returns them: "provider", "api_key".
    QJsonArray keyRows;

    /// Adds a member row.
    void addMember(const QString &userId, const QString &email, const QString &role);

    /// Requests recorded for this function.
    [[nodiscard]] QList<RecordedRequest> calls(const QString &function) const;
    /// The names of the functions called, in order.
    [[nodiscard]] QStringList calledFunctions() const;

private:
    FakeHttpResponse handle(const QString &function, const RecordedRequest &request);
    [[nodiscard]] std::optional<QJsonObject> memberRow(const QString &userId) const;

    FakeAccountBackend &m_backend;
    int m_serial = 0;
};
