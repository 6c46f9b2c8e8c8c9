/*
 * Builds a widget menu from the rows at each open() and discards it once it has hidden. A click
 * reaches triggered() through the row's action, while trigger() emits the same signal from the row
 * itself. Hiding schedules finish() for a later turn of the event loop; it restores the panel's
 * setting saved in open(), asks for the keyboard back and emits closed().
 */
#include "panel/ui/PopupMenu.h"

#include "panel/ui/SpotlightPanel.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

// The panel's dark surface, its text colours and the tint of a highlighted row.
const QString menuStyle = u"QMenu { background: rgb(34, 35, 42); color: rgba(255, 255, 255, 0.92);"
                          " border: 1px solid rgba(255, 255, 255, 0.12); border-radius: 8px; padding: 4px; }"
                          " QMenu::item { padding: 5px 22px 5px 24px; border-radius: 5px; }"
                          " QMenu::item:selected { background: rgba(255, 255, 255, 0.12); }"
                          " QMenu::item:disabled { color: rgba(255, 255, 255, 0.36); }"
                          " QMenu::separator { height: 1px; background: rgba(255, 255, 255, 0.10); margin: 4px 6px; }"
                          " QMenu::indicator { width: 12px; height: 12px; left: 6px; }"
                          " QToolTip { background: rgb(44, 45, 54); color: rgba(255, 255, 255, 0.92);"
                          " border: 1px solid rgba(255, 255, 255, 0.14); }"_s;

} // namespace

PopupMenu::PopupMenu(QObject *parent)
    : QObject(parent)
{
}

PopupMenu::~PopupMenu()
{
    // A menu still open has changed the panel's setting, which would otherwise stay changed after
    // this object is gone.
    if (m_menu)
        finish();
}

void PopupMenu::setRows(const QVariantList &rows)
{
    if (rows == m_rows)
        return;
    // An open menu keeps the actions it was built with, while trigger() reads the new rows at
    // once.
    m_rows = rows;
    Q_EMIT rowsChanged();
}

bool PopupMenu::isVisible() const
{
    // After hiding, the menu still exists until finish() runs, so the pointer alone does not tell.
    return m_menu && m_menu->isVisible();
}

QMenu *PopupMenu::menu() const
{
    return m_menu.get();
}

void PopupMenu::open(QQuickItem *anchor)
{
    // Widgets need the widget application the program runs; a test without one gets no menu.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()) || !anchor || !anchor->window())
        return;
    // Must come before the panel's setting is saved below: that setting is true while a menu is
    // open, and saving it again would lose a former false.
    if (m_menu)
        finish();
    m_anchor = anchor;
    m_menu = std::make_unique<QMenu>();
    m_menu->setStyleSheet(menuStyle);
    m_menu->setToolTipsVisible(true);
    for (int i = 0; i < m_rows.size(); ++i) {
        const QVariantMap row = m_rows.at(i).toMap();
        if (row.value(u"separator"_s).toBool()) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(row.value(u"label"_s).toString());
        action->setEnabled(row.value(u"enabled"_s, true).toBool());
        // The key alone makes a row checkable: `checked: false` gives an unchecked row, no key a
        // plain one.
        if (row.contains(u"checked"_s)) {
            action->setCheckable(true);
            action->setChecked(row.value(u"checked"_s).toBool());
        }
        action->setToolTip(row.value(u"tooltip"_s).toString());
        // The id is copied into the handler, so later changes to the rows do not alter what a
        // click reports.
        connect(action, &QAction::triggered, this, [this, id = row.value(u"id"_s)] { Q_EMIT triggered(id); });
    }
    connect(m_menu.get(), &QMenu::aboutToHide, this, [this] {
        // After the action's own signal, so a choice is handled before the panel is told.
        QTimer::singleShot(0, this, [this] { finish(); });
    });
    // The panel loses the keyboard to the menu for a moment: that is no reason to close it.
    if (SpotlightPanel *panel = SpotlightPanel::current()) {
        m_panelAllowedResign = panel->allowsResignKeyWithoutDismiss();
        panel->setAllowsResignKeyWithoutDismiss(true);
    }
    const QPointF below = anchor->mapToGlobal(QPointF(0, anchor->height() + 4));
    // QMenu moves itself inside the screen that holds the point.
    m_menu->popup(below.toPoint());
    Q_EMIT visibleChanged();
}

void PopupMenu::close()
{
    // Hiding sets off aboutToHide, so closed() follows in a later turn, not before this returns.
    if (m_menu)
        m_menu->hide();
}

void PopupMenu::trigger(int index)
{
    // The index counts separators too, as it is a position in the rows.
    if (index < 0 || index >= m_rows.size())
        return;
    const QVariantMap row = m_rows.at(index).toMap();
    if (row.value(u"separator"_s).toBool() || !row.value(u"enabled"_s, true).toBool())
        return;
    // finish() is deferred, so triggered() still comes before closed(). Without an open menu this
    // does nothing and the choice is emitted all the same.
    close();
    Q_EMIT triggered(row.value(u"id"_s));
}

void PopupMenu::finish()
{
    if (!m_menu)
        return;
    // Emptied first, so that a nested call returns at the check above and isVisible() is already
    // false when the signals go out.
    std::unique_ptr<QMenu> menu = std::move(m_menu);
    // Before hiding, or aboutToHide would schedule another finish(), which could close a menu
    // opened in the meantime.
    menu->disconnect(this);
    menu->hide();
    // Deleted later because this can run inside one of the menu's own signals, as when a handler
    // of triggered() opens the menu again.
    menu.release()->deleteLater();
    if (SpotlightPanel *panel = SpotlightPanel::current()) {
        panel->setAllowsResignKeyWithoutDismiss(m_panelAllowedResign);
        if (panel->isVisible())
            panel->requestActivate();
    }
    Q_EMIT visibleChanged();
    Q_EMIT closed();
}
