/*
 * Gathers keyring signals, service owner changes and local reports into a single `changed` signal.
 * Every source ends in schedule, which starts a zero-length timer whose timeout emits the signal.
 * The signal carries no details, so receivers must look up for themselves what is different.
 */
#include "platform/secrets/SecretServiceWatch.h"

#include "platform/secrets/SecretsLogging.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtCore/QThread>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusServiceWatcher>

using namespace Qt::StringLiterals;

namespace {

const QString secretServiceName = u"org.freedesktop.secrets"_s;
const QString secretServiceInterface = u"org.freedesktop.Secret.Service"_s;

} // namespace

SecretServiceWatch::SecretServiceWatch(QObject *parent)
    : QObject(parent)
{
    m_coalesce.setSingleShot(true);
    // A zero interval fires once the event loop has dealt with pending events, so a burst handled
    // in one pass gives one signal.
    m_coalesce.setInterval(0);
    // Connected before the bus check, so local changes are still reported without a session bus.
    connect(&m_coalesce, &QTimer::timeout, this, &SecretServiceWatch::changed);

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        qCInfo(lcSecrets, "No session bus: keyring changes are not watched.");
        return;
    }
    // Any path: the service's own object and every collection's object send these.
    bool subscribed = true;
    for (const char *name : { "CollectionCreated", "CollectionDeleted", "CollectionChanged" }) {
        // The connect call stands left of &&, so one failed subscription does not skip the
        // following ones.
        subscribed = bus.connect(secretServiceName, QString(), secretServiceInterface, QString::fromLatin1(name), this,
                         SLOT(onCollectionSignal(QDBusObjectPath)))
            && subscribed;
    }
    for (const char *name : { "ItemCreated", "ItemDeleted", "ItemChanged" }) {
        subscribed = bus.connect(secretServiceName, QString(), u"org.freedesktop.Secret.Collection"_s,
                         QString::fromLatin1(name), this, SLOT(onCollectionSignal(QDBusObjectPath)))
            && subscribed;
    }
    subscribed = bus.connect(secretServiceName, QString(), u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s,
                     this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)))
        && subscribed;
    m_serviceWatcher = new QDBusServiceWatcher(secretServiceName, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    // Fires when the service appears, disappears or changes owner; schedule ignores the arguments.
    connect(m_serviceWatcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &SecretServiceWatch::schedule);
    m_watching = subscribed;
    if (!subscribed)
        qCWarning(lcSecrets, "Could not subscribe to every keyring signal.");
}

SecretServiceWatch::~SecretServiceWatch() = default;

SecretServiceWatch &SecretServiceWatch::shared()
{
    // Made once even if several threads call together, and never deleted, so the reference stays
    // valid.
    static SecretServiceWatch *watch = [] {
        auto *made = new SecretServiceWatch;
        if (QCoreApplication *app = QCoreApplication::instance(); app && made->thread() != app->thread())
            made->moveToThread(app->thread());
        return made;
    }();
    return *watch;
}

void SecretServiceWatch::notifyLocalChange()
{
    // Runs schedule directly on this object's thread and queues it from any other, since the timer
    // must not be started across threads.
    QMetaObject::invokeMethod(this, &SecretServiceWatch::schedule, Qt::AutoConnection);
}

void SecretServiceWatch::onCollectionSignal(const QDBusObjectPath &)
{
    schedule();
}

void SecretServiceWatch::onPropertiesChanged(const QString &, const QVariantMap &, const QStringList &)
{
    schedule();
}

void SecretServiceWatch::schedule()
{
    // While the timer is pending, further reports are covered by the coming signal.
    if (!m_coalesce.isActive())
        m_coalesce.start();
}
