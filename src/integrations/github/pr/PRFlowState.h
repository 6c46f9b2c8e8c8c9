// The state of the "/pr" flow as its card shows it, and the repository picker it can open.
#pragma once

#include "integrations/git/RepoBrowserState.h"
#include "integrations/github/PullRequestRecords.h"

#include <QtCore/QString>
#include <QtCore/QUrl>

#include <optional>

/// @brief The pull-request card's repository picker.
struct PRRepoPicker {
    /// The checkout of the context the picker was opened from.
    std::optional<QString> returningTo;
    RepoBrowserContext browser;
    bool isLoading = false;
    std::optional<QString> error;
};

/// @brief One state of the flow. Only the fields of its kind are meaningful.
struct PRFlowState {
    enum class Kind { noRepo, review, submitting, done, failed, choosingRepo, preparing, needsToken };

    Kind kind = Kind::preparing;
    /// noRepo and failed.
    QString message;
    /// review and submitting; failed's retry context.
    std::optional<PRContext> prContext;
    /// done.
    QUrl url;
    PRMode mode;
    /// choosingRepo.
    PRRepoPicker picker;

    [[nodiscard]] static PRFlowState noRepo(QString message);
    [[nodiscard]] static PRFlowState review(PRContext context);
    [[nodiscard]] static PRFlowState submitting(PRContext context);
    [[nodiscard]] static PRFlowState done(QUrl url, PRMode mode);
    [[nodiscard]] static PRFlowState failed(QString message, std::optional<PRContext> retry);
    [[nodiscard]] static PRFlowState choosingRepo(PRRepoPicker picker);
    [[nodiscard]] static PRFlowState preparing();
    [[nodiscard]] static PRFlowState needsToken();

    /// The context of review and submitting, and the retry context of failed; none otherwise.
    [[nodiscard]] std::optional<PRContext> context() const;
};

/// @brief What the progress row shows while the flow works.
struct PRLoadingActivity {
    QString title;
    bool canCancel = false;
    friend bool operator==(const PRLoadingActivity &, const PRLoadingActivity &) = default;
};

namespace PRFlowText {

/// "Quorvel couldn't tell which repository you're looking at. Choose the project folder to continue."
[[nodiscard]] QString noRepoMessage();
/// "Direct publish is only available when /pr starts on <base>. No changes were made."
[[nodiscard]] QString directPublishRefused(const QString &base);
/// The progress row of a working state (submitting, preparing, loading or cloning in the picker); none else.
[[nodiscard]] std::optional<PRLoadingActivity> loadingActivity(const PRFlowState &state);
/// "Pull request", "Update to pull request", "Commit", "Issue".
[[nodiscard]] QString ledgerTitlePrefix(const PRMode &mode);

} // namespace PRFlowText

/// The local checkouts of the browser grouped by affiliation, in display order; empty groups left out.
[[nodiscard]] QList<std::pair<LocalRepoLogic::Affiliation, QList<LocalRepoRow>>> localSections(
    const RepoBrowserContext &context);
