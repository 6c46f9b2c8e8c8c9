// Segments, framed block contents, the answer area's height and scrolling rules, selection follow-ups
// and the timing of height reports.
#include "MarkdownTestDescribe.h"
#include "base/EventBus.h"
#include "base/async/ManualClock.h"
#include "base/async/TaskHandle.h"
#include "panel/markdown/AnswerAreaLogic.h"
#include "panel/markdown/BlockViewLogic.h"
#include "panel/markdown/ContentHeightReport.h"
#include "panel/markdown/MarkdownBlocks.h"
#include "panel/markdown/ProseFadeLogic.h"
#include "panel/markdown/ProseSegment.h"
#include "panel/markdown/SelectionFollowUp.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

TextBlockList blocksOfKinds(const QString &kinds)
{
    QList<TextBlock> out;
    int id = 0;
    for (const QString &k : kinds.split(u' ', Qt::SkipEmptyParts)) {
        TextBlock::Kind kind = k == u"g" ? TextBlock::Kind::gap()
            : k == u"code"               ? TextBlock::Kind::code(std::nullopt, u"x"_s)
            : k == u"table"              ? TextBlock::Kind::makeTable({ { u"a"_s }, { { u"1"_s } } })
                                         : TextBlock::Kind::paragraph(k);
        out.append(TextBlock { id++, kind });
    }
    return out;
}

QString describeSegments(const QList<ProseSegment> &segments)
{
    QStringList out;
    for (const ProseSegment &s : segments)
        out.append(QString::number(s.id) + (s.kind == ProseSegment::Kind::prose ? u" prose("_s : u" block("_s)
            + describe(s.blocks) + u')');
    return out.join(u"; "_s);
}

} // namespace

class AnswerLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void groupsSegments_data()
    {
        QTest::addColumn<QString>("kinds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << u""_s << u""_s;
        QTest::newRow("gaps before code") << u"g g code"_s << u"0 block(2 code(-)[x])"_s;
        QTest::newRow("trailing gap dropped") << u"p code g"_s << u"0 prose(0 p[p]); 1 block(1 code(-)[x])"_s;
        QTest::newRow("gaps kept around text") << u"g p g"_s << u"0 prose(0 g 1 p[p] 2 g)"_s;
        QTest::newRow("adjacent framed blocks") << u"code table"_s << u"0 block(0 code(-)[x]); 1 block(1 table[a|1])"_s;
    }

    void groupsSegments()
    {
        QFETCH(QString, kinds);
        QFETCH(QString, expected);
        QCOMPARE(describeSegments(proseSegments(blocksOfKinds(kinds))), expected);
    }

    void segmentsOfAStreamedAnswer()
    {
        MarkdownBlockCaches::reset();
        markdownBlocks(u"Intro\n\n```py\nx\n```\n\nMore"_s, true);
        const auto segments = proseSegments(markdownBlocks(u"Intro\n\n```py\nx\n```\n\nMore text"_s, true));
        QCOMPARE(describeSegments(segments),
            u"0 prose(0 p[Intro] 1 g); 1 block(2 code(py)[x]); 2 prose(3 g 4 p[More text \u258B])"_s);
    }

    void describesFramedBlocks()
    {
        using namespace BlockViewLogic;
        QCOMPARE(codeLanguageLabel(std::nullopt), (LanguageLabel { u"Code"_s, false }));
        QCOMPARE(codeLanguageLabel(u"py"_s), (LanguageLabel { u"python"_s, true }));
        QCOMPARE(codeLanguageLabel(u"PY"_s), (LanguageLabel { u"py"_s, true }));
        QCOMPARE(codeLanguageLabel(u"Go"_s), (LanguageLabel { u"go"_s, true }));
        QCOMPARE(codeLanguageLabel(u"cpp"_s), (LanguageLabel { u"c++"_s, true }));
        QCOMPARE(copyableHeaderLabel(u"Email"_s), u"EMAIL"_s);
        QCOMPARE(tableCell({ u"a"_s }, 1), QString());
        QCOMPARE(tableCell({ u"a"_s, u"b"_s }, 1), u"b"_s);
        const auto copyable = blockActions(TextBlock::Kind::copyable(u"Email"_s, u"Hi **Ana**"_s));
        QCOMPARE(copyable, (BlockActions { u"Hi **Ana**"_s, u"Hi **Ana**"_s, true }));
        QCOMPARE(blockActions(TextBlock::Kind::code(u"sh"_s, u"ls"_s))->insertIsMarkdown, false);
        QVERIFY(!blockActions(TextBlock::Kind::paragraph(u"p"_s)));
    }

    void acceptsMeasuredHeights_data()
    {
        QTest::addColumn<double>("stored");
        QTest::addColumn<double>("measured");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("sub-point change") << 100.0 << 100.6 << false;
        QTest::newRow("growth") << 100.0 << 140.0 << true;
        QTest::newRow("beyond the ceiling") << 430.0 << 600.0 << false;
        QTest::newRow("up to the ceiling") << 300.0 << 600.0 << true;
        QTest::newRow("below the floor") << 10.0 << 48.0 << false;
    }

    void acceptsMeasuredHeights()
    {
        QFETCH(double, stored);
        QFETCH(double, measured);
        QFETCH(bool, accepted);
        QCOMPARE(AnswerAreaLogic::acceptsMeasuredHeight(stored, measured), accepted);
        QCOMPARE(AnswerAreaLogic::clampedResponseHeight(48), 64.0);
        QCOMPARE(AnswerAreaLogic::clampedResponseHeight(900), 420.0);
    }

    void followsTheBottom()
    {
        using G = ConversationScrollState::Geometry;
        using P = ConversationScrollState::Phase;
        ConversationScrollState s;
        const G base { 1000, 400, 600, 0 };
        // Growth while following keeps the bottom in view.
        QVERIFY(AnswerAreaLogic::scrollGeometryChanged(s, base, G { 1100, 400, 600, 0 }));
        // A drag more than 80 points from the bottom stops following; new text does not move it.
        AnswerAreaLogic::scrollPhaseChanged(s, P::interacting);
        QVERIFY(s.isUserScrolling);
        QVERIFY(!AnswerAreaLogic::scrollGeometryChanged(s, G { 1100, 400, 700, 0 }, G { 1100, 400, 500, 0 }));
        QVERIFY(!s.isFollowing);
        QVERIFY(!AnswerAreaLogic::scrollGeometryChanged(s, G { 1100, 400, 500, 0 }, G { 1200, 400, 500, 0 }));
        // Back within 80 points: scroll once and follow again.
        QVERIFY(AnswerAreaLogic::scrollGeometryChanged(s, G { 1200, 400, 500, 0 }, G { 1200, 400, 720, 0 }));
        QVERIFY(s.isFollowing);
        QVERIFY(!AnswerAreaLogic::scrollGeometryChanged(s, G { 1200, 400, 720, 0 }, G { 1200, 400, 730, 0 }));
        // Offset changes without a drag change nothing; a bottom inset change keeps following.
        AnswerAreaLogic::scrollPhaseChanged(s, P::idle);
        s.isFollowing = false;
        QVERIFY(!AnswerAreaLogic::scrollGeometryChanged(s, G { 1200, 400, 100, 0 }, G { 1200, 400, 0, 0 }));
        QVERIFY(!AnswerAreaLogic::scrollGeometryChanged(s, G { 1200, 400, 0, 0 }, G { 1200, 400, 0, 20 }));
        QVERIFY(!s.isFollowing);
        // A new request of the user resumes following.
        QVERIFY(!AnswerAreaLogic::turnCountChanged(s, false));
        QVERIFY(AnswerAreaLogic::turnCountChanged(s, true));
        QVERIFY(s.isFollowing);
    }

    void showsTheCurrentActivity()
    {
        using C = AssistantActivity::Case;
        QCOMPARE(AnswerAreaLogic::currentStatus(true, u"Reading mail"_s, true).kind, C::creatingImage);
        QCOMPARE(AnswerAreaLogic::currentStatus(false, u"Reading mail"_s, true),
            (AssistantActivity { C::usingTool, u"Reading mail"_s }));
        QCOMPARE(AnswerAreaLogic::currentStatus(false, std::nullopt, true).kind, C::searchingWeb);
        QCOMPARE(AnswerAreaLogic::currentStatus(false, std::nullopt, false).kind, C::thinking);
        QVERIFY(!AnswerAreaLogic::liveTurnShowsActivity({ C::thinking, {} }, true));
        QVERIFY(AnswerAreaLogic::liveTurnShowsActivity({ C::searchingWeb, {} }, true));
    }

    void quotesSelections_data()
    {
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("explain"); // empty: the action does nothing
        QTest::newRow("blanks only") << u" \n\t "_s << QString();
        QTest::newRow("trimmed") << u" Paris "_s << u"Explain this part of your previous response: \"Paris\""_s;
        QTest::newRow("three lines on one")
            << u"a\nb\nc"_s << u"Explain this part of your previous response: \"a b c\""_s;
        QTest::newRow("300 kept whole") << QString(
            300, u'x') << (u"Explain this part of your previous response: \""_s + QString(300, u'x') + u'"');
        QTest::newRow("300 emoji kept whole")
            << QString(u"\U0001F600"_s.repeated(300))
            << (u"Explain this part of your previous response: \""_s + u"\U0001F600"_s.repeated(300) + u'"');
        QTest::newRow("combining marks count with their letter")
            << QString(u"e\u0301"_s.repeated(301))
            << (u"Explain this part of your previous response: \""_s + u"e\u0301"_s.repeated(300) + u"\u2026\""_s);
        QTest::newRow("301 cut") << QString(
            301, u'x') << (u"Explain this part of your previous response: \""_s + QString(300, u'x') + u"\u2026\""_s);
    }

    void quotesSelections()
    {
        QFETCH(QString, selection);
        QFETCH(QString, explain);
        const auto cleaned = SelectionFollowUp::cleanedSelection(selection);
        QCOMPARE(SelectionFollowUp::offersFollowUps(selection), !explain.isEmpty());
        if (explain.isEmpty()) {
            QVERIFY(!cleaned);
            return;
        }
        QVERIFY(cleaned);
        QCOMPARE(SelectionFollowUp::explainQuery(*cleaned), explain);
        QVERIFY(SelectionFollowUp::askQuery(*cleaned).startsWith(u"Regarding \""_s));
        QVERIFY(SelectionFollowUp::askQuery(*cleaned).endsWith(u"\": "_s));
    }

    void fadesShortAppends()
    {
        using namespace ProseFadeLogic;
        const auto append20 = diff(u"Hello", QString(u"Hello"_s + QString(20, u'x')));
        QVERIFY(startsFade(append20, 5));
        QCOMPARE(append20.inserted, 20);
        QVERIFY(!startsFade(diff(u"Hello", QString(u"Hello"_s + QString(200, u'x'))), 5));
        const auto middle = diff(u"the red fox", u"the blue fox");
        QCOMPARE(middle.prefix, 4);
        QCOMPARE(middle.inserted, 4);
        QVERIFY(!startsFade(middle, 11));
        QVERIFY(diff(u"same", u"same").textUnchanged);
        QCOMPARE(fadeFactor(0), 0.35);
        QCOMPARE(fadeFactor(textFadeDuration), 1.0);
        QVERIFY(fadeFactor(0.04) > 0.35 && fadeFactor(0.04) < fadeFactor(0.08));
        QVERIFY(fadeEnded(0.16) && !fadeEnded(0.159));
    }

    void debouncesHeightReports()
    {
        ManualClock clock;
        int reports = 0;
        TaskHandle current;
        for (int i = 0; i < 10; ++i) {
            current = TaskHandle::start([&](std::stop_token t) {
                return ContentHeightReport::debouncedHeightReport(
                    t, [&] { ++reports; }, clock);
            });
            clock.advance(3ms);
        }
        QCoreApplication::processEvents();
        QCOMPARE(reports, 0);
        clock.advance(31ms); // 32 ms after the last change
        QCOMPARE(reports, 1);
        clock.advance(100ms);
        QCoreApplication::processEvents();
        QCOMPARE(reports, 1);
    }

    void delaysShrinkingSuggestionReports()
    {
        ManualClock clock;
        int reports = 0;
        TaskHandle first = TaskHandle::start([&](std::stop_token t) {
            return ContentHeightReport::delayedHeightReport(
                t, true, [&] { ++reports; }, clock);
        });
        clock.advance(100ms);
        first.cancel();
        TaskHandle second = TaskHandle::start([&](std::stop_token t) {
            return ContentHeightReport::delayedHeightReport(
                t, false, [&] { ++reports; }, clock);
        });
        QCOMPARE(reports, 1); // no pause without the flag
        clock.advance(500ms);
        QCoreApplication::processEvents();
        QCOMPARE(reports, 1);
    }

    void postsTheHeight()
    {
        QSignalSpy spy(&EventBus::shared(), &EventBus::posted);
        ContentHeightReport::postContentHeight(212.5, false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), u"pravel.contentHeightChanged"_s);
        QCOMPARE(EventBus::numberObject(spy.at(0).at(1)), std::optional<double>(212.5));
        QCOMPARE(spy.at(0).at(2).toMap(), (QVariantMap { { u"animated"_s, false } }));
    }
};

QTEST_GUILESS_MAIN(AnswerLogicTest)
#include "answerlogictest.moc"
