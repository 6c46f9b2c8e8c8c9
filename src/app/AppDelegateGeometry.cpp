// The main panel's two layouts, their remembered positions, resizing to the content, opacity and
// the screen-share preference.
#include "app/DockWiring.h"
#include "app/AppDelegate.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/screens/PanelGeometry.h"
#include "platform/screens/PanelScreens.h"
#include "platform/screens/SearchBarSize.h"
#include "panel/ui/SpotlightPanel.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <cmath>

namespace {

constexpr double chatWidth = 476;
constexpr double chatHeight = 676;
constexpr double chatInset = 20;
constexpr int enterChatMs = 380;
constexpr int exitChatMs = 300;
constexpr int resizeMs = 220;
/// Content height changes larger than this are animated.
constexpr double animatedResizeThreshold = 120;

// Returns a pointer into `screens`, so it is valid only while the caller's vector lives; the
// callers here keep the list in a local variable. No index, a negative one or one past the end
// gives null.
const PanelScreen *screenAt(const std::vector<PanelScreen> &screens, std::optional<int> index)
{
    return index && *index >= 0 && *index < int(screens.size()) ? &screens[size_t(*index)] : nullptr;
}

PanelRect defaultChatFrame(const PanelScreen *screen)
{
    const PanelRect visible = screen ? screen->visibleFrame : PanelRect {};
    // The y axis points up and y is the bottom edge, so the height is taken off maxY. On a visible
    // frame of 1920 by 1080 at the origin this gives x = 0 + 20 = 20 and y = 1080 - 676 - 20 =
    // 384, which puts the top at 1060, 20 below the upper edge.
    return { visible.minX() + chatInset, visible.maxY() - chatHeight - chatInset, chatWidth, chatHeight };
}

} // namespace

std::optional<int> AppDelegate::panelScreenIndex() const
{
    // The screen the panel is on wins, so a change of layout stays there; the target screen serves
    // when there is no panel or its screen is not in the list.
    std::optional<int> index = m_panel ? PanelScreens::indexOf(m_panel->screen()) : std::nullopt;
    return index ? index : PanelScreens::targetScreen();
}

// Needs an existing panel: m_panel is used unchecked, so callers test it first.
void AppDelegate::setPanelFrame(const PanelRect &frame)
{
    // A move still running would overwrite this frame at its next step, so it is dropped first.
    if (m_frameAnimation)
        m_frameAnimation.reset();
    m_panel->setGeometry(PanelScreens::rectToQt(frame).toRect());
}

void AppDelegate::animatePanelFrame(const PanelRect &frame, int durationMs, bool cubic)
{
    auto animation = std::make_unique<QVariantAnimation>();
    animation->setDuration(durationMs);
    if (cubic) {
        QEasingCurve curve(QEasingCurve::BezierSpline);
        // The spline has to end at (1, 1); the first two points are the control handles that shape
        // a slow start and a long, soft landing.
        curve.addCubicBezierSegment(QPointF(0.33, 0), QPointF(0.18, 1), QPointF(1, 1));
        animation->setEasingCurve(curve);
    } else {
        animation->setEasingCurve(QEasingCurve::InOutQuad);
    }
    // Starts from where the panel is now, so a move that interrupts another goes on from the
    // current place without a jump.
    animation->setStartValue(QRectF(m_panel->geometry()));
    const QRectF end = PanelScreens::rectToQt(frame);
    animation->setEndValue(end);
    SpotlightPanel *panel = m_panel.get();
    // The panel is the context object of both connections, so they go with it and the captured raw
    // pointer is not used after its end.
    QObject::connect(animation.get(), &QVariantAnimation::valueChanged, panel,
        [panel](const QVariant &value) { panel->setGeometry(value.toRectF().toRect()); });
    QObject::connect(animation.get(), &QVariantAnimation::finished, panel,
        [panel, end] { panel->setGeometry(end.toRect()); });
    animation->start();
    // Replaces and destroys any earlier animation, which leaves a single one driving the panel.
    m_frameAnimation = std::move(animation);
}

std::optional<QRectF> AppDelegate::frameMovingTo() const
{
    const auto *animation = qobject_cast<const QVariantAnimation *>(m_frameAnimation.get());
    // A finished animation stays in m_frameAnimation until the next move replaces it, so its
    // presence alone does not mean the panel is moving.
    if (!animation || animation->state() != QAbstractAnimation::Running)
        return std::nullopt;
    // In Qt coordinates, like the panel's geometry(), so that either can serve as the base in
    // animateResize.
    return animation->endValue().toRectF();
}

void AppDelegate::saveChatPanelFrame()
{
    // The compact layout has its own key, and a hidden panel's geometry is not recorded.
    if (!m_isChatMode || !isPanelVisible())
        return;
    const PanelRect frame = PanelScreens::rectFromQt(QRectF(m_panel->geometry()));
    if (!PanelPlacementLogic::isSavableChatFrame(frame))
        return;
    settings().setStoredValue(SettingsKeys::savedChatPanelFrame, PanelPlacementLogic::rectString(frame));
}

void AppDelegate::saveSpotlightAnchor()
{
    if (m_isChatMode || !isPanelVisible())
        return;
    // While the frame moves between the chat and the compact layouts it is neither: leaving chat
    // mode would otherwise save the chat frame's top as the compact panel's place.
    if (frameMovingTo())
        return;
    const PanelRect frame = PanelScreens::rectFromQt(QRectF(m_panel->geometry()));
    settings().setStoredValue(
        SettingsKeys::savedSpotlightAnchor, PanelPlacementLogic::pointString(PanelPlacementLogic::anchorOf(frame)));
}

std::optional<PanelRect> AppDelegate::savedChatPanelFrame(const PanelScreen *screen) const
{
    const std::optional<QString> text = Settings::convert<QString>(settings().storedValue(SettingsKeys::savedChatPanelFrame));
    if (!text)
        return std::nullopt;
    const std::vector<PanelScreen> screens = PanelScreens::all();
    // `screens` has to outlive this pointer, which is read again for the limits and for the
    // clamping below.
    if (!screen)
        screen = screenAt(screens, PanelScreens::targetScreen());
    const std::optional<PanelRect> limits = screen ? std::optional(screen->visibleFrame) : std::nullopt;
    const std::optional<PanelRect> restored
        = ChatPanelFrame::restored(PanelPlacementLogic::rectFromString(*text), limits);
    if (!restored)
        return std::nullopt;
    const PanelSize size { restored->width, restored->height };
    // The stored place may lie off the present screen, after a monitor change for instance, so the
    // origin is clamped once the size is settled.
    const PanelPoint origin = PanelPlacementLogic::clampedOrigin({ restored->x, restored->y }, size, screen);
    return PanelRect { origin.x, origin.y, size.width, size.height };
}

std::optional<PanelPoint> AppDelegate::savedSpotlightAnchor(const PanelScreen *screen, double width, double height) const
{
    const std::optional<QString> text
        = Settings::convert<QString>(settings().storedValue(SettingsKeys::savedSpotlightAnchor));
    if (!text)
        return std::nullopt;
    const PanelPoint anchor = PanelPlacementLogic::pointFromString(*text);
    // A default point counts as nothing saved, and the caller then centres the panel.
    if (anchor == PanelPoint {})
        return std::nullopt;
    const std::vector<PanelScreen> screens = PanelScreens::all();
    if (!screen)
        screen = screenAt(screens, PanelScreens::targetScreen());
    // The anchor is the middle of the top edge, so the place holds when width or height differ
    // from those at saving. Anchor (960, 800) with a 600 by 60 panel gives origin (660, 740)
    // before clamping.
    return PanelPlacementLogic::clampedOrigin({ anchor.x - width / 2, anchor.y - height }, { width, height }, screen);
}

void AppDelegate::enterChatMode()
{
    if (m_isChatMode || !m_panel)
        return;
    // Set before the move starts, so saveSpotlightAnchor already refuses to record frames on their
    // way to the chat layout.
    m_isChatMode = true;
    const std::vector<PanelScreen> screens = PanelScreens::all();
    const PanelScreen *screen = screenAt(screens, panelScreenIndex());
    const PanelRect frame = savedChatPanelFrame(screen).value_or(defaultChatFrame(screen));
    m_lastHeight = frame.height;
    animatePanelFrame(frame, enterChatMs, false);
}

void AppDelegate::exitChatMode()
{
    if (!m_isChatMode)
        return;
    m_isChatMode = false;
    // Reset even for a hidden panel, which needs no move: openPanel sets the frame anew at the
    // next opening.
    m_lastHeight = SearchBarSizes::compactPanelHeight;
    if (!isPanelVisible())
        return;
    const double width = SearchBarSizes::panelWidth(SearchBarSizes::current(settings()));
    const double height = SearchBarSizes::compactPanelHeight;
    const std::vector<PanelScreen> screens = PanelScreens::all();
    const PanelScreen *screen = screenAt(screens, panelScreenIndex());
    const PanelScreen *mainScreen = screenAt(screens, PanelScreens::mainScreen());
    const PanelPoint origin = savedSpotlightAnchor(screen, width, height)
                                  .value_or(PanelPlacementLogic::centeredOrigin(screen, mainScreen, width, height));
    animatePanelFrame({ origin.x, origin.y, width, height }, exitChatMs, false);
}

void AppDelegate::animateResize(double height, bool animated)
{
    // Chat mode keeps its own frame whatever the content's height. A NaN would pass the test below
    // and, once in m_lastHeight, make every later difference NaN too.
    if (m_isChatMode || !m_panel || !std::isfinite(height))
        return;
    // m_lastHeight is left alone here, so small steps add up: from 60, a request for 60.6 is
    // ignored, but a following 61.2 is applied.
    if (std::abs(height - m_lastHeight) < 1)
        return;
    const double change = std::abs(height - m_lastHeight);
    m_lastHeight = height;
    // While the frame is on its way (back from chat mode, say) the new height applies to where it
    // is going, not to where it is now: the resize would stop the move halfway.
    const QRectF base = frameMovingTo().value_or(QRectF(m_panel->geometry()));
    const std::vector<PanelScreen> screens = PanelScreens::all();
    const PanelRect frame = PanelPlacementLogic::compactFrame(PanelScreens::rectFromQt(base),
        SearchBarSizes::current(settings()), height, screenAt(screens, panelScreenIndex()));
    // From 60 to 200 the change is 140, so the panel glides; from 60 to 150 it is 90 and the frame
    // is set at once. Setting it at once also ends a move in progress, and the panel lands
    // directly at that move's destination with the new height.
    if (animated && change > animatedResizeThreshold)
        animatePanelFrame(frame, resizeMs, true);
    else
        setPanelFrame(frame);
}

void AppDelegate::applyWindowOpacity(double opacity)
{
    if (m_panel)
        m_panel->setOpacity(opacity);
}

void AppDelegate::applyStoredOpacityAtLaunch()
{
    // A missing or unconvertible value becomes 0 and, like a stored zero or negative, is replaced
    // by full opacity below, so the panel does not start invisible.
    const double stored
        = Settings::convert<double>(settings().storedValue(SettingsKeys::windowOpacity.name)).value_or(0);
    if (stored > 0) {
        applyWindowOpacity(stored);
    } else {
        settings().setValue(SettingsKeys::windowOpacity, 1.0);
        applyWindowOpacity(1.0);
    }
}

void AppDelegate::applyScreenSharePrivacy()
{
    // X11 offers no way to keep one window out of a screen capture. The preference is kept for the
    // desktops that can honour it; nothing is claimed here.
    const bool hide = settings().value(SettingsKeys::hideFromScreenShare);
    if (hide)
        qCDebug(lcApp) << "Hiding windows from screen sharing is not supported on this desktop";
    // Covers the watch panels already open; openWatchPanel applies the preference to later ones.
    for (const std::unique_ptr<WatchPanelWindow> &panel : m_watchPanels)
        panel->setHiddenFromCapture(hide);
    DockWiring::applyScreenSharePrivacy();
}
