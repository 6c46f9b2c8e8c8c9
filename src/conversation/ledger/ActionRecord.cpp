/*
 * Turns action records into stored JSON and back, and builds, names and links single records.
 * Reading goes element by element: small helpers take each key out of an object as a value, as
 * nothing or as a wrong shape, then actionRecordFromJson refuses the record or fills in defaults,
 * and decode gives up the whole list at the first refusal. Writing puts the same keys out in a
 * fixed order. Both directions share two name tables indexed by enum value, so the stored words
 * and the enums have to change together.
 */
#include "conversation/ledger/ActionRecord.h"

#include "base/text/InlineMarkdown.h"

#include "base/json/JsonCoding.h"
#include "base/json/OrderedJson.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Indexed by the numeric value of Service, so the order must match the enum: github is value 1 and
// therefore the second entry. An entry moved on one side only would make rawValue write another
// service's name, and a changed spelling would make lists already stored undecodable, because an
// unknown name refuses its record.
constexpr std::array actionServiceNames { u"slack", u"github", u"notes", u"tasks", u"email", u"linear" };
// Follows the order of State in the same way: submitting is value 5 and the sixth entry.
constexpr std::array actionStateNames {
    u"drafted", u"awaiting", u"completed", u"failed", u"cancelled", u"submitting", u"uncertain"
};

/// A field read from a stored record: absent or null, present and good, or of the wrong shape.
template <typename T> struct ActionField {
    // True only for a key that is present but unusable; an absent or null key leaves it false with
    // no value. Check it before `value`, since actionUrl fills in both for an invalid URL.
    bool bad = false;
    std::optional<T> value;
};

ActionField<QString> actionString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    if (!value.isString())
        return { true, std::nullopt };
    return { false, value.toString() };
}

// Wrong type and absence pass through from actionString. Text that is no UUID counts as bad, not
// as missing; otherwise a damaged id would quietly be swapped for a new one by
// actionRecordFromJson.
ActionField<QUuid> actionUuid(const QJsonObject &object, const QString &key)
{
    const auto text = actionString(object, key);
    if (text.bad || !text.value)
        return { text.bad, std::nullopt };
    const auto uuid = JsonCoding::uuidFromText(*text.value);
    return { !uuid.has_value(), uuid };
}

ActionField<QUrl> actionUrl(const QJsonObject &object, const QString &key)
{
    const auto text = actionString(object, key);
    if (text.bad || !text.value)
        return { text.bad, std::nullopt };
    // Strict parsing refuses malformed text that the tolerant mode would repair, so a stored link
    // is either read as written or makes its record fail.
    const QUrl url(*text.value, QUrl::StrictMode);
    return { !url.isValid(), url };
}

ActionField<QDateTime> actionDate(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return {};
    // Dates are stored as plain numbers of seconds, so a quoted "100" is bad while 100 goes on to
    // the conversion, which can still refuse it.
    if (!value.isDouble())
        return { true, std::nullopt };
    const auto date = JsonCoding::dateFromReferenceSeconds(value.toDouble());
    return { !date.has_value(), date };
}

ActionField<QByteArray> actionBase64(const QJsonObject &object, const QString &key)
{
    const auto text = actionString(object, key);
    if (text.bad || !text.value)
        return { text.bad, std::nullopt };
    // Without the abort flag Qt skips characters outside the Base64 alphabet and would return a
    // damaged draft as if it were whole.
    auto decoded = QByteArray::fromBase64Encoding(text.value->toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return { true, std::nullopt };
    return { false, std::move(*decoded) };
}

std::optional<ActionRecord> actionRecordFromJson(const QJsonValue &value, const QDateTime &now)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    const auto id = actionUuid(object, u"id"_s);
    const auto service = actionString(object, u"service"_s);
    const auto title = actionString(object, u"title"_s);
    const auto detail = actionString(object, u"detail"_s);
    const auto state = actionString(object, u"state"_s);
    const auto link = actionUrl(object, u"link"_s);
    const auto source = actionUrl(object, u"source"_s);
    const auto createdAt = actionDate(object, u"createdAt"_s);
    const auto updatedAt = actionDate(object, u"updatedAt"_s);
    const auto recovery = actionBase64(object, u"recovery"_s);
    const auto connectionID = actionString(object, u"connectionID"_s);
    const auto workflowID = actionUuid(object, u"workflowID"_s);
    // One bad field refuses the record before anything is defaulted. A title of 5 ends here, while
    // a title that is null or absent passes and becomes an empty string further down.
    if (id.bad || service.bad || title.bad || detail.bad || state.bad || link.bad || source.bad || createdAt.bad
        || updatedAt.bad || recovery.bad || connectionID.bad || workflowID.bad)
        return std::nullopt;
    ActionRecord record;
    // The substitute id is made anew on each decoding, so a record stored without an id keeps a
    // stable one only after the list has been written again.
    record.id = id.value.value_or(QUuid::createUuid());
    if (service.value) {
        const auto named = ActionRecord::serviceNamed(*service.value);
        // A service that is absent keeps the struct's default, but a name missing from the table
        // refuses the record instead of falling back to that default.
        if (!named)
            return std::nullopt;
        record.service = *named;
    }
    if (state.value) {
        const auto named = ActionRecord::stateNamed(*state.value);
        if (!named)
            return std::nullopt;
        record.state = *named;
    }
    record.title = title.value.value_or(QString());
    record.detail = detail.value.value_or(QString());
    record.link = link.value;
    record.source = source.value;
    record.recovery = recovery.value;
    record.connectionID = connectionID.value;
    record.workflowID = workflowID.value;
    record.createdAt = createdAt.value.value_or(now);
    // Must come after createdAt is set, because it falls back on it. With only createdAt 100
    // stored, both times are 100; with neither stored, both are `now`.
    record.updatedAt = updatedAt.value.value_or(record.createdAt);
    return record;
}

} // namespace

// The optional fields stay unset, so a fresh record carries no draft and is open only if `state`
// is awaiting or submitting.
ActionRecord ActionRecord::make(Service service, QString title, QString detail, State state, QDateTime now)
{
    ActionRecord record;
    record.id = QUuid::createUuid();
    record.service = service;
    record.title = std::move(title);
    record.detail = std::move(detail);
    record.state = state;
    record.createdAt = now;
    record.updatedAt = now;
    return record;
}

std::optional<QUrl> ActionRecord::destination() const
{
    // The choice looks only at whether a link is present. A link that then fails the checks gives
    // none; the source is not tried in its place.
    const std::optional<QUrl> &candidate = link ? link : source;
    if (!candidate || !candidate->isValid() || !isOpenableLink(candidate->toString()))
        return std::nullopt;
    return candidate;
}

QString ActionRecord::rawValue(Service service)
{
    // The bounds-checked `at` throws for an enum value beyond the table instead of reading past
    // its end.
    return QString::fromUtf16(actionServiceNames.at(std::size_t(service)));
}

QString ActionRecord::rawValue(State state)
{
    return QString::fromUtf16(actionStateNames.at(std::size_t(state)));
}

std::optional<ActionRecord::Service> ActionRecord::serviceNamed(const QString &raw)
{
    for (std::size_t i = 0; i < actionServiceNames.size(); ++i) {
        // The position in the table is the enum value: "github" matches at index 1 and gives
        // Service(1), while "GitHub" matches nothing.
        if (raw == QStringView(actionServiceNames.at(i)))
            return Service(i);
    }
    return std::nullopt;
}

std::optional<ActionRecord::State> ActionRecord::stateNamed(const QString &raw)
{
    for (std::size_t i = 0; i < actionStateNames.size(); ++i) {
        if (raw == QStringView(actionStateNames.at(i)))
            return State(i);
    }
    return std::nullopt;
}

namespace ActionRecordCoding {

QByteArray encode(const QList<ActionRecord> &records)
{
    OrderedJson array = OrderedJson::array();
    for (const ActionRecord &record : records) {
        OrderedJson object = OrderedJson::object();
        object.insert(u"id"_s, JsonCoding::uuidText(record.id));
        object.insert(u"service"_s, ActionRecord::rawValue(record.service));
        object.insert(u"title"_s, record.title);
        object.insert(u"detail"_s, record.detail);
        object.insert(u"state"_s, ActionRecord::rawValue(record.state));
        // Written fully encoded so that the strict parsing in actionUrl accepts it again: a space
        // in the path goes out as %20.
        if (record.link)
            object.insert(u"link"_s, record.link->toString(QUrl::FullyEncoded));
        if (record.source)
            object.insert(u"source"_s, record.source->toString(QUrl::FullyEncoded));
        object.insert(u"createdAt"_s, JsonCoding::secondsSinceReferenceDate(record.createdAt));
        object.insert(u"updatedAt"_s, JsonCoding::secondsSinceReferenceDate(record.updatedAt));
        // A draft is raw bytes that need not be valid text, so it travels as Base64. That is pure
        // ASCII, which makes the Latin-1 conversion lossless.
        if (record.recovery)
            object.insert(u"recovery"_s, QString::fromLatin1(record.recovery->toBase64()));
        if (record.connectionID)
            object.insert(u"connectionID"_s, *record.connectionID);
        if (record.workflowID)
            object.insert(u"workflowID"_s, JsonCoding::uuidText(*record.workflowID));
        array.append(std::move(object));
    }
    return array.toJson();
}

std::optional<QList<ActionRecord>> decode(const QByteArray &json, const QDateTime &now)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Empty input is a parse error and gives none, whereas the text [] gives a present but empty
    // list. Callers can thus tell an unreadable file from a ledger without records.
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<ActionRecord> records;
    const QJsonArray array = document.array();
    records.reserve(array.size());
    for (const QJsonValue &value : array) {
        auto record = actionRecordFromJson(value, now);
        // Leaving here discards the records already read, so a caller never receives part of a
        // list. Ids are not compared with one another, so duplicates pass through.
        if (!record)
            return std::nullopt;
        records.append(std::move(*record));
    }
    return records;
}

} // namespace ActionRecordCoding
