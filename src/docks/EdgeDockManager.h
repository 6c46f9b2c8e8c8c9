// The two screen-edge docks: resting the pointer at a display's outer edge reveals one, leaving
// its column conceals it again; requests, settings, display changes and sign-out are handled.
#pragma once

#include "docks/EdgeDockKind.h"

#include "base/async/TaskHandle.h"
#include "platform/screens/PanelGeometry.h"

#include <QObject>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;
class EventBus;
class Settings;

/// @brief One dock's window as the manager drives it (the Qt window lives in docks/ui).
class EdgeDockPanelPort {
public:
    virtual ~EdgeDockPanelPort();
    [[nodiscard]] virtual bool isVisible() const = 0;
    [[nodiscard]] virtual bool isKey() const = 0;
    /// The current frame (y-up points); during a slide the moving frame.
    [[nodiscard]] virtual PanelRect frame() const = 0;
    [[nodiscard]] virtual bool ignoresMouseEvents() const = 0;
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    /// Slides in to the revealed frame on the screen (index into the manager's screens).
    virtual void slideIn(const PanelScreen &screen, int screenIndex) = 0;
    virtual void slideOut(bool animated) = 0;
    /// Moves a shown panel to its revealed frame on a screen, or orders it out at once.
    virtual void setFrameNow(const PanelRect &frame) = 0;
    virtual void orderOutNow() = 0;
    virtual void setExcludedFromCapture(bool excluded) = 0;
};

/// @brief What each dock kind shows and does when it is revealed or concealed. Docks that have
/// not landed show a placeholder and their hooks do nothing.
namespace EdgeDockRegistry {

struct Entry {
    /// The QML screen shown in the column (a file of the Quorvel module); empty: the placeholder.
    QString screen;
    /// Refreshes the dock's data when it is revealed.
    std::function<void()> onReveal;
    /// Runs when the dock is concealed or stopped.
    std::function<void()> onConceal;
};

void set(EdgeDockKind kind, Entry entry);
[[nodiscard]] const Entry &entry(EdgeDockKind kind);

} // namespace EdgeDockRegistry

/// @brief Owns the docks' panels, dwell and conceal timers (main thread).
class EdgeDockManager : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds dwellDelay { 250 };
    static constexpr std::chrono::milliseconds concealDelay { 350 };

    struct Ports {
        /// Makes a dock's panel; the manager keeps it for the rest of the process.
        std::function<std::unique_ptr<EdgeDockPanelPort>(EdgeDockKind kind)> makePanel;
        /// The current pointer (y-up points).
        std::function<PanelPoint()> pointer;
        /// Signed in, or no account backend.
        std::function<bool()> isSignedIn;
        /// The application shows a modal window.
        std::function<bool()> hasModalWindow;
        /// Another visible window of this application (not a dock panel) lies under the point.
        std::function<bool(PanelPoint)> coveredByWindow;
        /// The screen an explicit reveal uses (the main panel's target screen, else the primary).
        std::function<std::optional<int>()> targetScreen;
        Settings *settings = nullptr; ///< none: Settings::shared()
        EventBus *bus = nullptr; ///< none: EventBus::shared()
        Clock *clock = nullptr; ///< none: the system clock
    };

    explicit EdgeDockManager(Ports ports, QObject *parent = nullptr);
    ~EdgeDockManager() override;

    /// Whether the dock's setting is on (absent: on).
    [[nodiscard]] static bool isEnabled(EdgeDockKind kind, const Settings &settings);
    [[nodiscard]] static bool isEnabled(EdgeDockKind kind);
    /// The running application's manager; null before the docks start (dock screens reach it).
    [[nodiscard]] static EdgeDockManager *shared();
    static void setShared(EdgeDockManager *manager);

    /// Observes the bus once (settings changes and reveal requests).
    void start();
    /// Sign-out: both docks hide at once, timers stop; the docks reveal again after the next sign-in.
    void stop();
    /// Keeps every panel's exclusion from capture in line with "hideFromScreenShare".
    void applyScreenSharePrivacy();
    /// The display arrangement changed: shown docks follow it, a dock on a vanished display goes at once.
    void setScreens(std::vector<PanelScreen> screens);
    /// The pointer moved (or is evaluated) at `point`, for each kind given.
    void pointerMoved(PanelPoint point);
    void pointerMoved(EdgeDockKind kind, PanelPoint point);
    /// The pointer entered or left a dock's column (from the panel).
    void pointerEntered(EdgeDockKind kind);
    void pointerExited(EdgeDockKind kind);
    /// A dock panel lost the keyboard.
    void panelResignedKey(EdgeDockKind kind);
    /// A dock panel finished sliding in: the pointer is evaluated where it rests (the column may
    /// have arrived under a pointer that no longer moves).
    void panelSettled(EdgeDockKind kind);
    /// Explicit reveal: opens the dock on the target screen, leaving the keyboard where it is (the
    /// composer that asked keeps it); the dock stays out until the pointer has been in its column.
    void reveal(EdgeDockKind kind);
    /// Slides the dock out.
    void conceal(EdgeDockKind kind);

    [[nodiscard]] EdgeDockPanelPort *panel(EdgeDockKind kind) const { return m_panels[index(kind)].get(); }
    [[nodiscard]] bool hasDwellTimer(EdgeDockKind kind) const { return m_dwell[index(kind)].deadline.has_value(); }
    [[nodiscard]] bool hasConcealTimer(EdgeDockKind kind) const
    {
        return m_conceal[index(kind)].deadline.has_value();
    }
    [[nodiscard]] bool isPointerInside(EdgeDockKind kind) const { return m_pointerInside[index(kind)]; }
    /// Revealed on request and not yet visited by the pointer: it stays out meanwhile.
    [[nodiscard]] bool isHeldOpen(EdgeDockKind kind) const { return m_heldOpen[index(kind)]; }
    [[nodiscard]] int timersStarted() const { return m_timersStarted; }
    [[nodiscard]] const std::vector<PanelScreen> &screens() const { return m_screens; }

Q_SIGNALS:
    void revealed(EdgeDockKind kind);
    void concealed(EdgeDockKind kind);

private:
    /// One of a dock's two timers. Starting or cancelling it only sets or clears the deadline; a
    /// single wake-up (a sleep on the clock) runs while a deadline may be pending and, when it
    /// finds the deadline moved on, sleeps the rest. A pointer flicking in and out of an edge zone
    /// thus costs a field write, not a new sleep each time.
    struct DockTimer {
        std::optional<std::chrono::nanoseconds> deadline;
        bool waking = false;
        TaskHandle wake;
    };
    enum class TimerRole { dwell, conceal };

    static constexpr size_t index(EdgeDockKind kind) { return kind == EdgeDockKind::todos ? 0 : 1; }
    // The pointer path (evaluate and what it calls for every point) is defined inline in the
    // source file: calls between a shared library's exported members would go through its
    // procedure table, and could not be inlined.
    [[nodiscard]] bool canReveal(EdgeDockKind kind, PanelPoint point) const;
    void evaluate(EdgeDockKind kind, const PanelPoint &point);
    [[nodiscard]] const PanelScreen *screenAt(PanelPoint point) const;
    /// Whether the point lies in one display's edge zone for the kind: the quick test before
    /// the display under the point is looked up (most points are nowhere near an edge).
    [[nodiscard]] bool nearEdge(EdgeDockKind kind, PanelPoint point) const;
    void revealAtPointer(EdgeDockKind kind, PanelPoint point);
    /// Slides the kind's panel in on `screen` (an index into the screens), made if need be.
    EdgeDockPanelPort &slideIn(EdgeDockKind kind, int screen);
    void dwellFired(EdgeDockKind kind);
    void concealCheck(EdgeDockKind kind);
    void scheduleConceal(EdgeDockKind kind);
    void startDwell(EdgeDockKind kind);
    void cancelDwell(EdgeDockKind kind);
    void cancelConceal(EdgeDockKind kind);
    void arm(TimerRole role, EdgeDockKind kind);
    /// Sets the deadline of a timer that has none and makes sure a wake-up runs for it.
    void armAfresh(DockTimer &timer, TimerRole role, EdgeDockKind kind);
    DockTimer &timer(TimerRole role, EdgeDockKind kind);
    EdgeDockPanelPort &panelFor(EdgeDockKind kind);
    [[nodiscard]] bool isAtOuterEdge(EdgeDockKind kind, PanelPoint point) const;
    [[nodiscard]] bool isAtOuterEdge(EdgeDockKind kind, PanelPoint point, const PanelScreen *on) const;
    void settingsChanged();
    /// The dock's setting as last read (the pointer path reads no settings).
    [[nodiscard]] bool enabled(EdgeDockKind kind) const { return m_enabled[index(kind)]; }
    void readEnabled();
    [[nodiscard]] Settings &settings() const;
    [[nodiscard]] Clock &clock() const;
    void refresh(EdgeDockKind kind);

    Ports m_ports;
    std::array<std::unique_ptr<EdgeDockPanelPort>, 2> m_panels;
    /// A timer runs for the dock while its deadline is set (cleared when cancelled or fired).
    std::array<DockTimer, 2> m_dwell;
    std::array<DockTimer, 2> m_conceal;
    std::array<bool, 2> m_pointerInside { false, false };
    /// Per kind: revealed on request, the pointer not yet in its column since.
    std::array<bool, 2> m_heldOpen { false, false };
    /// Each dock's setting, read at construction and again whenever the settings object reports it.
    std::array<bool, 2> m_enabled { true, true };
    /// The frame of the display each dock last slid in on.
    std::array<std::optional<PanelRect>, 2> m_homeFrame;
    std::vector<PanelScreen> m_screens;
    /// Per kind, each display's edge zone (the bounds the outer-edge test asks of a point on that
    /// display), made when the displays are set.
    struct EdgeZone {
        double minX, maxX, minY, maxY;
    };
    std::array<std::vector<EdgeZone>, 2> m_edgeZones;
    QMetaObject::Connection m_busObserver;
    bool m_started = false;
    int m_timersStarted = 0;
};
