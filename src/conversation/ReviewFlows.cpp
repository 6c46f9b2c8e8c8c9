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

} // namespace

void ReviewFlows::dismissFolderDelete()
{
    // A deletion under way cannot be recalled: the card stays until it ends.
    if (isRunning(m_folderDelete.state()))
        return;
    folderDeleteTask = TaskHandle();
    m_folderDelete.set(std::nullopt);
    m_folderDelete.resolve(FolderDeleteOutcome::cancelled());
}

void ReviewFlows::dismissVaultCreate()
{
    if (isRunning(m_vaultCreate.state()))
        return;
    m_vaultCreate.set(std::nullopt);
    m_vaultCreate.resolve(VaultCreateOutcome::cancelled());
}

void ReviewFlows::dismissCalendarDelete()
{
    if (isRunning(m_calendarDelete.state()))
        return;
    calendarDeleteTask = TaskHandle();
    m_calendarDelete.set(std::nullopt);
    m_calendarDelete.resolve(CalendarDeleteOutcome::cancelled());
}

void ReviewFlows::releaseForStop()
{
    // A post or write under way keeps its card until it ends; its waiting call is released now,
    // so the result it later reports reaches nobody.
    if (!isRunning(m_slackPost.state())) {
        m_slackPost.set(std::nullopt);
        slackLedgerID.reset();
    }
    m_slackPost.resolve(SlackPostOutcome::cancelled());
    if (!isRunning(m_linear.state())) {
        m_linear.set(std::nullopt);
        linearLedgerID.reset();
    }
    m_linear.resolve(LinearWriteOutcome::cancelled());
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
