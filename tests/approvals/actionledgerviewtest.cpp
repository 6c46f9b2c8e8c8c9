// The action list's rows: ages on the manual clock with its minute tick, review buttons, the
// request's finished actions, and opening only safe destinations through the desktop's handler.
#include "approvals/ActionLedgerViewLogic.h"
#include "approvals/ActionLedgerViewModel.h"

#include "base/async/ManualClock.h"
#include "platform/ui/QmlEngineSetup.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <QtGui/QDesktopServices>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Checks the action list at three levels: the functions that word ages and button titles, a view
// model over a real ledger, and the QML screen bound to that view model. Records come from
// viewRecord and are dated relative to this one noon, so an expected age is a plain difference in
// seconds. Tests with a clock start it at the same instant and give it to both the ledger and the
// view model, which keeps record times and ages in step. Clock, ledger and view model are declared
// in that order, so each outlives what refers to it.
const QDateTime ledgerViewNoon = QDateTime(QDate(2026, 3, 10), QTime(12, 0), Qt::LocalTime);

// Only state, time and draft vary between records; a test sets title, workflowID, source or detail
// itself where it needs them.
ActionRecord viewRecord(ActionRecord::State state, const QDateTime &updated, bool withDraft = false)
{
    ActionRecord record = ActionRecord::make(ActionRecord::Service::email, u"Email: Lunch"_s, QString(), state, updated);
    // A non-empty recovery is what counts as having a draft here; an empty JSON object is enough,
    // because these tests never decode it.
    if (withDraft)
        record.recovery = QByteArray("{}");
    return record;
}

} // namespace

/// Receives the links the desktop would open.
class LinkCatcher : public QObject {
    Q_OBJECT
public:
    // Kept in order of arrival, so comparing the whole list checks both which links came and that
    // no others did.
    QList<QUrl> opened;
public Q_SLOTS:
    // setUrlHandler finds this method by its name in a string, so it has to stay a slot called
    // handle that takes one QUrl.
    void handle(const QUrl &url) { opened.append(url); }
};

class ActionLedgerViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void agesReadAsTheListShowsThem_data()
    {
        // The column type must match the type in QFETCH exactly, hence the qint64 casts in the
        // rows.
        QTest::addColumn<qint64>("secondsBefore");
        QTest::addColumn<QString>("age");
        QTest::newRow("59 s") << qint64(59) << u"just now"_s;
        QTest::newRow("60 s") << qint64(60) << u"1 min ago"_s;
        // The last second before the hour: 3599 / 60 is 59 whole minutes, with the rest dropped.
        QTest::newRow("3599 s") << qint64(3599) << u"59 min ago"_s;
        // A negative offset puts the record at 12:10, ten minutes ahead of now; it must not give a
        // negative age.
        QTest::newRow("in the future") << qint64(-600) << u"just now"_s;
        // Three hours before noon is 09:00 on the same day, so the time of day is shown instead of
        // a count.
        QTest::newRow("earlier today") << qint64(3 * 3600) << QLocale::c().toString(QTime(9, 0), QLocale::ShortFormat);
        // Twenty hours before noon is 16:00 on March 9. Less than a day has passed, so it is the
        // calendar date that decides.
        QTest::newRow("yesterday") << qint64(20 * 3600) << u"yesterday"_s;
        // Seven times 24 hours lands around midday on March 3, far enough from midnight that a
        // daylight saving shift cannot change the date.
        QTest::newRow("last week") << qint64(7 * 24 * 3600) << u"Mar 3"_s;
    }
    void agesReadAsTheListShowsThem()
    {
        QFETCH(qint64, secondsBefore);
        const QDateTime updated = ledgerViewNoon.addSecs(-secondsBefore);
        // Now, today's date and the locale are all passed in, so the expected texts do not depend
        // on the day or language of the machine.
        QTEST(ActionLedgerViewLogic::relativeTime(updated, ledgerViewNoon, ledgerViewNoon.date(), QLocale::c()),
            "age");
    }

    void reviewButtonsFollowTheDraftAndState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("withDraft");
        QTest::addColumn<QString>("title");
        using S = ActionRecord::State;
        QTest::newRow("drafted") << int(S::drafted) << true << u"Review draft"_s;
        QTest::newRow("awaiting") << int(S::awaiting) << true << u"Review draft"_s;
        QTest::newRow("failed") << int(S::failed) << true << u"Review & retry"_s;
        QTest::newRow("uncertain") << int(S::uncertain) << true << u"Review & retry"_s;
        // Even a completed action offers the button as long as its draft is still there.
        QTest::newRow("completed") << int(S::completed) << true << u"Review & retry"_s;
        // The draft is present, so the state alone withholds the button.
        QTest::newRow("sending: none") << int(S::submitting) << true << QString();
        // The same state as the "failed" row, so the missing draft is the only thing that takes
        // the button away.
        QTest::newRow("no draft: none") << int(S::failed) << false << QString();
    }
    void reviewButtonsFollowTheDraftAndState()
    {
        QFETCH(int, state);
        QFETCH(bool, withDraft);
        const ActionRecord record = viewRecord(ActionRecord::State(state), ledgerViewNoon, withDraft);
        // No button is an empty optional; it becomes an empty string here so that the table can
        // express it.
        QTEST(ActionLedgerViewLogic::reviewButtonTitle(record).value_or(QString()), "title");
    }

    void theListShowsWaitingDraftsTheirRequestAndFreshAges()
    {
        ManualClock clock({}, ledgerViewNoon.toUTC());
        ActionLedger ledger(nullptr, clock);
        const QUuid request = QUuid::createUuid();
        // At 30 seconds old this is the newest of the four records, and the test expects it as the
        // first row.
        ActionRecord draft = viewRecord(ActionRecord::State::awaiting, ledgerViewNoon.addSecs(-30), true);
        draft.workflowID = request;
        ActionRecord a = viewRecord(ActionRecord::State::completed, ledgerViewNoon.addSecs(-40));
        a.title = u"A"_s;
        a.workflowID = request;
        ActionRecord b = viewRecord(ActionRecord::State::completed, ledgerViewNoon.addSecs(-50));
        b.title = u"B"_s;
        b.workflowID = request;
        // Belongs to no request and has no recovery data, yet it still counts as waiting below.
        ActionRecord drafted = viewRecord(ActionRecord::State::drafted, ledgerViewNoon.addSecs(-70));
        for (const ActionRecord &record : { draft, a, b, drafted })
            ledger.add(record);

        QUuid reopened;
        int dismissed = 0;
        ActionLedgerViewModel view(ledger, clock, [&](QUuid id) { reopened = id; }, [&] { ++dismissed; });
        // The awaiting and the drafted record wait; the two completed ones do not count.
        QCOMPARE(view.waitingCount(), 2);
        QVERIFY(view.hasRecords());
        const QVariantMap first = view.rows().first().toMap();
        // The line joins the titles of the completed records that share the draft's workflowID.
        QCOMPARE(first[u"alreadyDone"_s].toString(), u"Already done: A · B"_s);
        QCOMPARE(first[u"statusText"_s].toString(), u"Awaiting approval · just now"_s);
        QCOMPARE(first[u"reviewTitle"_s].toString(), u"Review draft"_s);
        QCOMPARE(first[u"symbol"_s].toString(), u"envelope"_s);

        // The minute tick moves the ages on.
        QSignalSpy redraws(&view, &ActionLedgerViewModel::rowsChanged);
        // The draft's age goes from 30 to 90 seconds, which is one whole minute.
        clock.advance(std::chrono::seconds(60));
        // Keeps the event loop running until the count matches, so the signal may arrive after
        // advance has returned.
        QTRY_COMPARE(redraws.count(), 1);
        QCOMPARE(view.rows().first().toMap()[u"statusText"_s].toString(), u"Awaiting approval · 1 min ago"_s);

        // Ids reach the view model as text without braces, and the callback must get the same
        // QUuid back.
        view.reopen(draft.id.toString(QUuid::WithoutBraces));
        QCOMPARE(reopened, draft.id);
        view.dismiss();
        QCOMPARE(dismissed, 1);
        view.clearFinished();
        // What the request's draft keeps stays; the drafted record without draft data goes.
        QCOMPARE(ledger.records().size(), 3);
    }

    void onlySafeDestinationsReachTheDesktop()
    {
        LinkCatcher catcher;
        QDesktopServices::setUrlHandler(u"https"_s, &catcher, "handle");
        // Registered so that a script link passed on by mistake would land in the catcher and fail
        // the comparison below.
        QDesktopServices::setUrlHandler(u"javascript"_s, &catcher, "handle");
        ManualClock clock({}, ledgerViewNoon.toUTC());
        ActionLedger ledger(nullptr, clock);
        ActionRecord linked = viewRecord(ActionRecord::State::completed, ledgerViewNoon);
        linked.source = QUrl(u"https://example.com/thread"_s);
        // Five seconds older than the linked record, which makes it the last row.
        ActionRecord scripted = viewRecord(ActionRecord::State::completed, ledgerViewNoon.addSecs(-5));
        scripted.source = QUrl(u"javascript:alert(1)"_s);
        scripted.detail = u"Posted."_s;
        ledger.add(linked);
        ledger.add(scripted);
        ActionLedgerViewModel view(ledger, clock, {}, {});
        QVERIFY(view.open(linked.id.toString(QUuid::WithoutBraces)));
        QVERIFY(!view.open(scripted.id.toString(QUuid::WithoutBraces)));
        QCOMPARE(catcher.opened, QList<QUrl> { linked.source.value() });
        const QVariantMap scriptedRow = view.rows().last().toMap();
        QCOMPARE(scriptedRow[u"hasDestination"_s].toBool(), false);
        // Without a destination to open, the tooltip falls back to the record's detail.
        QCOMPARE(scriptedRow[u"tooltip"_s].toString(), u"Posted."_s);
        QCOMPARE(view.rows().first().toMap()[u"tooltip"_s].toString(), u"Open https://example.com/thread"_s);
        // URL handlers apply to the whole process, so both are taken out again before another test
        // runs.
        QDesktopServices::unsetUrlHandler(u"https"_s);
        QDesktopServices::unsetUrlHandler(u"javascript"_s);
    }

    // The screen offscreen: the empty state, then the waiting capsule and the clear button.
    void theScreenShowsEmptyThenWaitingRows()
    {
        ManualClock clock({}, ledgerViewNoon.toUTC());
        ActionLedger ledger(nullptr, clock);
        ActionLedgerViewModel model(ledger, clock, {}, {});
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"ActionLedgerView.qml"_s));
        // The view holds a plain pointer to the model on the stack; being declared later, it is
        // destroyed first.
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue<QObject *>(&model) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        // The lookups go by objectName, so renaming one of these items in the QML breaks the test.
        auto *empty = view->findChild<QObject *>(u"emptyState"_s);
        auto *capsule = view->findChild<QObject *>(u"waitingCapsule"_s);
        auto *clear = view->findChild<QObject *>(u"clearFinishedButton"_s);
        auto *list = view->findChild<QObject *>(u"ledgerList"_s);
        QVERIFY(empty && capsule && clear && list);
        QVERIFY(empty->property("visible").toBool());
        QVERIFY(!capsule->property("visible").toBool());
        QVERIFY(!clear->property("visible").toBool());
        QVERIFY(view->findChild<QObject *>(u"closeButton"_s));

        // A drafted record without draft data is the kind clearFinished removes, so the clear
        // button has something to act on.
        ledger.add(viewRecord(ActionRecord::State::drafted, ledgerViewNoon));
        ledger.add(viewRecord(ActionRecord::State::awaiting, ledgerViewNoon, true));
        QTRY_COMPARE(list->property("count").toInt(), 2);
        QVERIFY(!empty->property("visible").toBool());
        QVERIFY(capsule->property("visible").toBool());
        QVERIFY(clear->property("visible").toBool());
    }

    // The empty state's tray is drawn whole: an inbox tray about as tall as it is wide, not a
    // flat strip.
    void theEmptyTrayIsDrawnWhole()
    {
        ManualClock clock({}, ledgerViewNoon.toUTC());
        ActionLedger ledger(nullptr, clock);
        ActionLedgerViewModel model(ledger, clock, {}, {});
        QQmlEngine engine;
        QmlEngineSetup::prepare(engine);
        QQmlComponent component(&engine, QmlEngineSetup::screenUrl(u"ActionLedgerView.qml"_s));
        std::unique_ptr<QObject> view(
            component.createWithInitialProperties({ { u"model"_s, QVariant::fromValue<QObject *>(&model) } }));
        QVERIFY2(view, qPrintable(component.errorString()));
        QQuickWindow window;
        // The pixel scan below takes anything clearly brighter than black as the glyph, so the
        // background has to be black.
        window.setColor(Qt::black);
        window.resize(520, 360);
        auto *item = qobject_cast<QQuickItem *>(view.get());
        // Sets only the visual parent, which is needed for drawing; the unique_ptr still owns the
        // item.
        item->setParentItem(window.contentItem());
        item->setSize({ 520, 360 });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *symbol = view->findChild<QQuickItem *>(u"emptyStateSymbol"_s);
        QVERIFY(symbol);
        QTRY_VERIFY(symbol->height() > 0);
        // Centred across the whole list, not in the width of its wrapped line.
        QCOMPARE(qRound(symbol->mapToScene(QPointF(symbol->width() / 2, 0)).x()), 520 / 2);
        const QImage grab = window.grabWindow();
        // The grab is in device pixels and the item in scene units: at a ratio of 2, scene row 100
        // is pixel row 200.
        const qreal ratio = grab.devicePixelRatio();
        // The glyph may reach past the symbol's box; look around it, short of the text below.
        const QRectF around = symbol->mapRectToScene(QRectF(-20, -6, symbol->width() + 40, symbol->height() + 12));
        // Starts as a null rectangle, so the first bright pixel united with it becomes the whole
        // box.
        QRect ink;
        for (int y = int(around.top() * ratio); y < int(around.bottom() * ratio); ++y) {
            for (int x = int(around.left() * ratio); x < int(around.right() * ratio); ++x) {
                // The widened area may reach past the image, so the bounds are tested before the
                // pixel is read.
                if (grab.rect().contains(x, y) && qGray(grab.pixel(x, y)) > 20)
                    ink |= QRect(x, y, 1, 1);
            }
        }
        // Needed before the shape check: with no ink both sides would be 0, and 0 >= 0 would pass.
        QVERIFY(!ink.isEmpty());
        // Ink 40 pixels wide must be at least 24 high.
        QVERIFY2(ink.height() >= ink.width() * 0.6,
            qPrintable(u"the tray's ink is %1 x %2 pixels"_s.arg(ink.width()).arg(ink.height())));
    }
};

QTEST_MAIN(ActionLedgerViewTest)
#include "actionledgerviewtest.moc"
