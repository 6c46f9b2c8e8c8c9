#include "platform/permissions/PermissionProbes.h"

#include "platform/accessibility/AtspiElement.h"

#include <QtCore/QFile>
#include <QtCore/QMutex>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusPendingCall>
#include <QtDBus/QDBusVariant>

#include <atspi/atspi.h>
#include <dbus/dbus.h>
#include <xcb/xcb.h>

#include <cstdlib>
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

// The X connection a read opened, kept for the next ones. The server answered when it was set up; it
// stays that server's answer while the connection is open, and a server that went away closes it, which
// the next read sees without a request. A connection that closed, or one to another display, is
// replaced by a new one.
struct KeptXConnection {
    QMutex mutex;
    QByteArray display;
    xcb_connection_t *connection = nullptr;

    ~KeptXConnection() { close(); }

    void close()
    {
        if (connection)
            xcb_disconnect(connection);
        connection = nullptr;
    }

    // Whether the kept connection is still open: what came on it is read without waiting (a few
    // events reach every client, and the end of the stream when the server is gone).
    bool open()
    {
        if (!connection)
            return false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection))
            std::free(event);
        return xcb_connection_has_error(connection) == 0;
    }
};

bool xServerAnswers(const QString &display)
{
    if (display.isEmpty())
        return false;
    static KeptXConnection kept;
    const QByteArray name = QFile::encodeName(display);
    const QMutexLocker lock(&kept.mutex);
    if (kept.display == name && kept.open())
        return true;
    kept.close();
    // The connection set-up is the server's answer.
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    if (xcb_connection_has_error(connection) != 0) {
        xcb_disconnect(connection);
        return false;
    }
    kept.display = name;
    kept.connection = connection;
    return true;
}

// Where a read last found the accessibility bus answering: libatspi's connection to it and the desktop
// object whose child count Atspi::available() asks for. Guarded by Atspi::lock().
struct ReachedDesktop {
    DBusConnection *bus = nullptr; // one reference held
    // The question, built once (libdbus takes longer to build a message than to send it); a copy of
    // it goes out on each read.
    DBusMessage *childCount = nullptr;

    void forget()
    {
        if (childCount)
            dbus_message_unref(childCount);
        if (bus)
            dbus_connection_unref(bus);
        *this = {};
    }
};

ReachedDesktop &reachedDesktop()
{
    static ReachedDesktop reached;
    return reached;
}

// Remembers the desktop libatspi reached; called under Atspi::lock() right after Atspi::available().
void rememberReachedDesktop()
{
    ReachedDesktop &reached = reachedDesktop();
    if (reached.bus)
        return;
    AtspiAccessible *desktop = atspi_get_desktop(0);
    if (!desktop)
        return;
    const AtspiObject &object = desktop->parent;
    if (object.app && object.app->bus && object.app->bus_name && object.path) {
        DBusMessage *get = dbus_message_new_method_call(
            object.app->bus_name, object.path, "org.freedesktop.DBus.Properties", "Get");
        const char *interface = "org.a11y.atspi.Accessible";
        const char *property = "ChildCount";
        if (get
            && dbus_message_append_args(get, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &property,
                DBUS_TYPE_INVALID)) {
            reached.bus = dbus_connection_ref(object.app->bus);
            reached.childCount = std::exchange(get, nullptr);
        }
        if (get)
            dbus_message_unref(get);
    }
    g_object_unref(desktop);
}

// Atspi::available()'s question (the desktop's child count) sent on the connection an earlier read
// reached the bus through, its answer not yet awaited: it then travels while the other checks run,
// instead of one more round trip after them. Empty before any read reached the bus, or once that
// connection has closed; the read then asks through libatspi itself.
class PendingDesktopAnswer {
public:
    static PendingDesktopAnswer ask()
    {
        PendingDesktopAnswer asked;
        const QMutexLocker lock(&Atspi::lock());
        ReachedDesktop &reached = reachedDesktop();
        if (!reached.bus)
            return asked;
        if (!dbus_connection_get_is_connected(reached.bus)) {
            reached.forget();
            return asked;
        }
        DBusMessage *get = dbus_message_copy(reached.childCount);
        if (!get)
            return asked;
        if (dbus_connection_send_with_reply(reached.bus, get, &asked.m_pending, PermissionProbes::callTimeoutMs)
            && asked.m_pending)
            dbus_connection_flush(reached.bus);
        dbus_message_unref(get);
        return asked;
    }

    PendingDesktopAnswer(PendingDesktopAnswer &&other) noexcept
        : m_pending(std::exchange(other.m_pending, nullptr))
    {
    }
    PendingDesktopAnswer &operator=(PendingDesktopAnswer &&) = delete;
    ~PendingDesktopAnswer()
    {
        if (!m_pending)
            return;
        dbus_pending_call_cancel(m_pending);
        dbus_pending_call_unref(m_pending);
    }

    [[nodiscard]] bool sent() const { return m_pending != nullptr; }

    /// Waits for the answer: a child count, as libatspi requires of it.
    [[nodiscard]] bool answered()
    {
        if (!m_pending)
            return false;
        DBusMessage *reply = nullptr;
        {
            const QMutexLocker lock(&Atspi::lock());
            dbus_pending_call_block(m_pending);
            reply = dbus_pending_call_steal_reply(m_pending);
            dbus_pending_call_unref(std::exchange(m_pending, nullptr));
        }
        if (!reply)
            return false;
        bool count = false;
        DBusMessageIter iter;
        if (dbus_message_get_type(reply) == DBUS_MESSAGE_TYPE_METHOD_RETURN && dbus_message_iter_init(reply, &iter)
            && dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
            DBusMessageIter value;
            dbus_message_iter_recurse(&iter, &value);
            count = dbus_message_iter_get_arg_type(&value) == DBUS_TYPE_INT32;
        }
        dbus_message_unref(reply);
        return count;
    }

private:
    PendingDesktopAnswer() = default;
    DBusPendingCall *m_pending = nullptr;
};

// Enabled is not enough: the bus the status names must also answer.
bool a11yBusAnswers()
{
    const Atspi::Call call(PermissionProbes::callTimeoutMs);
    if (!Atspi::available())
        return false;
    rememberReachedDesktop();
    return true;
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
    // The accessibility status, and the accessibility bus's answer once a read has reached that bus,
    // are asked for first and awaited after the X server's and the audio inputs' reads, which go on
    // while the buses carry them. The first read asks the bus only once the status is known enabled:
    // reaching it through libatspi the first time could start it.
    std::optional<QDBusPendingCall> status = askA11yStatus();
    PendingDesktopAnswer desktop = PendingDesktopAnswer::ask();
    const bool capture = screenCapture();
    const bool audio = microphone();
    const bool enabled = a11yStatusEnabled(std::move(status));
    const bool accessible = desktop.sent() ? desktop.answered() && enabled : enabled && a11yBusAnswers();
    return PermissionSnapshot { accessible, capture, audio };
}

bool PermissionProbes::setAccessibilityEnabled(bool enabled) const
{
    QDBusMessage set
        = QDBusMessage::createMethodCall(a11yBusService, a11yBusPath, dbusPropertiesInterface, QStringLiteral("Set"));
    set << a11yStatusInterface << a11yEnabledProperty << QVariant::fromValue(QDBusVariant(enabled));
    return callPermissionBus(set, setTimeoutMs).type() == QDBusMessage::ReplyMessage;
}
