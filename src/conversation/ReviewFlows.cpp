#include "conversation/ReviewFlows.h"

ReviewFlows::ReviewFlows(QObject *parent)
    : QObject(parent)
    , m_slackPost([this] { Q_EMIT slackPostFlowChanged(); })
    , m_linear([this] { Q_EMIT linearFlowChanged(); })
    , m_calendarDelete([this] { Q_EMIT calendarDeleteFlowChanged(); })
    , m_folderDelete([this] { Q_EMIT folderDeleteFlowChanged(); })
    , m_vaultCreate([this] { Q_EMIT vaultCreateFlowChanged(); })
    , m_memoryChange([this] { Q_EMIT memoryChangeFlowChanged(); })
    , m_note([this] { Q_EMIT noteFlowChanged(); })
{
}

ReviewFlows::~ReviewFlows() = default;

namespace {

template <typename State> bool isRunning(const std::optional<State> &state)
{
    return state && state->stage == State::Stage::running;
}

/// Declines a confirmation: closes the card, lets its work go (when it has any) and answers
/// "cancelled". A write under way cannot be recalled: the card then stays until it ends.
template <typename State, typename Outcome>
void declineUnlessRunning(ReviewFlowSlot<State, Outcome> &slot, TaskHandle *work)
{
    if (isRunning(slot.state()))
        return;
    if (work)
        *work = TaskHandle();
    slot.set(std::nullopt);
    slot.resolve(Outcome::cancelled());
}

/// A stop on a draft review: the card closes with its ledger record unless its write runs; the
/// waiting call is answered "cancelled" either way, so the result a running write later reports
/// reaches nobody.
template <typename State, typename Outcome>
void releaseReview(ReviewFlowSlot<State, Outcome> &slot, std::optional<QUuid> &ledgerID)
{
    if (!isRunning(slot.state())) {
        slot.set(std::nullopt);
        ledgerID.reset();
    }
    slot.resolve(Outcome::cancelled());
}

} // namespace

void ReviewFlows::dismissFolderDelete()
{
    declineUnlessRunning(m_folderDelete, &folderDeleteTask);
}

void ReviewFlows::dismissVaultCreate()
{
    declineUnlessRunning(m_vaultCreate, nullptr);
}

void ReviewFlows::dismissCalendarDelete()
{
    declineUnlessRunning(m_calendarDelete, &calendarDeleteTask);
}

void ReviewFlows::releaseForStop()
{
    releaseReview(m_slackPost, slackLedgerID);
    releaseReview(m_linear, linearLedgerID);
    dismissFolderDelete();
    dismissVaultCreate();
    dismissCalendarDelete();
    m_memoryChange.set(std::nullopt);
    m_memoryChange.resolve(false);
}

void ReviewFlows::closeNoteReview()
{
    noteFlowTask = TaskHandle();
    pendingNoteRequest.clear();
    m_note.set(std::nullopt);
    m_note.resolve(NoteReviewOutcome::discarded());
}
