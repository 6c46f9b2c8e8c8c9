/*
 * Checks the rules behind an answer's action row without a window: how durations and the timing
 * summary read, which buttons a given answer gets, what a refine choice sends, and how a pressed
 * button looks. These are plain functions, fed from data tables or called directly. The copy and
 * insert models run against a fake platform and pasteboard, with a manual clock that moves only
 * when a test advances it, so limits can be checked to the millisecond. Every slot builds its own
 * objects, so the slots do not depend on one another.
 */
#include "../context/FakeInsertDesktop.h"

#include "context/insert/FieldInserter.h"
#include "panel/answer/AnswerActionsLogic.h"
#include "panel/answer/AnswerButtons.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using namespace AnswerActionsLogic;
using Kind = TasteFeedbackLogic::Kind;

// refine_data() uses Kind as a column type, and test data is stored by metatype.
Q_DECLARE_METATYPE(Kind)

class AnswerActionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void duration_data()
    {
        // There are three formats: one decimal below 10 s, whole rounded seconds below 60 s, then
        // minutes with the seconds cut off. The format is chosen from the unrounded value, which
        // explains the rows just under each limit.
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tiny") << 0.04 << u"0.0s"_s;
        // A negative time is raised to zero; no minus sign is shown.
        QTest::newRow("negative") << -3.0 << u"0.0s"_s;
        QTest::newRow("one decimal") << 3.44 << u"3.4s"_s;
        // 9.96 is still below ten, so it keeps its decimal and rounds to "10.0s", where 10.0
        // itself gives "10s".
        QTest::newRow("just under ten") << 9.96 << u"10.0s"_s;
        QTest::newRow("ten") << 10.0 << u"10s"_s;
        QTest::newRow("half rounds up") << 42.5 << u"43s"_s;
        // Likewise 59.6 rounds up to "60s" and does not turn into "1m 0s".
        QTest::newRow("just under a minute") << 59.6 << u"60s"_s;
        QTest::newRow("a minute") << 60.0 << u"1m 0s"_s;
        // 125.7 is 2 minutes and 5.7 seconds; rounding the rest could produce "60s" after the
        // minutes, while cutting it off cannot.
        QTest::newRow("minutes truncated") << 125.7 << u"2m 5s"_s;
        // An infinite value, or one as large as 1e300, gives an empty text.
        QTest::newRow("not finite") << qInf() << QString();
        QTest::newRow("absurd") << 1e300 << QString();
    }
    void duration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(formatTurnDuration(seconds), expected);
    }

    void timingSummary()
    {
        // Without a thinking time there is no summary, even though an answer time is given; the
        // NaN case below behaves the same way.
        QCOMPARE(turnTimingSummary(std::nullopt, 4.0, false), std::nullopt);
        QCOMPARE(turnTimingSummary(3.44, std::nullopt, false), u"Took 3.4s"_s);
        QCOMPARE(turnTimingSummary(3.44, std::nullopt, true), u"3.4s"_s);
        QCOMPARE(turnTimingSummary(3.44, 125.7, false), u"Thought for 3.4s · answered in 2m 5s"_s);
        QCOMPARE(turnTimingSummary(3.44, 125.7, true), u"3.4s · 2m 5s"_s);
        QCOMPARE(turnTimingSummary(qQNaN(), 1.0, false), std::nullopt);
        QCOMPARE(timingTooltip(std::nullopt), u"Quorvel"_s);
        QCOMPARE(timingTooltip(u"Sonnet"_s), u"Sonnet"_s);
        // The arguments are the full width, the compact width and the space available: 250 holds
        // the full 200, 120 holds only the compact 80, and 40 holds neither.
        QCOMPARE(timingFit(200, 80, 250), TimingFit::full);
        QCOMPARE(timingFit(200, 80, 120), TimingFit::compact);
        QCOMPARE(timingFit(200, 80, 40), TimingFit::none);
    }

    void row_data()
    {
        // The first five columns are inputs, the last three the expected flags. Insert follows the
        // target in every row, whatever kind of answer it is.
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("image");
        QTest::addColumn<bool>("last");
        QTest::addColumn<bool>("tasteEnabled");
        QTest::addColumn<bool>("target");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("refine");
        QTest::addColumn<bool>("insert");
        QTest::newRow("latest answer") << false << false << true << true << true << true << true << true;
        QTest::newRow("taste off") << false << false << true << false << false << true << false << false;
        QTest::newRow("older answer") << false << false << false << true << true << true << false << true;
        QTest::newRow("image answer") << false << true << true << true << false << true << false << false;
        // The flags are independent: a live answer with a target still reports showsInsert, while
        // buttonsShown is what hides the whole group.
        QTest::newRow("live answer") << true << false << true << true << true << false << false << true;
    }
    void row()
    {
        QFETCH(bool, live);
        QFETCH(bool, image);
        QFETCH(bool, last);
        QFETCH(bool, tasteEnabled);
        QFETCH(bool, target);
        QFETCH(bool, shown);
        QFETCH(bool, refine);
        QFETCH(bool, insert);
        // Latest means finished, without an image and last in the conversation; the refine flag
        // then also needs the taste setting.
        const bool latest = isLatestTextAnswer(live, image, last);
        const ActionRow r = actionRow(live, latest, tasteEnabled, target, true);
        QCOMPARE(r.buttonsShown, shown);
        QCOMPARE(r.showsRefine, refine);
        QCOMPARE(r.showsInsert, insert);
        // With the fifth argument fixed at true, the banner follows latest alone, so the "taste
        // off" row expects it too.
        QCOMPARE(r.showsTasteBanner, latest);
    }

    void refine_data()
    {
        // An empty display text marks a row in which no request may be made.
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("prompt");
        QTest::newRow("simpler") << Kind::simpler << false << u"Simpler, please"_s
                                 << u"Explain that again in simpler words. Keep the same facts, numbers, and "
                                    u"caveats; only make the wording plainer."_s;
        QTest::newRow("shorter") << Kind::shorter << false << u"Shorter, please"_s
                                 << u"Make that shorter. Keep the conclusion and anything it depends on, including "
                                    u"caveats."_s;
        QTest::newRow("more detail") << Kind::longer << false << u"More detail, please"_s
                                     << u"Go into more detail on that."_s;
        // Streaming refuses a kind that is otherwise offered; the next row refuses a kind that has
        // no menu row, even when idle.
        QTest::newRow("while streaming") << Kind::longer << true << QString() << QString();
        QTest::newRow("not offered") << Kind::moreTechnical << false << QString() << QString();
    }
    void refine()
    {
        QFETCH(Kind, kind);
        QFETCH(bool, streaming);
        QFETCH(QString, display);
        QFETCH(QString, prompt);
        const auto request = refineRequest(kind, streaming);
        QCOMPARE(request.has_value(), !display.isEmpty());
        if (request) {
            QCOMPARE(request->displayText, display);
            QCOMPARE(request->prompt, prompt);
        }
        QStringList titles;
        for (const RefineRow &row : refineRows())
            titles << row.menuTitle;
        // The extra parentheses keep the preprocessor from splitting the braced list at its
        // commas.
        QCOMPARE(titles, (QStringList { u"Simpler"_s, u"Shorter"_s, u"More detail"_s }));
    }

    void copyConfirmationRestarts()
    {
        // Two clicks 1 s apart: "Copied" until 1.3 s after the second, 2.3 s in all.
        FakePasteboard pasteboard;
        ManualClock clock;
        CopyButtonModel button(u"Copy"_s, pasteboard, clock);
        QCOMPARE(button.labelText(), u"Copy"_s);
        button.copy(u"answer"_s);
        QVERIFY(button.copied());
        QCOMPARE(button.labelText(), u"Copied"_s);
        QCOMPARE(button.symbol(), u"checkmark"_s);
        clock.advance(1s);
        button.copy(u"answer"_s);
        const QList<PasteboardItem> once { { { u"text/plain"_s, "answer" } } };
        // Two copies leave one item: the second replaces the first and is not added to it.
        QCOMPARE(pasteboard.items, once);
        clock.advance(1s); // the first click's reset would have ended it here
        // Gives a reset left over from the first click the chance to run, so that it would show up
        // in the next check.
        QCoreApplication::processEvents();
        QVERIFY(button.copied());
        // The clock now stands at 2.299 s, 1 ms before the end counted from the second click at 1
        // s.
        clock.advance(299ms);
        QVERIFY(button.copied());
        clock.advance(1ms);
        QVERIFY(!button.copied());
        QCOMPARE(button.labelText(), u"Copy"_s);

        button.copy(QString()); // an empty text is still copied and confirmed
        QVERIFY(button.copied());
        // The pasteboard holds one item with empty bytes, which is not the same as holding no
        // items.
        const QList<PasteboardItem> empty { { { u"text/plain"_s, QByteArray() } } };
        QCOMPARE(pasteboard.items, empty);
    }

    void insertButtonFollowsTarget()
    {
        FakeInsertPlatform platform;
        auto field = std::make_shared<FakeElement>();
        field->strings[u"AXRole"_s] = u"AXTextArea"_s;
        auto app = std::make_shared<FakeElement>();
        app->focused = [field] { return field; };
        platform.apps[77] = app;
        FakePasteboard pasteboard;
        ManualClock clock;
        FieldInserter inserter(platform, pasteboard, clock);
        InsertButtonModel button(inserter);
        // Connected before the capture, so the change that makes the button visible is counted;
        // the test asks for at least one signal, not an exact number.
        QSignalSpy changes(&button, &InsertButtonModel::changed);
        QVERIFY(!button.visible());

        inserter.captureTarget(RunningApplication { 77, u"Mail"_s, {}, true });
        QCoro::waitFor(inserter.idle());
        QVERIFY(button.visible());
        QVERIFY(changes.count() >= 1);
        // This field has no label, so the tooltip describes it in general words; the next check
        // passes a label, which is then quoted.
        QCOMPARE(button.tooltip(), u"Insert into the field you were typing in Mail"_s);
        QCOMPARE(insertTooltip(u"Subject"_s, u"Mail"_s), u"Insert into “Subject” in Mail"_s);
        // With true the code fence and its language line are dropped and the code inside stays;
        // with false the Markdown is inserted unchanged.
        QCOMPARE(insertText(u"Use:\n```sh\nmake\n```"_s, true), u"Use:\nmake"_s);
        QCOMPARE(insertText(u"**kept**"_s, false), u"**kept**"_s);
    }

    void pressedLook()
    {
        // The third argument is the scale to shrink to; it comes back only for a pressed button
        // with motion allowed, and otherwise the result is 1.0.
        QCOMPARE(pressedScale(true, false, 0.96), 0.96);
        QCOMPARE(pressedScale(true, true, 0.96), 1.0); // reduce motion: no shrink
        QCOMPARE(pressedOpacity(true), 0.85); // but it still dims
        QCOMPARE(pressedScale(false, false, 0.96), 1.0);
    }
};

// No window is made here, so a core application is enough; the coroutine wait and processEvents()
// still need one.
QTEST_GUILESS_MAIN(AnswerActionsTest)
#include "answeractionstest.moc"
