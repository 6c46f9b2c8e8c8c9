/*
 * Shows a control's text in the toolkit's one tip window after a delay. The wish to show and the
 * text start or stop a single-shot timer, whose timeout opens the tip and places it by the
 * control. An event filter on the control's window puts the tip away on input or when the pointer
 * leaves, and it stays away until the wish is withdrawn. All instances share s_owner, which tells
 * whose tip the window holds, so that one control does not hide another's.
 */
#include "panel/ui/PanelToolTip.h"

#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QToolTip>
#include <QWidget>
#include <QWindow>

#include <algorithm>

PanelToolTip::PanelToolTip(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(defaultDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &PanelToolTip::show);
}

PanelToolTip::~PanelToolTip()
{
    if (m_showing && s_owner == this)
        QToolTip::hideText();
}

PanelToolTipAttached *PanelToolTip::qmlAttachedProperties(QObject *control)
{
    return new PanelToolTipAttached(control);
}

PanelToolTipAttached::PanelToolTipAttached(QObject *control)
    : QObject(control)
{
}

PanelToolTip &PanelToolTipAttached::tip()
{
    // Only the setters come through here; the getters answer with defaults while there is no tip,
    // so reading a property creates nothing.
    if (!m_tip) {
        m_tip = new PanelToolTip(this);
        // A parent that is not an item gives a null target, and target() then searches up the
        // parents.
        m_tip->setTarget(qobject_cast<QQuickItem *>(parent()));
        connect(m_tip, &PanelToolTip::textChanged, this, &PanelToolTipAttached::textChanged);
        connect(m_tip, &PanelToolTip::shownChanged, this, &PanelToolTipAttached::visibleChanged);
        connect(m_tip, &PanelToolTip::delayChanged, this, &PanelToolTipAttached::delayChanged);
    }
    return *m_tip;
}

QString PanelToolTipAttached::text() const
{
    return m_tip ? m_tip->text() : QString();
}

void PanelToolTipAttached::setText(const QString &text)
{
    tip().setText(text);
}

bool PanelToolTipAttached::isVisible() const
{
    return m_tip && m_tip->isShown();
}

void PanelToolTipAttached::setVisible(bool visible)
{
    tip().setShown(visible);
}

int PanelToolTipAttached::delay() const
{
    return m_tip ? m_tip->delay() : PanelToolTip::defaultDelayMs;
}

void PanelToolTipAttached::setDelay(int delay)
{
    tip().setDelay(delay);
}

QQuickItem *PanelToolTip::target() const
{
    // The pointer also turns null when the target is destroyed, which leads to the same search as
    // a target never set.
    if (m_target)
        return m_target;
    for (QObject *o = parent(); o; o = o->parent()) {
        if (auto *item = qobject_cast<QQuickItem *>(o))
            return item;
    }
    return nullptr;
}

void PanelToolTip::setTarget(QQuickItem *target)
{
    if (target == m_target)
        return;
    m_target = target;
    Q_EMIT targetChanged();
}

void PanelToolTip::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    Q_EMIT textChanged();
    // A non-empty text set while the tip is up replaces the old one at once, without a second
    // delay.
    if (m_showing)
        show();
    else
        update();
}

void PanelToolTip::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    // The one place that lifts a dismissal: after a click the control must stop asking for the tip
    // and ask again before it can return.
    if (!shown)
        m_dismissed = false;
    Q_EMIT shownChanged();
    update();
}

void PanelToolTip::setDelay(int delay)
{
    if (delay == m_timer.interval())
        return;
    m_timer.setInterval(delay);
    Q_EMIT delayChanged();
}

void PanelToolTip::update()
{
    if (m_shown && !m_dismissed && !m_text.isEmpty()) {
        // A running timer is left alone: a text changed 400 ms into a delay of 600 still appears
        // at 600, not at 1000.
        if (!m_showing && !m_timer.isActive()) {
            // Watching starts with the delay, so that a key or a click during it cancels the tip
            // before it appears.
            if (QQuickItem *item = target(); item && item->window())
                watch(item->window());
            m_timer.start();
        }
        return;
    }
    m_timer.stop();
    // The toolkit has one tip for the whole app: another control's tip may have taken it over.
    if (std::exchange(m_showing, false) && s_owner == this)
        QToolTip::hideText();
}

void PanelToolTip::show()
{
    QQuickItem *item = target();
    // Checked again because the item may have gone or left its window during the delay; QToolTip
    // also needs the widget application.
    if (!m_shown || m_dismissed || m_text.isEmpty() || !item || !item->window() || !qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    watch(item->window());
    // The panel's dark surface, set again for every tip: a change of the desktop's theme puts the
    // toolkit's tip palette back to the desktop's.
    QPalette palette = QToolTip::palette();
    palette.setColor(QPalette::ToolTipBase, QColor(44, 45, 54));
    palette.setColor(QPalette::ToolTipText, QColor(255, 255, 255, 235));
    palette.setColor(QPalette::Window, QColor(44, 45, 54));
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255, 235));
    QToolTip::setPalette(palette);
    const QPoint at = item->mapToGlobal(QPointF(0, item->height())).toPoint();
    // The former owner has lost the window. With its flag cleared, a new text there goes through
    // update() and the delay instead of taking the window back at once.
    if (s_owner && s_owner != this)
        s_owner->m_showing = false;
    s_owner = this;
    QToolTip::showText(at, m_text);
    m_showing = true;
    if (QWidget *label = tipWindow())
        place(*label, *item);
}

void PanelToolTip::place(QWidget &label, const QQuickItem &item)
{
    // The toolkit puts the tip a pointer's height below `at`, over whatever lies under the
    // control (in a list, the next row). Above the control instead, or below it where the window
    // has no room above; kept within the window's width, then on the screen.
    constexpr int gap = 4;
    // Scene coordinates plus the window's position give screen coordinates, which the window and
    // screen rectangles below use too.
    const QRect control = item.mapRectToScene(QRectF(0, 0, item.width(), item.height()))
                              .toAlignedRect()
                              .translated(item.window()->position());
    const QRect window = item.window()->geometry();
    const QSize size = label.size();
    // With a control from 100 to 123 and a tip 24 high, the top is 100 - 4 - 24 = 72. If the
    // window starts at 80, the tip goes below instead, at 123 + 1 + 4 = 128; the 1 is there
    // because QRect's bottom is the last row inside.
    QPoint to(control.left(), control.top() - gap - size.height());
    if (to.y() < window.top())
        to.setY(control.bottom() + 1 + gap);
    // The left edge is applied last, so a tip wider than the window starts at that edge and runs
    // over on the right.
    to.setX(std::max(window.left(), std::min(to.x(), window.right() + 1 - size.width())));
    if (const QScreen *screen = item.window()->screen()) {
        const QRect area = screen->geometry();
        to.setX(std::max(area.left(), std::min(to.x(), area.right() + 1 - size.width())));
        to.setY(std::max(area.top(), std::min(to.y(), area.bottom() + 1 - size.height())));
    }
    label.move(to);
}

void PanelToolTip::watch(QWindow *window)
{
    if (window == m_watched)
        return;
    // One window is watched at a time: when the control moves to another, the old window's events
    // must no longer dismiss the tip.
    if (m_watched)
        m_watched->removeEventFilter(this);
    m_watched = window;
    window->installEventFilter(this);
}

bool PanelToolTip::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Hide:
    case QEvent::Leave:
        dismiss();
        break;
    case QEvent::MouseMove: {
        // The pointer went on to another place in the window: the tip must not stay behind over
        // other rows, even when the control's hover has not caught up.
        QQuickItem *item = target();
        const QPointF at = static_cast<QMouseEvent *>(event)->scenePosition();
        if (m_shown && item && !item->contains(item->mapFromScene(at)))
            dismiss();
        break;
    }
    default:
        break;
    }
    // The events are only observed: the base returns false, so the window still receives them.
    return QObject::eventFilter(watched, event);
}

void PanelToolTip::dismiss()
{
    // Without the test of m_shown, a click while the control is not hovered would leave the flag
    // set and suppress the next tip. m_shown itself stays, as it is the caller's wish.
    if (m_shown && !m_dismissed) {
        m_dismissed = true;
        update();
    }
}

QWidget *PanelToolTip::tipWindow()
{
    // QTipLabel is private to Qt, so it is found by its class name; a hidden one does not count.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->inherits("QTipLabel") && w->isVisible())
            return w;
    }
    return nullptr;
}
