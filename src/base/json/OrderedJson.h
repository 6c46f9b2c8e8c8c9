// A JSON value whose objects keep their members in insertion order, written byte for byte the way
// the services and stored files expect (for hashes, signatures, byte budgets and exact fixtures).
#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <QStringList>

#include <cstddef>
#include <utility>
#include <vector>

/// @brief An ordered JSON tree and its compact writer.
///
/// Objects keep insertion order (inserting an existing key replaces its value in place). Written
/// without spaces or line breaks; strings escape `"`, `\`, and control characters (`\b \f \n \r \t`,
/// others as `\u00xx`), leave `/` and all other characters as UTF-8 (a lone surrogate becomes
/// U+FFFD); integers are written exactly; doubles in their shortest round-trip form without trailing
/// zeros (1.0 as `1`, 0.5 as `0.5`, 1e21 as `1e+21`); NaN and infinities, which JSON cannot hold,
/// as `null`.
class OrderedJson
{
public:
    enum class KeyOrder {
        insertion, ///< members in the order they were inserted
        sorted,    ///< members sorted by key, compared by Unicode code points
    };

    OrderedJson() = default; ///< null
    OrderedJson(std::nullptr_t) {}
    OrderedJson(bool value) : m_kind(Kind::boolean), m_bool(value) {}
    OrderedJson(int value) : m_kind(Kind::integer), m_integer(value) {}
    OrderedJson(qint64 value) : m_kind(Kind::integer), m_integer(value) {}
    OrderedJson(double value) : m_kind(Kind::number), m_number(value) {}
    OrderedJson(QString value) : m_kind(Kind::string), m_string(std::move(value)) {}
    OrderedJson(const char16_t *value) : m_kind(Kind::string), m_string(QString::fromUtf16(value)) {}
    /// Converts a Qt JSON value; members of a QJsonObject come in Qt's (sorted) order.
    [[nodiscard]] static OrderedJson fromJsonValue(const QJsonValue &value);

    [[nodiscard]] static OrderedJson object();
    [[nodiscard]] static OrderedJson array();

    [[nodiscard]] bool isNull() const { return m_kind == Kind::null; }
    [[nodiscard]] bool isObject() const { return m_kind == Kind::object; }
    [[nodiscard]] bool isArray() const { return m_kind == Kind::array; }

    /// Adds or replaces an object member; turns a non-object into an empty object first.
    OrderedJson &insert(const QString &key, OrderedJson value);
    /// Appends an array element; turns a non-array into an empty array first.
    OrderedJson &append(OrderedJson value);

    /// The compact JSON text in UTF-8.
    [[nodiscard]] QByteArray toJson(KeyOrder order = KeyOrder::insertion) const;

    /// Writes a Qt JSON value with the same rules (Qt keeps object keys sorted, so the order is
    /// Qt's).
    [[nodiscard]] static QByteArray write(const QJsonValue &value);

private:
    enum class Kind { null, boolean, integer, number, string, object, array };
    void writeTo(QByteArray &out, KeyOrder order) const;

    Kind m_kind = Kind::null;
    bool m_bool = false;
    qint64 m_integer = 0;
    double m_number = 0;
    QString m_string;
    QStringList m_keys;                 // object member names, parallel to m_children
    std::vector<OrderedJson> m_children; // object member values or array elements
};
