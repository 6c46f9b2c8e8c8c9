/*
 * Presents a conversation to the panel's interface: it gathers model, dictation, settings and
 * review flow state into one SpotlightViewInputs snapshot and passes that to stateless logic
 * helpers that decide sections, labels and heights. Most getters build a fresh snapshot on demand,
 * so little derived state is stored here. Change signals lead to observe(), which compares the
 * snapshot with the last one in m_seen, runs the reactions whose values differ and then emits
 * stateChanged. Size changes go through the HeightBroadcaster, which calls back into
 * reportContentHeight() to post the wanted height on the event bus. The view model may be null at
 * any time, and the code then falls back to empty or default values.
 */
#include "panel/ui/SpotlightView.h"

#include "base/EventBus.h"
#include "panel/ui/MentionTokenImage.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "context/insert/FieldInserter.h"
#include "conversation/ConversationStore.h"
#include "conversation/SpotlightViewModel.h"
#include "panel/ui/PanelSheet.h"
#include "dictation/DictationState.h"
#include "platform/screens/SearchBarSize.h"
#include "platform/x11/X11WindowShape.h"
#include "panel/composer/AttachmentStripLogic.h"
#include "panel/composer/ComposerControlsLogic.h"
#include "panel/composer/ComposerKeyLogic.h"
#include "panel/composer/ComposerQueryLogic.h"
#include "panel/composer/SearchBarLogic.h"
#include "panel/composer/SuggestionPanelLogic.h"
#include "panel/markdown/AssistantDisplayText.h"

#include <QGuiApplication>
#include <QSet>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// Gives the interface a string key for a section. No section gives an empty string, so the other
// side can test for emptiness instead of handling an optional.
QString sectionName(std::optional<SpotlightBodySection> section)
{
    if (!section)
        return {};
    using S = SpotlightBodySection;
    // The switch has no default, which lets a compiler with switch warnings point out a newly
    // added section. The return after it covers a value outside the enumerators.
    switch (*section) {
    case S::skills:
        return u"skills"_s;
    case S::projects:
        return u"projects"_s;
    case S::note:
        return u"note"_s;
    case S::folderDelete:
        return u"folderDelete"_s;
    case S::vaultCreate:
        return u"vaultCreate"_s;
    case S::calendarDelete:
        return u"calendarDelete"_s;
    case S::memoryChange:
        return u"memoryChange"_s;
    case S::repo:
        return u"repo"_s;
    case S::slack:
        return u"slack"_s;
    case S::history:
        return u"history"_s;
    case S::clipboard:
        return u"clipboard"_s;
    case S::actions:
        return u"actions"_s;
    case S::release:
        return u"release"_s;
    case S::response:
        return u"response"_s;
    }
    return {};
}

// Unlike the two neighbouring name functions, this one falls back to a real name, so the activity
// indicator receives "thinking" rather than an empty key for an unexpected value.
QString activityName(AssistantActivity::Case kind)
{
    using C = AssistantActivity::Case;
    switch (kind) {
    case C::usingTool:
        return u"usingTool"_s;
    case C::thinking:
        return u"thinking"_s;
    case C::searchingWeb:
        return u"searchingWeb"_s;
    case C::creatingImage:
        return u"creatingImage"_s;
    }
    return u"thinking"_s;
}

QString kindName(SlashSuggestion::Kind kind)
{
    using K = SlashSuggestion::Kind;
    switch (kind) {
    case K::mention:
        return u"mention"_s;
    case K::reasoning:
        return u"reasoning"_s;
    case K::command:
        return u"command"_s;
    case K::zuzLink:
        return u"zuzLink"_s;
    case K::copilot:
        return u"copilot"_s;
    case K::skill:
        return u"skill"_s;
    }
    return {};
}

} // namespace

// Delegates with the shared services. The field inserter is set here and not in the delegated
// constructor, so code that passes its own bus, settings and clock must call setFieldInserter()
// itself if it wants one.
SpotlightView::SpotlightView(QObject *parent)
    : SpotlightView(EventBus::shared(), Settings::shared(), systemClock(), parent)
{
    setFieldInserter(&FieldInserter::shared());
}

// The order of construction matters. The lifecycle takes *m_heights by reference, the alert
// handler schedules through m_heights, and setDictation() registers a source on m_alerts, so each
// object is created before the step that uses it. Dictation comes from DictationState::shared()
// here too, whatever bus, settings and clock were passed in.
SpotlightView::SpotlightView(EventBus &bus, Settings &settings, Clock &clock, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
    , m_settings(settings)
    , m_clock(clock)
{
    // The callback is reportContentHeight(), which reads m_lifecycle state and m_alerts. Both are
    // created further down, so nothing may trigger a report synchronously before the constructor
    // has finished.
    m_heights = std::make_unique<HeightBroadcaster>([this] { reportContentHeight(); }, m_clock);
    // The lifecycle reaches the conversation through these callbacks instead of holding the model.
    // They look up m_viewModel when called, so replacing the model needs no rewiring, and without
    // a model the queries answer false and the commands do nothing.
    SpotlightViewLifecycle::Engine engine {
        .isInChatMode = [this] { return m_viewModel && m_viewModel->isInChatMode(); },
        .hasConversationContent = [this] { return m_viewModel && m_viewModel->hasConversationContent(); },
        // Saves the conversation when it grew, then starts an empty one.
        .endConversation =
            [this] {
                if (m_viewModel)
                    m_viewModel->endConversation();
            },
        .setWebSearchEnabled =
            [this](bool enabled) {
                if (m_viewModel)
                    m_viewModel->setWebSearchEnabled(enabled);
            },
        // On an X11 display only a compositor draws a window's opacity over what lies behind it.
        .windowFades =
            [] {
                // On a platform such as "wayland" the first test is already true and the
                // compositor watcher isn't asked. On "xcb" the answer is whatever the watcher
                // reports at that moment, so it can differ between calls.
                return QGuiApplication::platformName() != QLatin1String("xcb")
                    || X11CompositorWatcher::shared().isActive();
            },
    };
    m_lifecycle = std::make_unique<SpotlightViewLifecycle>(
        m_bus, m_settings, std::move(engine), *m_heights, m_scrollBox, m_clock);
    connect(
        m_lifecycle.get(), &SpotlightViewLifecycle::isPanelVisibleChanged, this, &SpotlightView::isPanelVisibleChanged);
    connect(m_lifecycle.get(), &SpotlightViewLifecycle::focusRequested, this, &SpotlightView::focusRequested);
    connect(
        m_lifecycle.get(), &SpotlightViewLifecycle::measuredResponseHeightChanged, this, &SpotlightView::stateChanged);
    // Bar width, column width and the intent detection input are read from the settings on demand.
    // Any changed value therefore emits stateChanged, without filtering by key.
    connect(&m_settings, &Settings::valueChanged, this, [this] { Q_EMIT stateChanged(); });
    m_alerts = std::make_unique<PanelAlerts>();
    connect(m_alerts.get(), &PanelAlerts::changed, this, [this] { m_heights->scheduleHeightBroadcast(); });
    setDictation(&DictationState::shared());
}

SpotlightView::~SpotlightView() = default;

QObject *SpotlightView::viewModelObject() const
{
    return m_viewModel;
}

// The cast yields null for a null object or one of another type, so passing either detaches the
// current model.
void SpotlightView::setViewModelObject(QObject *model)
{
    setViewModel(qobject_cast<SpotlightViewModel *>(model));
}

// Swaps the model in a fixed order: drop the old connections, store the pointer, connect, reseed
// m_seen, then notify. connectModel() and inputs() both read m_viewModel, so the pointer has to be
// stored before they run.
void SpotlightView::setViewModel(SpotlightViewModel *model)
{
    if (m_viewModel == model)
        return;
    // The old model must be cut off first. Otherwise its signals would still reach observe(),
    // which would then read the new model's state in answer to them.
    for (const auto &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_viewModel = model;
    connectModel();
    connectDocumentErrorAlert();
    // Starts from defaults and copies in the new model's values, so that what the model already
    // holds doesn't count as a change later. With a model that arrives with 4 turns, turnCount
    // becomes 4 and the next observe() asks for no scrolling; left at its old value it could.
    m_seen = {};
    if (m_viewModel) {
        const SpotlightViewInputs in = inputs();
        m_seen.hasConversationContent = in.hasConversationContent;
        m_seen.isStreaming = in.isStreaming;
        m_seen.isInChatMode = in.isInChatMode;
        m_seen.showingHistory = in.showingHistory;
        m_seen.showingClipboard = in.showingClipboard;
        m_seen.showingActions = in.showingActions;
        m_seen.slashCount = in.slashSuggestionCount;
        m_seen.turnCount = int(m_viewModel->turns().size());
        m_seen.query = in.query;
        m_seen.affordance = SpotlightViewLogic::belowBarAffordance(in);
    }
    Q_EMIT viewModelChanged();
    Q_EMIT transcriptChanged();
    Q_EMIT attachmentsChanged();
    Q_EMIT stateChanged();
}

QObject *SpotlightView::dictationObject() const
{
    return m_dictation;
}

// Replaces the dictation source and the alert that shows its last error. The final observe() is
// needed because the recording and transcribing flags in inputs() come from this object.
void SpotlightView::setDictation(DictationState *dictation)
{
    if (m_dictation == dictation)
        return;
    for (const auto &connection : std::as_const(m_dictationConnections))
        disconnect(connection);
    m_dictationConnections.clear();
    m_dictation = dictation;
    if (dictation) {
        m_dictationConnections << connect(dictation, &DictationState::changed, this, &SpotlightView::observe);
        m_dictationConnections << connect(dictation, &QObject::destroyed, this, [this] { setDictation(nullptr); });
        // The two lambdas hold the plain dictation pointer, so this alert source must not outlive
        // the object. The null branch below removes it.
        m_alerts->setSource(PanelAlertKind::dictation, dictation, &DictationState::changed,
            { .text = [dictation] { return dictation->lastError(); }, .clear = [dictation] { dictation->clearLastError(); } });
    } else {
        m_alerts->removeSource(PanelAlertKind::dictation);
    }
    Q_EMIT dictationChanged();
    observe();
}

// Suggestions and the message body are worked out from the query together with the vocabulary. A
// new vocabulary can change the row count while the query stays the same, hence the observe().
void SpotlightView::setVocabulary(ComposerVocabulary vocabulary)
{
    m_vocabulary = std::move(vocabulary);
    observe();
}

QObject *SpotlightView::repoBrowser() const
{
    return m_repoBrowserObject;
}

// The interface pointer carries no lifetime information of its own, so it is handed out only while
// m_repoBrowserObject is non-null. Code here should go through this method rather than read
// m_repoBrowser directly.
PanelSheet *SpotlightView::liveRepoBrowser() const
{
    return m_repoBrowserObject ? m_repoBrowser : nullptr;
}

// Compares with the live browser, so a stored interface pointer whose object pointer is null
// counts as no browser. Passing null disconnects the old one and leaves both pointers null.
void SpotlightView::setRepoBrowser(PanelSheet *browser)
{
    if (liveRepoBrowser() == browser)
        return;
    disconnect(m_repoBrowserConnection);
    m_repoBrowser = browser;
    m_repoBrowserObject = browser ? browser->sheetObject() : nullptr;
    if (browser)
        m_repoBrowserConnection = browser->onChange(this, [this] {
            // The section opens, closes or turns into its progress strip: the window follows.
            m_heights->scheduleHeightBroadcast();
            observe();
        });
    Q_EMIT repoBrowserChanged();
    observe();
}

// Links the model's signals to observe() and keeps the handles in m_modelConnections, which is
// what lets setViewModel() undo them. A single update may emit several of these signals. The extra
// observe() runs are harmless, because they find no difference and merely emit stateChanged again.
void SpotlightView::connectModel()
{
    if (!m_viewModel)
        return;
    SpotlightViewModel *vm = m_viewModel;
    const auto watch = [&](auto signal) { m_modelConnections << connect(vm, signal, this, &SpotlightView::observe); };
    watch(&SpotlightViewModel::queryChanged);
    watch(&SpotlightViewModel::hasStreamingTextChanged);
    watch(&SpotlightViewModel::isStreamingChanged);
    watch(&SpotlightViewModel::isInChatModeChanged);
    watch(&SpotlightViewModel::activeToolStatusChanged);
    watch(&SpotlightViewModel::isSearchingWebChanged);
    watch(&SpotlightViewModel::recentPromptTitleChanged);
    watch(&SpotlightViewModel::apiMessagesChanged);
    watch(&SpotlightViewModel::isGeneratingImageChanged);
    watch(&SpotlightViewModel::hasConversationContentChanged);
    watch(&SpotlightViewModel::selectedModelChanged);
    watch(&SpotlightViewModel::autoModelEnabledChanged);
    watch(&SpotlightViewModel::webSearchEnabledChanged);
    watch(&SpotlightViewModel::reasoningChoiceChanged);
    watch(&SpotlightViewModel::turnsChanged);
    watch(&SpotlightViewModel::attachedDocumentsChanged);
    watch(&SpotlightViewModel::loadingDocumentCountChanged);
    watch(&SpotlightViewModel::screenSecretWarningChanged);
    watch(&SpotlightViewModel::screenContextFailedChanged);
    watch(&SpotlightViewModel::isCapturingContextChanged);
    watch(&SpotlightViewModel::screenContextAppNameChanged);
    watch(&SpotlightViewModel::detectedIntentChanged);
    watch(&SpotlightViewModel::freshnessNudgeDismissedChanged);
    watch(&SpotlightViewModel::showingHistoryChanged);
    watch(&SpotlightViewModel::showingClipboardChanged);
    watch(&SpotlightViewModel::showingActionsChanged);
    m_modelConnections << connect(vm->reviewFlows(), &ReviewFlows::memoryChangeFlowChanged, this, &SpotlightView::observe);
    m_modelConnections << connect(vm->reviewFlows(), &ReviewFlows::noteFlowChanged, this, &SpotlightView::observe);
    m_modelConnections << connect(vm->reviewFlows(), &ReviewFlows::folderDeleteFlowChanged, this, &SpotlightView::observe);
    m_modelConnections << connect(vm->reviewFlows(), &ReviewFlows::vaultCreateFlowChanged, this, &SpotlightView::observe);
    watch(&SpotlightViewModel::showingProjectsChanged);
    watch(&SpotlightViewModel::showingReleaseChanged);
    watch(&SpotlightViewModel::screenContextCapturedChanged);
    watch(&SpotlightViewModel::fullDocumentContextCapturedChanged);
    watch(&SpotlightViewModel::contextStripDismissedChanged);
    // Every step of a flow may change its section (a strip becomes a card): the height follows.
    for (auto signal : { &ReviewFlows::noteFlowChanged, &ReviewFlows::folderDeleteFlowChanged,
             &ReviewFlows::vaultCreateFlowChanged, &ReviewFlows::calendarDeleteFlowChanged,
             &ReviewFlows::slackPostFlowChanged, &ReviewFlows::memoryChangeFlowChanged })
        m_modelConnections << connect(vm->reviewFlows(), signal, this, &SpotlightView::rowPortsChanged);
    // turnsChanged was already connected to observe() above, and Qt calls slots in connection
    // order. observe() therefore runs before transcriptChanged goes out, which is one reason the
    // scroll request made there is put off to a later event loop pass.
    m_modelConnections << connect(vm, &SpotlightViewModel::turnsChanged, this, &SpotlightView::transcriptChanged);
    m_modelConnections << connect(
        vm, &SpotlightViewModel::attachedDocumentsChanged, this, &SpotlightView::attachmentsChanged);
    m_modelConnections << connect(
        vm, &SpotlightViewModel::loadingDocumentCountChanged, this, &SpotlightView::attachmentsChanged);
    m_modelConnections << connect(vm, &QObject::destroyed, this, [this] { setViewModel(nullptr); });
}

// The change reactions: each runs only when its value really changed.
void SpotlightView::observe()
{
    // Without a model there is nothing to compare, so m_seen stays untouched and listeners are
    // merely told to read their values again.
    if (!m_viewModel) {
        Q_EMIT stateChanged();
        return;
    }
    const SpotlightViewInputs in = inputs();
    // Begins as a copy of the last snapshot, so a field that isn't assigned below keeps its value
    // and can't look like a change.
    Observed now = m_seen;
    now.hasConversationContent = in.hasConversationContent;
    now.isStreaming = in.isStreaming;
    now.isInChatMode = in.isInChatMode;
    now.showingHistory = in.showingHistory;
    now.showingClipboard = in.showingClipboard;
    now.showingActions = in.showingActions;
    now.showingProjects = in.showingProjects;
    now.showingRelease = in.showingRelease;
    // Packs the open flows into one integer, a bit each, so a single comparison notices any of
    // them opening or closing. An open note flow gives 1 and an open repository browser 64,
    // together 65. Going from the note flow to the folder flow changes 1 to 2, which counts as a
    // change although one flow is open in both cases.
    now.flows = int(in.noteFlow) | int(in.folderDeleteFlow) << 1 | int(in.vaultCreateFlow) << 2
        | int(in.calendarDeleteFlow) << 3 | int(in.memoryChangeFlow) << 4 | int(in.slackPostFlow) << 5
        | int(in.repoFlow) << 6;
    // A section can gain or lose its progress strip while staying the current section. That
    // changes its height but not the flow bits, so progress is tracked as a value of its own.
    const auto section = SpotlightViewLogic::currentBodySection(in);
    now.sectionHasProgress = section && sectionHasProgress(*section);
    now.hasDetectedIntent = in.hasDetectedIntent;
    now.applicationCount = in.applicationSuggestionCount;
    now.slashCount = in.slashSuggestionCount;
    now.turnCount = int(m_viewModel->turns().size());
    now.query = in.query;
    now.affordance = SpotlightViewLogic::belowBarAffordance(in);
    now.showsAttachmentStrip = AttachmentStripLogic::showsAttachmentStrip(
        section, in.attachedDocumentCount, in.loadingDocumentCount);
    // The new snapshot is stored before any reaction runs. A reaction may change the model and
    // bring control back into observe(), for example through withdrawDetectedIntent(), and that
    // nested call must compare with the current values or it would repeat the same reactions.
    const Observed was = std::exchange(m_seen, now);

    if (now.hasConversationContent != was.hasConversationContent)
        m_heights->reportOnNextTurn();
    if (now.isStreaming != was.isStreaming)
        m_heights->scheduleHeightBroadcast();
    if (now.slashCount != was.slashCount) {
        // The clamp takes the total of both lists. If the slash rows drop from 4 to 2 while 3
        // application rows remain, the highlight is limited to 5 rows.
        SpotlightViewLogic::clampSuggestionHighlight(m_highlight, now.slashCount + in.applicationSuggestionCount);
        m_heights->scheduleHeightBroadcast();
    }
    if (now.applicationCount != was.applicationCount) {
        // Repeats the clamp for the application list, since it can change while the slash count
        // stays the same. The flag below is true when, say, 5 rows become 3 with no conversation
        // and no open section; growing from 3 to 5 passes false.
        SpotlightViewLogic::clampSuggestionHighlight(m_highlight, now.slashCount + now.applicationCount);
        // A shrinking list in an empty panel is reported late, so the rows leave before the window shrinks.
        m_heights->applicationCountChanged(now.applicationCount < was.applicationCount && !in.hasConversationContent
            && SpotlightViewLogic::currentBodySection(in) == std::nullopt);
    }
    if (now.showingProjects != was.showingProjects || now.showingRelease != was.showingRelease
        || now.flows != was.flows || now.sectionHasProgress != was.sectionHasProgress
        || now.hasDetectedIntent != was.hasDetectedIntent)
        m_heights->scheduleHeightBroadcast();
    // Reacting to the compared text rather than to the model's signal means that a signal with an
    // unchanged query doesn't reset the highlight.
    if (now.query != was.query)
        queryChanged();
    if (now.isInChatMode != was.isInChatMode)
        m_lifecycle->chatModeChanged(now.isInChatMode);
    // The history and clipboard screens take their own height: the window follows them.
    if (now.affordance != was.affordance || now.showingHistory != was.showingHistory
        || now.showingClipboard != was.showingClipboard || now.showingActions != was.showingActions
        || now.showsAttachmentStrip != was.showsAttachmentStrip)
        m_heights->scheduleHeightBroadcast();
    // The history holds the keyboard in its filter; once it goes, however it went, the composer
    // takes the keyboard back.
    if (was.showingHistory && !now.showingHistory)
        QTimer::singleShot(0, this, [this] { Q_EMIT focusRequested(); });
    // A changed count leads here, so text that grows inside an existing turn doesn't. The scroll
    // box is told whether the newest turn is the user's and decides whether to scroll. Because the
    // request is deferred, isFollowing is checked again at that time, in case following has
    // stopped in between.
    if (now.turnCount != was.turnCount) {
        const auto &turns = m_viewModel->turns();
        const bool newestIsUser = !turns.isEmpty() && turns.constLast().role == ConversationTurn::Role::user;
        if (m_scrollBox.turnsChanged(newestIsUser)) {
            QTimer::singleShot(0, this, [this] {
                if (m_scrollBox.state.isFollowing)
                    Q_EMIT scrollToBottomRequested();
            });
        }
    }
    Q_EMIT stateChanged();
}

// Applies what the logic decides for a new query. It is called from observe() with a model
// present, which is why m_viewModel is used without a check. Withdrawing the intent can lead back
// into observe(), so it comes last.
void SpotlightView::queryChanged()
{
    const SpotlightViewInputs in = inputs();
    const auto reaction
        = SpotlightViewLogic::queryChanged(in.query, in.applicationSuggestionCount, in.hasDetectedIntent);
    if (reaction.resetsHighlight)
        m_highlight = SuggestionHighlight {};
    if (reaction.withdrawsIntent)
        m_viewModel->withdrawDetectedIntent();
}

// Builds the snapshot from scratch on each call, so callers that need several answers should take
// it once and reuse it, as observe() does. That also keeps the answers consistent with each other.
SpotlightViewInputs SpotlightView::inputs() const
{
    SpotlightViewInputs in;
    in.intentDetectionEnabled = m_settings.value(SettingsKeys::intentDetectionEnabled);
    if (m_dictation) {
        in.isRecording = m_dictation->isRecording();
        in.isTranscribing = m_dictation->isTranscribing();
    }
    // Without a model, the intent setting and the dictation flags are filled in and the rest keeps
    // its defaults. Getters built on inputs() therefore need no null check of their own.
    if (!m_viewModel)
        return in;
    const SpotlightViewModel &vm = *m_viewModel;
    in.hasConversationContent = vm.hasConversationContent();
    in.isStreaming = vm.isStreaming();
    in.hasStreamingText = vm.hasStreamingText();
    in.isInChatMode = vm.isInChatMode();
    // Properties read by name aren't checked by the compiler. If the string doesn't match a
    // property, the QVariant is invalid and toBool() gives false without an error, so renaming
    // such a property on the model means changing the string here too.
    in.showingClipboard = vm.property("showingClipboard").toBool();
    in.showingActions = vm.property("showingActions").toBool();
    in.isGeneratingImage = vm.isGeneratingImage();
    in.isSearchingWeb = vm.isSearchingWeb();
    in.activeToolStatus = vm.activeToolStatus();
    in.recentPromptTitle = vm.recentPromptTitle();
    // The header names the conversation as History does: by its first request.
    const QList<AnthropicClient::Message> &messages = vm.apiMessages();
    // A title is taken only once a message with the user role exists. Before that
    // conversationTitle keeps its default.
    if (std::any_of(messages.begin(), messages.end(), [](const auto &m) { return m.role == u"user"_s; }))
        in.conversationTitle = ConversationStore::title(messages);
    in.attachedDocumentCount = int(vm.attachedDocuments().size());
    in.loadingDocumentCount = vm.loadingDocumentCount();
    in.hasScreenSecretWarning = !vm.screenSecretWarning().isEmpty();
    in.screenContextFailed = vm.screenContextFailed();
    in.hasDetectedIntent = vm.detectedIntent().has_value();
    in.freshnessNudgeDismissed = vm.freshnessNudgeDismissed();
    in.showingHistory = vm.showingHistory();
    in.memoryChangeFlow = vm.reviewFlows()->memoryChange().state().has_value();
    in.showingProjects = vm.property("showingProjects").toBool();
    in.showingRelease = vm.property("showingRelease").toBool();
    const FlowProgress::Flows flows = flowStates();
    in.noteFlow = flows.note.has_value();
    in.folderDeleteFlow = flows.folderDelete.has_value();
    in.vaultCreateFlow = flows.vaultCreate.has_value();
    in.calendarDeleteFlow = flows.calendarDelete.has_value();
    in.slackPostFlow = flows.slack.has_value();
    // The repository browser isn't one of the flow states. It counts as a flow while its sheet is
    // alive and open.
    in.repoFlow = liveRepoBrowser() && liveRepoBrowser()->isOpen();
    in.screenContextCaptured = vm.screenContextCaptured();
    in.contextStripDismissed = vm.property("contextStripDismissed").toBool();
    in.contextChipCount = int(contextChipList().size());
    in.autoModelEnabled = vm.autoModelEnabled();
    in.selectedModel = vm.selectedModel();
    in.webSearchEnabled = vm.webSearchEnabled();
    in.query = vm.query();
    in.messageBody = ComposerQueryLogic::messageBody(in.query, currentVocabulary());
    // Uses the same query, vocabulary and cursor as slashRows(), and must keep doing so, or the
    // highlight would be clamped to a different number of rows than the list shows.
    in.slashSuggestionCount
        = int(ComposerQueryLogic::slashSuggestions(in.query, currentVocabulary(), m_queryCursor).size());
    // The composer's application list.
    if (m_applicationRows.count)
        in.applicationSuggestionCount = m_applicationRows.count(in);
    // The application row counter receives the snapshot itself, so it is called last, when the
    // other fields are filled in. A field added after that call would still have its default value
    // inside the counter.
    return in;
}

bool SpotlightView::isConversationVisible() const
{
    return SpotlightViewLogic::isConversationVisible(inputs());
}

QString SpotlightView::bodySection() const
{
    return sectionName(SpotlightViewLogic::currentBodySection(inputs()));
}

bool SpotlightView::bodyCoversCard() const
{
    const auto section = SpotlightViewLogic::currentBodySection(inputs());
    return section && SpotlightViewLogic::coversPanelCard(*section);
}

QString SpotlightView::chatModeSection() const
{
    return sectionName(SpotlightViewLogic::chatModeSection(inputs()));
}

QString SpotlightView::belowBarAffordance() const
{
    return SpotlightViewLogic::affordanceName(SpotlightViewLogic::belowBarAffordance(inputs()));
}

// Gives 0 when no section is open. The measured response height and the suggestion panel height
// are passed along, so the result follows the last measurement and the current query.
double SpotlightView::sectionHeight() const
{
    const SpotlightViewInputs in = inputs();
    const auto section = SpotlightViewLogic::currentBodySection(in);
    if (!section)
        return 0;
    return SpotlightViewLogic::sectionHeight(
        *section, in, measuredResponseHeight(), sectionHasProgress(*section), suggestionPanelHeight());
}

bool SpotlightView::sectionHasProgress(SpotlightBodySection section) const
{
    // The repository browser draws its own strip while it loads; the other flows use the section's.
    if (section == SpotlightBodySection::repo && liveRepoBrowser() && liveRepoBrowser()->showsProgress())
        return true;
    return !sectionProgress().isEmpty();
}

QString SpotlightView::headerTitle() const
{
    return SpotlightViewLogic::headerTitle(inputs());
}

bool SpotlightView::showsDragHandle() const
{
    return SpotlightViewLogic::showsDragHandle(inputs());
}

QString SpotlightView::barContent() const
{
    switch (SearchBarLogic::content(inputs())) {
    case SearchBarLogic::Content::input:
        return u"input"_s;
    case SearchBarLogic::Content::generating:
        return u"generating"_s;
    case SearchBarLogic::Content::dictation:
        return u"dictation"_s;
    }
    return u"input"_s;
}

bool SpotlightView::isBusy() const
{
    return SearchBarLogic::isBusy(inputs());
}

QString SpotlightView::activityKind() const
{
    return activityName(SpotlightViewLogic::currentStatus(inputs()).kind);
}

QString SpotlightView::activityToolStatus() const
{
    return SpotlightViewLogic::currentStatus(inputs()).toolStatus;
}

QString SpotlightView::leadingGlyph() const
{
    return SearchBarLogic::leadingGlyph(inputs().hasConversationContent);
}

bool SpotlightView::showsClearButton() const
{
    return SearchBarLogic::showsClearButton(inputs());
}

QString SpotlightView::clearButtonIcon() const
{
    return SearchBarLogic::clearButtonIcon(inputs().isStreaming);
}

// Works from the full query and the number of attached documents. Documents that are still loading
// aren't passed to the check.
bool SpotlightView::canSend() const
{
    const SpotlightViewInputs in = inputs();
    return ComposerKeyLogic::canSend(in.query, in.attachedDocumentCount);
}

// Bundles the button's state in one map, so the symbol, opacity and action come from the same
// decision and can't disagree. While streaming, that decision also knows whether a message could
// be sent.
QVariantMap SpotlightView::sendButton() const
{
    const auto button = SearchBarLogic::sendButton(inputs().isStreaming, canSend());
    return {
        { u"stops"_s, button.action == SearchBarLogic::SendButton::Action::stop },
        { u"symbol"_s, button.symbol },
        { u"opacity"_s, button.opacity },
        { u"enabled"_s, button.enabled },
    };
}

QString SpotlightView::messageBody() const
{
    return m_viewModel ? ComposerQueryLogic::messageBody(m_viewModel->query(), currentVocabulary()) : QString();
}

// Rebuilds the whole query from the old query and the new body, because the query can hold more
// than the body shown in the field. Returning early on an equal body keeps a field that echoes its
// own text from setting the query again.
void SpotlightView::setMessageBody(const QString &body)
{
    if (!m_viewModel || body == messageBody())
        return;
    m_viewModel->setQuery(ComposerQueryLogic::queryWithMessageBody(m_viewModel->query(), body, currentVocabulary()));
}

QString SpotlightView::placeholder() const
{
    const SpotlightViewInputs in = inputs();
    return ComposerQueryLogic::composerPlaceholder(
        in.query, currentVocabulary(), SpotlightViewLogic::isConversationVisible(in), false);
}

// Shows the fixed follow-up text unless the query holds a typed command or skill, in which case
// that one's placeholder is more useful. Without a model the query is empty.
QString SpotlightView::followUpPlaceholder() const
{
    const QString query = m_viewModel ? m_viewModel->query() : QString();
    const ComposerVocabulary vocabulary = currentVocabulary();
    const bool armed
        = ComposerQueryLogic::typedCommand(query, vocabulary) || ComposerQueryLogic::typedSkill(query, vocabulary);
    return armed ? placeholder() : u"Follow up\u2026"_s;
}

QList<SlashSuggestion> SpotlightView::slashRows() const
{
    return m_viewModel
        ? ComposerQueryLogic::slashSuggestions(m_viewModel->query(), currentVocabulary(), m_queryCursor)
        : QList<SlashSuggestion> {};
}


// Turns the rows into maps for the interface. Rows of the reasoning kind are disabled while an
// answer streams, and the one matching the current choice is marked. Availability and tint are
// looked up for mentions; other kinds count as available and get white.
QVariantList SpotlightView::suggestions() const
{
    const bool streaming = m_viewModel && m_viewModel->isStreaming();
    const ReasoningChoice current = m_viewModel ? m_viewModel->reasoningChoice() : ReasoningChoice::automatic;
    QVariantList rows;
    const ComposerAvailability availability = currentVocabulary().availability;
    for (const SlashSuggestion &row : slashRows()) {
        const bool reasoning = row.kind == SlashSuggestion::Kind::reasoning;
        const bool mention = row.kind == SlashSuggestion::Kind::mention;
        const QString subtitle = row.subtitle(availability);
        // No tip that only says again what the row shows under its name.
        QString tooltip = mention ? SuggestionTextLogic::chooserTooltip(row.mention, availability) : QString();
        if (tooltip == subtitle)
            tooltip.clear();
        rows << QVariantMap {
            { u"id"_s, row.id() },
            { u"title"_s, row.title() },
            { u"subtitle"_s, subtitle },
            { u"symbol"_s, row.symbolName() },
            { u"logo"_s, row.logoAsset(availability).value_or(QString()) },
            { u"logoSource"_s, MentionTokenImage::logoUrl(row.logoAsset(availability)) },
            { u"kind"_s, kindName(row.kind) },
            { u"enabled"_s, !(reasoning && streaming) },
            { u"current"_s, reasoning && row.reasoning == current },
            { u"badge"_s, SuggestionTextLogic::badge(row.kind) },
            { u"available"_s, !mention || MentionSources::isAvailable(row.mention, availability) },
            { u"tint"_s, mention ? MentionSources::tint(row.mention) : QColor(Qt::white) },
            { u"tooltip"_s, tooltip },
        };
    }
    return rows;
}

bool SpotlightView::isMentionQuery() const
{
    return m_viewModel && ComposerQueryLogic::isMentionQuery(m_viewModel->query(), m_queryCursor);
}

// Counts the rows and the distinct kinds among them. Three command rows and two skill rows are
// passed on as 5 rows and 2 kinds.
double SpotlightView::suggestionPanelHeight() const
{
    const QList<SlashSuggestion> rows = slashRows();
    QSet<int> kinds;
    for (const SlashSuggestion &row : rows)
        kinds.insert(int(row.kind));
    return SuggestionPanelLogic::suggestionPanelHeight(isMentionQuery(), int(rows.size()), int(kinds.size()));
}

bool SpotlightView::borderBeamActive() const
{
    return SpotlightViewLogic::borderBeamActive(inputs(), isPanelVisible());
}

double SpotlightView::barWidth() const
{
    return SearchBarSizes::barWidth(SearchBarSizes::current(m_settings));
}

double SpotlightView::columnWidth() const
{
    return SearchBarSizes::panelWidth(SearchBarSizes::current(m_settings));
}

// Assistant text goes through the display cleaner, while the user's text is shown exactly as
// stored. The id is the turn's UUID without braces, which lets the interface recognise a turn when
// the list is rebuilt.
QVariantList SpotlightView::transcript() const
{
    QVariantList rows;
    if (!m_viewModel)
        return rows;
    for (const ConversationTurn &turn : m_viewModel->turns()) {
        const bool user = turn.role == ConversationTurn::Role::user;
        rows << QVariantMap {
            { u"id"_s, turn.id.toString(QUuid::WithoutBraces) },
            { u"role"_s, user ? u"user"_s : u"assistant"_s },
            { u"text"_s, user ? turn.content : AssistantDisplayText::cleaned(turn.content) },
        };
    }
    return rows;
}

// Checks for text as well as streaming, so the turn stays visible if streaming has ended while its
// text is still held, and also appears before the first text arrives.
bool SpotlightView::showsStreamingTurn() const
{
    return m_viewModel && (m_viewModel->isStreaming() || m_viewModel->hasStreamingText());
}

// The equality check stops a layout that reports the same height again from scheduling another
// broadcast. The value is stored first, since the report reads it back through
// measuredResponseHeight().
void SpotlightView::setMeasuredResponseHeight(double height)
{
    if (height == measuredResponseHeight())
        return;
    m_lifecycle->setMeasuredResponseHeight(height);
    m_heights->scheduleHeightBroadcast();
}

// The flag lives in the height broadcaster, and stateChanged is emitted here so that bindings on
// it update.
void SpotlightView::setManuallyResizing(bool resizing)
{
    if (resizing == isManuallyResizing())
        return;
    m_heights->setManuallyResizing(resizing);
    Q_EMIT stateChanged();
}

// The callback of m_heights, and the place where the panel's height is posted. It reads everything
// afresh, so several scheduled changes end in one height that fits the latest state.
void SpotlightView::reportContentHeight()
{
    const SpotlightViewInputs in = inputs();
    SpotlightViewLogic::HeightInputs h;
    h.measuredSearchBarHeight = m_measuredSearchBarHeight;
    h.measuredResponseHeight = measuredResponseHeight();
    h.isManuallyResizing = isManuallyResizing();
    h.suggestionPanelHeight = suggestionPanelHeight();
    // The measured alert height may still hold the size of the last alert, so it counts only while
    // an alert is shown. Otherwise the window would stay taller after the alert has gone.
    h.alertHeight = m_alerts->isShown() ? m_measuredAlertHeight : 0;
    const auto section = SpotlightViewLogic::currentBodySection(in);
    h.sectionHasProgressActivity = section && sectionHasProgress(*section);
    const auto height = SpotlightViewLogic::contentHeight(in, h);
    // An empty result means there is no height to announce at the moment. No event is posted, and
    // listeners keep the last height they received.
    if (!height)
        return;
    m_bus.post(EventNames::contentHeightChanged, height->height, { { u"animated"_s, height->animated } });
}
