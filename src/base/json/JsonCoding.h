// JSON and date coding shared by every store and client.
#pragma once

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <concepts>
#include <exception>
#include <limits>
#include <optional>
#include <string>

/// @brief Thrown when a JSON object lacks a required member or a member has the wrong form.
///
/// `what()` is a sentence for the user; `member()` names the offending key (empty when the text
/// was not a JSON object at all).
class JsonDecodeError : public std::exception
{
public:
    explicit JsonDecodeError(QString member);
    [[nodiscard]] const char *what() const noexcept override;
    [[nodiscard]] const QString &member() const noexcept { return m_member; }

private:
    QString m_member;
    std::string m_message;
};

namespace JsonCoding {

/// Seconds from 1970-01-01 to 2001-01-01 00:00:00 UTC, the reference date of stored dates.
inline constexpr qint64 referenceDateUnixSeconds = 978307200;

/// A date as stored: seconds (with fraction) since 2001-01-01 00:00:00 UTC, in millisecond precision.
/// An invalid date gives 0 (the reference date itself); callers store optional dates with insertOptional.
[[nodiscard]] double secondsSinceReferenceDate(const QDateTime &date);

/// The UTC date for stored seconds since the reference date, rounded to the millisecond.
/// Nothing for NaN, infinities and values beyond ±10^13 seconds (about 300,000 years).
[[nodiscard]] std::optional<QDateTime> dateFromReferenceSeconds(double seconds);

/// The upper-case text form of a UUID without braces ("E621E1F8-C36C-495A-93FC-0C247A3E6E5F").
[[nodiscard]] QString uuidText(const QUuid &uuid);

/// Reads the 36-character form of a UUID (either case, no braces); nothing for anything else.
[[nodiscard]] std::optional<QUuid> uuidFromText(QStringView text);

/// Converts a JSON number to an integer type: NaN gives 0, values beyond the type's range give its
/// minimum or maximum, anything else is truncated toward zero. Never undefined behaviour.
template <std::integral T>
    requires(!std::same_as<T, bool>)
[[nodiscard]] constexpr T clampedInteger(double value)
{
    if (value != value)
        return T(0);
    // The casts below are exact for the bounds of every integral type up to 64 bits: the
    // maximum rounds up to a power of two, so a value at or above it clamps.
    constexpr double lo = double(std::numeric_limits<T>::min());
    constexpr double hi = double(std::numeric_limits<T>::max());
    if (value <= lo)
        return std::numeric_limits<T>::min();
    if (value >= hi)
        return std::numeric_limits<T>::max();
    return T(value);
}

/// JSON forms of the shared value types: a date as seconds since the reference date, a UUID as
/// upper-case text. Plain values pass through.
[[nodiscard]] QJsonValue toJson(const QDateTime &date);
[[nodiscard]] QJsonValue toJson(const QUuid &uuid);
[[nodiscard]] inline QJsonValue toJson(const QString &text) { return text; }
[[nodiscard]] inline QJsonValue toJson(bool value) { return value; }
[[nodiscard]] inline QJsonValue toJson(double value) { return value; }
[[nodiscard]] inline QJsonValue toJson(int value) { return value; }
[[nodiscard]] inline QJsonValue toJson(qint64 value) { return value; }
[[nodiscard]] inline QJsonValue toJson(const QJsonObject &value) { return value; }
[[nodiscard]] inline QJsonValue toJson(const QJsonArray &value) { return value; }

/// Inserts the member only when the optional holds a value (absent members are left out).
template <typename T>
void insertOptional(QJsonObject &object, const QString &key, const std::optional<T> &value)
{
    if (value)
        object.insert(key, toJson(*value));
}

// Required members throw JsonDecodeError naming the key when the member is missing, null or of
// another type. Optional members give nothing when missing or null, and throw when present with
// another type (a present member is read as strictly as a required one).

[[nodiscard]] QString requireString(const QJsonObject &object, const QString &key);
[[nodiscard]] double requireDouble(const QJsonObject &object, const QString &key);
[[nodiscard]] bool requireBool(const QJsonObject &object, const QString &key);
/// A number converted with clampedInteger.
[[nodiscard]] qint64 requireInteger(const QJsonObject &object, const QString &key);
[[nodiscard]] int requireInt(const QJsonObject &object, const QString &key);
[[nodiscard]] QUuid requireUuid(const QJsonObject &object, const QString &key);
/// A number of seconds since the reference date.
[[nodiscard]] QDateTime requireDate(const QJsonObject &object, const QString &key);
[[nodiscard]] QJsonObject requireObject(const QJsonObject &object, const QString &key);
[[nodiscard]] QJsonArray requireArray(const QJsonObject &object, const QString &key);
/// An array whose every element is a string.
[[nodiscard]] QStringList requireStrings(const QJsonObject &object, const QString &key);

[[nodiscard]] std::optional<QString> optionalString(const QJsonObject &object, const QString &key);
[[nodiscard]] std::optional<double> optionalDouble(const QJsonObject &object, const QString &key);
[[nodiscard]] std::optional<bool> optionalBool(const QJsonObject &object, const QString &key);
[[nodiscard]] std::optional<qint64> optionalInteger(const QJsonObject &object, const QString &key);
[[nodiscard]] std::optional<int> optionalInt(const QJsonObject &object, const QString &key);
[[nodiscard]] std::optional<QUuid> optionalUuid(const QJsonObject &object, const QString &key);
[[nodiscard]] std::optional<QDateTime> optionalDate(const QJsonObject &object, const QString &key);
[[nodiscard]] std::optional<QJsonObject> optionalObject(const QJsonObject &object, const QString &key);
[[nodiscard]] std::optional<QJsonArray> optionalArray(const QJsonObject &object, const QString &key);

/// Parses text that must hold one JSON object; throws JsonDecodeError with an empty member otherwise.
[[nodiscard]] QJsonObject parseObject(const QByteArray &json);

} // namespace JsonCoding
