#include "base/json/OrderedJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

bool hasLoneSurrogate(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (!c.isSurrogate())
            continue;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        return true;
    }
    return false;
}

// The text with every lone surrogate replaced by U+FFFD (Qt's UTF-8 encoder would write "?").
QString wellFormed(QStringView text)
{
    QString result = text.toString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        const bool paired = c.isHighSurrogate() ? i + 1 < text.size() && text[i + 1].isLowSurrogate()
                                                : !c.isLowSurrogate() || (i > 0 && text[i - 1].isHighSurrogate());
        if (!paired)
            result[i] = QChar(QChar::ReplacementCharacter);
    }
    return result;
}

void writeString(QByteArray &out, QStringView text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    // Everything outside the escapes is copied as UTF-8, a run of plain bytes at a time.
    const QByteArray utf8 = hasLoneSurrogate(text) ? wellFormed(text).toUtf8() : text.toUtf8();
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    for (const char *p = run; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        out.append(run, p - run);
        run = p + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            out += "\\u00";
            out += hex[c >> 4];
            out += hex[c & 0xf];
        }
    }
    out.append(run, end - run);
    out += '"';
}

void writeNumber(QByteArray &out, double value)
{
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    out += QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

// A UTF-16 unit's rank in code-point order: surrogates (halves of U+10000 and above) move above
// U+E000..U+FFFF, everything else keeps its order.
constexpr char32_t codePointRank(char16_t c)
{
    if (c >= 0xD800 && c <= 0xDFFF)
        return char32_t(c) + 0x2000;
    if (c >= 0xE000)
        return char32_t(c) - 0x800;
    return char32_t(c);
}

bool codePointLess(const QString &a, const QString &b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointRank(x) < codePointRank(y);
    }
    return a.size() < b.size();
}

} // namespace

OrderedJson OrderedJson::object()
{
    OrderedJson json;
    json.m_kind = Kind::object;
    return json;
}

OrderedJson OrderedJson::array()
{
    OrderedJson json;
    json.m_kind = Kind::array;
    return json;
}

OrderedJson OrderedJson::fromJsonValue(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return OrderedJson(value.toBool());
    case QJsonValue::Double: {
        // Qt keeps integers it parsed or was given as integers; keep them exact.
        const QVariant variant = value.toVariant();
        if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int)
            return OrderedJson(variant.toLongLong());
        return OrderedJson(value.toDouble());
    }
    case QJsonValue::String:
        return OrderedJson(value.toString());
    case QJsonValue::Array: {
        OrderedJson json = array();
        const QJsonArray elements = value.toArray();
        for (const QJsonValue &element : elements)
            json.append(fromJsonValue(element));
        return json;
    }
    case QJsonValue::Object: {
        OrderedJson json = object();
        const QJsonObject members = value.toObject();
        // Keys of a QJsonObject are unique: append without the look-up insert() does.
        for (auto it = members.constBegin(); it != members.constEnd(); ++it) {
            json.m_keys.append(it.key());
            json.m_children.push_back(fromJsonValue(it.value()));
        }
        return json;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

OrderedJson &OrderedJson::insert(const QString &key, OrderedJson value)
{
    if (m_kind != Kind::object)
        *this = object();
    const qsizetype index = m_keys.indexOf(key);
    if (index >= 0) {
        m_children[size_t(index)] = std::move(value);
    } else {
        m_keys.append(key);
        m_children.push_back(std::move(value));
    }
    return *this;
}

OrderedJson &OrderedJson::append(OrderedJson value)
{
    if (m_kind != Kind::array)
        *this = array();
    m_children.push_back(std::move(value));
    return *this;
}

QByteArray OrderedJson::toJson(KeyOrder order) const
{
    QByteArray out;
    writeTo(out, order);
    return out;
}

QByteArray OrderedJson::write(const QJsonValue &value)
{
    return fromJsonValue(value).toJson(KeyOrder::insertion);
}

void OrderedJson::writeTo(QByteArray &out, KeyOrder order) const
{
    switch (m_kind) {
    case Kind::null:
        out += "null";
        return;
    case Kind::boolean:
        out += m_bool ? "true" : "false";
        return;
    case Kind::integer:
        out += QByteArray::number(m_integer);
        return;
    case Kind::number:
        writeNumber(out, m_number);
        return;
    case Kind::string:
        writeString(out, m_string);
        return;
    case Kind::array:
        out += '[';
        for (size_t i = 0; i < m_children.size(); ++i) {
            if (i > 0)
                out += ',';
            m_children[i].writeTo(out, order);
        }
        out += ']';
        return;
    case Kind::object: {
        std::vector<size_t> indices(m_children.size());
        std::iota(indices.begin(), indices.end(), size_t(0));
        if (order == KeyOrder::sorted) {
            std::stable_sort(indices.begin(), indices.end(), [this](size_t a, size_t b) {
                return codePointLess(m_keys[qsizetype(a)], m_keys[qsizetype(b)]);
            });
        }
        out += '{';
        bool first = true;
        for (const size_t i : indices) {
            if (!first)
                out += ',';
            first = false;
            writeString(out, m_keys[qsizetype(i)]);
            out += ':';
            m_children[i].writeTo(out, order);
        }
        out += '}';
        return;
    }
    }
}
