/*
 * Turns a tool call's text into a JSON object and reads typed fields from it. parse() lets only
 * objects through; the readers then answer none for a field they cannot use, so the caller can
 * tell that apart from a real value and reply with the sentence from missing().
 */
#include "conversation/tools/ToolInput.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonParseError>

#include <algorithm>

using namespace Qt::StringLiterals;

const QString ToolInput::invalidInputText
    = u"The tool input was not valid JSON. Retry with a well-formed input object."_s;

std::optional<ToolInput> ToolInput::parse(const QString &inputJSON)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(inputJSON.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return ToolInput(document.object());
}

std::optional<QString> ToolInput::string(const QString &key, bool nonBlank) const
{
    const QJsonValue value = m_object.value(key);
    // An absent key reads as an undefined value, so this one test covers absent, null and mistyped
    // fields.
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    // Trimming serves the test only; the text is returned with its outer spaces.
    if (nonBlank && text.trimmed().isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QStringList> ToolInput::strings(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (value.isString())
        return QStringList { value.toString() };
    if (!value.isArray())
        return std::nullopt;
    // An array without strings gives an empty list, not none; a, 3, b gives a and b.
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (item.isString())
            list.append(item.toString());
    }
    return list;
}

std::optional<bool> ToolInput::boolean(const QString &key) const
{
    const QJsonValue value = m_object.value(key);
    if (!value.isBool())
        return std::nullopt;
    return value.toBool();
}

std::optional<int> ToolInput::integer(const QString &key, int low, int high) const
{
    const QJsonValue value = m_object.value(key);
    if (!value.isDouble())
        return std::nullopt;
    // In a range of 1 to 50, 7.9 gives 7 and 900 gives 50. `low` must not exceed `high`, as
    // std::clamp requires.
    return std::clamp(JsonCoding::clampedInteger<int>(value.toDouble()), low, high);
}

QString ToolInput::missing(const QString &key, const QString &hint)
{
    if (hint.isEmpty())
        return u"Missing required field '%1'."_s.arg(key);
    // Both values go in with one arg() call, so a "%2" inside the key is not taken for the hint's
    // place.
    return u"Missing required field '%1' (%2)."_s.arg(key, hint);
}
