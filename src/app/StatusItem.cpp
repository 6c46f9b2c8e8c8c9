#include "app/StatusItem.h"

#include "app/UpdaterManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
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
    noticeIfNoTrayHost();
}

void StatusItem::noticeIfNoTrayHost()
{
    const bool available
        = m_state.trayHostAvailable ? m_state.trayHostAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (available)
        return;
    // Without a host the item is invisible: say once how to reach the panel instead.
    const QString preset = m_state.hotkeyPreset ? m_state.hotkeyPreset() : QString();
    const StatusMenu::Notice notice = StatusMenu::noTrayHostNotice(StatusMenu::hotkeyText(preset));
    if (m_state.notify)
        m_state.notify(notice);
    else
        sendDesktopNotification(notice);
}

namespace {

QDBusMessage notifyCall(const StatusMenu::Notice &notice)
{
    QDBusMessage call = QDBusMessage::createMethodCall(u"org.freedesktop.Notifications"_s,
        u"/org/freedesktop/Notifications"_s, u"org.freedesktop.Notifications"_s, u"Notify"_s);
    const QVariantMap hints { { u"desktop-entry"_s, u"quorvel"_s } };
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's).
    call << u"Quorvel"_s << uint(0) << u"quorvel"_s << notice.title << notice.body << QStringList() << hints
         << qint32(-1);
    return call;
}

} // namespace

void StatusItem::sendDesktopNotificationBeforeExit(const StatusMenu::Notice &notice)
{
    (void)QDBusConnection::sessionBus().call(notifyCall(notice), QDBus::Block, 2'000);
}

void StatusItem::sendDesktopNotification(const StatusMenu::Notice &notice)
{
    QDBusConnection::sessionBus().send(notifyCall(notice));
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
    const bool conversation = m_state.canResumeConversation && m_state.canResumeConversation();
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
    QIcon icon;
    for (const int size : { 16, 22, 24, 32, 48, 64 })
        icon.addPixmap(QPixmap::fromImage(markImage(size, m_badgeVisible)));
    return icon;
}

QImage StatusItem::markImage(int size, bool badge)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark of the app's logo on a 64-unit grid: a ring (outer radius 28, inner 18 around the
    // centre) with a tail leaving it towards the lower right.
    painter.scale(size / 64.0, size / 64.0);
    QPainterPath ring;
    ring.setFillRule(Qt::OddEvenFill);
    ring.addEllipse(QPointF(32, 32), 27, 27);
    ring.addEllipse(QPointF(32, 32), 17, 17);
    QPainterPath tail;
    tail.moveTo(44.5, 50.2);
    tail.lineTo(50.2, 44.5);
    tail.lineTo(61, 55.3);
    tail.lineTo(55.3, 61);
    tail.closeSubpath();
    const QPainterPath mark = ring.united(tail);
    // A dark rim under a light fill: the light mark reads on dark panels, the rim on light ones.
    painter.setPen(QPen(QColor(20, 22, 30, 230), 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(mark);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 250, 252));
    painter.drawPath(mark);
    if (badge) {
        painter.setPen(QPen(QColor(20, 22, 30, 230), 3));
        painter.setBrush(QPalette().color(QPalette::Highlight));
        painter.drawEllipse(QPointF(52, 12), 10, 10);
    }
    painter.end();
    // A copy without the paint engine: the image keeps the engine it was drawn with (and its
    // stroking and filling buffers, about 100 KiB a size), and the icon holds the images it is made of.
    return image.copy();
}
