// What the panel's rows and sections reach in features that join the panel on their own: the
// accounts behind the context chips, the beta record of a corrected chip, the repository browser,
// the Slack review, the release check and the projects. Every empty member has a least form (none,
// or a log line).
#pragma once

#include "conversation/ReviewFlowDrafts.h"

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
    /// The Slack review's post and cancel (the cancel marks the ledger record and answers the call).
    std::function<void(const SlackMessageDraft &)> postSlackDraft;
    std::function<void()> cancelSlackPost;

    /// The release check: stops its running checks; opens the Slack review of a draft it wrote.
    std::function<void()> cancelReleaseCheck;
    std::function<void(const SlackMessageDraft &)> openSlackDraft;
    /// Projects: makes the project active and stores that; whether a project of that id exists.
    std::function<void(const QString &projectID)> activateProject;
    std::function<bool(const QString &projectID)> projectExists;
};

/// The members of `ports` left empty, as "PanelRowPorts::<member>", for the check that the
/// application joins every landed feature.
[[nodiscard]] QStringList unsetPortNames(const PanelRowPorts &ports);
