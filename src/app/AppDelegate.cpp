#include "app/AppDelegate.h"

#include "integrations/google/GoogleTools.h"
#include "base/ports/PortScan.h"
#include "knowledge/spelling/TolerantSearch.h"
#include "settings/ui/SettingsWindowController.h"

#include "app/AppServices.h"
#include "app/BetaTelemetry.h"
#include "app/BubbleWiring.h"
#include "app/DockWiring.h"
#include "app/CardRegistrations.h"
#include "app/HotkeyManager.h"
#include "app/OrganizerWiring.h"
#include "app/PushToTalk.h"
#include "app/RetiredAgentHooks.h"
#include "app/StatusItem.h"
#include "app/PanelRowWiring.h"
#include "app/LinearWiring.h"
#include "integrations/granola/GranolaWorkspace.h"
#include "app/PullRequestWiring.h"
#include "app/ReleaseReadinessWiring.h"
#include "app/SlackWiring.h"
#include "app/ToolRegistrations.h"
#include "app/UpdaterManager.h"

#include "account/AuthManager.h"
#include "account/OrganizationStore.h"
#include "account/SupabaseOAuth.h"
#include "account/ui/SignInWindowController.h"
#include "base/settings/Settings.h"
#include "platform/ui/AccessibilitySettings.h"
#include "platform/appearance/DesktopMotionSettings.h"
#include "base/settings/SettingsKeys.h"
#include "composer/clipboard/ClipboardHistory.h"
#include "app/ComposerWiring.h"
#include "approvals/ui/ApprovalPanel.h"
#include "approvals/ui/DraftSendAlertWindows.h"
#include "panel/ui/ComposerControls.h"
#include "composer/stores/SkillStore.h"
#include "composer/ui/ZuzLinkCaptureFlow.h"
#include "composer/capture/LastBrowserTracker.h"
#include "composer/stores/ZuzLinkStore.h"
#include "context/insert/FieldInserter.h"
#include "context/screen/ContextEngine.h"
#include "context/screen/ContextEngineScreenSource.h"
#include "knowledge/brain/BrainStore.h"
#include "knowledge/brain/BrainWiring.h"
#include "knowledge/taste/IntelligenceTaste.h"
#include "knowledge/taste/TasteTurnAdapter.h"
#include "app/SuggestionsWiring.h"
#include "context/screen/ContextIntentSource.h"
#include "knowledge/memory/CloudKitManager.h"
#include "onboarding/OnboardingSources.h"
#include "app/MemoryRelease.h"
#include "onboarding/ui/FirstRunWindow.h"
#include "knowledge/memory/MemoryTurnSource.h"
#include "knowledge/spelling/QuerySpelling.h"
#include "knowledge/spelling/SpellCheck.h"
#include "conversation/ContextSearchSources.h"
#include "conversation/ConversationStore.h"
#include "conversation/ConversationSummaryStore.h"
#include "base/async/Clock.h"
#include "base/async/PendingSaves.h"
#include "context/screen/ScreenTextCapture.h"
#include "conversation/SpotlightViewModel.h"
#include "conversation/TurnPorts.h"
#include "conversation/tools/ToolDispatcher.h"
#include "models/local/WordVectorFiles.h"
#include "suggestions/MeetingEndMonitor.h"
#include "vault/ObsidianIndex.h"
#include "vault/ObsidianIndexer.h"
#include "vault/ObsidianVault.h"
#include "vault/VaultRecall.h"
#include "vault/VaultRecallLogic.h"
#include "vault/VaultTools.h"
#include "vault/notes/NoteFlow.h"
#include "vault/ui/VaultDestinationPicker.h"
#include "vault/WordEmbedding.h"
#include "dictation/DictationState.h"
#include "dictation/DictationClips.h"
#include "dictation/DictationManager.h"
#include "dictation/LocalTranscriber.h"
#include "docks/todos/TodoStore.h"

#include <QPointer>
#include "platform/ui/QmlEngineSetup.h"
#include "panel/ui/SpotlightPanel.h"
#include "panel/ui/SpotlightView.h"
#include "platform/keys/X11ModifierWatcher.h"
#include "settings/LocalDataWipe.h"
#include "platform/x11/X11ScreenPlatform.h"
#include "platform/x11/X11WindowList.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>
#include <QVariantAnimation>

Q_LOGGING_CATEGORY(lcApp, "tamsorvell.pravel.App")

using namespace Qt::StringLiterals;

namespace {

/// The browser page as a new Zuz Link: one capture flow, made on first use, lives with the shell.
void captureZuzLinkPage(QObject &shell, QQmlEngine &engine)
{
    auto *flow = shell.findChild<ZuzLinkCaptureFlow *>();
    if (!flow) {
        flow = new ZuzLinkCaptureFlow(engine, ZuzLinkStore::shared(),
            [](const QString &title, const QString &body) { StatusItem::sendDesktopNotification({ title, body }); },
            &shell);
    }
    flow->start();
}

} // namespace

namespace {

AppDelegate *g_current = nullptr;

/// How long the quit lets the work after the open conversation's end run once it is stored, and
/// again once it was asked to stop.
constexpr std::chrono::milliseconds endWorkAtQuitBudget { 2'000 };

/// The view model's view of dictation: the state the panel shows.
class PanelDictationSource final : public TurnDictationSource {
public:
    [[nodiscard]] bool isRecording() const override { return DictationState::shared().isRecording(); }
    [[nodiscard]] bool isTranscribing() const override { return DictationState::shared().isTranscribing(); }
};

} // namespace

AppDelegate::Services AppDelegate::Services::standard()
{
    Services services;
    services.settings = &Settings::shared();
    AuthManager::Services account;
    account.fetchEnabledProviders = SupabaseOAuth::enabledProvidersService();
    account.signInWithGoogle = SupabaseOAuth::googleSignInService();
    services.auth = new AuthManager(std::move(account), QCoreApplication::instance());
    OrganizationStore::Services team;
    team.auth = services.auth;
    services.organizations = new OrganizationStore(team, QCoreApplication::instance());
    services.updater = &UpdaterManager::shared();
    ComposerControls::setDefaultUpdateAvailability([] { return UpdaterManager::shared().hasUpdate(); });
    QObject::connect(services.updater, &UpdaterManager::statusChanged, QCoreApplication::instance(),
        &ComposerControls::updateAvailabilityChanged);
    services.telemetry = &BetaTelemetry::shared();
    services.hotkeys = &HotkeyManager::shared();
    services.statusItem = true;
    services.modifierWatcher = true;
    services.useDesktop();
    services.removeRetiredAgentHooks = [] { RetiredAgentHooks::removeRetiredAgentHooks(Settings::shared()); };
    return services;
}

void AppDelegate::Services::useDesktop()
{
    frontmostApplication = [] {
        // The active window and its own client only, not the whole window list: this runs
        // between the hot key and the panel's first frame.
        auto *platform = dynamic_cast<X11ScreenPlatform *>(&desktopScreenPlatform());
        const std::optional<quint32> window = platform ? X11WindowList::activeWindow() : std::nullopt;
        return window ? platform->applicationOfWindow(*window) : std::nullopt;
    };
    captureInsertTarget
        = [](const std::optional<RunningApplication> &app) { FieldInserter::shared().captureTarget(app); };
    beginScreenRead
        = [](const std::optional<RunningApplication> &app) { ContextEngine::shared().beginCapture(app, false); };
}

AppDelegate::AppDelegate(QQmlApplicationEngine &engine, Services services, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_services(std::move(services))
    , m_memoryRelease(std::make_unique<MemoryRelease>(engine))
{
    g_current = this;
    QmlEngineSetup::prepare(m_engine);
}

int AppDelegate::memoryReleaseRuns() const
{
    return m_memoryRelease->runs();
}

AppDelegate::~AppDelegate()
{
    for (const QMetaObject::Connection &observer : m_observers)
        disconnect(observer);
    m_observers.clear();
    m_pasteMonitor.reset();
    disconnect(m_modifierConnection);
    m_modifierWatcher.reset();
    if (m_services.hotkeys) {
        m_services.hotkeys->onHotkey = {};
        m_services.hotkeys->onResumeHotkey = {};
        m_services.hotkeys->onZuzCaptureHotkey = {};
        m_services.hotkeys->onScreenTextHotkey = {};
    }
    // The panel's content goes before the view model it binds to.
    delete m_view;
    m_panel.reset();
    m_approvals.reset();
    if (g_current == this)
        g_current = nullptr;
}

AppDelegate *AppDelegate::current()
{
    return g_current;
}

Settings &AppDelegate::settings() const
{
    return m_services.settings ? *m_services.settings : Settings::shared();
}

AuthManager &AppDelegate::auth() const
{
    return m_services.auth ? *m_services.auth : AuthManager::shared();
}

void AppDelegate::installSharedServices()
{
    AppServices::installChatClients();
    AppServices::installOnDeviceModel();
    AuthManager &account = auth();
    OrganizationStore *team = m_services.organizations;
    if (!team) {
        OrganizationStore::Services teamServices;
        teamServices.auth = &account;
        team = new OrganizationStore(teamServices, this);
    }
    AppServices::installAccount(account, *team);
    // The to-do list follows the account from the start: the dock, the "@todos" capture and the
    // models' tools all work on this one store.
    TodoStore::Services todoServices;
    todoServices.settings = &settings();
    todoServices.auth = &account;
    TodoStore::setShared(new TodoStore(std::move(todoServices), this));
    LinearWiring::installShared();
}

namespace {

/// Push-to-talk and the Dictate button drive the dictation controller, which writes into the
/// panel's composer; clips a previous run left behind go first.
void connectDictationToPanel(AppDelegate &app)
{
    LocalTranscriber::shared().reconcileInstalledFlag();
    const int leftovers = DictationClips::removeLeftovers();
    if (leftovers > 0)
        qCInfo(lcApp) << "Removed" << leftovers << "leftover dictation clips";
    DictationManager &dictation = DictationManager::shared();
    QPointer<SpotlightViewModel> vm(app.viewModel());
    dictation.setComposerHooks([vm] { return vm ? vm->query() : QString(); },
        [vm](const QString &text) {
            if (vm)
                vm->setQuery(text);
        },
        [vm] {
            if (vm)
                vm->withdrawDetectedIntent();
        },
        [vm] {
            if (vm)
                vm->send();
        });
    DictationState::shared().setToggleHandler([] { DictationManager::shared().toggle(); });
    DictationState::shared().setRouteProbe([] { return DictationManager::shared().availableRoute().has_value(); });
    if (!app.startRecording)
        app.startRecording = [](bool askSession) { DictationManager::shared().start(askSession); };
    if (!app.stopRecording)
        app.stopRecording = [] { DictationManager::shared().stop(); };
}

} // namespace

namespace {

// The desktop's animation settings (GNOME, KDE) drive reduce motion, at start and on change.
void followDesktopMotionSettings(QObject *owner)
{
    auto *motion = new DesktopMotionSettings({}, owner);
    AccessibilitySettings::shared().setReduceMotion(motion->reduceMotion());
    QObject::connect(motion, &DesktopMotionSettings::reduceMotionChanged, &AccessibilitySettings::shared(),
        &AccessibilitySettings::setReduceMotion);
}

} // namespace

void AppDelegate::applicationDidFinishLaunching()
{
    if (m_started)
        return;
    m_started = true;
    // Stage 1 (no taskbar entry, quit only from the menu) is the entry's; the move into an
    // applications folder has no counterpart here.
    installSharedServices();
    // Granola's cached tools are offered at once; the launch check of its credential runs behind.
    QCoro::connect(GranolaWorkspace::shared().refreshAtLaunch(), this, [] {});
    followDesktopMotionSettings(this);
    // Stages 3 and 4: the updater, then the status item over it.
    setUpStatusItem();
    // Stage 4: the clipboard watcher and the browser tracker.
    ClipboardHistory::shared().start();
    LastBrowserTracker::shared().start();
    // (The text recogniser loads when Copy Text from Screen first opens, not here.)
    // Private workspaces stay out of recall, memory turns, the brain and taste from the first turn on.
    OrganizerWiring::installWorkspaces();
    OrganizerWiring::installProjects();
    // The start-up loading task: the cloud account and sign-up record, the memories, the projects'
    // and workspaces' records, then the second brain.
    QCoro::connect(BrainWiring::startUp(), this, [] {});
    if (m_services.removeRetiredAgentHooks)
        m_services.removeRetiredAgentHooks();
    if (m_services.telemetry)
        m_services.telemetry->record(BetaEvent::sessionStarted(m_services.telemetry->sessionIsAssisted));
    makePanel();
    SuggestionsWiring::startCallMonitor(*this);
    // Vault recall's word vectors, when they were fetched, load at first use off the main thread.
    WordEmbeddings::setProvider([] {
        return WordVectorFiles::loadRecorded(
            WordVectorFiles::defaultRecordPath(), ModelHubCache(ModelHubCache::defaultRoot()));
    });
    // Memory ranking and vault recall share the note word vectors; recall respells with the
    // system dictionary.
    CloudKitManager::shared().setEmbedding([](const QString &text) -> std::optional<QList<float>> {
        std::optional<std::vector<float>> vector = ObsidianIndex::embeddingVector(text);
        if (!vector)
            return std::nullopt;
        return QList<float>(vector->begin(), vector->end());
    });
    VaultRecall::shared().setSpelling(VaultSpelling {
        [](const QString &word) { return spellCheckWord(word); },
        [](const QString &query, const QSet<QString> &known,
            const QSet<QString> &protectedWords) -> std::optional<VaultSpellingCorrection> {
            const std::optional<QuerySpelling::Correction> correction
                = QuerySpelling::correct(query, known, protectedWords);
            if (!correction)
                return std::nullopt;
            return VaultSpellingCorrection { correction->original, correction->corrected, correction->replacements };
        } });
    // A connected vault catches up with notes changed while the app was closed.
    ObsidianIndexer::shared().refreshIfStale();
    installHotkeys();
    installKeyDownMonitor();
    installDictationKeyMonitors();
    // After the key monitors: the selection bubble, then the edge docks.
    BubbleWiring::install(*this, m_engine, m_services.hotkeys);
    DockWiring::install(*this, m_engine);
    connectDictationToPanel(*this);
    (void)ConversationSummaryStore::shared();
    auth().restoreSession();
    if (hasAccountAccess())
        showFirstRunWindows();
    else
        showSignInWindow();
    addNotificationObservers();
    applyStoredOpacityAtLaunch();
    warmPanel();
    qCInfo(lcApp) << "Started";
}

void AppDelegate::setUpStatusItem()
{
    if (!m_services.statusItem || !m_services.updater)
        return;
    StatusItem::State state;
    QPointer<AppDelegate> self(this);
    // What a resume brings back: the conversation the panel holds, or else the newest stored one.
    state.canResumeConversation = [self] {
        return self
            && ((self->m_viewModel && self->m_viewModel->hasConversationContent()) || self->m_hasStoredConversation);
    };
    state.isAuthenticated = [self] { return self && self->auth().isAuthenticated(); };
    state.hotkeyPreset = [self] { return self ? self->settings().value(SettingsKeys::hotkeyPreset) : QString(); };
    m_statusItem = std::make_unique<StatusItem>(*m_services.updater, std::move(state));
    StatusItem *item = m_statusItem.get();
    connect(item, &StatusItem::togglePanelRequested, this, [this](bool resume) { togglePanel(resume); });
    connect(item, &StatusItem::openProjectsRequested, this, &AppDelegate::openProjects);
    connect(item, &StatusItem::signOutRequested, this, &AppDelegate::signOut);
    connect(item, &StatusItem::addCurrentPageToZuzLinksRequested, this, [this] { captureZuzLinkPage(*this, m_engine); });
    connect(item, &StatusItem::copyTextFromScreenRequested, this, [] { ScreenTextCapture::shared().toggle(); });
    connect(item, &StatusItem::openSettingsRequested, this, &AppDelegate::showSettingsWindow);
    // Whether one is stored is read at start, and again as the menu opens (a history deletion).
    connect(&item->menu(), &QMenu::aboutToShow, this, &AppDelegate::refreshStoredConversation);
    refreshStoredConversation();
    Q_EMIT statusItemReady();
}

void AppDelegate::makePanel()
{
    if (m_panel)
        return;
    // The integrations register their tools before the environment copies the catalog table.
    ToolDispatcher &tools = ToolRegistrations::appDispatcher();
    m_viewModel = std::make_unique<SpotlightViewModel>([this, &tools] {
        SpotlightViewModel::Environment environment = SpotlightViewModel::Environment::standard();
        environment.tools = &tools;
        environment.email = &GoogleTools::emailSender();
        environment.ledger = &ActionLedger::shared();
        static DraftSendAlertWindows draftAlerts(m_engine);
        environment.draftAlerts = &draftAlerts;
        environment.screen = &ContextEngineScreenSource::shared();
        environment.intents = &ContextIntentSource::shared();
        static PanelDictationSource dictation;
        environment.dictation = &dictation;
        environment.skills = &SkillStore::shared();
        environment.projects = &OrganizerWiring::projectSource();
        environment.conversations = m_services.conversations ? m_services.conversations : &ConversationStore::shared();
        environment.memories = &CloudKitManager::shared();
        // Memory reads lead each turn and hand over to vault recall, leaving out the notes the memory
        // block already draws on; the second brain's block comes first.
        MemoryTurnPorts memoryPorts;
        BrainWiring::installTurnPorts(memoryPorts, BrainStore::shared());
        memoryPorts.vaultIsConnected = [] { return ObsidianVault::shared().isConnected(); };
        memoryPorts.vaultQueryTerms = [](const QString &text) { return VaultRecallLogic::queryTerms(text); };
        // Recall searches the request as the model reads it, as it does without memory.
        memoryPorts.vaultRecall = [](MemoryRecallRequest request, QString, QSet<QString> memoryNotePaths,
                                      std::stop_token) -> QCoro::Task<MemoryTurnRead> {
            MemoryTurnRead read;
            if (!ObsidianVault::shared().isConnected())
                co_return read;
            auto recalling = VaultRecall::shared().recallForTurn(
                request.modelText, request.vaultBudget, request.confidenceGate, std::move(memoryNotePaths));
            const VaultRecallOutcome outcome = co_await recalling;
            applyVaultRecall(read, outcome);
            co_return read;
        };
        static MemoryTurnSource memorySource(CloudKitManager::shared(), std::move(memoryPorts));
        environment.memory = &memorySource;
        QPointer<AuthManager> account(&auth());
        environment.displayName = [account] { return account ? account->displayName() : QString(); };
        // Without an account backend nobody signs in: the learned style belongs to this computer.
        IntelligenceTaste::shared().setAccountBackend([account] { return !account || account->isBackendConfigured(); });
        static TasteTurnAdapter taste(IntelligenceTaste::shared());
        environment.taste = &taste;
        return environment;
    }());
    // Deleting all local data also drops the conversation on screen, unsaved, so that its end
    // cannot write it back.
    LocalDataWipe::shared().registerStep(LocalDataWipe::Stage::conversations, u"open conversation"_s,
        std::function<void()>([model = QPointer<SpotlightViewModel>(m_viewModel.get())] {
            if (model)
                model->resetConversation();
        }));
    // Quitting ends the conversation on screen as closing the panel does, so that it is stored
    // within the quit's wait for saves (its save is started by the wait's flush). The work after its
    // end then gets a moment of its own before it is stopped, so that none of it is cut off midway.
    PendingSaves::addFlush(m_viewModel.get(), [model = m_viewModel.get()] { model->endConversation(); });
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_viewModel.get(),
        [model = m_viewModel.get()] { (void)model->finishEndOfConversationWork(endWorkAtQuitBudget); });
    pasteHandler = [model = QPointer<SpotlightViewModel>(m_viewModel.get())] {
        return model && model->handlePaste();
    };
    m_panel = std::make_unique<SpotlightPanel>();
    m_panel->setTitle(u"Quorvel"_s);
    VaultDestinationPicker::setPanelHost({ [panel = QPointer<SpotlightPanel>(m_panel.get())] { return panel.data(); },
        [panel = QPointer<SpotlightPanel>(m_panel.get())](bool allows) {
            if (panel)
                panel->setAllowsResignKeyWithoutDismiss(allows);
        } });

    QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"SpotlightView.qml"_s));
    QObject *object = component.createWithInitialProperties(
        { { u"viewModel"_s, QVariant::fromValue<QObject *>(m_viewModel.get()) } }, m_engine.rootContext());
    auto *view = qobject_cast<QQuickItem *>(object);
    if (!view)
        qFatal("The panel's view could not be built: %s", qPrintable(component.errorString()));
    QQmlEngine::setObjectOwnership(view, QQmlEngine::CppOwnership);
    QQuickItem *content = m_panel->contentItem();
    view->setParentItem(content);
    m_panel->followDrawnShapes(view);
    m_view = view;
    m_unsetComposerPorts = ComposerWiring::install(*m_viewModel);
    // A conversation that ends is stored: the status menu offers it to resume.
    connect(m_viewModel.get(), &SpotlightViewModel::hasConversationContentChanged, this, [this] {
        if (m_viewModel && !m_viewModel->hasConversationContent())
            refreshStoredConversation();
    });
    LinearWiring::install(*m_viewModel);
    PullRequestWiring::install(*m_viewModel, qobject_cast<SpotlightView *>(view->property("viewState").value<QObject *>()));
    if (auto *state = qobject_cast<SpotlightView *>(view->property("viewState").value<QObject *>()))
        PanelRowWiring::install(*state, m_services.telemetry);
    SlackWiring::install(*m_viewModel, qobject_cast<SpotlightView *>(view->property("viewState").value<QObject *>()),
        m_services.telemetry);
    ReleaseReadinessWiring::install(*m_viewModel, qobject_cast<SpotlightView *>(view->property("viewState").value<QObject *>()));
    m_approvals = std::make_unique<ApprovalPanelSetup>(ApprovalPanelSetup::install(m_engine, *m_viewModel));
    CardRegistrations::registerAll(*m_approvals, *m_viewModel);
    if (auto *state = qobject_cast<SpotlightView *>(view->property("viewState").value<QObject *>())) {
        ComposerVocabularyFeed::follow(ComposerWiring::sources(), state,
            [state](ComposerVocabulary vocabulary) { state->setVocabulary(std::move(vocabulary)); });
    }
    const auto fill = [view, content] { view->setSize(content->size()); };
    connect(content, &QQuickItem::widthChanged, view, fill);
    connect(content, &QQuickItem::heightChanged, view, fill);
    fill();
    // Screen capture cannot be kept away from one window on X11; the preference stays as it is.
    applyScreenSharePrivacy();
}

void AppDelegate::warmPanel()
{
    // Only the software renderer draws a hidden window in place and keeps what it built; the
    // others would set up a whole graphics context for one picture.
    const bool software = QQuickWindow::graphicsApi() == QSGRendererInterface::Software
        || QQuickWindow::sceneGraphBackend() == u"software"_s;
    if (!m_panel || !m_view || !software)
        return;
    m_view->setProperty("showsWithoutPanel", true);
    (void)m_panel->grabWindow();
    m_view->setProperty("showsWithoutPanel", false);
}

void AppDelegate::installHotkeys()
{
    HotkeyManager *hotkeys = m_services.hotkeys;
    if (!hotkeys)
        return;
    QPointer<AppDelegate> self(this);
    hotkeys->onHotkey = [self] {
        if (self)
            self->togglePanel(false);
    };
    hotkeys->onResumeHotkey = [self] {
        if (self)
            self->togglePanel(true);
    };
    hotkeys->onZuzCaptureHotkey = [self] {
        if (self)
            captureZuzLinkPage(*self, self->m_engine);
    };
    hotkeys->onScreenTextHotkey = [] { ScreenTextCapture::shared().toggle(); };
    if (m_panel)
        connect(m_panel.get(), &SpotlightPanel::keyboardSettled, hotkeys, &HotkeyManager::releaseKeyboard);
    hotkeys->registerSavedHotkeys();
}

void AppDelegate::showSignInWindow()
{
    if (!m_signIn) {
        m_signIn = std::make_unique<SignInWindowController>(m_engine, auth());
        connect(m_signIn.get(), &SignInWindowController::signedIn, this, &AppDelegate::showFirstRunWindows);
    }
    m_signIn->show();
}

void AppDelegate::openProjects()
{
    if (!isPanelVisible())
        togglePanel(false);
    // The new conversation an opening panel starts comes a turn later and closes every screen:
    // the projects open after it.
    QTimer::singleShot(0, this, [self = QPointer<AppDelegate>(this)] {
        if (!self || !self->m_viewModel)
            return;
        self->m_viewModel->setShowingHistory(false);
        self->m_viewModel->setProperty("showingProjects", true);
    });
}

QStringList AppDelegate::unsetPorts()
{
    if (!m_view)
        return {};
    QStringList unset = m_unsetComposerPorts;
    if (m_viewModel)
        unset += ReleaseReadinessWiring::unsetPorts(*m_viewModel);
    if (auto *state = qobject_cast<SpotlightView *>(m_view->property("viewState").value<QObject *>())) {
        unset += unsetPortNames(state->rowPorts());
        unset += PanelRowWiring::factsLeftOut();
    }
    if (auto *controls = qobject_cast<ComposerControls *>(m_view->property("controls").value<QObject *>()))
        unset += controls->unsetPortNames();
    unset += LinearWiring::portsLeftOut();
    // The ports the services' registrations fill below the screens.
    using ContextSearchLogic::Source;
    for (const Source source : { Source::linear, Source::slack, Source::notion }) {
        if (!DesktopContextSourceSearcher::shared().hasServiceSearch(source))
            unset.append(u"DesktopContextSourceSearcher::"_s + ContextSearchLogic::label(source));
    }
    if (!NoteFlow::hasNotionPageWriter())
        unset.append(u"NoteFlow::notionPageWriter"_s);
    if (!VaultDestinationPicker::hasPanelHost())
        unset.append(u"VaultDestinationPicker::PanelHost"_s);
    if (!MeetingEndMonitor::shared().hasCalendarEvents())
        unset.append(u"MeetingEndMonitor::calendarEvents"_s);
    const std::pair<TolerantSearch::Source, QString> spellingSources[] { { TolerantSearch::Source::slack, u"slack"_s },
        { TolerantSearch::Source::mail, u"mail"_s }, { TolerantSearch::Source::notion, u"notion"_s },
        { TolerantSearch::Source::linear, u"linear"_s } };
    for (const auto &[source, name] : spellingSources) {
        if (!TolerantSearch::hasNameSource(source))
            unset.append(u"TolerantSearch::nameSource("_s + name + u')');
    }
    unset += GoogleTools::portsLeftOut();
    // Every member of the settings window's services, found by walking the struct: a new port
    // stays dark only by failing here.
    makeSettingsWindowController();
    const QStringList defaulted = SettingsView::servicesWithDefaults();
    const QString settingsPrefix = u"SettingsView::Services::"_s;
    for (const QString &port : PortScan::unset(m_settingsWindow->services(), u"SettingsView::Services"_s)) {
        const QString member = port.mid(settingsPrefix.size());
        if (defaulted.contains(member))
            continue;
        // On-device dictation exists only where its speech model runs.
        if (!LocalTranscriber::builtForThisMachine()
            && (member == u"installDictation"_s || member == u"removeDictation"_s || member == u"dictationRuns"_s))
            continue;
        unset.append(port);
    }
    return unset;
}
