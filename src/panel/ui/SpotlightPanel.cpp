#include "panel/ui/SpotlightPanel.h"

#include "base/EventBus.h"
#include "base/async/Cancellation.h"
#include "base/async/Sleep.h"
#include "base/settings/Settings.h"
#include "platform/screens/PanelScreens.h"
#include "platform/screens/SearchBarSize.h"
#include "platform/ui/PanelInputRegion.h"
#include "platform/ui/WindowEffects.h"
#include "platform/x11/KeyboardHandoff.h"
#include "platform/x11/PanelOutsideClickMonitor.h"
#include "platform/x11/PanelWindowHints.h"
#include "platform/x11/X11WindowList.h"
#include "platform/x11/X11WindowShape.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QSurfaceFormat>
#include <QTimer>

#include <array>

Q_LOGGING_CATEGORY(lcSpotlightPanel, "tamsorvell.pravel.Panel")

SpotlightPanel::SpotlightPanel(Clock &clock)
    : m_clock(clock)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::NoDropShadowWindowHint);
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setColor(Qt::transparent);

    const SearchBarSize bar = SearchBarSizes::current(Settings::shared());
    const double w = SearchBarSizes::panelWidth(bar);
    const double h = SearchBarSizes::compactPanelHeight;
    const std::vector<PanelScreen> screens = PanelScreens::all();
    const auto target = PanelScreens::targetScreen();
    const auto main = PanelScreens::mainScreen();
    const PanelScreen *targetScreen = target ? &screens[size_t(*target)] : nullptr;
    const PanelScreen *mainScreen = main ? &screens[size_t(*main)] : nullptr;
    const PanelPoint origin = PanelPlacementLogic::centeredOrigin(targetScreen, mainScreen, w, h);
    setGeometry(PanelScreens::rectToQt({ origin.x, origin.y, w, h }).toRect());
    create();
    m_keyboardHandoff = std::make_unique<KeyboardHandoff>(this);
    // Blur behind the card (the window less its transparent margin, with the 26-point corners of
    // the panel surface) where the compositor can; elsewhere the surface draws its solid stand-in.
    WindowEffects::shared().enableRoundedBlurBehind(this, SearchBarSizes::panelMargin / 2, cardRadius);
    connect(this, &QWindow::widthChanged, this, &SpotlightPanel::updateShapes);
    connect(this, &QWindow::heightChanged, this, &SpotlightPanel::updateShapes);
    connect(this, &QWindow::screenChanged, this, &SpotlightPanel::updateShapes);
    connect(&X11CompositorWatcher::shared(), &X11CompositorWatcher::activeChanged, this, &SpotlightPanel::updateShapes);
    updateShapes();
}

void SpotlightPanel::updateShapes()
{
    // Only the card takes the pointer: a press in the margin reaches the window below.
    PanelInputRegion::set(this, cardArea());
    // Without a compositor the transparent margin would be drawn black: only the card is drawn
    // then, with its rounded corners. A compositor draws the margin see-through, and its shadow.
    if (X11CompositorWatcher::shared().isActive())
        X11WindowShape::setBounding(this, {});
    else
        X11WindowShape::setBounding(this, drawnRects());
}

void SpotlightPanel::followDrawnShapes(QQuickItem *content)
{
    m_shapedContent = content;
    if (content) {
        const QMetaObject *meta = content->metaObject();
        const int index = meta->indexOfProperty("drawnShapes");
        const int update = metaObject()->indexOfMethod("updateShapes()");
        if (index >= 0 && meta->property(index).hasNotifySignal() && update >= 0)
            connect(content, meta->property(index).notifySignal(), this, metaObject()->method(update));
    }
    updateShapes();
}

QList<QRect> SpotlightPanel::drawnRects() const
{
    const QVariantList shapes
        = m_shapedContent ? m_shapedContent->property("drawnShapes").toList() : QVariantList {};
    if (shapes.isEmpty())
        return WindowEffects::roundedRects(QRectF(cardArea()), cardRadius, devicePixelRatio());
    QList<QRect> rects;
    for (const QVariant &shape : shapes) {
        const QVariantList v = shape.toList();
        if (v.size() < 5)
            continue;
        const QRectF area(v.at(0).toDouble(), v.at(1).toDouble(), v.at(2).toDouble(), v.at(3).toDouble());
        rects.append(WindowEffects::roundedRects(area, v.at(4).toDouble(), devicePixelRatio()));
    }
    // Nothing drawn is one empty rectangle: an empty list would give the window its whole
    // rectangle back.
    return rects.isEmpty() ? QList<QRect> { QRect() } : rects;
}

QRect SpotlightPanel::cardArea() const
{
    const int margin = int(SearchBarSizes::panelMargin / 2);
    return QRect(QPoint(0, 0), size()).marginsRemoved(QMargins(margin, margin, margin, margin));
}

SpotlightPanel::~SpotlightPanel() = default;

SpotlightPanel *SpotlightPanel::current()
{
    for (QWindow *window : QGuiApplication::allWindows()) {
        if (auto *panel = qobject_cast<SpotlightPanel *>(window))
            return panel;
    }
    return nullptr;
}

void SpotlightPanel::show()
{
    if (m_isDismissing) {
        ++m_dismissGeneration;
        m_isDismissing = false;
        post(EventNames::panelDismissCancelled);
        m_keyboardHandoff->hold();
        orderFrontAndMakeKey();
        installOutsideClickMonitor();
        takeKeyboardSoon();
        return;
    }
    if (isVisible())
        return;
    post(EventNames::panelWillShow);
    // The keys typed while the window is being mapped are the panel's, not the window's behind.
    m_keyboardHandoff->hold();
    orderFrontAndMakeKey();
    installOutsideClickMonitor();
    requestActivate();
    post(EventNames::panelDidShow);
    takeKeyboardSoon();
}

void SpotlightPanel::takeKeyboardBack()
{
    if (!isVisible() || m_isDismissing)
        return;
    m_keyboardHandoff->hold();
    raise();
    requestActivate();
    takeKeyboardSoon();
}

void SpotlightPanel::takeKeyboardSoon()
{
    // The keys typed right after the hot key are the panel's: the window manager may refuse the
    // ordinary activation (its time stamp predates the press), so the keyboard is taken as the user's
    // own request, when the window is first exposed and again on the next turns until the X server
    // gives it to the panel. Qt's own active state is no guide here: it can still hold from the
    // previous opening while the focus is elsewhere, and it follows the focus events only later.
    const int generation = ++m_keyboardGeneration;
    m_wantsKeyboard = true;
    constexpr std::array delaysMs { 0, 15, 40, 90, 200, 400, 700, 1000, 1500 };
    for (const int delayMs : delaysMs) {
        QTimer::singleShot(delayMs, this, [this, generation, last = delayMs == delaysMs.back()] {
            if (generation != m_keyboardGeneration)
                return;
            takeKeyboardNow();
            if (last)
                stopTakingKeyboard(); // asked long enough: a later focus move is the user's
        });
    }
}

void SpotlightPanel::takeKeyboardNow()
{
    if (!m_wantsKeyboard)
        return;
    if (!isVisible() || m_isDismissing) {
        stopTakingKeyboard();
        return;
    }
    if (PanelWindowHints::hasKeyboard(this)) {
        stopTakingKeyboard();
        return;
    }
    PanelWindowHints::takeKeyboard(this);
    // The hot key's own grab may still have held the keyboard at the show.
    m_keyboardHandoff->hold();
}

void SpotlightPanel::stopTakingKeyboard()
{
    m_wantsKeyboard = false;
    m_keyboardHandoff->release();
    Q_EMIT keyboardSettled();
}

void SpotlightPanel::exposeEvent(QExposeEvent *event)
{
    // Mapped at last: the keyboard at once, not at the next retry, and before the first frame is
    // drawn (a slow frame would leave the keys typed meanwhile to the window behind).
    if (isExposed())
        takeKeyboardNow();
    QQuickWindow::exposeEvent(event);
}

void SpotlightPanel::dismiss(std::function<void()> completion)
{
    if (!isVisible() || m_isDismissing) {
        if (completion)
            completion();
        return;
    }
    m_isDismissing = true;
    stopTakingKeyboard();
    const qint64 generation = ++m_dismissGeneration;
    post(EventNames::panelWillHide);
    m_pendingDismiss = TaskHandle::start(
        [panel = QPointer<SpotlightPanel>(this), generation, completion = std::move(completion), clock = &m_clock](
            std::stop_token token) { return finishDismissLater(panel, generation, completion, clock, token); });
}

QCoro::Task<void> SpotlightPanel::finishDismissLater(QPointer<SpotlightPanel> panel, qint64 generation,
    std::function<void()> completion, Clock *clock, std::stop_token token)
{
    try {
        co_await sleep(dismissDelay, token, *clock);
    } catch (const CancelledError &) {
        co_return;
    }
    if (panel)
        panel->finishDismiss(generation, completion);
}

void SpotlightPanel::finishDismiss(qint64 generation, const std::function<void()> &completion)
{
    if (generation != m_dismissGeneration)
        return;
    removeOutsideClickMonitor();
    QQuickWindow::hide();
    m_isDismissing = false;
    post(EventNames::panelDidHide);
    if (completion)
        completion();
}

void SpotlightPanel::installOutsideClickMonitor()
{
    if (m_outsideClickMonitor)
        return;
    m_outsideClickMonitor = PanelOutsideClickMonitor::create();
    if (m_outsideClickMonitor)
        connect(m_outsideClickMonitor.get(), &PanelOutsideClickMonitor::pressed, this, &SpotlightPanel::outsidePress);
}

void SpotlightPanel::removeOutsideClickMonitor()
{
    m_outsideClickMonitor.reset();
}

void SpotlightPanel::handleOutsideClick()
{
    if (m_isPinned || m_allowsResignKeyWithoutDismiss)
        return;
    qCInfo(lcSpotlightPanel, "The panel goes: a press outside it");
    dismiss();
}

void SpotlightPanel::outsidePress(QPoint globalPosition)
{
    // A press in one of the program's own windows is not outside: losing the keyboard to it
    // takes the other path. The panel's own transparent margin is outside.
    for (const QWindow *window : QGuiApplication::topLevelWindows()) {
        if (!window->isVisible())
            continue;
        const QRect area = window == this ? cardArea().translated(geometry().topLeft()) : window->geometry();
        if (area.contains(globalPosition))
            return;
    }
    handleOutsideClick();
}

void SpotlightPanel::setPinned(bool pinned)
{
    if (m_isPinned == pinned)
        return;
    m_isPinned = pinned;
    Q_EMIT isPinnedChanged();
}

void SpotlightPanel::setAllowsResignKeyWithoutDismiss(bool allows)
{
    if (m_allowsResignKeyWithoutDismiss == allows)
        return;
    m_allowsResignKeyWithoutDismiss = allows;
    Q_EMIT allowsResignKeyWithoutDismissChanged();
}

void SpotlightPanel::focusInEvent(QFocusEvent *event)
{
    QQuickWindow::focusInEvent(event);
    installOutsideClickMonitor();
    takeKeyboardNow();
}

void SpotlightPanel::focusOutEvent(QFocusEvent *event)
{
    QQuickWindow::focusOutEvent(event);
    if (m_allowsResignKeyWithoutDismiss || m_isPinned)
        return;
    // Hidden or on its way out (the hot key put it away): this is the hide's own focus-out, and
    // there is nothing left to put away. The active window read now would still be the panel's.
    if (!isVisible() || m_isDismissing)
        return;
    // Qt reports a lost focus a moment late, once no focus-in followed it: the report of the last
    // hide can come after the hot key showed the panel again. While the panel is still taking the
    // keyboard, or the X server gives it the keyboard, the report is stale and the panel stays.
    if (m_wantsKeyboard || PanelWindowHints::hasKeyboard(this))
        return;
    // One of the program's own windows (the approval deck, a card, a dock, a picker) took the
    // keyboard: the panel stays, its answer goes on under the user's eyes. A click in another
    // program afterwards still puts it away (the outside-click monitor).
    if (const QWindow *now = QGuiApplication::focusWindow()) {
        qCDebug(lcSpotlightPanel) << "The panel stays: the keyboard went to" << now->metaObject()->className();
        return;
    }
    // Whose window the desktop calls active now, for whoever traces a vanished panel.
    const std::optional<quint32> active = X11WindowList::activeWindow();
    const std::optional<X11ClientWindow> client = active ? X11WindowList::client(*active) : std::nullopt;
    qCInfo(lcSpotlightPanel) << "The panel goes: it lost the keyboard to another program:"
                             << (client ? client->className : QStringLiteral("none active"));
    dismiss();
}

void SpotlightPanel::hideEvent(QHideEvent *event)
{
    // Ordered out from elsewhere: no monitor stays behind; the hide state is left as it is.
    removeOutsideClickMonitor();
    stopTakingKeyboard();
    QQuickWindow::hideEvent(event);
}

void SpotlightPanel::orderFrontAndMakeKey()
{
    if (!isVisible())
        PanelWindowHints::apply(this); // unmapped: the hints go in as properties before the map
    QQuickWindow::show();
    raise();
    requestActivate();
}

namespace {

const PanelScreen *screenOf(const std::vector<PanelScreen> &screens, std::optional<int> index)
{
    return index && *index >= 0 && *index < int(screens.size()) ? &screens[size_t(*index)] : nullptr;
}

} // namespace

void SpotlightPanel::followPointer(QPointF pointer, QPointF startPointer, QPointF startTopLeft)
{
    const std::vector<PanelScreen> screens = PanelScreens::all();
    const PanelPoint p = PanelScreens::pointFromQt(pointer);
    const auto under = PanelPlacementLogic::screenContaining(screens, p, PanelScreens::targetScreen());
    const PanelSize size { double(width()), double(height()) };
    const PanelPoint origin = PanelPlacementLogic::draggedOrigin(p, PanelScreens::pointFromQt(startPointer),
        PanelScreens::pointFromQt(startTopLeft), size, screenOf(screens, under));
    setPosition(PanelScreens::rectToQt({ origin.x, origin.y, size.width, size.height }).topLeft().toPoint());
}

void SpotlightPanel::resizeFollowing(QPointF pointer, QPointF startPointer, QRectF startFrame, bool isInChatMode)
{
    const std::vector<PanelScreen> screens = PanelScreens::all();
    const PanelRect frame = PanelPlacementLogic::resizedFrame(PanelScreens::rectFromQt(startFrame),
        PanelScreens::pointFromQt(startPointer), PanelScreens::pointFromQt(pointer), isInChatMode,
        screenOf(screens, PanelScreens::indexOf(screen())));
    setGeometry(PanelScreens::rectToQt(frame).toRect());
}

void SpotlightPanel::applyCompactHeight(double height)
{
    const std::vector<PanelScreen> screens = PanelScreens::all();
    auto index = PanelScreens::indexOf(screen());
    if (!index)
        index = PanelScreens::targetScreen();
    const PanelRect frame = PanelPlacementLogic::compactFrame(PanelScreens::rectFromQt(QRectF(geometry())),
        SearchBarSizes::current(Settings::shared()), height, screenOf(screens, index));
    setGeometry(PanelScreens::rectToQt(frame).toRect());
}

void SpotlightPanel::postMoved()
{
    EventBus::shared().post(EventNames::spotlightPanelMoved);
}

void SpotlightPanel::post(const QString &name)
{
    EventBus::shared().post(name, QVariant::fromValue<QObject *>(this));
}
