// The input of one tool call: the JSON object the model sent, with the checks every executor makes.
#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

/// @brief A tool call's input object and its field readers.
///
/// `parse` takes the call's input text; anything but a JSON object (empty text, an array, a bare
/// value, malformed text) gives none, and the call ends with `invalidInputText`. The readers never
/// throw: a missing or mistyped field reads as none, and `missing` gives the sentence a required one
/// is refused with.
class ToolInput {
public:
    /// "The tool input was not valid JSON. Retry with a well-formed input object."
    static const QString invalidInputText;

    [[nodiscard]] static std::optional<ToolInput> parse(const QString &inputJSON);
    explicit ToolInput(QJsonObject object)
        : m_object(std::move(object))
    {
    }

    [[nodiscard]] const QJsonObject &object() const { return m_object; }
    /// The text under `key`; none when absent or not a string. `nonBlank` also treats a text of
    /// white space only as none.
    [[nodiscard]] std::optional<QString> string(const QString &key, bool nonBlank = true) const;
    /// The strings of an array under `key` (other items skipped); a single string reads as a list
    /// of one; none when absent or of another type.
    [[nodiscard]] std::optional<QStringList> strings(const QString &key) const;
    [[nodiscard]] std::optional<bool> boolean(const QString &key) const;
    /// A number under `key`, truncated and clamped into [low, high]; none when absent or not a
    /// number.
    [[nodiscard]] std::optional<int> integer(const QString &key, int low, int high) const;

    /// "Missing required field '<key>'." with `hint` (when given) after the key: "Missing required
    /// field 'to' (at least one recipient email address)."
    [[nodiscard]] static QString missing(const QString &key, const QString &hint = {});

private:
    QJsonObject m_object;
};
