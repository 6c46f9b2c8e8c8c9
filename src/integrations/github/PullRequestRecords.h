// The plain values that carry a "/pr" run from its preparation to its publication.
#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <optional>

/// @brief An open pull request whose head is the checkout's current branch.
struct ExistingPR {
    qint64 number = 0;
    QUrl url;
    QString title; ///< empty when GitHub sent none
    QString branch; ///< the head branch the lookup asked for

    friend bool operator==(const ExistingPR &, const ExistingPR &) = default;
};

/// @brief What publishing does.
struct PRMode {
    enum class Kind {
        updatePullRequest, ///< commit and push to the open pull request's branch
        pullRequest, ///< commit on a branch, push it and open a pull request
        pushToBase, ///< commit and push straight to the base branch
        issue, ///< open an issue; nothing is committed
    };

    Kind kind = Kind::pullRequest;
    /// The pull request of updatePullRequest; none for the other kinds.
    std::optional<ExistingPR> pullRequestToUpdate;

    [[nodiscard]] static PRMode updatePullRequest(ExistingPR pr)
    {
        return PRMode { Kind::updatePullRequest, std::move(pr) };
    }
    [[nodiscard]] static PRMode pullRequest() { return PRMode { Kind::pullRequest, std::nullopt }; }
    [[nodiscard]] static PRMode pushToBase() { return PRMode { Kind::pushToBase, std::nullopt }; }
    [[nodiscard]] static PRMode issue() { return PRMode { Kind::issue, std::nullopt }; }

    friend bool operator==(const PRMode &, const PRMode &) = default;
};

/// @brief The drafted, then reviewed, text of a publication.
struct PRDraft {
    QString branch;
    QString title;
    QString body;
    QStringList tests; ///< "<do this> → <expect this>" checks
    QStringList gaps;

    friend bool operator==(const PRDraft &, const PRDraft &) = default;
};

/// @brief Everything the review card shows and the publish step needs.
struct PRContext {
    QUrl repoPath;
    QString owner;
    QString name;
    QString baseBranch;
    QString currentBranch;
    PRMode mode;
    bool canOpenPR = false;
    bool canPushToBase = false;
    QStringList changedFiles;
    QString diff;
    QStringList detectedSecrets; ///< labels of the kinds found, never the secrets
    PRDraft draft;
    std::optional<QString> originalBranch;

    friend bool operator==(const PRContext &, const PRContext &) = default;
};
