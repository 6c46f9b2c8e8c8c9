// The headers every client's requests carry as the services describe them: a JSON body is labelled
// application/json (GitHub takes no other), and the GitHub sign-in's own read names the API version
// as every other GitHub request does.
// test-lock: github-token
#include "integrations/EveryClient.h"

#include "integrations/github/GitHubOAuth.h"
#include "support/ClientServerFixture.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace EveryClient;

class RequestHeaderTest : public QObject {
    Q_OBJECT

    ClientTesting::ClientServerFixture m_net { &Endpoints::linear };
    // Points the clients at the fake server for as long as it exists, so cleanup() releases it
    // before stopping the server.
    std::unique_ptr<Addresses> m_addresses;

    FakeHttpServer &service() { return *m_net.server; }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }

    void init()
    {
        QVERIFY(m_net.startServer());
        m_addresses = std::make_unique<Addresses>(service().baseUrl());
        storeCredentials(service().baseUrl());
        // A general answer for every path, so each call gets a reply whatever it asks for. Its
        // content need not suit the client, since only the request is examined.
        service().onPrefix("*", u"/"_s).reply(FakeHttpResponse::json(R"({"ok":true})"));
    }

    void cleanup()
    {
        m_addresses.reset();
        m_net.stopServer();
    }

    void everyJsonBodyIsLabelledJson_data()
    {
        QTest::addColumn<Send>("send");
        for (const Call &call : calls()) {
            // Takes the POST calls from the shared table, so a call added there is covered here
            // without further work. Names that start with "sign-in kit" are left out.
            if (call.method == "POST" && !QByteArray(call.name).startsWith("sign-in kit"))
                QTest::newRow(call.name) << call.send;
        }
        // These two rows name GitHub's writes directly, which also brings in a PATCH that the
        // filter above would pass over.
        QTest::newRow("github: POST issues") << Send(
            [](const QUrl &) { return failureOf(GitHubClient::post(u"/repos/o/r/issues"_s, R"({"title":"Crash"})")); });
        QTest::newRow("github: PATCH issue") << Send([](const QUrl &) {
            return failureOf(GitHubClient::patch(u"/repos/o/r/issues/1"_s, R"({"state":"closed"})"));
        });
    }

    void everyJsonBodyIsLabelledJson()
    {
        QFETCH(Send, send);
        (void)send(service().baseUrl()); // what the client makes of the answer is not the point here
        const QList<RecordedRequest> sent = service().requests();
        // Without this, a call that failed before sending anything would pass, as the loop would
        // have nothing to check.
        QVERIFY(!sent.isEmpty());
        for (const RecordedRequest &request : sent) {
            // A request without a body has no content to label.
            if (request.body.isEmpty())
                continue;
            // Only the start is compared, so a parameter such as a charset may follow the type.
            QVERIFY2(request.header("Content-Type").startsWith("application/json"),
                qPrintable(request.path + u": "_s + QString::fromLatin1(request.header("Content-Type"))));
        }
    }

    void theSignInsReadNamesTheApiVersion()
    {
        // Replaces the general answer from init() for this one path, so that there is a login to
        // read.
        service().on("GET", u"/user"_s).reply(FakeHttpResponse::json(R"({"login":"ada"})"));
        // Runs the event loop until the coroutine has finished, so the request is already recorded
        // when the headers are checked.
        const Outcome<std::optional<QString>> login
            = QCoro::waitFor(settle(GitHubOAuth::refreshLogin(u"ghp_test-token"_s)));
        // Shows that the answer was really read as a login before the headers of that request are
        // judged.
        QCOMPARE(login.value(), std::optional(u"ada"_s));
        QCOMPARE(service().lastRequest().header("X-GitHub-Api-Version"), "2022-11-28"_ba);
        QCOMPARE(service().lastRequest().header("Accept"), "application/vnd.github+json"_ba);
    }
};

QTEST_GUILESS_MAIN(RequestHeaderTest)
#include "requestheadertest.moc"
