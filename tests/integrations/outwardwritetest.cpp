// Every outward write of every integration against a service that takes the whole request and then
// loses its answer (it closes the connection, or answers only after the client's deadline): the
// write arrives exactly once, and the failure says it may have gone through and names the service
// to check. A write that reached no server fails as definite.
// test-lock: github-token
#include "integrations/EveryClient.h"

#include "base/async/ManualClock.h"
#include "conversation/ledger/OutwardWriteError.h"
#include "integrations/google/EmailAttachments.h"
#include "models/RequestErrorText.h"
#include "support/ClientServerFixture.h"
#include "support/LostAnswer.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace EveryClient;

namespace {

/// @brief One outward write: how it is sent, the request that carries it, the service the user checks.
struct Write {
    // Starts the row's name, followed by the kind of loss, as in "slack: post, reached no server".
    const char *name;
    QByteArray method;
    // Compared for equality with the recorded path, so it has to be the full path the client asks
    // for.
    QString path;
    /// Only requests whose body holds this count (empty: every request to the path).
    QByteArray marker;
    // The expected failure sentence is built from this name, so it must match the client's own
    // name for the service.
    QString service;
    // Runs the call against the given base address and returns its failure, or a null pointer if
    // there was none. The writes here ignore the address, because their clients find the server
    // through the overrides made in init().
    Send send;
};

// Given without dashes. The path expected for the append below has them, so that row also checks
// that the client puts them in.
const QString pageID = u"0123456789abcdef0123456789abcdef"_s;

// Lists the writes to try. The calls run long after this function has returned, so the lambdas
// capture the event and the path by value. A new outward write needs an entry here to be covered
// by all three losses.
QList<Write> writes(const QString &attachmentPath)
{
    const QJsonObject event { { u"summary"_s, u"Review"_s },
        { u"start"_s, QJsonObject { { u"dateTime"_s, u"2026-03-02T10:00:00Z"_s } } },
        { u"end"_s, QJsonObject { { u"dateTime"_s, u"2026-03-02T11:00:00Z"_s } } } };
    return {
        { "slack: post", "POST", u"/api/chat.postMessage"_s, {}, u"Slack"_s,
            [](const QUrl &) { return failureOf(SlackClient::postMessage(u"C1"_s, u"hi"_s, std::nullopt)); } },
        { "slack: reply in a thread", "POST", u"/api/chat.postMessage"_s, {}, u"Slack"_s,
            [](const QUrl &) { return failureOf(SlackClient::postMessage(u"C1"_s, u"hi"_s, u"1.2"_s)); } },
        { "linear: issueCreate", "POST", u"/graphql"_s, "issueCreate", u"Linear"_s,
            [](const QUrl &) {
                // Linear's writes all go to /graphql, so the path can't tell them apart; the
                // mutation's name in the body serves as the marker.
                return failureOf(
                    LinearClient::createIssue(QJsonObject { { u"title"_s, u"Crash"_s }, { u"teamId"_s, u"t1"_s } }));
            } },
        { "linear: issueUpdate", "POST", u"/graphql"_s, "issueUpdate", u"Linear"_s,
            [](const QUrl &) {
                return failureOf(LinearClient::updateIssue(u"i1"_s, QJsonObject { { u"title"_s, u"Crash"_s } }));
            } },
        { "linear: commentCreate", "POST", u"/graphql"_s, "commentCreate", u"Linear"_s,
            [](const QUrl &) { return failureOf(LinearClient::createComment(u"i1"_s, u"Seen"_s, std::nullopt)); } },
        { "github: create an issue", "POST", u"/repos/o/r/issues"_s, {}, u"GitHub"_s,
            [](const QUrl &) {
                return failureOf(GitHubClient::createItem(u"/repos/o/r/issues"_s, QJsonObject { { u"title"_s, u"Bug"_s } }));
            } },
        { "github: open a pull request", "POST", u"/repos/o/r/pulls"_s, {}, u"GitHub"_s,
            [](const QUrl &) {
                // A pull request goes through the same createItem() as an issue; only the path and
                // the fields differ.
                return failureOf(GitHubClient::createItem(u"/repos/o/r/pulls"_s,
                    QJsonObject { { u"title"_s, u"Fix"_s }, { u"head"_s, u"fix"_s }, { u"base"_s, u"main"_s } }));
            } },
        { "github: close an issue", "PATCH", u"/repos/o/r/issues/7"_s, {}, u"GitHub"_s,
            [](const QUrl &) { return failureOf(GitHubClient::setIssueState(u"o"_s, u"r"_s, 7, u"closed"_s)); } },
        { "notion: create a page", "POST", u"/v1/pages"_s, {}, u"Notion"_s,
            [](const QUrl &) { return failureOf(NotionClient::createPage(pageID, u"Plan"_s, u"First line"_s)); } },
        { "notion: append to a page", "PATCH", u"/v1/blocks/01234567-89ab-cdef-0123-456789abcdef/children"_s, {},
            u"Notion"_s, [](const QUrl &) { return failureOf(NotionClient::append(pageID, u"More"_s)); } },
        { "google calendar: insert an event", "POST", u"/calendar/v3/calendars/primary/events"_s, {},
            u"Google Calendar"_s,
            [event](const QUrl &) { return failureOf(GoogleClient::createEvent(event, std::nullopt, QTimeZone::utc())); } },
        { "google calendar: update an event", "PATCH", u"/calendar/v3/calendars/primary/events/e1"_s, {},
            u"Google Calendar"_s,
            [event](const QUrl &) {
                return failureOf(GoogleClient::updateEvent(u"e1"_s, event, u"all"_s, QTimeZone::utc()));
            } },
        { "google calendar: delete an event", "DELETE", u"/calendar/v3/calendars/primary/events/e1"_s, {},
            u"Google Calendar"_s, [](const QUrl &) { return failureOf(GoogleClient::deleteEvent(u"e1"_s)); } },
        { "gmail: send", "POST", u"/gmail/v1/users/me/messages/send"_s, {}, u"Gmail"_s,
            [](const QUrl &) {
                // A mail without attachments uses the ordinary send path; the next entry, with a
                // file, is expected on the upload path.
                return failureOf(GoogleClient::sendEmail({ u"bo@example.com"_s }, {}, u"Hi"_s, u"Hello"_s, {}));
            } },
        { "gmail: send with an attachment", "POST", u"/upload/gmail/v1/users/me/messages/send"_s, {}, u"Gmail"_s,
            [attachmentPath](const QUrl &) {
                // The attachment is made when the call runs, so the file written by initTestCase()
                // must still be there.
                return failureOf(GoogleClient::sendEmail({ u"bo@example.com"_s }, {}, u"Hi"_s, u"Hello"_s,
                    { EmailAttachments::make(QUrl::fromLocalFile(attachmentPath)) }));
            } },
    };
}

// The first two deliver the request and lose the answer, so the outcome is unknown. With the last,
// nothing is delivered and the write certainly did not happen.
enum class Loss { closesWithoutAnswer, answersAfterTheDeadline, reachesNoServer };

} // namespace

// Stands outside the unnamed namespace because the macro has to be used at global scope; the loss
// column depends on it.
Q_DECLARE_METATYPE(Loss)

class OutwardWriteTest : public QObject {
    Q_OBJECT

    ClientTesting::ClientServerFixture m_net { &Endpoints::linear };
    std::unique_ptr<Addresses> m_addresses;
    /// Google's hosts at the server's root, as the real ones are.
    std::unique_ptr<Endpoints::ScopedOverride> m_calendar;
    // Like m_calendar, made after m_addresses and released before it, so the overrides are undone
    // in the reverse of the order they were made.
    std::unique_ptr<Endpoints::ScopedOverride> m_gmail;
    QTemporaryDir m_files;
    // Time moves only when a test moves it, so an answer can come after the deadline without a
    // real wait.
    ManualClock m_deadlines;

    // Dereferences the server pointer without a check, so it may be used only between init() and
    // cleanup().
    FakeHttpServer &service() { return *m_net.server; }

    QString attachmentPath() const { return m_files.filePath(u"notes.txt"_s); }

private Q_SLOTS:
    // Runs once before all rows. The keyring must be up before init() stores credentials, and the
    // file must exist before a row attaches it.
    void initTestCase()
    {
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QVERIFY(m_files.isValid());
        QFile file(attachmentPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write("notes\n"), 6);
    }

    // Runs before each row. The server comes first because the overrides and the credentials all
    // need its address.
    void init()
    {
        QVERIFY(m_net.startServer());
        m_addresses = std::make_unique<Addresses>(service().baseUrl());
        m_calendar = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::googleCalendar, service().baseUrl());
        m_gmail = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::gmail, service().baseUrl());
        storeCredentials(service().baseUrl());
        Transport::setClock(&m_deadlines);
    }

    // Takes down in reverse what init() set up. The transport gives up the manual clock first, and
    // the server stops only once no override points at it.
    void cleanup()
    {
        Transport::setClock(nullptr);
        m_gmail.reset();
        m_calendar.reset();
        m_addresses.reset();
        m_net.stopServer();
    }

    // Crosses every write with every loss: 15 writes and 3 losses give 45 rows.
    void aWriteWhoseAnswerIsLostArrivesOnce_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QString>("service");
        QTest::addColumn<Send>("send");
        QTest::addColumn<Loss>("loss");
        const std::pair<const char *, Loss> losses[] = { { "closed without an answer", Loss::closesWithoutAnswer },
            { "answered after the deadline", Loss::answersAfterTheDeadline },
            { "reached no server", Loss::reachesNoServer } };
        for (const Write &write : writes(attachmentPath())) {
            for (const auto &[how, loss] : losses)
                QTest::addRow("%s, %s", write.name, how)
                    << write.method << write.path << write.marker << write.service << write.send << loss;
        }
    }

    void aWriteWhoseAnswerIsLostArrivesOnce()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, marker);
        QFETCH(QString, service);
        QFETCH(Send, send);
        QFETCH(Loss, loss);
        // The address is read while the server is still running. this-> is needed because the
        // fetched column named service hides the method.
        const QUrl base = this->service().baseUrl();
        // Catches each method and path, so a request the row did not expect loses its answer too.
        this->service().onPrefix("*", u"/"_s).reply(
            lostAnswer(this->service(), m_deadlines, loss == Loss::answersAfterTheDeadline));
        // Stopping after the address has been handed out leaves the clients with a valid address
        // where nothing listens any more.
        if (loss == Loss::reachesNoServer)
            this->service().stop();

        const std::exception_ptr failure = send(base);
        // Also guards the rethrow below, since rethrowing a null pointer is undefined.
        QVERIFY(failure);
        // A resend, by Qt or by the client, would come at once.
        QTest::qWait(300);
        // Method, path and marker must all match, so other requests a client makes along the way
        // are not counted as the write.
        qsizetype arrived = 0;
        for (const RecordedRequest &request : this->service().requests()) {
            if (request.method == method && request.path == path
                && (marker.isEmpty() || request.body.contains(marker)))
                ++arrived;
        }
        const QString sentence = sentenceOf(failure);
        std::exception_ptr thrown = failure;
        OutwardWriteError::Certainty certainty = OutwardWriteError::Certainty::uncertain;
        // certaintyOf() needs the exception itself, and an exception_ptr can be looked into only
        // by throwing it again.
        try {
            std::rethrow_exception(thrown);
        } catch (const std::exception &error) {
            certainty = OutwardWrites::certaintyOf(error);
        }
        // Nothing was delivered, so the message must not suggest the write may have happened; that
        // would send the user looking for something that does not exist.
        if (loss == Loss::reachesNoServer) {
            QCOMPARE(arrived, 0);
            QVERIFY2(!sentence.contains(u"may have gone through"_s), qPrintable(sentence));
            // Notion's errors carry no certainty; every other write counts as not made.
            if (service != u"Notion"_s)
                QCOMPARE(certainty, OutwardWriteError::Certainty::definite);
            return;
        }
        // Zero would mean the write never left; two would mean it was repeated after the lost
        // answer and made twice.
        QCOMPARE(arrived, 1);
        QCOMPARE(sentence, noAnswerText(service));
        QCOMPARE(certainty, OutwardWriteError::Certainty::uncertain);
        // Inviting the user to send again could duplicate a write the service has already taken.
        QVERIFY(!sentence.contains(u"send it again"_s));
    }
};

QTEST_GUILESS_MAIN(OutwardWriteTest)
#include "outwardwritetest.moc"
