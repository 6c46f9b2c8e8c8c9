// The plain records Linear's answers become: issue rows, full issues, teams with their states,
// projects, members, labels, the composer's options for one team, the identity and a receipt.
#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

namespace LinearClient {

/// @brief One issue row, shared by the tools, the dock feed and the release check.
struct IssueSummary {
    QString id;
    /// The team key, a hyphen and the number ("ENG-123").
    QString identifier;
    QString title;
    std::optional<QString> state;
    /// Linear's state type ("started", "completed", ...).
    std::optional<QString> stateType;
    std::optional<QString> assignee;
    std::optional<QString> teamKey;
    std::optional<QString> projectName;
    /// Linear's wording: "No priority", "Urgent", "High", "Medium", "Low".
    std::optional<QString> priorityLabel;
    std::optional<QUrl> url;
    std::optional<QDateTime> updatedAt;
    friend bool operator==(const IssueSummary &, const IssueSummary &) = default;
};

struct Comment {
    /// "someone" when the comment names no author.
    QString author;
    QString body;
    std::optional<QDateTime> createdAt;
    friend bool operator==(const Comment &, const Comment &) = default;
};

/// @brief A full issue: the row, its description, label names and latest comments.
struct Issue {
    IssueSummary summary;
    std::optional<QString> description;
    QStringList labels;
    QList<Comment> comments;
    friend bool operator==(const Issue &, const Issue &) = default;
};

struct Project {
    QString id;
    QString name;
    /// The type of the project's status ("planned", "started", "completed", ...).
    std::optional<QString> state;
    std::optional<QUrl> url;
    /// Empty when the answer did not select the project's teams.
    QStringList teamIDs;
    friend bool operator==(const Project &, const Project &) = default;
};

struct WorkflowState {
    QString id;
    QString name;
    /// Empty when Linear gave none.
    QString type;
    double position = 0;
    std::optional<QString> color;
    friend bool operator==(const WorkflowState &, const WorkflowState &) = default;
};

struct Team {
    QString id;
    QString key;
    QString name;
    /// In the answer's order; empty when the query selected none.
    QList<WorkflowState> states;
    /// Linear holds more states than `states`: their bound stopped the read.
    bool moreStates = false;
    friend bool operator==(const Team &, const Team &) = default;
};

struct Member {
    QString id;
    QString name;
    /// Only when it differs from the name and is not empty.
    std::optional<QString> displayName;
    friend bool operator==(const Member &, const Member &) = default;
};

struct Label {
    QString id;
    QString name;
    std::optional<QString> color;
    friend bool operator==(const Label &, const Label &) = default;
};

/// @brief A list read page by page through Linear's cursor, up to a bound.
template <typename T> struct Listed {
    QList<T> items;
    /// Linear holds more than `items`: a bound stopped the read.
    bool more = false;
    friend bool operator==(const Listed &, const Listed &) = default;
};

/// @brief What the issue composer offers for one team.
struct IssueOptions {
    std::optional<QString> viewerID;
    /// The workspace's teams, without states.
    QList<Team> teams;
    /// The team the options were asked for, as the caller gave it.
    QString teamID;
    QList<WorkflowState> states;
    std::optional<QString> defaultStateID;
    QList<Member> members;
    QList<Label> labels;
    QList<Project> projects;
    /// Which lists a bound cut short, with more left in Linear.
    bool moreTeams = false;
    bool moreStates = false;
    bool moreMembers = false;
    bool moreLabels = false;
    bool moreProjects = false;
    friend bool operator==(const IssueOptions &, const IssueOptions &) = default;
};

/// @brief Whom a credential belongs to.
struct Identity {
    QString userID;
    QString userName;
    QString organizationName;
    QString urlKey;
    friend bool operator==(const Identity &, const Identity &) = default;
};

/// @brief An active user of the workspace.
struct User {
    QString id;
    QString name;
    std::optional<QString> email;
    friend bool operator==(const User &, const User &) = default;
};

/// @brief The receipt of a write.
struct WriteResult {
    QString identifier;
    QString title;
    std::optional<QUrl> url;
    friend bool operator==(const WriteResult &, const WriteResult &) = default;
};

} // namespace LinearClient
