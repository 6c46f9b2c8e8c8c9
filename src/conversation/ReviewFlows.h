// The review and confirmation cards of the panel besides the e-mail review: one optional state
// per kind of flow, the tool call each card keeps waiting, and what a stop or a reset does to them.
#pragma once

#include "conversation/ReviewFlowStates.h"

#include "base/async/OneShot.h"
#include "base/async/TaskHandle.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUuid>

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
    explicit ReviewFlowSlot(std::function<void()> changed)
        : m_changed(std::move(changed))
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
    /// Suspends until the card's decision. A call still waiting from before is cancelled.
    [[nodiscard]] QCoro::Task<Outcome> wait()
    {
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
    std::optional<State> m_state;
    std::optional<OneShot<Outcome>> m_pending;
};

/// @brief The panel's cards other than the e-mail review, and their bookkeeping. One per view
/// model, main thread. The flows of the services open, advance and close the cards; the view model
/// applies the stop and reset rules.
class ReviewFlows : public QObject {
    Q_OBJECT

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

    /// The running work of the folder deletion, the calendar deletion and the note drafting.
    TaskHandle folderDeleteTask;
    TaskHandle calendarDeleteTask;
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
    ReviewFlowSlot<SlackPostFlowState, SlackPostOutcome> m_slackPost;
    ReviewFlowSlot<LinearFlowState, LinearWriteOutcome> m_linear;
    ReviewFlowSlot<CalendarDeleteFlowState, CalendarDeleteOutcome> m_calendarDelete;
    ReviewFlowSlot<FolderDeleteFlowState, FolderDeleteOutcome> m_folderDelete;
    ReviewFlowSlot<VaultCreateFlowState, VaultCreateOutcome> m_vaultCreate;
    ReviewFlowSlot<MemoryLifecycleLogic::Change, bool> m_memoryChange;
    ReviewFlowSlot<NoteFlowState, NoteReviewOutcome> m_note;
};
