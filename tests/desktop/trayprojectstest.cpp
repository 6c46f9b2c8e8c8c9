// test-env: display
// test-timeout: 360
// The tray's entries as a tray host uses them: the program's status item registers with a tray
// stand-in on the session bus (a StatusNotifierWatcher of the test's own), the host opens its menu
// over the menu protocol and clicks an entry. "Projects…" opens the panel on the projects view,
// which stays once the new conversation of the opening has come; "Add Current Page to Zuz Links"
// opens the add-Zuz-Link sheet over a browser's page. Quitting, from the tray or by SIGTERM, keeps
// the conversation on screen in the history.
#include "desktop/DesktopRoad.h"

#include "composer/capture/ZuzLinkCapture.h"
#include "composer/stores/ZuzLinkStore.h"
#include "account/AtRestEnvelope.h"
#include "account/AtRestKey.h"
#include "account/SealedValues.h"
#include "integrations/ConnectionRecords.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QScopeGuard>

#include <csignal>
#include <unistd.h>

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

/// The tray stand-in on the session bus for one test, and the program's menu as a host reads it.
class Tray {
public:
    /// Registers the watcher; empty, or why it could not.
    QString registerOnBus()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected())
            return u"no session bus"_s;
        if (!bus.registerService(watcher))
            return u"another tray host owns the session bus's StatusNotifierWatcher"_s;
        m_registered = true;
        if (!bus.registerObject(u"/StatusNotifierWatcher"_s, &host,
                QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals
                    | QDBusConnection::ExportAllProperties))
            return u"the watcher object could not be registered"_s;
        return {};
    }
    ~Tray()
    {
        if (!m_registered)
            return;
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(u"/StatusNotifierWatcher"_s);
        bus.unregisterService(watcher);
    }

    /// The host opens the menu (the program builds it afresh then): the id of the entry labelled
    /// `label`, or -1 when the menu, read within `timeoutMs`, has none.
    int entry(const QString &label, int timeoutMs = 10000)
    {
        menuCall(host.itemOwner, u"AboutToShow"_s, { 0 });
        int id = -1;
        waitFor(
            [&] {
                const QDBusMessage layout = menuCall(host.itemOwner, u"GetLayout"_s, { 0, -1, QStringList() });
                if (layout.type() != QDBusMessage::ReplyMessage || layout.arguments().size() < 2)
                    return false;
                id = findEntry(layout.arguments().at(1).value<QDBusArgument>(), label);
                return id >= 0;
            },
            timeoutMs);
        return id;
    }
    /// Whether the menu as the host reads it now lists `label` (the layout settled first).
    bool lists(const QString &label)
    {
        // A rebuilt menu reaches the bus as a new layout: the entry every menu has shows it is read.
        if (entry(u"New Conversation"_s) < 0)
            return false;
        QTest::qWait(300);
        return entry(label, 1000) >= 0;
    }
    /// The host clicks an entry; empty, or the error.
    QString click(int id)
    {
        const QDBusMessage clicked = menuCall(
            host.itemOwner, u"Event"_s, { id, u"clicked"_s, QVariant::fromValue(QDBusVariant(QVariant(0))), 0u });
        return clicked.type() == QDBusMessage::ReplyMessage ? QString() : clicked.errorMessage();
    }

    TrayHost host;

private:
    const QString watcher = u"org.kde.StatusNotifierWatcher"_s;
    bool m_registered = false;
};

/// Whether the panel's window is on screen.
bool panelShows(const App &app)
{
    const QList<ScreenWindow> own = app.windows();
    return std::any_of(
        own.cbegin(), own.cend(), [](const ScreenWindow &w) { return w.isOnScreen && w.title == u"Quorvel"_s; });
}

/// The program's add-Zuz-Link sheets on screen (titled "Add Zuz Link — Quorvel").
QList<quint32> zuzLinkSheetWindows(const App &app)
{
    QList<quint32> sheets;
    for (const ScreenWindow &w : app.windows()) {
        if (w.isOnScreen && w.title.startsWith(u"Add Zuz Link"_s))
            sheets.append(w.windowID);
    }
    return sheets;
}
qsizetype zuzLinkSheets(const App &app)
{
    return zuzLinkSheetWindows(app).size();
}

/// The Zuz Links the program keeps, read from its settings file as it reads them.
const QLoggingCategory lcTrayRoad("tamsorvell.pravel.TrayRoad");

// The links as the program keeps them: sealed in its connection records, under the at-rest key it
// keeps in the keyring (read with a keyring of this process's own, as a new process would).
QList<UserZuzLink> storedZuzLinks(const App &app)
{
    const std::unique_ptr<Settings> file = app.settings();
    auto keyring = std::make_shared<AtRestKeyring>();
    ConnectionRecords::Services services;
    services.file = std::make_shared<SealedValues>(app.dataFile(ConnectionRecords::fileName()),
        [keyring](QByteArrayView text) { return AtRestEnvelope::sealUtf8(text, *keyring); },
        [keyring](QByteArrayView text) { return AtRestEnvelope::openUtf8(text, *keyring); },
        SealedFile::LogLines { &lcTrayRoad, "the program's records", "the program's records" });
    services.settings = file.get();
    new ConnectionRecords(std::move(services), file.get());
    return ZuzLinkStore(*file).zuzLinks();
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
        Tray tray;
        if (const QString why = tray.registerOnBus(); !why.isEmpty())
            QSKIP(qPrintable(why));

        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return !tray.host.itemOwner.isEmpty(); }, 15000), app.tail().constData());

        // The host opens the menu, then clicks "Projects…".
        const int entry = tray.entry(u"Projects\u2026"_s);
        QVERIFY(entry >= 0);
        const QString error = tray.click(entry);
        QVERIFY2(error.isEmpty(), qPrintable(error));

        // The panel with its projects view, still there a moment later.
        QVERIFY2(waitFor([&] { return app.isActive(); }, 10000), app.tail().constData());
        QVERIFY2(waitFor([&] { return app.element(u"New project"_s).has_value(); }, 10000), describe(app.pid()).constData());
        QTest::qWait(1500);
        shot(u"tray-projects"_s);
        QVERIFY2(app.element(u"New project"_s).has_value(), describe(app.pid()).constData());
    }

    // "Resume Last Conversation" is listed whenever there is a conversation to bring back, as the
    // resume hot key brings one back: the one the panel holds, or else the newest stored one (after
    // Escape ended it, after a restart). Its click brings that conversation back.
    void resumeIsListedWhileAConversationCanBeResumed()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        Tray tray;
        if (const QString why = tray.registerOnBus(); !why.isEmpty())
            QSKIP(qPrintable(why));
        const QString resume = u"Resume Last Conversation"_s;

        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"Plums are stone fruit."_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return !tray.host.itemOwner.isEmpty(); }, 15000), app.tail().constData());
        QVERIFY2(!tray.lists(resume), "a first start, with nothing stored, offers a conversation to resume");

        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"tell me about plums"_s));
        QVERIFY2(app.waitForText(u"tell me about plums"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Plums are stone fruit."_s), app.tail().constData());
        QVERIFY2(tray.lists(resume), "the conversation on screen is not offered");

        // Escape ends it (it is stored), a second one puts the empty panel away.
        QVERIFY(key(u"Escape"_s));
        QVERIFY2(waitFor([&] { return containing(app.pid(), u"Plums are stone fruit."_s).isEmpty(); }, 5000),
            describe(app.pid()).constData());
        QVERIFY(key(u"Escape"_s));
        QVERIFY2(waitFor([&] { return !panelShows(app); }, 5000), app.tail().constData());
        for (const bool restart : { false, true }) {
            if (restart) {
                app.stop();
                QVERIFY(!QTest::currentTestFailed());
                tray.host.itemOwner.clear();
                QVERIFY2(app.start(), qPrintable(app.failure()));
                QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
                QVERIFY2(waitFor([&] { return !tray.host.itemOwner.isEmpty(); }, 15000), app.tail().constData());
            }
            const int entry = tray.entry(resume);
            QVERIFY2(entry >= 0,
                restart ? "the stored conversation is not offered after a restart"
                        : "the conversation ended with Escape is not offered");
            const QString error = tray.click(entry);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            QVERIFY2(waitFor([&] { return panelShows(app); }, 10000), app.tail().constData());
            QVERIFY2(app.waitForText(u"Plums are stone fruit."_s, 10000), describe(app.pid()).constData());
            shot(restart ? u"tray-resumed-after-restart"_s : u"tray-resumed"_s);
            QVERIFY(key(u"ctrl+space"_s));
            QVERIFY2(waitFor([&] { return !panelShows(app); }, 5000), app.tail().constData());
        }
    }

    // Quitting with a conversation on screen, by the tray's "Quit Quorvel" or by SIGTERM (as the
    // desktop's logout does): the program ends at once, cleanly, with no complaint in its log on the
    // way out, and the conversation is stored as closing it stores it: after a restart the history
    // lists it and opens it.
    void quittingKeepsTheOpenConversation_data()
    {
        QTest::addColumn<bool>("fromTray");
        QTest::newRow("tray's Quit") << true;
        QTest::newRow("SIGTERM") << false;
    }
    void quittingKeepsTheOpenConversation()
    {
        QFETCH(bool, fromTray);
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        Tray tray;
        if (const QString why = tray.registerOnBus(); !why.isEmpty())
            QSKIP(qPrintable(why));
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"Plums are stone fruit."_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return !tray.host.itemOwner.isEmpty(); }, 15000), app.tail().constData());
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"tell me about plums"_s));
        QVERIFY2(app.waitForText(u"tell me about plums"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Plums are stone fruit."_s), app.tail().constData());
        // The turn has ended (its time shows): the answer is part of the conversation.
        QVERIFY2(app.waitForText(u"answered in"_s, 10000), describe(app.pid()).constData());

        if (fromTray) {
            const int quit = tray.entry(u"Quit Quorvel"_s);
            QVERIFY(quit >= 0);
            QVERIFY(tray.click(quit).isEmpty());
            QVERIFY2(waitFor([&] { return !app.isRunning(); }, 30000), app.tail().constData());
        }
        // Sends SIGTERM to a program still running; fails the test on a crash, another exit status
        // than 0 or a sanitizer report.
        app.stop();
        QVERIFY(!QTest::currentTestFailed());
        const QByteArray log = app.log();
        QVERIFY2(
            !log.contains("QObject::connect") && !log.contains("QObject::disconnect"), log.right(4000).constData());

        tray.host.itemOwner.clear();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(key(u"ctrl+h"_s));
        QVERIFY2(app.waitForText(u"tell me about plums"_s, 10000),
            qPrintable(u"the history does not list the conversation open at the quit\n"_s
                + QString::fromUtf8(describe(app.pid()))));
        shot(fromTray ? u"history-after-tray-quit"_s : u"history-after-sigterm"_s);
        // Return in the history's filter opens the newest match: the conversation, resumed.
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Plums are stone fruit."_s, 10000), describe(app.pid()).constData());
    }

    // "Add Current Page to Zuz Links" over Chromium showing a local page: the sheet opens on it (asked
    // twice, one sheet shows), a name is typed and "Save Zuz Link" clicked; the sheet closes and
    // stays closed, and the link is kept once. Asked again for the same page, the sheet refuses the name now taken and stays until
    // Escape. The program ends cleanly (a crash or a sanitizer report fails the road).
    void addCurrentPageSavesTheLinkOnce()
    {
        const QString chromium = QStandardPaths::findExecutable(u"chromium"_s);
        if (chromium.isEmpty())
            QSKIP("needs chromium (scripts/install-deps)");
        KeychainStore::deleteAll();
        Tray tray;
        if (const QString why = tray.registerOnBus(); !why.isEmpty())
            QSKIP(qPrintable(why));
        FakeHttpServer site;
        QVERIFY(site.start());
        site.on("GET", u"/plan"_s)
            .reply(FakeHttpResponse::bytes("<html><head><title>Launch plan</title></head><body>Heron</body></html>",
                "text/html; charset=utf-8"));
        const QString address = site.url(u"/plan"_s).toString();

        QTemporaryDir profile;
        QVERIFY(profile.isValid());
        QProcess browser;
        browser.setProgram(chromium);
        // Chromium joins the accessibility bus only when the desktop asks for assistive technology.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"ACCESSIBILITY_ENABLED"_s, u"1"_s);
        environment.insert(u"GNOME_ACCESSIBILITY"_s, u"1"_s);
        browser.setProcessEnvironment(environment);
        browser.setArguments({ u"--force-renderer-accessibility"_s, u"--no-sandbox"_s, u"--disable-gpu"_s,
            u"--no-first-run"_s, u"--disable-background-networking"_s, u"--disable-component-update"_s,
            u"--disable-sync"_s, u"--test-type"_s, u"--window-position=0,0"_s, u"--window-size=900,700"_s,
            u"--user-data-dir="_s + profile.path(), address });
        // Its own process group, so the stop below ends its helper processes too.
        browser.setChildProcessModifier([] { ::setsid(); });
        browser.start();
        QVERIFY(browser.waitForStarted());
        const pid_t group = static_cast<pid_t>(browser.processId());
        const auto stopBrowser = qScopeGuard([&] {
            ::kill(-group, SIGTERM);
            if (!browser.waitForFinished(5000))
                browser.kill();
            browser.waitForFinished(5000);
            ::kill(-group, SIGKILL);
        });
        const ZuzLinkCapture::Desktop desktop = ZuzLinkCapture::systemDesktop();
        QVERIFY2(waitFor(
                     [&] {
                         const std::optional<CapturedPage> page = desktop.pageOf(u"chromium"_s);
                         return page && page->url.toString() == address;
                     },
                     45000),
            "chromium's page did not reach the accessibility bus");

        App app;
        app.prepare();
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(waitFor([&] { return !tray.host.itemOwner.isEmpty(); }, 15000), app.tail().constData());
        const QString add = u"Add Current Page to Zuz Links"_s;
        const QString taken = u"You already have a /heronlaunchplan Zuz Link."_s;

        // The host clicks the entry; the sheet opens on the page with the name field's keyboard. A
        // loaded machine can keep the browser's answer past the read's budget: then the user is told
        // so, and asks again.
        const auto openSheet = [&] {
            const auto lateAnswers = [&] { return app.log().count("the browser did not answer in time"); };
            for (int attempt = 0; attempt < 8; ++attempt) {
                const qsizetype late = lateAnswers();
                const int entry = tray.entry(add);
                if (entry < 0 || !tray.click(entry).isEmpty())
                    return false;
                const auto shown = [&] { return zuzLinkSheets(app) == 1 && app.isActive(); };
                if (!waitFor([&] { return shown() || lateAnswers() > late; }, 20000))
                    return false;
                if (shown())
                    return true;
            }
            return false;
        };
        QVERIFY2(openSheet(), app.tail().constData());
        // Asked again while it is open, a new sheet replaces it: one on screen.
        const quint32 first = zuzLinkSheetWindows(app).value(0);
        QVERIFY2(openSheet(), app.tail().constData());
        QVERIFY2(waitFor([&] { return zuzLinkSheetWindows(app) != QList<quint32> { first }; }, 20000),
            app.tail().constData());
        QVERIFY2(waitFor([&] { return zuzLinkSheets(app) == 1 && app.isActive(); }, 10000), app.tail().constData());
        QVERIFY2(app.waitForText(u"Invoke by typing /launchplan in Quorvel."_s, 10000), describe(app.pid()).constData());
        QVERIFY(key(u"ctrl+a"_s));
        QVERIFY(type(u"Heron launch plan"_s));
        QVERIFY2(app.waitForText(u"Invoke by typing /heronlaunchplan in Quorvel."_s, 5000),
            describe(app.pid()).constData());
        shot(u"zuz-link-sheet"_s);
        QVERIFY2(app.clickOn(u"Save Zuz Link"_s), qPrintable(app.failure()));

        // Closed once: gone, and still gone a moment later, with the link kept once.
        QVERIFY2(waitFor([&] { return zuzLinkSheets(app) == 0; }, 10000), describe(app.pid()).constData());
        QVERIFY2(waitFor([&] { return storedZuzLinks(app).size() == 1; }, 10000), app.tail().constData());
        QTest::qWait(2000);
        QVERIFY2(app.isRunning(), app.tail().constData());
        QCOMPARE(zuzLinkSheets(app), 0);
        QVERIFY(containing(app.pid(), taken).isEmpty());

        // The same page again: the name is taken, so Return is refused and the sheet stays.
        QVERIFY2(openSheet(), app.tail().constData());
        QVERIFY2(app.waitForText(u"Invoke by typing /launchplan in Quorvel."_s, 10000), describe(app.pid()).constData());
        QVERIFY(key(u"ctrl+a"_s));
        QVERIFY(type(u"Heron launch plan"_s));
        QVERIFY2(app.waitForText(u"Invoke by typing /heronlaunchplan in Quorvel."_s, 5000),
            describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(taken, 5000), describe(app.pid()).constData());
        QCOMPARE(zuzLinkSheets(app), 1);
        QVERIFY(key(u"Escape"_s));
        QVERIFY2(waitFor([&] { return zuzLinkSheets(app) == 0; }, 10000), describe(app.pid()).constData());

        app.stop();
        QVERIFY(!QTest::currentTestFailed());
        const QList<UserZuzLink> links = storedZuzLinks(app);
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.first().name, u"Heron launch plan"_s);
        QCOMPARE(links.first().urlString, address);
    }
};

QTEST_MAIN(TrayProjectsTest)
#include "trayprojectstest.moc"
