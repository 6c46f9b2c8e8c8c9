// What the panel's rows and sections reach in features that join the panel on their own: the
// accounts behind the context chips, the beta record of a corrected chip, the repository browser
// and the note destination. Every empty member has a least form (none, or a log line).
#pragma once

#include "conversation/ReviewFlowDrafts.h"
#include "integrations/git/RepoBrowser.h"

#include <QString>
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
    /// Starts the application of a launcher row (its desktop entry or path).
    std::function<void(const QString &name, const QUrl &application)> openApplication;
    /// The applications the composer lists for the query, in order: { name, url }.
    std::function<QList<std::pair<QString, QUrl>>(const QString &query)> applications;
    /// Stores the destination and re-targets the draft under review.
    std::function<void(const NoteDraft &, const NoteDestination &)> chooseNoteDestination;
};
