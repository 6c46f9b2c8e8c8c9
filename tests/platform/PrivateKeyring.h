// A D-Bus session bus of one test program's own, with a real GNOME Keyring on it (or none), so that
// locking the keyring or clearing fixed items never disturbs tests running in parallel.
#pragma once

#include "support/TestSessionGuard.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QProcess>
#include <QtCore/QProcessEnvironment>
#include <QtCore/QTemporaryDir>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusObjectPath>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusServiceWatcher>
#include <QtDBus/QDBusVariant>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace KeyringTesting {

/// The transfer form of a secret on the Secret Service interface: (session, parameters, value, type).
struct WireSecret {
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

inline QDBusArgument &operator<<(QDBusArgument &argument, const WireSecret &secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

inline const QDBusArgument &operator>>(const QDBusArgument &argument, WireSecret &secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace KeyringTesting

Q_DECLARE_METATYPE(KeyringTesting::WireSecret)

namespace KeyringTesting {

/// Set in the environment of a child started by runChild: the test function runs its checks
/// instead of starting another child.
inline constexpr char childMarker[] = "QUORVEL_KEYRING_CHILD";

[[nodiscard]] inline bool isChild()
{
    return qEnvironmentVariableIsSet(childMarker);
}

/// Makes `process` end with this test program: a test that crashes would otherwise leave its
/// bus and keyring running, and the keyring holds the test's output open, so the test runner waits
/// for its time limit before it reports the crash.
inline void endWithThisProgram(QProcess &process)
{
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) // (the test ended before the line above)
            ::_exit(1);
    });
}

/// A bus address where nothing listens.
[[nodiscard]] inline QString deadBusAddress()
{
    return QStringLiteral("unix:path=/nonexistent/quorvel-no-bus");
}

/// Runs `function:tag` of this test program in a child whose session bus is `busAddress`; the
/// child's output is returned in `output`.
[[nodiscard]] inline int runChild(const QString &functionAndTag, const QString &busAddress, QByteArray &output)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    environment.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), { functionAndTag });
    if (!child.waitForFinished(90'000)) {
        child.kill();
        child.waitForFinished();
        output = child.readAll() + "\n(child did not finish)";
        return -1;
    }
    output = child.readAll();
    return child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
}

/// @brief Collects every log message while it lives (and still passes them on).
class LogCapture {
public:
    LogCapture()
    {
        messages().clear();
        previous() = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() { qInstallMessageHandler(previous()); }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    /// Whether any message collected so far contains the text.
    [[nodiscard]] bool anyContains(const QString &text) const
    {
        for (const QString &message : std::as_const(messages())) {
            if (message.contains(text))
                return true;
        }
        return false;
    }
    [[nodiscard]] qsizetype count() const { return messages().size(); }

private:
    static QStringList &messages()
    {
        static QStringList collected;
        return collected;
    }
    static QtMessageHandler &previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        messages().append(message);
        if (previous() != nullptr)
            previous()(type, context, message);
    }
};

/// @brief A private session bus, optionally with GNOME Keyring unlocked on it.
class PrivateKeyring {
public:
    enum class Mode { keyring, busOnly };

    static constexpr char password[] = "private-test-password";

    PrivateKeyring() = default;
    PrivateKeyring(const PrivateKeyring &) = delete;
    PrivateKeyring &operator=(const PrivateKeyring &) = delete;
    ~PrivateKeyring() { stop(); }

    /// Starts the bus (and the keyring); an empty result means success, else what went wrong.
    [[nodiscard]] QString start(Mode mode)
    {
        qDBusRegisterMetaType<WireSecret>();
        if (!m_dir.isValid())
            return QStringLiteral("no temporary folder");
        const QString root = m_dir.path();
        for (const char *sub : { "home", "data", "config", "run" })
            QDir(root).mkpath(QString::fromLatin1(sub));
        QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        QFile config(root + QStringLiteral("/bus.conf"));
        if (!config.open(QIODevice::WriteOnly))
            return QStringLiteral("cannot write the bus configuration");
        // No service folders: nothing is started on demand, so a bus without the keyring stays so.
        config.write(
            QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                           "<busconfig>\n"
                           "  <type>session</type>\n"
                           "  <listen>unix:path=%1/bus</listen>\n"
                           "  <policy context=\"default\">\n"
                           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                           "    <allow eavesdrop=\"true\"/>\n"
                           "    <allow own=\"*\"/>\n"
                           "  </policy>\n"
                           "</busconfig>\n")
                .arg(root)
                .toUtf8());
        config.close();

        m_bus = std::make_unique<QProcess>();
        m_bus->setProcessChannelMode(QProcess::SeparateChannels);
        endWithThisProgram(*m_bus);
        m_bus->start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config.fileName(),
                QStringLiteral("--print-address=1") });
        if (!m_bus->waitForStarted(10'000))
            return QStringLiteral("dbus-daemon did not start");
        while (!m_bus->canReadLine()) {
            if (!m_bus->waitForReadyRead(10'000))
                return QStringLiteral("dbus-daemon printed no address");
        }
        m_address = QString::fromUtf8(m_bus->readLine()).trimmed();
        if (mode == Mode::busOnly)
            return {};

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "GNOME_KEYRING_CONTROL", "DISPLAY", "WAYLAND_DISPLAY", "SSH_AUTH_SOCK" })
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        environment.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
        m_keyring = std::make_unique<QProcess>();
        m_keyring->setProcessEnvironment(environment);
        m_keyring->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        endWithThisProgram(*m_keyring);
        m_keyring->start(QStringLiteral("gnome-keyring-daemon"),
            { QStringLiteral("--foreground"), QStringLiteral("--unlock"), QStringLiteral("--components=secrets") });
        if (!m_keyring->waitForStarted(10'000))
            return QStringLiteral("gnome-keyring-daemon did not start");
        m_keyring->write(password);
        m_keyring->closeWriteChannel();

        QDBusConnection bus = connection();
        if (!bus.isConnected())
            return QStringLiteral("cannot connect to the private bus");
        QDBusServiceWatcher watcher(
            QStringLiteral("org.freedesktop.secrets"), bus, QDBusServiceWatcher::WatchForRegistration);
        QSignalSpy registered(&watcher, &QDBusServiceWatcher::serviceRegistered);
        if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"))
            && !registered.wait(20'000))
            return QStringLiteral("the keyring did not appear on the bus");
        // The login collection is unlocked and becomes the default one as the daemon starts.
        for (int attempt = 0; attempt < 100 && defaultCollection().path().size() <= 1; ++attempt)
            QTest::qWait(50);
        if (defaultCollection().path().size() <= 1)
            return QStringLiteral("the keyring has no default collection");
        return {};
    }

    void stop()
    {
        for (std::unique_ptr<QProcess> *process : { &m_keyring, &m_bus }) {
            if (*process && (*process)->state() != QProcess::NotRunning) {
                (*process)->terminate();
                if (!(*process)->waitForFinished(5'000)) {
                    (*process)->kill();
                    (*process)->waitForFinished();
                }
            }
            process->reset();
        }
        QDBusConnection::disconnectFromBus(connectionName());
    }

    [[nodiscard]] QString address() const { return m_address; }

    /// Points this process's session bus at the private one; call before anything uses the bus.
    /// Marks it as private for the fixtures that write or wipe secrets (TestSessionGuard).
    void useForThisProcess() const
    {
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        if (!TestSessionGuard::mark(m_dir.filePath(QStringLiteral("run/quorvel-test-session")), m_address))
            qWarning("Could not mark the private keyring's bus as a test session.");
    }

    [[nodiscard]] QDBusObjectPath defaultCollection()
    {
        QDBusReply<QDBusObjectPath> reply
            = connection().call(serviceCall(QStringLiteral("org.freedesktop.Secret.Service"),
                QStringLiteral("ReadAlias"), { QStringLiteral("default") }));
        return reply.isValid() ? reply.value() : QDBusObjectPath();
    }

    /// Locks the default collection the way the desktop does when the session locks.
    [[nodiscard]] bool lockDefaultCollection() { return lockCollection(defaultCollection()); }

    /// Unlocks it again with the password, without any prompt.
    [[nodiscard]] bool unlockDefaultCollection() { return unlockCollection(defaultCollection()); }

    /// Unlocks a collection with the password, without any prompt.
    [[nodiscard]] bool unlockCollection(const QDBusObjectPath &collection)
    {
        const QDBusMessage reply
            = connection().call(serviceCall(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                QStringLiteral("UnlockWithMasterPassword"),
                { QVariant::fromValue(collection), QVariant::fromValue(plainSecret(QByteArray(password))) }));
        return reply.type() == QDBusMessage::ReplyMessage && !isLocked(collection);
    }

    /// Makes a second, unlocked collection (not the default one); its path, or an empty one.
    [[nodiscard]] QDBusObjectPath createSecondCollection(const QString &label)
    {
        QDBusConnection bus = connection();
        const QVariantMap properties { { QStringLiteral("org.freedesktop.Secret.Collection.Label"), label } };
        const QDBusMessage reply
            = bus.call(serviceCall(QStringLiteral("org.gnome.keyring.InternalUnsupportedGuiltRiddenInterface"),
                QStringLiteral("CreateWithMasterPassword"),
                { properties, QVariant::fromValue(plainSecret(QByteArray(password))) }));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            return {};
        return reply.arguments().first().value<QDBusObjectPath>();
    }

    /// Puts an item of our schema into the given collection, bypassing the code under test.
    [[nodiscard]] bool storeInCollection(
        const QDBusObjectPath &collection, const QString &service, const QString &account, const QByteArray &value)
    {
        using Attributes = QMap<QString, QString>;
        qDBusRegisterMetaType<Attributes>();
        const Attributes attributes { { QStringLiteral("service"), service }, { QStringLiteral("account"), account },
            { QStringLiteral("xdg:schema"), QStringLiteral("tamsorvell.pravel.Secret") } };
        const QVariantMap properties { { QStringLiteral("org.freedesktop.Secret.Item.Label"), account },
            { QStringLiteral("org.freedesktop.Secret.Item.Attributes"), QVariant::fromValue(attributes) } };
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), collection.path(),
            QStringLiteral("org.freedesktop.Secret.Collection"), QStringLiteral("CreateItem"));
        call << properties << QVariant::fromValue(plainSecret(value)) << true;
        return connection().call(call).type() == QDBusMessage::ReplyMessage;
    }

    [[nodiscard]] bool lockCollection(const QDBusObjectPath &collection)
    {
        const QDBusMessage reply = connection().call(serviceCall(QStringLiteral("org.freedesktop.Secret.Service"),
            QStringLiteral("Lock"), { QVariant::fromValue(QList<QDBusObjectPath> { collection }) }));
        return reply.type() == QDBusMessage::ReplyMessage && isLocked(collection);
    }

    /// How many items (locked or not) carry these two attributes, whatever their schema.
    [[nodiscard]] int countItems(const QString &service, const QString &account)
    {
        using Attributes = QMap<QString, QString>;
        qDBusRegisterMetaType<Attributes>();
        const Attributes attributes { { QStringLiteral("service"), service }, { QStringLiteral("account"), account } };
        const QDBusMessage reply = connection().call(serviceCall(QStringLiteral("org.freedesktop.Secret.Service"),
            QStringLiteral("SearchItems"), { QVariant::fromValue(attributes) }));
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
            return -1;
        qsizetype count = 0;
        for (const QVariant &paths : reply.arguments())
            count += qdbus_cast<QList<QDBusObjectPath>>(paths).size();
        return static_cast<int>(count);
    }

    [[nodiscard]] bool isLocked(const QDBusObjectPath &collection)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.secrets"), collection.path(),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        call << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
        const QDBusMessage reply = connection().call(call);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
            && reply.arguments().first().value<QDBusVariant>().variant().toBool();
    }

private:
    // A secret for the service in a "plain" session of our connection (fine on a private test bus).
    WireSecret plainSecret(const QByteArray &value)
    {
        if (m_plainSession.path().isEmpty()) {
            const QDBusMessage opened = connection().call(
                serviceCall(QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("OpenSession"),
                    { QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString())) }));
            if (opened.type() == QDBusMessage::ReplyMessage && opened.arguments().size() == 2)
                m_plainSession = opened.arguments().at(1).value<QDBusObjectPath>();
        }
        return WireSecret { m_plainSession, {}, value, QStringLiteral("text/plain") };
    }

    [[nodiscard]] QString connectionName() const { return QStringLiteral("quorvel-private-keyring"); }

    QDBusConnection connection() const { return QDBusConnection::connectToBus(m_address, connectionName()); }

    static QDBusMessage serviceCall(const QString &interface, const QString &method, const QVariantList &arguments)
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"), interface, method);
        call.setArguments(arguments);
        return call;
    }

    QTemporaryDir m_dir;
    std::unique_ptr<QProcess> m_bus;
    std::unique_ptr<QProcess> m_keyring;
    QString m_address;
    QDBusObjectPath m_plainSession;
};

} // namespace KeyringTesting
