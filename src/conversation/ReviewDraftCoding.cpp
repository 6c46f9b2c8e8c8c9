#include "conversation/ReviewDraftCoding.h"

#include "base/json/JsonCoding.h"
#include "base/json/OrderedJson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

using namespace Qt::StringLiterals;

namespace {

std::optional<QJsonObject> draftObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

std::optional<QStringList> draftStrings(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList list;
    for (const QJsonValue &item : value.toArray()) {
        if (!item.isString())
            return std::nullopt;
        list.append(item.toString());
    }
    return list;
}

OrderedJson draftStringArray(const QStringList &list)
{
    OrderedJson array = OrderedJson::array();
    for (const QString &item : list)
        array.append(item);
    return array;
}

} // namespace

namespace ReviewDraftCoding {

QByteArray encode(const EmailDraft &draft)
{
    OrderedJson attachments = OrderedJson::array();
    for (const EmailAttachment &attachment : draft.attachments) {
        OrderedJson object = OrderedJson::object();
        object.insert(u"id"_s, attachment.id);
        object.insert(u"url"_s, attachment.url.toString(QUrl::FullyEncoded));
        object.insert(u"filename"_s, attachment.filename);
        object.insert(u"mimeType"_s, attachment.mimeType);
        object.insert(u"byteCount"_s, attachment.byteCount);
        attachments.append(std::move(object));
    }
    OrderedJson object = OrderedJson::object();
    object.insert(u"to"_s, draftStringArray(draft.to));
    object.insert(u"cc"_s, draftStringArray(draft.cc));
    object.insert(u"subject"_s, draft.subject);
    object.insert(u"body"_s, draft.body);
    object.insert(u"attachments"_s, std::move(attachments));
    return object.toJson();
}

std::optional<EmailDraft> decodeEmailDraft(const QByteArray &json)
{
    const auto object = draftObject(json);
    if (!object)
        return std::nullopt;
    const auto to = draftStrings(object->value(u"to"_s));
    const auto cc = draftStrings(object->value(u"cc"_s));
    const QJsonValue subject = object->value(u"subject"_s);
    const QJsonValue body = object->value(u"body"_s);
    const QJsonValue attachments = object->value(u"attachments"_s);
    if (!to || !cc || !subject.isString() || !body.isString() || !attachments.isArray())
        return std::nullopt;
    EmailDraft draft { *to, *cc, subject.toString(), body.toString(), {} };
    for (const QJsonValue &item : attachments.toArray()) {
        const QJsonObject attachment = item.toObject();
        const QJsonValue id = attachment.value(u"id"_s);
        const QJsonValue url = attachment.value(u"url"_s);
        const QJsonValue filename = attachment.value(u"filename"_s);
        const QJsonValue mimeType = attachment.value(u"mimeType"_s);
        const QJsonValue byteCount = attachment.value(u"byteCount"_s);
        if (!item.isObject() || !id.isString() || !url.isString() || !filename.isString() || !mimeType.isString()
            || !byteCount.isDouble())
            return std::nullopt;
        draft.attachments.append({ id.toString(), QUrl(url.toString()), filename.toString(), mimeType.toString(),
            JsonCoding::clampedInteger<qint64>(byteCount.toDouble()) });
    }
    return draft;
}

QByteArray encode(const SlackMessageDraft &draft)
{
    OrderedJson object = OrderedJson::object();
    object.insert(u"channelID"_s, draft.channelID);
    object.insert(u"channelDisplayName"_s, draft.channelDisplayName);
    object.insert(u"text"_s, draft.text);
    if (draft.threadTimestamp)
        object.insert(u"threadTimestamp"_s, *draft.threadTimestamp);
    return object.toJson();
}

std::optional<SlackMessageDraft> decodeSlackDraft(const QByteArray &json)
{
    const auto object = draftObject(json);
    if (!object)
        return std::nullopt;
    const QJsonValue channelID = object->value(u"channelID"_s);
    const QJsonValue channelName = object->value(u"channelDisplayName"_s);
    const QJsonValue text = object->value(u"text"_s);
    const QJsonValue thread = object->value(u"threadTimestamp"_s);
    if (!channelID.isString() || !channelName.isString() || !text.isString())
        return std::nullopt;
    if (!thread.isUndefined() && !thread.isNull() && !thread.isString())
        return std::nullopt;
    SlackMessageDraft draft { channelID.toString(), channelName.toString(), text.toString(), std::nullopt };
    if (thread.isString())
        draft.threadTimestamp = thread.toString();
    return draft;
}

} // namespace ReviewDraftCoding
