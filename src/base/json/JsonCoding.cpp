#include "base/json/JsonCoding.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

using namespace Qt::StringLiterals;

JsonDecodeError::JsonDecodeError(QString member)
    : m_member(std::move(member))
{
    const QString sentence = m_member.isEmpty()
        ? u"The data could not be read because it is not a valid JSON object."_s
        : u"The data could not be read because the value \u201C%1\u201D is missing or not valid."_s.arg(m_member);
    m_message = sentence.toStdString();
}

const char *JsonDecodeError::what() const noexcept
{
    return m_message.c_str();
}

namespace JsonCoding {

namespace {

constexpr qint64 referenceDateUnixMs = referenceDateUnixSeconds * 1000;
constexpr double maxReferenceSeconds = 1e13;

QJsonValue member(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    return it == object.constEnd() ? QJsonValue(QJsonValue::Undefined) : it.value();
}

QJsonValue requireMember(const QJsonObject &object, const QString &key, QJsonValue::Type type)
{
    const QJsonValue value = member(object, key);
    if (value.type() != type)
        throw JsonDecodeError(key);
    return value;
}

// Nothing for an absent or null member; the member itself when it has the type; throws otherwise.
std::optional<QJsonValue> optionalMember(const QJsonObject &object, const QString &key, QJsonValue::Type type)
{
    const QJsonValue value = member(object, key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.type() != type)
        throw JsonDecodeError(key);
    return value;
}

QUuid uuidOrThrow(const QString &text, const QString &key)
{
    const auto uuid = uuidFromText(text);
    if (!uuid)
        throw JsonDecodeError(key);
    return *uuid;
}

QDateTime dateOrThrow(double seconds, const QString &key)
{
    const auto date = dateFromReferenceSeconds(seconds);
    if (!date)
        throw JsonDecodeError(key);
    return *date;
}

} // namespace

double secondsSinceReferenceDate(const QDateTime &date)
{
    if (!date.isValid())
        return 0;
    return double(date.toMSecsSinceEpoch() - referenceDateUnixMs) / 1000.0;
}

std::optional<QDateTime> dateFromReferenceSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxReferenceSeconds)
        return std::nullopt;
    const auto ms = qint64(std::llround(seconds * 1000.0));
    return QDateTime::fromMSecsSinceEpoch(ms + referenceDateUnixMs, Qt::UTC);
}

QString uuidText(const QUuid &uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> uuidFromText(QStringView text)
{
    if (text.size() != 36)
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (dash ? c != u'-' : !hex)
            return std::nullopt;
    }
    const QUuid uuid = QUuid::fromString(text);
    if (uuid.isNull() && text != u"00000000-0000-0000-0000-000000000000")
        return std::nullopt;
    return uuid;
}

QJsonValue toJson(const QDateTime &date)
{
    return secondsSinceReferenceDate(date);
}

QJsonValue toJson(const QUuid &uuid)
{
    return uuidText(uuid);
}

QString requireString(const QJsonObject &object, const QString &key)
{
    return requireMember(object, key, QJsonValue::String).toString();
}

double requireDouble(const QJsonObject &object, const QString &key)
{
    return requireMember(object, key, QJsonValue::Double).toDouble();
}

bool requireBool(const QJsonObject &object, const QString &key)
{
    return requireMember(object, key, QJsonValue::Bool).toBool();
}

qint64 requireInteger(const QJsonObject &object, const QString &key)
{
    return clampedInteger<qint64>(requireDouble(object, key));
}

int requireInt(const QJsonObject &object, const QString &key)
{
    return clampedInteger<int>(requireDouble(object, key));
}

QUuid requireUuid(const QJsonObject &object, const QString &key)
{
    return uuidOrThrow(requireString(object, key), key);
}

QDateTime requireDate(const QJsonObject &object, const QString &key)
{
    return dateOrThrow(requireDouble(object, key), key);
}

QJsonObject requireObject(const QJsonObject &object, const QString &key)
{
    return requireMember(object, key, QJsonValue::Object).toObject();
}

QJsonArray requireArray(const QJsonObject &object, const QString &key)
{
    return requireMember(object, key, QJsonValue::Array).toArray();
}

QStringList requireStrings(const QJsonObject &object, const QString &key)
{
    QStringList list;
    for (const QJsonValue &value : requireArray(object, key)) {
        if (!value.isString())
            throw JsonDecodeError(key);
        list.append(value.toString());
    }
    return list;
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    if (const auto value = optionalMember(object, key, QJsonValue::String))
        return value->toString();
    return std::nullopt;
}

std::optional<double> optionalDouble(const QJsonObject &object, const QString &key)
{
    if (const auto value = optionalMember(object, key, QJsonValue::Double))
        return value->toDouble();
    return std::nullopt;
}

std::optional<bool> optionalBool(const QJsonObject &object, const QString &key)
{
    if (const auto value = optionalMember(object, key, QJsonValue::Bool))
        return value->toBool();
    return std::nullopt;
}

std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key)
{
    if (const auto value = optionalDouble(object, key))
        return clampedInteger<qint64>(*value);
    return std::nullopt;
}

std::optional<int> optionalInt(const QJsonObject &object, const QString &key)
{
    if (const auto value = optionalDouble(object, key))
        return clampedInteger<int>(*value);
    return std::nullopt;
}

std::optional<QUuid> optionalUuid(const QJsonObject &object, const QString &key)
{
    if (const auto text = optionalString(object, key))
        return uuidOrThrow(*text, key);
    return std::nullopt;
}

std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key)
{
    if (const auto seconds = optionalDouble(object, key))
        return dateOrThrow(*seconds, key);
    return std::nullopt;
}

std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key)
{
    if (const auto value = optionalMember(object, key, QJsonValue::Object))
        return value->toObject();
    return std::nullopt;
}

std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key)
{
    if (const auto value = optionalMember(object, key, QJsonValue::Array))
        return value->toArray();
    return std::nullopt;
}

QJsonObject parseObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw JsonDecodeError(QString());
    return document.object();
}

} // namespace JsonCoding
