// Pure functions over Linear's answers: the node readers that make the records, the orders of
// states, members and projects, the composer's options, and the workflow rules (open work, status
// groups, priorities, identifiers, issue links and name matching).
#pragma once

#include "integrations/linear/LinearRecords.h"

#include <QtCore/QJsonObject>
#include <QtCore/QJsonValue>

#include <optional>
#include <utility>

class QCollator;

namespace LinearClientLogic {

/// The locale-aware, case-insensitive comparison every order here uses (the user's locale).
[[nodiscard]] const QCollator &collator();

// Readers: a node without a required field gives none; optional fields of another type read as
// absent. None of them throws.
[[nodiscard]] std::optional<LinearClient::IssueSummary> issueSummary(const QJsonObject &node);
[[nodiscard]] std::optional<LinearClient::Issue> issue(const QJsonObject &node);
[[nodiscard]] std::optional<LinearClient::Comment> comment(const QJsonObject &node);
[[nodiscard]] std::optional<LinearClient::Project> project(const QJsonObject &node);
[[nodiscard]] std::optional<LinearClient::WorkflowState> workflowState(const QJsonObject &node);
[[nodiscard]] std::optional<LinearClient::Team> team(const QJsonObject &node);
[[nodiscard]] std::optional<LinearClient::Member> member(const QJsonObject &node);
/// The "nodes" array of `value` as objects; empty for any other shape.
[[nodiscard]] QList<QJsonObject> nodes(const QJsonValue &value);

/// @brief One page of a connection: its nodes, and where the next page starts.
struct Page {
    QList<QJsonObject> nodes;
    /// "pageInfo.hasNextPage"; false when absent.
    bool hasNextPage = false;
    /// "pageInfo.endCursor"; none when absent or not text.
    std::optional<QString> endCursor;
};
/// The page a connection value holds; an empty last page for any other shape.
[[nodiscard]] Page page(const QJsonValue &connection);
/// The composer's options from the options query's data, for `teamID`; never fails.
[[nodiscard]] LinearClient::IssueOptions issueOptions(const QJsonObject &data, const QString &teamID);

/// The open projects, started first, then by name (locale-aware, case-insensitive); stable.
[[nodiscard]] QList<LinearClient::Project> openProjects(QList<LinearClient::Project> projects);
/// Position, then type rank, then name.
[[nodiscard]] bool stateOrder(const LinearClient::WorkflowState &a, const LinearClient::WorkflowState &b);
/// The viewer first, then by name.
[[nodiscard]] bool memberOrder(
    const LinearClient::Member &a, const LinearClient::Member &b, const std::optional<QString> &viewerID);
/// "triage" 0, "backlog" 1, "unstarted" 2, "started" 3, "completed" 4, canceled 5, else 6.
[[nodiscard]] int typeRank(const QString &type);
/// "completed", "canceled" or "cancelled", in any letter case.
[[nodiscard]] bool isClosedStateWord(const QString &word);

// Workflow rules.

/// Linear's priority numbers.
enum class Priority { none = 0, urgent = 1, high = 2, medium = 3, low = 4 };
[[nodiscard]] std::optional<Priority> priorityFromRaw(int raw);
/// "No priority", "Urgent", ... compared locale-aware and case-insensitively; none otherwise.
[[nodiscard]] std::optional<Priority> priorityFromLabel(const std::optional<QString> &label);
[[nodiscard]] QString priorityLabel(Priority priority);

/// @brief One folding section of the dock's Linear list.
struct StatusGroup {
    QString name;
    std::optional<QString> type;
    QList<LinearClient::IssueSummary> issues;
    friend bool operator==(const StatusGroup &, const StatusGroup &) = default;
};

/// "started" 0, "unstarted" 1, "triage" 2, "backlog" 3, else 4.
[[nodiscard]] int workRank(const std::optional<QString> &stateType);
/// The open issues in work order, at most `limit` of them.
[[nodiscard]] QList<LinearClient::IssueSummary> openIssues(const QList<LinearClient::IssueSummary> &issues, int limit);
[[nodiscard]] QList<StatusGroup> statusGroups(const QList<LinearClient::IssueSummary> &issues);
/// "[ENG-12] Fix" gives "ENG-12" and "Fix"; otherwise none and the title unchanged.
[[nodiscard]] std::pair<std::optional<QString>, QString> splitIdentifierPrefix(const QString &title);
/// A project's short label among the names in view ("P2 · Ship the beta").
[[nodiscard]] QString phaseLabel(const QString &name, const QStringList &namesInView);
[[nodiscard]] bool isIssueIdentifier(const QString &text);
/// The upper-case identifier of an issue link on Linear's web host (or a subdomain).
[[nodiscard]] std::optional<QString> issueIdentifier(const QString &url);
[[nodiscard]] bool isUUID(const QString &text);
/// An identifier (upper case) or issue id (lower case) from what a model or user typed.
[[nodiscard]] std::optional<QString> normalizedIssueReference(const QString &text);
[[nodiscard]] std::optional<LinearClient::Team> matchTeam(const QString &query, const QList<LinearClient::Team> &teams);
[[nodiscard]] std::optional<LinearClient::Project> matchProject(
    const QString &query, const QList<LinearClient::Project> &projects);
[[nodiscard]] std::optional<LinearClient::WorkflowState> matchState(const QString &query, const LinearClient::Team &team);
/// A typed state word's state type ("done" gives "completed"); other text unchanged.
[[nodiscard]] QString canonicalStateType(const QString &lowered);

} // namespace LinearClientLogic
