#include "models/ToolAttribution.h"

#include "models/ToolActivityText.h"

#include "base/json/JsonCoding.h"

#include <QtCore/QJsonArray>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

std::optional<QString> catalogDisplayName(const QString &identifier)
{
    static const QMap<QString, QString> names {
        { u"google"_s, u"Google"_s },
        { u"github"_s, u"GitHub"_s },
        { u"vault"_s, u"notes"_s },
        { u"slack"_s, u"Slack"_s },
        { u"notion"_s, u"Notion"_s },
        { u"granola"_s, u"Granola"_s },
        { u"linear"_s, u"Linear"_s },
        { u"todos"_s, u"to-dos"_s },
    };
    if (identifier.startsWith(u"workspaces."_s))
        return u"workspaces"_s;
    const auto found = names.constFind(identifier);
    if (found == names.cend())
        return std::nullopt;
    return *found;
}

QStringList requireStringList(const QJsonObject &object, const QString &key)
{
    QStringList list;
    for (const QJsonValue &value : JsonCoding::requireArray(object, key)) {
        if (!value.isString())
            throw JsonDecodeError(key);
        list.append(value.toString());
    }
    return list;
}

} // namespace

QStringList catalogDisplayNames(const QStringList &identifiers)
{
    QStringList names;
    for (const QString &identifier : identifiers) {
        const std::optional<QString> name = catalogDisplayName(identifier);
        if (name && !names.contains(*name))
            names.append(*name);
    }
    return names;
}

QJsonObject ToolAttribution::ReadResult::toJson() const
{
    return { { u"succeeded"_s, succeeded }, { u"failed"_s, failed }, { u"incomplete"_s, incomplete } };
}

ToolAttribution::ReadResult ToolAttribution::ReadResult::fromJson(const QJsonObject &object)
{
    return { JsonCoding::requireBool(object, u"succeeded"_s), JsonCoding::requireBool(object, u"failed"_s),
        JsonCoding::requireBool(object, u"incomplete"_s) };
}

ToolAttribution ToolAttribution::fromBudget(
    const QList<Catalog> &considered, const QStringList &droppedNames, bool condensed)
{
    QStringList kept;
    QStringList droppedWanted;
    for (const Catalog &catalog : considered) {
        if (!droppedNames.contains(catalog.name))
            kept.append(catalog.name);
    }
    for (const QString &name : droppedNames) {
        const bool wanted = std::any_of(considered.cbegin(), considered.cend(),
            [&name](const Catalog &catalog) { return catalog.name == name && catalog.priority > 1; });
        if (wanted)
            droppedWanted.append(name);
    }
    ToolAttribution attribution;
    attribution.attached = catalogDisplayNames(kept);
    attribution.dropped = catalogDisplayNames(droppedWanted);
    attribution.condensed = condensed;
    return attribution;
}

void ToolAttribution::recordRead(const QString &label, bool succeeded, bool incomplete)
{
    ReadResult &result = reads[label];
    result.succeeded = result.succeeded || succeeded;
    result.failed = result.failed || !succeeded;
    result.incomplete = result.incomplete || incomplete;
}

std::optional<QString> ToolAttribution::budgetNote(
    const QStringList &attached, const QStringList &dropped, bool condensed)
{
    if (!dropped.isEmpty())
        return joinedList(dropped) % (dropped.size() == 1 ? u" wasn't"_s : u" weren't"_s)
            % u" attached to this answer — there were too many integrations on one turn. Mention it with @ to put it first."_s;
    if (condensed && !attached.isEmpty())
        return u"Some integration tools were left out to fit "_s % joinedList(attached) % u" on one turn."_s;
    return std::nullopt;
}

std::optional<QString> ToolAttribution::summaryText() const
{
    // QMap keeps its keys in ascending order.
    QStringList unavailable;
    QStringList incompleteLabels;
    for (auto it = reads.cbegin(); it != reads.cend(); ++it) {
        if (!it->succeeded)
            unavailable.append(it.key());
        else if (it->failed || it->incomplete)
            incompleteLabels.append(it.key());
    }
    QStringList lines;
    if (!unavailable.isEmpty())
        lines.append(u"Unavailable: "_s + joinedList(unavailable));
    if (!incompleteLabels.isEmpty())
        lines.append(u"Incomplete: "_s + joinedList(incompleteLabels));
    if (const std::optional<QString> note = budgetNote(attached, dropped, condensed))
        lines.append(*note);
    if (lines.isEmpty())
        return std::nullopt;
    return lines.join(u'\n');
}

QJsonObject ToolAttribution::toJson() const
{
    QJsonObject readsObject;
    for (auto it = reads.cbegin(); it != reads.cend(); ++it)
        readsObject.insert(it.key(), it->toJson());
    return { { u"attached"_s, QJsonArray::fromStringList(attached) },
        { u"dropped"_s, QJsonArray::fromStringList(dropped) }, { u"condensed"_s, condensed },
        { u"reads"_s, readsObject } };
}

ToolAttribution ToolAttribution::fromJson(const QJsonObject &object)
{
    ToolAttribution attribution;
    attribution.attached = requireStringList(object, u"attached"_s);
    attribution.dropped = requireStringList(object, u"dropped"_s);
    attribution.condensed = JsonCoding::requireBool(object, u"condensed"_s);
    const QJsonObject readsObject = JsonCoding::requireObject(object, u"reads"_s);
    for (auto it = readsObject.constBegin(); it != readsObject.constEnd(); ++it) {
        if (!it->isObject())
            throw JsonDecodeError(u"reads"_s);
        attribution.reads.insert(it.key(), ReadResult::fromJson(it->toObject()));
    }
    return attribution;
}
