/*
 * Holds the plans waiting for review as a value: enqueue, remove and dismiss leave the object as
 * it is and return a state the caller must keep. Plans are recognised by their dedupe key, so a
 * newer one replaces its pending twin and one whose key is in the dismissed list is not queued
 * again. Encoding can go item by item, which lets finished texts be reused, while decoding takes
 * the whole text or nothing.
 */
#include "organizer/InboxState.h"

#include "base/json/JsonCoding.h"
#include "organizer/OrganizerCoding.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <algorithm>

using namespace Qt::StringLiterals;

QString InboxItem::dedupeKey() const
{
    if (!plan.item.key.isEmpty())
        return plan.item.key;
    // The same title in two workspaces gives two keys, while "Tax Plan" and "tax plan" in one
    // workspace give the same key.
    return JsonCoding::uuidText(plan.workspaceID) + u'|' + plan.title.toLower();
}

InboxState InboxState::enqueue(const OrganizationPlan &plan, const QDateTime &queuedAt, const QUuid &id) const
{
    const InboxItem item { id, plan, queuedAt };
    const QString key = item.dedupeKey();
    if (dismissed.contains(key))
        return *this;
    InboxState next = *this;
    const auto same = std::find_if(
        next.pending.begin(), next.pending.end(), [&key](const InboxItem &p) { return p.dedupeKey() == key; });
    // The replacement takes over the old place in the list but brings its own id and time, so a
    // later remove() or dismiss() must use the new id.
    if (same != next.pending.end())
        *same = item;
    else
        next.pending.append(item);
    // With 51 entries the newest-first sort puts the oldest last, the resize drops it and the
    // second sort leaves the list oldest first.
    if (next.pending.size() > pendingLimit) {
        std::stable_sort(next.pending.begin(), next.pending.end(),
            [](const InboxItem &a, const InboxItem &b) { return a.queuedAt > b.queuedAt; });
        next.pending.resize(pendingLimit);
        std::stable_sort(next.pending.begin(), next.pending.end(),
            [](const InboxItem &a, const InboxItem &b) { return a.queuedAt < b.queuedAt; });
    }
    return next;
}

InboxState InboxState::remove(const QUuid &id) const
{
    InboxState next = *this;
    next.pending.removeIf([&id](const InboxItem &item) { return item.id == id; });
    return next;
}

InboxState InboxState::dismiss(const QUuid &id) const
{
    const auto found
        = std::find_if(pending.cbegin(), pending.cend(), [&id](const InboxItem &item) { return item.id == id; });
    if (found == pending.cend())
        return *this;
    const QString key = found->dedupeKey();
    InboxState next = remove(id);
    if (!next.dismissed.contains(key))
        next.dismissed.append(key);
    // The tail is kept: of 201 keys the first and oldest goes, and a plan with that key can be
    // queued again.
    if (next.dismissed.size() > dismissedLimit)
        next.dismissed = next.dismissed.mid(next.dismissed.size() - dismissedLimit);
    return next;
}

QList<InboxItem> InboxState::pendingItems() const
{
    QList<InboxItem> items = pending;
    std::stable_sort(items.begin(), items.end(), [](const InboxItem &a, const InboxItem &b) { return a.queuedAt > b.queuedAt; });
    return items;
}

QByteArray InboxState::encodeItem(const InboxItem &item)
{
    return QJsonDocument(QJsonObject { { u"id"_s, JsonCoding::uuidText(item.id) },
                             { u"plan"_s, OrganizerCoding::toJson(item.plan) },
                             { u"queuedAt"_s, JsonCoding::secondsSinceReferenceDate(item.queuedAt) } })
        .toJson(QJsonDocument::Compact);
}

QByteArray InboxState::encode(const QList<QByteArray> &encodedItems) const
{
    QByteArray dismissedText = QJsonDocument(QJsonArray::fromStringList(dismissed)).toJson(QJsonDocument::Compact);
    // The items are already JSON text, so they are joined as they stand; building a document would
    // mean parsing them again.
    QByteArray text = "{\"pending\":[";
    for (qsizetype i = 0; i < encodedItems.size(); ++i) {
        if (i > 0)
            text += ',';
        text += encodedItems.at(i);
    }
    return text + "],\"dismissed\":" + dismissedText + '}';
}

QByteArray InboxState::encode() const
{
    QList<QByteArray> items;
    for (const InboxItem &item : pending)
        items.append(encodeItem(item));
    return encode(items);
}

std::optional<InboxState> InboxState::decode(const QByteArray &json)
{
    // Exceptions from the decoding helpers end as nullopt too, so one bad item rejects the whole
    // state rather than giving a shorter list.
    try {
        const QJsonObject root = JsonCoding::parseObject(json);
        InboxState state;
        for (const QJsonValue &value : JsonCoding::requireArray(root, u"pending"_s)) {
            if (!value.isObject())
                return std::nullopt;
            const QJsonObject object = value.toObject();
            state.pending.append(InboxItem { JsonCoding::requireUuid(object, u"id"_s),
                OrganizerCoding::planFromJson(JsonCoding::requireObject(object, u"plan"_s)),
                JsonCoding::requireDate(object, u"queuedAt"_s) });
        }
        for (const QJsonValue &value : JsonCoding::requireArray(root, u"dismissed"_s)) {
            if (!value.isString())
                return std::nullopt;
            state.dismissed.append(value.toString());
        }
        return state;
    } catch (const std::exception &) {
        return std::nullopt;
    }
}
