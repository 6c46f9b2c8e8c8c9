// The GraphQL documents the client sends, each as Linear reads it. Every list asks for its
// "pageInfo", and a list read past its first page takes "$first" and "$after".
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace LinearQueries {

/// The selection of one issue row.
[[nodiscard]] QString issueFields();
/// The state types the open-issue lists leave out: "completed" and "canceled".
[[nodiscard]] QStringList closedStateTypes();

[[nodiscard]] QString viewer();
[[nodiscard]] QString issue();
[[nodiscard]] QString searchIssues();
[[nodiscard]] QString assignedIssues();
[[nodiscard]] QString projectIssues();
[[nodiscard]] QString teamIssues();
[[nodiscard]] QString recentIssues();
[[nodiscard]] QString teams();
[[nodiscard]] QString projects();
[[nodiscard]] QString issueOptions();
// The later pages of the options' connections of one team, and of the workspace's labels.
[[nodiscard]] QString teamStates();
[[nodiscard]] QString teamMembers();
[[nodiscard]] QString issueLabels();
[[nodiscard]] QString users();
[[nodiscard]] QString issueCreate();
[[nodiscard]] QString issueLanded();
[[nodiscard]] QString commentCreate();
[[nodiscard]] QString commentLanded();
[[nodiscard]] QString issueUpdate();

/// Every document above.
[[nodiscard]] QStringList all();

} // namespace LinearQueries
