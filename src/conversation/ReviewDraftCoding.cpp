/*
 * Converts e-mail, Slack and Linear drafts to JSON bytes and reads them back. Each encoder builds
 * an ordered object key by key; each decoder parses the bytes and checks the type of the keys it
 * knows, ignoring the others. Decoding is all or nothing: one wrong type, even deep in a list,
 * gives none instead of a partly filled draft. The two directions share no schema, so a key
 * renamed or added in an encoder needs the same change in its decoder.
 */
#include "conversation/ReviewDraftCoding.h"

#include "base/json/JsonCoding.h"
#include "base/json/OrderedJson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Gives none both for bytes that do not parse and for valid JSON whose top level is not an object,
// such as [1]. Empty input ends the same way, so the decoders need no check of their own.
std::optional<QJsonObject> draftObject(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// An empty array gives an empty list, which is not the same as none. One item of another type
// fails the whole list: ["a", 1] gives none, not a list with just "a".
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

// Kept in the order of LinearWriteDraft::Kind, since the encoder indexes it by the enum's number
// and the decoder turns a found position back into a kind: comment is 1 both ways. A new kind
// needs its name at the same position, or the encoder would read past the end or write another
// kind's name.
constexpr std::array linearKindNames { u"createIssue", u"comment", u"update" };

/// Reads an optional value: absent or null is none; another type fails the whole draft.
template <typename T, typename Read>
bool readOptional(const QJsonObject &object, const QString &key, std::optional<T> &into, Read read)
{
    // A missing key reads as undefined, so absence and null can be told from a wrong type. True
    // means that reading may go on, not that a value was found: a null priority leaves `into` as
    // it was and returns true, while a priority of "2" as a string returns false.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    std::optional<T> parsed = read(value);
    if (!parsed)
        return false;
    into = std::move(parsed);
    return true;
}

// The type is tested first because QJsonValue::toString turns a non-string into an empty string,
// which would pass for a real value.
std::optional<QString> draftString(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<QList<LinearWriteDraft::LabelRef>> draftLabels(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<LinearWriteDraft::LabelRef> labels;
    for (const QJsonValue &item : value.toArray()) {
        // An item that is not an object becomes an empty one here, so the lookups below do no harm
        // and the isObject test can wait for the joint check.
        const QJsonObject label = item.toObject();
        const QJsonValue id = label.value(u"id"_s);
        const QJsonValue name = label.value(u"name"_s);
        LinearWriteDraft::LabelRef ref;
        // The color goes straight into `ref` as part of the condition. It is the one optional key
        // of a label: absent or null passes, a number fails the label and with it the whole list.
        if (!item.isObject() || !id.isString() || !name.isString()
            || !readOptional(label, u"color"_s, ref.color, draftString))
            return std::nullopt;
        ref.id = id.toString();
        ref.name = name.toString();
        labels.append(std::move(ref));
    }
    return labels;
}

} // namespace

namespace ReviewDraftCoding {

QByteArray encode(const EmailDraft &draft)
{
    OrderedJson attachments = OrderedJson::array();
    for (const EmailAttachment &attachment : draft.attachments) {
        OrderedJson object = OrderedJson::object();
        object.insert(u"id"_s, attachment.id);
        // Percent-encoding keeps the text plain and lets QUrl parse it back to the same address; a
        // space in a file name is written as %20.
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
    // Missing keys need no test of their own: they read as undefined, which fails each of these
    // checks. Null fails as well, unlike for the optional keys of the other drafts.
    if (!to || !cc || !subject.isString() || !body.isString() || !attachments.isArray())
        return std::nullopt;
    // Filled by position, so the order must follow the members of EmailDraft; swapping the two
    // address lists would still compile.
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
        // JSON numbers arrive as doubles, hence the conversion to qint64. The braces fill
        // EmailAttachment in member order too.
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
    // A number is refused rather than dropped, since a reply that lost its thread would turn into
    // a new message.
    if (!thread.isUndefined() && !thread.isNull() && !thread.isString())
        return std::nullopt;
    SlackMessageDraft draft { channelID.toString(), channelName.toString(), text.toString(), std::nullopt };
    if (thread.isString())
        draft.threadTimestamp = thread.toString();
    return draft;
}

QByteArray encode(const LinearWriteDraft &draft)
{
    OrderedJson object = OrderedJson::object();
    object.insert(u"kind"_s, QString::fromUtf16(linearKindNames[size_t(draft.kind)]));
    object.insert(u"title"_s, draft.title);
    object.insert(u"body"_s, draft.body);
    // Leaves out an unset value but still writes a set, empty string as "", so the two stay
    // distinct after decoding.
    const auto text = [&object](const QString &key, const std::optional<QString> &value) {
        if (value)
            object.insert(key, *value);
    };
    text(u"teamID"_s, draft.teamID);
    text(u"teamDisplayName"_s, draft.teamDisplayName);
    text(u"projectID"_s, draft.projectID);
    text(u"projectDisplayName"_s, draft.projectDisplayName);
    text(u"issueID"_s, draft.issueID);
    text(u"issueDisplayName"_s, draft.issueDisplayName);
    if (draft.priority)
        object.insert(u"priority"_s, *draft.priority);
    text(u"stateID"_s, draft.stateID);
    text(u"stateDisplayName"_s, draft.stateDisplayName);
    text(u"assigneeID"_s, draft.assigneeID);
    text(u"assigneeDisplayName"_s, draft.assigneeDisplayName);
    // No list and an empty list differ: the first writes no key, the second writes [], and
    // decodeLinearDraft gives the same distinction back.
    if (draft.labels) {
        OrderedJson labels = OrderedJson::array();
        for (const LinearWriteDraft::LabelRef &label : *draft.labels) {
            OrderedJson item = OrderedJson::object();
            item.insert(u"id"_s, label.id);
            item.insert(u"name"_s, label.name);
            if (label.color)
                item.insert(u"color"_s, *label.color);
            labels.append(std::move(item));
        }
        object.insert(u"labels"_s, std::move(labels));
    }
    text(u"dueDate"_s, draft.dueDate);
    text(u"writeID"_s, draft.writeID);
    if (draft.sourceURL)
        object.insert(u"sourceURL"_s, draft.sourceURL->toString(QUrl::FullyEncoded));
    return object.toJson();
}

std::optional<LinearWriteDraft> decodeLinearDraft(const QByteArray &json)
{
    const auto object = draftObject(json);
    if (!object)
        return std::nullopt;
    const QJsonValue kind = object->value(u"kind"_s);
    const QJsonValue title = object->value(u"title"_s);
    const QJsonValue body = object->value(u"body"_s);
    if (!kind.isString() || !title.isString() || !body.isString())
        return std::nullopt;
    // Compares characters, not pointers, because the QString operand selects Qt's string
    // comparison. The match is exact, so "Comment" is no kind.
    const auto named = std::find(linearKindNames.cbegin(), linearKindNames.cend(), kind.toString());
    if (named == linearKindNames.cend())
        return std::nullopt;
    LinearWriteDraft draft;
    // The offset is the enum value: "update" is found at position 2, which is Kind::update.
    draft.kind = LinearWriteDraft::Kind(named - linearKindNames.cbegin());
    draft.title = title.toString();
    draft.body = body.toString();
    const auto integer = [](const QJsonValue &value) -> std::optional<int> {
        if (!value.isDouble())
            return std::nullopt;
        return JsonCoding::clampedInteger<int>(value.toDouble());
    };
    // Strict mode makes a malformed address invalid instead of repairing it. An empty string is
    // invalid too, so only a missing key or null stands for no address.
    const auto url = [](const QJsonValue &value) -> std::optional<QUrl> {
        const QUrl parsed(value.toString(), QUrl::StrictMode);
        if (!value.isString() || !parsed.isValid())
            return std::nullopt;
        return parsed;
    };
    // Stops at the first key of a wrong type. Fields read before it are already set in the draft,
    // so the result must be tested before the draft is returned.
    const bool read = readOptional(*object, u"teamID"_s, draft.teamID, draftString)
        && readOptional(*object, u"teamDisplayName"_s, draft.teamDisplayName, draftString)
        && readOptional(*object, u"projectID"_s, draft.projectID, draftString)
        && readOptional(*object, u"projectDisplayName"_s, draft.projectDisplayName, draftString)
        && readOptional(*object, u"issueID"_s, draft.issueID, draftString)
        && readOptional(*object, u"issueDisplayName"_s, draft.issueDisplayName, draftString)
        && readOptional(*object, u"priority"_s, draft.priority, integer)
        && readOptional(*object, u"stateID"_s, draft.stateID, draftString)
        && readOptional(*object, u"stateDisplayName"_s, draft.stateDisplayName, draftString)
        && readOptional(*object, u"assigneeID"_s, draft.assigneeID, draftString)
        && readOptional(*object, u"assigneeDisplayName"_s, draft.assigneeDisplayName, draftString)
        && readOptional(*object, u"labels"_s, draft.labels, draftLabels)
        && readOptional(*object, u"dueDate"_s, draft.dueDate, draftString)
        && readOptional(*object, u"writeID"_s, draft.writeID, draftString)
        && readOptional(*object, u"sourceURL"_s, draft.sourceURL, url);
    if (!read)
        return std::nullopt;
    return draft;
}

} // namespace ReviewDraftCoding
