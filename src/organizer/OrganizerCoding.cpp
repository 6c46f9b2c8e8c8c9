/*
 * Converts organizer plans, and the items, matches, reasons and choices inside them, to JSON
 * objects and back. toJson for a plan calls the writers of its parts, and planFromJson calls the
 * matching readers, so a key must be changed in both directions together. A value that is one of
 * several cases is written as an object with a single member named after the case, whose inner
 * object holds the payload under "_0". Optional parts are written only when set. Missing or
 * unknown categories, cases and processing values are reported by throwing, so a caller gets a
 * complete plan or an exception.
 */
#include "organizer/OrganizerCoding.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>

#include <cmath>

using namespace Qt::StringLiterals;
using namespace WorkspaceRouterLogic;
using namespace OrganizedNoteLogic;

namespace {

/// A non-finite number would be written as null and make the whole inbox unreadable.
double finiteNumber(double value)
{
    // NaN and both infinities become 0.0, so such a value reads back as zero and not as what was
    // stored.
    return std::isfinite(value) ? value : 0.0;
}

QJsonArray strings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Reads a category that must be present and known. A wrong type and an unknown name throw the same
// error with the key. The type is tested first because toString() turns a non-string into an empty
// string and would hide what went wrong.
MemoryCategory requireCategory(const QJsonValue &value, const QString &key)
{
    if (!value.isString())
        throw JsonDecodeError(key);
    const std::optional<MemoryCategory> category = MemoryCategories::fromRawName(value.toString());
    if (!category)
        throw JsonDecodeError(key);
    return *category;
}

std::optional<QString> optionalText(const QJsonObject &object, const QString &key)
{
    return JsonCoding::optionalString(object, key);
}

/// The one case member of a case object, and its value object.
std::pair<QString, QJsonObject> caseMember(const QJsonValue &value, const QStringList &cases)
{
    if (!value.isObject())
        throw PlanDecodeError("The case value is not an object.");
    const QJsonObject object = value.toObject();
    QString found;
    int count = 0;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (cases.contains(it.key())) {
            found = it.key();
            ++count;
        }
    }
    if (count != 1)
        throw PlanDecodeError(OrganizerCoding::caseKeyCountMessage());
    const QJsonValue inner = object.value(found);
    if (!inner.isObject())
        throw PlanDecodeError("The case member is not an object.");
    return { found, inner.toObject() };
}

// Writes the form caseMember reads: a payload gives {"name": {"_0": value}} and no payload gives
// {"name": {}}. The empty inner object is required, since caseMember rejects a case whose value is
// not an object.
QJsonObject caseObject(const QString &name, const std::optional<QJsonValue> &value)
{
    QJsonObject inner;
    if (value)
        inner.insert(u"_0"_s, *value);
    return QJsonObject { { name, inner } };
}

QJsonValue requireValue(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    // QJsonObject::value gives undefined for a missing key, so a missing member and an explicit
    // null are refused alike.
    if (value.isUndefined() || value.isNull())
        throw JsonDecodeError(key);
    return value;
}

// The position of each name must equal the number of its ReviewReason::Kind, because toJson
// indexes this list by kind and reviewReasonFromJson turns the index back into a kind. A name
// inserted or moved without the same change to the enum would store one reason as another. The
// names are also the stored format, so renaming one makes data already written with it unreadable.
const QStringList &reasonCases()
{
    static const QStringList cases { u"lowConfidence"_s, u"sensitiveCategory"_s, u"detectedSecrets"_s,
        u"conflictsWithExistingNote"_s, u"duplicateOfExistingNote"_s, u"remoteProcessingRefused"_s,
        u"noWorkspaceAccepted"_s };
    return cases;
}

} // namespace

namespace OrganizerCoding {

// Returns a string literal, so the pointer stays valid for the whole run and must not be freed.
const char *caseKeyCountMessage()
{
    return "Invalid number of keys found, expected one.";
}

// The list members are written even when empty, while the optional ones appear only when set. The
// key names must match those in itemFromJson.
QJsonObject toJson(const ExtractedItem &item)
{
    QJsonObject o { { u"key"_s, item.key }, { u"title"_s, item.title }, { u"summary"_s, item.summary },
        { u"links"_s, strings(item.links) }, { u"tags"_s, strings(item.tags) },
        { u"detectedSecrets"_s, strings(item.detectedSecrets) } };
    JsonCoding::insertOptional(o, u"proposedCategory"_s, item.proposedCategory);
    JsonCoding::insertOptional(o, u"sourceApp"_s, item.sourceApp);
    JsonCoding::insertOptional(o, u"sourceDomain"_s, item.sourceDomain);
    // The date is stored as a number of seconds, so it passes through finiteNumber like the other
    // numbers.
    if (item.occurredAt)
        o.insert(u"occurredAt"_s, finiteNumber(JsonCoding::secondsSinceReferenceDate(*item.occurredAt)));
    if (item.record)
        o.insert(u"record"_s, MemoryRecordLogic::toJson(*item.record));
    // An empty list is still written as [], which keeps "no evidence found" apart from "evidence
    // not given" when the item is read back.
    if (item.sourceEvidence) {
        QJsonArray evidence;
        for (const MemoryRecordLogic::Evidence &e : *item.sourceEvidence)
            evidence.append(MemoryRecordLogic::toJson(e));
        o.insert(u"sourceEvidence"_s, evidence);
    }
    return o;
}

// Fills the item member by member from the keys toJson writes. An exception from any reader leaves
// the function before the item is returned, so no half-filled item reaches the caller.
ExtractedItem itemFromJson(const QJsonObject &o)
{
    ExtractedItem item;
    item.key = JsonCoding::requireString(o, u"key"_s);
    item.title = JsonCoding::requireString(o, u"title"_s);
    item.summary = JsonCoding::requireString(o, u"summary"_s);
    item.proposedCategory = optionalText(o, u"proposedCategory"_s);
    item.links = JsonCoding::requireStrings(o, u"links"_s);
    item.tags = JsonCoding::requireStrings(o, u"tags"_s);
    item.sourceApp = optionalText(o, u"sourceApp"_s);
    item.sourceDomain = optionalText(o, u"sourceDomain"_s);
    item.occurredAt = JsonCoding::optionalDate(o, u"occurredAt"_s);
    item.detectedSecrets = JsonCoding::requireStrings(o, u"detectedSecrets"_s);
    if (const std::optional<QJsonObject> record = JsonCoding::optionalObject(o, u"record"_s))
        item.record = MemoryRecordLogic::recordFromJson(*record);
    if (const std::optional<QJsonArray> evidence = JsonCoding::optionalArray(o, u"sourceEvidence"_s)) {
        QList<MemoryRecordLogic::Evidence> list;
        for (const QJsonValue &entry : *evidence) {
            // toObject() turns any other type into an empty object, so the check reports the bad
            // entry under the list's own key.
            if (!entry.isObject())
                throw JsonDecodeError(u"sourceEvidence"_s);
            list.append(MemoryRecordLogic::evidenceFromJson(entry.toObject()));
        }
        item.sourceEvidence = list;
    }
    return item;
}

// Writes the case name and only the payload that belongs to the kind; the other fields of the
// reason are not stored. A confidence of 0.4 gives {"lowConfidence": {"_0": 0.4}}.
QJsonObject toJson(const ReviewReason &reason)
{
    const QString name = reasonCases().at(int(reason.kind));
    switch (reason.kind) {
    case ReviewReason::Kind::lowConfidence:
        return caseObject(name, QJsonValue(finiteNumber(reason.confidence)));
    case ReviewReason::Kind::sensitiveCategory:
        return caseObject(name, QJsonValue(MemoryCategories::rawName(reason.category)));
    case ReviewReason::Kind::detectedSecrets:
        return caseObject(name, QJsonValue(strings(reason.secrets)));
    // Both kinds carry just the note's title, so the case name alone tells them apart when read
    // back.
    case ReviewReason::Kind::conflictsWithExistingNote:
    case ReviewReason::Kind::duplicateOfExistingNote:
        return caseObject(name, QJsonValue(reason.title));
    case ReviewReason::Kind::remoteProcessingRefused:
    case ReviewReason::Kind::noWorkspaceAccepted:
        return caseObject(name, std::nullopt);
    }
    // Reached only if kind matches none of the cases above. Leaving out a default label lets the
    // compiler warn when a new kind is not handled.
    return caseObject(name, std::nullopt);
}

ReviewReason reviewReasonFromJson(const QJsonValue &value)
{
    const auto [name, inner] = caseMember(value, reasonCases());
    ReviewReason reason;
    // indexOf cannot fail here, because caseMember returns only names taken from this same list.
    reason.kind = ReviewReason::Kind(reasonCases().indexOf(name));
    // Only the field that belongs to the kind is read; the others keep their defaults, so code
    // that uses a reason must look at kind first.
    switch (reason.kind) {
    case ReviewReason::Kind::lowConfidence:
        reason.confidence = JsonCoding::requireDouble(inner, u"_0"_s);
        break;
    case ReviewReason::Kind::sensitiveCategory:
        reason.category = requireCategory(requireValue(inner, u"_0"_s), u"_0"_s);
        break;
    case ReviewReason::Kind::detectedSecrets:
        reason.secrets = JsonCoding::requireStrings(inner, u"_0"_s);
        break;
    case ReviewReason::Kind::conflictsWithExistingNote:
    case ReviewReason::Kind::duplicateOfExistingNote:
        reason.title = JsonCoding::requireString(inner, u"_0"_s);
        break;
    // These kinds have no payload, and anything inside their inner object is ignored.
    case ReviewReason::Kind::remoteProcessingRefused:
    case ReviewReason::Kind::noWorkspaceAccepted:
        break;
    }
    return reason;
}

// The absence of a review reason is what means automatic filing. A held item nests one case object
// in another: {"review": {"_0": {"lowConfidence": {"_0": 0.4}}}}.
QJsonObject toJson(const Disposition &disposition)
{
    if (!disposition.review)
        return caseObject(u"fileAutomatically"_s, std::nullopt);
    return caseObject(u"review"_s, QJsonValue(toJson(*disposition.review)));
}

Disposition dispositionFromJson(const QJsonValue &value)
{
    static const QStringList cases { u"fileAutomatically"_s, u"review"_s };
    const auto [name, inner] = caseMember(value, cases);
    if (name == u"fileAutomatically"_s)
        return Disposition::fileAutomatically();
    // caseMember admits only the two names above, so what is left here is "review", and it must
    // carry a reason.
    return Disposition::held(reviewReasonFromJson(requireValue(inner, u"_0"_s)));
}

QJsonObject toJson(const DuplicateMatch &match)
{
    return { { u"path"_s, match.path }, { u"title"_s, match.title }, { u"similarity"_s, finiteNumber(match.similarity) },
        { u"basis"_s, match.basis } };
}

// The values fill DuplicateMatch by position. Several members are strings, so swapping two of
// these calls would still compile and mix up the fields.
DuplicateMatch duplicateFromJson(const QJsonObject &o)
{
    return { JsonCoding::requireString(o, u"path"_s), JsonCoding::requireString(o, u"title"_s),
        JsonCoding::requireDouble(o, u"similarity"_s), JsonCoding::requireString(o, u"basis"_s) };
}

QJsonObject toJson(const ConflictMatch &match)
{
    return { { u"path"_s, match.path }, { u"title"_s, match.title }, { u"existingClaim"_s, match.existingClaim },
        { u"newClaim"_s, match.newClaim }, { u"basis"_s, match.basis } };
}

// All five values are strings filled in by position, in the order findConflict uses: path, title,
// the existing note's text, the new text and the basis. The compiler cannot notice a changed
// order.
ConflictMatch conflictFromJson(const QJsonObject &o)
{
    return { JsonCoding::requireString(o, u"path"_s), JsonCoding::requireString(o, u"title"_s),
        JsonCoding::requireString(o, u"existingClaim"_s), JsonCoding::requireString(o, u"newClaim"_s),
        JsonCoding::requireString(o, u"basis"_s) };
}

// With neither part chosen this gives an empty object. The plan still stores it, which differs
// from a plan with no user choice at all.
QJsonObject toJson(const OrganizationPlan::UserChoice &choice)
{
    QJsonObject o;
    JsonCoding::insertOptional(o, u"workspaceID"_s, choice.workspaceID);
    if (choice.category)
        o.insert(u"category"_s, MemoryCategories::rawName(*choice.category));
    return o;
}

OrganizationPlan::UserChoice userChoiceFromJson(const QJsonObject &o)
{
    OrganizationPlan::UserChoice choice;
    choice.workspaceID = JsonCoding::optionalUuid(o, u"workspaceID"_s);
    const QJsonValue category = o.value(u"category"_s);
    // A missing or null category means none was chosen; any other value must name a known category
    // or the read fails.
    if (!category.isUndefined() && !category.isNull())
        choice.category = requireCategory(category, u"category"_s);
    return choice;
}

// Members that belong to every plan go into the initial object, including empty lists, and the
// optional ones are added below only when set. The order of insertion has no effect on the result,
// since QJsonObject keeps its members by key.
QJsonObject toJson(const OrganizationPlan &plan)
{
    QJsonObject o { { u"item"_s, toJson(plan.item) }, { u"workspaceID"_s, JsonCoding::uuidText(plan.workspaceID) },
        { u"workspaceName"_s, plan.workspaceName }, { u"category"_s, MemoryCategories::rawName(plan.category) },
        { u"destinationFolder"_s, plan.destinationFolder }, { u"title"_s, plan.title }, { u"tags"_s, strings(plan.tags) },
        { u"links"_s, strings(plan.links) }, { u"confidence"_s, finiteNumber(plan.confidence) },
        { u"reasons"_s, strings(plan.reasons) }, { u"processing"_s, ProcessingLocalities::rawValue(plan.processing) },
        { u"detectedSecrets"_s, strings(plan.detectedSecrets) }, { u"disposition"_s, toJson(plan.disposition) },
        { u"excludedWorkspaces"_s, strings(plan.excludedWorkspaces) } };
    JsonCoding::insertOptional(o, u"vaultPath"_s, plan.vaultPath);
    if (plan.duplicate)
        o.insert(u"duplicate"_s, toJson(*plan.duplicate));
    if (plan.conflict)
        o.insert(u"conflict"_s, toJson(*plan.conflict));
    if (plan.userChoice)
        o.insert(u"userChoice"_s, toJson(*plan.userChoice));
    JsonCoding::insertOptional(o, u"runnerUpWorkspace"_s, plan.runnerUpWorkspace);
    JsonCoding::insertOptional(o, u"existingNotePath"_s, plan.existingNotePath);
    return o;
}

// Mirrors toJson for plans. The nested readers validate their own parts, so one bad reason or
// category inside the plan fails the whole read.
OrganizationPlan planFromJson(const QJsonObject &o)
{
    OrganizationPlan plan;
    plan.item = itemFromJson(JsonCoding::requireObject(o, u"item"_s));
    plan.workspaceID = JsonCoding::requireUuid(o, u"workspaceID"_s);
    plan.workspaceName = JsonCoding::requireString(o, u"workspaceName"_s);
    plan.category = requireCategory(requireValue(o, u"category"_s), u"category"_s);
    plan.destinationFolder = JsonCoding::requireString(o, u"destinationFolder"_s);
    plan.vaultPath = optionalText(o, u"vaultPath"_s);
    plan.title = JsonCoding::requireString(o, u"title"_s);
    plan.tags = JsonCoding::requireStrings(o, u"tags"_s);
    plan.links = JsonCoding::requireStrings(o, u"links"_s);
    plan.confidence = JsonCoding::requireDouble(o, u"confidence"_s);
    plan.reasons = JsonCoding::requireStrings(o, u"reasons"_s);
    // Checked in two steps: the text has to be there, and then it has to name a known locality. An
    // unknown one throws instead of falling back to a default, so a plan cannot quietly change
    // where it is processed.
    const std::optional<ProcessingLocality> processing
        = ProcessingLocalities::fromRawValue(JsonCoding::requireString(o, u"processing"_s));
    if (!processing)
        throw JsonDecodeError(u"processing"_s);
    plan.processing = *processing;
    plan.detectedSecrets = JsonCoding::requireStrings(o, u"detectedSecrets"_s);
    // Leaving out the duplicate is valid, but one that is present goes through duplicateFromJson
    // and its required members.
    if (const std::optional<QJsonObject> duplicate = JsonCoding::optionalObject(o, u"duplicate"_s))
        plan.duplicate = duplicateFromJson(*duplicate);
    if (const std::optional<QJsonObject> conflict = JsonCoding::optionalObject(o, u"conflict"_s))
        plan.conflict = conflictFromJson(*conflict);
    // The disposition is required, so a plan that lacks it is refused and not taken as cleared for
    // automatic filing.
    plan.disposition = dispositionFromJson(requireValue(o, u"disposition"_s));
    if (const std::optional<QJsonObject> choice = JsonCoding::optionalObject(o, u"userChoice"_s))
        plan.userChoice = userChoiceFromJson(*choice);
    plan.runnerUpWorkspace = optionalText(o, u"runnerUpWorkspace"_s);
    plan.excludedWorkspaces = JsonCoding::requireStrings(o, u"excludedWorkspaces"_s);
    plan.existingNotePath = optionalText(o, u"existingNotePath"_s);
    return plan;
}

} // namespace OrganizerCoding
