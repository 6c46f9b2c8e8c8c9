#include "docks/ui/EdgeDockPanel.h"

#include "docks/EdgeDockGeometry.h"

#include "platform/screens/PanelScreens.h"
#include "platform/ui/AccessibilitySettings.h"
#include "platform/ui/PanelInputRegion.h"
#include "platform/ui/QmlEngineSetup.h"
#include "platform/ui/WindowEffects.h"
#include "platform/x11/PanelWindowHints.h"
#include "platform/x11/X11WindowShape.h"

#include <QEasingCurve>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>

Q_DECLARE_LOGGING_CATEGORY(lcDocks)

using namespace Qt::StringLiterals;

EdgeDockPanel::EdgeDockPanel(QQmlEngine &engine, EdgeDockKind kind, EdgeDockManager &manager)
    : m_kind(kind)
    , m_manager(&manager)
{
    setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setTitle(kind == EdgeDockKind::todos ? u"To-dos"_s : u"Schedule"_s);
    setProperty("_q_showWithoutActivating", true);
    // Out of the taskbar and on every desktop at each slide-in, not only the first.
    PanelWindowHints::applyOnEveryShow(this);
    QSurfaceFormat surfaceFormat = format();
    surfaceFormat.setAlphaBufferSize(8);
    setFormat(surfaceFormat);
    setColor(Qt::transparent);
    resize(int(EdgeDockGeometry::panelWidth(kind)), 600);
    const QString screen = EdgeDockRegistry::entry(kind).screen;
    QQmlComponent component(&engine, QmlEngineSetup::screenUrl(screen.isEmpty() ? u"EdgeDockPlaceholder.qml"_s : screen));
    QObject *made = component.createWithInitialProperties({ { u"kind"_s, EdgeDockKinds::rawValue(kind) },
        { u"edge"_s, kind == EdgeDockKind::todos ? u"right"_s : u"left"_s } });
    m_content.reset(qobject_cast<QQuickItem *>(made));
    if (!m_content) {
        delete made;
        qCWarning(lcDocks) << "A dock screen failed to build:" << component.errorString();
    } else {
        QQmlEngine::setObjectOwnership(m_content.get(), QQmlEngine::CppOwnership);
        m_content->setParentItem(contentItem());
    }
    m_slide = new QVariantAnimation(this);
    connect(m_slide, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        const QPointF p = v.toPointF();
        setOffset(p.x());
        setOpacity(p.y());
    });
    connect(&X11CompositorWatcher::shared(), &X11CompositorWatcher::activeChanged, this, &EdgeDockPanel::applyDrawnShape);
    QPointer<EdgeDockManager> owner(&manager);
    connect(this, &QWindow::activeChanged, this, [this, owner] {
        if (owner && !isActive())
            owner->panelResignedKey(m_kind);
    });
    // A field's editing ended (saved, cancelled, or the focus moved to a button): the pointer is
    // evaluated again, so a dock the pointer left goes.
    connect(this, &QQuickWindow::activeFocusItemChanged, this, [this, owner] {
        if (owner && !isKey())
            owner->panelResignedKey(m_kind);
    });
}

EdgeDockPanel::~EdgeDockPanel()
{
    m_content.reset();
}

bool EdgeDockPanel::isKey() const
{
    const QQuickItem *focused = activeFocusItem();
    return QGuiApplication::focusWindow() == this && focused
        && focused->flags().testFlag(QQuickItem::ItemAcceptsInputMethod);
}

PanelRect EdgeDockPanel::frame() const
{
    PanelRect f = m_revealed;
    f.x += m_offset;
    return f;
}

void EdgeDockPanel::setIgnoresMouseEvents(bool ignores)
{
    m_ignoresMouse = ignores;
    applyInputShape();
}

void EdgeDockPanel::applyInputShape()
{
    // The input shape is the column, so presses beside it reach the windows below whatever the
    // flag says; the flag only follows the pointer the monitor saw last. A pointer can come onto
    // the column without motion the monitor sees (a warp): the column takes its first press all
    // the same, and lets the pointer through only while it slides away.
    if (m_slidingOut) {
        PanelInputRegion::set(this, QRect());
        return;
    }
    const PanelRect column = EdgeDockGeometry::columnRect(m_kind, { 0, 0, double(width()), double(height()) });
    // Window coordinates grow downward; the column is inset equally at top and bottom.
    PanelInputRegion::set(this, QRect(int(column.x), int(column.y), int(column.width), int(column.height)));
}

void EdgeDockPanel::applyDrawnShape()
{
    // Without a compositor the window's transparent rest would be drawn black over the windows
    // behind: only the card is drawn then, with its rounded corners, where it is during a slide.
    if (X11CompositorWatcher::shared().isActive()) {
        X11WindowShape::setBounding(this, {});
        return;
    }
    const PanelRect column = EdgeDockGeometry::columnRect(m_kind, { 0, 0, double(width()), double(height()) });
    const QRectF card = QRectF(column.x + m_offset, column.y, column.width, column.height)
                            .intersected(QRectF(0, 0, width(), height()));
    QList<QRect> shape = card.isEmpty() ? QList<QRect> {} : WindowEffects::roundedRects(card, cardRadius, devicePixelRatio());
    // A card slid wholly out draws nothing: one empty rectangle is an empty shape (no rectangle at
    // all would reset the shape to the whole window).
    if (shape.isEmpty())
        shape = { QRect() };
    X11WindowShape::setBounding(this, shape);
}

void EdgeDockPanel::setOffset(double offset)
{
    m_offset = offset;
    if (m_content)
        m_content->setX(offset);
    applyDrawnShape();
}

void EdgeDockPanel::animate(double fromOffset, double toOffset, double fromOpacity, double toOpacity, int ms,
    bool easeIn, std::function<void()> done)
{
    m_slide->stop();
    disconnect(m_slideEnd);
    if (AccessibilitySettings::shared().reduceMotion()) {
        setOffset(toOffset);
        setOpacity(toOpacity);
        if (done)
            done();
        return;
    }
    QEasingCurve curve(easeIn ? QEasingCurve::InCubic : QEasingCurve::BezierSpline);
    if (!easeIn)
        curve.addCubicBezierSegment(QPointF(0.23, 1.0), QPointF(0.32, 1.0), QPointF(1, 1));
    m_slide->setEasingCurve(curve);
    m_slide->setDuration(ms);
    m_slide->setStartValue(QPointF(fromOffset, fromOpacity));
    m_slide->setEndValue(QPointF(toOffset, toOpacity));
    m_slideEnd = connect(m_slide, &QVariantAnimation::finished, this, [this, done = std::move(done)] {
        disconnect(m_slideEnd);
        if (done)
            done();
    });
    m_slide->start();
}

void EdgeDockPanel::slideIn(const PanelScreen &screen, int)
{
    ++m_revealGeneration;
    const PanelRect target = EdgeDockGeometry::revealedFrame(m_kind, screen);
    const double outward = (m_kind == EdgeDockKind::schedule ? -1 : 1) * (target.width + EdgeDockGeometry::slideDistanceExtra);
    double fromOffset = m_offset;
    double fromOpacity = opacity();
    if (!isVisible()) {
        fromOffset = outward;
        fromOpacity = 0;
        setOffset(outward);
        setOpacity(0);
    }
    m_revealed = target;
    m_slidingOut = false;
    setGeometry(PanelScreens::rectToQt(target).toRect());
    if (m_content)
        m_content->setSize(QSizeF(target.width, target.height));
    applyDrawnShape();
    if (!isVisible()) {
        show();
        raise();
    }
    applyInputShape(); // also when a slide-out is turned back
    // Once in place, the pointer is evaluated where it rests, on the next loop turn (never inside
    // the manager's own reveal).
    const int generation = m_revealGeneration;
    animate(fromOffset, 0, fromOpacity, 1, 220, false, [this, generation] {
        QTimer::singleShot(0, this, [this, generation] {
            if (m_manager && generation == m_revealGeneration && isVisible())
                m_manager->panelSettled(m_kind);
        });
    });
}

void EdgeDockPanel::slideOut(bool animated)
{
    if (!isVisible())
        return;
    if (!animated) {
        orderOutNow();
        return;
    }
    const int generation = m_revealGeneration;
    const double outward = (m_kind == EdgeDockKind::schedule ? -1 : 1) * (m_revealed.width + EdgeDockGeometry::slideDistanceExtra);
    m_slidingOut = true;
    applyInputShape();
    QPointer<EdgeDockPanel> self(this);
    animate(m_offset, m_offset + outward, opacity(), 0, 150, true, [self, generation] {
        // A slide-in since then keeps the panel shown.
        if (!self || self->m_revealGeneration != generation)
            return;
        self->orderOutNow();
    });
}

void EdgeDockPanel::setFrameNow(const PanelRect &frame)
{
    m_revealed = frame;
    setGeometry(PanelScreens::rectToQt(frame).toRect());
    if (m_content)
        m_content->setSize(QSizeF(frame.width, frame.height));
    applyInputShape();
    applyDrawnShape();
}

void EdgeDockPanel::orderOutNow()
{
    m_slide->stop();
    disconnect(m_slideEnd);
    hide();
    setOpacity(1);
    setOffset(0);
}

void EdgeDockPanel::setExcludedFromCapture(bool excluded)
{
    if (excluded)
        qCDebug(lcDocks) << "A dock cannot be kept out of screen sharing on this desktop";
}
