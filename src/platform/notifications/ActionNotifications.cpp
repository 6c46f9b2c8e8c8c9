/*
 * Sends notifications over D-Bus and passes on the button clicks the server reports. Method calls
 * go through replyOf, which turns a pending call into an awaitable reply. A successful notify
 * records which server answered, and handleActionInvoked compares each signal's sender with that
 * name, so no click is passed on before the first answered notify.
 */
#include "platform/notifications/ActionNotifications.h"

#include <QtCore/QFuture>
#include <QtCore/QPointer>
#include <QtCore/QPromise>
#include <QtCore/QVariantMap>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCallWatcher>

#include <QCoroFuture>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kService = u"org.freedesktop.Notifications"_s;
const QString kPath = u"/org/freedesktop/Notifications"_s;
const QString kInterface = u"org.freedesktop.Notifications"_s;

// The reply of an asynchronous call, resumed on the main thread.
QCoro::Task<QDBusMessage> replyOf(QDBusConnection bus, QDBusMessage call)
{
    auto promise = std::make_shared<QPromise<QDBusMessage>>();
    promise->start();
    // An error or a timeout finishes the watcher as well, with an error message as the reply, so
    // the await ends either way and callers must check the reply type.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, ActionNotifications::callTimeoutMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [promise](QDBusPendingCallWatcher *done) {
        promise->addResult(done->reply());
        promise->finish();
        done->deleteLater();
    });
    QFuture<QDBusMessage> future = promise->future();
    co_return co_await future;
}

} // namespace

ActionNotifications::ActionNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
    // The slot takes the whole QDBusMessage because it needs the sender's bus name as well as the
    // arguments.
    m_bus.connect(kService, kPath, kInterface, u"ActionInvoked"_s, this, SLOT(handleActionInvoked(QDBusMessage)));
}

QCoro::Task<bool> ActionNotifications::supportsActions()
{
    auto asking = replyOf(m_bus, QDBusMessage::createMethodCall(kService, kPath, kInterface, u"GetCapabilities"_s));
    const QDBusMessage reply = co_await asking;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return false;
    co_return reply.arguments().constFirst().toStringList().contains(u"actions"_s);
}

QCoro::Task<std::optional<quint32>> ActionNotifications::notify(Notice notice)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, u"Notify"_s);
    QStringList actions;
    // Keys and titles alternate in one flat list: ("default", "Open") and ("reply", "Reply")
    // become default, Open, reply, Reply.
    for (const auto &[key, title] : std::as_const(notice.actions))
        actions << key << title;
    QVariantMap hints { { u"desktop-entry"_s, u"quorvel"_s } };
    if (!notice.soundName.isEmpty())
        hints.insert(u"sound-name"_s, notice.soundName);
    // app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout (-1: the server's).
    call << u"Quorvel"_s << notice.replacesId << u"quorvel"_s << notice.title << notice.body << actions << hints
         << qint32(-1);
    // The object may be destroyed while the reply is awaited; the guard is tested first
    // afterwards, so m_server is not written through a dangling this.
    QPointer<ActionNotifications> self(this);
    auto showing = replyOf(m_bus, call);
    const QDBusMessage reply = co_await showing;
    if (!self || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        co_return std::nullopt;
    // Signals carry the sender's unique name, not the well-known one, so that is what is kept. A
    // restarted server gets a new one, and its clicks are dropped until it answers a notify.
    m_server = reply.service();
    co_return reply.arguments().constFirst().toUInt();
}

void ActionNotifications::handleActionInvoked(const QDBusMessage &message)
{
    if (m_server.isEmpty() || message.service() != m_server || message.arguments().size() < 2)
        return;
    // The id is not matched here to those notify returned, so a listener compares it itself.
    Q_EMIT actionInvoked(message.arguments().at(0).toUInt(), message.arguments().at(1).toString());
}
