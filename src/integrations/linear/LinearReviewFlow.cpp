/*
 * Takes a drafted Linear write from request to user decision to result, keeping the review card
 * and the action ledger in step. request records the draft, shows the card and waits; approve
 * checks that the draft may be sent and then starts the write, and either a successful write or
 * cancel resolves the waiting call. A failed write leaves the card up for another attempt. The
 * card slot and its ledger id are shared by all these steps, so they are read again after each
 * suspension that could have changed them.
 */
#include "integrations/linear/LinearReviewFlow.h"

#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/DraftAccounts.h"
#include "base/async/Cancellation.h"
#include "conversation/ReviewDraftCoding.h"
#include "integrations/linear/LinearClient.h"
#include "integrations/linear/LinearDrafts.h"
#include "integrations/linear/LinearToolLogic.h"
#include "integrations/linear/LinearWorkspace.h"

#include <QtCore/QPointer>

using namespace Qt::StringLiterals;
using Kind = LinearWriteDraft::Kind;
using Stage = LinearFlowState::Stage;

const QString LinearReviewFlow::secondDraftText = u"Finish the current Linear draft before opening another."_s;
const QString LinearReviewFlow::declinedText
    = u"The user declined this. Nothing was filed in Linear. Don't retry it — acknowledge and move on."_s;
const QString LinearReviewFlow::cancelledDetail = u"You chose not to file this."_s;

LinearReviewFlow::LinearReviewFlow(ReviewFlows &cards, QObject *parent)
    : QObject(parent)
    , m_cards(cards)
{
}

// Gives each ReviewFlows one flow: a direct child is reused, otherwise a new one is created with
// the cards as its parent and owner.
LinearReviewFlow &LinearReviewFlow::of(ReviewFlows &cards)
{
    if (auto *existing = cards.findChild<LinearReviewFlow *>(QString(), Qt::FindDirectChildrenOnly))
        return *existing;
    return *new LinearReviewFlow(cards, &cards);
}

ActionLedger &LinearReviewFlow::ledger() const
{
    return m_ports.ledger ? *m_ports.ledger : ActionLedger::shared();
}

LinearWorkspace &LinearReviewFlow::workspace() const
{
    return m_ports.workspace ? *m_ports.workspace : LinearWorkspace::shared();
}

QCoro::Task<LinearWriteOutcome> LinearReviewFlow::request(
    LinearWriteDraft draft, std::optional<QUuid> requestID, std::function<std::optional<QUuid>()> currentRequest)
{
    // The flow can be destroyed while a coroutine is suspended, so this guarded pointer is tested
    // before members are touched again.
    QPointer<LinearReviewFlow> self(this);
    // An unknown identity is read before anything is recorded, so a failed or cancelled read
    // leaves no ledger entry and no card.
    if (!workspace().userID()) {
        try {
            auto reading = m_ports.viewer ? m_ports.viewer() : LinearClient::viewer();
            const LinearClient::Identity identity = co_await reading;
            if (!self)
                co_return LinearWriteOutcome::cancelled();
            workspace().update(identity);
        } catch (const CancelledError &) {
            co_return LinearWriteOutcome::cancelled();
        } catch (const std::exception &error) {
            co_return LinearWriteOutcome::failed(QString::fromUtf8(error.what()));
        }
    }
    // The caller may have moved on to another request during the read; a draft from the earlier
    // one must not appear then.
    if (!self || (currentRequest && currentRequest() != requestID))
        co_return LinearWriteOutcome::cancelled();
    auto &slot = m_cards.linear();
    // Checked after the suspension because another draft could have taken the card meanwhile. No
    // co_await lies between here and requestLinearReview.
    if (slot.state())
        co_return LinearWriteOutcome::failed(secondDraftText);
    ActionRecord record = ActionRecord::make(ActionRecord::Service::linear, LinearDrafts::ledgerTitle(draft),
        LinearDrafts::ledgerDetail(draft), ActionRecord::State::awaiting, ledger().now());
    record.source = draft.sourceURL;
    // Copied now because the record is moved into the ledger next. The entry is added before
    // recordDraft, which refers to it by this id.
    const QUuid id = record.id;
    ledger().add(std::move(record));
    m_cards.linearLedgerID = id;
    ledger().recordDraft(id, ReviewDraftCoding::encode(draft), DraftAccounts::fingerprint(ActionRecord::Service::linear),
        requestID);
    // The cards' request step clears the progress label, shows the card and waits.
    auto asking = m_cards.requestLinearReview(std::move(draft));
    // Stays suspended until perform or cancel resolves the slot; a failed attempt does not end the
    // wait.
    co_return co_await asking;
}

void LinearReviewFlow::approveShown()
{
    if (const auto &shown = m_cards.linear().state())
        approve(shown->subject);
}

void LinearReviewFlow::approve(const LinearWriteDraft &draft)
{
    const auto &shown = m_cards.linear().state();
    // The stage blocks approval during a write and m_checking blocks it during the check before,
    // so a double click starts one write. A card in the failed stage passes, which is how a retry
    // begins.
    if (!shown || shown->stage == Stage::running || m_checking)
        return;
    m_checking = true;
    QPointer<LinearReviewFlow> self(this);
    // The lambda is no coroutine: it returns approveChecked's task, whose frame holds its own copy
    // of the draft. If the flow is gone, an empty coroutine provides a task that simply finishes.
    m_check = TaskHandle::start([self, draft](std::stop_token) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->approveChecked(draft);
    });
}

QCoro::Task<void> LinearReviewFlow::approveChecked(LinearWriteDraft draft)
{
    QPointer<LinearReviewFlow> self(this);
    // Remembered so that the card can be recognised after the check.
    const std::optional<QUuid> ledgerID = m_cards.linearLedgerID;
    bool allowed = false;
    try {
        auto checking = DraftAccounts::canSendDraft(ledger(), ledgerID, ActionRecord::Service::linear,
            m_ports.alerts ? *m_ports.alerts : noDraftSendAlerts());
        allowed = co_await checking;
    } catch (...) {
        // A check that throws counts as a refusal, so nothing is sent on an unknown answer.
        allowed = false;
    }
    if (!self)
        co_return;
    // Cleared before the early return below, so a refused draft can be approved again.
    m_checking = false;
    const auto &shown = m_cards.linear().state();
    // If the user cancels during the check, the state is empty here and the write never starts. A
    // different ledger id means the card now shows another draft.
    if (!allowed || !shown || shown->stage == Stage::running || m_cards.linearLedgerID != ledgerID)
        co_return;
    // Every attempt at one create or comment carries the same id.
    if (draft.kind != Kind::update && !draft.writeID)
        draft.writeID = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    if (ledgerID) {
        // Recorded after the write id is set and before sending, so the stored draft carries the
        // id that the attempt uses.
        ledger().recordDraft(*ledgerID, ReviewDraftCoding::encode(draft),
            DraftAccounts::fingerprint(ActionRecord::Service::linear), std::nullopt);
        const QDateTime stamp = ledger().now();
        ledger().update(*ledgerID, [&](ActionRecord &record) {
            record.state = ActionRecord::State::submitting;
            record.updatedAt = stamp;
        });
    }
    // Set before the write task starts: from here approve and cancel both turn back.
    m_cards.linear().set(LinearFlowState::running(draft));
    m_write = TaskHandle::start([self, draft, ledgerID](std::stop_token stop) -> QCoro::Task<void> {
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->perform(draft, ledgerID, stop);
    });
}

QCoro::Task<LinearClient::WriteResult> LinearReviewFlow::writeDraft(LinearWriteDraft draft, std::stop_token stop)
{
    using LinearClient::LinearError;
    switch (draft.kind) {
    case Kind::createIssue: {
        if (!draft.teamID)
            throw LinearError::writeRejected(u"new issue"_s);
        // The exception is held because C++ does not allow co_await inside a handler, and the
        // lookup below has to suspend.
        std::exception_ptr failure;
        try {
            co_return co_await LinearClient::createIssue(LinearDrafts::issueCreateInput(draft), stop);
        } catch (const CancelledError &) {
            throw;
        } catch (...) {
            failure = std::current_exception();
        }
        // A create can fail on this side after Linear has filed the issue, for example when the
        // reply is lost. Looking for the write id turns that case into a success and spares the
        // user a duplicate. Without an id, or once a stop is requested, there is no lookup.
        if (draft.writeID && !stop.stop_requested()) {
            std::optional<LinearClient::WriteResult> landed;
            try {
                landed = co_await LinearClient::landedIssue(*draft.writeID, draft.title, stop);
            } catch (const CancelledError &) {
                throw;
            } catch (...) {
            }
            if (landed)
                co_return std::move(*landed);
        }
        // The user sees why the create failed; an error from the lookup itself is dropped.
        std::rethrow_exception(failure);
    }
    case Kind::comment:
        if (!draft.issueID)
            throw LinearError::writeRejected(u"comment"_s);
        co_return co_await LinearClient::createComment(*draft.issueID, draft.body, draft.writeID, stop);
    case Kind::update: {
        const QJsonObject input = LinearDrafts::issueUpdateInput(draft);
        // An update with no changed fields is rejected here and never sent.
        if (!draft.issueID || input.isEmpty())
            throw LinearError::writeRejected(u"update"_s);
        co_return co_await LinearClient::updateIssue(*draft.issueID, input, stop);
    }
    }
    // Reached only when the kind matches none of the cases, since each case returns or throws.
    throw LinearError::writeRejected(u"update"_s);
}

QString LinearReviewFlow::receipt(const LinearWriteDraft &draft, const LinearClient::WriteResult &result)
{
    switch (draft.kind) {
    case Kind::createIssue:
        // Only a new issue's receipt is given the project's display name.
        return LinearToolLogic::receiptText(result, u"Created"_s, draft.projectDisplayName);
    case Kind::comment:
        return LinearToolLogic::receiptText(result, u"Commented on"_s, std::nullopt);
    case Kind::update:
        return LinearToolLogic::receiptText(result, u"Updated"_s, std::nullopt);
    }
    return {};
}

QCoro::Task<void> LinearReviewFlow::perform(LinearWriteDraft draft, std::optional<QUuid> ledgerID, std::stop_token stop)
{
    QPointer<LinearReviewFlow> self(this);
    std::optional<LinearClient::WriteResult> result;
    QString failure;
    std::exception_ptr error;
    try {
        auto writing = m_ports.write ? m_ports.write(draft, stop) : writeDraft(draft, stop);
        result = co_await writing;
    } catch (const CancelledError &) {
        co_return;
    } catch (const std::exception &thrown) {
        failure = QString::fromUtf8(thrown.what());
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (!result) {
        if (ledgerID) {
            try {
                // Rethrowing hands markFailed the original exception object, so its concrete type
                // is still available.
                std::rethrow_exception(error);
            } catch (const std::exception &thrown) {
                ledger().markFailed(*ledgerID, thrown, ActionRecord::Service::linear);
            }
        }
        if (m_ports.actionFailed)
            m_ports.actionFailed();
        // The card keeps the approved draft (its write id too), and the call keeps waiting.
        m_cards.linear().set(LinearFlowState::failed(failure, draft));
        co_return;
    }
    // The card is emptied and its ledger id dropped before the call is resolved at the end,
    // because the resumed caller may open another draft at once and needs a free slot.
    m_cards.linear().set(std::nullopt);
    if (ledgerID) {
        const QDateTime stamp = ledger().now();
        ledger().update(*ledgerID, [&](ActionRecord &record) {
            record.state = ActionRecord::State::completed;
            record.recovery.reset();
            // A result without an address leaves the record's existing link alone.
            if (result->url)
                record.link = *result->url;
            record.updatedAt = stamp;
        });
    }
    m_cards.linearLedgerID.reset();
    const std::optional<int> catalogs = m_ports.attachedCatalogs ? m_ports.attachedCatalogs() : std::nullopt;
    // Reported only when several catalogs are attached: 2 triggers the call, 1 or an unknown count
    // does not.
    if (catalogs && *catalogs > 1 && m_ports.workflowCompleted)
        m_ports.workflowCompleted(*catalogs, false);
    m_cards.linear().resolve(LinearWriteOutcome::written(receipt(draft, *result)));
}

void LinearReviewFlow::cancel()
{
    auto &slot = m_cards.linear();
    // A running write may already have reached Linear, so it can no longer be declined.
    if (slot.state() && slot.state()->stage == Stage::running)
        return;
    slot.set(std::nullopt);
    // The exchange takes the id and clears it in one step, so an approval check still under way
    // finds no matching card.
    if (const auto ledgerID = std::exchange(m_cards.linearLedgerID, std::nullopt)) {
        const QDateTime stamp = ledger().now();
        ledger().update(*ledgerID, [&](ActionRecord &record) {
            record.state = ActionRecord::State::cancelled;
            record.recovery.reset();
            record.detail = cancelledDetail;
            record.updatedAt = stamp;
        });
    }
    if (m_ports.workflowAbandoned) {
        // Unlike completion, abandonment is reported for any count, with the flag telling whether
        // more than one catalog was attached: 2 gives true, 1 or unknown gives false.
        const std::optional<int> catalogs = m_ports.attachedCatalogs ? m_ports.attachedCatalogs() : std::nullopt;
        m_ports.workflowAbandoned(catalogs && *catalogs > 1);
    }
    // Last, so the waiting request resumes with the card empty and the ledger entry already
    // closed.
    slot.resolve(LinearWriteOutcome::cancelled());
}
