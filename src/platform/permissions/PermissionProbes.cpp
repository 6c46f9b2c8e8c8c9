#include "platform/permissions/PermissionProbes.h"

#include "platform/accessibility/AtspiElement.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusVariant>

#include <xcb/xcb.h>

#include <optional>
#include <utility>

namespace {

const QString a11yBusService = QStringLiteral("org.a11y.Bus");
const QString a11yBusPath = QStringLiteral("/org/a11y/bus");
const QString a11yStatusInterface = QStringLiteral("org.a11y.Status");
const QString a11yEnabledProperty = QStringLiteral("IsEnabled");
const QString dbusPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");

QMutex &audioProbeMutex()
{
    static QMutex mutex;
    return mutex;
}

PermissionProbes::AudioInputProbe &installedAudioProbe()
{
    static PermissionProbes::AudioInputProbe probe;
    return probe;
}

// A method call on the session bus bounded by `timeoutMs`; an error reply when the bus is not there
// or nobody answered in time.
QDBusMessage callPermissionBus(const QDBusMessage &message, int timeoutMs = PermissionProbes::callTimeoutMs)
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("No session bus."));
    return bus.call(message, QDBus::Block, timeoutMs);
}

// The accessibility status asked for, its answer not yet awaited; none without a session bus.
std::optional<QDBusPendingCall> askA11yStatus()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage get
        = QDBusMessage::createMethodCall(a11yBusService, a11yBusPath, dbusPropertiesInterface, QStringLiteral("Get"));
    get << a11yStatusInterface << a11yEnabledProperty;
    // A probe only looks: it never starts the accessibility bus.
    get.setAutoStartService(false);
    return bus.asyncCall(get, PermissionProbes::callTimeoutMs);
}

bool a11yStatusEnabled(std::optional<QDBusPendingCall> asked)
{
    if (!asked)
        return false;
    asked->waitForFinished();
    const QDBusMessage reply = asked->reply();
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    const QVariant value = reply.arguments().constFirst().value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::Bool && value.toBool();
}

bool xServerAnswers(const QString &display)
{
    if (display.isEmpty())
        return false;
    const QByteArray name = QFile::encodeName(display);
    // The connection set-up is the server's answer; nothing else is asked.
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    const bool answered = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    return answered;
}

// Enabled is not enough: the bus the status names must also answer.
bool a11yBusAnswers()
{
    const Atspi::Call call(PermissionProbes::callTimeoutMs);
    return Atspi::available();
}

} // namespace

PermissionSnapshot PermissionSnapshot::current()
{
    return PermissionProbes::forThisProcess().snapshot();
}

PermissionProbes::PermissionProbes(QProcessEnvironment environment, AudioInputProbe audioInputs)
    : m_environment(std::move(environment))
    , m_audioInputs(std::move(audioInputs))
{
}

PermissionProbes PermissionProbes::forThisProcess()
{
    // Only what the probes read: the whole environment would be copied on every read.
    QProcessEnvironment environment;
    for (const char *name : { "XDG_SESSION_TYPE", "WAYLAND_DISPLAY", "DISPLAY" }) {
        if (qEnvironmentVariableIsSet(name))
            environment.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    }
    return PermissionProbes(environment);
}

void PermissionProbes::installAudioInputProbe(AudioInputProbe probe)
{
    const QMutexLocker lock(&audioProbeMutex());
    installedAudioProbe() = std::move(probe);
}

bool PermissionProbes::isWaylandSession(const QProcessEnvironment &environment)
{
    return environment.value(QStringLiteral("XDG_SESSION_TYPE")).compare(u"wayland", Qt::CaseInsensitive) == 0
        || !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
}

bool PermissionProbes::accessibility() const
{
    return a11yStatusEnabled(askA11yStatus()) && a11yBusAnswers();
}

bool PermissionProbes::screenCapture() const
{
    // Under Wayland an X client (XWayland) captures other windows as black: no capture to offer.
    if (isWaylandSession(m_environment))
        return false;
    return xServerAnswers(m_environment.value(QStringLiteral("DISPLAY")));
}

bool PermissionProbes::microphone() const
{
    if (m_audioInputs)
        return m_audioInputs();
    AudioInputProbe probe;
    {
        const QMutexLocker lock(&audioProbeMutex());
        probe = installedAudioProbe();
    }
    return probe && probe();
}

bool PermissionProbes::notifications() const
{
    QDBusMessage ask = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
        QStringLiteral("NameHasOwner"));
    ask << QStringLiteral("org.freedesktop.Notifications");
    const QDBusMessage reply = callPermissionBus(ask);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().constFirst().toBool();
}

PermissionSnapshot PermissionProbes::snapshot() const
{
    // The accessibility status is asked for first and its answer awaited after the X server's and the
    // audio inputs' reads, which go on while the session bus carries it.
    std::optional<QDBusPendingCall> status = askA11yStatus();
    const bool capture = screenCapture();
    const bool audio = microphone();
    const bool accessible = a11yStatusEnabled(std::move(status)) && a11yBusAnswers();
    return PermissionSnapshot { accessible, capture, audio };
}

bool PermissionProbes::setAccessibilityEnabled(bool enabled) const
{
    QDBusMessage set
        = QDBusMessage::createMethodCall(a11yBusService, a11yBusPath, dbusPropertiesInterface, QStringLiteral("Set"));
    set << a11yStatusInterface << a11yEnabledProperty << QVariant::fromValue(QDBusVariant(enabled));
    return callPermissionBus(set, setTimeoutMs).type() == QDBusMessage::ReplyMessage;
}
