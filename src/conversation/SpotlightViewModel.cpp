/*
 * Holds the state of a chat panel and starts, replaces and stops the task that produces an answer.
 * A request passes the registered interceptors first; if none takes it, the previous task is
 * cancelled and runTurn starts in a new one. The id in m_activeRequestID decides which turn may
 * still clear the shared streaming state, so a turn that ends late cannot disturb its successor.
 * Most setters return early on an equal value and store the new one before signalling, so a slot
 * that reads back sees the new state and a slot that sets the same value again ends there. The
 * constructor wires the text reveal and the review cards to this state.
 */
#include "conversation/SpotlightViewModel.h"

#include "context/documents/DocumentTools.h"
#include "conversation/ConversationSummaryStore.h"
#include "conversation/StoredMessageText.h"

#include "knowledge/memory/CloudKitManager.h"

#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "vault/VaultTools.h"

#include <QtCore/QPointer>

#include <utility>

using namespace Qt::StringLiterals;

// The clock has to be set here because the constructor dereferences it. Members not assigned stay
// null: the constructor fills in the ledger and the draft alerts, while without `memories` no
// memory write is installed.
SpotlightViewModel::Environment SpotlightViewModel::Environment::standard()
{
    Environment environment;
    environment.clock = &systemClock();
    environment.clients = ChatClients::shared();
    environment.screen = &noScreenSource();
    // Vault recall only, until memory provides the whole source.
    environment.memory = &VaultMemorySource::shared();
    environment.documents = &LibraryDocumentSource::shared();
    environment.tools = &unknownToolDispatcher();
    environment.images = &defaultImageGenerator();
    environment.summaries = &ConversationSummaryStore::shared();
    environment.skills = &noSkillSource();
    environment.projects = &noProjectSource();
    environment.email = &noEmailSender();
    environment.dictation = &noDictationSource();
    environment.intents = &noIntentSource();
    environment.services = TurnToolServices::shared();
    environment.displayName = [] { return QString(); };
    return environment;
}

// m_env is declared before m_reveal in the class, so the environment has already been moved into
// place when the reveal takes its clock. Reordering those two members would make it read an
// uninitialised pointer.
SpotlightViewModel::SpotlightViewModel(Environment environment, QObject *parent)
    : QObject(parent)
    , m_env(std::move(environment))
    , m_reveal(*m_env.clock, this)
    , m_webSearchEnabled(Settings::shared().value(SettingsKeys::webSearchAlwaysOn))
    , m_reviewFlows(new ReviewFlows(this))
{
    // hasConversationContent is computed from the turns and the streaming text, so a change of the
    // text has to announce both properties.
    connect(&m_reveal, &StreamReveal::hasStreamingTextChanged, this, [this] {
        Q_EMIT hasStreamingTextChanged();
        Q_EMIT hasConversationContentChanged();
    });
    // Once answer text appears, the web-search indicator is lowered.
    connect(&m_reveal, &StreamReveal::textRevealed, this, [this] { setSearchingWeb(false); });
    // A card that asks the user takes the place of the progress label.
    m_reviewFlows->setCardShownHook([this] { setActiveToolStatus(std::nullopt); });
    // A confirmed memory change goes to the memory store before the waiting call is answered.
    if (m_env.memories) {
        ReviewFlows::Writes writes;
        writes.applyMemoryChange = [store = QPointer<CloudKitManager>(m_env.memories)](
                                       MemoryLifecycleLogic::Change change) -> QCoro::Task<void> {
            // The store may be deleted between the installation of this hook and a confirmation;
            // the change is then dropped and the task still completes normally.
            if (store)
                co_await store->applyChange(std::move(change));
        };
        m_reviewFlows->setWrites(std::move(writes));
    }
    // ledger() dereferences this pointer without a check, so it must be set by the end of
    // construction. The fallback is owned by m_ownLedger, and m_env keeps only a plain pointer to
    // it.
    if (!m_env.ledger) {
        m_ownLedger = std::make_unique<ActionLedger>(nullptr, *m_env.clock);
        m_env.ledger = m_ownLedger.get();
    }
    if (!m_env.draftAlerts)
        m_env.draftAlerts = &noDraftSendAlerts();
}

SpotlightViewModel::~SpotlightViewModel()
{
    // Requested while every member is still alive, so stop callbacks that run inside this call
    // find the object whole.
    m_lifetime.request_stop();
}

void SpotlightViewModel::confirmMemoryChange()
{
    m_reviewFlows->confirmMemoryChange();
}

void SpotlightViewModel::cancelMemoryChange()
{
    m_reviewFlows->dismissMemoryChange();
}

void SpotlightViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    Q_EMIT queryChanged();
}

void SpotlightViewModel::setSelectedModel(AIModel model)
{
    if (model == m_selectedModel)
        return;
    m_selectedModel = model;
    Q_EMIT selectedModelChanged();
}

// An identifier that AIModel does not know is ignored: the selection stays and no signal is sent.
void SpotlightViewModel::setSelectedModelID(const QString &identifier)
{
    if (const auto model = AIModel::fromRawValue(identifier))
        setSelectedModel(*model);
}

void SpotlightViewModel::setAutoModelEnabled(bool enabled)
{
    if (enabled == m_autoModelEnabled)
        return;
    m_autoModelEnabled = enabled;
    Q_EMIT autoModelEnabledChanged();
}

void SpotlightViewModel::setReasoningChoice(ReasoningChoice choice)
{
    if (choice == m_reasoningChoice)
        return;
    m_reasoningChoice = choice;
    Q_EMIT reasoningChoiceChanged();
}

void SpotlightViewModel::setReasoningChoiceText(const QString &raw)
{
    if (const auto choice = reasoningChoiceFromRawValue(raw))
        setReasoningChoice(*choice);
}

void SpotlightViewModel::setWebSearchEnabled(bool enabled)
{
    if (enabled == m_webSearchEnabled)
        return;
    m_webSearchEnabled = enabled;
    // The choice is stored at once, so the next applyStartSettings reads back what was last
    // chosen.
    Settings::shared().setValue(SettingsKeys::webSearchAlwaysOn, enabled);
    Q_EMIT webSearchEnabledChanged();
}

void SpotlightViewModel::applyStartSettings()
{
    setWebSearchEnabled(Settings::shared().value(SettingsKeys::webSearchAlwaysOn));
    setReasoningChoice(ReasoningChoice::automatic);
    setAutoModelEnabled(true);
}

void SpotlightViewModel::setAttachedDocuments(QList<AttachedDocument> documents)
{
    if (documents == m_attachedDocuments)
        return;
    m_attachedDocuments = std::move(documents);
    Q_EMIT attachedDocumentsChanged();
}

void SpotlightViewModel::setStreaming(bool streaming)
{
    if (streaming == m_isStreaming)
        return;
    m_isStreaming = streaming;
    Q_EMIT isStreamingChanged();
}

void SpotlightViewModel::setActiveToolStatus(std::optional<QString> status)
{
    if (status == m_activeToolStatus)
        return;
    m_activeToolStatus = std::move(status);
    Q_EMIT activeToolStatusChanged();
}

void SpotlightViewModel::setSearchingWeb(bool searching)
{
    if (searching == m_isSearchingWeb)
        return;
    m_isSearchingWeb = searching;
    Q_EMIT isSearchingWebChanged();
}

void SpotlightViewModel::setSearchWasPaused(bool paused)
{
    if (paused == m_searchWasPaused)
        return;
    m_searchWasPaused = paused;
    Q_EMIT searchWasPausedChanged();
}

void SpotlightViewModel::setCurrentSources(QList<WebSource> sources)
{
    // Only empty-to-empty is skipped. Replacing a non-empty list signals even when the new list is
    // equal.
    if (sources.isEmpty() && m_currentSources.isEmpty())
        return;
    m_currentSources = std::move(sources);
    Q_EMIT currentSourcesChanged();
}

void SpotlightViewModel::setLiveContexts(QList<TurnContext> contexts)
{
    if (contexts == m_liveContexts)
        return;
    m_liveContexts = std::move(contexts);
    Q_EMIT liveContextsChanged();
}

void SpotlightViewModel::setInChatMode(bool chatMode)
{
    if (chatMode == m_isInChatMode)
        return;
    m_isInChatMode = chatMode;
    Q_EMIT isInChatModeChanged();
}

void SpotlightViewModel::setRecentPromptTitle(const QString &title)
{
    if (title == m_recentPromptTitle)
        return;
    m_recentPromptTitle = title;
    Q_EMIT recentPromptTitleChanged();
}

// The note goes into the visible turns only and not into m_apiMessages, so it does not become part
// of the model-facing history.
void SpotlightViewModel::appendAssistantNote(const QString &text)
{
    setInChatMode(true);
    ConversationTurn turn;
    turn.role = ConversationTurn::Role::assistant;
    turn.content = text;
    appendTurn(std::move(turn));
}

void SpotlightViewModel::appendTurn(ConversationTurn turn)
{
    // Read before the append, because the content property changes only when the first turn
    // arrives with no text streaming. With text already streaming it was true before, and no
    // second signal is sent.
    const bool wasEmpty = m_turns.isEmpty();
    m_turns.append(std::move(turn));
    Q_EMIT turnsChanged();
    if (wasEmpty && !hasStreamingText())
        Q_EMIT hasConversationContentChanged();
}

void SpotlightViewModel::setApiMessages(QList<AnthropicClient::Message> messages)
{
    m_apiMessages = std::move(messages);
    Q_EMIT apiMessagesChanged();
}

void SpotlightViewModel::setGeneratingImage(bool generating)
{
    if (generating == m_isGeneratingImage)
        return;
    m_isGeneratingImage = generating;
    Q_EMIT isGeneratingImageChanged();
}

// The running turn is stopped first, so that it no longer owns the state being replaced. Slots of
// turnsChanged run before setApiMessages and still see the old model-facing history.
void SpotlightViewModel::restoreMessages(QList<AnthropicClient::Message> messages, std::optional<QString> sessionID)
{
    stopCurrentTurn();
    // With a session id, six restored messages give a base of 6, so only later messages count as
    // growth. Without an id the base is 0 and all six count as new.
    m_loadedBaseMessageCount = sessionID ? int(messages.size()) : 0;
    m_interruptedTurns.clear();
    m_loadedInterruptedTurns.clear();
    m_loadedSessionID = std::move(sessionID);
    QList<ConversationTurn> turns;
    for (const AnthropicClient::Message &message : messages) {
        // Any role other than "user" becomes an answer row, built from its stored display if there
        // is one and otherwise from the plain content.
        if (message.role == u"user"_s) {
            turns.append(ConversationTurn::user(displayTextForStoredUserMessage(message.content)));
        } else if (message.display) {
            turns.append(ConversationTurn::fromStoredDisplay(*message.display));
        } else {
            ConversationTurn answer;
            answer.role = ConversationTurn::Role::assistant;
            answer.content = message.content;
            turns.append(answer);
        }
    }
    m_turns = std::move(turns);
    Q_EMIT turnsChanged();
    Q_EMIT hasConversationContentChanged();
    setApiMessages(std::move(messages));
}

// Interceptors are asked in list order and the first to return true ends the call, leaving a
// running turn uncancelled here. The loop walks the member list itself, so an interceptor must not
// call setInterceptors.
void SpotlightViewModel::send()
{
    for (const Interceptor &interceptor : m_interceptors) {
        if (interceptor(*this))
            return;
    }
    startTurnTask();
}

// Sets only how the request is presented; m_query is not touched, so the caller puts the request
// text there beforehand. The pair is stored before send() because the turn can start within that
// call.
void SpotlightViewModel::submit(const QString &displayText, bool forceChatMode)
{
    m_pendingExternalPresentation = std::pair { displayText, forceChatMode };
    send();
}

void SpotlightViewModel::startTurnTask()
{
    m_streamTask.cancel();
    QPointer<SpotlightViewModel> self(this);
    m_streamTask = TaskHandle::start([self](std::stop_token stop) -> QCoro::Task<void> {
        // The view model may be gone by the time the task body runs; an empty task then stands in
        // for the turn.
        if (!self)
            return []() -> QCoro::Task<void> { co_return; }();
        return self->runTurn(std::move(stop));
    });
}

// Clears the progress state but leaves the turns, the sources, the live contexts and the
// search-paused flag as they are.
void SpotlightViewModel::stopCurrentTurn()
{
    // Dropped before the cancellation, so that the stopped turn, on reaching endTurnIfCurrent with
    // its old id, finds no match and changes nothing.
    m_activeRequestID.reset();
    m_streamTask.cancel();
    // The stopped turn winds down on its own (its request ends); it is kept with the work after a
    // conversation's end, which the quit lets finish, so that none of its frames is left at exit.
    m_endTasks.track(std::exchange(m_streamTask, TaskHandle()));
    m_reveal.reset();
    setStreaming(false);
    setGeneratingImage(false);
    setSearchingWeb(false);
    setActiveToolStatus(std::nullopt);
    // The e-mail card stays for the approval center; only its waiting call is released.
    resolveEmailReview(EmailReviewOutcome::cancelled());
    m_reviewFlows->releaseForStop();
}

// Covers only the task now in m_streamTask. A turn ended by stopCurrentTurn has moved to
// m_endTasks and is not waited for here.
QCoro::Task<void> SpotlightViewModel::waitForTurn() const
{
    return m_streamTask.join();
}

// If turn A was replaced by turn B, A's late call compares its id with B's and returns, so B keeps
// streaming. Two empty ids compare equal, so a call without an id does clear the state when no
// request is active.
void SpotlightViewModel::endTurnIfCurrent(const std::optional<QUuid> &requestID)
{
    if (m_activeRequestID != requestID)
        return;
    m_activeRequestID.reset();
    m_reveal.reset();
    m_reveal.setStreamingText(QString());
    setStreaming(false);
    setSearchingWeb(false);
    setActiveToolStatus(std::nullopt);
}
