#include "account/KeychainStoreRecords.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;
using namespace JsonCoding;

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// A record that does not decode (not an object, a required member missing, a member of the wrong
// type or a date in another form) is none as a whole.
template <typename Record, typename Decode> std::optional<Record> decodeRecord(const QByteArray &json, Decode decode)
{
    try {
        return decode(parseObject(json));
    } catch (const JsonDecodeError &) {
        return std::nullopt;
    }
}

} // namespace

namespace KeychainStore {

QByteArray AuthSession::toJson() const
{
    QJsonObject object {
        { u"accessToken"_s, accessToken },
        { u"refreshToken"_s, refreshToken },
        { u"expiresAt"_s, JsonCoding::toJson(expiresAt) },
        { u"email"_s, email },
        { u"userId"_s, userId },
    };
    insertOptional(object, u"displayName"_s, displayName);
    return compact(object);
}

std::optional<AuthSession> AuthSession::fromJson(const QByteArray &json)
{
    return decodeRecord<AuthSession>(json, [](const QJsonObject &object) {
        return AuthSession { requireString(object, u"accessToken"_s), requireString(object, u"refreshToken"_s),
            requireDate(object, u"expiresAt"_s), requireString(object, u"email"_s), requireString(object, u"userId"_s),
            optionalString(object, u"displayName"_s) };
    });
}

QByteArray GoogleAccount::toJson() const
{
    QJsonObject object {
        { u"accessToken"_s, accessToken },
        { u"refreshToken"_s, refreshToken },
        { u"expiresAt"_s, JsonCoding::toJson(expiresAt) },
        { u"email"_s, email },
    };
    insertOptional(object, u"grantedScopes"_s, grantedScopes);
    return compact(object);
}

std::optional<GoogleAccount> GoogleAccount::fromJson(const QByteArray &json)
{
    return decodeRecord<GoogleAccount>(json, [](const QJsonObject &object) {
        return GoogleAccount { requireString(object, u"accessToken"_s), requireString(object, u"refreshToken"_s),
            requireDate(object, u"expiresAt"_s), requireString(object, u"email"_s),
            optionalString(object, u"grantedScopes"_s) };
    });
}

QByteArray LinearAccount::toJson() const
{
    QJsonObject object { { u"accessToken"_s, accessToken } };
    insertOptional(object, u"refreshToken"_s, refreshToken);
    insertOptional(object, u"expiresAt"_s, expiresAt);
    return compact(object);
}

std::optional<LinearAccount> LinearAccount::fromJson(const QByteArray &json)
{
    return decodeRecord<LinearAccount>(json, [](const QJsonObject &object) {
        return LinearAccount { requireString(object, u"accessToken"_s), optionalString(object, u"refreshToken"_s),
            optionalDate(object, u"expiresAt"_s) };
    });
}

QByteArray GranolaAccount::toJson() const
{
    QJsonObject object {
        { u"accessToken"_s, accessToken },
        { u"clientID"_s, clientID },
        { u"tokenEndpoint"_s, tokenEndpoint },
        { u"resource"_s, resource },
    };
    insertOptional(object, u"refreshToken"_s, refreshToken);
    insertOptional(object, u"expiresAt"_s, expiresAt);
    insertOptional(object, u"clientSecret"_s, clientSecret);
    insertOptional(object, u"scope"_s, scope);
    return compact(object);
}

std::optional<GranolaAccount> GranolaAccount::fromJson(const QByteArray &json)
{
    return decodeRecord<GranolaAccount>(json, [](const QJsonObject &object) {
        return GranolaAccount { requireString(object, u"accessToken"_s), optionalString(object, u"refreshToken"_s),
            optionalDate(object, u"expiresAt"_s), requireString(object, u"clientID"_s),
            optionalString(object, u"clientSecret"_s), requireString(object, u"tokenEndpoint"_s),
            requireString(object, u"resource"_s), optionalString(object, u"scope"_s) };
    });
}

} // namespace KeychainStore
