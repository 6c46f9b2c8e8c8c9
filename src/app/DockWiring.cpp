/*
 * Builds the edge dock manager for an X11 session and feeds it screens, pointer motion and the
 * state of the application's windows. One process-wide runtime holds the manager and the pointer
 * monitor, from a successful install until the AppDelegate is destroyed. Installation runs in a
 * fixed order: dock kinds are registered, the manager is created and published as shared, the
 * screens are set, and then it starts. The remaining calls pass to the manager and do nothing
 * while no runtime exists.
 */
#include "app/DockWiring.h"

#include "app/AppDelegate.h"

#include "docks/EdgeDockManager.h"
#include "docks/EdgeDockTheme.h"
#include "docks/ui/EdgeDockPanel.h"
#include "docks/schedule/ScheduleStore.h"
#include "docks/todos/TodoDockFeeds.h"

#include "platform/screens/PanelScreens.h"
#include "platform/permissions/PermissionProbes.h"
#include "platform/x11/X11PointerMonitor.h"

#include <QCursor>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QPointer>
#include <QProcessEnvironment>
#include <QScreen>

Q_DECLARE_LOGGING_CATEGORY(lcDocks)

using namespace Qt::StringLiterals;

namespace {

// Members are destroyed in reverse order, so the pointer monitor goes before the manager that its
// motion signal calls.
struct DockRuntime {
    std::unique_ptr<EdgeDockManager> manager;
    std::unique_ptr<X11PointerMonitor> pointer;
};

DockRuntime *g_docks = nullptr;

void dockScreensChanged()
{
    // The full list is read again on each change, so the handler needs no account of which screen
    // changed.
    if (g_docks)
        g_docks->manager->setScreens(PanelScreens::all());
}

// Needs g_docks and its manager to exist already. The manager is the context object, so these
// connections end with it.
void watchScreen(QScreen *screen)
{
    QObject::connect(screen, &QScreen::geometryChanged, g_docks->manager.get(), dockScreensChanged);
    QObject::connect(screen, &QScreen::availableGeometryChanged, g_docks->manager.get(), dockScreensChanged);
}

} // namespace

namespace DockWiring {

void install(AppDelegate &app, QQmlEngine &engine)
{
    // A second call changes nothing, even when the first one found no pointer monitor, since the
    // runtime stays set in that case too.
    if (g_docks)
        return;
    if (PermissionProbes::isWaylandSession(QProcessEnvironment::systemEnvironment())
        || QGuiApplication::platformName() != u"xcb"_s) {
        qCInfo(lcDocks) << "The edge docks are off: they need an X11 session";
        return;
    }
    g_docks = new DockRuntime;
    QObject::connect(&app, &QObject::destroyed, [] {
        // The shared pointer is cleared first, so that shared() does not hand out the manager
        // while it is being deleted.
        EdgeDockManager::setShared(nullptr);
        delete g_docks;
        g_docks = nullptr;
    });
    (void)EdgeDockThemeState::shared();
    EdgeDockRegistry::set(EdgeDockKind::todos, TodoDockFeeds::entry());
    EdgeDockRegistry::set(EdgeDockKind::schedule,
        { u"ScheduleDock.qml"_s, [] { ScheduleStore::shared().setVisible(true); },
            [] { ScheduleStore::shared().setVisible(false); } });
    QPointer<AppDelegate> delegate(&app);
    EdgeDockManager::Ports ports;
    QQmlEngine *enginePtr = &engine;
    // The manager is looked up when a panel is made, not here, because it does not exist until the
    // ports are complete.
    ports.makePanel = [enginePtr](EdgeDockKind kind) -> std::unique_ptr<EdgeDockPanelPort> {
        return std::make_unique<EdgeDockPanel>(*enginePtr, kind, *EdgeDockManager::shared());
    };
    ports.pointer = [] { return PanelScreens::pointFromQt(QPointF(QCursor::pos())); };
    // The QPointer makes this answer false once the delegate is gone.
    ports.isSignedIn = [delegate] { return delegate && delegate->hasAccountAccess(); };
    ports.hasModalWindow = [] { return QGuiApplication::modalWindow() != nullptr; };
    ports.coveredByWindow = [](PanelPoint point) {
        const QPoint at = PanelScreens::pointToQt(point).toPoint();
        for (QWindow *window : QGuiApplication::topLevelWindows()) {
            // Dock panels must not count as covering themselves, and hidden or nearly transparent
            // windows (opacity 0.01 or less) cover nothing visible.
            if (qobject_cast<EdgeDockPanel *>(window) || !window->isVisible() || window->opacity() <= 0.01)
                continue;
            if (window->geometry().contains(at))
                return true;
        }
        return false;
    };
    ports.targetScreen = [] { return PanelScreens::targetScreen(); };
    g_docks->manager = std::make_unique<EdgeDockManager>(std::move(ports));
    EdgeDockManager *manager = g_docks->manager.get();
    // Published before the screens are set and the manager starts, because makePanel dereferences
    // shared().
    EdgeDockManager::setShared(manager);
    manager->setScreens(PanelScreens::all());
    for (QScreen *screen : QGuiApplication::screens())
        watchScreen(screen);
    // A screen plugged in later gets the same two geometry connections as those present at the
    // start, and then the list is refreshed.
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, manager, [](QScreen *screen) {
        watchScreen(screen);
        dockScreensChanged();
    });
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, manager, [] { dockScreensChanged(); });
    manager->start();
    g_docks->pointer = X11PointerMonitor::create();
    if (!g_docks->pointer) {
        qCWarning(lcDocks) << "The edge docks are off: the display offers no XInput 2.2";
        return;
    }
    // Motion arrives in Qt coordinates and is converted to panel coordinates, as the `pointer`
    // port does for the cursor position.
    QObject::connect(g_docks->pointer.get(), &X11PointerMonitor::moved, manager,
        [manager](QPoint at) { manager->pointerMoved(PanelScreens::pointFromQt(QPointF(at))); });
    qCInfo(lcDocks) << "The edge docks are on";
}

void stop()
{
    if (g_docks)
        g_docks->manager->stop();
}

void applyScreenSharePrivacy()
{
    if (g_docks)
        g_docks->manager->applyScreenSharePrivacy();
}

} // namespace DockWiring
