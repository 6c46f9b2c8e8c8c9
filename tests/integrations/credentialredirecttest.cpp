// Every client that sends a credential, and the token posts, against a service that redirects to
// another origin (a second local server on another port): the credential never reaches it, and the
// request ends with its own sentence. A redirect within the origin is still followed.
// test-lock: github-token
#include "integrations/EveryClient.h"

#include "models/RequestErrorText.h"
#include "support/ClientServerFixture.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace EveryClient;

// Two servers take part: m_net's plays the service and m_elsewhere the foreign origin. They differ
// only in port, which is enough to make another origin.
class CredentialRedirectTest : public QObject {
    Q_OBJECT

    ClientTesting::ClientServerFixture m_net { &Endpoints::linear };
    std::unique_ptr<FakeHttpServer> m_elsewhere;
    std::unique_ptr<Addresses> m_addresses;

    FakeHttpServer &service() { return *m_net.server; }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }

    void init()
    {
        QVERIFY(m_net.startServer());
        m_elsewhere = std::make_unique<FakeHttpServer>();
        QVERIFY(m_elsewhere->start());
        // The second server answers any request with success. A client that followed the redirect
        // would therefore get a usable reply and no error, which the test notices.
        m_elsewhere->onPrefix("*", u"/"_s).reply(FakeHttpResponse::json(R"({"ok":true,"data":{}})"));
        // The server has to be running by now, since both the addresses and the stored credentials
        // are made from its base URL.
        m_addresses = std::make_unique<Addresses>(service().baseUrl());
        storeCredentials(service().baseUrl());
    }

    void cleanup()
    {
        // Undone in reverse order of init, so the addresses are dropped before the servers they
        // were made for.
        m_addresses.reset();
        m_elsewhere.reset();
        m_net.stopServer();
    }

    void aRedirectToAnotherOriginSendsNothingThere_data()
    {
        QTest::addColumn<Send>("send");
        QTest::addColumn<QByteArray>("method");
        for (const Call &call : calls())
            QTest::newRow(call.name) << call.send << call.method;
        // This row goes straight through Transport, with the secret in a custom header instead of
        // Authorization, so the protection can't depend on one header name or on a client.
        QTest::newRow("transport: a header named as a key") << Send([](const QUrl &base) {
            HttpRequest request = HttpRequest::make(at(base, u"/v1/models"_s));
            request.setHeader("x-api-key", "sk-secret");
            return failureOf(Transport::data(std::move(request)));
        }) << QByteArray("GET");
    }

    void aRedirectToAnotherOriginSendsNothingThere()
    {
        QFETCH(Send, send);
        QFETCH(QByteArray, method);

        FakeHttpServer *elsewhere = m_elsewhere.get();
        // 302 for a read, 307 for a write (which asks for the body to be sent on unchanged).
        service().onPrefix("*", u"/"_s).reply([elsewhere](const RecordedRequest &request) {
            const int status = request.method == "GET" ? 302 : 307;
            // The original target is kept: a GET of /v1/models is sent to /v1/models on the other
            // server. Only the origin changes.
            return FakeHttpResponse::empty(status).withHeader(
                "Location", elsewhere->url(QString::fromLatin1(request.target)).toEncoded());
        });

        const std::exception_ptr error = send(service().baseUrl());

        QVERIFY2(error, "the other host's answer was taken as the service's");
        QVERIFY(!service().requests().isEmpty());
        // Checks that the call began with the method its row names, and so met the status meant
        // for that method.
        QCOMPARE(service().requests().constFirst().method, method);
        // This is the central check. An error alone would not do, because a client could send the
        // credential across and fail afterwards.
        QCOMPARE(m_elsewhere->requests().size(), 0);
        QVERIFY2(sentenceOf(error).contains(*transportErrorText(TransportError::Code::redirectedElsewhere)),
            qPrintable(sentenceOf(error)));
    }

    void aRedirectWithinTheOriginIsFollowed()
    {
        // A 307 keeps both method and body, so the new path is registered for POST only. A client
        // that turned the request into a GET would not match it.
        service()
            .on("POST", u"/old/token"_s)
            .reply(FakeHttpResponse::empty(307).withHeader("Location", service().url(u"/new/token"_s).toEncoded()));
        service().on("POST", u"/new/token"_s).reply(FakeHttpResponse::json(R"({"access_token":"a1"})"));

        const Outcome<QJsonObject> outcome
            = QCoro::waitFor(settle(SignInKit::postForm(service().url(u"/old/token"_s), "code=c0de", u"unexpected"_s)));

        QVERIFY2(!outcome.hasError(), qPrintable(sentenceOf(outcome.error())));
        QCOMPARE(outcome.value().value(u"access_token"_s).toString(), u"a1"_s);
        // The last request is the one to /new/token, so the form body must have survived the
        // redirect unchanged.
        QCOMPARE(service().lastRequest().body, "code=c0de"_ba);
    }
};

QTEST_GUILESS_MAIN(CredentialRedirectTest)
#include "credentialredirecttest.moc"
