// The end of a conversation: what grew is saved in a task of its own, and the view model starts
// an empty conversation at once.
#include "conversation/SpotlightViewModel.h"

#include "conversation/ConversationStore.h"
#include "conversation/ConversationStoreLogging.h"
#include "knowledge/memory/MemoryExtractionJob.h"
#include "vault/notes/TakeawayNote.h"

#include "base/EventBus.h"
#include "base/async/RunEventsUntil.h"

#include "base/json/JsonCoding.h"
#include <QtCore/QLoggingCategory>
#include <QtCore/QPointer>

using Message = AnthropicClient::Message;

namespace {

/// What the end-of-conversation work needs, copied before the reset clears it.
struct EndedConversation {
    /// The model-facing messages, which the work after the save reads.
    QList<Message> messages;
    /// What is stored: those messages with the failed turns still shown among them.
    QList<Message> stored;
    AIModel model;
    std::optional<QString> projectID;
    QString conversationID;
    /// Leading messages a stored conversation already had when it was resumed.
    int processedCount = 0;
    // Copied from m_toolUse, which the reset replaces whole; memory extraction, the takeaway check
    // and the taste source are each told of it.
    bool readMail = false;
    std::optional<QString> sourceApp;
    std::optional<QString> sourceDomain;
    QStringList detectedSecrets;
    // True when m_loadedSessionID was set at the end, that is, when the conversation continued one
    // already stored.
    bool resumed = false;
    /// The model-facing messages grew since the conversation was resumed (or it is new); when only
    /// its failed turns changed, nothing runs after the save.
    bool historyGrew = false;
};

// Each stage after the save starts only while no stop was asked (the quit asks once its wait for
// this work is over).
QCoro::Task<void> runEndOfConversationWork(QPointer<SpotlightViewModel> viewModel, ConversationStore *store,
    CloudKitManager *memories, TurnTasteSource *taste, ChatClients clients, EndedConversation ended,
    std::stop_token stop)
{
    // Both inputs are copied here because the save below moves the id out of `ended`; built after
    // it, they would carry a moved-from id.
    EndedConversationMemoryInput memoryInput { ended.messages, ended.processedCount, ended.readMail,
        ended.conversationID, ended.sourceApp, ended.sourceDomain, ended.detectedSecrets };
    TasteEndedConversation tasteInput { {}, ended.conversationID, ended.resumed, ended.readMail, ended.sourceApp,
        ended.sourceDomain };
    for (const Message &message : std::as_const(ended.messages))
        tasteInput.messages.append({ message.role, message.content });
    // The save is given no stop token, so a stop asked meanwhile doesn't cut it short; it only
    // keeps the later stages from starting.
    const ConversationSaveOutcome outcome = co_await store->save(
        std::move(ended.stored), ended.model, std::move(ended.projectID), std::move(ended.conversationID));
    // The view model may be gone once the save returns. A successful save yields an empty text,
    // which also clears the message of an earlier failure.
    if (viewModel)
        viewModel->setConversationSaveError(SpotlightViewModel::conversationSaveErrorText(outcome));
    if (!ended.historyGrew)
        co_return;
    // Filled before the extraction below moves memoryInput away; readMail is copied out for the
    // same reason.
    TakeawayNote::Input takeaway { {}, memoryInput.sourceApp, memoryInput.sourceDomain, memoryInput.detectedSecrets,
        memoryInput.conversationID };
    for (const Message &message : std::as_const(memoryInput.messages))
        takeaway.messages.append({ message.role, message.content });
    const bool readMail = memoryInput.readMail;
    if (memories && !stop.stop_requested())
        co_await MemoryExtractionJob::run(std::move(memoryInput), *memories, clients, stop);
    // Asked again because the extraction can take long enough for the quit to have requested the
    // stop meanwhile.
    if (stop.stop_requested())
        co_return;
    TakeawayNote::Ports takeawayPorts = TakeawayNote::applicationPorts();
    if (TakeawayNote::shouldRun(takeaway, readMail, takeawayPorts.services))
        co_await TakeawayNote::saveIfConcluded(std::move(takeawayPorts), std::move(takeaway));
    if (taste && !stop.stop_requested())
        co_await taste->conversationEnded(std::move(tasteInput));
}

// Runs the event loop until no task of `tasks` runs or `budget` has passed; true when none runs.
bool runEndWorkUntilIdle(const RunningTasks &tasks, std::chrono::milliseconds budget)
{
    return runEventsUntil([&tasks] { return !tasks.anyRunning(); }, budget);
}

} // namespace

// Copies what the background work needs, starts that work, then resets without waiting for it. The
// order matters: the session id, source app, secrets and message counts are all cleared or renewed
// by the reset.
void SpotlightViewModel::endConversation()
{
    const QList<Message> &messages = m_apiMessages;
    const QList<InterruptedExchange> interrupted = InterruptedTurns::shown(m_interruptedTurns, m_turns);
    // A conversation resumed with 4 messages that gained one answered turn has 6, and 4 < 6 counts
    // as growth. A new one starts from 0, so its first answered turn is enough.
    const bool historyGrew = m_loadedBaseMessageCount < messages.size();
    // Compares the failed turns on show with those present at loading. A new conversation holding
    // a single failed turn has 0 model-facing messages, so historyGrew is false, yet this is true
    // and the turn is still stored.
    const bool interruptedChanged = InterruptedTurns::turnIDs(interrupted) != m_loadedInterruptedTurns;
    QList<Message> stored = InterruptedTurns::stored(messages, interrupted);
    if (!stored.isEmpty() && (historyGrew || interruptedChanged) && m_env.conversations) {
        EndedConversation ended { messages, std::move(stored), m_selectedModel,
            m_conversationProjectID ? std::optional(JsonCoding::uuidText(*m_conversationProjectID)) : std::nullopt,
            conversationSessionID(), m_loadedBaseMessageCount, m_toolUse.mailboxContentReadThisConversation,
            m_conversationSourceApp, m_conversationSourceDomain, m_conversationDetectedSecrets,
            m_loadedSessionID.has_value(), historyGrew };
        m_endTasks.track(TaskHandle::start([self = QPointer<SpotlightViewModel>(this), store = m_env.conversations,
                                               memories = m_env.memories, taste = m_env.taste, clients = m_env.clients,
                                               ended = std::move(ended)](std::stop_token stop) {
            // The lambda is not a coroutine itself. Its captures are passed by value and so live
            // in the coroutine's own frame, which keeps the work independent of the lambda's
            // lifetime.
            return runEndOfConversationWork(self, store, memories, taste, clients, ended, std::move(stop));
        }));
    }
    resetConversation();
}

// Brings the view model back to an empty conversation. Values that decide whether a signal is due
// are read before the state behind them is cleared, and signals go out after the change, so that
// listeners read the new value.
void SpotlightViewModel::resetConversation()
{
    const auto clear = [this](auto &member, auto empty, void (SpotlightViewModel::*changed)()) {
        if (member == empty)
            return;
        member = std::move(empty);
        Q_EMIT(this->*changed)();
    };

    // A turn under way appends to the turns and the model-facing history when it ends, so work is
    // stopped before those lists are emptied.
    stopActiveWork();
    if (m_isInChatMode) {
        setInChatMode(false);
        EventBus::shared().post(EventNames::chatModeDeactivated);
    }

    setQuery(QString());
    // Read before the turns and messages go, since afterwards there would be no telling whether
    // the content signal is due.
    const bool hadContent = hasConversationContent();
    if (!m_turns.isEmpty()) {
        m_turns.clear();
        Q_EMIT turnsChanged();
    }
    if (!m_apiMessages.isEmpty())
        setApiMessages({});
    m_reveal.setStreamingText(QString());
    if (hadContent)
        Q_EMIT hasConversationContentChanged();
    setRecentPromptTitle(QString());
    withdrawDetectedIntent();
    setScreenContextFailed(false);
    setCapturingContext(false);
    setScreenContextAppName(std::nullopt);
    m_conversationSourceApp.reset();
    m_conversationSourceDomain.reset();
    m_conversationDetectedSecrets.clear();
    setFullDocumentContextCaptured(false);
    setScreenContextCaptured(false);
    setScreenSecretWarning(QString());

    // With a count of 0 and no loaded failed turns, endConversation sees the next conversation's
    // first answered or failed turn as something to save.
    m_loadedBaseMessageCount = 0;
    m_interruptedTurns.clear();
    m_loadedInterruptedTurns.clear();
    m_loadedSessionID.reset();
    // Renewed on each reset, so that the next conversation doesn't share an id with the one whose
    // save may still be running.
    m_newSessionID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    clear(m_showsTasteNotice, false, &SpotlightViewModel::showsTasteNoticeChanged);
    m_pendingTasteReaction.reset();
    m_tasteOverride = {};
    m_conversationProjectID.reset();
    m_conversationDocumentIDs.clear();
    m_reviewFlows->closeNoteReview();
    // The flag lives inside m_toolUse, so it is kept aside before the whole struct is replaced.
    const bool heldGoogleData = m_toolUse.conversationHoldsGoogleData;
    m_toolUse = {};
    if (heldGoogleData)
        Q_EMIT conversationHoldsGoogleDataChanged();

    clear(m_showingHistory, false, &SpotlightViewModel::showingHistoryChanged);
    clear(m_showingProjects, false, &SpotlightViewModel::showingProjectsChanged);
    clear(m_showingActions, false, &SpotlightViewModel::showingActionsChanged);
    clear(m_showingClipboard, false, &SpotlightViewModel::showingClipboardChanged);
    clear(m_showingRelease, false, &SpotlightViewModel::showingReleaseChanged);

    setAttachedDocuments({});
    // A file still being read finds its stop requested in loadAttachment and publishes nothing
    // into the new conversation. The loading count drops to 0 at once, so with the list emptied
    // above all five places are free.
    cancelAttachmentReads();
    setDocumentError(QString());
    setCapturableItems({});
    setLoadingCapturableItems(false);

    setSearchWasPaused(false);
    setCurrentSources({});
    setLiveContexts({});
    clear(m_freshnessNudgeDismissed, false, &SpotlightViewModel::freshnessNudgeDismissedChanged);
    clear(m_contextStripDismissed, false, &SpotlightViewModel::contextStripDismissedChanged);
    m_pendingExternalPresentation.reset();
    // The hooks run last and so find the conversation state already cleared.
    for (const auto &hook : std::as_const(m_resetHooks))
        hook();
}

QString SpotlightViewModel::conversationSaveErrorText(ConversationSaveOutcome outcome)
{
    switch (outcome) {
    case ConversationSaveOutcome::saved:
        return {};
    case ConversationSaveOutcome::waitingForKey:
        return QStringLiteral("Unlock your keyring to save this conversation.");
    case ConversationSaveOutcome::failed:
        return QStringLiteral("This conversation couldn't be saved on this computer.");
    }
    // Reached only by a value outside the enumerators. Without a default case, a compiler that
    // checks enum switches can point out a new outcome that has no sentence yet.
    return {};
}

// Called when a save ends, usually after the reset, which is why the reset itself leaves this text
// alone. It stays until the next outcome changes it, and an unchanged text sends no signal.
void SpotlightViewModel::setConversationSaveError(const QString &error)
{
    if (error == m_conversationSaveError)
        return;
    m_conversationSaveError = error;
    Q_EMIT conversationSaveErrorChanged();
}

// Hands back a task that completes once the tracked work is idle; unlike
// finishEndOfConversationWork it neither sets a time limit nor asks for a stop.
QCoro::Task<void> SpotlightViewModel::waitForEndOfConversation() const
{
    return m_endTasks.idle();
}

// Waits for the work by running the event loop, so other events are handled during the call. The
// budget applies to each of the two waits: with 2 seconds, the call can take about 4 before it
// returns false.
bool SpotlightViewModel::finishEndOfConversationWork(std::chrono::milliseconds budget)
{
    if (runEndWorkUntilIdle(m_endTasks, budget))
        return true;
    // The stage under way ends on its own (a model's answer, a write); none starts after it.
    m_endTasks.requestStop();
    if (runEndWorkUntilIdle(m_endTasks, budget))
        return true;
    qCWarning(lcConversationStore, "Quit with the work after a conversation's end still under way.");
    return false;
}
