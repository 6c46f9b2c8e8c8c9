// The Linear write review on the panel's card: a drafted issue, comment or update is recorded in
// the action ledger and waits for the user; approving runs the write once (a retry keeps its write
// id), dismissing closes it. The state lives in the review flows' Linear slot.
#pragma once

#include "base/async/TaskHandle.h"
#include "conversation/ReviewFlows.h"
#include "integrations/linear/LinearRecords.h"

#include <QtCore/QObject>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <stop_token>

class ActionLedger;
class DraftSendAlerts;
class LinearWorkspace;

class LinearReviewFlow : public QObject {
    Q_OBJECT

public:
    /// What the flow needs from outside the Linear folder; unset parts do nothing.
    struct Ports {
        /// Where the drafts are recorded; none: ActionLedger::shared().
        ActionLedger *ledger = nullptr;
        /// The questions asked before a draft is sent; none: noDraftSendAlerts().
        DraftSendAlerts *alerts = nullptr;
        /// The connection record; none: LinearWorkspace::shared().
        LinearWorkspace *workspace = nullptr;
        /// How many catalogs the running turn attached; none when no turn.
        std::function<std::optional<int>()> attachedCatalogs;
        std::function<void(int sources, bool corrected)> workflowCompleted;
        /// `capture`: the turn attached more than one catalog.
        std::function<void(bool capture)> workflowAbandoned;
        std::function<void()> actionFailed;
        /// The identity of the connected credential; unset: LinearClient::viewer.
        std::function<QCoro::Task<LinearClient::Identity>()> viewer;
        /// The write of an approved draft, giving its receipt; unset: the Linear client's.
        std::function<QCoro::Task<LinearClient::WriteResult>(LinearWriteDraft, std::stop_token)> write;
    };

    static const QString secondDraftText;
    static const QString declinedText;
    static const QString cancelledDetail;

    LinearReviewFlow(ReviewFlows &cards, QObject *parent = nullptr);

    /// The flow over these cards, made on first use (a child of the cards).
    [[nodiscard]] static LinearReviewFlow &of(ReviewFlows &cards);
    void setPorts(Ports ports) { m_ports = std::move(ports); }

    /// Records the draft and shows it; waits for the outcome. `requestID` is the asking turn's,
    /// read again through `currentRequest` after the identity read.
    QCoro::Task<LinearWriteOutcome> request(LinearWriteDraft draft, std::optional<QUuid> requestID,
        std::function<std::optional<QUuid>()> currentRequest);

    /// The card's submit with the draft as the user left it; ignored while the write runs.
    Q_INVOKABLE void approve(const LinearWriteDraft &draft);
    /// Submits the shown draft as it is.
    Q_INVOKABLE void approveShown();
    /// The card's cancel; ignored while the write runs.
    Q_INVOKABLE void cancel();

    /// Runs the draft's write: create (with a landed check), comment or update.
    static QCoro::Task<LinearClient::WriteResult> writeDraft(LinearWriteDraft draft, std::stop_token stop);
    /// "Created ENG-1 “Fix” in Mobile: <url>", "Commented on …", "Updated …".
    [[nodiscard]] static QString receipt(const LinearWriteDraft &draft, const LinearClient::WriteResult &result);

private:
    QCoro::Task<void> approveChecked(LinearWriteDraft draft);
    QCoro::Task<void> perform(LinearWriteDraft draft, std::optional<QUuid> ledgerID, std::stop_token stop);
    [[nodiscard]] ActionLedger &ledger() const;
    [[nodiscard]] LinearWorkspace &workspace() const;

    ReviewFlows &m_cards;
    Ports m_ports;
    bool m_checking = false;
    TaskHandle m_check;
    TaskHandle m_write;
};
