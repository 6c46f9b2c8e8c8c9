/*
 * Builds and runs one floating window around a QML root: the root's implicit size is passed on as
 * a signal, and the owner answers with a frame size and then an origin. Fades drive the window's
 * opacity through a single animation, and a hidden window is either unmapped or parked off the
 * screens. While it is parked, size and position changes are only recorded, and the next fade-in
 * applies them. The parked, fading-out and keyboard flags decide which path each call takes.
 */
#include "bubble/ui/QuorvelBubblePanel.h"

#include "bubble/BubbleLogging.h"

#include "platform/screens/PanelScreens.h"
#include "platform/ui/PanelInputRegion.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/ui/WindowEffects.h"
#include "platform/x11/PanelWindowHints.h"
#include "platform/x11/X11WindowShape.h"

#include <QCoreApplication>
#include <QEasingCurve>
#include <QGuiApplication>
#include <QScreen>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QVariantAnimation>

using namespace Qt::StringLiterals;

QuorvelBubblePanel::QuorvelBubblePanel(
    QQmlEngine &engine, const QString &screen, const QVariantMap &properties, double contentInset)
    : m_inset(contentInset)
{
    // The panel starts out refusing focus; makeKey() lifts that flag and hideOrPark() puts it
    // back.
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    setTitle(u"Quorvel"_s);
    setProperty("_q_showWithoutActivating", true);
    // Out of the taskbar and on every desktop at each show, not only the first.
    PanelWindowHints::applyOnEveryShow(this);
    // Qt uses the requested format when it creates the native window, so the alpha channel has to
    // be asked for before the first show or the transparent gutter could not blend.
    QSurfaceFormat surfaceFormat = format();
    surfaceFormat.setAlphaBufferSize(8);
    setFormat(surfaceFormat);
    setColor(Qt::transparent);
    resize(44, 30);
    QVariantMap initial = properties;
    initial.insert(u"contentInset"_s, contentInset);
    QQmlComponent component(&engine, QmlEngineSetup::screenUrl(screen));
    QObject *made = component.createWithInitialProperties(initial);
    // The cast gives null both when creation failed and when the screen's root is not a
    // QQuickItem; in the second case the object exists and has to be deleted by hand.
    m_root.reset(qobject_cast<QQuickItem *>(made));
    if (!m_root) {
        delete made;
        qCWarning(lcBubble) << "A bubble screen failed to build:" << screen << component.errorString();
        return;
    }
    // The unique_ptr deletes the root, so the QML engine must not collect it. Setting the parent
    // item only places it in the scene and does not hand over ownership.
    QQmlEngine::setObjectOwnership(m_root.get(), QQmlEngine::CppOwnership);
    m_root->setParentItem(contentItem());
    connect(m_root.get(), &QQuickItem::implicitWidthChanged, this, &QuorvelBubblePanel::reportedSizeChanged);
    connect(m_root.get(), &QQuickItem::implicitHeightChanged, this, &QuorvelBubblePanel::reportedSizeChanged);
    m_fade = new QVariantAnimation(this);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setOpacity(value.toReal()); });
}

QuorvelBubblePanel::~QuorvelBubblePanel()
{
    // The root goes first, while the window and the content item it sits in still exist; the base
    // class takes those down afterwards.
    m_root.reset();
}

PanelSize QuorvelBubblePanel::reportedSize() const
{
    if (!m_root)
        return {};
    return { m_root->implicitWidth(), m_root->implicitHeight() };
}

void QuorvelBubblePanel::setFrameSize(PanelSize size)
{
    // A parked window is one point large and must stay so; the wanted size goes into
    // m_parkedGeometry for unpark(). The root is laid out already, so its first frame has the
    // right size.
    if (m_parked) {
        m_parkedGeometry.setSize(QSize(int(std::ceil(size.width)), int(std::ceil(size.height))));
        if (m_root)
            m_root->setSize(QSizeF(size.width, size.height));
        return;
    }
    const QRect g = geometry();
    // The top edge stays where it is; place() moves the window right after.
    setGeometry(QRect(g.topLeft(), QSize(int(std::ceil(size.width)), int(std::ceil(size.height)))));
    if (m_root)
        m_root->setSize(QSizeF(size.width, size.height));
    updateInputRegion();
}

void QuorvelBubblePanel::setOrigin(PanelPoint origin)
{
    // The conversion from a bottom-left to a top-left corner needs the height, so setFrameSize()
    // must come before this call. frameSize() gives the recorded size while parked.
    const PanelSize size = frameSize();
    const QRectF frame = PanelScreens::rectToQt({ origin.x, origin.y, size.width, size.height });
    // A parked window stays where it is until it shows.
    if (m_parked)
        m_parkedGeometry.moveTopLeft(frame.topLeft().toPoint());
    else
        setPosition(frame.topLeft().toPoint());
}

QRect QuorvelBubblePanel::contentRect() const
{
    // With an inset of 20, a 300 by 100 window leaves 260 by 60. A window smaller than its two
    // gutters gives an empty rectangle rather than a negative size.
    const int inset = int(m_inset);
    return QRect(x() + inset, y() + inset, std::max(0, width() - 2 * inset), std::max(0, height() - 2 * inset));
}

void QuorvelBubblePanel::updateInputRegion()
{
    // Parking has set an empty input shape, which must not be replaced until the window is back.
    if (m_parked)
        return;
    const int inset = int(m_inset);
    const QRect content(inset, inset, std::max(0, width() - 2 * inset), std::max(0, height() - 2 * inset));
    PanelInputRegion::set(this, content);
    // Without a compositor the transparent gutter and the corners would come out black: only the
    // content is drawn, with the corners of the screen's own outline.
    if (!X11CompositorWatcher::shared().isActive()) {
        // A root without a cornerRadius property reads as 0, which means square corners.
        const double radius = m_root ? m_root->property("cornerRadius").toDouble() : 0;
        X11WindowShape::setBounding(this, WindowEffects::roundedRects(QRectF(content), radius, devicePixelRatio()));
    }
}

void QuorvelBubblePanel::fadeIn(bool reduceMotion)
{
    // Dropping the finished connection along with the animation means the `done` of an interrupted
    // fade-out does not run.
    m_fade->stop();
    disconnect(m_fadeEnd);
    m_fadingOut = false;
    if (isParked()) {
        unpark();
    } else if (isVisible()) {
        // Still on screen, either shown or part-way through a fade: it goes straight to full
        // opacity instead of starting again from 0.
        setOpacity(1);
        return;
    }
    setOpacity(reduceMotion ? 1 : 0);
    if (!isVisible())
        show();
    raise();
    updateInputRegion();
    if (reduceMotion)
        return;
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.22, 1.0), QPointF(0.36, 1.0), QPointF(1, 1));
    m_fade->setEasingCurve(curve);
    m_fade->setDuration(200);
    m_fade->setStartValue(0.0);
    m_fade->setEndValue(1.0);
    m_fade->start();
}

void QuorvelBubblePanel::fadeOut(bool reduceMotion, std::function<void()> done)
{
    // Hidden or parked already, `done` runs at once. During a running fade-out the call changes
    // nothing and its `done` is not kept; the first call's still runs.
    if (!isShown()) {
        if (!isVisible() || m_parked) {
            if (done)
                done();
        }
        return;
    }
    if (reduceMotion) {
        hideOrPark();
        if (done)
            done();
        return;
    }
    m_fadingOut = true;
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(1.0, 1.0), QPointF(1, 1));
    m_fade->stop();
    m_fade->setEasingCurve(curve);
    m_fade->setDuration(140);
    // Starting from the current opacity avoids a jump: a fade-in stopped at 0.6 fades out from
    // 0.6.
    m_fade->setStartValue(opacity());
    m_fade->setEndValue(0.0);
    disconnect(m_fadeEnd);
    m_fadeEnd = connect(m_fade, &QVariantAnimation::finished, this, [this, done = std::move(done)] {
        disconnect(m_fadeEnd);
        if (!m_fadingOut)
            return;
        m_fadingOut = false;
        // Hidden before `done` runs, so the callback already sees isShown() as false.
        hideOrPark();
        if (done)
            done();
    });
    m_fade->start();
}

void QuorvelBubblePanel::hideOrPark()
{
    // A window that took the keyboard is unmapped even when parking is on, which makes it give up
    // the focus.
    if (!m_parksWhenHidden || m_tookKeyboard) {
        hide();
        setOpacity(1);
        if (m_tookKeyboard) {
            m_tookKeyboard = false;
            setFlag(Qt::WindowDoesNotAcceptFocus, true);
        }
        return;
    }
    // Nothing to see or click: an empty input shape, nothing drawn (and, without a compositor, an
    // empty bounding shape), then off the screens, so checks by geometry find nothing either. One
    // point large: a window manager that keeps a tenth of a window on the screens keeps none of it.
    m_parked = true;
    setOpacity(0);
    PanelInputRegion::set(this, QRect());
    if (!X11CompositorWatcher::shared().isActive())
        X11WindowShape::setBounding(this, { QRect() });
    if (m_root)
        m_root->setVisible(false);
    QRect screens;
    for (const QScreen *screen : QGuiApplication::screens())
        screens |= screen->geometry();
    // Saved before the move, since this is what unpark() restores. Two 1920 by 1080 screens side
    // by side end at (3839, 1079), so the window parks at (3840, 1080).
    m_parkedGeometry = geometry();
    setGeometry(QRect(screens.bottomRight() + QPoint(1, 1), QSize(1, 1)));
}

void QuorvelBubblePanel::unpark()
{
    // Brings back the geometry with any size or origin set meanwhile. The input shape is still
    // empty here; fadeIn() restores it through updateInputRegion().
    m_parked = false;
    setGeometry(m_parkedGeometry);
    if (m_root)
        m_root->setVisible(true);
    // The first frame now rather than after the platform's update delay.
    QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest));
}

void QuorvelBubblePanel::makeKey()
{
    m_tookKeyboard = true;
    // Qt ignores requestActivate() on a window that still has this flag, so it is cleared first.
    setFlag(Qt::WindowDoesNotAcceptFocus, false);
    requestActivate();
    PanelWindowHints::takeKeyboard(this);
}
