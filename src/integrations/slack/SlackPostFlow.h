// The Slack post review on the panel's card: opening a draft (from a tool call, the release
// screen or the action ledger), the approved post, the edit, the decline, and the ledger record
// that follows every step.
#pragma once

#include "conversation/ReviewFlows.h"
#include "integrations/slack/SlackClient.h"

#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QUuid>

#include <functional>
#include <optional>
#include <stop_token>

class ActionLedger;
class DraftSendAlerts;
class SpotlightViewModel;

/// @brief One Slack review at a time, on `ReviewFlows::slackPost()`; main thread.
///
/// Nothing reaches Slack before Post: a post passes the ledger check (record open, same Slack
/// account, an uncertain earlier attempt confirmed) and then runs once in its own task, so a second
/// press, Cancel while posting and a stopped turn cannot send it twice.
class SlackPostFlow : public QObject {
    Q_OBJECT

public:
    struct Ports {
        ActionLedger *ledger = nullptr;
        /// none: the alerts that show nothing
        DraftSendAlerts *alerts = nullptr;
        /// The running turn's request id.
        std::function<std::optional<QUuid>()> activeRequestID;
        /// Whom the token belongs to; unset: SlackClient::authTest.
        std::function<QCoro::Task<SlackClient::Identity>()> readIdentity;
        /// The post; unset: SlackClient::postMessage.
        std::function<QCoro::Task<SlackClient::Receipt>(SlackMessageDraft)> post;
        /// The release screen's error line and its closing (the hand-off of openDraft).
        std::function<void(const QString &)> releaseError;
        std::function<void()> closeRelease;
        /// How many catalogs the running turn attached and whether its context was corrected;
        /// none outside a turn.
        std::function<std::optional<std::pair<int, bool>>()> turnAttribution;
        std::function<void()> clearContextCorrected;
        std::function<void(int sources, bool corrected)> workflowCompleted;
        /// `withJob`: the turn attached two or more catalogs.
        std::function<void(bool withJob)> workflowAbandoned;
        std::function<void()> actionFailed;
    };

    static const QString secondDraftText;
    static const QString secondReleaseDraftText;
    static const QString reconnectText;
    static const QString declinedDetail;

    SlackPostFlow(ReviewFlows &cards, Ports ports, QObject *parent = nullptr);

    /// The flow of the view model, made on first use with its ledger, alerts and request id.
    [[nodiscard]] static SlackPostFlow &of(SpotlightViewModel &viewModel);
    void setPorts(Ports ports) { m_ports = std::move(ports); }
    [[nodiscard]] const Ports &ports() const { return m_ports; }

    /// The model's review: the identity read when unknown, the turn check, one draft at a time,
    /// the ledger record, the card; resolves with the user's decision.
    QCoro::Task<SlackPostOutcome> requestReview(
        SlackMessageDraft draft, std::optional<QUuid> requestID, std::stop_token stop = {});
    /// The release screen's hand-off: nobody waits. Reads the identity at most once per hand-off.
    void openDraft(SlackMessageDraft draft);

    /// Post, Reply and Try Again with the draft as the card holds it.
    void approve(SlackMessageDraft draft);
    /// Don't Post, close and Escape (not while posting).
    void cancel();
    /// The card's edit reaches the ledger record.
    void edit(const SlackMessageDraft &draft);

    /// "Reply in #x" for a reply, else "Message to #x".
    [[nodiscard]] static QString recordTitle(const SlackMessageDraft &draft);
    /// The text on one line, at most 90 characters and "…".
    [[nodiscard]] static QString textSummary(const QString &text);
    [[nodiscard]] static bool isReply(const SlackMessageDraft &draft);

    /// Whether a post's check or send is under way.
    [[nodiscard]] bool isBusy() const { return m_checking || isPosting(); }

Q_SIGNALS:
    /// A post ended with Slack's receipt (the chat shows the link).
    void posted(const QString &channel, const QString &permalink);

private:
    [[nodiscard]] bool isPosting() const;
    void openRecord(const SlackMessageDraft &draft, const QString &title);
    void recordDraft(const SlackMessageDraft &draft);
    QCoro::Task<void> approveChecked(SlackMessageDraft draft);
    QCoro::Task<void> postApproved(SlackMessageDraft draft, std::optional<QUuid> ledgerID);
    QCoro::Task<SlackClient::Identity> readIdentity();
    void openRelease(SlackMessageDraft draft, bool identityRead);

    ReviewFlows &m_cards;
    Ports m_ports;
    bool m_checking = false;
    TaskHandle m_checkTask;
    TaskHandle m_postTask;
    TaskHandle m_identityTask;
};
