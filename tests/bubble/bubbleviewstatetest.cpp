// The bubble view's state on a manual clock: collapse after the pointer leaves, the ask field,
// and the tooltip's delay and warm period.
#include "bubble/QuorvelBubbleViewState.h"

#include "base/async/ManualClock.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// Drives QuorvelBubbleViewState with the calls a view would make (hovers, activated keys, text)
// and reads its properties and signals back, without a window. Each slot builds its own state, so
// nothing carries over from one to the next. Where timing matters the state gets a ManualClock,
// which moves only in advance(), so the order of hovers and advances is the scenario itself and
// each step starts from what the last one left.
class BubbleViewStateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void collapse()
    {
        ManualClock clock;
        QuorvelBubbleViewState state(&clock);
        state.handleHover(true);
        QVERIFY(state.expanded());
        state.activate(u"chevron"_s);
        QVERIFY(state.showingSecondaryRail());
        // Leaving and coming back within 0.09 s keeps it open.
        state.handleHover(false);
        // 80 ms is short of the 90 ms collapse, so coming back must drop the pending one; the 200
        // ms after it would let it fire if it were still waiting.
        clock.advance(80ms);
        state.handleHover(true);
        clock.advance(200ms);
        QVERIFY(state.expanded());
        state.handleHover(false);
        clock.advance(90ms);
        QVERIFY(!state.expanded());
        // Collapsing also goes back to the first rail, so the next expansion does not start on the
        // secondary one.
        QVERIFY(!state.showingSecondaryRail());
        // With the ask field focused it stays open.
        state.handleHover(true);
        state.activate(u"ask"_s);
        QVERIFY(state.askOpen() && state.askFocused());
        state.handleHover(false);
        clock.advance(500ms);
        QVERIFY(state.expanded());
    }

    void askField()
    {
        QuorvelBubbleViewState state;
        QSignalSpy actions(&state, &QuorvelBubbleViewState::actionRequested);
        QSignalSpy focus(&state, &QuorvelBubbleViewState::focusRequested);
        state.activate(u"ask"_s);
        QCOMPARE(focus.size(), 1);
        // Whitespace alone cannot be sent: submitAsk() emits nothing and leaves the text as typed.
        state.setAskText(u"  \n "_s);
        QVERIFY(!state.canSend());
        state.submitAsk();
        QCOMPARE(actions.size(), 0);
        QCOMPARE(state.askText(), u"  \n "_s);
        state.setAskText(u"  what is it?\n"_s);
        // Sending trims the question and empties the text but keeps the field open; closeAsk() is
        // what drops a draft together with the focus.
        state.submitAsk();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.first().first().value<QuorvelBubbleAction>(), QuorvelBubbleAction::ask(u"what is it?"_s));
        QVERIFY(state.askText().isEmpty());
        QVERIFY(state.askOpen());
        state.setAskText(u"draft"_s);
        state.closeAsk();
        QVERIFY(!state.askOpen() && !state.askFocused() && state.askText().isEmpty());
        // Unlike "ask", which only opens the field, this key emits its action straight away.
        state.activate(u"explain"_s);
        QCOMPARE(actions.last().first().value<QuorvelBubbleAction>(), QuorvelBubbleAction(QuorvelBubbleAction::Kind::explain));
    }

    void tooltips()
    {
        ManualClock clock;
        QuorvelBubbleViewState state(&clock);
        state.buttonHovered(u"summarize"_s, true, 40);
        // Hidden at 370 ms and shown by 380 ms, which pins the delay between the two.
        clock.advance(370ms);
        QVERIFY(state.tooltipKey().isEmpty());
        clock.advance(10ms);
        QCOMPARE(state.tooltipText(), u"Summarize"_s);
        QCOMPARE(state.tooltipKeyHint(), u"Alt+S"_s);
        QCOMPARE(state.tooltipCenterX(), 40.0);
        // Warm: the neighbour shows at once.
        state.buttonHovered(u"summarize"_s, false, 40);
        // 30 ms is well inside the 600 ms warm period, so the next text is there without another
        // advance.
        clock.advance(30ms);
        state.buttonHovered(u"ask"_s, true, 70);
        QCOMPARE(state.tooltipText(), u"Ask a question"_s);
        QVERIFY(state.tooltipKeyHint().isEmpty());
        QVERIFY(!state.tooltipAnimated());
        // The toggle's text follows the rail the next time it is hovered.
        state.buttonHovered(u"ask"_s, false, 70);
        state.buttonHovered(u"chevron"_s, true, 90);
        QCOMPARE(state.tooltipText(), u"More actions"_s);
        state.activate(u"chevron"_s);
        QCOMPARE(state.tooltipText(), u"More actions"_s);
        state.buttonHovered(u"chevron"_s, false, 90);
        state.buttonHovered(u"chevron"_s, true, 90);
        QCOMPARE(state.tooltipText(), u"Back"_s);
        // After 0.6 s without a hovered button the delay applies again.
        state.buttonHovered(u"chevron"_s, false, 90);
        clock.advance(600ms);
        QVERIFY(!state.tooltipWarm());
        QVERIFY(state.tooltipKey().isEmpty());
        state.buttonHovered(u"rewrite"_s, true, 60);
        QVERIFY(state.tooltipKey().isEmpty());
    }
};

QTEST_GUILESS_MAIN(BubbleViewStateTest)
#include "bubbleviewstatetest.moc"
