// Desktop notifications with action buttons over org.freedesktop.Notifications on the session bus.
#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtDBus/QDBusConnection>

#include <QCoroTask>

#include <optional>
#include <utility>

class QDBusMessage;

/// @brief A client of the notification server. Main thread. Only the server that answered the last
/// Notify is listened to: an ActionInvoked signal from any other sender is dropped.
class ActionNotifications : public QObject {
    Q_OBJECT

public:
    /// One notification to show.
    struct Notice {
        QString title;
        QString body;
        /// Action keys and their titles, in order ("default" is the click on the body).
        QList<std::pair<QString, QString>> actions;
        /// The notification this one replaces; 0 for none.
        quint32 replacesId = 0;
        /// The sound theme's name of the sound to play; empty for none.
        QString soundName;
    };

    static constexpr int callTimeoutMs = 5000;

    explicit ActionNotifications(QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    /// Whether the name has an owner whose capabilities list "actions".
    QCoro::Task<bool> supportsActions();
    /// Shows the notice; the server's id for it, none when the call failed.
    QCoro::Task<std::optional<quint32>> notify(Notice notice);

Q_SIGNALS:
    /// The user chose `actionKey` on notification `id`, as the server that showed it reported.
    void actionInvoked(quint32 id, const QString &actionKey);

private Q_SLOTS:
    void handleActionInvoked(const QDBusMessage &message);

private:
    QDBusConnection m_bus;
    /// The unique bus name of the server that answered the last Notify.
    QString m_server;
};
