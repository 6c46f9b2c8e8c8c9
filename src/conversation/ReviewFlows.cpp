/*
 * Runs review and confirmation cards, each kind in a slot of its own, and links a card to the tool
 * call waiting on it. A request puts a state in its slot and suspends until the slot is resolved.
 * The confirm methods run the matching function of m_writes as a task; the dismiss methods give
 * the negative answer. Closing a card (set) and answering its call (resolve) are separate steps,
 * and an ending needs both, except for a stop during a Slack or Linear write, which only answers.
 * A failed write leaves the call waiting for another try.
 */
#include "conversation/ReviewFlows.h"

#include "knowledge/memory/MemoryLifecycleLogic.h"

#include "base/EventBus.h"
#include "base/async/Cancellation.h"

#include <QtCore/QPointer>

#include <stdexcept>

using namespace Qt::StringLiterals;

// The second argument of each slot is the flow's negative answer, the same value its dismissal
// resolves with: false for a memory change, discarded for a note, cancelled for the others.
ReviewFlows::ReviewFlows(QObject *parent)
    : QObject(parent)
    , m_slackPost([this] { Q_EMIT slackPostFlowChanged(); }, SlackPostOutcome::cancelled())
    , m_linear([this] { Q_EMIT linearFlowChanged(); }, LinearWriteOutcome::cancelled())
    , m_calendarDelete([this] { Q_EMIT calendarDeleteFlowChanged(); }, CalendarDeleteOutcome::cancelled())
    , m_folderDelete([this] { Q_EMIT folderDeleteFlowChanged(); }, FolderDeleteOutcome::cancelled())
    , m_vaultCreate([this] { Q_EMIT vaultCreateFlowChanged(); }, VaultCreateOutcome::cancelled())
    , m_memoryChange([this] { Q_EMIT memoryChangeFlowChanged(); }, false)
    , m_note([this] { Q_EMIT noteFlowChanged(); }, NoteReviewOutcome::discarded())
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
    // The card closes before the answer goes out, so a caller that resumes on the answer does not
    // find the old card still in the slot.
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
    declineUnlessRunning(m_vaultCreate, &vaultCreateTask);
}

void ReviewFlows::dismissCalendarDelete()
{
    declineUnlessRunning(m_calendarDelete, &calendarDeleteTask);
}

// The Slack and Linear calls are answered even during a write, while the three confirmations keep
// both card and call until a running write ends. The note review is not touched here;
// closeNoteReview ends that one.
void ReviewFlows::releaseForStop()
{
    releaseReview(m_slackPost, slackLedgerID);
    releaseReview(m_linear, linearLedgerID);
    dismissFolderDelete();
    dismissVaultCreate();
    dismissCalendarDelete();
    // Closes even while a change is being applied, unlike dismissMemoryChange. The task goes on,
    // but at its end it finds no card or a newer request and answers nobody. Until then
    // m_memoryApplying keeps a new memory card from being confirmed or dismissed.
    m_memoryChange.set(std::nullopt);
    m_memoryChange.resolve(false);
}

// Has no check for a running write, so it closes the card at any stage, saving included.
void ReviewFlows::closeNoteReview()
{
    noteFlowTask = TaskHandle();
    pendingNoteRequest.clear();
    m_note.set(std::nullopt);
    m_note.resolve(NoteReviewOutcome::discarded());
}

// Becomes the failure sentence on a card whose write function is not set; runConfirmed throws it.
const QString ReviewFlows::unavailableWriteText = u"This action is not available in this build."_s;

namespace {

const QString secondSlackDraftText = u"Finish the current Slack draft before opening another."_s;
const QString secondLinearDraftText = u"Finish the current Linear draft before opening another."_s;

} // namespace

// A QCoro task starts at once, so the card is up when the caller gets the task. The slot is held
// by reference across the suspension and must outlive the wait, as a member does; the state is
// taken by value.
template <typename State, typename Outcome>
QCoro::Task<Outcome> ReviewFlows::ask(ReviewFlowSlot<State, Outcome> &slot, State state)
{
    // The progress label goes before the card shows.
    if (m_cardShown)
        m_cardShown();
    slot.set(std::move(state));
    auto waiting = slot.wait();
    co_return co_await waiting;
}

// Does not look for an open card, unlike the Slack and Linear reviews: a new request replaces the
// event shown.
QCoro::Task<CalendarDeleteOutcome> ReviewFlows::requestCalendarDeleteConfirmation(GoogleToolLogic::CalendarEvent event)
{
    return ask(m_calendarDelete, CalendarDeleteFlowState::approval(std::move(event)));
}

QCoro::Task<FolderDeleteOutcome> ReviewFlows::requestFolderDeleteConfirmation(ObsidianWriter::FolderRemoval removal)
{
    return ask(m_folderDelete, FolderDeleteFlowState::approval(std::move(removal)));
}

QCoro::Task<VaultCreateOutcome> ReviewFlows::requestVaultCreateConfirmation(VaultScaffold::Plan plan)
{
    return ask(m_vaultCreate, VaultCreateFlowState::approval(std::move(plan)));
}

QCoro::Task<bool> ReviewFlows::requestMemoryChangeConfirmation(MemoryLifecycleLogic::Change change)
{
    // Numbers the requests so that equal changes can be told apart. If request 1 is being applied
    // when the same change is asked again as request 2, the task holding 1 sees 2 and leaves the
    // new card open.
    ++m_memoryRequest;
    return ask(m_memoryChange, std::move(change));
}

QCoro::Task<NoteReviewOutcome> ReviewFlows::requestNoteReview(NoteDraft draft)
{
    return ask(m_note, NoteFlowState::review(std::move(draft)));
}

// One draft at a time: while a card is open at any stage, a failed one included, a second request
// is answered at once and the open draft stays. requestLinearReview keeps the same rule.
QCoro::Task<SlackPostOutcome> ReviewFlows::requestSlackReview(SlackMessageDraft draft)
{
    if (m_slackPost.state())
        co_return SlackPostOutcome::failed(secondSlackDraftText);
    auto asking = ask(m_slackPost, SlackPostFlowState::approval(std::move(draft)));
    co_return co_await asking;
}

QCoro::Task<LinearWriteOutcome> ReviewFlows::requestLinearReview(LinearWriteDraft draft)
{
    if (m_linear.state())
        co_return LinearWriteOutcome::failed(secondLinearDraftText);
    auto asking = ask(m_linear, LinearFlowState::approval(std::move(draft)));
    co_return co_await asking;
}

template <typename Subject, typename Outcome, typename Write, typename Done>
void ReviewFlows::runConfirmed(ReviewFlowSlot<StagedFlow<Subject>, Outcome> &slot, TaskHandle &task, Write write, Done done)
{
    using State = StagedFlow<Subject>;
    const std::optional<State> &shown = slot.state();
    // Only from "confirm" or "failed": a second click while the write runs starts nothing.
    if (!shown || shown->stage == State::Stage::running)
        return;
    // A copy, because `shown` refers to the slot's own state, which the next line replaces.
    const Subject subject = shown->subject;
    // Set before the task starts, since the task recognises its card by this exact running state.
    slot.set(State::running(subject));
    QPointer<ReviewFlows> self(this);
    // A plain pointer into this object, so it may be used only after `self` has been found alive;
    // stillShown tests that first.
    ReviewFlowSlot<State, Outcome> *card = &slot;
    task = TaskHandle::start([self, card, subject, write, done](std::stop_token stop) -> QCoro::Task<void> {
        // Acts only while this card still shows this write (a later request may have replaced it).
        const auto stillShown = [&] { return self && !stop.stop_requested() && card->state() == State::running(subject); };
        QString failure;
        std::optional<Outcome> outcome;
        try {
            // Thrown inside the try so that a missing write takes the path of a failed one and the
            // card shows the sentence.
            if (!write)
                throw std::runtime_error(unavailableWriteText.toStdString());
            auto writing = write(subject);
            outcome = co_await writing;
        } catch (const CancelledError &) {
            // Handled apart from other errors, so a cancelled write is not shown as a failure.
            co_return;
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what());
        }
        // Guards failures as well as successes: a late error must not bring back a closed card or
        // overwrite one that shows another subject.
        if (!stillShown())
            co_return;
        if (!outcome) {
            // The call keeps waiting: the card offers its two buttons again.
            card->set(State::failed(failure, subject));
            co_return;
        }
        // Reached only after a successful write whose card is still up, and run before the card
        // closes and the call resumes.
        done();
        card->set(std::nullopt);
        card->resolve(std::move(*outcome));
    });
}

void ReviewFlows::confirmCalendarDelete()
{
    auto deleteEvent = m_writes.deleteCalendarEvent;
    std::function<QCoro::Task<CalendarDeleteOutcome>(GoogleToolLogic::CalendarEvent)> write;
    // With no delete function `write` stays empty, which runConfirmed turns into the "not
    // available" failure. Wrapping it unconditionally would hide that the function is missing.
    if (deleteEvent)
        write = [deleteEvent](GoogleToolLogic::CalendarEvent event) -> QCoro::Task<CalendarDeleteOutcome> {
            // Not moved, because the event is needed again for the outcome below.
            auto deleting = deleteEvent(event);
            co_await deleting;
            co_return CalendarDeleteOutcome::deleted(std::move(event));
        };
    runConfirmed(m_calendarDelete, calendarDeleteTask, write,
        [] { EventBus::shared().post(EventNames::calendarDidChange); });
}

void ReviewFlows::confirmFolderDelete()
{
    auto removeFolder = m_writes.removeFolder;
    std::function<QCoro::Task<FolderDeleteOutcome>(ObsidianWriter::FolderRemoval)> write;
    if (removeFolder)
        write = [removeFolder](ObsidianWriter::FolderRemoval removal) -> QCoro::Task<FolderDeleteOutcome> {
            // The outcome carries the removal that the service returns, not the one the user
            // confirmed, so this one can be moved away.
            auto removing = removeFolder(std::move(removal));
            ObsidianWriter::FolderRemoval done = co_await removing;
            co_return FolderDeleteOutcome::deleted(std::move(done));
        };
    runConfirmed(m_folderDelete, folderDeleteTask, write, [] {});
}

void ReviewFlows::confirmVaultCreate()
{
    auto createVault = m_writes.createVault;
    // Read at the click, so a later change of the member does not affect a write already started;
    // a retry reads it again.
    const bool addsWorkspace = pendingVaultCreateAddsWorkspace;
    std::function<QCoro::Task<VaultCreateOutcome>(VaultScaffold::Plan)> write;
    if (createVault)
        write = [createVault, addsWorkspace](VaultScaffold::Plan plan) -> QCoro::Task<VaultCreateOutcome> {
            auto creating = createVault(plan, addsWorkspace);
            std::optional<QString> workspace = co_await creating;
            co_return VaultCreateOutcome::createdWith(std::move(plan), std::move(workspace));
        };
    runConfirmed(m_vaultCreate, vaultCreateTask, write, [] {});
}

// Does not go through runConfirmed because this slot holds the bare change, with no stage for
// running or failed. m_memoryApplying stands in for the running stage.
void ReviewFlows::confirmMemoryChange()
{
    // Applied once: a second click while it is applied does nothing.
    if (!m_memoryChange.state() || m_memoryApplying)
        return;
    const MemoryLifecycleLogic::Change change = *m_memoryChange.state();
    m_memoryApplying = true;
    QPointer<ReviewFlows> self(this);
    auto apply = m_writes.applyMemoryChange;
    const quint64 request = m_memoryRequest;
    memoryChangeTask = TaskHandle::start([self, change, apply, request](std::stop_token) -> QCoro::Task<void> {
        // Stays false when there is no apply function or it throws; both cases keep the card and
        // show no error text.
        bool applied = false;
        try {
            if (apply) {
                auto applying = apply(change);
                co_await applying;
                applied = true;
            }
        } catch (const std::exception &) {
            applied = false;
        }
        if (!self)
            co_return;
        // Cleared before the checks below, whatever the result; otherwise a failed or replaced
        // request would block every later memory card.
        self->m_memoryApplying = false;
        // A change that was not applied keeps its card, so the user can try again or decline. Only
        // the request the task was started for is answered: a card that meanwhile shows another
        // change (even an equal one asked again) or none stays as it is.
        if (!applied || self->m_memoryRequest != request || self->m_memoryChange.state() != change)
            co_return;
        self->m_memoryChange.set(std::nullopt);
        self->m_memoryChange.resolve(true);
    });
}

// Gives an empty map when no card is open. A text the change does not have gets no key, while a
// present but empty text is still inserted.
QVariantMap ReviewFlows::memoryChangeCard() const
{
    const std::optional<MemoryLifecycleLogic::Change> &change = m_memoryChange.state();
    if (!change)
        return {};
    QVariantMap card { { u"kind"_s, MemoryLifecycleLogic::changeKindName(change->kind) } };
    if (change->oldText)
        card.insert(u"oldText"_s, *change->oldText);
    if (change->newText)
        card.insert(u"newText"_s, *change->newText);
    return card;
}

void ReviewFlows::dismissMemoryChange()
{
    // A change being applied can no longer be declined; answering false here could contradict a
    // change that then goes through.
    if (m_memoryApplying)
        return;
    m_memoryChange.set(std::nullopt);
    m_memoryChange.resolve(false);
}
