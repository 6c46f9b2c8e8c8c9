// test-env: display
// test-timeout: 240
// "/note" with a sentence: the review card shows the model's draft, its buttons are on screen, and
// Save to Vault writes the note into the vault folder.
#include "desktop/DesktopRoad.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QScreen>

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class NoteSaveTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void aDraftedNoteIsSavedIntoTheVault()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare([&](Settings &s) { s.setStoredValue(SettingsKeys::obsidianVaultPath, app.vault); });
        const QJsonObject draft { { u"title"_s, u"Heron kickoff"_s },
            { u"body"_s, u"The kickoff is on Monday at ten; the budget is 40k."_s },
            { u"tags"_s, QJsonArray { u"heron"_s } }, { u"links"_s, QJsonArray() } };
        app.provider.on("POST", u"/v1/messages"_s)
            .reply(answering(QString::fromUtf8(QJsonDocument(draft).toJson(QJsonDocument::Compact))));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"/note the heron kickoff is monday at ten"_s));
        QVERIFY(key(u"Return"_s));

        // The draft fills the card's fields.
        QVERIFY2(app.waitForText(u"Heron kickoff"_s), app.tail().constData());
        QVERIFY2(app.waitForText(u"budget is 40k"_s), app.tail().constData());
        QTest::qWait(1500);
        shot(u"note-card"_s);
        // Every button of the card lies inside the screen and inside the panel's window.
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        std::optional<Element> save;
        QVERIFY(waitFor(
            [&] {
                save = app.element(u"Save to Vault"_s);
                return save.has_value();
            },
            10000));
        QRect panel;
        for (const ScreenWindow &window : app.windows()) {
            if (window.frame.toRect().contains(save->frame.center().toPoint()))
                panel = window.frame.toRect();
        }
        QVERIFY2(!panel.isEmpty(), "the Save button lies outside every window of the app");
        for (const QString &name : { u"Regenerate"_s, u"Save to Vault"_s }) {
            const std::optional<Element> button = app.element(name);
            QVERIFY2(button, qPrintable(name));
            QVERIFY2(screen.contains(button->frame.toRect()) && panel.contains(button->frame.toRect()),
                qPrintable(name + u" is cut off"_s));
        }
        QVERIFY(click(save->frame.center()));

        QString written;
        QVERIFY2(waitFor(
                     [&] {
                         QDirIterator notes(app.vault, { u"*.md"_s }, QDir::Files, QDirIterator::Subdirectories);
                         if (!notes.hasNext())
                             return false;
                         written = notes.next();
                         return true;
                     },
                     20000),
            app.tail().constData());
        QFile note(written);
        QVERIFY(note.open(QIODevice::ReadOnly));
        const QByteArray content = note.readAll();
        QVERIFY2(content.contains("budget is 40k"), content.constData());
    }
};

QTEST_MAIN(NoteSaveTest)
#include "notesavetest.moc"
