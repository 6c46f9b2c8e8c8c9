// Where the release readiness check reaches Linear and Slack. Each member carries only what the
// check reads; an empty member is the not-connected path (no request is made).
#pragma once

#include "conversation/ReviewFlowDrafts.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

/// @brief Linear and Slack as the check sees them. Every function is called on the main thread.
/// A read that fails throws a std::exception whose what() is the sentence the user sees;
/// CancelledError when `stop` was requested.
struct ReleaseReadinessPorts {
    /// What the check reads of one Linear issue.
    struct LinearIssue {
        /// The issue as the model reads it (identifier, title, state, …, comments).
        QString text;
        QString title;
        /// The state's name; none when the issue has none.
        std::optional<QString> state;
        /// "completed" for a done issue.
        std::optional<QString> stateType;
        /// The issue's web address.
        std::optional<QString> url;
        friend bool operator==(const LinearIssue &, const LinearIssue &) = default;
    };

    /// What the update draft reads of one Slack channel.
    struct Channel {
        QString id;
        /// Without "#".
        QString name;
        friend bool operator==(const Channel &, const Channel &) = default;
    };

    /// The connected Linear organisation's name; none (or empty member) while Linear is not connected.
    std::function<std::optional<QString>()> linearOrganizationName;
    /// Reads one issue by the key as found in the text.
    std::function<QCoro::Task<LinearIssue>(QString key, std::stop_token stop)> readLinearIssue;

    /// The signed-in Slack user's name; none (or empty member) while Slack is not connected.
    std::function<std::optional<QString>()> slackUserName;
    /// The channels the user is a member of, at most 1000.
    std::function<QCoro::Task<QList<Channel>>(std::stop_token stop)> listSlackChannels;
    /// Opens the panel's Slack review of the draft (closing the release sheet), or calls `refused`
    /// with the reason, now or later. Empty: "Reconnect Slack in Settings › Integrations, then retry.".
    std::function<void(const SlackMessageDraft &draft, std::function<void(const QString &reason)> refused)> openSlackDraft;
};

/// The members of `ports` left empty, as "ReleaseReadinessPorts::<member>", for the check that the
/// application joins every landed feature.
[[nodiscard]] QStringList unsetPortNames(const ReleaseReadinessPorts &ports);
