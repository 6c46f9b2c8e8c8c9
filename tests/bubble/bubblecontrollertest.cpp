// The bubble controller over recording windows and a manual clock: when a selection shows the
// bubble, what each action does, shortcuts, dismissal and the settings switch.
#include "bubble/QuorvelBubbleController.h"

#include "MemoryTextField.h"

#include "base/async/ManualClock.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Kind = QuorvelBubbleAction::Kind;

namespace {

// Stands in for the real windows: the controller's calls flip two flags, and the same flags answer
// its visibility questions.
class RecordingSurfaces final : public BubbleSurfaces {
public:
    void showBubble(PanelPoint anchor, PanelPoint) override
    {
        bubble = true;
        // Counts each call, even when the bubble is already up, so a repeated show is visible
        // where the flag alone would hide it.
        ++bubbleShows;
        lastAnchor = anchor;
    }
    void hideBubble() override { bubble = false; }
    bool isBubbleVisible() const override { return bubble; }
    void showResult(PanelPoint, PanelPoint) override
    {
        result = true;
        ++resultShows;
    }
    void hideResult() override { result = false; }
    bool isResultVisible() const override { return result; }

    bool bubble = false;
    bool result = false;
    int bubbleShows = 0;
    int resultShows = 0;
    PanelPoint lastAnchor;
};

// The text and the stop token are copied into the coroutine, but the clock is only referred to and
// must outlive the generator.
QCoro::AsyncGenerator<AssistantStreamChunk> answer(Clock &clock, QString text, bool fail, std::stop_token stop)
{
    co_await clock.sleep(10ms, stop);
    co_yield AssistantStreamChunk::text(text);
    if (fail) {
        // The failure comes 200 ms after the text, at 210 ms in all, which leaves a test time to
        // look at the partial answer.
        co_await clock.sleep(200ms, stop);
        throw std::runtime_error("The model stopped answering.");
    }
}

// Everything a controller needs, with plain fields as the switches. The lambdas capture `this`, so
// a fixture must stay where it was built. The order of the members matters too: the controller
// comes last and is destroyed first, before the model, the windows and the clock it uses.
struct Fixture {
    ManualClock clock;
    RecordingSurfaces surfaces;
    bool enabled = true;
    bool ownActive = false;
    bool canRequest = true;
    bool failAnswer = false;
    QString selected = u"selected words"_s;
    std::chrono::milliseconds readTime = 0ms;
    /// Whether a read's wait ends at a stop (an accessibility call under way does not).
    bool readsHonourStop = false;
    int reads = 0;
    // Rises when a read's coroutine is left by any route, whether it returned or was stopped in
    // its sleep.
    int readsEnded = 0;
    QList<std::pair<QString, QString>> panelOpens;
    std::vector<quint32> registered;
    int unregistered = 0;
    // Every call in order, so the last entry tells whether Escape is held now and the size tells
    // how often that was asked.
    QList<bool> escapeHolds;
    // While null, a read reports no field to write into.
    std::shared_ptr<MemoryTextField> field;
    std::unique_ptr<QuorvelResultModel> model;
    std::unique_ptr<QuorvelBubbleController> controller;

    Fixture()
    {
        QuorvelResultModel::Services services;
        services.isSignedIn = [this] { return canRequest; };
        services.defaultModel = [] { return std::optional<AIModel>(AIModel::gpt6Luna); };
        services.stream = [this](ChatRequest, std::stop_token stop) {
            return answer(clock, u"The answer"_s, failAnswer, stop);
        };
        services.clock = &clock;
        model = std::make_unique<QuorvelResultModel>(std::move(services));
        QuorvelBubbleController::Ports ports;
        ports.isBubbleEnabled = [this] { return enabled; };
        ports.isOwnApplicationActive = [this] { return ownActive; };
        ports.frontmostPid = [] { return std::optional<qint32>(4242); };
        ports.readSelection = [this](qint32, std::stop_token stop) -> QCoro::Task<std::optional<QuorvelSelectionRead>> {
            ++reads;
            // Taken before the wait, so a change of `selected` during a slow read does not reach
            // this read.
            QuorvelSelectionRead read { selected, field };
            // Counts in its destructor, so a CancelledError thrown from the sleep below is counted
            // just like a normal return.
            struct Ended {
                int &count;
                ~Ended() { ++count; }
            } ended { readsEnded };
            // Named: gcc 12 does not keep a temporary in the awaited expression safely.
            const std::stop_token waitStop = readsHonourStop ? stop : std::stop_token();
            // With no read time the coroutine never suspends and the read is complete as soon as
            // it is called.
            if (readTime > 0ms)
                co_await clock.sleep(readTime, waitStop);
            co_return read;
        };
        ports.canRequest = [this] { return canRequest; };
        ports.openPanel = [this](const QString &prompt, const QString &display) {
            panelOpens.append({ prompt, display });
            return true;
        };
        ports.registerTransientHotkeys = [this](const std::vector<quint32> &codes, quint32 mask) {
            // Stored before the check, because a failed QCOMPARE returns from this lambda at once.
            registered = codes;
            QCOMPARE(mask, 2048u);
        };
        ports.unregisterTransientHotkeys = [this] { ++unregistered; };
        ports.holdEscape = [this](bool held) { escapeHolds.append(held); };
        ports.surfaces = &surfaces;
        ports.clock = &clock;
        controller = std::make_unique<QuorvelBubbleController>(std::move(ports), *model);
    }

    void select(PanelPoint at = { 300, 400 })
    {
        controller->handleMouseUp(at);
        // Passes the wait between the release and the read. The read time is a second advance,
        // since the read's own sleep starts only once this wait is over.
        clock.advance(120ms);
        clock.advance(readTime);
    }
    /// A click that clears the selection, then the same text selected again.
    void reselect()
    {
        // The empty read in between is needed: the same text read twice running counts as the old
        // selection and brings no bubble. `selected` is empty for the first select() and restored
        // for the second.
        const QString text = std::exchange(selected, QString());
        select();
        selected = text;
        select();
    }
};

} // namespace

class BubbleControllerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void whenTheBubbleShows_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("ownActive");
        QTest::addColumn<bool>("shows");
        QTest::newRow("two characters") << u"ab"_s << true << false << true;
        QTest::newRow("one character") << u"a"_s << true << false << false;
        QTest::newRow("one character in white space") << u" \na "_s << true << false << false;
        QTest::newRow("switched off") << u"some text"_s << false << false << false;
        QTest::newRow("our own window") << u"some text"_s << true << true << false;
    }
    void whenTheBubbleShows()
    {
        QFETCH(QString, selected);
        QFETCH(bool, enabled);
        QFETCH(bool, ownActive);
        QFETCH(bool, shows);
        Fixture f;
        f.selected = selected;
        f.enabled = enabled;
        f.ownActive = ownActive;
        f.select();
        QCOMPARE(f.surfaces.bubble, shows);
        if (shows) {
            QCOMPARE(f.controller->selection()->text, selected);
            // The release was at (300, 400), so the bubble's anchor lies 10 further in x and 6
            // less in y.
            QCOMPARE(f.surfaces.lastAnchor, (PanelPoint { 310, 394 }));
            QCOMPARE(f.registered, (std::vector<quint32> { 1, 14, 15, 17, 5, 8 }));
            // Compares the whole list: Escape must be held exactly once and not yet released.
            QCOMPARE(f.escapeHolds, QList<bool> { true });
        }
    }

    void tripleClickReadsOnce()
    {
        Fixture f;
        f.controller->handleMouseUp({ 1, 1 });
        f.clock.advance(100ms);
        f.controller->handleMouseUp({ 2, 2 });
        f.clock.advance(100ms);
        f.controller->handleMouseUp({ 3, 3 });
        // The releases came at 0, 100 and 200 ms. Each falls within the 120 ms wait of the one
        // before and starts it again, so at 200 ms nothing has been read.
        QCOMPARE(f.reads, 0);
        f.clock.advance(120ms);
        QCOMPARE(f.reads, 1);
        QCOMPARE(f.controller->mouseUpLocation(), (PanelPoint { 3, 3 }));
    }

    void onlyANewSelectionShowsTheBubble()
    {
        Fixture f;
        f.selected = u"the quarterly numbers"_s;
        f.select();
        QVERIFY(f.surfaces.bubble);
        // A press and release elsewhere (the tray's menu) while the editor keeps its selection.
        f.controller->handleMouseDown();
        QVERIFY(!f.surfaces.bubble);
        f.select({ 1900, 10 });
        // The second release did lead to a read. The bubble stays away because the text is
        // unchanged, not because the read was skipped.
        QCOMPARE(f.reads, 2);
        QVERIFY(!f.surfaces.bubble);
        // A selection made since: the bubble comes.
        f.controller->handleMouseDown();
        f.selected = u"the yearly numbers"_s;
        f.select();
        QVERIFY(f.surfaces.bubble);
        // Cleared then made again: new each time.
        f.controller->handleMouseDown();
        // An empty read makes the controller forget the last text, so "the yearly numbers" counts
        // as new when it is selected again.
        f.selected.clear();
        f.select();
        QVERIFY(!f.surfaces.bubble);
        f.selected = u"the yearly numbers"_s;
        f.select();
        QVERIFY(f.surfaces.bubble);
    }

    void lateReadsChangeNothing()
    {
        Fixture f;
        f.readTime = 200ms;
        f.controller->handleMouseUp({ 1, 1 });
        f.clock.advance(150ms);
        // At 150 ms the 120 ms wait is over and the 200 ms read is under way. This read ignores
        // stops and runs to its end, so its result has to be dropped when it arrives.
        f.controller->handleMouseDown();
        f.clock.advance(500ms);
        QVERIFY(!f.surfaces.bubble);
        // Our window became active while the read ran.
        f.controller->handleMouseUp({ 1, 1 });
        f.clock.advance(150ms);
        // False when the read began and true before it ended, so checking only at the start would
        // let the bubble through.
        f.ownActive = true;
        f.clock.advance(500ms);
        QVERIFY(!f.surfaces.bubble);
    }

    void actions()
    {
        Fixture f;
        f.select();
        // A question of white space alone is ignored, and the bubble stays open for another try.
        f.controller->perform(QuorvelBubbleAction::ask(u"  \n "_s));
        QVERIFY(f.surfaces.bubble);
        // Explain goes to the panel with the full prompt and a short display text; the result card
        // is not used. Closing the bubble also gives back the hotkeys, once.
        f.controller->perform(Kind::explain);
        QVERIFY(!f.surfaces.bubble);
        QCOMPARE(f.unregistered, 1);
        QCOMPARE(f.panelOpens.size(), 1);
        QCOMPARE(f.panelOpens.first().first, QuorvelBubbleAction(Kind::explain).prompt(f.selected));
        QCOMPARE(f.panelOpens.first().second, u"Explain selected text\n\n\u201Cselected words\u201D"_s);
        QVERIFY(!f.surfaces.result);

        f.reselect();
        // Position 0 is summarize, which opens the card instead of the panel.
        f.controller->handleShortcut(0);
        QVERIFY(f.surfaces.result);
        QCOMPARE(f.model->title(), u"Summary"_s);
        f.clock.advance(1000ms);
        QCOMPARE(f.model->text(), u"The answer"_s);
        // Lies past the six registered keys and must do nothing: the card is still up two steps
        // later.
        f.controller->handleShortcut(7);
        // A press outside leaves the card; a new selection replaces it.
        f.controller->handleMouseDown();
        QVERIFY(f.surfaces.result);
        f.reselect();
        QVERIFY(f.surfaces.bubble);
        QVERIFY(!f.surfaces.result);
        f.controller->handleEscape();
        QVERIFY(!f.surfaces.bubble && !f.surfaces.result);
        QCOMPARE(f.escapeHolds.last(), false);
    }

    // Writing in place needs all three at once: a request is allowed, the read brought a field,
    // and the field's selection is still the one that was read. If one is missing, the answer goes
    // to the card.
    void rewriteInPlaceOrCard_data()
    {
        QTest::addColumn<bool>("canRequest");
        QTest::addColumn<bool>("hasField");
        QTest::addColumn<bool>("selectionMoved");
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("writes in place") << true << true << false << true;
        QTest::newRow("signed out: the card says why") << false << true << false << false;
        QTest::newRow("no writable field: the card") << true << false << false << false;
        QTest::newRow("selection changed since the read: the card") << true << true << true << false;
    }
    void rewriteInPlaceOrCard()
    {
        QFETCH(bool, canRequest);
        QFETCH(bool, hasField);
        QFETCH(bool, selectionMoved);
        QFETCH(bool, inPlace);
        Fixture f;
        const QString original = u"Some selected words here"_s;
        // Offsets 5 to 19 cover "selected words", the same text the fixture's read returns.
        if (hasField)
            f.field = std::make_shared<MemoryTextField>(original, 5, 19);
        f.canRequest = canRequest;
        f.select();
        // Moves the field's selection to "Some" after the read, so writing at the remembered place
        // would no longer match what is selected.
        if (selectionMoved)
            f.field->setSelection(0, 4);
        f.controller->perform(Kind::rewrite);
        // Checked before the clock moves: the choice between field and card is made within
        // perform(), ahead of any answer.
        QCOMPARE(f.surfaces.result, !inPlace);
        QCOMPARE(f.controller->isWritingInPlace(), inPlace);
        f.clock.advance(1000ms);
        if (inPlace) {
            QTRY_COMPARE(f.field->all(), u"Some The answer here"_s);
            // The caret ends behind the new text: it starts at 5 and "The answer" has 10
            // characters.
            QCOMPARE(f.field->caret, 15);
            QVERIFY(!f.controller->isWritingInPlace());
            QCOMPARE(f.escapeHolds.last(), false);
        } else {
            if (!canRequest)
                QCOMPARE(f.model->errorMessage(), QuorvelResultModel::signedOutText());
            // On the card's route the field must not be touched, even when there is one.
            if (f.field)
                QCOMPARE(f.field->all(), original);
        }
    }

    void inPlaceErrorRestoresAndShowsTheCard()
    {
        Fixture f;
        f.failAnswer = true;
        f.field = std::make_shared<MemoryTextField>(u"Some selected words here"_s, 5, 19);
        f.select();
        f.controller->perform(Kind::fixGrammar);
        // At 100 ms the text, sent at 10 ms, is already in the field, while the error, due at 210
        // ms, is still to come.
        f.clock.advance(100ms);
        QVERIFY(f.field->all() != u"Some selected words here"_s);
        f.clock.advance(500ms);
        // The error takes the partial answer out again and puts the original words back; the card
        // then shows the message.
        QCOMPARE(f.field->all(), u"Some selected words here"_s);
        QVERIFY(f.surfaces.result);
        QCOMPARE(f.model->errorMessage(), u"The model stopped answering."_s);
    }

    void quitLetsAReadEndOrStopsIt_data()
    {
        QTest::addColumn<bool>("endsInTime");
        QTest::newRow("ends within the wait") << true;
        QTest::newRow("stopped after the wait") << false;
    }

    void quitLetsAReadEndOrStopsIt()
    {
        QFETCH(bool, endsInTime);
        Fixture f;
        f.readTime = 300ms;
        // Needed for the second row, where nobody advances the clock: only a stop can end that
        // read's sleep.
        f.readsHonourStop = true;
        f.controller->handleMouseUp({ 300, 400 });
        f.clock.advance(120ms);
        QCOMPARE(f.reads, 1);
        if (endsInTime)
            QTimer::singleShot(30ms, [&f] { f.clock.advance(300ms); });
        QElapsedTimer waited;
        waited.start();
        // Must report success in both rows, whether the read ended by itself or was stopped after
        // the 100 ms limit.
        QVERIFY(f.controller->finishAtQuit(endsInTime ? 5'000ms : 100ms));
        QCOMPARE(f.readsEnded, 1);
        // Less than the 5 s allowed, so the wait must have ended with the read and not run to its
        // limit.
        if (endsInTime)
            QVERIFY2(waited.elapsed() < 4'000, "the quit waited past the read's end");
        // Nothing shows and no read starts once the quit began.
        QVERIFY(!f.surfaces.bubble);
        // A different text, so that a missing bubble cannot be put down to an unchanged selection.
        f.selected = u"another selection"_s;
        f.select();
        QCOMPARE(f.reads, 1);
        QVERIFY(!f.surfaces.bubble);
    }

    void switchingOffStopsEverything()
    {
        Fixture f;
        f.select();
        // The clock is not moved after this, so the answer's first 10 ms are still running and the
        // model is streaming when the switch goes off.
        f.controller->perform(Kind::translate);
        QVERIFY(f.model->isStreaming());
        f.controller->switchOff();
        QVERIFY(!f.model->isStreaming());
        QVERIFY(!f.surfaces.result && !f.surfaces.bubble);
        // switchOff() ends what is under way; the setting behind isBubbleEnabled is separate, and
        // the fixture turns it off by hand.
        f.enabled = false;
        f.select();
        QVERIFY(!f.surfaces.bubble);
    }
};

QTEST_GUILESS_MAIN(BubbleControllerTest)
#include "bubblecontrollertest.moc"
