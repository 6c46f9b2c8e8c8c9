// The rules of the floating approval panel and its deck: which kinds wait, how large the panel
// is, where it stands, and what the selector strip says. Pure functions of the flow states.
#pragma once

#include "conversation/ReviewFlowStates.h"

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

/// @brief The kinds of approval the floating panel shows, in the order of its chips.
enum class ApprovalKind { pullRequest, email, linearIssue };

/// @brief The pull-request review as the panel sizes it: the stage of its card, and whether the
/// flow is at work (the deck then shows a progress row instead of the card).
struct PullRequestCardState {
    enum class Stage { noRepo, review, submitting, done, failed, choosingRepo, preparing, needsToken };
    Stage stage = Stage::review;
    /// A progress title while the flow works (preparing, loading repositories, cloning, sending).
    std::optional<QString> activityTitle;
    bool activityCanCancel = false;
    friend bool operator==(const PullRequestCardState &, const PullRequestCardState &) = default;
};

/// @brief What the panel reads of the review flows.
struct ApprovalFlows {
    std::optional<PullRequestCardState> pullRequest;
    std::optional<EmailFlowState> email;
    std::optional<LinearFlowState> linear;
    bool emailDraftIsGenerating = false;
    friend bool operator==(const ApprovalFlows &, const ApprovalFlows &) = default;
};

namespace ApprovalDeckLogic {

/// "pullRequest", "email", "linearIssue"; anything else is none.
[[nodiscard]] QString rawValue(ApprovalKind kind);
[[nodiscard]] std::optional<ApprovalKind> kindNamed(const QString &raw);
/// "Pull request", "Gmail", "Linear".
[[nodiscard]] QString title(ApprovalKind kind);
/// "GitHubLogo", "GmailLogo", "LinearLogo".
[[nodiscard]] QString logoAsset(ApprovalKind kind);

/// The kinds whose flow is set, in kind order.
[[nodiscard]] QList<ApprovalKind> pendingKinds(const ApprovalFlows &flows);
/// `selection` when it is shown, else the first shown kind, else the pull request.
[[nodiscard]] ApprovalKind activeKind(ApprovalKind selection, const QList<ApprovalKind> &displayed);

/// The pull-request card's height: 56 while it works, else by stage.
[[nodiscard]] double pullRequestCardHeight(const PullRequestCardState &state);
/// The panel's content size for the selected kind; 0 × 0 when nothing waits.
[[nodiscard]] QSizeF panelSize(const ApprovalFlows &flows, ApprovalKind selection);

/// The tallest the content may be on a visible frame this high (never below 240).
[[nodiscard]] double maxContentHeight(double visibleHeight);
/// The visible frame used when there is no screen.
[[nodiscard]] QRectF fallbackVisibleFrame();
/// `requested` pinned 14 points inside the top-right corner of `visible` and no taller than the
/// visible height − 28 (bottom-left origin, y up).
[[nodiscard]] QRectF anchoredFrame(const QRectF &requested, const QRectF &visible);

/// "2 waiting".
[[nodiscard]] QString stripLabel(int count);
/// "Show Gmail approval (Ctrl+2)"; `position` counts from 1.
[[nodiscard]] QString chipTooltip(ApprovalKind kind, int position);
/// The progress row of a Linear write being sent.
[[nodiscard]] QString linearProgressTitle(LinearWriteDraft::Kind kind);

/// Seconds: the hide after the last kind went, and the deck's fades.
inline constexpr int hideDelayMs = 180;
inline constexpr int appearMs = 250;
inline constexpr int leaveMs = 170;
inline constexpr int cardSwitchMs = 160;

} // namespace ApprovalDeckLogic
