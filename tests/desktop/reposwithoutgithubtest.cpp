// test-env: display
// test-timeout: 240
// "/repos" with GitHub not connected: the browser says so and offers the way to Settings instead of
// loading for ever; Escape closes it and the next answer shows.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class ReposWithoutGitHubTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void notConnectedThenEscape()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply(answering(u"Here is the answer."_s));
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        // The first Return arms the command (its chip and search field), the second opens the browser.
        QVERIFY(type(u"/repos"_s));
        QVERIFY(key(u"Return"_s));
        QTest::qWait(300);
        QVERIFY(key(u"Return"_s));

        QVERIFY2(app.waitForText(u"GitHub isn't connected yet"_s), app.tail().constData());
        shot(u"repos-not-connected"_s);
        QVERIFY(app.element(u"Open Settings"_s).has_value());
        QVERIFY(containing(app.pid(), u"Reading your repositories"_s).isEmpty());
        QVERIFY2(!app.log().contains("TypeError"), app.tail().constData());

        QVERIFY(key(u"Escape"_s));
        QVERIFY2(waitFor([&] { return containing(app.pid(), u"GitHub isn't connected yet"_s).isEmpty(); }, 10000),
            app.tail().constData());
        QVERIFY(app.isActive());

        // The body is free for the next answer.
        QVERIFY(type(u"what next"_s));
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.waitForText(u"Here is the answer."_s), app.tail().constData());
        shot(u"repos-next-answer"_s);
    }
};

QTEST_MAIN(ReposWithoutGitHubTest)
#include "reposwithoutgithubtest.moc"
