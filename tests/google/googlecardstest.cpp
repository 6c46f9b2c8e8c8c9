// The deletion card's texts and its answers through the review flows, and what the notice before
// the Google sign-in discloses: its accesses, the scopes the sign-in asks for, and the notice drawn
// offscreen with its two buttons.
#include "integrations/google/CalendarDeleteSheetLogic.h"
#include "integrations/google/GoogleDataDisclosure.h"
#include "integrations/google/GoogleOAuth.h"
#include "integrations/google/ui/CalendarDeleteCard.h"
#include "integrations/google/ui/GoogleConnection.h"

#include "conversation/ReviewFlows.h"
#include "platform/ui/QmlEngineSetup.h"
#include "support/QuickItems.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// Checks what the calendar deletion card and the notice before the Google sign-in say and do. The
// text helpers are compared with rows of sample events, while the card is driven through
// ReviewFlows with a fake delete: a failure, a retry, then a cancellation. The scopes and titles
// of the disclosure are compared as ordered lists. Both QML screens are then created against one
// shared engine, which has to be prepared before the first of them loads. Registering the event
// type lets it travel as a test data column.
Q_DECLARE_METATYPE(GoogleToolLogic::CalendarEvent)

using namespace Qt::StringLiterals;

namespace {

// A fixed zone keeps the expected clock times independent of the machine's own. The same zone
// builds the events and formats them, so 9:00 goes in and 9:00 AM comes out.
const QTimeZone berlin("Europe/Berlin");

// Builds an event in the Berlin zone with generated guests guest0, guest1 and so on; zero guests
// leaves the list empty. No location is set, which the card test relies on. startHour must be 0 to
// 23, or QTime is invalid.
GoogleToolLogic::CalendarEvent deletableEvent(const QString &title, int guests, bool allDay, int startHour, int hours)
{
    GoogleToolLogic::CalendarEvent made;
    made.id = u"e1"_s;
    made.title = title;
    made.start = QDateTime(QDate(2025, 3, 4), QTime(startHour, 0), berlin);
    // The length is added as elapsed seconds, so an event may run past midnight: 23:00 plus 2
    // hours ends at 1:00 on March 5.
    made.end = made.start.addSecs(3600LL * hours);
    made.allDay = allDay;
    for (int i = 0; i < guests; ++i)
        made.attendees.append({ u"guest%1@example.com"_s.arg(i), std::nullopt, {}, i == 0, false, false, false });
    return made;
}

} // namespace

class GoogleCardsTest : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;

private Q_SLOTS:
    // Runs once before all the tests, so the QML tests find the shared engine ready.
    void initTestCase() { QmlEngineSetup::prepare(m_engine); }

    void deletionTexts_data()
    {
        QTest::addColumn<GoogleToolLogic::CalendarEvent>("shown");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("when");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("footnote");
        QTest::addColumn<QString>("detail");
        // A null title must give the placeholder, and without guests the footnote warns about
        // permanence instead of mentioning a cancellation.
        QTest::newRow("untitled, alone") << deletableEvent(QString(), 0, false, 9, 1) << u"(no title)"_s
                                         << u"Tue, Mar 4 · 9:00 AM – 10:00 AM"_s << u"0 GUESTS ON IT"_s
                                         << u"This can't be undone."_s << u"Google is deleting the event."_s;
        // The end falls on the next day, yet only the start day is named. One guest also checks
        // the singular caption.
        QTest::newRow("one guest, past midnight") << deletableEvent(u"Late"_s, 1, false, 23, 2) << u"Late"_s
                                                  << u"Tue, Mar 4 · 11:00 PM – 1:00 AM"_s << u"1 GUEST ON IT"_s
                                                  << u"Guests will be told it's cancelled."_s
                                                  << u"Google is deleting the event and cancelling it for the guests."_s;
        // 72 hours from midnight reach March 7, but an all-day event shows its first day and no
        // times.
        QTest::newRow("all day over days, two guests") << deletableEvent(u"Trip"_s, 2, true, 0, 72) << u"Trip"_s
                                                       << u"Tue, Mar 4 · all day"_s << u"2 GUESTS ON IT"_s
                                                       << u"Guests will be told it's cancelled."_s
                                                       << u"Google is deleting the event and cancelling it for the guests."_s;
    }
    void deletionTexts()
    {
        QFETCH(GoogleToolLogic::CalendarEvent, shown);
        // A pinned locale fixes the month names and the 12-hour clock that the rows expect.
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        // A locale whose short time style carries seconds still shows hours and minutes.
        QCOMPARE(CalendarDeleteSheet::whenText(shown, berlin, QLocale::c()).section(u" · "_s, 1).contains(u":00:00"_s), false);
        QTEST(CalendarDeleteSheet::shownTitle(shown), "title");
        // Some locale data puts a narrow no-break space before AM and PM; swapping it for a plain
        // space makes the expected texts match either way.
        QTEST(CalendarDeleteSheet::whenText(shown, berlin, english).replace(QChar(0x202F), u' '), "when");
        QTEST(CalendarDeleteSheet::guestsCaption(shown.attendees.size()), "caption");
        QTEST(CalendarDeleteSheet::footnote(shown), "footnote");
        QTEST(CalendarDeleteSheet::deletingDetail(shown), "detail");
    }

    // Sends three requests in turn through one flows object and one card: the first fails and is
    // retried, the second is kept, the third is only drawn. Each must be finished before the next
    // begins.
    void deletionCardAnswers()
    {
        ReviewFlows flows;
        bool failNext = true;
        ReviewFlows::Writes writes;
        writes.deleteCalendarEvent = [&failNext](GoogleToolLogic::CalendarEvent) -> QCoro::Task<void> {
            // std::exchange returns the old flag and clears it, so the first call throws and later
            // ones succeed.
            if (std::exchange(failNext, false))
                throw std::runtime_error("Google said no.");
            // This makes the lambda a coroutine, so the exception above is held in the task and
            // reaches whoever awaits it instead of escaping from the call.
            co_return;
        };
        flows.setWrites(writes);
        CalendarDeleteCard card;
        card.setFlows(&flows);
        QCOMPARE(card.stage(), QString());

        // Stays empty for as long as the request is waiting, which is how the test sees whether
        // the coroutine has resumed.
        std::optional<CalendarDeleteOutcome> outcome;
        // The references are parameters, not captures: the lambda object is gone after this
        // statement while its coroutine is still suspended, so captures would dangle.
        auto asked = [](ReviewFlows &into, std::optional<CalendarDeleteOutcome> &result) -> QCoro::Task<void> {
            result = co_await into.requestCalendarDeleteConfirmation(deletableEvent(u"Sync"_s, 0, false, 9, 1));
        }(flows, outcome);
        // The task starts running at once, so the card already shows the question without a turn
        // of the event loop.
        QCOMPARE(card.stage(), u"confirm"_s);
        QCOMPARE(card.headerTitle(), u"Review before deleting"_s);
        QCOMPARE(card.location(), QString());

        // A failure keeps the call waiting; Try Again deletes; Keep It is ignored while deleting.
        card.confirm();
        QTRY_COMPARE(card.stage(), u"failed"_s);
        QCOMPARE(card.message(), u"Google said no."_s);
        QVERIFY(!outcome);
        card.confirm();
        // No events are processed between the two calls, so this arrives while the retry is under
        // way and must not turn the outcome into a cancellation.
        card.cancel();
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(!outcome->isCancelled());
        QCOMPARE(card.stage(), QString());

        // Keep It answers "cancelled" after the click.
        auto kept = [](ReviewFlows &into, std::optional<CalendarDeleteOutcome> &result) -> QCoro::Task<void> {
            result = co_await into.requestCalendarDeleteConfirmation(deletableEvent(u"Sync"_s, 0, false, 9, 1));
        }(flows, outcome);
        // The first answer is still stored here. Without the reset, the wait below would end at
        // once on that old value. The new request is suspended and has written nothing yet, so
        // nothing is lost.
        outcome.reset();
        card.cancel();
        // The stage has not changed straight after the click; the answer comes only once the event
        // loop runs.
        QCOMPARE(card.stage(), u"confirm"_s);
        QTRY_VERIFY(outcome.has_value());
        QVERIFY(outcome->isCancelled());

        // Drawn: the guests field only with guests, the footer's note.
        auto shown = [](ReviewFlows &into) -> QCoro::Task<void> {
            (void)co_await into.requestCalendarDeleteConfirmation(deletableEvent(u"Sync"_s, 2, false, 9, 1));
        }(flows);
        QQuickWindow window;
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"CalendarDeleteSheet.qml"_s));
        std::unique_ptr<QObject> made(
            component.createWithInitialProperties({ { u"card"_s, QVariant::fromValue<QObject *>(&card) } }));
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *sheet = qobject_cast<QQuickItem *>(made.get());
        // This sets only the visual parent. The unique_ptr still owns the sheet and, being
        // declared after the window, destroys it first.
        sheet->setParentItem(window.contentItem());
        sheet->setSize({ 420, 420 });
        QCOMPARE(QuickTesting::textsOf(sheet, u"calendarDeleteNote"_s, QuickTesting::Visibility::VisibleOnly),
            QStringList { u"Guests will be told it's cancelled."_s });
        QCOMPARE(QuickTesting::itemsNamed(sheet, u"guestsField"_s, QuickTesting::Visibility::VisibleOnly).size(), 1);
        QCOMPARE(QuickTesting::textsOf(sheet, u"guestLine"_s),
            (QStringList { u"guest0@example.com"_s, u"guest1@example.com"_s }));
        QCOMPARE(QuickTesting::itemsNamed(sheet, u"whereField"_s, QuickTesting::Visibility::VisibleOnly).size(), 0);
        // The third request was never answered, so it is taken down before the card and flows go
        // out of scope.
        flows.dismissCalendarDelete();
    }

    // Leaving mail out drops one scope and one title. Titles and scopes don't pair up: four scopes
    // with mail are explained by three titles.
    void disclosure_data()
    {
        QTest::addColumn<bool>("includeMail");
        QTest::addColumn<QStringList>("scopes");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("with mail") << true
                                   << QStringList { u"openid"_s, u"email"_s, QString(GoogleOAuth::calendarScope),
                                          QString(GoogleOAuth::mailSendScope) }
                                   << QStringList { u"Your calendar events"_s, u"Sending email"_s,
                                          u"Your Google email address"_s };
        QTest::newRow("without mail") << false
                                      << QStringList { u"openid"_s, u"email"_s, QString(GoogleOAuth::calendarScope) }
                                      << QStringList { u"Your calendar events"_s, u"Your Google email address"_s };
    }
    void disclosure()
    {
        QFETCH(bool, includeMail);
        QTEST(GoogleDataDisclosure::scopes(includeMail), "scopes");
        QStringList titles;
        for (const GoogleDataDisclosure::Item &item : GoogleDataDisclosure::items(includeMail))
            titles.append(item.title);
        QTEST(titles, "titles");
        // The sign-in asks for exactly what the notice lists.
        QCOMPARE(GoogleOAuth::requestedScopes(), GoogleDataDisclosure::scopes(true));
    }

    void noticeButtons()
    {
        GoogleConnection connection;
        QQuickWindow window;
        QQmlComponent component(&m_engine, QmlEngineSetup::screenUrl(u"GoogleDataNotice.qml"_s));
        std::unique_ptr<QObject> made(component.createWithInitialProperties(
            { { u"connection"_s, QVariant::fromValue<QObject *>(&connection) } }));
        QVERIFY2(made, qPrintable(component.errorString()));
        auto *notice = qobject_cast<QQuickItem *>(made.get());
        notice->setParentItem(window.contentItem());
        notice->setSize({ 800, 600 });
        QCOMPARE(QuickTesting::itemsNamed(notice, u"noticeItem"_s).size(), 3);
        QCOMPARE(QuickTesting::itemsNamed(notice, u"noticeCommitment"_s).size(), 4);
        QVERIFY(GoogleDataDisclosure::commitments().last().contains(u"keyring"_s));
        QVERIFY(connection.noticePolicy().contains(u"(https://developers.google.com/terms/api-services-user-data-policy)"_s));
        // The string form of the signal is needed because these signals belong to the QML item and
        // have no C++ member to point to.
        QSignalSpy continued(notice, SIGNAL(continueRequested()));
        QSignalSpy cancelled(notice, SIGNAL(cancelRequested()));
        // Emits the button's signal by name, without mouse events, so position and focus play no
        // part. The handlers run directly, and the counts can be read without waiting.
        QMetaObject::invokeMethod(QuickTesting::itemsNamed(notice, u"noticeContinue"_s).first(), "clicked");
        QMetaObject::invokeMethod(QuickTesting::itemsNamed(notice, u"noticeCancel"_s).first(), "clicked");
        QCOMPARE(continued.count(), 1);
        QCOMPARE(cancelled.count(), 1);
    }
};

// Creates a GUI application, which the QQuickWindow instances need.
QTEST_MAIN(GoogleCardsTest)
#include "googlecardstest.moc"
