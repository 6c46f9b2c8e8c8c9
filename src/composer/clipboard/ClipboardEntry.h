// One remembered copy of the clipboard history and its JSON form.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

/// @brief One copied text as the history remembers it.
struct ClipboardEntry {
    /// A new id for every recorded copy.
    QUuid id;
    /// The copied text exactly as the clipboard held it (surrounding whitespace included).
    QString text;
    /// When the poll noticed the copy.
    QDateTime copiedAt;
    /// The frontmost application's name when the copy was noticed; none when there was none.
    std::optional<QString> sourceApp;

    friend bool operator==(const ClipboardEntry &, const ClipboardEntry &) = default;

    /// { "id", "text", "copiedAt", "sourceApp" (left out when absent) }.
    [[nodiscard]] QJsonObject toJson() const;
    /// Throws JsonDecodeError when a member is missing or of another type.
    [[nodiscard]] static ClipboardEntry fromJson(const QJsonObject &object);

    /// The compact JSON array of a list.
    [[nodiscard]] static QByteArray encodeList(const QList<ClipboardEntry> &entries);
    /// A list from its JSON text; none when the text is not an array of entries as a whole.
    [[nodiscard]] static std::optional<QList<ClipboardEntry>> decodeList(const QByteArray &json);
};
