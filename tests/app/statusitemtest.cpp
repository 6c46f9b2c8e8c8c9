#include "app/StatusItem.h"
#include "app/UpdaterManager.h"
#include "support/FakeHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class StatusItemTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menuFollowsTheMoment()
    {
        UpdaterManager updater(QUrl(), u"1.0"_s);
        bool conversation = false;
        bool signedIn = false;
        StatusItem item(updater, { [&] { return conversation; }, [&] { return signedIn; } });
        QCOMPARE(titles(item),
            (QStringList { u"New Conversation"_s, u"Projects…"_s, u"Add Current Page to Zuz Links"_s,
                u"Copy Text from Screen"_s, u"-"_s, u"Settings…"_s, u"-"_s, u"Quit Quorvel"_s }));
        conversation = signedIn = true;
        updater.setStatus(UpdateStatus::available(u"1.4"_s));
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
        QCOMPARE(toggle.size(), 0); // deferred until the menu has closed
        QTRY_COMPARE(toggle.size(), 1);
        QCOMPARE(toggle.at(0).at(0).toBool(), true);
        QCOMPARE(settings.size(), 1);
        QCOMPARE(signOut.size(), 1);
        QCOMPARE(zuz.size(), 1);

        // A left click toggles the panel fresh; the context click does not.
        Q_EMIT item.trayIcon().activated(QSystemTrayIcon::Trigger);
        Q_EMIT item.trayIcon().activated(QSystemTrayIcon::Context);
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

        Q_EMIT item.menu().aboutToShow();
        trigger(item, u"Install Update 1.4 & Relaunch"_s);
        QVERIFY(server.waitForRequests(1)); // the entry asks the updater to check
        updater.setStatus(UpdateStatus::checking());
        QVERIFY(!item.updateBadgeVisible());
    }

private:
    static QStringList titles(StatusItem &item)
    {
        QStringList result;
        for (QAction *action : item.menu().actions())
            result << (action->isSeparator() ? u"-"_s : action->text());
        return result;
    }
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
