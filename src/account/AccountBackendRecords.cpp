#include "account/AccountBackendRecords.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace JsonCoding;

namespace {

// A signed integer written as a whole JSON number; a fraction, like text, does not decode.
std::optional<qint64> optionalWholeNumber(const QJsonObject &object, const QString &key)
{
    const std::optional<double> value = optionalDouble(object, key);
    if (!value)
        return std::nullopt;
    if (!std::isfinite(*value) || std::trunc(*value) != *value)
        throw JsonDecodeError(key);
    return clampedInteger<qint64>(*value);
}

TokenResponse::UserPayload decodeUser(const QJsonObject &object)
{
    TokenResponse::UserPayload user;
    user.id = optionalString(object, u"id"_s);
    user.email = optionalString(object, u"email"_s);
    if (const std::optional<QJsonObject> metadata = optionalObject(object, u"user_metadata"_s)) {
        TokenResponse::UserPayload::Metadata fields;
        fields.full_name = optionalString(*metadata, u"full_name"_s);
        fields.display_name = optionalString(*metadata, u"display_name"_s);
        user.displayName = fields.full_name ? fields.full_name : fields.display_name;
    }
    return user;
}

} // namespace

TokenResponse TokenResponse::decode(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    TokenResponse answer;
    answer.access_token = optionalString(object, u"access_token"_s).value_or(QString());
    answer.refresh_token = optionalString(object, u"refresh_token"_s).value_or(QString());
    answer.expires_in = optionalWholeNumber(object, u"expires_in"_s);
    answer.expires_at = optionalDouble(object, u"expires_at"_s);
    if (const std::optional<QJsonObject> user = optionalObject(object, u"user"_s))
        answer.user = decodeUser(*user);
    return answer;
}

QList<ProfileRow> decodeProfileRows(const QByteArray &json)
{
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        throw JsonDecodeError(QString());
    QList<ProfileRow> rows;
    for (const QJsonValue &value : document.array()) {
        if (!value.isObject())
            throw JsonDecodeError(QString());
        const QJsonObject object = value.toObject();
        rows.append({ optionalString(object, u"full_name"_s), optionalBool(object, u"access_revoked"_s) });
    }
    return rows;
}

FunctionErrorResponse FunctionErrorResponse::decode(const QByteArray &json)
{
    const QJsonObject object = parseObject(json);
    return { optionalString(object, u"error"_s), optionalString(object, u"detail"_s) };
}
