// One to-do note and its stored JSON form.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QUuid>

#include <optional>

class OrderedJson;

/// @brief A note of the to-do list: its first line is the title, further lines are detail. Equal
/// when all fields are.
struct TodoItem {
    QUuid id;
    QString text;
    bool isDone = false;
    /// Index into the dock's note palette (no range is enforced).
    int colorIndex = 0;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QDateTime> completedAt;
    /// When it is due; without `dueHasTime` only its calendar day counts.
    std::optional<QDateTime> dueAt;
    bool dueHasTime = false;
    std::optional<QString> sourceURL;

    /// The stored object: keys in field order, absent optional fields left out, the id as upper-case
    /// text, dates as seconds since 2001-01-01.
    [[nodiscard]] OrderedJson toJson() const;
    /// Reads one stored object: a missing or null key takes its default (a new id, empty text, not
    /// done, colour 0, created `now`, updated at the creation time); a key of the wrong type throws
    /// JsonDecodeError.
    [[nodiscard]] static TodoItem fromJson(const QJsonObject &object, const QDateTime &now);

    friend bool operator==(const TodoItem &, const TodoItem &) = default;
};

namespace TodoItemCoding {

/// The compact JSON array of the notes, in the given order.
[[nodiscard]] QByteArray encode(const QList<TodoItem> &items);

/// What a stored list reads as.
struct Decoded {
    /// The notes that read, in stored order.
    QList<TodoItem> items;
    /// Something did not read: the value was not a JSON array, or one of its notes had a wrong
    /// shape (that note is left out of `items`).
    bool damaged = false;
};
[[nodiscard]] Decoded decode(const QByteArray &json, const QDateTime &now);

} // namespace TodoItemCoding
