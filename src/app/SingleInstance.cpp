/*
 * Decides whether this start is the session's running program by trying to own a D-Bus name, and
 * hands over to the owner if it isn't. claim() exports the object, requests the name, and on
 * losing withdraws the object and calls OpenPanel on the owner; that call surfaces there as
 * openPanelRequested(). The owner needs a running event loop to answer.
 */
#include "app/SingleInstance.h"

#include "app/AppDelegate.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace {

/// How long a later start waits for the running one to answer.
constexpr int forwardTimeoutMs = 3000;

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QString service, QObject *parent)
    : QObject(parent)
    , m_bus(std::move(bus))
    , m_service(std::move(service))
{
}

// Gives up the name before the object, so that the name is not held without an object behind it.
SingleInstance::~SingleInstance()
{
    if (m_ownsName)
        m_bus.unregisterService(m_service);
    if (m_registered)
        m_bus.unregisterObject(QString::fromLatin1(objectPath));
}

SingleInstance::Outcome SingleInstance::claim()
{
    if (m_outcome)
        return *m_outcome;
    if (!m_bus.isConnected() || !m_bus.interface()) {
        qCInfo(lcApp) << "No session bus: a second start of Quorvel cannot be noticed";
        return *(m_outcome = Outcome::noBus);
    }
    // The object first, so a start that finds the name taken can always reach it.
    const QString path = QString::fromLatin1(objectPath);
    m_registered = m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
    // Without queueing, a losing start gets its answer at once and doesn't inherit the name when
    // the owner quits.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = m_bus.interface()->registerService(
        m_service, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsName = true;
        return *(m_outcome = Outcome::primary);
    }
    if (m_registered) {
        m_bus.unregisterObject(path);
        m_registered = false;
    }
    if (!reply.isValid()) {
        qCWarning(lcApp) << "The session bus refused the name" << m_service << "; running without it";
        return *(m_outcome = Outcome::noBus);
    }
    // classInfo(0) is the "D-Bus Interface" entry of the header, so that entry has to stay the
    // first Q_CLASSINFO.
    QDBusMessage call = QDBusMessage::createMethodCall(
        m_service, path, QString::fromLatin1(metaObject()->classInfo(0).value()), QStringLiteral("OpenPanel"));
    // Blocks this thread for up to 3000 ms; the outcome is secondary whether or not an answer
    // comes.
    const QDBusMessage answer = m_bus.call(call, QDBus::Block, forwardTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage)
        qCInfo(lcApp) << "Quorvel is already running; its panel was asked to open";
    else // still not a second tray icon and a second set of dead hot keys
        qCWarning(lcApp) << "Quorvel is already running but did not answer:" << answer.errorName();
    return *(m_outcome = Outcome::secondary);
}

void SingleInstance::OpenPanel()
{
    Q_EMIT openPanelRequested();
}
