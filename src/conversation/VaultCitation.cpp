#include "conversation/VaultCitation.h"

#include "base/json/JsonCoding.h"

using namespace Qt::StringLiterals;

QJsonObject VaultCitation::toJson() const
{
    QJsonObject object { { u"path"_s, path }, { u"title"_s, title } };
    JsonCoding::insertOptional(object, u"heading"_s, heading);
    JsonCoding::insertOptional(object, u"linkedFrom"_s, linkedFrom);
    JsonCoding::insertOptional(object, u"backlinkFrom"_s, backlinkFrom);
    return object;
}

VaultCitation VaultCitation::fromJson(const QJsonObject &object)
{
    return { JsonCoding::requireString(object, u"path"_s), JsonCoding::requireString(object, u"title"_s),
        JsonCoding::optionalString(object, u"heading"_s), JsonCoding::optionalString(object, u"linkedFrom"_s),
        JsonCoding::optionalString(object, u"backlinkFrom"_s) };
}
