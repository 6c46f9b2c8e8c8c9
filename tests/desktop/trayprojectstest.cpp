// test-env: display
// test-timeout: 240
// The tray's "Projects…" as a tray host uses it: the program's status item registers with a tray
// stand-in on the session bus (a StatusNotifierWatcher of the test's own), the host opens its menu
// over the menu protocol and clicks the entry, and the panel opens on the projects view, which
// stays once the new conversation of the opening has come.
#include "desktop/DesktopRoad.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

namespace {

/// The tray: a StatusNotifierWatcher that says a host is there and keeps the items that register.
class TrayHost : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    [[nodiscard]] bool isHostRegistered() const { return true; }
    [[nodiscard]] int protocolVersion() const { return 0; }
    [[nodiscard]] QStringList items() const { return m_items; }
    /// The bus name of the program that registered its item, once it did.
    QString itemOwner;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service, const QDBusMessage &message)
    {
        m_items.append(service);
        itemOwner = message.service();
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString &) { }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();

private:
    QStringList m_items;
};

/// The id of the menu entry labelled `label` in a dbusmenu layout (id, properties, children), or -1.
int findEntry(const QDBusArgument &layout, const QString &label)
{
    int id = -1;
    QVariantMap properties;
    layout.beginStructure();
    layout >> id >> properties;
    int found = properties.value(u"label"_s).toString() == label ? id : -1;
    layout.beginArray();
    while (!layout.atEnd()) {
        QDBusVariant child;
        layout >> child;
        if (found < 0)
            found = findEntry(child.variant().value<QDBusArgument>(), label);
    }
    layout.endArray();
    layout.endStructure();
    return found;
}

/// Calls a dbusmenu method of the item's menu; the reply.
QDBusMessage menuCall(const QString &owner, const QString &method, const QVariantList &arguments)
{
    QDBusMessage call = QDBusMessage::createMethodCall(owner, u"/MenuBar"_s, u"com.canonical.dbusmenu"_s, method);
    call.setArguments(arguments);
    return QDBusConnection::sessionBus().call(call, QDBus::Block, 5000);
}

} // namespace

class TrayProjectsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void projectsFromTheTrayOpensTheProjectsView()
    {
        KeychainStore::deleteAll();
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.isConnected());
        TrayHost tray;
        const QString watcher = u"org.kde.StatusNotifierWatcher"_s;
        if (!bus.registerService(watcher))
            QSKIP("another tray host owns the session bus's StatusNotifierWatcher");
        const auto release = qScopeGuard([&] {
            bus.unregisterObject(u"/StatusNotifierWatcher"_s);
            bus.unregisterService(watcher);
        });
        QVERIFY(bus.registerObject(u"/StatusNotifierWatcher"_s, &tray,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals | QDBusConnection::ExportAllProperties));

        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return !tray.itemOwner.isEmpty(); }, 15000), app.tail().constData());

        // The host opens the menu, then clicks "Projects…".
        menuCall(tray.itemOwner, u"AboutToShow"_s, { 0 });
        QTest::qWait(200);
        int entry = -1;
        QVERIFY(waitFor(
            [&] {
                const QDBusMessage layout = menuCall(tray.itemOwner, u"GetLayout"_s, { 0, -1, QStringList() });
                if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() < 2)
                    return false;
                entry = findEntry(layout.arguments().at(1).value<QDBusArgument>(), u"Projects\u2026"_s);
                return entry >= 0;
            },
            10000));
        const QDBusMessage clicked = menuCall(tray.itemOwner, u"Event"_s,
            { entry, u"clicked"_s, QVariant::fromValue(QDBusVariant(QVariant(0))), 0u });
        QVERIFY2(clicked.type() == QDBusMessage::ReplyMessage, qPrintable(clicked.errorMessage()));

        // The panel with its projects view, still there a moment later.
        QVERIFY2(waitFor([&] { return app.isActive(); }, 10000), app.tail().constData());
        QVERIFY2(waitFor([&] { return app.element(u"New project"_s).has_value(); }, 10000), describe(app.pid()).constData());
        QTest::qWait(1500);
        shot(u"tray-projects"_s);
        QVERIFY2(app.element(u"New project"_s).has_value(), describe(app.pid()).constData());
    }
};

QTEST_MAIN(TrayProjectsTest)
#include "trayprojectstest.moc"
