// test-env: display
// test-timeout: 240
// A turn sent from the projects sheet before "Done": a new project gets its instructions typed,
// then the composer sends a question without the sheet being finished first. The turn carries the
// project's instructions, and its answer shows in the panel with the sheet gone.
#include "desktop/DesktopRoad.h"

using namespace Qt::StringLiterals;
using namespace DesktopRoad;

class ProjectTurnTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { DESKTOP_ROAD_REQUIREMENTS(); }
    void cleanup() { KeychainStore::deleteAll(); }

    void aTurnBeforeDoneCarriesTheProjectAndShowsItsAnswer()
    {
        KeychainStore::deleteAll();
        QVERIFY(KeychainStore::save(QByteArrayLiteral("sk-ant-desktop-test"), KeychainStore::anthropicAPIKeyItem));
        App app;
        app.prepare();
        app.provider.on("POST", u"/v1/messages"_s).reply([](const RecordedRequest &request) {
            if (!asksForStream(request))
                return FakeHttpResponse::json(textMessage(u"Trip"_s));
            return FakeHttpResponse::sse(streamedText({ u"Bonjour, "_s, u"voici le plan."_s }));
        });
        QVERIFY2(app.start(), qPrintable(app.failure()));
        QVERIFY2(app.waitUntilStarted(), qPrintable(app.failure()));
        QVERIFY2(app.openPanel(), qPrintable(app.failure()));
        QVERIFY(type(u"/projects"_s));
        QVERIFY2(app.waitForText(u"/projects"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));
        QVERIFY2(app.clickOn(u"New project"_s), qPrintable(QString::fromUtf8(describe(app.pid()))));

        // The new project's instructions, typed into its field; "Done" is not pressed.
        std::optional<Element> instructions;
        QVERIFY2(waitFor(
                     [&] {
                         const QList<Element> fields = elements(app.pid(), [](const Element &e) {
                             return e.text.contains(u"Add instructions"_s);
                         });
                         instructions = fields.isEmpty() ? std::nullopt : std::optional(fields.constFirst());
                         return instructions && !instructions->frame.isEmpty();
                     },
                     10000),
            describe(app.pid()).constData());
        QVERIFY(click(instructions->frame.center()));
        QVERIFY(type(u"Answer in French."_s));
        QVERIFY2(app.waitForText(u"Answer in French."_s, 5000), describe(app.pid()).constData());

        // The composer sends a question from there.
        std::optional<Element> composer;
        QVERIFY2(waitFor(
                     [&] {
                         const QList<Element> fields = elements(app.pid(), [](const Element &e) {
                             return e.role == u"AXTextField"_s && e.text.contains(u"Ask"_s);
                         });
                         composer = fields.isEmpty() ? std::nullopt : std::optional(fields.constFirst());
                         return composer && !composer->frame.isEmpty();
                     },
                     5000),
            describe(app.pid()).constData());
        QVERIFY(click(composer->frame.center()));
        QVERIFY(type(u"plan my trip"_s));
        QVERIFY2(app.waitForText(u"plan my trip"_s, 5000), describe(app.pid()).constData());
        QVERIFY(key(u"Return"_s));

        QVERIFY2(waitFor([&] { return app.requestWith("plan my trip").has_value(); }, 15000), app.tail().constData());
        QVERIFY2(app.requestWith("plan my trip")->body.contains("Answer in French."),
            "the turn went without the project's instructions");
        QVERIFY2(app.waitForText(u"voici le plan."_s, 15000), describe(app.pid()).constData());
        shot(u"project-turn-answer"_s);
        QVERIFY2(!app.element(u"Back to projects"_s).has_value(),
            "the answer is hidden behind the projects sheet");
        QVERIFY(key(u"Escape"_s));
    }
};

QTEST_MAIN(ProjectTurnTest)
#include "projectturntest.moc"
