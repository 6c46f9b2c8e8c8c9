/*
 * Builds the settings window from QML on the first show() and from then on only hides and shows
 * it, passing event-bus requests to its SettingsView. Requests that arrive before the view exists
 * wait in m_pending; show() replays them once build() has set m_view. The frame goes to the
 * settings as text on each close or teardown and is read back by the next build(). Window and view
 * live and die together: build() sets both pointers at its end and close() clears both, the window
 * first.
 */
#include "settings/ui/SettingsWindowController.h"

#include "base/EventBus.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/screens/PanelScreens.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/ui/WindowEffects.h"
#include "platform/ui/PacedIncubation.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr QSize settingsWindowIdealSize { 1020, 780 };
constexpr QSize settingsWindowMinimumSize { 840, 620 };

// Reads the text saveFrame() writes: "10 20 1020 780" gives a frame at (10, 20) of 1020 by 780. A
// missing value, a count other than four, a non-number or a size below the minimum (a width of
// 800, say) gives nullopt, so build() keeps its centred default. The position isn't checked here.
std::optional<QRect> settingsWindowSavedFrame(const Settings &settings)
{
    const QStringList parts = Settings::convert<QString>(settings.storedValue(SettingsKeys::settingsWindowFrame))
                                  .value_or(QString())
                                  .split(u' ', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return std::nullopt;
    std::array<int, 4> v {};
    for (std::size_t i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts.at(qsizetype(i)).toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    if (v[2] < settingsWindowMinimumSize.width() || v[3] < settingsWindowMinimumSize.height())
        return std::nullopt;
    return QRect(v[0], v[1], v[2], v[3]);
}

} // namespace

SettingsWindowController::SettingsWindowController(
    QQmlApplicationEngine &engine, SettingsView::Services services, EventBus *bus, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_services(std::move(services))
    , m_bus(bus ? bus : &EventBus::shared())
{
    // The view must post to and hear the same bus as this controller, so a missing one is filled
    // in before build() hands the services over.
    if (!m_services.bus)
        m_services.bus = m_bus;
    m_observers.push_back(connect(m_bus, &EventBus::posted, this,
        [this](const QString &name, const QVariant &object, const QVariantMap &) {
            if (name == EventNames::settingsSectionRequested)
                request(false, object);
            else if (name == EventNames::settingsCardRequested)
                request(true, object);
        }));
    // Returning to the application matters to the view only while its window is on screen; a
    // hidden window catches up through settingsDidAppear() in show().
    m_observers.push_back(connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s == Qt::ApplicationActive && m_view && m_window && m_window->isVisible())
            m_view->applicationDidBecomeActive();
    }));
}

SettingsWindowController::~SettingsWindowController()
{
    // Disconnected before close(), so no bus post or activation change can run a handler while the
    // window and view are being deleted.
    for (const QMetaObject::Connection &c : m_observers)
        disconnect(c);
    close();
}

QRect SettingsWindowController::centred(QSize size, const QRect &area)
{
    // For 1020 by 780 in an area of 1920 by 1080 at the origin, the centre is (959, 539) and the
    // top left becomes (449, 149). An area smaller than the size gives a frame that sticks out on
    // both sides.
    return QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size);
}

void SettingsWindowController::request(bool card, const QVariant &object)
{
    if (!m_view) {
        // Asked for while the window is on its way (the open request is handled a turn later);
        // a request that no opening follows within two turns is dropped.
        m_pending.emplace_back(card, object);
        // Each waiting request raises the generation, so only the newest one's timer may clear the
        // list; earlier requests wait along with it.
        const quint64 generation = ++m_pendingGeneration;
        QTimer::singleShot(0, this, [this, generation] {
            QTimer::singleShot(0, this, [this, generation] {
                if (generation == m_pendingGeneration)
                    m_pending.clear();
            });
        });
        return;
    }
    if (card)
        m_view->handleCardRequest(object);
    else
        m_view->handleSectionRequest(object);
}

void SettingsWindowController::build()
{
    // Made before the QML, whose bindings need it as `model`. It is this controller's child, but
    // close() deletes it explicitly to fix the order.
    auto *view = new SettingsView(m_services, this);
    // The cards below the first are made asynchronously, after the window's first frame; without an
    // incubation controller the engine would make them all before it.
    PacedIncubationController::install(m_engine);
    QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"SettingsWindow.qml"_s));
    if (!component.isReady())
        qFatal("The settings window could not be loaded: %s", qPrintable(component.errorString()));
    // Creation is split in two so that `model` can be set before completeCreate(); otherwise the
    // bindings would first run without a view.
    QObject *object = component.beginCreate(m_engine.rootContext());
    auto *window = qobject_cast<QQuickWindow *>(object);
    if (!window)
        qFatal("The settings window could not be built: %s", qPrintable(component.errorString()));
    component.setInitialProperties(window, { { u"model"_s, QVariant::fromValue(view) } });
    // Held before the window completes, where its loaders start.
    PacedIncubationController::holdUntilDrawn(m_engine, window);
    component.completeCreate();
    window->setTitle(u"Quorvel Settings"_s);
    window->setMinimumSize(settingsWindowMinimumSize);
    window->setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
        | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    const Settings &settings = m_services.settings ? *m_services.settings : Settings::shared();
    // Three frames in rising priority: the ideal size at the origin when there is no target
    // screen, the same size centred on that screen, then the saved frame.
    QRect frame(QPoint(), settingsWindowIdealSize);
    if (QScreen *screen = PanelScreens::screenAt(PanelScreens::targetScreen()))
        frame = centred(settingsWindowIdealSize, screen->availableGeometry());
    if (const std::optional<QRect> saved = settingsWindowSavedFrame(settings))
        frame = *saved;
    window->setGeometry(frame);
    // Without this filter a close would not pass through eventFilter(), and its frame would not be
    // saved.
    window->installEventFilter(this);
    // Gives the window its platform window while still unshown, so that the blur has one to act
    // on.
    window->create();
    WindowEffects::shared().enableBlurBehind(window);
    // Set last: until m_view is set, request() still queues, so a request made during the build is
    // replayed by show().
    m_window = window;
    m_view = view;
}

void SettingsWindowController::show()
{
    // Read before build(), which sets m_window.
    const bool fresh = !m_window;
    if (fresh)
        build();
    presentOnTargetScreen();
    if (m_window->isVisible())
        m_window->hide(); // mapped again, so the window manager puts it on the current workspace
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
    if (fresh)
        appearAfterFirstFrame();
    else
        m_view->settingsDidAppear();
    // Taken out of the member first, so the loop walks a list nothing else can change and a late
    // timer finds nothing to clear. For a new window this runs before settingsDidAppear(), which
    // is still waiting for the frame.
    const auto pending = std::exchange(m_pending, {});
    for (const auto &[card, object] : pending)
        request(card, object);
}

void SettingsWindowController::appearAfterFirstFrame()
{
    // The start-up step reads the keyring, which can take tens of milliseconds: a new window
    // draws first and fills its fields right after (or after a short wait when it draws nothing).
    QPointer<SettingsView> view = m_view;
    // Shared by the frame and the timer, whichever comes first; the second finds it true and does
    // nothing.
    auto done = std::make_shared<bool>(false);
    // Held by pointer because the lambda needs the connection that is only made after it.
    // Disconnecting matters since frameSwapped comes with every frame; the queued connection
    // brings the call to this object's thread, as the signal may come from the render thread.
    auto frame = std::make_shared<QMetaObject::Connection>();
    const auto appear = [view, done, frame] {
        if (*done)
            return;
        *done = true;
        QObject::disconnect(*frame);
        if (view)
            view->settingsDidAppear();
    };
    *frame = connect(m_window, &QQuickWindow::frameSwapped, this, appear, Qt::QueuedConnection);
    QTimer::singleShot(firstFrameWaitMs, this, appear);
}

void SettingsWindowController::presentOnTargetScreen()
{
    QScreen *target = PanelScreens::screenAt(PanelScreens::targetScreen());
    if (!target || !m_window)
        return;
    // The centre decides which screen holds a window that spans two. If it lies on none, as after
    // a monitor was unplugged, holder stays null and the window is moved to the target.
    const QPoint centre = m_window->geometry().center();
    QScreen *holder = nullptr;
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->geometry().contains(centre)) {
            holder = screen;
            break;
        }
    }
    // Already there: the place the user gave the window is kept.
    if (holder == target)
        return;
    m_window->setGeometry(centred(m_window->size(), target->availableGeometry()));
}

void SettingsWindowController::saveFrame()
{
    if (!m_window)
        return;
    Settings &settings = m_services.settings ? *m_services.settings : Settings::shared();
    const QRect g = m_window->geometry();
    settings.setStoredValue(SettingsKeys::settingsWindowFrame,
        u"%1 %2 %3 %4"_s.arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
}

bool SettingsWindowController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // Closing only hides the window; it keeps its state until sign-out.
        event->ignore();
        saveFrame();
        m_window->hide();
        // Handled here, so the window never sees the close event itself.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void SettingsWindowController::close()
{
    m_pending.clear();
    // The window goes first and at once: its bindings must never see the view gone.
    if (m_window) {
        saveFrame();
        // The member is cleared before the delete, so code that runs during the teardown gets null
        // from window() rather than a half-destroyed object. A second close(), as from the
        // destructor after sign-out, finds both pointers null and does nothing more.
        QQuickWindow *window = m_window;
        m_window = nullptr;
        window->removeEventFilter(this);
        window->hide();
        delete window;
    }
    delete m_view.data();
    m_view = nullptr;
}
