/*
 * Exercises the tray item: the notice given when no tray host is there, the drawn mark, the menu
 * and the signals its entries raise. Tests that need an item build it over an UpdaterManager and a
 * State of callbacks, so lambdas and captured variables stand for the application's present
 * condition. The menu is read and triggered through its QActions, and emitting aboutToShow by hand
 * makes it rebuild as opening it would. A private bus is started once before all tests, and a fake
 * notification service joins it for the test that sends a real notification.
 */
#include "app/StatusItem.h"
#include "app/UpdaterManager.h"
#include "platform/PrivateKeyring.h"
#include "support/FakeHttpServer.h"

#include <QAction>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QPainter>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

namespace StatusItemTesting {

/// A desktop notification service on a private bus: records what it is asked to show.
class FakeNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList summaries;
    QStringList bodies;

public Q_SLOTS:
    // Qt chooses the slot by the argument types of the incoming call, so these must keep to the
    // signature of the notification interface, unused ones included. A changed type would leave
    // the call unanswered.
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
        const QStringList &, const QVariantMap &, int)
    {
        summaries << summary;
        bodies << body;
        // The count serves as the notification's id: the first one gets 1, and 0 is never given
        // out, as the interface demands.
        return uint(summaries.size());
    }
};

/// The mark drawn over an opaque background of `background`.
QImage markOver(const QColor &background)
{
    QImage canvas(22, 22, QImage::Format_ARGB32);
    canvas.fill(background);
    QPainter painter(&canvas);
    painter.drawImage(0, 0, StatusItem::markImage(22, false));
    // Painting ends before the image is handed out, so no active painter still refers to it.
    painter.end();
    return canvas;
}

/// How many pixels differ from the background by more than half the brightness range.
int contrastingPixels(const QImage &image, const QColor &background)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Grey values run from 0 to 255. On white a pixel counts from grey 126 down (255 - 126
            // = 129), on black from 129 up. On a middle grey of 127 nothing could count, since
            // even white differs by just 128, so the measure suits only clearly light or dark
            // backgrounds.
            if (std::abs(qGray(image.pixel(x, y)) - qGray(background.rgb())) > 128)
                ++count;
        }
    }
    return count;
}

} // namespace StatusItemTesting

class StatusItemTest : public QObject {
    Q_OBJECT
    KeyringTesting::PrivateKeyring m_bus;

private Q_SLOTS:
    void initTestCase()
    {
        // Notifications go to a bus of this program's own.
        const QString failure = m_bus.start(KeyringTesting::PrivateKeyring::Mode::busOnly);
        // The bus reports a failed start as a text and success as an empty one. A failure here
        // ends the program's run before any test, so none of them works without the bus.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        m_bus.useForThisProcess();
    }

    void noticeOnlyWithoutATrayHost_data()
    {
        QTest::addColumn<bool>("hostAvailable");
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("shortcut"); // empty: no notice
        QTest::newRow("a tray host shows the item") << true << u"ctrl-space"_s << QString();
        // An empty preset stands for the default hot key, so the notice names Ctrl+Space.
        QTest::newRow("no host, default hot key") << false << QString() << u"Ctrl+Space"_s;
        QTest::newRow("no host, Alt preset") << false << u"opt-space"_s << u"Alt+Space"_s;
        QTest::newRow("no host, Ctrl+Alt preset") << false << u"ctrl-opt-space"_s << u"Ctrl+Alt+Space"_s;
    }

    void noticeOnlyWithoutATrayHost()
    {
        QFETCH(bool, hostAvailable);
        QFETCH(QString, preset);
        QFETCH(QString, shortcut);
        UpdaterManager updater(QUrl(), u"1.0"_s);
        // Declared before the item, because the notify callback holds a reference to this list and
        // must not outlive it.
        QList<StatusMenu::Notice> shown;
        StatusItem::State state;
        state.hotkeyPreset = [preset] { return preset; };
        state.trayHostAvailable = [hostAvailable] { return hostAvailable; };
        state.notify = [&shown](const StatusMenu::Notice &notice) { shown << notice; };
        {
            // The item lives only inside this block, so the checks below also cover anything shown
            // while it is destroyed.
            StatusItem item(updater, state);
            Q_EMIT item.menu().aboutToShow();
            item.setUpdateBadgeVisible(true);
        }
        if (shortcut.isEmpty()) {
            QVERIFY(shown.isEmpty());
            return;
        }
        // Once, however often the menu is rebuilt or the icon redrawn.
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown.first().title, u"Quorvel is running"_s);
        // Only the opening sentence is fixed, for example "Press Alt+Space to open the panel." for
        // "opt-space"; more text may follow it.
        QVERIFY2(shown.first().body.startsWith(u"Press "_s + shortcut + u" to open the panel."_s),
            qPrintable(shown.first().body));
    }

    void notificationReachesTheDesktopService()
    {
        StatusItemTesting::FakeNotifications service;
        // The service gets a named connection of its own, apart from the process's default session
        // connection, as a separate program would have.
        QDBusConnection bus = QDBusConnection::connectToBus(m_bus.address(), u"fake-notifications"_s);
        // The object is registered before the name, so whoever finds the name on the bus also
        // finds the object behind it.
        QVERIFY(bus.registerObject(u"/org/freedesktop/Notifications"_s, &service, QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(u"org.freedesktop.Notifications"_s));
        // Runs on an early return from a failed check too, and before `bus` and `service` are
        // destroyed, so the name doesn't stay taken for later tests.
        const auto unregister = qScopeGuard([&bus] {
            bus.unregisterService(u"org.freedesktop.Notifications"_s);
            QDBusConnection::disconnectFromBus(u"fake-notifications"_s);
        });
        UpdaterManager updater(QUrl(), u"1.0"_s);
        StatusItem::State state;
        // No notify callback is set, which makes the item send its notice over D-Bus. The preset
        // callback is missing as well, and the text then names the default Ctrl+Space.
        state.trayHostAvailable = [] { return false; };
        StatusItem item(updater, state);
        // The fake service lives in this same thread, so its slot can run only while the event
        // loop turns; a plain comparison would come too early.
        QTRY_COMPARE(service.summaries.size(), 1);
        QCOMPARE(service.summaries.first(), u"Quorvel is running"_s);
        QVERIFY(service.bodies.first().contains(u"Ctrl+Space"_s));
    }

    void markReadsOnLightAndDarkTrays()
    {
        using namespace StatusItemTesting;
        // A light mark alone vanishes on a light panel, a dark one on a dark panel.
        QVERIFY(contrastingPixels(markOver(Qt::white), Qt::white) >= 20);
        QVERIFY(contrastingPixels(markOver(Qt::black), Qt::black) >= 20);
        // The sample points below belong to a side of 64 pixels: the centre, the ring's top edge,
        // the lower right and the lower left. They have to move along when the size or the drawing
        // changes.
        const QImage mark = StatusItem::markImage(64, false);
        QCOMPARE(qAlpha(mark.pixel(32, 32)), 0); // the ring's hole
        QCOMPARE(qAlpha(mark.pixel(32, 7)), 255); // the ring
        QCOMPARE(qAlpha(mark.pixel(55, 55)), 255); // the tail that makes it the app's mark
        QCOMPARE(qAlpha(mark.pixel(8, 56)), 0); // no tail on the other side
        // The update dot changes the mark only at the corner.
        const QImage badged = StatusItem::markImage(64, true);
        // The dot sits at the upper right, while the bottom centre must keep its exact pixel.
        QVERIFY(badged.pixel(52, 12) != mark.pixel(52, 12));
        QCOMPARE(badged.pixel(32, 56), mark.pixel(32, 56));
    }

    void menuFollowsTheMoment()
    {
        UpdaterManager updater(QUrl(), u"1.0"_s);
        bool conversation = false;
        bool signedIn = false;
        // The callbacks are given by position: first whether there is a conversation to resume,
        // then whether someone is signed in. They capture by reference, so later changes to the
        // variables reach the item when it asks again.
        StatusItem item(updater, { [&] { return conversation; }, [&] { return signedIn; } });
        // The menu is already filled after construction, before it was ever about to show.
        QCOMPARE(titles(item),
            (QStringList { u"New Conversation"_s, u"Projects…"_s, u"Add Current Page to Zuz Links"_s,
                u"Copy Text from Screen"_s, u"-"_s, u"Settings…"_s, u"-"_s, u"Quit Quorvel"_s }));
        conversation = signedIn = true;
        updater.setStatus(UpdateStatus::available(u"1.4"_s));
        // The flags are plain variables that notify nobody, so the menu learns of their change
        // only when it is about to show.
        Q_EMIT item.menu().aboutToShow();
        const QStringList now = titles(item);
        QCOMPARE(now.first(), u"Update to 1.4…"_s);
        QVERIFY(now.contains(u"Resume Last Conversation"_s));
        QVERIFY(now.contains(u"Sign Out"_s));
    }

    void actionsAreReported()
    {
        UpdaterManager updater(QUrl(), u"1.0"_s);
        StatusItem item(updater, { [] { return true; }, [] { return true; } });
        QSignalSpy toggle(&item, &StatusItem::togglePanelRequested);
        QSignalSpy settings(&item, &StatusItem::openSettingsRequested);
        QSignalSpy signOut(&item, &StatusItem::signOutRequested);
        QSignalSpy zuz(&item, &StatusItem::addCurrentPageToZuzLinksRequested);

        trigger(item, u"Resume Last Conversation"_s);
        trigger(item, u"Settings…"_s);
        trigger(item, u"Sign Out"_s);
        trigger(item, u"Add Current Page to Zuz Links"_s);
        // The click is reported later through the event loop, so right after the triggers nothing
        // has arrived yet.
        QCOMPARE(toggle.size(), 0); // deferred until the menu has closed
        QTRY_COMPARE(toggle.size(), 1);
        // The signal's argument tells whether to resume: true from the menu's resume entry, false
        // from a click on the icon.
        QCOMPARE(toggle.at(0).at(0).toBool(), true);
        QCOMPARE(settings.size(), 1);
        QCOMPARE(signOut.size(), 1);
        QCOMPARE(zuz.size(), 1);

        // A left click toggles the panel fresh; the context click does not.
        Q_EMIT item.trayIcon().activated(QSystemTrayIcon::Trigger);
        Q_EMIT item.trayIcon().activated(QSystemTrayIcon::Context);
        // Two activations add just one report. It is there without waiting, as no menu has to
        // close after a click on the icon.
        QCOMPARE(toggle.size(), 2);
        QCOMPARE(toggle.at(1).at(0).toBool(), false);
    }

    void updateEntryChecksAndBadgeFollowsStatus()
    {
        FakeHttpServer server;
        QVERIFY(server.start());
        server.on("GET", u"/feed.json"_s).reply(FakeHttpResponse::json(R"({"version":"1.4"})"_ba));
        UpdaterManager updater(server.url(u"/feed.json"_s), u"1.0"_s);
        StatusItem item(updater, {});
        QVERIFY(!item.updateBadgeVisible());
        updater.setStatus(UpdateStatus::available(u"1.4"_s));
        QVERIFY(item.updateBadgeVisible());
        updater.setStatus(UpdateStatus::readyToInstall(u"1.4"_s));
        QVERIFY(item.updateBadgeVisible());

        // The entry's title comes from the status at the last rebuild, so the menu must be rebuilt
        // before the new title can be found.
        Q_EMIT item.menu().aboutToShow();
        trigger(item, u"Install Update 1.4 & Relaunch"_s);
        QVERIFY(server.waitForRequests(1)); // the entry asks the updater to check
        // Set by hand with no event loop in between, so the badge is checked apart from whatever
        // the feed's answer does to the status.
        updater.setStatus(UpdateStatus::checking());
        QVERIFY(!item.updateBadgeVisible());
    }

private:
    // Separators have no text of their own, so they are written as "-" to make their positions
    // part of the comparison.
    static QStringList titles(StatusItem &item)
    {
        QStringList result;
        for (QAction *action : item.menu().actions())
            result << (action->isSeparator() ? u"-"_s : action->text());
        return result;
    }
    // Triggers the first entry with exactly this text. QFAIL leaves only this helper: the test is
    // marked as failed, but the calling function goes on with its next line.
    static void trigger(StatusItem &item, const QString &title)
    {
        for (QAction *action : item.menu().actions()) {
            if (action->text() == title) {
                action->trigger();
                return;
            }
        }
        QFAIL(qPrintable(u"no entry "_s + title));
    }
};

QTEST_MAIN(StatusItemTest)
#include "statusitemtest.moc"
