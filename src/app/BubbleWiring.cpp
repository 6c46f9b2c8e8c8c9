#include "app/BubbleWiring.h"

#include "app/AppDelegate.h"
#include "app/HotkeyManager.h"

#include "bubble/BubbleLogging.h"
#include "bubble/QuorvelBubbleController.h"
#include "bubble/QuorvelResultModel.h"
#include "bubble/ui/BubbleWindows.h"
#include "bubble/ui/QuorvelBubblePanel.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "models/ModelRouting.h"
#include "platform/screens/PanelScreens.h"
#include "platform/accessibility/AtspiTextSelection.h"
#include "platform/clipboard/QtPasteboard.h"
#include "platform/keys/X11EscapeGrab.h"
#include "platform/permissions/PermissionProbes.h"
#include "platform/x11/X11PointerMonitor.h"
#include "platform/x11/X11ScreenPlatform.h"
#include "platform/x11/X11WindowList.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QProcessEnvironment>
#include <QWindow>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

constexpr int selectionCallTimeoutMs = 250;
constexpr int writeCallTimeoutMs = 500;
/// How long a read that found no selection waits for the application to take PRIMARY.
constexpr int primaryWaitMs = 700;
constexpr int primaryPollMs = 25;
/// How long the quit lets a selection read under way end on its own, and again once it was asked
/// to stop: past the few accessibility calls a read makes, each bounded as above.
constexpr std::chrono::milliseconds readAtQuitBudget { 1'500 };

/// Everything the bubble needs for the life of the process.
struct BubbleRuntime {
    QtPasteboard pasteboard;
    std::unique_ptr<QuorvelResultModel> model;
    std::unique_ptr<BubbleWindows> windows;
    /// Before the controller, which lets go of it as it goes.
    std::unique_ptr<X11EscapeGrab> escape;
    std::unique_ptr<QuorvelBubbleController> controller;
    std::unique_ptr<X11PointerMonitor> pointer;
    std::shared_ptr<BubbleWiring::SelectionSource> selection = std::make_shared<BubbleWiring::SelectionSource>(
        BubbleWiring::SelectionSource { std::make_shared<AtspiTextSelection::FocusedTextReader>(
                                            selectionCallTimeoutMs, writeCallTimeoutMs),
            false, 0, 0 });
};

BubbleRuntime *g_bubble = nullptr;

// _NET_ACTIVE_WINDOW, then its _NET_WM_PID: two requests (a selection check asks it up to three times).
std::optional<qint32> bubbleActivePid()
{
    if (!dynamic_cast<X11ScreenPlatform *>(&desktopScreenPlatform()))
        return std::nullopt;
    const std::optional<quint32> window = X11WindowList::activeWindow();
    const std::optional<qint32> pid = window ? X11WindowList::windowPid(*window) : std::nullopt;
    return pid && *pid > 0 ? pid : std::nullopt;
}

QCoro::Task<std::optional<QuorvelSelectionRead>> bubbleReadSelection(qint32 pid, std::stop_token stop)
{
    if (!g_bubble)
        co_return std::nullopt;
    auto reading = BubbleWiring::readSelection(g_bubble->selection, pid, std::move(stop));
    co_return co_await reading;
}

bool bubbleOwnWindowAt(QPoint position)
{
    if (g_bubble && g_bubble->windows->containsOwnInput(position))
        return true;
    // The main panel, settings and the other windows of this application.
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->opacity() > 0.01 && window->geometry().contains(position)
            && window != g_bubble->windows->bubblePanel() && window != g_bubble->windows->resultPanel()
            && !window->flags().testFlag(Qt::WindowTransparentForInput) && window->type() != Qt::ToolTip)
            return true;
    }
    return false;
}

} // namespace

namespace BubbleWiring {

void notePress(SelectionSource &source)
{
    source.primaryIsFresh = false;
    ++source.presses;
}

void notePrimaryOwner(SelectionSource &source, quint32 owner)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    source.primaryIsFresh = owner != 0 && !(clipboard && clipboard->ownsSelection());
}

QCoro::Task<std::optional<QuorvelSelectionRead>> readSelection(
    std::shared_ptr<SelectionSource> source, qint32 pid, std::stop_token stop)
{
    const std::shared_ptr<AtspiTextSelection::FocusedTextReader> reader = source->reader;
    QFuture<AtspiTextSelection::Read> pending = QtConcurrent::run([pid, reader] { return reader->read(pid); });
    AtspiTextSelection::Read read = co_await pending;
    if (read.outcome == AtspiTextSelection::Outcome::text && !read.text.isEmpty())
        co_return QuorvelSelectionRead { std::move(read.text), std::move(read.field), source->primaryIsFresh };
    qCDebug(lcBubble) << "Accessibility read outcome" << int(read.outcome);
    if (read.outcome == AtspiTextSelection::Outcome::refused || stop.stop_requested())
        co_return std::nullopt;
    if (!source->primaryIsFresh) {
        // A busy application may not have made the selection yet: it takes PRIMARY when it does.
        // Wait a moment for that, then read again.
        const int pressesBefore = source->presses;
        for (int waited = 0; waited < primaryWaitMs && !source->primaryIsFresh && source->presses == pressesBefore
             && !stop.stop_requested();
             waited += primaryPollMs)
            co_await QCoro::sleepFor(std::chrono::milliseconds(primaryPollMs));
        if (!source->primaryIsFresh || source->presses != pressesBefore || stop.stop_requested())
            co_return std::nullopt;
        qCDebug(lcBubble) << "PRIMARY changed hands after the read: reading again";
        // A named future, as above: a temporary in the awaited expression is not kept safely by gcc 12.
        QFuture<AtspiTextSelection::Read> again = QtConcurrent::run([pid, reader] { return reader->read(pid); });
        read = co_await again;
        if (read.outcome == AtspiTextSelection::Outcome::text && !read.text.isEmpty())
            co_return QuorvelSelectionRead { std::move(read.text), std::move(read.field), true };
        if (read.outcome == AtspiTextSelection::Outcome::refused || stop.stop_requested())
            co_return std::nullopt;
    }
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard || clipboard->ownsSelection())
        co_return std::nullopt;
    const QString primary = clipboard->text(QClipboard::Selection);
    if (primary.isEmpty())
        co_return std::nullopt;
    qCInfo(lcBubble) << "Selection read from PRIMARY";
    ++source->primaryReads;
    co_return QuorvelSelectionRead { primary, nullptr, true };
}

bool isInstalled()
{
    return g_bubble != nullptr;
}

void install(AppDelegate &app, QQmlEngine &engine, HotkeyManager *hotkeys)
{
    if (g_bubble)
        return;
    if (PermissionProbes::isWaylandSession(QProcessEnvironment::systemEnvironment())
        || QGuiApplication::platformName() != u"xcb"_s) {
        qCInfo(lcBubble) << "The selection bubble is off: it needs an X11 session";
        return;
    }
    auto runtime = new BubbleRuntime;
    g_bubble = runtime;
    QObject::connect(&app, &QObject::destroyed, [] {
        delete g_bubble;
        g_bubble = nullptr;
    });
    QuorvelResultModel::Services modelServices;
    modelServices.pasteboard = &runtime->pasteboard;
    QPointer<AppDelegate> delegate(&app);
    modelServices.isSignedIn = [delegate] { return delegate && delegate->hasAccountAccess(); };
    runtime->model = std::make_unique<QuorvelResultModel>(std::move(modelServices));
    runtime->windows = std::make_unique<BubbleWindows>(engine, *runtime->model);
    runtime->escape = std::make_unique<X11EscapeGrab>();

    QuorvelBubbleController::Ports ports;
    ports.isBubbleEnabled = [] { return Settings::shared().value(SettingsKeys::quorvelBubbleEnabled); };
    ports.isOwnApplicationActive = [] {
        const std::optional<qint32> pid = bubbleActivePid();
        return pid && *pid == QCoreApplication::applicationPid();
    };
    ports.frontmostPid = [] { return bubbleActivePid(); };
    ports.readSelection = bubbleReadSelection;
    ports.canRequest = [delegate] { return delegate && delegate->hasAccountAccess() && defaultModel().has_value(); };
    ports.openPanel = [delegate](const QString &prompt, const QString &displayText) {
        if (!delegate)
            return false;
        delegate->presentPanel(prompt, displayText);
        return true;
    };
    if (hotkeys) {
        ports.registerTransientHotkeys = [hotkeys](const std::vector<quint32> &codes, quint32 modifiers) {
            hotkeys->registerTransientHotkeys(codes, modifiers);
        };
        ports.unregisterTransientHotkeys = [hotkeys] { hotkeys->unregisterTransientHotkeys(); };
    }
    X11EscapeGrab *escape = runtime->escape.get();
    ports.holdEscape = [escape](bool held) { escape->hold(held); };
    ports.surfaces = runtime->windows.get();
    runtime->controller = std::make_unique<QuorvelBubbleController>(std::move(ports), *runtime->model);
    QuorvelBubbleController *controller = runtime->controller.get();
    runtime->windows->setController(controller);
    // A read under way at quit ends (or is stopped) before the event loop does, so that neither
    // its frames nor its call on the accessibility bus are left behind; none starts after.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, controller,
        [controller] { (void)controller->finishAtQuit(readAtQuitBudget); });
    if (hotkeys)
        hotkeys->onTransientHotkey = [controller](int index) { controller->handleShortcut(index); };

    QObject::connect(escape, &X11EscapeGrab::pressed, controller, [controller] {
        // Escape in one of our own windows is theirs (the card and the ask field handle it).
        if (QGuiApplication::focusWindow())
            return;
        controller->handleEscape();
    });
    runtime->pointer = X11PointerMonitor::create();
    if (!runtime->pointer) {
        qCWarning(lcBubble) << "The selection bubble is off: the display offers no XInput 2.2";
        return;
    }
    X11PointerMonitor *pointer = runtime->pointer.get();
    // A click that began in one of our windows is ours to its release, even when the window it
    // pressed (a picker's Cancel) is gone by then: it starts no selection check.
    auto pressedOwn = std::make_shared<bool>(false);
    QObject::connect(pointer, &X11PointerMonitor::pressed, controller, [controller, pressedOwn](int button, QPoint at) {
        if (g_bubble)
            BubbleWiring::notePress(*g_bubble->selection);
        const bool own = bubbleOwnWindowAt(at);
        if (button == 1)
            *pressedOwn = own;
        if ((button == 1 || button == 3) && !own)
            controller->handleMouseDown();
    });
    QObject::connect(pointer, &X11PointerMonitor::leftReleased, controller, [controller, pressedOwn](QPoint at) {
        const bool own = std::exchange(*pressedOwn, false) || bubbleOwnWindowAt(at);
        if (!own)
            controller->handleMouseUp(PanelScreens::pointFromQt(QPointF(at)));
        else
            qCDebug(lcBubble) << "A release over one of our windows";
    });
    QObject::connect(pointer, &X11PointerMonitor::primaryOwnerChanged, controller, [](quint32 owner) {
        if (g_bubble)
            BubbleWiring::notePrimaryOwner(*g_bubble->selection, owner);
    });
    qCInfo(lcBubble) << "The selection bubble is on";
}

void switchOff()
{
    if (g_bubble)
        g_bubble->controller->switchOff();
}

} // namespace BubbleWiring
