/*
 * Decides when each edge dock slides in and out. Pointer positions go to evaluate(), which arms a
 * dwell timer at an outer edge while the dock is hidden, or a conceal timer once the pointer has
 * left a visible one. When a timer fires, the conditions are tested again before revealAtPointer()
 * or conceal() acts. Requests from the event bus go to reveal() instead, which holds the dock open
 * until the pointer visits it. setScreens() must supply the displays first, since edge zones and
 * target displays come from that list.
 */
#include "docks/EdgeDockManager.h"

#include "docks/EdgeDockGeometry.h"

#include "base/EventBus.h"
#include "base/async/Clock.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcDocks, "tamsorvell.pravel.Docks")

using namespace Qt::StringLiterals;

// The pointer path's steps: inlined into each other even inside a large unity batch, where the
// compiler's inlining budget is spent before it gets here.
#define QUORVEL_DOCK_HOT [[gnu::always_inline]] inline

EdgeDockPanelPort::~EdgeDockPanelPort() = default;

namespace EdgeDockRegistry {

namespace {

std::array<Entry, 2> &entries()
{
    static std::array<Entry, 2> table;
    return table;
}

} // namespace

void set(EdgeDockKind kind, Entry entry)
{
    entries()[kind == EdgeDockKind::todos ? 0 : 1] = std::move(entry);
}

const Entry &entry(EdgeDockKind kind)
{
    return entries()[kind == EdgeDockKind::todos ? 0 : 1];
}

} // namespace EdgeDockRegistry

namespace {

// A QPointer turns null when the manager is destroyed, so shared() then returns null instead of a
// dangling pointer.
QPointer<EdgeDockManager> g_sharedDockManager;

} // namespace

EdgeDockManager *EdgeDockManager::shared()
{
    return g_sharedDockManager.data();
}

void EdgeDockManager::setShared(EdgeDockManager *manager)
{
    g_sharedDockManager = manager;
}

EdgeDockManager::EdgeDockManager(Ports ports, QObject *parent)
    : QObject(parent)
    , m_ports(std::move(ports))
{
    readEnabled();
    // This only refreshes the cached flags. A visible dock that gets switched off is concealed by
    // settingsChanged(), which the bus event triggers after start().
    connect(&settings(), &Settings::valueChanged, this, [this](const QString &name) {
        if (name == SettingsKeys::edgeDockTodosEnabled.name || name == SettingsKeys::edgeDockScheduleEnabled.name)
            readEnabled();
    });
}

void EdgeDockManager::readEnabled()
{
    for (const EdgeDockKind kind : EdgeDockKinds::all)
        m_enabled[index(kind)] = isEnabled(kind, settings());
}

EdgeDockManager::~EdgeDockManager()
{
    disconnect(m_busObserver);
}

Settings &EdgeDockManager::settings() const
{
    return m_ports.settings ? *m_ports.settings : Settings::shared();
}

Clock &EdgeDockManager::clock() const
{
    return m_ports.clock ? *m_ports.clock : systemClock();
}

bool EdgeDockManager::isEnabled(EdgeDockKind kind, const Settings &settings)
{
    return kind == EdgeDockKind::todos ? settings.value(SettingsKeys::edgeDockTodosEnabled)
                                       : settings.value(SettingsKeys::edgeDockScheduleEnabled);
}

bool EdgeDockManager::isEnabled(EdgeDockKind kind)
{
    return isEnabled(kind, Settings::shared());
}

void EdgeDockManager::start()
{
    // A second connection would handle each bus event twice.
    if (m_started)
        return;
    m_started = true;
    EventBus &bus = m_ports.bus ? *m_ports.bus : EventBus::shared();
    m_busObserver = connect(&bus, &EventBus::posted, this,
        [this](const QString &name, const QVariant &object, const QVariantMap &) {
            if (name == EventNames::edgeDockSettingsChanged) {
                settingsChanged();
            } else if (name == EventNames::edgeDockRevealRequested) {
                const std::optional<QString> raw = EventBus::textObject(object);
                if (const auto kind = raw ? EdgeDockKinds::fromRawValue(*raw) : std::nullopt)
                    reveal(*kind);
            }
        });
}

// The pointer refers into m_screens, so it is valid only until setScreens() replaces that list;
// null means the point is on no display.
QUORVEL_DOCK_HOT const PanelScreen *EdgeDockManager::screenAt(PanelPoint point) const
{
    const std::optional<int> screen = EdgeDockGeometry::screenContaining(m_screens, point);
    return screen ? &m_screens[size_t(*screen)] : nullptr;
}

QUORVEL_DOCK_HOT bool EdgeDockManager::isAtOuterEdge(EdgeDockKind kind, PanelPoint point, const PanelScreen *on) const
{
    if (!on)
        return false;
    // The 2-point zone first: most points are nowhere near an edge.
    const bool inZone = kind == EdgeDockKind::schedule ? point.x <= on->frame.minX() + EdgeDockGeometry::edgeZone
                                                       : point.x >= on->frame.maxX() - EdgeDockGeometry::edgeZone;
    return inZone && EdgeDockGeometry::isOuterEdge(kind, *on, point, m_screens);
}

// A filter over the zones built by setScreens(). A miss settles that the point is at no outer
// edge; a hit still needs the full test, because the zones also cover borders shared by two
// displays.
QUORVEL_DOCK_HOT bool EdgeDockManager::nearEdge(EdgeDockKind kind, PanelPoint point) const
{
    // Without branches: a point's place among the displays is random to the branch predictor.
    bool hit = false;
    for (const EdgeZone &z : m_edgeZones[index(kind)])
        hit |= (point.x >= z.minX) & (point.x <= z.maxX) & (point.y >= z.minY) & (point.y <= z.maxY);
    return hit;
}

QUORVEL_DOCK_HOT bool EdgeDockManager::isAtOuterEdge(EdgeDockKind kind, PanelPoint point) const
{
    return nearEdge(kind, point) && isAtOuterEdge(kind, point, screenAt(point));
}

QUORVEL_DOCK_HOT EdgeDockManager::DockTimer &EdgeDockManager::timer(TimerRole role, EdgeDockKind kind)
{
    return role == TimerRole::dwell ? m_dwell[index(kind)] : m_conceal[index(kind)];
}

// Repeated pointer moves leave the first deadline standing. If each move set a new one, a pointer
// that keeps moving would put off the reveal or the conceal again and again.
QUORVEL_DOCK_HOT void EdgeDockManager::arm(TimerRole role, EdgeDockKind kind)
{
    DockTimer &t = timer(role, kind);
    // A running timer is never restarted.
    if (!t.deadline)
        armAfresh(t, role, kind);
}

QUORVEL_DOCK_HOT void EdgeDockManager::startDwell(EdgeDockKind kind)
{
    arm(TimerRole::dwell, kind);
}

QUORVEL_DOCK_HOT void EdgeDockManager::cancelDwell(EdgeDockKind kind)
{
    // Only the deadline is dropped; the sleeping loop in armAfresh() is left alone and ends when
    // it wakes and finds none.
    m_dwell[index(kind)].deadline.reset();
}

QUORVEL_DOCK_HOT void EdgeDockManager::scheduleConceal(EdgeDockKind kind)
{
    arm(TimerRole::conceal, kind);
}

QUORVEL_DOCK_HOT void EdgeDockManager::cancelConceal(EdgeDockKind kind)
{
    m_conceal[index(kind)].deadline.reset();
}

QUORVEL_DOCK_HOT bool EdgeDockManager::canReveal(EdgeDockKind kind, PanelPoint point) const
{
    // Cheapest first: the window list is walked only at an outer edge with every other test passed.
    if (!isAtOuterEdge(kind, point) || !enabled(kind))
        return false;
    // A port that is not set imposes no condition, here and in the tests below.
    if (m_ports.isSignedIn && !m_ports.isSignedIn())
        return false;
    if (m_ports.hasModalWindow && m_ports.hasModalWindow())
        return false;
    const size_t other = index(kind) == 0 ? 1 : 0;
    const EdgeDockKind otherKind = other == 0 ? EdgeDockKind::todos : EdgeDockKind::schedule;
    // A point inside the other dock's visible column belongs to that dock, so this one must not
    // open over it.
    if (EdgeDockPanelPort *p = m_panels[other].get(); p && p->isVisible()
        && EdgeDockGeometry::contains(EdgeDockGeometry::columnRect(otherKind, p->frame()), point))
        return false;
    return !(m_ports.coveredByWindow && m_ports.coveredByWindow(point));
}

// A visible panel is checked for click-through and for reasons to stay open; a hidden or not yet
// created one is checked for a reveal. Each branch only arms or cancels a timer, so no dock slides
// directly from a pointer move.
QUORVEL_DOCK_HOT void EdgeDockManager::evaluate(EdgeDockKind kind, const PanelPoint &point)
{
    const size_t i = index(kind);
    EdgeDockPanelPort *p = m_panels[i].get();
    if (p && p->isVisible()) {
        const PanelRect column = EdgeDockGeometry::columnRect(kind, p->frame());
        const bool inside = EdgeDockGeometry::contains(column, point);
        // Outside the column the panel must let clicks through to what lies beneath. Equality
        // means the flag is the wrong way round, so the setter is called only on a change.
        if (p->ignoresMouseEvents() == inside)
            p->setIgnoresMouseEvents(!inside);
        // Entering and leaving the column come from this evaluation; a visit ends a request's hold.
        m_pointerInside[i] = inside;
        if (inside)
            m_heldOpen[i] = false;
        if (!p->isKey() && !m_pointerInside[i] && !m_heldOpen[i]) {
            // The margin test includes its border: straight out from the column's side, 16 points
            // away still keeps the dock open, while 17 counts as away unless the point is at the
            // outer edge.
            const bool away = !EdgeDockGeometry::contains(
                                  EdgeDockGeometry::grown(column, EdgeDockGeometry::keepOpenMargin), point)
                && !isAtOuterEdge(kind, point);
            // The return matters: falling through to cancelConceal() would drop the timer just
            // armed.
            if (away) {
                scheduleConceal(kind);
                return;
            }
        }
        cancelConceal(kind);
        return;
    }
    if (canReveal(kind, point))
        startDwell(kind);
    else
        cancelDwell(kind);
}

void EdgeDockManager::pointerMoved(PanelPoint point)
{
    // Each kind spelled out (the order of EdgeDockKinds::all): its tests then compile for that kind.
    evaluate(EdgeDockKind::todos, point);
    evaluate(EdgeDockKind::schedule, point);
}

void EdgeDockManager::pointerMoved(EdgeDockKind kind, PanelPoint point)
{
    evaluate(kind, point);
}

// Sets the deadline first, then makes sure one loop is there to watch it. The loop reads the
// deadline afresh on each pass, which is how cancelling and arming again work without a second
// task.
void EdgeDockManager::armAfresh(DockTimer &t, TimerRole role, EdgeDockKind kind)
{
    t.deadline = clock().now() + (role == TimerRole::dwell ? dwellDelay : concealDelay);
    ++m_timersStarted;
    // A loop still asleep from an earlier arming picks up the new deadline. With a delay of 100
    // ms, arming at 0, cancelling at 30 and arming again at 50, it wakes at 100, sees 50 ms left,
    // sleeps again and fires at 150.
    if (t.waking)
        return;
    t.waking = true;
    t.wake = TaskHandle::start([this, role, kind](std::stop_token stop) -> QCoro::Task<void> {
        // The manager may be destroyed during a sleep or by the action itself, so this guard is
        // tested before its members are touched again.
        QPointer<EdgeDockManager> self(this);
        while (self && !stop.stop_requested()) {
            DockTimer &current = timer(role, kind);
            if (!current.deadline)
                break;
            const std::chrono::nanoseconds left = *current.deadline - clock().now();
            if (left <= std::chrono::nanoseconds::zero()) {
                // Fired: the deadline goes first, so the action may start the timer again (the
                // loop then sleeps for it).
                current.deadline.reset();
                if (role == TimerRole::dwell)
                    dwellFired(kind);
                else
                    concealCheck(kind);
                continue;
            }
            co_await clock().sleep(left, stop);
        }
        // Lets the next armAfresh() start a new loop, as this one is ending.
        if (self && !stop.stop_requested())
            timer(role, kind).waking = false;
    });
}

// Reads the pointer anew and repeats the full canReveal() test, since a window may have opened or
// the pointer moved on during the delay.
void EdgeDockManager::dwellFired(EdgeDockKind kind)
{
    const PanelPoint point = m_ports.pointer ? m_ports.pointer() : PanelPoint {};
    if (canReveal(kind, point))
        revealAtPointer(kind, point);
}

// Creates the panel on first need and keeps it for later reveals. Callers must have checked that
// m_ports.makePanel is set.
EdgeDockPanelPort &EdgeDockManager::panelFor(EdgeDockKind kind)
{
    auto &slot = m_panels[index(kind)];
    if (!slot)
        slot = m_ports.makePanel(kind);
    return *slot;
}

void EdgeDockManager::refresh(EdgeDockKind kind)
{
    if (const auto &hook = EdgeDockRegistry::entry(kind).onReveal)
        hook();
}

// The part shared by both ways of revealing. The screen index must be valid for m_screens; both
// callers check it.
EdgeDockPanelPort &EdgeDockManager::slideIn(EdgeDockKind kind, int screen)
{
    cancelConceal(kind);
    m_heldOpen[index(kind)] = false;
    EdgeDockPanelPort &p = panelFor(kind);
    // Applied before the panel slides in, so that it does not appear in a capture with an outdated
    // setting.
    p.setExcludedFromCapture(settings().value(SettingsKeys::hideFromScreenShare));
    // The display is remembered by its frame, because an index could mean a different display once
    // setScreens() has replaced the list.
    m_homeFrame[index(kind)] = m_screens[size_t(screen)].frame;
    p.slideIn(m_screens[size_t(screen)], screen);
    return p;
}

void EdgeDockManager::revealAtPointer(EdgeDockKind kind, PanelPoint point)
{
    const std::optional<int> screen = EdgeDockGeometry::screenContaining(m_screens, point);
    if (!screen || !m_ports.makePanel)
        return;
    EdgeDockPanelPort &p = slideIn(kind, *screen);
    const bool inside = EdgeDockGeometry::contains(EdgeDockGeometry::columnRect(kind, p.frame()), point);
    if (p.ignoresMouseEvents() == inside)
        p.setIgnoresMouseEvents(!inside);
    qCInfo(lcDocks) << "Dock revealed at the edge:" << EdgeDockKinds::rawValue(kind);
    refresh(kind);
    Q_EMIT revealed(kind);
}

// Opens the dock wherever the pointer is. Unlike canReveal() it asks only that the dock is
// enabled; sign-in, modal windows and covering windows are not tested here.
void EdgeDockManager::reveal(EdgeDockKind kind)
{
    if (!enabled(kind) || !m_ports.makePanel)
        return;
    std::optional<int> screen = m_ports.targetScreen ? m_ports.targetScreen() : std::nullopt;
    // An index that no longer fits falls back to the first display: 2 with two displays becomes 0.
    // With no displays there is nowhere to show the dock.
    if (!screen || *screen < 0 || *screen >= int(m_screens.size()))
        screen = m_screens.empty() ? std::nullopt : std::optional<int>(0);
    if (!screen)
        return;
    EdgeDockPanelPort &p = slideIn(kind, *screen);
    refresh(kind);
    p.setIgnoresMouseEvents(false);
    // Must come after slideIn(), which clears the flag. Without the hold, the next pointer move
    // far from the column would arm the conceal timer, though the pointer had never been there.
    m_heldOpen[index(kind)] = true;
    qCInfo(lcDocks) << "Dock revealed on request:" << EdgeDockKinds::rawValue(kind);
    Q_EMIT revealed(kind);
}

// Clears timers and flags before sliding out, so the next reveal starts fresh. The hook and
// concealed() also run when the panel is hidden or was never created, so listeners must accept a
// conceal with no reveal before it.
void EdgeDockManager::conceal(EdgeDockKind kind)
{
    cancelDwell(kind);
    cancelConceal(kind);
    m_pointerInside[index(kind)] = false;
    m_heldOpen[index(kind)] = false;
    if (EdgeDockPanelPort *p = panel(kind)) {
        if (p->isVisible())
            qCInfo(lcDocks) << "Dock concealed:" << EdgeDockKinds::rawValue(kind);
        p->slideOut(true);
    }
    if (const auto &hook = EdgeDockRegistry::entry(kind).onConceal)
        hook();
    Q_EMIT concealed(kind);
}

// Repeats the keep-open tests when the timer fires, because pointerExited() arms it without
// testing any, and the pointer may have come back since. If a reason to stay is found, the timer
// is spent and a later evaluation or exit has to arm it again.
void EdgeDockManager::concealCheck(EdgeDockKind kind)
{
    EdgeDockPanelPort *p = panel(kind);
    if (!p || !p->isVisible())
        return;
    const PanelPoint point = m_ports.pointer ? m_ports.pointer() : PanelPoint {};
    const PanelRect margin
        = EdgeDockGeometry::grown(EdgeDockGeometry::columnRect(kind, p->frame()), EdgeDockGeometry::keepOpenMargin);
    if (p->isKey() || m_pointerInside[index(kind)] || m_heldOpen[index(kind)] || EdgeDockGeometry::contains(margin, point))
        return;
    if (isAtOuterEdge(kind, point))
        return;
    conceal(kind);
}

void EdgeDockManager::pointerEntered(EdgeDockKind kind)
{
    m_pointerInside[index(kind)] = true;
    m_heldOpen[index(kind)] = false;
    cancelConceal(kind);
}

void EdgeDockManager::pointerExited(EdgeDockKind kind)
{
    m_pointerInside[index(kind)] = false;
    scheduleConceal(kind);
}

// The dock may have stayed open only because it was key. With the pointer at rest no move would
// follow, so its position is evaluated here.
void EdgeDockManager::panelResignedKey(EdgeDockKind kind)
{
    if (m_ports.pointer)
        pointerMoved(kind, m_ports.pointer());
}

// Evaluates a resting pointer against the panel's current frame, without waiting for the next
// move.
void EdgeDockManager::panelSettled(EdgeDockKind kind)
{
    if (m_ports.pointer)
        pointerMoved(kind, m_ports.pointer());
}

void EdgeDockManager::settingsChanged()
{
    readEnabled();
    for (const EdgeDockKind kind : EdgeDockKinds::all) {
        const auto &key = kind == EdgeDockKind::todos ? SettingsKeys::edgeDockTodosEnabled
                                                      : SettingsKeys::edgeDockScheduleEnabled;
        // Only a stored "off" conceals; a key that is absent is left alone, whatever its default.
        if (settings().contains(key) && !settings().value(key))
            conceal(kind);
    }
}

// Reaches panels that already exist, visible or not; one created later gets the setting in
// slideIn().
void EdgeDockManager::applyScreenSharePrivacy()
{
    const bool hide = settings().value(SettingsKeys::hideFromScreenShare);
    for (const auto &p : m_panels) {
        if (p)
            p->setExcludedFromCapture(hide);
    }
}

// Replaces the displays, rebuilds the zones that nearEdge() reads, then repositions or hides the
// visible panels. The zones must be rebuilt with each new list, or the filter would reject points
// at the new edges.
void EdgeDockManager::setScreens(std::vector<PanelScreen> screens)
{
    m_screens = std::move(screens);
    for (const EdgeDockKind kind : EdgeDockKinds::all) {
        std::vector<EdgeZone> &zones = m_edgeZones[index(kind)];
        zones.clear();
        for (const PanelScreen &screen : m_screens) {
            // The same sums as the outer-edge test: a point inside passes its zone test there.
            const PanelRect &f = screen.frame;
            // For a frame from 0 to 1440 the zones are 0 to 2 for the schedule and 1438 to 1440
            // for the to-dos, each ending at the lower of the two tops.
            const double top = std::min(f.maxY(), screen.visibleFrame.maxY());
            if (kind == EdgeDockKind::schedule)
                zones.push_back({ f.minX(), f.minX() + EdgeDockGeometry::edgeZone, f.minY(), top });
            else
                zones.push_back({ f.maxX() - EdgeDockGeometry::edgeZone, f.maxX(), f.minY(), top });
        }
    }
    for (const EdgeDockKind kind : EdgeDockKinds::all) {
        EdgeDockPanelPort *p = panel(kind);
        if (!p || !p->isVisible())
            continue;
        const auto &home = m_homeFrame[index(kind)];
        // Needs an exact match, so a display that was moved, resized or removed counts as gone and
        // its dock is hidden. On a match the frame is still computed again, as the visible area
        // may have changed.
        const auto still = std::find_if(m_screens.begin(), m_screens.end(),
            [&](const PanelScreen &screen) { return home && screen.frame == *home; });
        if (still != m_screens.end())
            p->setFrameNow(EdgeDockGeometry::revealedFrame(kind, *still));
        else
            p->orderOutNow();
    }
}

// Hides visible panels at once but keeps the objects. The conceal hooks run for both kinds, while
// concealed() is not emitted, unlike in conceal().
void EdgeDockManager::stop()
{
    qCInfo(lcDocks) << "Docks stopped";
    for (const EdgeDockKind kind : EdgeDockKinds::all) {
        cancelDwell(kind);
        cancelConceal(kind);
        if (EdgeDockPanelPort *p = panel(kind); p && p->isVisible())
            p->orderOutNow();
        m_pointerInside[index(kind)] = false;
        m_heldOpen[index(kind)] = false;
        if (const auto &hook = EdgeDockRegistry::entry(kind).onConceal)
            hook();
    }
}
