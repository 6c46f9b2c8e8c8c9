// The floating approval panel's rules and its keeper: sizes by flow and selection, the corner it
// is pinned to, the hide that waits for the deck's fade on the manual clock (and is called off by
// a new draft), the deck's selection fallback, chips and remembered last card, and the deck drawn
// offscreen with its strip and Ctrl+digit keys.
#include "approvals/ApprovalCenter.h"
#include "approvals/ApprovalDeckModel.h"

#include "base/async/ManualClock.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

// Checks the approval panel from its rules up to its QML: functions that size and place it, the
// center that makes, shows and hides the window, and the deck model that chooses the card. Most
// tests change the flows in DeckFixture, call publish, and then read what RecordingPanel noted.
// Center and deck read the flows through callbacks, so a change takes effect only once they are
// told of it. The hide delay runs on the manual clock, so a test decides when it ends. This macro
// lets ApprovalFlows be a column in the test tables.
Q_DECLARE_METATYPE(ApprovalFlows)

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

/// A panel that records what the center asks of it.
class RecordingPanel : public ApprovalPanelWindow {
public:
    bool shown = false;
    // Counts the calls, which tells a mere resize from showing the panel anew.
    int presented = 0;
    QSizeF contentSize;
    // An empty optional stands for having no screen.
    std::optional<QRectF> frame = QRectF(0, 0, 1440, 875);

    bool isShown() const override { return shown; }
    std::optional<QRectF> visibleFrame() const override { return frame; }
    void setContentSize(const QSizeF &size) override { contentSize = size; }
    void present() override
    {
        ++presented;
        shown = true;
    }
    void orderOut() override { shown = false; }
};

// Builds a Linear write that waits for approval; only the kind is set, as the expected panel
// height depends on it.
LinearFlowState linearReview(LinearWriteDraft::Kind kind)
{
    LinearWriteDraft draft;
    draft.kind = kind;
    return LinearFlowState::approval(draft);
}

// The activity text matters to the size: choosingRepo with a text gets the small panel, without
// one the full card.
PullRequestCardState pullRequestAt(PullRequestCardState::Stage stage, std::optional<QString> activity = {})
{
    return { stage, std::move(activity), true };
}

/// A center and a deck over flows the test sets, on the manual clock.
struct DeckFixture {
    // The order of the members matters: the center takes the clock's address and the deck takes
    // the center, so each has to be built after what it uses.
    ManualClock clock;
    ApprovalFlows flows;
    bool reduceMotion = false;
    // Borrowed from the center, which owns the window; it stays null until the center first needs
    // one.
    RecordingPanel *panel = nullptr;
    ApprovalCenter center { { &clock, [this] { return flows; },
        [this](ApprovalCenter &) {
            auto made = std::make_unique<RecordingPanel>();
            panel = made.get();
            return made;
        },
        [this] { return reduceMotion; } } };
    ApprovalDeckModel deck { center, [this] { return flows; } };

    // The deck comes first, because it may move the selection; the center then sizes the panel for
    // the selection that has been settled.
    void publish()
    {
        deck.flowsChanged();
        center.updatePanel();
    }
};

} // namespace

class ApprovalDeckTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void panelSizeFollowsTheSelectedCard_data()
    {
        QTest::addColumn<ApprovalFlows>("flows");
        QTest::addColumn<int>("selection");
        QTest::addColumn<QSizeF>("size");
        using Stage = PullRequestCardState::Stage;
        ApprovalFlows generating;
        generating.email = EmailFlowState::approval({});
        // A draft still being written gets the small progress size, although its flow is already
        // at approval.
        generating.emailDraftIsGenerating = true;
        QTest::newRow("e-mail being written") << generating << int(ApprovalKind::email) << QSizeF(340, 76);
        ApprovalFlows pr;
        pr.pullRequest = pullRequestAt(Stage::review);
        QTest::newRow("pull request review") << pr << int(ApprovalKind::pullRequest) << QSizeF(460, 530);
        ApprovalFlows prAndMail = pr;
        prAndMail.email = EmailFlowState::approval({});
        // The e-mail card alone is 520 high; a second pending kind adds 38 for the strip, giving
        // 558.
        QTest::newRow("two kinds, e-mail selected") << prAndMail << int(ApprovalKind::email) << QSizeF(460, 558);
        // Linear is not pending, so the pull request decides: 530 + 38 = 568.
        QTest::newRow("two kinds, absent kind selected: the first decides")
            << prAndMail << int(ApprovalKind::linearIssue) << QSizeF(460, 568);
        for (const auto &[kind, name, height] :
            { std::tuple { LinearWriteDraft::Kind::update, "update", 380.0 },
                std::tuple { LinearWriteDraft::Kind::comment, "comment", 520.0 },
                std::tuple { LinearWriteDraft::Kind::createIssue, "create", 560.0 } }) {
            ApprovalFlows linear;
            linear.linear = linearReview(kind);
            QTest::newRow(name) << linear << int(ApprovalKind::linearIssue) << QSizeF(460, height);
        }
        ApprovalFlows submitting;
        submitting.linear = LinearFlowState::running({});
        // The selection names a kind that is not pending, so the size comes from the Linear flow,
        // which is being sent.
        QTest::newRow("lone Linear write being sent") << submitting << int(ApprovalKind::email) << QSizeF(340, 76);
        ApprovalFlows loading;
        loading.pullRequest = pullRequestAt(Stage::choosingRepo, u"Loading GitHub repositories…"_s);
        QTest::newRow("repositories loading") << loading << int(ApprovalKind::pullRequest) << QSizeF(340, 76);
        ApprovalFlows choosing;
        // The same stage as the loading row but without an activity text, so the full card is
        // sized.
        choosing.pullRequest = pullRequestAt(Stage::choosingRepo);
        QTest::newRow("choosing a repository") << choosing << int(ApprovalKind::pullRequest) << QSizeF(460, 490);
        QTest::newRow("nothing pending") << ApprovalFlows {} << int(ApprovalKind::email) << QSizeF(0, 0);
    }
    void panelSizeFollowsTheSelectedCard()
    {
        QFETCH(ApprovalFlows, flows);
        QFETCH(int, selection);
        QTEST(ApprovalDeckLogic::panelSize(flows, ApprovalKind(selection)), "size");
    }

    void thePanelIsPinnedToTheTopRight_data()
    {
        QTest::addColumn<QRectF>("visible");
        QTest::addColumn<double>("contentHeight");
        QTest::addColumn<QRectF>("frame");
        // y up: the visible frame's top edge is y + height.
        QTest::newRow("room enough") << QRectF(0, 0, 1440, 900) << 558.0 << QRectF(1440 - 460 - 14, 900 - 558 - 14, 460, 558);
        // A margin of 14 is kept above and below: 500 - 28 leaves 472, and the frame starts at y =
        // 14.
        QTest::newRow("short screen") << QRectF(0, 0, 1440, 500) << 472.0 << QRectF(1440 - 460 - 14, 14, 460, 472);
        // The height limit gives 240 even on this screen, but the frame is cut to what fits: 200 -
        // 28 = 172.
        QTest::newRow("very short: 240 asked, 172 given")
            << QRectF(0, 0, 1440, 200) << 240.0 << QRectF(1440 - 460 - 14, 200 - 172 - 14, 460, 172);
        // The expected right and top edges, 1426 and 861, lie 14 inside 1440 and 875.
        QTest::newRow("no screen") << ApprovalDeckLogic::fallbackVisibleFrame() << 558.0
                                   << QRectF(1426 - 460, 861 - 558, 460, 558);
    }
    void thePanelIsPinnedToTheTopRight()
    {
        QFETCH(QRectF, visible);
        QFETCH(double, contentHeight);
        // The limit is applied before anchoring, so the table checks both steps: the limited
        // height and the final frame.
        const double limited = std::min(558.0, ApprovalDeckLogic::maxContentHeight(visible.height()));
        QCOMPARE(limited, contentHeight);
        QTEST(ApprovalDeckLogic::anchoredFrame(QRectF(0, 0, 460, limited), visible), "frame");
    }

    void hidingWaitsForTheFadeAndANewDraftCallsItOff()
    {
        DeckFixture f;
        // With nothing pending the center does not even make a window.
        f.center.updatePanel();
        QCOMPARE(f.center.panelState(), ApprovalCenter::PanelState::notMade);

        f.flows.email = EmailFlowState::approval({});
        f.publish();
        QVERIFY(f.panel);
        QCOMPARE(f.center.panelState(), ApprovalCenter::PanelState::shown);
        QCOMPARE(f.panel->contentSize, QSizeF(460, 520));
        QCOMPARE(f.panel->presented, 1);

        f.flows.email.reset();
        f.publish();
        // The panel stays on screen while the hide is only scheduled.
        QCOMPARE(f.center.panelState(), ApprovalCenter::PanelState::hideScheduled);
        f.clock.advance(100ms);
        QVERIFY(f.panel->shown);
        // A new draft within the delay: the hide is called off and the panel is not presented again.
        f.flows.linear = linearReview(LinearWriteDraft::Kind::update);
        f.publish();
        // Together with the 100 ms before, this passes the 180 ms delay, so a hide that was still
        // pending would have come due.
        f.clock.advance(200ms);
        // Lets queued work run, so that a late hide would show up in the checks below.
        QCoreApplication::processEvents();
        QCOMPARE(f.center.panelState(), ApprovalCenter::PanelState::shown);
        QCOMPARE(f.panel->presented, 1);
        QCOMPARE(f.panel->contentSize, QSizeF(460, 380));

        f.flows.linear.reset();
        f.publish();
        // One millisecond short of the delay; the next advance completes the 180 ms.
        f.clock.advance(179ms);
        QCoreApplication::processEvents();
        QVERIFY(f.panel->shown);
        f.clock.advance(1ms);
        QTRY_COMPARE(f.center.panelState(), ApprovalCenter::PanelState::hidden);

        // Shown again: presented anew. With reduce motion it goes at once.
        f.flows.email = EmailFlowState::failed(u"Not sent."_s, {});
        f.publish();
        QCOMPARE(f.panel->presented, 2);
        // The center asks for this through its callback, so the change counts from the next update
        // on.
        f.reduceMotion = true;
        f.flows.email.reset();
        f.publish();
        // Hidden without moving the clock, so no delay was involved.
        QCOMPARE(f.center.panelState(), ApprovalCenter::PanelState::hidden);
    }

    void contentHeightIsLimitedByTheScreen()
    {
        DeckFixture f;
        f.flows.linear = linearReview(LinearWriteDraft::Kind::createIssue);
        f.center.updatePanel();
        // The panel exists only after the first update, so its frame cannot be changed earlier.
        f.panel->frame = QRectF(0, 0, 1440, 200);
        f.center.updatePanel();
        // The card asks for 560, and a screen 200 high limits that to 240.
        QCOMPARE(f.panel->contentSize, QSizeF(460, 240));
        f.panel->frame.reset();
        f.center.updatePanel();
        // Without a screen the fallback frame is used, which is tall enough for the full 560.
        QCOMPARE(f.panel->contentSize, QSizeF(460, 560));
    }

    void theSelectionFallsBackAndChipsCountFromOne()
    {
        DeckFixture f;
        f.flows.email = EmailFlowState::approval({});
        f.flows.linear = linearReview(LinearWriteDraft::Kind::comment);
        f.publish();
        // The pull request is not pending: the first pending kind is selected and the center follows.
        QCOMPARE(f.deck.selection(), ApprovalKind::email);
        QCOMPARE(f.center.selection(), ApprovalKind::email);
        QVERIFY(f.deck.showsStrip());
        QCOMPARE(f.deck.stripLabel(), u"2 waiting"_s);
        const QVariantList chips = f.deck.chips();
        QCOMPARE(chips.size(), 2);
        QCOMPARE(chips.at(0).toMap()[u"tooltip"_s].toString(), u"Show Gmail approval (Ctrl+1)"_s);
        // The digit is the place among the pending kinds, not a fixed number per kind: Linear is
        // second here because no pull request waits.
        QCOMPARE(chips.at(1).toMap()[u"tooltip"_s].toString(), u"Show Linear approval (Ctrl+2)"_s);
        QVERIFY(chips.at(0).toMap()[u"selected"_s].toBool());

        // Positions count from one, as the digit keys do.
        f.deck.selectPosition(2);
        QCOMPARE(f.deck.activeKind(), ApprovalKind::linearIssue);
        QCOMPARE(f.panel->contentSize, QSizeF(460, 500 + 38 + 20));

        // The selected flow goes while another stays: the selection moves and the panel resizes.
        f.flows.linear.reset();
        f.publish();
        QCOMPARE(f.deck.selection(), ApprovalKind::email);
        // With one kind left the strip's 38 are gone and the e-mail card is back at 520.
        QCOMPARE(f.panel->contentSize, QSizeF(460, 520));
        QVERIFY(!f.deck.showsStrip());
    }

    void theLastCardStaysDrawnWhileItFades()
    {
        DeckFixture f;
        f.deck.registerCard(ApprovalKind::email, QUrl(u"qrc:/cards/Email.qml"_s));
        f.flows.email = EmailFlowState::approval({});
        f.publish();
        QVERIFY(f.deck.isPresented());
        f.flows.email = EmailFlowState::running({});
        // Publishing the running state lets the deck see it, so that this and not the approval is
        // what it keeps after the flow ends.
        f.publish();
        f.flows.email.reset();
        f.publish();
        QVERIFY(!f.deck.isPresented());
        // The fading card is still drawn but must not take clicks, since its flow is already gone.
        QVERIFY(!f.deck.acceptsClicks());
        QCOMPARE(f.deck.displayedKinds(), QList<ApprovalKind> { ApprovalKind::email });
        QVERIFY(f.deck.displayedFlows().email == EmailFlowState::running({}));
        // With a card registered for e-mail, even the running flow gives a card; the Linear flow
        // in the next test has none registered and gives a progress row.
        QCOMPARE(f.deck.card()[u"type"_s].toString(), u"card"_s);
        // Keys do nothing while it fades.
        f.deck.selectPosition(1);
        QCOMPARE(f.deck.selection(), ApprovalKind::email);
    }

    void workingFlowsShowAProgressRow_data()
    {
        QTest::addColumn<ApprovalFlows>("flows");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("canCancel");
        ApprovalFlows linear;
        LinearWriteDraft comment;
        comment.kind = LinearWriteDraft::Kind::comment;
        linear.linear = LinearFlowState::running(comment);
        QTest::newRow("Linear comment") << linear << u"Adding Linear comment…"_s << false;
        ApprovalFlows pr;
        pr.pullRequest = pullRequestAt(PullRequestCardState::Stage::preparing, u"Preparing GitHub changes…"_s);
        QTest::newRow("pull request being prepared") << pr << u"Preparing GitHub changes…"_s << true;
    }
    void workingFlowsShowAProgressRow()
    {
        QFETCH(ApprovalFlows, flows);
        ManualClock clock;
        int cancelled = 0;
        // No window factory is given, since this test looks only at the deck.
        ApprovalCenter center({ &clock, [&] { return flows; }, {}, {} });
        ApprovalDeckModel deck(center, [&] { return flows; }, { [&] { ++cancelled; } });
        deck.flowsChanged();
        const QVariantMap card = deck.card();
        QCOMPARE(card[u"type"_s].toString(), u"progress"_s);
        QTEST(card[u"title"_s].toString(), "title");
        QTEST(card[u"canCancel"_s].toBool(), "canCancel");
        // Called for both rows on purpose: where canCancel is false, the callback must not run.
        deck.cancelProgress();
        QCOMPARE(cancelled, card[u"canCancel"_s].toBool() ? 1 : 0);
    }

    // Offscreen: two kinds give the strip with two chips; Ctrl+2 picks the second.
    void theDeckDrawsItsStripAndAnswersCtrlDigits()
    {
        DeckFixture f;
        f.flows.email = EmailFlowState::approval({});
        // The default draft is for a new issue, which is where the progress title at the end comes
        // from.
        f.flows.linear = LinearFlowState::running({});
        f.publish();
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"ApprovalDeck.qml"_s));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        std::unique_ptr<QQuickItem> deck(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue<QObject *>(&f.deck) } })));
        QVERIFY2(deck, qPrintable(component.errorString()));
        QQuickWindow window;
        window.resize(460, 578);
        deck->setParentItem(window.contentItem());
        deck->setSize(QSizeF(460, 578));
        window.show();
        window.requestActivate();
        // The key press below needs an active window, so the test waits for activation and not
        // just for exposure.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto *strip = deck->findChild<QQuickItem *>(u"selectorStrip"_s);
        QVERIFY(strip);
        QTRY_VERIFY(strip->isVisible());
        // The model's label is "2 waiting"; the strip shows it in capitals.
        QCOMPARE(deck->findChild<QQuickItem *>(u"stripLabel"_s)->property("text").toString(), u"2 WAITING"_s);
        QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
        QCOMPARE(f.deck.activeKind(), ApprovalKind::linearIssue);
        auto *progress = deck->findChild<QQuickItem *>(u"deckProgress"_s);
        // Linear has no card registered and is being sent, so selecting it brings up the progress
        // row.
        QTRY_VERIFY(progress->isVisible());
        QCOMPARE(progress->property("title").toString(), u"Creating Linear issue…"_s);
    }
};

QTEST_MAIN(ApprovalDeckTest)
#include "approvaldecktest.moc"
