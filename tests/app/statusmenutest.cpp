/*
 * Checks the tray menu as plain data: from an update status and two flags StatusMenu::entries
 * builds the ordered list of entries, which is compared title by title, so neither a menu nor a
 * tray is needed.
 */
#include "app/StatusMenu.h"

#include <QTest>

using namespace Qt::StringLiterals;

class StatusMenuTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entries_data()
    {
        QTest::addColumn<UpdateStatus>("update");
        QTest::addColumn<bool>("conversation");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QStringList>("titles"); // "-" is a separator
        QTest::newRow("nothing waiting, signed out")
            << UpdateStatus::idle() << false << false
            << QStringList { u"New Conversation"_s, u"Projects…"_s, u"Add Current Page to Zuz Links"_s,
                   u"Copy Text from Screen"_s, u"-"_s, u"Settings…"_s, u"-"_s, u"Quit Quorvel"_s };
        // Every optional entry appears at once. The update entry comes first with a separator of
        // its own, resuming follows directly after the new conversation, and signing out shares
        // the last group with quitting.
        QTest::newRow("ready update, conversation, signed in")
            << UpdateStatus::readyToInstall(u"1.4 (212)"_s) << true << true
            << QStringList { u"Install Update 1.4 (212) & Relaunch"_s, u"-"_s, u"New Conversation"_s,
                   u"Resume Last Conversation"_s, u"Projects…"_s, u"Add Current Page to Zuz Links"_s,
                   u"Copy Text from Screen"_s, u"-"_s, u"Settings…"_s, u"-"_s, u"Sign Out"_s, u"Quit Quorvel"_s };
        // A running check offers nothing to install, so its entry and the separator after it are
        // both absent.
        QTest::newRow("checking shows no update entry")
            << UpdateStatus::checking() << false << true
            << QStringList { u"New Conversation"_s, u"Projects…"_s, u"Add Current Page to Zuz Links"_s,
                   u"Copy Text from Screen"_s, u"-"_s, u"Settings…"_s, u"-"_s, u"Sign Out"_s, u"Quit Quorvel"_s };
    }
    void entries()
    {
        QFETCH(UpdateStatus, update);
        QFETCH(bool, conversation);
        QFETCH(bool, signedIn);
        QFETCH(QStringList, titles);
        QStringList actual;
        // Separators are recognised by their action, not their title, and written as "-" so that
        // their places are compared too.
        for (const StatusMenu::Entry &entry : StatusMenu::entries(update, conversation, signedIn))
            actual << (entry.action == StatusMenu::Action::separator ? u"-"_s : entry.title);
        QCOMPARE(actual, titles);
    }
};

QTEST_MAIN(StatusMenuTest)
#include "statusmenutest.moc"
