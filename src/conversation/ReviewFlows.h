// The review and confirmation cards of the panel besides the e-mail review: one optional state
// per kind of flow, the tool call each card keeps waiting, and what a stop or a reset does to them.
#pragma once

#include "conversation/ReviewFlowStates.h"

#include "base/async/OneShot.h"
#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>
#include <QtCore/QVariantMap>

#include <QCoroTask>

#include <functional>
#include <optional>
#include <utility>

/// @brief One card's state and the call waiting on it.
///
/// The state is none while the card is closed; a change to an unequal state is published through
/// the callback. At most one call waits: it is resumed once, with the card's decision or with the
/// cancellation of a stop, and forgotten before it is resumed.
template <typename State, typename Outcome> class ReviewFlowSlot {
public:
    /// `declined` is what a waiting call gets when a later request of the kind replaces it.
    ReviewFlowSlot(std::function<void()> changed, Outcome declined)
        : m_changed(std::move(changed))
        , m_declined(std::move(declined))
    {
    }

    [[nodiscard]] const std::optional<State> &state() const { return m_state; }
    /// Publishes `state` (none closes the card); an equal state publishes nothing.
    void set(std::optional<State> state)
    {
        if (state == m_state)
            return;
        m_state = std::move(state);
        m_changed();
    }
    /// Suspends until the card's decision. A call still waiting from before (a card of an earlier
    /// turn) first gets the declined answer, so it neither hangs nor throws.
    [[nodiscard]] QCoro::Task<Outcome> wait()
    {
        resolve(m_declined);
        OneShot<Outcome> waiter;
        m_pending = waiter;
        return waiter.wait();
    }
    [[nodiscard]] bool isWaiting() const { return m_pending.has_value(); }
    /// Resumes the waiting call with `outcome`; nothing when none waits.
    void resolve(Outcome outcome)
    {
        if (auto continuation = std::exchange(m_pending, std::nullopt))
            continuation->resume(std::move(outcome));
    }

private:
    std::function<void()> m_changed;
    Outcome m_declined;
    std::optional<State> m_state;
    std::optional<OneShot<Outcome>> m_pending;
};

/// @brief The panel's cards other than the e-mail review, and their bookkeeping. One per view
/// model, main thread. The flows of the services open, advance and close the cards; the view model
/// applies the stop and reset rules.
class ReviewFlows : public QObject {
    Q_OBJECT
    /// The memory change the card shows: "kind" ("remember", "update", "forget"), "oldText" and
    /// "newText" when present; empty while no card is up.
    Q_PROPERTY(QVariantMap memoryChangeCard READ memoryChangeCard NOTIFY memoryChangeFlowChanged)

public:
    /// The proposals a model response may still make (cleared when a turn starts).
    struct TurnGuards {
        bool proposedNote = false;
        int folderDeletes = 0;
        bool vaultCreated = false;
        int calendarDeletes = 0;
        int memoryChanges = 0;
        friend bool operator==(const TurnGuards &, const TurnGuards &) = default;
    };

    explicit ReviewFlows(QObject *parent = nullptr);
    ~ReviewFlows() override;

    [[nodiscard]] ReviewFlowSlot<SlackPostFlowState, SlackPostOutcome> &slackPost() { return m_slackPost; }
    [[nodiscard]] ReviewFlowSlot<LinearFlowState, LinearWriteOutcome> &linear() { return m_linear; }
    [[nodiscard]] ReviewFlowSlot<CalendarDeleteFlowState, CalendarDeleteOutcome> &calendarDelete()
    {
        return m_calendarDelete;
    }
    [[nodiscard]] ReviewFlowSlot<FolderDeleteFlowState, FolderDeleteOutcome> &folderDelete() { return m_folderDelete; }
    [[nodiscard]] ReviewFlowSlot<VaultCreateFlowState, VaultCreateOutcome> &vaultCreate() { return m_vaultCreate; }
    /// The answer is true when the user confirmed the change.
    [[nodiscard]] ReviewFlowSlot<MemoryLifecycleLogic::Change, bool> &memoryChange() { return m_memoryChange; }
    [[nodiscard]] ReviewFlowSlot<NoteFlowState, NoteReviewOutcome> &note() { return m_note; }

    /// The writes the confirmations run once approved. Each throws its client's error (an
    /// OutwardWriteError or any other exception) when it fails; unset, the card fails with
    /// `unavailableWriteText`.
    struct Writes {
        std::function<QCoro::Task<void>(GoogleToolLogic::CalendarEvent)> deleteCalendarEvent;
        /// Gives the removal actually carried out.
        std::function<QCoro::Task<ObsidianWriter::FolderRemoval>(ObsidianWriter::FolderRemoval)> removeFolder;
        /// Gives the name of the workspace added for the vault, if any.
        std::function<QCoro::Task<std::optional<QString>>(VaultScaffold::Plan, bool addsWorkspace)> createVault;
        std::function<QCoro::Task<void>(MemoryLifecycleLogic::Change)> applyMemoryChange;
    };
    static const QString unavailableWriteText;
    void setWrites(Writes writes) { m_writes = std::move(writes); }
    [[nodiscard]] const Writes &writes() const { return m_writes; }
    /// Called by every request step before its card shows (the panel clears its progress label).
    void setCardShownHook(std::function<void()> hook) { m_cardShown = std::move(hook); }
    /// A call waits on one of these cards' decisions.
    [[nodiscard]] bool isWaitingForUser() const
    {
        return m_slackPost.isWaiting() || m_linear.isWaiting() || m_calendarDelete.isWaiting()
            || m_folderDelete.isWaiting() || m_vaultCreate.isWaiting() || m_memoryChange.isWaiting()
            || m_note.isWaiting();
    }

    /// The request steps: clear the progress label, show the card and wait for the user. A
    /// request while one of its kind still waits answers the earlier call as declined first.
    [[nodiscard]] QCoro::Task<CalendarDeleteOutcome> requestCalendarDeleteConfirmation(
        GoogleToolLogic::CalendarEvent event);
    [[nodiscard]] QCoro::Task<FolderDeleteOutcome> requestFolderDeleteConfirmation(
        ObsidianWriter::FolderRemoval removal);
    [[nodiscard]] QCoro::Task<VaultCreateOutcome> requestVaultCreateConfirmation(VaultScaffold::Plan plan);
    /// True when the change was applied.
    [[nodiscard]] QCoro::Task<bool> requestMemoryChangeConfirmation(MemoryLifecycleLogic::Change change);
    [[nodiscard]] QCoro::Task<NoteReviewOutcome> requestNoteReview(NoteDraft draft);
    /// The Slack and Linear reviews refuse a second draft while one is shown, touching nothing.
    [[nodiscard]] QCoro::Task<SlackPostOutcome> requestSlackReview(SlackMessageDraft draft);
    [[nodiscard]] QCoro::Task<LinearWriteOutcome> requestLinearReview(LinearWriteDraft draft);

    /// The confirm actions act only from "confirm" or "failed": the write runs once in its own
    /// task; success closes the card and answers the call; failure shows the error and keeps the
    /// call waiting, so confirming again retries. A second click while the write runs does
    /// nothing.
    void confirmCalendarDelete();
    void confirmFolderDelete();
    void confirmVaultCreate();
    /// Applies the shown change once; the card closes and the call gets true when it is applied.
    void confirmMemoryChange();
    /// The memory change's decline: closes the card answering false (not while it is applied).
    void dismissMemoryChange();
    [[nodiscard]] QVariantMap memoryChangeCard() const;

    /// The running work of the folder deletion, the calendar deletion and the note drafting.
    TaskHandle folderDeleteTask;
    TaskHandle calendarDeleteTask;
    TaskHandle vaultCreateTask;
    TaskHandle memoryChangeTask;
    TaskHandle noteFlowTask;
    /// The text the note command was started with.
    QString pendingNoteRequest;
    /// A confirmed new vault also becomes a workspace.
    bool pendingVaultCreateAddsWorkspace = true;
    /// The action-ledger records of the open e-mail, Slack and Linear drafts.
    std::optional<QUuid> emailLedgerID;
    std::optional<QUuid> slackLedgerID;
    std::optional<QUuid> linearLedgerID;
    TurnGuards turnGuards;

    /// The folder deletion's decline: closes the card and answers "cancelled", unless it is deleting.
    void dismissFolderDelete();
    /// The same for the new-vault confirmation, unless it is creating.
    void dismissVaultCreate();
    /// The same for the calendar-event deletion, unless it is deleting.
    void dismissCalendarDelete();

    /// What a stop does: closes the Slack and Linear reviews unless they are posting or submitting
    /// (their waiting calls are answered "cancelled" either way), declines the deletions and the new
    /// vault unless their write runs, and closes the memory change answering false. The note review
    /// stays.
    void releaseForStop();
    /// What the reset adds to the stop: the note drafting ends and its review closes as
    /// "discarded".
    void closeNoteReview();

Q_SIGNALS:
    void slackPostFlowChanged();
    void linearFlowChanged();
    void calendarDeleteFlowChanged();
    void folderDeleteFlowChanged();
    void vaultCreateFlowChanged();
    void memoryChangeFlowChanged();
    void noteFlowChanged();

private:
    template <typename State, typename Outcome>
    QCoro::Task<Outcome> ask(ReviewFlowSlot<State, Outcome> &slot, State state);
    template <typename Subject, typename Outcome, typename Write, typename Done>
    void runConfirmed(ReviewFlowSlot<StagedFlow<Subject>, Outcome> &slot, TaskHandle &task, Write write, Done done);

    Writes m_writes;
    std::function<void()> m_cardShown;
    /// A confirmed memory change is being applied.
    bool m_memoryApplying = false;
    /// Counts the memory change requests, so a confirmation answers only the one it was given.
    quint64 m_memoryRequest = 0;
    ReviewFlowSlot<SlackPostFlowState, SlackPostOutcome> m_slackPost;
    ReviewFlowSlot<LinearFlowState, LinearWriteOutcome> m_linear;
    ReviewFlowSlot<CalendarDeleteFlowState, CalendarDeleteOutcome> m_calendarDelete;
    ReviewFlowSlot<FolderDeleteFlowState, FolderDeleteOutcome> m_folderDelete;
    ReviewFlowSlot<VaultCreateFlowState, VaultCreateOutcome> m_vaultCreate;
    ReviewFlowSlot<MemoryLifecycleLogic::Change, bool> m_memoryChange;
    ReviewFlowSlot<NoteFlowState, NoteReviewOutcome> m_note;
};
