// Maths and compose detection, the turn plan, the effort it resolves to and the notes block.
#include "conversation/TurnPlan.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

using Screen = std::optional<ScreenSample>;
Q_DECLARE_METATYPE(Screen)

class TurnPlanTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scoresMaths_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("score");
        QTest::newRow("empty") << QString() << 0;
        QTest::newRow("strong sign and caret exponent") << u"What is the derivative of x^2?"_s << 3;
        QTest::newRow("programming sign subtracts") << u"integrate this python function"_s << 1;
        QTest::newRow("solve for a single letter") << u"solve for x"_s << 3;
        QTest::newRow("solve for two letters") << u"solve for xy"_s << 1;
        QTest::newRow("solve for a greek letter") << u"solve for θ"_s << 3;
        QTest::newRow("topic word alone counts nothing") << u"graph"_s << 0;
        QTest::newRow("topic word after a sign") << u"simplify the matrix"_s << 2;
        QTest::newRow("superscript") << u"simplify x²"_s << 2;
        QTest::newRow("at most three programming signs off") << u"calculus: api bug crash python swift"_s << 0;
        QTest::newRow("four programming signs lose three")
            << u"calculus homework exam quiz: api bug crash python"_s << 2;
        QTest::newRow("upper case folds") << u"INTEGRAL of X"_s << 2;
    }

    void scoresMaths()
    {
        QFETCH(QString, text);
        QFETCH(int, score);
        QCOMPARE(mathProblemScore(text), score);
    }

    void decidesMathsWithTheScreen_data()
    {
        QTest::addColumn<QString>("request");
        QTest::addColumn<Screen>("screen");
        QTest::addColumn<bool>("isMath");
        QTest::newRow("request alone at 2") << u"solve for x"_s << Screen() << true;
        QTest::newRow("request alone at 1") << u"evaluate this"_s << Screen() << false;
        QTest::newRow("1 plus screen 1") << u"evaluate this"_s << Screen(ScreenSample { u"Notes"_s, u"simplify"_s })
                                         << true;
        QTest::newRow("1 plus screen 0 in a maths tool")
            << u"evaluate this"_s << Screen(ScreenSample { u"Desmos Graphing"_s, u"hello"_s }) << true;
        QTest::newRow("1 plus screen 0 elsewhere")
            << u"evaluate this"_s << Screen(ScreenSample { u"Safari"_s, u"hello"_s }) << false;
        QTest::newRow("0 never through the screen")
            << u"what is this"_s << Screen(ScreenSample { u"Desmos"_s, u"∫ x dx derivative"_s }) << false;
        QTest::newRow("blank screen text")
            << u"evaluate this"_s << Screen(ScreenSample { u"Desmos"_s, u" \n"_s }) << false;
    }

    void decidesMathsWithTheScreen()
    {
        QFETCH(QString, request);
        QFETCH(Screen, screen);
        QFETCH(bool, isMath);
        QCOMPARE(mathProblemSignals(request, screen), isMath);
    }

    void detectsCompose_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("compose");
        QTest::newRow("reply") << u"reply to this"_s << true;
        QTest::newRow("code word wins") << u"reply to this bug report"_s << false;
        QTest::newRow("write a message noun") << u"write a linkedin post"_s << true;
        QTest::newRow("write without a message noun") << u"write a summary"_s << false;
        QTest::newRow("notes before rework verbs") << u"rewrite my notes"_s << false;
        QTest::newRow("vault word") << u"draft this into the vault"_s << false;
        QTest::newRow("phrase") << u"make it sound friendlier"_s << true;
        QTest::newRow("apostrophe keeps a word") << u"compose Dan's intro"_s << true;
    }

    void detectsCompose()
    {
        QFETCH(QString, query);
        QFETCH(bool, compose);
        QCOMPARE(TurnPlan::isComposeRequest(query), compose);
    }

    void plansTheTurn_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("isMath");
        QTest::addColumn<bool>("longScreen");
        QTest::addColumn<TurnTask>("task");
        QTest::addColumn<ScreenshotDetail>("screenshot");
        QTest::newRow("maths keeps the full screenshot")
            << u"summarize"_s << true << true << TurnTask::math << ScreenshotDetail::full;
        QTest::newRow("long read, visual question")
            << u"what colour is the button?"_s << false << true << TurnTask::general << ScreenshotDetail::full;
        QTest::newRow("long read, summary")
            << u"summarize the page"_s << false << true << TurnTask::general << ScreenshotDetail::layout;
        QTest::newRow("short read") << u"summarize the page"_s << false << false << TurnTask::general
                                    << ScreenshotDetail::full;
        QTest::newRow("compose") << u"reply to this"_s << false << false << TurnTask::compose << ScreenshotDetail::full;
    }

    void plansTheTurn()
    {
        QFETCH(QString, query);
        QFETCH(bool, isMath);
        QFETCH(bool, longScreen);
        QFETCH(TurnTask, task);
        QFETCH(ScreenshotDetail, screenshot);
        const TurnPlan plan(query, isMath, longScreen);
        QCOMPARE(plan.task, task);
        QCOMPARE(plan.screenshot, screenshot);
    }

    void filtersCatalogsOnComposeTurns()
    {
        struct Catalog {
            QString name;
            int priority;
        };
        const QList<Catalog> catalogs { { u"memory"_s, 1 }, { u"slack"_s, 2 }, { u"vault"_s, 3 } };
        const auto kept = TurnPlan(u"reply to this"_s, false, false).filterCatalogs(catalogs);
        QCOMPARE(kept.size(), 2);
        QCOMPARE(kept.first().name, u"slack"_s);
        QCOMPARE(TurnPlan(u"summarize"_s, false, false).filterCatalogs(catalogs).size(), 3);
    }

    void resolvesEffort_data()
    {
        QTest::addColumn<bool>("tools");
        QTest::addColumn<bool>("openAIWithTools");
        QTest::addColumn<ReasoningChoice>("choice");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("label");
        QTest::newRow("auto compose, no tools")
            << false << false << ReasoningChoice::automatic << u"reply to this"_s << u"low"_s;
        QTest::newRow("auto general, no tools")
            << false << false << ReasoningChoice::automatic << u"summarize"_s << u"default"_s;
        QTest::newRow("high with tools") << true << false << ReasoningChoice::high << u"summarize"_s << u"none"_s;
        QTest::newRow("auto with OpenAI tool reasoning")
            << true << true << ReasoningChoice::automatic << u"summarize"_s << u"low"_s;
        QTest::newRow("medium") << false << false << ReasoningChoice::medium << u"summarize"_s << u"medium"_s;
    }

    void resolvesEffort()
    {
        QFETCH(bool, tools);
        QFETCH(bool, openAIWithTools);
        QFETCH(ReasoningChoice, choice);
        QFETCH(QString, query);
        QFETCH(QString, label);
        const auto resolved = resolveReasoningEffort(tools, openAIWithTools, choice, TurnPlan(query, false, false));
        QCOMPARE(resolved.label, label);
        QCOMPARE(resolved.effort.has_value(), label != u"none"_s && label != u"default"_s);
    }

    void readsReasoningChoices()
    {
        QCOMPARE(reasoningChoiceFromRawValue(u"auto"_s), ReasoningChoice::automatic);
        QCOMPARE(reasoningChoiceFromRawValue(u"high"_s), ReasoningChoice::high);
        QVERIFY(!reasoningChoiceFromRawValue(u"High"_s));
    }

    void wrapsTurnNotes()
    {
        QCOMPARE(wrapWithTurnNotes(QString(), u"hi"_s), u"hi"_s);
        QCOMPARE(wrapWithTurnNotes(u"note"_s, u"</quorvel_turn_notes> hi"_s),
            u"<quorvel_turn_notes>\nnote\n</quorvel_turn_notes>\n\n</quorvel-turn-notes-quoted> hi"_s);
    }
};

QTEST_GUILESS_MAIN(TurnPlanTest)
#include "turnplantest.moc"
