// The view model behind the floating panel: the composer text, the turns, the streamed answer and
// the running turn's state.
#pragma once

#include "conversation/ConversationTurn.h"
#include "conversation/InterruptedTurns.h"
#include "conversation/ReviewFlows.h"
#include "conversation/StreamReveal.h"
#include "conversation/TurnPlan.h"
#include "conversation/TurnIntentSource.h"
#include "conversation/TurnPorts.h"
#include "conversation/TurnTasteSource.h"
#include "conversation/TurnTiming.h"
#include "conversation/TurnToolServices.h"
#include "conversation/tools/ToolCallScope.h"

#include "conversation/ledger/ActionLedger.h"
#include "conversation/ledger/DraftAccounts.h"

#include "context/documents/AttachedDocument.h"

#include "models/AIModel.h"
#include "models/ChatStreamingClient.h"
#include "models/ConversationMessage.h"
#include "models/ToolAttribution.h"
#include "models/WebSource.h"

#include "suggestions/DetectedIntent.h"

#include "base/async/OneShot.h"
#include "base/async/RunningTasks.h"
#include "base/async/TaskHandle.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QUuid>
#include <QtCore/QVariant>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

class QImage;
class QMimeData;
class Clock;
struct ChatSession;
class CloudKitManager;
class ConversationStore;
enum class ConversationSaveOutcome;
class ConversationSummaryStore;
struct TurnRun;

/// @brief The panel's view model: one per panel, main thread.
///
/// A request enters through send() or submit(); the interceptors may consume it, else the running
/// turn is cancelled and a new one runs: context reads, prompt assembly, the streamed answer with
/// its tool cycles, and the finished turn.
class SpotlightViewModel : public QObject, public ToolCallScope {
    Q_OBJECT
    /// The composer's text; cleared when a turn starts.
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    /// The turns shown in the panel, oldest first.
    Q_PROPERTY(QList<ConversationTurn> turns READ turns NOTIFY turnsChanged)
    /// The number of model-facing messages of the conversation.
    Q_PROPERTY(int apiMessageCount READ apiMessageCount NOTIFY apiMessagesChanged)
    /// The revealed text of the streaming answer (its own object, so a reveal step redraws only it).
    Q_PROPERTY(StreamingResponseBuffer *streamingBuffer READ streamingBuffer CONSTANT)
    /// The streaming buffer holds text.
    Q_PROPERTY(bool hasStreamingText READ hasStreamingText NOTIFY hasStreamingTextChanged)
    /// A turn is running.
    Q_PROPERTY(bool isStreaming READ isStreaming NOTIFY isStreamingChanged)
    /// The identifier of the chosen model ("gpt-6-luna").
    Q_PROPERTY(QString selectedModel READ selectedModelID WRITE setSelectedModelID NOTIFY selectedModelChanged)
    /// The model is chosen per request.
    Q_PROPERTY(bool autoModelEnabled READ autoModelEnabled WRITE setAutoModelEnabled NOTIFY autoModelEnabledChanged)
    /// "auto", "low", "medium" or "high".
    Q_PROPERTY(
        QString reasoningChoice READ reasoningChoiceText WRITE setReasoningChoiceText NOTIFY reasoningChoiceChanged)
    /// Web search is offered to the model; written back to "webSearchAlwaysOn".
    Q_PROPERTY(bool webSearchEnabled READ webSearchEnabled WRITE setWebSearchEnabled NOTIFY webSearchEnabledChanged)
    /// The panel shows the conversation layout.
    Q_PROPERTY(bool isInChatMode READ isInChatMode NOTIFY isInChatModeChanged)
    /// The label of the tool being run; empty when none.
    Q_PROPERTY(QString activeToolStatus READ activeToolStatusText NOTIFY activeToolStatusChanged)
    /// The provider's web search is running.
    Q_PROPERTY(bool isSearchingWeb READ isSearchingWeb NOTIFY isSearchingWebChanged)
    /// The provider paused its web search.
    Q_PROPERTY(bool searchWasPaused READ searchWasPaused NOTIFY searchWasPausedChanged)
    /// Web citations of the running answer, unique by address.
    Q_PROPERTY(QList<WebSource> currentSources READ currentSources NOTIFY currentSourcesChanged)
    /// What the running turn has read so far.
    Q_PROPERTY(QList<TurnContext> liveContexts READ liveContexts NOTIFY liveContextsChanged)
    /// The masked display text of the latest request.
    Q_PROPERTY(QString recentPromptTitle READ recentPromptTitle NOTIFY recentPromptTitleChanged)
    /// An image request is running.
    Q_PROPERTY(bool isGeneratingImage READ isGeneratingImage NOTIFY isGeneratingImageChanged)
    /// Turns exist, or an answer is streaming.
    Q_PROPERTY(bool hasConversationContent READ hasConversationContent NOTIFY hasConversationContentChanged)
    /// The sheets over the panel: conversation history, projects, the action ledger, clipboard
    /// history and release readiness. Written by the composer and the app shell.
    Q_PROPERTY(bool showingHistory MEMBER m_showingHistory NOTIFY showingHistoryChanged)
    Q_PROPERTY(bool showingProjects MEMBER m_showingProjects NOTIFY showingProjectsChanged)
    Q_PROPERTY(bool showingActions MEMBER m_showingActions NOTIFY showingActionsChanged)
    Q_PROPERTY(bool showingClipboard MEMBER m_showingClipboard NOTIFY showingClipboardChanged)
    Q_PROPERTY(bool showingRelease MEMBER m_showingRelease NOTIFY showingReleaseChanged)
    /// The user dismissed the web-freshness hint under the composer.
    Q_PROPERTY(bool freshnessNudgeDismissed MEMBER m_freshnessNudgeDismissed NOTIFY freshnessNudgeDismissedChanged)
    /// The user dismissed the captured-context strip.
    Q_PROPERTY(bool contextStripDismissed MEMBER m_contextStripDismissed NOTIFY contextStripDismissedChanged)
    /// The learned-style notice shows under the last answer.
    Q_PROPERTY(bool showsTasteNotice MEMBER m_showsTasteNotice NOTIFY showsTasteNoticeChanged)
    /// Documents attached to the next message; the screen picker adds to them.
    Q_PROPERTY(QList<AttachedDocument> attachedDocuments READ attachedDocuments WRITE setAttachedDocuments NOTIFY
            attachedDocumentsChanged)
    /// The last attachment error under the composer; empty when none.
    Q_PROPERTY(QString documentError MEMBER m_documentError NOTIFY documentErrorChanged)
    /// Why the last ended conversation could not be saved; empty when it was (or when dismissed).
    Q_PROPERTY(QString conversationSaveError MEMBER m_conversationSaveError NOTIFY conversationSaveErrorChanged)
    /// Files whose reading has started and not ended; they count against the attachment limit.
    Q_PROPERTY(int loadingDocumentCount READ loadingDocumentCount NOTIFY loadingDocumentCountChanged)
    /// The warning under the composer when the screen text held credentials; empty when none.
    Q_PROPERTY(QString screenSecretWarning MEMBER m_screenSecretWarning NOTIFY screenSecretWarningChanged)
    /// The last panel-open screen read found no text; the composer's strip offers a retry. The
    /// strip's dismiss button lowers it.
    Q_PROPERTY(bool screenContextFailed READ screenContextFailed WRITE setScreenContextFailed NOTIFY
            screenContextFailedChanged)
    /// A screen read or a picker capture runs.
    Q_PROPERTY(bool isCapturingContext READ isCapturingContext NOTIFY isCapturingContextChanged)
    /// The application whose screen was read or tried; empty when none.
    Q_PROPERTY(QString screenContextAppName READ screenContextAppNameText NOTIFY screenContextAppNameChanged)
    /// The read came from the accessibility tree (the whole document), not text recognition.
    Q_PROPERTY(
        bool fullDocumentContextCaptured READ fullDocumentContextCaptured NOTIFY fullDocumentContextCapturedChanged)
    /// Screen text is available for the next message.
    Q_PROPERTY(bool screenContextCaptured READ screenContextCaptured NOTIFY screenContextCapturedChanged)
    /// The next action suggested from the screen: { kind, label, sourceApp, detail, actionTitle,
    /// systemImage, consequence, prompt }; null while nothing is suggested.
    Q_PROPERTY(QVariant detectedIntent READ detectedIntentValue NOTIFY detectedIntentChanged)
    /// The screen picker's list of displays and windows is being built.
    Q_PROPERTY(bool isLoadingCapturableItems READ isLoadingCapturableItems NOTIFY isLoadingCapturableItemsChanged)
    /// The e-mail review card: "" while closed, else "review", "sending" or "failed".
    Q_PROPERTY(QString emailFlowStage READ emailFlowStage NOTIFY emailFlowChanged)
    /// Why sending the e-mail failed; empty unless the card shows "failed".
    Q_PROPERTY(QString emailFlowMessage READ emailFlowMessage NOTIFY emailFlowChanged)
    /// The other review and confirmation cards (Slack, Linear, deletions, new vault, memory
    /// change, note), each with its own change signal.
    Q_PROPERTY(ReviewFlows *reviewFlows READ reviewFlows CONSTANT)
    /// The e-mail card generates its draft itself; a generation is running.
    Q_PROPERTY(bool emailAutoGenerate MEMBER m_emailAutoGenerate NOTIFY emailFlowChanged)
    Q_PROPERTY(bool emailDraftIsGenerating MEMBER m_emailDraftIsGenerating NOTIFY emailFlowChanged)
    /// The open draft was started by the user ("/gmail", the Gmail mention), not proposed by a model.
    Q_PROPERTY(bool emailComposeMode READ emailComposeMode NOTIFY emailFlowChanged)
    /// Gmail or Calendar data entered this conversation; the model menu then offers only the
    /// models that may receive it.
    Q_PROPERTY(
        bool conversationHoldsGoogleData READ conversationHoldsGoogleData NOTIFY conversationHoldsGoogleDataChanged)

public:
    /// @brief What the view model works with; the composition root fills it, tests pass fakes.
    struct Environment {
        Clock *clock = nullptr;
        ChatClients clients;
        TurnScreenSource *screen = nullptr;
        TurnMemorySource *memory = nullptr;
        TurnDocumentSource *documents = nullptr;
        TurnToolDispatcher *tools = nullptr;
        TurnImageGenerator *images = nullptr;
        TurnSkillSource *skills = nullptr;
        TurnEmailSender *email = nullptr;
        TurnProjectSource *projects = nullptr;
        TurnDictationSource *dictation = nullptr;
        /// The structure read, keyword pass and refinement of the suggestion under the bar.
        TurnIntentSource *intents = nullptr;
        /// The rolling summaries the request's history is planned with; none sends it unplanned.
        ConversationSummaryStore *summaries = nullptr;
        /// Where an ended conversation that grew is saved; none saves nothing.
        ConversationStore *conversations = nullptr;
        /// Where the facts learned from an ended conversation are kept; none learns nothing.
        CloudKitManager *memories = nullptr;
        TurnToolServices services;
        /// Where drafts and outward actions are recorded; none keeps a ledger in memory.
        ActionLedger *ledger = nullptr;
        /// The questions asked before a draft is sent; none asks nothing and sends no uncertain retry.
        DraftSendAlerts *draftAlerts = nullptr;
        /// The signed-in user's display name, read at each turn.
        std::function<QString()> displayName;
        /// The answer-style learner; none adds no style text.
        TurnTasteSource *taste = nullptr;

        /// The real clock and clients and the least implementations of the rest (no conversation
        /// store: the composition root gives the app's).
        [[nodiscard]] static Environment standard();
    };

    /// An interceptor consumes a request by returning true.
    using Interceptor = std::function<bool(SpotlightViewModel &)>;

    explicit SpotlightViewModel(Environment environment = Environment::standard(), QObject *parent = nullptr);
    ~SpotlightViewModel() override;

    [[nodiscard]] QString query() const { return m_query; }
    void setQuery(const QString &query);
    [[nodiscard]] const QList<ConversationTurn> &turns() const { return m_turns; }
    [[nodiscard]] const QList<AnthropicClient::Message> &apiMessages() const { return m_apiMessages; }
    [[nodiscard]] int apiMessageCount() const { return int(m_apiMessages.size()); }
    [[nodiscard]] StreamingResponseBuffer *streamingBuffer() { return m_reveal.buffer(); }
    [[nodiscard]] bool hasStreamingText() const { return m_reveal.hasStreamingText(); }
    [[nodiscard]] bool isStreaming() const { return m_isStreaming; }
    [[nodiscard]] AIModel selectedModel() const { return m_selectedModel; }
    void setSelectedModel(AIModel model);
    [[nodiscard]] QString selectedModelID() const { return m_selectedModel.rawValue(); }
    void setSelectedModelID(const QString &identifier);
    [[nodiscard]] bool autoModelEnabled() const { return m_autoModelEnabled; }
    void setAutoModelEnabled(bool enabled);
    [[nodiscard]] ReasoningChoice reasoningChoice() const { return m_reasoningChoice; }
    void setReasoningChoice(ReasoningChoice choice);
    [[nodiscard]] QString reasoningChoiceText() const { return rawValue(m_reasoningChoice); }
    void setReasoningChoiceText(const QString &raw);
    [[nodiscard]] bool webSearchEnabled() const { return m_webSearchEnabled; }
    void setWebSearchEnabled(bool enabled);
    [[nodiscard]] bool isInChatMode() const { return m_isInChatMode; }
    [[nodiscard]] std::optional<QString> activeToolStatus() const { return m_activeToolStatus; }
    [[nodiscard]] QString activeToolStatusText() const { return m_activeToolStatus.value_or(QString()); }
    [[nodiscard]] bool isSearchingWeb() const { return m_isSearchingWeb; }
    [[nodiscard]] bool searchWasPaused() const { return m_searchWasPaused; }
    [[nodiscard]] const QList<WebSource> &currentSources() const { return m_currentSources; }
    [[nodiscard]] const QList<TurnContext> &liveContexts() const { return m_liveContexts; }
    [[nodiscard]] QString recentPromptTitle() const { return m_recentPromptTitle; }
    [[nodiscard]] bool isGeneratingImage() const { return m_isGeneratingImage; }
    [[nodiscard]] bool hasConversationContent() const { return !m_turns.isEmpty() || hasStreamingText(); }
    [[nodiscard]] const std::optional<QUuid> &activeRequestID() const { return m_activeRequestID; }
    [[nodiscard]] const std::optional<ToolAttribution> &pendingToolAttribution() const
    {
        return m_pendingToolAttribution;
    }

    /// Documents attached to the next message.
    [[nodiscard]] const QList<AttachedDocument> &attachedDocuments() const { return m_attachedDocuments; }
    void setAttachedDocuments(QList<AttachedDocument> documents);

    [[nodiscard]] bool screenContextFailed() const { return m_screenContextFailed; }
    void setScreenContextFailed(bool failed);
    [[nodiscard]] bool isCapturingContext() const { return m_isCapturingContext; }
    [[nodiscard]] const std::optional<QString> &screenContextAppName() const { return m_screenContextAppName; }
    [[nodiscard]] QString screenContextAppNameText() const { return m_screenContextAppName.value_or(QString()); }
    [[nodiscard]] bool fullDocumentContextCaptured() const { return m_fullDocumentContextCaptured; }
    [[nodiscard]] bool screenContextCaptured() const { return m_screenContextCaptured; }
    [[nodiscard]] QString screenSecretWarning() const { return m_screenSecretWarning; }

    /// The displays and windows the screen picker offers, in listing order: empty until loaded,
    /// and again once the picker attaches or cancels (its cancel empties it).
    [[nodiscard]] const QList<ContextEngine::CapturableItem> &capturableItems() const { return m_capturableItems; }
    void setCapturableItems(QList<ContextEngine::CapturableItem> items);
    [[nodiscard]] bool isLoadingCapturableItems() const { return m_isLoadingCapturableItems; }
    /// Builds the picker's list from the screen reader (empty when the listing fails).
    QCoro::Task<void> loadCapturableItems();
    /// The picker's confirmation: keeps the listed items with these ids and empties the list; the
    /// kept ones are read one after another into attached documents, up to the attachment limit.
    void attachCapturableItems(const QSet<QString> &ids);
    /// Push-to-talk dictation records or transcribes.
    [[nodiscard]] bool isDictationBusy() const;
    /// The first application and web domain whose screen this conversation used, and the labels of
    /// the credentials seen on its screens, each once; they go with the conversation when it ends.
    [[nodiscard]] const std::optional<QString> &conversationSourceApp() const { return m_conversationSourceApp; }
    [[nodiscard]] const std::optional<QString> &conversationSourceDomain() const { return m_conversationSourceDomain; }
    [[nodiscard]] const QStringList &conversationDetectedSecrets() const { return m_conversationDetectedSecrets; }

    /// The suggested next action; none while nothing is suggested (the proactive-suggestion
    /// service sets it).
    [[nodiscard]] const std::optional<DetectedIntent> &detectedIntent() const { return m_detectedIntent; }
    void setDetectedIntent(std::optional<DetectedIntent> intent);
    [[nodiscard]] QVariant detectedIntentValue() const;
    /// Raised whenever a suggestion is withdrawn: a detection still running applies its result
    /// only while the generation it started under is current.
    [[nodiscard]] quint64 intentGeneration() const { return m_intentGeneration; }
    /// Withdraws the suggestion (dismissed, typed over, conversation reset): none, and a new
    /// generation.
    Q_INVOKABLE void withdrawDetectedIntent();
    /// Runs the suggestion: clears it, puts its prompt into the composer and sends it as the
    /// composer does. Nothing without a suggestion.
    Q_INVOKABLE void acceptDetectedIntent();
    /// Reads the frontmost application again after a failed read; ignored while a read runs.
    /// Text found is published as the panel-open read publishes it; nothing found leaves the
    /// retry prompt down and, when screen capture is permitted, sets the document error.
    Q_INVOKABLE void recaptureScreenContext();
    /// Turns web search on, first switching a hand-picked Perplexity or DeepSeek model to the
    /// default capable one.
    Q_INVOKABLE void enableWebSearch();
    [[nodiscard]] bool freshnessNudgeDismissed() const { return m_freshnessNudgeDismissed; }
    void setFreshnessNudgeDismissed(bool dismissed);
    /// The secret warning's dismiss button.
    void clearScreenSecretWarning() { setScreenSecretWarning(QString()); }

    /// Publishes the screen read the shell started when the panel opened: clears the screen flags,
    /// then (only for an empty panel, with screen context switched on) waits for the read within
    /// the screen budget and sets them from what it found. A read that ends after the panel gained
    /// a conversation, or after a newer refresh began, writes nothing.
    QCoro::Task<void> refreshScreenContext();
    /// Reads the remembered target window again (the re-read action sets isCapturingContext first).
    QCoro::Task<void> readTargetWindow();
    /// Reads the suggestion under the bar from the panel-open screen read (and the application's
    /// form structure); typing, a turn, dictation or a newer refresh makes it write nothing more.
    QCoro::Task<void> refreshDetectedIntent();

    /// The interceptors asked in order before a turn starts (slash commands, quick intents, to-do
    /// capture); none are registered until their features are.
    void setInterceptors(QList<Interceptor> interceptors) { m_interceptors = std::move(interceptors); }
    /// Called at every conversation reset, after the view model's own state is cleared (the
    /// repository browser, the note flow and the release check close here).
    void addResetHook(std::function<void()> hook) { m_resetHooks.append(std::move(hook)); }
    /// Offers the query to the first interceptor alone, the slash-command router, as a picked
    /// suggestion row does; true when it consumed the query.
    Q_INVOKABLE bool routeSlashCommand() { return !m_interceptors.isEmpty() && m_interceptors.first()(*this); }
    /// Shows the conversation with an answer that is only `text`: no model, sources or timings (a
    /// command's hint).
    void appendAssistantNote(const QString &text);
    /// The note card's dismiss: ends the note drafting and its review (as discarded), then reads
    /// the screen again and publishes it as the panel-open read does.
    Q_INVOKABLE void closeNoteFlow();
    /// The panel's running screen read within the screen budget, for the note drafting.
    QCoro::Task<std::optional<CapturedContext>> noteScreenRead();

    /// Continues a stored conversation: its model-facing history, and rows rebuilt from it (user
    /// rows from their display text, answers from their stored display). `sessionID` is the
    /// stored conversation's identifier; with one, the messages count as already stored, so the
    /// end of the conversation saves it again only when it grew. Messages without one are a new
    /// conversation's.
    void restoreMessages(QList<AnthropicClient::Message> messages, std::optional<QString> sessionID = std::nullopt);

    /// The identifier of the conversation: the resumed one's, else the one a new conversation is
    /// saved under.
    [[nodiscard]] QString conversationSessionID() const { return m_loadedSessionID.value_or(m_newSessionID); }
    /// How many of the model-facing messages were already stored when the conversation was resumed.
    [[nodiscard]] int loadedBaseMessageCount() const { return m_loadedBaseMessageCount; }

    // Restoring a stored conversation, stopping and resending.
    /// Continues the stored conversation `session` in the panel. The current conversation is reset
    /// (saving nothing); rows and the model-facing history are rebuilt from the stored messages (a
    /// failed turn's question and answer, marked interrupted, are rows only: the answer shows its
    /// text, its error and Try Again again); the history sheet closes; with two or more rows the
    /// panel enters chat mode and, from the event loop, "pravel.chatModeActivated" is posted. The
    /// model choice stays.
    void loadSession(const ChatSession &session);
    /// Stops the running turn and what serves it (the reveal, the screen read), and releases the
    /// tool calls waiting on a card; the cards whose write runs and the e-mail review stay open.
    void stopActiveWork();
    /// Sends `text`, trimmed, in place of the last prompt and everything after it, stopping the
    /// running turn first. Blank text does nothing at all.
    Q_INVOKABLE void resendEditedPrompt(const QString &text);
    /// Try Again under a failed answer: the failed answer and its request leave the conversation and
    /// the request is sent anew. Nothing happens unless the newest turn is a failed answer.
    Q_INVOKABLE void retryFailedTurn();
    /// The last model-facing message whose role is exactly "assistant"; none when there is none.
    [[nodiscard]] std::optional<AnthropicClient::Message> lastAssistantMessage() const;
    /// The last model-facing message whose role is exactly "user"; none when there is none.
    [[nodiscard]] std::optional<AnthropicClient::Message> lastUserMessage() const;
    /// The identifier of the resumed stored conversation; none for a new conversation.
    [[nodiscard]] const std::optional<QString> &loadedSessionID() const { return m_loadedSessionID; }
    /// The refine menu's pick that the next submitted request carries.
    void setPendingTasteReaction(TasteFeedbackLogic::Kind kind) { m_pendingTasteReaction = kind; }
    [[nodiscard]] const IntelligenceTasteLogic::SessionOverride &tasteOverride() const { return m_tasteOverride; }
    /// The long documents the conversation refers to, upper-case, in order of first mention.
    [[nodiscard]] const QStringList &conversationDocumentIDs() const override { return m_conversationDocumentIDs; }
    /// The project the conversation belongs to; none when it belongs to none.
    [[nodiscard]] const std::optional<QUuid> &conversationProjectID() const { return m_conversationProjectID; }
    [[nodiscard]] bool showingHistory() const { return m_showingHistory; }
    void setShowingHistory(bool showing);
    /// The next turn recalls from the vault whatever its request (the recall command).
    void setForceVaultRecall(bool force) { m_forceVaultRecall = force; }

    /// What every showing of the panel starts from: web search as last chosen, automatic
    /// reasoning and the automatic model.
    Q_INVOKABLE void applyStartSettings();

    /// Takes the request in `query`: an interceptor may consume it, else a new turn replaces the
    /// running one.
    Q_INVOKABLE void send();
    /// The same for a request from outside the composer, shown as `displayText`.
    Q_INVOKABLE void submit(const QString &displayText, bool forceChatMode);
    /// Stops the running turn and its reveal and releases the tool calls waiting on a card: the
    /// e-mail review stays open, the other cards close unless their write is running.
    Q_INVOKABLE void stopCurrentTurn();
    /// Ends the conversation: when it is new or grew since it was resumed (or its failed turns
    /// changed), a task this call does not wait for saves a copy of it, the failed turns still
    /// shown marked interrupted among its messages; then the view model is reset at once.
    Q_INVOKABLE void endConversation();
    /// Stops the running turn and empties the conversation, saving nothing; the model, reasoning
    /// and web-search choices stay.
    void resetConversation();
    /// Resolves once the end-of-conversation work started so far has ended (for tests).
    [[nodiscard]] QCoro::Task<void> waitForEndOfConversation() const;
    /// At quit: lets the end-of-conversation work still running go on for up to `budget`, then
    /// cancels it (no further stage starts) and lets it wind down; true when none is left. Runs the
    /// event loop meanwhile. Main thread.
    bool finishEndOfConversationWork(std::chrono::milliseconds budget);
    /// The sentence shown when an ended conversation was not saved; empty when it was.
    [[nodiscard]] static QString conversationSaveErrorText(ConversationSaveOutcome outcome);
    void setConversationSaveError(const QString &error);

    /// The e-mail review; none while its card is closed.
    [[nodiscard]] const std::optional<EmailFlowState> &emailFlow() const { return m_emailFlow; }
    [[nodiscard]] QString emailFlowStage() const;
    [[nodiscard]] QString emailFlowMessage() const { return m_emailFlow ? m_emailFlow->message : QString(); }
    /// Shows the draft for review and waits for the user's decision. A second draft while one is
    /// open is refused at once, leaving the open one untouched.
    [[nodiscard]] QCoro::Task<EmailReviewOutcome> requestEmailReview(EmailDraft draft) override;
    /// Takes a draft that failed to send back into review (only from "failed").
    void editEmailDraft(EmailDraft draft);
    /// Sends the card's draft as the user left it; acts only from "review" or "failed".
    void approveEmail(EmailDraft draft);
    /// "/gmail" and the lone Gmail mention: opens a draft to the addresses of `text` with the rest
    /// as its rough note (written at once when there is one). Nothing while a draft is open;
    /// without a stored Google account the settings open on their integrations.
    void startEmailCommand(const QString &text);
    /// Writes subject and body from the card's draft and republishes the review with them. A
    /// result that lands after the draft was dismissed, sent or regenerated throws CancelledError.
    [[nodiscard]] QCoro::Task<GeneratedEmail> generateEmailDraft(EmailDraft draft);
    /// Ends the drafting state of `generation` unless a newer one runs.
    void finishEmailDraftGeneration(const QUuid &generation);
    [[nodiscard]] bool emailComposeMode() const { return m_emailComposeMode; }
    /// Sends the shown draft; acts only from "review" or "failed".
    /// The memory card's Confirm: applies the shown change, then answers the waiting call.
    Q_INVOKABLE void confirmMemoryChange();
    /// The memory card's Cancel ("Keep As Is" and the close button).
    Q_INVOKABLE void cancelMemoryChange();
    Q_INVOKABLE void approveEmail();
    /// Closes the card (not while sending); the waiting call gets "cancelled".
    Q_INVOKABLE void dismissEmail();
    /// The cards besides the e-mail review.
    [[nodiscard]] ReviewFlows *reviewFlows() const { return m_reviewFlows; }
    /// The e-mail card writes its own subject and body (the Google integration drives these).
    [[nodiscard]] bool emailAutoGenerate() const { return m_emailAutoGenerate; }
    [[nodiscard]] bool emailDraftIsGenerating() const { return m_emailDraftIsGenerating; }

    /// What the conversation's tools used so far: read when a turn chooses its catalogs, cleared
    /// by the reset.
    [[nodiscard]] const ConversationToolUse &toolUseThisConversation() const { return m_toolUse; }
    [[nodiscard]] bool conversationHoldsGoogleData() const { return m_toolUse.conversationHoldsGoogleData; }

    /// Resolves once the running turn's task has ended (tests and the shell).
    [[nodiscard]] QCoro::Task<void> waitForTurn() const;

    // What a tool call reaches of the conversation (SpotlightViewModelTools.cpp).
    void showProgress(const QString &label) override;
    [[nodiscard]] ReviewFlows::TurnGuards &turnGuards() override { return m_reviewFlows->turnGuards; }
    [[nodiscard]] ReviewFlows &reviewCards() override { return *m_reviewFlows; }
    void addVaultToolCitations(const QList<VaultCitation> &citations) override;
    [[nodiscard]] std::optional<QUuid> requestID() const override { return m_activeRequestID; }
    [[nodiscard]] ConversationToolUse marksSoFar() const override { return m_toolUse; }
    [[nodiscard]] QObject *scopeOwner() override { return this; }
    [[nodiscard]] ToolConversationSource conversationSource() const override
    {
        return { m_conversationSourceApp, m_conversationSourceDomain, m_conversationDetectedSecrets };
    }
    [[nodiscard]] ActionLedger &ledger() override { return *m_env.ledger; }
    [[nodiscard]] bool isWaitingForUser() const override
    {
        return m_pendingEmailContinuation.has_value() || m_reviewFlows->isWaitingForUser();
    }
    /// The questions asked before a draft is sent (the least form when none was given).
    [[nodiscard]] DraftSendAlerts &draftAlerts() const { return m_env.draftAlerts ? *m_env.draftAlerts : noDraftSendAlerts(); }

    /// Puts an open e-mail, Slack or Linear draft of the ledger back into its review card under the same
    /// record (no call waits on it). Silently nothing for an unknown or finished record, one being
    /// sent, one of another service, a draft of the same service already open under another
    /// record, or recovery data that does not decode.
    Q_INVOKABLE void reopenLedgerRecord(const QUuid &id);
    /// The fingerprint of the account connected now for `service`; none when there is none.
    [[nodiscard]] std::optional<QString> accountFingerprint(ActionRecord::Service service) const
    {
        return DraftAccounts::fingerprint(service);
    }
    /// The card's edit reaches the ledger record of the open draft.
    void recordEmailDraftInLedger(const EmailDraft &draft);
    void recordSlackDraftInLedger(const SlackMessageDraft &draft);
    void recordLinearDraftInLedger(const LinearWriteDraft &draft);
    /// The vault notes the tools cited during the running turn, in order of first citation.
    [[nodiscard]] const QList<VaultCitation> &vaultToolCitations() const { return m_vaultToolCitations; }

Q_SIGNALS:
    void queryChanged();
    void turnsChanged();
    void apiMessagesChanged();
    void hasStreamingTextChanged();
    void isStreamingChanged();
    void selectedModelChanged();
    void autoModelEnabledChanged();
    void reasoningChoiceChanged();
    void webSearchEnabledChanged();
    void isInChatModeChanged();
    void activeToolStatusChanged();
    void isSearchingWebChanged();
    void searchWasPausedChanged();
    void currentSourcesChanged();
    void liveContextsChanged();
    void recentPromptTitleChanged();
    void isGeneratingImageChanged();
    void hasConversationContentChanged();
    void emailFlowChanged();
    void showingHistoryChanged();
    void showingProjectsChanged();
    void showingActionsChanged();
    void showingClipboardChanged();
    void showingReleaseChanged();
    void freshnessNudgeDismissedChanged();
    void contextStripDismissedChanged();
    void showsTasteNoticeChanged();
    void documentErrorChanged();
    void conversationSaveErrorChanged();
    void attachedDocumentsChanged();
    void screenContextFailedChanged();
    void isCapturingContextChanged();
    void screenContextAppNameChanged();
    void fullDocumentContextCapturedChanged();
    void screenContextCapturedChanged();
    void screenSecretWarningChanged();
    void detectedIntentChanged();
    void conversationHoldsGoogleDataChanged();
    void capturableItemsChanged();
    void isLoadingCapturableItemsChanged();

private:
    friend struct TurnRun;

    void startTurnTask();
    QCoro::Task<void> runTurn(std::stop_token stop);
    /// The results of one response's tool calls, in call order (none for a call that did not
    /// settle); none when the turn was stopped or replaced meanwhile.
    QCoro::Task<std::optional<QList<std::optional<DispatchedTool>>>> runToolCalls(
        QList<ToolCallRequest> calls, QSet<QString> offered, std::optional<QUuid> requestID, std::stop_token stop);
    QCoro::Task<void> runImageTurn(
        std::stop_token stop, ImageProvider provider, QString modelText, QString displayText);

    void setStreaming(bool streaming);
    void setActiveToolStatus(std::optional<QString> status);
    void setSearchingWeb(bool searching);
    void setSearchWasPaused(bool paused);
    void setCurrentSources(QList<WebSource> sources);
    void setLiveContexts(QList<TurnContext> contexts);
    void setInChatMode(bool chatMode);
    /// Switches to the chat layout (and has the shell grow the panel) unless it is on already.
    void activateChatMode();
    void setRecentPromptTitle(const QString &title);
    void appendTurn(ConversationTurn turn);
    void setApiMessages(QList<AnthropicClient::Message> messages);
    void setGeneratingImage(bool generating);
    void setCapturingContext(bool capturing);
    void setScreenContextAppName(std::optional<QString> name);
    void setFullDocumentContextCaptured(bool captured);
    void setScreenContextCaptured(bool captured);
    void setScreenSecretWarning(const QString &warning);
    /// Publishes the sentence under the composer; an equal one publishes nothing.
    void setDocumentError(const QString &error);
    /// Waits for the running screen read within the screen budget: its result, or none when it
    /// found nothing or ran out of time. Throws CancelledError once `lifetime` is stopped. Touches
    /// no view model, so a caller that outlives it can re-check its own lifetime.
    static QCoro::Task<std::optional<CapturedContext>> readScreenWithinBudget(
        TurnScreenSource *screen, Clock *clock, std::stop_token lifetime);
    /// Publishes a read with text: the application, the source kind, the captured flag and the
    /// secret warning when the text held credentials.
    void publishScreenRead(const CapturedContext &read);
    /// The recapture's read; isCapturingContext is lowered when it ends.
    QCoro::Task<void> runRecapture();
    /// A fresh screen read once the note card closed, then the panel-open refresh.
    QCoro::Task<void> rereadScreenAfterNote();
    /// Records the conversation's sources from one screen read.
    void noteScreenContext(const CapturedContext &context);
    /// What the end of a turn needs of the running turn.
    struct FinishedTurnParts {
        QStringList activityLabels;
        QStringList actionNotes;
        QList<AnthropicClient::Message> historyCopy;
        QString historyText;
        QList<AnthropicClient::InlineImage> historyImages;
        /// What vault recall gave the turn.
        MemoryTurnRead memory;
        /// The stream's failure, for an error turn.
        std::exception_ptr failure;
    };
    /// Records the answer (or the error line) and clears the streaming state.
    void finishTurn(FinishedTurnParts parts);
    /// Only the turn that still owns the request id clears the streaming state.
    void endTurnIfCurrent(const std::optional<QUuid> &requestID);

    Environment m_env;
    StreamReveal m_reveal;
    QList<Interceptor> m_interceptors;

    QString m_query;
    QList<ConversationTurn> m_turns;
    QList<AnthropicClient::Message> m_apiMessages;
    QList<AttachedDocument> m_attachedDocuments;
    QStringList m_conversationDocumentIDs;
    AIModel m_selectedModel = AIModel::gpt6Luna;
    bool m_autoModelEnabled = false;
    ReasoningChoice m_reasoningChoice = ReasoningChoice::automatic;
    bool m_webSearchEnabled = true;
    bool m_isInChatMode = false;
    bool m_isStreaming = false;
    bool m_isGeneratingImage = false;
    std::optional<QString> m_activeToolStatus;
    bool m_isRunningToolBatch = false;
    bool m_isSearchingWeb = false;
    bool m_searchWasPaused = false;
    QList<WebSource> m_currentSources;
    QList<TurnContext> m_liveContexts;
    QString m_recentPromptTitle;
    std::optional<std::pair<QString, bool>> m_pendingExternalPresentation;
    std::optional<QUuid> m_activeRequestID;
    TaskHandle m_streamTask;
    std::optional<ToolAttribution> m_pendingToolAttribution;
    TurnTiming m_timing;
    std::optional<QString> m_loadedSessionID;
    int m_loadedBaseMessageCount = 0;
    /// The failed turns of the conversation, kept out of m_apiMessages for the stored copy.
    QList<InterruptedExchange> m_interruptedTurns;
    /// The turn ids of the failed turns a resumed conversation was stored with.
    QList<QUuid> m_loadedInterruptedTurns;
    QString m_newSessionID = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    /// The saves of ended conversations still running; they hold their own copies and outlive
    /// the conversation they came from.
    RunningTasks m_endTasks;
    QList<std::function<void()>> m_resetHooks;
    bool m_forceVaultRecall = false;
    std::optional<QUuid> m_conversationProjectID;
    bool m_showingHistory = false;
    bool m_showingProjects = false;
    bool m_showingActions = false;
    bool m_showingClipboard = false;
    bool m_showingRelease = false;
    bool m_freshnessNudgeDismissed = false;
    bool m_contextStripDismissed = false;
    bool m_showsTasteNotice = false;
    /// The refine pick of the next request; the chat's style requests (reset with the notice).
    std::optional<TasteFeedbackLogic::Kind> m_pendingTasteReaction;
    IntelligenceTasteLogic::SessionOverride m_tasteOverride;
    QString m_documentError;
    QString m_conversationSaveError;
    QString m_screenSecretWarning;
    bool m_screenContextFailed = false;
    bool m_isCapturingContext = false;
    std::optional<QString> m_screenContextAppName;
    bool m_fullDocumentContextCaptured = false;
    bool m_screenContextCaptured = false;
    quint64 m_screenRefreshGeneration = 0;
    std::optional<DetectedIntent> m_detectedIntent;
    quint64 m_intentGeneration = 0;
    std::optional<QString> m_conversationSourceApp;
    std::optional<QString> m_conversationSourceDomain;
    QStringList m_conversationDetectedSecrets;
    /// Stopped when the view model goes, so a pending screen wait ends without touching it.
    std::stop_source m_lifetime;
    std::optional<EmailFlowState> m_emailFlow;
    /// The resumer of the call waiting on the e-mail review; none when the card was opened without one.
    std::optional<OneShot<EmailReviewOutcome>> m_pendingEmailContinuation;
    TaskHandle m_emailSendTask;
    /// The pre-send check of an approved e-mail is asking; a second approval waits for it.
    bool m_emailSendChecking = false;
    bool m_emailAutoGenerate = false;
    bool m_emailDraftIsGenerating = false;
    bool m_emailComposeMode = false;
    /// The running draft generation; an older one's result is dropped.
    std::optional<QUuid> m_emailDraftGeneration;
    std::unique_ptr<ActionLedger> m_ownLedger;
    ReviewFlows *m_reviewFlows = nullptr;
    ConversationToolUse m_toolUse;
    QList<VaultCitation> m_vaultToolCitations;
    QList<ContextEngine::CapturableItem> m_capturableItems;
    bool m_isLoadingCapturableItems = false;
    /// The reads of picked items still running; each holds its own items.
    RunningTasks m_captureTasks;
    void setLoadingCapturableItems(bool loading);
    QCoro::Task<void> attachCapturedItems(QList<ContextEngine::CapturableItem> items, std::stop_token stop);
    /// Adds the marks of one tool call to the conversation's.
    void noteToolUse(const ConversationToolUse &marks);

    void setEmailFlow(std::optional<EmailFlowState> flow);
    void resolveEmailReview(EmailReviewOutcome outcome);
    QCoro::Task<void> performEmailSend(EmailDraft draft, std::optional<QUuid> ledgerID);
    QCoro::Task<void> approveEmailChecked(EmailDraft draft);
    /// The e-mail's ledger record, made when the draft has none yet.
    void ensureEmailLedgerRecord(const EmailDraft &draft);

    // Files attached from the composer (SpotlightViewModelAttach.cpp).
public:
    [[nodiscard]] int loadingDocumentCount() const { return m_loadingDocumentCount; }
    /// Another item fits the next message: attached plus loading is below five.
    [[nodiscard]] bool canAttachMoreDocuments() const;
    /// Attaches one file: refused with a sentence in documentError when five items are attached or
    /// loading, else counted as loading and read off the main thread (an image file becomes an
    /// image, anything else goes through the document extractor).
    Q_INVOKABLE void attachFiles(const QUrl &url);
    /// Removes every attached document with this id; the others keep their order.
    void removeAttachedDocument(const QUuid &id);
    /// Stops every file still being read (a PDF's reader is ended at once); none of them is
    /// attached and no sentence is shown.
    void cancelDocumentReads();

    // Pasted text and images (SpotlightViewModelPaste.cpp).
    /// Attaches trimmed clipboard text as "Pasted from clipboard"; blank text adds nothing.
    void attachPastedText(const QString &text);
    /// Attaches the image as a JPEG of at most 2576 pixels on its longer side.
    void attachPastedImage(const QImage &image);
    /// The panel's paste key: an image file, image data or long text on `data` (the clipboard when
    /// null) becomes an attachment and true is returned; false lets the composer paste.
    Q_INVOKABLE bool handlePaste(const QMimeData *data = nullptr);

Q_SIGNALS:
    void loadingDocumentCountChanged();

private:
    /// The read of one file; publishes through documentLoaded or documentLoadFailed unless the
    /// view model is gone or the read was stopped (the conversation reset stops it).
    QCoro::Task<void> loadAttachment(QUrl url, std::stop_token stop);
    void documentLoaded(AttachedDocument document);
    /// Adds one document after the attached ones.
    void appendAttachedDocument(AttachedDocument document);
    void documentLoadFailed(const QString &description);
    void setLoadingDocumentCount(int count);
    /// Stops the reads in flight and forgets them (the conversation reset).
    void cancelAttachmentReads();
    int m_loadingDocumentCount = 0;
    RunningTasks m_documentLoadTasks;
};
