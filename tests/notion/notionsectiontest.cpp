// The Notion section offscreen on a real settings file: while connected and no vault is, it carries
// the "Save notes to" row with the destination's sentence, which follows a chosen Notion page.
#include "integrations/ServiceConnection.h"
#include "integrations/notion/NotionConnection.h"
#include "integrations/notion/NotionWorkspace.h"

#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class NotionSectionTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }

    void theSaveNotesRowShowsWhileConnectedWithoutAVault()
    {
        bool connected = false;
        ServiceConnection::Service service;
        service.texts = NotionConnection::texts();
        service.connectedName = [&connected]() -> std::optional<QString> {
            return connected ? std::optional(u"Quorvel"_s) : std::nullopt;
        };
        ServiceConnection connection(service);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"SettingsNotionSection.qml"_s));
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            { { u"connection"_s, QVariant::fromValue<QObject *>(&connection) },
                { u"notionPages"_s, QVariantList { QVariantMap { { u"id"_s, u"p1"_s }, { u"title"_s, u"Inbox"_s } } } } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        QObject *row = view->findChild<QObject *>(u"saveNotesRow"_s);
        QVERIFY(row);
        QVERIFY(!row->property("visible").toBool());

        connected = true;
        NotionWorkspace::shared().update(u"Quorvel"_s, u"Acme"_s);
        connection.refresh();
        QVERIFY(row->property("visible").toBool());
        QObject *detail = view->findChild<QObject *>(u"saveNotesDetail"_s);
        QCOMPARE(detail->property("text").toString(), u"Nowhere yet \u2014 pick a Notion page, or connect an Obsidian vault."_s);

        Settings::shared().setValue(SettingsKeys::obsidianNoteDestination, u"notion:p1|Inbox"_s);
        QTRY_COMPARE(detail->property("text").toString(),
            u"Created as a new Notion page under Inbox, titled from the note itself."_s);

        // Disconnecting puts a Notion destination back to "auto".
        connected = false;
        NotionWorkspace::shared().disconnect();
        connection.refresh();
        QVERIFY(!row->property("visible").toBool());
        QCOMPARE(Settings::shared().value(SettingsKeys::obsidianNoteDestination), u"auto"_s);
    }

    // The "New Page in Notion" menu starts with its first page at the top, also when the pages
    // come after the menu was made (its "no shared pages" row, hidden then, took the first row).
    void theNewPageMenuStartsWithItsFirstPage()
    {
        ServiceConnection::Service service;
        service.texts = NotionConnection::texts();
        service.connectedName = []() -> std::optional<QString> { return u"Quorvel"_s; };
        ServiceConnection connection(service);
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"SettingsNotionSection.qml"_s));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({ { u"connection"_s, QVariant::fromValue<QObject *>(&connection) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(480, 400);
        qobject_cast<QQuickItem *>(view.get())->setParentItem(window.contentItem());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setProperty("notionPages",
            QVariantList { QVariantMap { { u"id"_s, u"p1"_s }, { u"title"_s, u"Inbox"_s } },
                QVariantMap { { u"id"_s, u"p2"_s }, { u"title"_s, u"Reading list"_s } } });

        QObject *menu = view->findChild<QObject *>(u"notionPagesMenu"_s);
        QVERIFY(menu);
        // The menu's rows in order, as it draws them: the first one is the first page.
        QQuickItem *first = nullptr;
        QVERIFY(QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, first), Q_ARG(int, 0)));
        QVERIFY(first);
        QCOMPARE(first->property("text").toString(), u"Inbox"_s);
    }
};

QTEST_MAIN(NotionSectionTest)
#include "notionsectiontest.moc"
