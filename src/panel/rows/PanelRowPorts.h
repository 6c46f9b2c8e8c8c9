// What the panel's rows and sections reach in features that join the panel on their own: the
// accounts behind the context chips, the beta record of a corrected chip, the repository browser,
// the Slack review, the release check and the projects. Every empty member has a least form (none,
// or a log line).
#pragma once

#include "conversation/ReviewFlowDrafts.h"
#include "integrations/git/RepoBrowser.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

struct PanelRowPorts {
    /// The accounts and project the chips name; each none while its feature is not connected.
    struct ContextFacts {
        std::optional<QString> projectName;
        /// Only while Slack has a signed-in user.
        std::optional<QString> slackTeamName;
        std::optional<QString> githubLogin;
        /// The vault folder's name while a vault is connected.
        std::optional<QString> vaultName;
        std::optional<QString> linearWorkspace;
    };
    std::function<ContextFacts()> contextFacts;
    /// A chip was clicked to correct the context (kind: "window", "project", …).
    std::function<void(const QString &kind)> contextCorrected;
    /// The repository browser's phase and context; none while it is closed.
    std::function<std::optional<std::pair<RepoBrowser::Phase, RepoBrowserContext>>()> repoBrowser;
    /// Cancels the browser's tasks and closes it.
    std::function<void()> closeRepoBrowser;
    /// The Slack review's post and cancel (the cancel marks the ledger record and answers the call).
    std::function<void(const SlackMessageDraft &)> postSlackDraft;
    std::function<void()> cancelSlackPost;
    /// The repository browser's own operations; each replaces the task it runs.
    struct RepoActions {
        std::function<void(const QString &query)> updateQuery;
        std::function<void(const RepoRow &)> toggleExpansion;
        std::function<void(const RepoRow &)> clone;
        std::function<void(const RepoRow &)> useForPullRequest;
        /// Closes the browser before the pull-request flow starts.
        std::function<void(const RepoRow &)> startPullRequest;
        std::function<void(const QString &branch, const RepoRow &)> checkoutBranch;
        std::function<void(const LocalRepoRow &)> useLocal;
        std::function<void(const LocalRepoRow &)> pushLocal;
        std::function<void()> rescanLocal;
    };
    RepoActions repo;

    /// The release check: stops its running checks; opens the Slack review of a draft it wrote.
    std::function<void()> cancelReleaseCheck;
    std::function<void(const SlackMessageDraft &)> openSlackDraft;
    /// Projects: makes the project active and stores that; whether a project of that id exists.
    std::function<void(const QString &projectID)> activateProject;
    std::function<bool(const QString &projectID)> projectExists;
};

/// The members of `ports` left empty, as "PanelRowPorts::<member>" ("PanelRowPorts::RepoActions" while
/// any repository action is), for the check that the application joins every landed feature.
[[nodiscard]] QStringList unsetPortNames(const PanelRowPorts &ports);
