// test-env: display
// test-timeout: 240
// A file attached through Attach ▸ Add: its chip shows under the bar, inside the panel's window;
// sent, its text reaches the request and the sent turn shows the file.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class AttachmentChipTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup()
    {
        KeychainStore::deleteAll();
        QFile::remove(QDir::home().filePath(fileName));
    }

    void anAttachedFileShowsUnderTheBarAndWithTheTurn()
    {
        KeychainStore::deleteAll();
        // In the folder the picker opens in: the home folder.
        QFile file(QDir::home().filePath(fileName));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Quarterly plan: ship the kestrel importer by March.\n");
        file.close();

        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"The plan ships the importer in March."_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY2(app.clickOn(u"Attach"_s), qPrintable(app.failure()));
        QVERIFY2(app.clickOn(fileName, 15000), describe(app.pid()).constData());
        QVERIFY2(app.clickOn(u"Add"_s), describe(app.pid()).constData());

        // The chip, drawn inside the panel's window under the bar.
        std::optional<Element> chip;
        const bool chipShown = waitFor(
            [&] {
                const QList<Element> found = containing(app.pid(), fileName);
                chip = found.isEmpty() ? std::nullopt : std::optional(found.constFirst());
                const QList<ScreenWindow> own = app.windows();
                return chip && !chip->frame.isEmpty() && !own.isEmpty()
                    && std::any_of(own.cbegin(), own.cend(),
                        [&](const ScreenWindow &w) { return w.frame.contains(chip->frame); });
            },
            10000);
        shot(u"attachment-chip"_s);
        QVERIFY2(chipShown, qPrintable(u"no chip for the file inside the panel:\n"_s + QString::fromUtf8(describe(app.pid()))));

        // Sent: the file's text reaches the request, and the turn shows the file.
        QVERIFY2(waitFor([&] { return app.isActive(); }, 5000), app.tail().constData());
        QVERIFY(type(u"what does it say"_s));
        QVERIFY2(app.waitForText(u"what does it say"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));
        QVERIFY2(waitFor([&] { return app.requestWith("kestrel importer").has_value(); }, 20000), app.tail().constData());
        QTest::qWait(1500);
        shot(u"attachment-with-turn"_s);
        QVERIFY2(!containing(app.pid(), fileName).isEmpty(),
            qPrintable(u"the sent turn shows no file:\n"_s + QString::fromUtf8(describe(app.pid()))));
    }

private:
    const QString fileName = u"kestrel-plan.txt"_s;
};

QTEST_MAIN(AttachmentChipTest)
#include "attachmentchiptest.moc"
