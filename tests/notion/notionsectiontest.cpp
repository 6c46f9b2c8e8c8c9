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
};

QTEST_MAIN(NotionSectionTest)
#include "notionsectiontest.moc"
