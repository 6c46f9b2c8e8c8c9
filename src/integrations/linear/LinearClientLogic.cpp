/*
 * Turns Linear's JSON answers into the client's records and puts them in display order. Small
 * field readers check the JSON type of one member, node readers build a record from them, and
 * issueOptions combines both for the composer. Bad shapes are not reported as errors: a missing
 * required field drops that node alone, and a missing optional field stays empty. The name sorts
 * share one collator per thread, and issueOptions reads the viewer before the members because
 * their order depends on it.
 */
#include "integrations/linear/LinearClientLogic.h"

#include "base/text/TextHelpers.h"

#include <QtCore/QCollator>
#include <QtCore/QJsonArray>
#include <QtCore/QLocale>

#include <algorithm>
#include <vector>

using namespace Qt::StringLiterals;
using namespace LinearClient;

namespace LinearClientLogic {

namespace {

// An absent member, a JSON null and a number all give none, but an empty string is text and is
// returned. Callers that must refuse empty text have to check for it themselves.
std::optional<QString> text(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A null child, such as the assignee of an unassigned issue, gives none just as a missing one
// does.
std::optional<QString> textIn(const QJsonObject &object, QLatin1StringView child, QLatin1StringView key)
{
    const QJsonValue value = object.value(child);
    if (!value.isObject())
        return std::nullopt;
    return text(value.toObject(), key);
}

std::optional<QUrl> url(const QJsonObject &object)
{
    const std::optional<QString> raw = text(object, "url"_L1);
    if (!raw)
        return std::nullopt;
    // StrictMode keeps QUrl from repairing malformed input, so a bad address ends as none instead
    // of as a changed link.
    const QUrl parsed(*raw, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.isEmpty())
        return std::nullopt;
    return parsed;
}

std::optional<QDateTime> date(const QJsonObject &object, QLatin1StringView key)
{
    const std::optional<QString> raw = text(object, key);
    if (!raw)
        return std::nullopt;
    return parseISO8601Date(*raw);
}

/// Sorts stably by `rank` first (when given), then by the collated name; each name's sort key is
/// made once.
template <typename T, typename Name, typename Rank>
void sortByName(QList<T> &items, Name name, Rank rank)
{
    const QCollator &names = collator();
    std::vector<QCollatorSortKey> keys;
    keys.reserve(size_t(items.size()));
    for (const T &item : items)
        keys.push_back(names.sortKey(name(item)));
    // The sort moves indexes rather than items, so keys[i] keeps belonging to items[i] while it
    // runs. For the names "b", "A" the order becomes 1, 0 and the result is "A", "b".
    std::vector<qsizetype> order(size_t(items.size()));
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = qsizetype(i);
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        const int ra = rank(items.at(a));
        const int rb = rank(items.at(b));
        if (ra != rb)
            return ra < rb;
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    QList<T> sorted;
    sorted.reserve(items.size());
    // Each index occurs once in `order`, so no item is moved from twice. The comparator reads the
    // items, so moving can start only after the sort is done.
    for (const qsizetype index : order)
        sorted.append(std::move(items[index]));
    items = std::move(sorted);
}

} // namespace

/// The user's locale, case-insensitive; one per thread, remade when the locale changes.
const QCollator &collator()
{
    thread_local std::optional<QCollator> kept;
    const QLocale locale;
    // The reference handed out points at this thread's own collator, and a later call after a
    // locale change replaces the object behind it. Use it at once; sort keys made before and after
    // such a change must not be compared.
    if (!kept || kept->locale() != locale) {
        kept.emplace(locale);
        kept->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return *kept;
}

// The id, identifier and title are required, and a node lacking one gives no row at all.
// Everything else is optional, so an issue without a project or assignee still makes a summary.
std::optional<IssueSummary> issueSummary(const QJsonObject &node)
{
    const std::optional<QString> id = text(node, "id"_L1);
    const std::optional<QString> identifier = text(node, "identifier"_L1);
    const std::optional<QString> title = text(node, "title"_L1);
    if (!id || !identifier || !title)
        return std::nullopt;
    IssueSummary summary;
    summary.id = *id;
    summary.identifier = *identifier;
    summary.title = *title;
    summary.state = textIn(node, "state"_L1, "name"_L1);
    summary.stateType = textIn(node, "state"_L1, "type"_L1);
    summary.assignee = textIn(node, "assignee"_L1, "name"_L1);
    summary.teamKey = textIn(node, "team"_L1, "key"_L1);
    summary.projectName = textIn(node, "project"_L1, "name"_L1);
    summary.priorityLabel = text(node, "priorityLabel"_L1);
    summary.url = url(node);
    summary.updatedAt = date(node, "updatedAt"_L1);
    return summary;
}

QList<QJsonObject> nodes(const QJsonValue &value)
{
    QList<QJsonObject> objects;
    if (!value.isObject())
        return objects;
    const QJsonValue list = value.toObject().value("nodes"_L1);
    if (!list.isArray())
        return objects;
    const QJsonArray array = list.toArray();
    objects.reserve(array.size());
    // Items that are not objects are skipped, so an array of object, null, object gives two nodes
    // and the result can be shorter than the array.
    for (const QJsonValue &item : array) {
        if (item.isObject())
            objects.append(item.toObject());
    }
    return objects;
}

Page page(const QJsonValue &connection)
{
    Page read;
    read.nodes = nodes(connection);
    const QJsonObject info = connection.toObject().value("pageInfo"_L1).toObject();
    const QJsonValue next = info.value("hasNextPage"_L1);
    // Only a JSON true counts. A missing flag or the text "true" reads as the last page, which
    // ends paging instead of asking on without a reason.
    read.hasNextPage = next.isBool() && next.toBool();
    read.endCursor = text(info, "endCursor"_L1);
    return read;
}

std::optional<Comment> comment(const QJsonObject &node)
{
    const std::optional<QString> body = text(node, "body"_L1);
    if (!body)
        return std::nullopt;
    // Only the body is required: a comment without a user name is shown as by "someone", and an
    // unreadable date stays none.
    return Comment { textIn(node, "user"_L1, "name"_L1).value_or(u"someone"_s), *body, date(node, "createdAt"_L1) };
}

std::optional<Issue> issue(const QJsonObject &node)
{
    std::optional<IssueSummary> summary = issueSummary(node);
    if (!summary)
        return std::nullopt;
    Issue full;
    full.summary = std::move(*summary);
    full.description = text(node, "description"_L1);
    // A label without a name or a comment without a body is dropped by itself; the issue and the
    // other entries remain, in the answer's order.
    for (const QJsonObject &label : nodes(node.value("labels"_L1))) {
        if (const std::optional<QString> name = text(label, "name"_L1))
            full.labels.append(*name);
    }
    for (const QJsonObject &item : nodes(node.value("comments"_L1))) {
        if (std::optional<Comment> read = comment(item))
            full.comments.append(std::move(*read));
    }
    return full;
}

std::optional<Project> project(const QJsonObject &node)
{
    const std::optional<QString> id = text(node, "id"_L1);
    const std::optional<QString> name = text(node, "name"_L1);
    if (!id || !name)
        return std::nullopt;
    Project read { *id, *name, textIn(node, "status"_L1, "type"_L1), url(node), {} };
    // A project that names no team keeps an empty teamIDs, which issueOptions takes to mean that
    // it fits every team.
    for (const QJsonObject &team : nodes(node.value("teams"_L1))) {
        if (const std::optional<QString> teamID = text(team, "id"_L1))
            read.teamIDs.append(*teamID);
    }
    return read;
}

std::optional<WorkflowState> workflowState(const QJsonObject &node)
{
    const std::optional<QString> id = text(node, "id"_L1);
    const std::optional<QString> name = text(node, "name"_L1);
    if (!id || !name)
        return std::nullopt;
    const QJsonValue position = node.value("position"_L1);
    // A missing position becomes 0, so stateOrder then places the state by type rank and name
    // among others at 0. A missing type becomes empty text, which typeRank puts last with 6.
    return WorkflowState { *id, *name, text(node, "type"_L1).value_or(QString()),
        position.isDouble() ? position.toDouble() : 0.0, text(node, "color"_L1) };
}

std::optional<Team> team(const QJsonObject &node)
{
    const std::optional<QString> id = text(node, "id"_L1);
    const std::optional<QString> key = text(node, "key"_L1);
    const std::optional<QString> name = text(node, "name"_L1);
    if (!id || !key || !name)
        return std::nullopt;
    Team read { *id, *key, *name, {} };
    // States stay in the answer's order here; issueOptions sorts them when it builds the
    // composer's list.
    for (const QJsonObject &state : nodes(node.value("states"_L1))) {
        if (std::optional<WorkflowState> parsed = workflowState(state))
            read.states.append(std::move(*parsed));
    }
    return read;
}

std::optional<Member> member(const QJsonObject &node)
{
    const std::optional<QString> id = text(node, "id"_L1);
    const std::optional<QString> name = text(node, "name"_L1);
    if (!id || !name)
        return std::nullopt;
    std::optional<QString> display = text(node, "displayName"_L1);
    // A display name that is empty or equal to the name adds nothing, so it reads as absent.
    if (display && (display->isEmpty() || *display == *name))
        display.reset();
    return Member { *id, *name, std::move(display) };
}

int typeRank(const QString &type)
{
    const QString lowered = type.toLower();
    if (lowered == u"triage")
        return 0;
    if (lowered == u"backlog")
        return 1;
    if (lowered == u"unstarted")
        return 2;
    if (lowered == u"started")
        return 3;
    if (lowered == u"completed")
        return 4;
    // Both spellings share one rank, as they do in isClosedStateWord; a change to one function
    // needs the same change in the other.
    if (lowered == u"canceled" || lowered == u"cancelled")
        return 5;
    return 6;
}

bool isClosedStateWord(const QString &word)
{
    const QString lowered = word.toLower();
    return lowered == u"completed" || lowered == u"canceled" || lowered == u"cancelled";
}

bool stateOrder(const WorkflowState &a, const WorkflowState &b)
{
    // Types matter only at equal positions: a "started" state at 1 comes before a "backlog" state
    // at 2, but with both at 1 the backlog state is first (rank 1 against 3).
    if (a.position != b.position)
        return a.position < b.position;
    const int rankA = typeRank(a.type);
    const int rankB = typeRank(b.type);
    if (rankA != rankB)
        return rankA < rankB;
    return collator().compare(a.name, b.name) < 0;
}

bool memberOrder(const Member &a, const Member &b, const std::optional<QString> &viewerID)
{
    // Without a viewer id the names alone decide. issueOptions builds the same order through
    // sortByName, so the two must change together.
    if (viewerID) {
        const bool aIsViewer = a.id == *viewerID;
        const bool bIsViewer = b.id == *viewerID;
        if (aIsViewer != bIsViewer)
            return aIsViewer;
    }
    return collator().compare(a.name, b.name) < 0;
}

QList<Project> openProjects(QList<Project> projects)
{
    // A project without a state is kept as open, and it sorts after the started ones along with
    // every other open state.
    projects.removeIf([](const Project &p) { return p.state && isClosedStateWord(*p.state); });
    sortByName(projects, [](const Project &p) { return p.name; },
        [](const Project &p) { return p.state && p.state->toLower() == u"started" ? 0 : 1; });
    return projects;
}

IssueOptions issueOptions(const QJsonObject &data, const QString &teamID)
{
    IssueOptions options;
    options.teamID = teamID;
    const QJsonValue viewer = data.value("viewer"_L1);
    if (viewer.isObject())
        options.viewerID = text(viewer.toObject(), "id"_L1);

    const QJsonValue teamValue = data.value("team"_L1);
    const QJsonObject teamObject = teamValue.toObject();
    if (teamValue.isObject()) {
        // If the team lacks an id, key or name its states stay empty, yet the default state and
        // the members below are still read.
        if (std::optional<Team> asked = team(teamObject)) {
            options.states = std::move(asked->states);
            std::stable_sort(options.states.begin(), options.states.end(), stateOrder);
        }
        options.defaultStateID = textIn(teamObject, "defaultIssueState"_L1, "id"_L1);
        for (const QJsonObject &node : nodes(teamObject.value("members"_L1))) {
            const QJsonValue active = node.value("active"_L1);
            // Only an explicit false leaves a member out; one without the flag counts as active.
            if (active.isBool() && !active.toBool())
                continue;
            if (std::optional<Member> read = member(node))
                options.members.append(std::move(*read));
        }
        // When the viewer is unknown, every member gets rank 1 and the order is by name alone.
        const std::optional<QString> viewerID = options.viewerID;
        // memberOrder, with each name's sort key made once.
        sortByName(options.members, [](const Member &m) { return m.name; },
            [&viewerID](const Member &m) { return viewerID && m.id == *viewerID ? 0 : 1; });
    }

    for (const QJsonObject &node : nodes(data.value("issueLabels"_L1))) {
        const QJsonValue group = node.value("isGroup"_L1);
        // Label groups are left out, so the list holds just plain labels; a missing flag counts as
        // not a group.
        if (group.isBool() && group.toBool())
            continue;
        // A label without a team stays for every team, while one owned by another team is dropped.
        // For team "A", labels owned by "A" and by no team remain, and one owned by "B" goes.
        if (const std::optional<QString> owner = textIn(node, "team"_L1, "id"_L1); owner && *owner != teamID)
            continue;
        const std::optional<QString> id = text(node, "id"_L1);
        const std::optional<QString> name = text(node, "name"_L1);
        if (!id || !name)
            continue;
        options.labels.append(Label { *id, *name, text(node, "color"_L1) });
    }
    sortByName(options.labels, [](const Label &l) { return l.name; }, [](const Label &) { return 0; });

    QList<Project> projects;
    for (const QJsonObject &node : nodes(data.value("projects"_L1))) {
        if (std::optional<Project> read = project(node))
            projects.append(std::move(*read));
    }
    // Filtering by team keeps the order openProjects made, so started projects still lead the
    // composer's list.
    for (Project &open : openProjects(std::move(projects))) {
        if (open.teamIDs.isEmpty() || open.teamIDs.contains(teamID))
            options.projects.append(std::move(open));
    }

    // Teams keep the order of the answer; no sort is applied to them.
    for (const QJsonObject &node : nodes(data.value("teams"_L1))) {
        if (std::optional<Team> read = team(node))
            options.teams.append(std::move(*read));
    }
    return options;
}

} // namespace LinearClientLogic
