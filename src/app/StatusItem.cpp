#include "app/StatusItem.h"

#include "app/UpdaterManager.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QTimer>

using namespace Qt::StringLiterals;

StatusItem::StatusItem(UpdaterManager &updater, State state, QObject *parent)
    : QObject(parent)
    , m_updater(&updater)
    , m_state(std::move(state))
    , m_menu(std::make_unique<QMenu>())
    , m_trayIcon(std::make_unique<QSystemTrayIcon>())
{
    m_trayIcon->setToolTip(u"Quorvel"_s);
    m_trayIcon->setContextMenu(m_menu.get());
    connect(m_menu.get(), &QMenu::aboutToShow, this, &StatusItem::rebuildMenu);
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this, &StatusItem::handleActivation);
    connect(&updater, &UpdaterManager::statusChanged, this,
        [this](const UpdateStatus &status) { setUpdateBadgeVisible(status.hasUpdate()); });
    m_badgeVisible = updater.status().hasUpdate();
    m_trayIcon->setIcon(currentIcon());
    rebuildMenu();
    m_trayIcon->show();
}

StatusItem::~StatusItem()
{
    m_trayIcon->setContextMenu(nullptr);
}

void StatusItem::handleActivation(QSystemTrayIcon::ActivationReason reason)
{
    // A left click toggles the panel; the menu opens on its own for the context click.
    if (reason == QSystemTrayIcon::Trigger)
        Q_EMIT togglePanelRequested(false);
}

void StatusItem::rebuildMenu()
{
    m_menu->clear();
    const UpdateStatus update = m_updater ? m_updater->status() : UpdateStatus::idle();
    const bool conversation = m_state.hasConversationContent && m_state.hasConversationContent();
    const bool signedIn = m_state.isAuthenticated && m_state.isAuthenticated();
    for (const StatusMenu::Entry &entry : StatusMenu::entries(update, conversation, signedIn)) {
        if (entry.action == StatusMenu::Action::separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(entry.title);
        if (!entry.iconName.isEmpty())
            action->setIcon(QIcon::fromTheme(entry.iconName));
        const StatusMenu::Action what = entry.action;
        // Run after the menu has closed, like any deferred shell action.
        connect(action, &QAction::triggered, this,
            [this, what] { QTimer::singleShot(0, this, [this, what] { runAction(what); }); });
    }
}

void StatusItem::runAction(StatusMenu::Action action)
{
    switch (action) {
    case StatusMenu::Action::installUpdate:
        if (m_updater)
            m_updater->checkForUpdates();
        break;
    case StatusMenu::Action::newConversation:
        Q_EMIT togglePanelRequested(false);
        break;
    case StatusMenu::Action::resumeConversation:
        Q_EMIT togglePanelRequested(true);
        break;
    case StatusMenu::Action::openProjects:
        Q_EMIT openProjectsRequested();
        break;
    case StatusMenu::Action::addCurrentPageToZuzLinks:
        Q_EMIT addCurrentPageToZuzLinksRequested();
        break;
    case StatusMenu::Action::copyTextFromScreen:
        Q_EMIT copyTextFromScreenRequested();
        break;
    case StatusMenu::Action::openSettings:
        Q_EMIT openSettingsRequested();
        break;
    case StatusMenu::Action::signOut:
        Q_EMIT signOutRequested();
        break;
    case StatusMenu::Action::quit:
        QCoreApplication::quit();
        break;
    case StatusMenu::Action::separator:
        break;
    }
}

void StatusItem::setUpdateBadgeVisible(bool visible)
{
    if (visible == m_badgeVisible)
        return;
    m_badgeVisible = visible;
    m_trayIcon->setIcon(currentIcon());
}

QIcon StatusItem::currentIcon() const
{
    QIcon base = QIcon::fromTheme(u"quorvel"_s);
    QPixmap pixmap = base.isNull() ? QPixmap() : base.pixmap(22, 22);
    if (pixmap.isNull()) {
        pixmap = QPixmap(22, 22);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawEllipse(QRectF(4, 4, 14, 14));
    }
    if (m_badgeVisible) {
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QPalette().color(QPalette::Highlight));
        painter.drawEllipse(QRectF(pixmap.width() - 7, 3, 6, 6));
    }
    return QIcon(pixmap);
}
