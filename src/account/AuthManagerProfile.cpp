// The user's profile row, feedback and account deletion.
#include "account/AccountLogging.h"
#include "account/AccountTexts.h"
#include "account/AuthManager.h"
#include "account/KeychainStore.h"
#include "base/EventBus.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QPointer>

using namespace Qt::StringLiterals;

namespace {

QByteArray jsonArrayOfOne(const QJsonObject &row)
{
    return QJsonDocument(QJsonArray { row }).toJson(QJsonDocument::Compact);
}

} // namespace

QCoro::Task<void> AuthManager::upsertProfile()
{
    const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession();
    if (!session || session->userId.isEmpty())
        co_return;
    QPointer<AuthManager> self(this);
    const std::optional<QString> valid = co_await validAccessToken();
    if (!self)
        co_return;
    const QString token = valid.value_or(session->accessToken);

    QJsonObject row {
        { u"id"_s, session->userId },
        { u"email"_s, session->email },
        { u"platform"_s, QString(AccountBackend::platformName) },
        { u"app_version"_s, appVersion() },
        { u"last_seen_at"_s, clock().wallNow().toUTC().toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s) },
    };
    if (session->displayName && !session->displayName->isEmpty())
        row.insert(u"full_name"_s, *session->displayName);

    AccountRequest request = signedInRequest(AccountBackend::restURL(u"profiles"), "POST", token);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Prefer", "resolution=merge-duplicates");
    request.body = jsonArrayOfOne(row);
    try {
        const AccountReply reply = co_await send(std::move(request));
        if (!reply.isSuccess())
            logAccountInfo("profile upsert answered", reply.status);
    } catch (...) {
        logAccountInfo("profile upsert got no answer");
    }
}

QCoro::Task<void> AuthManager::refreshProfile()
{
    const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession();
    if (!session || session->userId.isEmpty())
        co_return;
    QPointer<AuthManager> self(this);
    const std::optional<QString> token = co_await validAccessToken();
    if (!self || !token)
        co_return;

    const QueryItems query { { u"id"_s, u"eq."_s + session->userId }, { u"select"_s, u"full_name,access_revoked"_s } };
    AccountRequest request = signedInRequest(AccountBackend::restURL(u"profiles", query), "GET", *token);
    request.setHeader("Accept", "application/json");
    QList<ProfileRow> rows;
    try {
        const AccountReply reply = co_await send(std::move(request));
        if (!self || !reply.isSuccess())
            co_return;
        rows = decodeProfileRows(reply.body);
    } catch (...) {
        co_return;
    }
    if (!self || rows.isEmpty())
        co_return;

    const ProfileRow &row = rows.first();
    if (row.access_revoked.value_or(false)) {
        signOut(AccountTexts::accessRevoked);
        EventBus::shared().post(EventNames::accessRevoked);
        co_return;
    }
    if (!row.full_name || row.full_name->isEmpty() || *row.full_name == m_displayName)
        co_return;
    setDisplayName(*row.full_name);
    if (std::optional<KeychainStore::AuthSession> stored = KeychainStore::loadAuthSession()) {
        stored->displayName = *row.full_name;
        if (!KeychainStore::save(stored->toJson(), KeychainStore::sessionItem))
            logAccountInfo("the keyring refused the renamed session");
    }
}

QCoro::Task<bool> AuthManager::submitFeedback(FeedbackKind kind, QString message, std::optional<QString> email)
{
    const QString text = message.trimmed();
    if (text.isEmpty())
        co_return false;
    const std::optional<KeychainStore::AuthSession> session = KeychainStore::loadAuthSession();
    if (!session || session->userId.isEmpty())
        co_return false;
    QPointer<AuthManager> self(this);
    const std::optional<QString> token = co_await validAccessToken();
    if (!self || !token)
        co_return false;

    QJsonObject row {
        { u"user_id"_s, session->userId },
        { u"kind"_s, rawValue(kind) },
        { u"message"_s, text },
        { u"platform"_s, QString(AccountBackend::platformName) },
        { u"app_version"_s, appVersion() },
    };
    const QString address = email.value_or(QString()).trimmed();
    if (!address.isEmpty())
        row.insert(u"email"_s, address);

    AccountRequest request = signedInRequest(AccountBackend::restURL(u"feedback"), "POST", *token);
    request.setHeader("Content-Type", "application/json");
    request.setHeader("Prefer", "return=minimal");
    request.body = jsonArrayOfOne(row);
    try {
        const AccountReply reply = co_await send(std::move(request));
        co_return reply.isSuccess();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<std::optional<QString>> AuthManager::deleteAccount()
{
    QPointer<AuthManager> self(this);
    const std::optional<QString> token = co_await validAccessToken();
    if (!self)
        co_return AccountTexts::deletionUnreachable;
    if (!token)
        co_return AccountTexts::signInBeforeDeleting;

    AccountRequest request = signedInRequest(AccountBackend::functionURL(u"delete-account"), "POST", *token);
    request.setHeader("Content-Type", "application/json");
    request.body = "{}";
    AccountReply reply;
    try {
        reply = co_await sendRetryingOn401(std::move(request));
    } catch (...) {
        co_return AccountTexts::deletionUnreachable;
    }
    if (!reply.isHTTP)
        co_return AccountTexts::deletionUnreachable;
    if (reply.isSuccess())
        co_return std::nullopt;
    try {
        const FunctionErrorResponse error = FunctionErrorResponse::decode(reply.body);
        if (error.detail && !error.detail->isEmpty())
            co_return *error.detail;
    } catch (...) {
    }
    co_return AccountTexts::deletionFailed(reply.status);
}
