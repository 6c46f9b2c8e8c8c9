/*
 * Drives the mail service through its asynchronous calls, from a home without any mail folder to
 * one whose tree grows between two searches. One service object lives through the whole test, so
 * it has to notice the folder and the later message by itself. The helpers turn each task into an
 * outcome on the test's thread, which lets a store error be compared like a value.
 */
#include "platform/mail/LocalMailService.h"

#include "base/async/Outcome.h"
#include "support/MaildirFixture.h"

#include <QCoroTask>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimeZone>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;

namespace {

// Waiting runs the event loop until the task is done. A failure is held in the outcome and thrown
// only when value() is called.
template <typename T> Outcome<T> serviceOutcome(QCoro::Task<T> task)
{
    return QCoro::waitFor(settle(std::move(task)));
}

// Empty when the outcome holds a value. Only store errors are caught, so another exception still
// fails the test.
std::optional<LocalMailStore::StoreError::Kind> storeErrorOf(const auto &outcome)
{
    try {
        (void)outcome.value();
    } catch (const LocalMailStore::StoreError &error) {
        return error.kind();
    }
    return std::nullopt;
}

} // namespace

class LocalMailServiceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void searchesAfterRefreshingOnItsWorker()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString home = dir.path() + u"/home"_s;
        // The tilde stands for the home passed in, not for the user's real one: availability()
        // below reports home + "/mail".
        LocalMailService service(home, u"~/mail"_s, dir.path() + u"/mail-index.sqlite"_s);

        // No root yet: the model is told there is no local mail folder.
        const auto none = serviceOutcome(service.search(LocalMailStore::Query()));
        QCOMPARE(storeErrorOf(none), std::optional(LocalMailStore::StoreError::Kind::noStore));
        QCOMPARE(serviceOutcome(service.vocabulary()).value(), QStringList());

        MaildirFixture tree(home + u"/mail"_s);
        MaildirFixture::Mail mail;
        mail.subject = "Weekly report";
        tree.add(QString(), u"1.a"_s, mail);
        QCOMPARE(service.availability(), LocalMailStore::Availability::ready(home + u"/mail"_s));
        // The word is in both subjects, so the same query finds one message now and two after the
        // second is added.
        LocalMailStore::Query query = LocalMailStore::parseQuery(u"report"_s, 5, QDateTime::currentDateTimeUtc());
        const auto found = serviceOutcome(service.search(query));
        QCOMPARE(found.value().messages.size(), 1);

        // A message that arrives later is seen by the next call, which refreshes first.
        mail.subject = "Second report";
        tree.add(QString(), u"2.a"_s, mail, QString(), true);
        const auto again = serviceOutcome(service.search(query));
        QCOMPARE(again.value().messages.size(), 2);
        const auto read = serviceOutcome(service.readMessage(again.value().messages.first().id));
        QCOMPARE(read.value().body, std::optional<QString>(u"Hi there."_s));
    }
};

QTEST_GUILESS_MAIN(LocalMailServiceTest)
#include "localmailservicetest.moc"
