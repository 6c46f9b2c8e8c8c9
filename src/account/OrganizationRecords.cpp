#include "account/OrganizationRecords.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;
using namespace JsonCoding;

namespace OrganizationRecords {

std::optional<QJsonValue> parseBareValue(const QByteArray &json)
{
    // The document parser takes only arrays and objects: a bare value is read as the one element
    // of an array around it.
    QJsonParseError error {};
    const QJsonDocument document = QJsonDocument::fromJson("[" + json + "]", &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first();
}

namespace {

template <typename Row, typename Decode> std::optional<QList<Row>> decodeRows(const QByteArray &json, Decode decode)
{
    const std::optional<QJsonValue> value = parseBareValue(json);
    if (!value)
        throw JsonDecodeError(QString());
    if (value->isNull())
        return std::nullopt;
    if (!value->isArray())
        throw JsonDecodeError(QString());
    QList<Row> rows;
    for (const QJsonValue &item : value->toArray()) {
        if (!item.isObject())
            throw JsonDecodeError(QString());
        rows.append(decode(item.toObject()));
    }
    return rows;
}

} // namespace

std::optional<QList<OrganizationMembership>> decodeMemberships(const QByteArray &json)
{
    return decodeRows<OrganizationMembership>(json, [](const QJsonObject &object) {
        return OrganizationMembership { requireString(object, u"org_id"_s), requireString(object, u"org_name"_s),
            requireString(object, u"org_role"_s) };
    });
}

std::optional<QList<OrganizationMember>> decodeMembers(const QByteArray &json)
{
    return decodeRows<OrganizationMember>(json, [](const QJsonObject &object) {
        return OrganizationMember { requireString(object, u"user_id"_s), optionalString(object, u"email"_s),
            requireString(object, u"role"_s), optionalString(object, u"joined_at"_s) };
    });
}

std::optional<QList<OrganizationInvite>> decodeInvites(const QByteArray &json)
{
    return decodeRows<OrganizationInvite>(json, [](const QJsonObject &object) {
        return OrganizationInvite { requireString(object, u"token"_s), requireString(object, u"email"_s),
            requireString(object, u"role"_s), optionalString(object, u"created_at"_s),
            optionalString(object, u"expires_at"_s) };
    });
}

std::optional<QList<OrganizationKeyRow>> decodeKeyRows(const QByteArray &json)
{
    return decodeRows<OrganizationKeyRow>(json, [](const QJsonObject &object) {
        return OrganizationKeyRow { requireString(object, u"provider"_s), requireString(object, u"api_key"_s) };
    });
}

} // namespace OrganizationRecords
