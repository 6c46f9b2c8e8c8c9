// The review inbox's records and their pure list operations.
#pragma once

#include "organizer/OrganizerRecords.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QUuid>

#include <optional>

/// @brief One plan waiting for review.
struct InboxItem {
    QUuid id;
    OrganizationPlan plan;
    QDateTime queuedAt;
    /// The item key when not empty, else the upper-case workspace id, "|" and the lower-cased title.
    [[nodiscard]] QString dedupeKey() const;
    friend bool operator==(const InboxItem &, const InboxItem &) = default;
};

/// @brief The pending plans (arrival order; oldest first once cut to the limit) and the keys the
/// user discarded (oldest first).
struct InboxState {
    static constexpr qsizetype pendingLimit = 50;
    static constexpr qsizetype dismissedLimit = 200;

    QList<InboxItem> pending;
    QStringList dismissed;

    [[nodiscard]] InboxState enqueue(const OrganizationPlan &plan, const QDateTime &queuedAt, const QUuid &id) const;
    [[nodiscard]] InboxState remove(const QUuid &id) const;
    [[nodiscard]] InboxState dismiss(const QUuid &id) const;
    /// Sorted by queued time, newest first; equal times keep their stored order.
    [[nodiscard]] QList<InboxItem> pendingItems() const;

    /// The compact JSON text of the file.
    [[nodiscard]] QByteArray encode() const;
    /// The compact JSON text of one item object.
    [[nodiscard]] static QByteArray encodeItem(const InboxItem &item);
    /// The file's text from the items' texts already encoded (in pending order).
    [[nodiscard]] QByteArray encode(const QList<QByteArray> &encodedItems) const;
    /// None when a member is missing, of the wrong type, or a plan does not decode.
    [[nodiscard]] static std::optional<InboxState> decode(const QByteArray &json);

    friend bool operator==(const InboxState &, const InboxState &) = default;
};
