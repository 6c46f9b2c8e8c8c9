/*
 * Checks the rule that decides whether a typed question is about what is on the screen, through a
 * table of phrases and expected answers. The rule consults replaceable services, so small lambdas
 * are installed before each case and removed after it. That setting outlives a single case, so
 * without the removal it would leak into the next. The last case clears the services itself and
 * sees the calendar question change from no to yes.
 */
#include "context/screen/ScreenQuestion.h"

#include <QtCore/QScopeGuard>
#include <QtTest/QTest>

class ScreenQuestionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // The neighbouring features' tests, reduced to what these cases need.
        ScreenQuestion::Services services;
        services.asksGoogleArea = [](const QString &text) { return text.toLower().contains(u"calendar"); };
        services.mathProblemScore = [](const QString &text) { return text.contains(u"equation") ? 2 : 0; };
        ScreenQuestion::setServices(std::move(services));
    }
    void cleanup() { ScreenQuestion::setServices({}); }

    void refersToScreen_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("expected");
        QTest::newRow("empty") << QString() << true;
        QTest::newRow("short: fix it") << u"fix it"_qs << true;
        QTest::newRow("short: what is this") << u"what is this?"_qs << true;
        // As short as the rows above, but naming a service turns the answer to no.
        QTest::newRow("short naming a service") << u"check my calendar"_qs << false;
        QTest::newRow("screen word") << u"please draft a reply to the message from my landlord"_qs << true;
        QTest::newRow("maths") << u"please solve for x in the following equation"_qs << true;
        QTest::newRow("unrelated") << u"tell me a story about dragons and knights"_qs << false;
        QTest::newRow("phrase") << u"what does the compiler say about my build"_qs << true;
        // "thistle" begins with "this", which must not count as the word itself.
        QTest::newRow("whole words only") << u"thistle gardens were reviewed by experts today"_qs << false;
        QTest::newRow("phrase as substring") << u"are there typos anywhere on screens please"_qs << true;
        QTest::newRow("case folded") << u"SCREENSHOT please of my whole desktop"_qs << true;
    }
    void refersToScreen()
    {
        QFETCH(QString, text);
        QFETCH(bool, expected);
        QCOMPARE(questionRefersToScreen(text), expected);
    }

    void withoutServicesNothingIsNamed()
    {
        // Undoes what init installed: with empty functions no service can be named, so only the
        // shortness of the question counts.
        ScreenQuestion::setServices({});
        QVERIFY(!mentionsIntegration(u"check my calendar"_qs));
        QVERIFY(questionRefersToScreen(u"check my calendar"_qs));
    }
};

QTEST_GUILESS_MAIN(ScreenQuestionTest)
#include "screenquestiontest.moc"
