// Opening, closing and presenting the main panel, and sign-out.
#include "app/BubbleWiring.h"
#include "app/DockWiring.h"
#include "docks/schedule/ScheduleStore.h"
#include "app/AppDelegate.h"
#include "integrations/github/GitHubOAuth.h"
#include "integrations/granola/GranolaConnection.h"
#include "integrations/granola/GranolaWorkspace.h"
#include "integrations/notion/NotionClient.h"
#include "integrations/notion/NotionConnection.h"
#include "integrations/notion/NotionWorkspace.h"
#include "suggestions/MeetingEndMonitor.h"
#include "integrations/slack/SlackConnection.h"
#include "integrations/slack/SlackWorkspace.h"
#include "app/MemoryRelease.h"
#include "app/TasteCardPort.h"
#include "knowledge/taste/IntelligenceTaste.h"

#include "account/AuthManager.h"
#include "account/OrganizationStore.h"
#include "integrations/linear/LinearWorkspace.h"
#include "app/BetaUsageLog.h"
#include "app/HotkeyManager.h"
#include "app/StatusItem.h"
#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "conversation/ChatSession.h"
#include "conversation/ConversationStore.h"
#include "conversation/SpotlightViewModel.h"
#include "dictation/LocalTranscriber.h"
#include "platform/screens/PanelGeometry.h"
#include "platform/screens/PanelScreens.h"
#include "platform/screens/SearchBarSize.h"
#include "panel/ui/SpotlightPanel.h"
#include "app/UpdaterManager.h"
#include "settings/cards/PreferenceCards.h"
#include "settings/ui/SettingsView.h"
#include "settings/ui/SettingsWindowController.h"
#include "vault/ObsidianIndexer.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTimer>

namespace {

// The updater's state as the settings window's Updates card reads it.
SettingsUpdateState settingsUpdateState(const UpdaterManager *updater)
{
    if (!updater)
        return {};
    SettingsUpdateState state;
    state.canCheck = updater->canCheckForUpdates();
    state.hasFeed = updater->hasFeed();
    state.version = updater->status().version();
    switch (updater->status().kind()) {
    case UpdateStatus::Kind::idle:
        state.kind = SettingsUpdateState::Kind::idle;
        break;
    case UpdateStatus::Kind::checking:
        state.kind = SettingsUpdateState::Kind::checking;
        break;
    case UpdateStatus::Kind::available:
        state.kind = SettingsUpdateState::Kind::available;
        break;
    case UpdateStatus::Kind::readyToInstall:
        state.kind = SettingsUpdateState::Kind::readyToInstall;
        break;
    }
    return state;
}

/// How long presentPanel waits for a dismissed panel to be gone before it opens it again.
constexpr int representDelayMs = 160;
/// How long work waiting for the panel's next frame waits when no frame comes (an unexposed panel).
constexpr int panelFrameFallbackMs = 250;

const PanelScreen *panelScreenAt(const std::vector<PanelScreen> &screens, std::optional<int> index)
{
    return index && *index >= 0 && *index < int(screens.size()) ? &screens[size_t(*index)] : nullptr;
}

} // namespace

bool AppDelegate::isPanelVisible() const
{
    return m_panel && m_panel->isVisible();
}

bool AppDelegate::hasAccountAccess() const
{
    return auth().isAuthenticated() || !auth().isBackendConfigured();
}

void AppDelegate::togglePanel(
    bool resume, std::optional<QString> prompt, std::optional<QString> displayText, bool fromDictation)
{
    if (!hasAccountAccess()) {
        showSignInWindow();
        return;
    }
    if (!m_panel)
        return;
    if (isPanelVisible()) {
        // Also while a hide is pending, and also when pinned: the panel goes.
        m_panel->dismiss();
        return;
    }
    dropPermissionWindow();
    if (resume && !prompt && m_viewModel && !m_viewModel->hasConversationContent()) {
        // The keys typed meanwhile wait for the panel, as for any hot-key opening.
        if (m_services.hotkeys)
            m_services.hotkeys->keepKeyboardHeld();
        resumeStoredConversation();
        return;
    }
    openPanel(resume, std::move(prompt), std::move(displayText), fromDictation);
}

void AppDelegate::resumeStoredConversation()
{
    ConversationStore *store = m_services.conversations ? m_services.conversations : &ConversationStore::shared();
    m_storedResume = TaskHandle::start(
        [self = QPointer<AppDelegate>(this), store](std::stop_token stop) -> QCoro::Task<void> {
            const QList<ChatSession> newest = co_await store->recentSessions(1);
            if (!self || stop.stop_requested() || !self->m_viewModel || self->isPanelVisible())
                co_return;
            if (!newest.isEmpty() && !self->m_viewModel->hasConversationContent())
                self->m_viewModel->loadSession(newest.constFirst());
            self->openPanel(true, std::nullopt, std::nullopt, false);
        });
}

void AppDelegate::refreshStoredConversation()
{
    ConversationStore *store = m_services.conversations ? m_services.conversations : &ConversationStore::shared();
    m_storedCheck
        = TaskHandle::start([self = QPointer<AppDelegate>(this), store](std::stop_token stop) -> QCoro::Task<void> {
              const bool stored = !(co_await store->recentSessions(1)).isEmpty();
              if (!self || stop.stop_requested() || self->m_hasStoredConversation == stored)
                  co_return;
              self->m_hasStoredConversation = stored;
              if (self->m_statusItem)
                  self->m_statusItem->rebuildMenu();
          });
}

void AppDelegate::openPanel(
    bool resume, std::optional<QString> prompt, std::optional<QString> displayText, bool fromDictation)
{
    // Opened by the hot key: the keys typed since its press wait until the panel has the keyboard.
    if (m_services.hotkeys)
        m_services.hotkeys->keepKeyboardHeld();
    // Read before the panel takes the keyboard, so the remembered field is the user's.
    const std::optional<RunningApplication> frontmost
        = m_services.frontmostApplication ? m_services.frontmostApplication() : std::nullopt;
    if (m_services.captureInsertTarget)
        m_services.captureInsertTarget(frontmost);

    const std::vector<PanelScreen> screens = PanelScreens::all();
    const PanelScreen *target = panelScreenAt(screens, PanelScreens::targetScreen());
    const PanelScreen *mainScreen = panelScreenAt(screens, PanelScreens::mainScreen());

    // Every show starts from the per-open choices: web search as stored, reasoning and model automatic.
    m_viewModel->applyStartSettings();
    const bool hasContent = m_viewModel->hasConversationContent();
    if (resume && hasContent && m_viewModel->isInChatMode()) {
        m_isChatMode = true;
        PanelRect frame = savedChatPanelFrame(target).value_or(PanelRect {});
        if (frame.width <= 0) {
            const PanelRect visible = target ? target->visibleFrame : PanelRect {};
            frame = { visible.minX() + 20, visible.maxY() - 676 - 20, 476, 676 };
        }
        m_lastHeight = frame.height;
        setPanelFrame(frame);
    } else {
        if (!(resume && hasContent)) {
            m_viewModel->endConversation(); // saved when it grew
            EventBus::shared().post(EventNames::newConversationRequested);
            // The ended conversation's screens go once the panel is up; what they held follows.
            if (hasContent)
                m_memoryRelease->schedule();
        }
        m_isChatMode = false;
        const double width = SearchBarSizes::panelWidth(SearchBarSizes::current(settings()));
        const double height = SearchBarSizes::compactPanelHeight;
        const PanelPoint origin = savedSpotlightAnchor(target, width, height)
                                      .value_or(PanelPlacementLogic::centeredOrigin(target, mainScreen, width, height));
        setPanelFrame({ origin.x, origin.y, width, height });
        m_lastHeight = height;
    }

    m_panel->show();
    ObsidianIndexer::shared().refreshIfStale();
    Q_EMIT panelOpened();

    // Beside the show: the prompt and the screen read of the application behind, on the next turn.
    QTimer::singleShot(0, this, [this, prompt = std::move(prompt), displayText = std::move(displayText), frontmost,
                                    fromDictation] {
        if (prompt) {
            m_viewModel->setQuery(*prompt);
            if (displayText)
                m_viewModel->submit(*displayText, true);
        }
        if (m_services.beginScreenRead)
            m_services.beginScreenRead(frontmost);
        // The suggestion under the bar and the composer's screen flags follow the read just started;
        // a dictation open skips the suggestion.
        if (!fromDictation)
            QCoro::connect(m_viewModel->refreshDetectedIntent(), this, [] {});
        QCoro::connect(m_viewModel->refreshScreenContext(), this, [] {});
    });
    // The account and team refreshes read the keyring: after the panel is on screen.
    afterPanelFrame([this] {
        QCoro::connect(auth().refreshProfile(), this, [] {});
        OrganizationStore *team = m_services.organizations ? m_services.organizations : &OrganizationStore::shared();
        QCoro::connect(team->refresh(), this, [] {});
    });
}

void AppDelegate::afterPanelFrame(std::function<void()> work)
{
    auto pending = std::make_shared<std::function<void()>>(std::move(work));
    auto frame = std::make_shared<QMetaObject::Connection>();
    const auto run = [pending, frame] {
        QObject::disconnect(*frame);
        if (auto once = std::exchange(*pending, {}))
            once();
    };
    // Queued: the work runs once the frame is out, not inside its drawing.
    *frame = connect(m_panel.get(), &QQuickWindow::frameSwapped, this, run, Qt::QueuedConnection);
    QTimer::singleShot(panelFrameFallbackMs, this, run);
}

void AppDelegate::presentPanel(const QString &prompt, const QString &displayText)
{
    if (isPanelVisible()) {
        m_panel->dismiss();
        QPointer<AppDelegate> self(this);
        QTimer::singleShot(representDelayMs, this, [self, prompt, displayText] {
            if (self)
                self->presentPanel(prompt, displayText);
        });
        return;
    }
    togglePanel(false, prompt, displayText, false);
}

void AppDelegate::resumePanel()
{
    if (!isPanelVisible())
        togglePanel(true);
}

void AppDelegate::signOut()
{
    auth().signOut();
    closePanelsForSignOut();
    // A build with no account backend has no sign-in: it starts over as on a first run.
    if (hasAccountAccess())
        showFirstRunWindows();
    else
        showSignInWindow();
}

void AppDelegate::makeSettingsWindowController()
{
    if (m_settingsWindow)
        return;
    SettingsView::Services services;
    services.settings = &settings();
    services.hideBubble = [] { BubbleWiring::switchOff(); };
    services.auth = &auth();
    services.version = QCoreApplication::applicationVersion();
    services.taste = TasteCardPort::over(IntelligenceTaste::shared());
    services.refreshGitHubLogin = [](QString token) { return GitHubOAuth::refreshLogin(std::move(token)); };
    services.linearOrganizationName = [] { return LinearWorkspace::shared().organizationName(); };
    services.slackUserName = [] { return SlackWorkspace::shared().userName(); };
    services.slackConnection = SlackConnection::make(this);
    services.notionConnection = NotionConnection::make(this);
    services.granolaValidated = [] { return GranolaWorkspace::shared().hasValidatedCredential(); };
    GranolaConnection::Ports granola;
    granola.followUpsChanged = [] { MeetingEndMonitor::shared().updateMonitoring(); };
    services.granolaConnection = new GranolaConnection(std::move(granola), nullptr, nullptr, this);
    services.notionIntegrationName = [] { return NotionWorkspace::shared().integrationName(); };
    services.notionWorkspaceName = [] { return NotionWorkspace::shared().workspaceName(); };
    services.searchNotion = [](QString query, int limit) -> QCoro::Task<std::optional<QList<SettingsView::NotionSearchResult>>> {
        try {
            QList<SettingsView::NotionSearchResult> pages;
            for (const NotionClient::SearchResult &result : co_await NotionClient::search(query, limit))
                pages.append({ result.id, result.title, result.kind });
            co_return pages;
        } catch (const std::exception &) {
            co_return std::nullopt;
        }
    };
    if (m_services.telemetry) {
        if (!m_usageLog)
            m_usageLog = new BetaUsageLog(*m_services.telemetry, this);
        services.usageLog = m_usageLog;
    }
    if (HotkeyManager *hotkeys = m_services.hotkeys) {
        QPointer<HotkeyManager> manager = hotkeys;
        services.commitHotkey = [manager](int slot, quint32 code, quint32 modifiers) {
            if (!manager)
                return false;
            switch (slot) {
            case 0:
                return manager->setCustomHotkey(code, modifiers);
            case 1:
                return manager->setResumeHotkey(code, modifiers);
            case 2:
                return manager->setZuzHotkey(code, modifiers);
            default:
                return manager->setScreenTextHotkey(code, modifiers);
            }
        };
    }
    // Whether the speech runtime runs is asked when the section is drawn: asking opens it.
    if (LocalTranscriber::builtForThisMachine()) {
        services.installDictation = [](std::function<void(double)> progress) {
            return LocalTranscriber::shared().install(std::move(progress));
        };
        services.removeDictation = [] { LocalTranscriber::shared().remove(); };
        services.dictationRuns = [] { return LocalTranscriber::supported(); };
    }
    QPointer<UpdaterManager> updater = m_services.updater;
    if (updater) {
        services.updateState = [updater] { return settingsUpdateState(updater); };
        services.checkForUpdates = [updater] {
            if (updater)
                updater->checkForUpdates();
        };
    }
    m_settingsWindow = std::make_unique<SettingsWindowController>(m_engine, std::move(services));
    if (updater) {
        const auto redraw = [this] {
            if (m_settingsWindow && m_settingsWindow->view())
                m_settingsWindow->view()->updatesChanged();
        };
        connect(updater, &UpdaterManager::statusChanged, m_settingsWindow.get(), redraw);
        connect(updater, &UpdaterManager::canCheckForUpdatesChanged, m_settingsWindow.get(), redraw);
    }
}

void AppDelegate::showSettingsWindow()
{
    makeSettingsWindowController();
    m_settingsWindow->show();
}

void AppDelegate::closePanelsForSignOut()
{
    if (m_panel) {
        m_panel->setAllowsResignKeyWithoutDismiss(false);
        m_panel->setPinned(false);
        if (m_panel->isVisible())
            m_panel->hide(); // at once, not the delayed dismiss
    }
    DockWiring::stop();
    // The settings window goes with its state; the next request makes a new one.
    if (m_settingsWindow)
        m_settingsWindow->close();
    closeSecondaryWindowsForSignOut();
    ScheduleStore::shared().reset();
    // Nothing of the conversation stays behind in the view model, and nothing of it is saved:
    // the next account neither sees nor keeps it.
    if (m_viewModel)
        m_viewModel->resetConversation();
}
