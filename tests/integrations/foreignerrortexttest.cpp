// A service's error text as each client hands it on (to a tool result or the screen): a hostile
// message (a right-to-left override, a bell and 100,000 characters) arrives bounded and clean.
// test-lock: github-token
#include "integrations/EveryClient.h"

#include "support/ClientServerFixture.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace EveryClient;

// Lets a response be a test data column, which addColumn and QFETCH need. The macro specialises a
// Qt template and so has to stand outside the anonymous namespace.
Q_DECLARE_METATYPE(FakeHttpResponse)

namespace {

// The word "evil" comes right after the two control characters and before the long run, so a cut
// at the end keeps it and the test can tell that the message came through.
const QString hostile = u"\u202E\u0007evil"_s + QString(100000, u'a');

// Puts the hostile text into a JSON template in place of HOSTILE, which already stands between
// quotes there. The JSON writer does the escaping, as a raw bell inside a string would make the
// reply invalid.
QByteArray withHostile(const char *jsonTemplate)
{
    QByteArray text = QByteArray(jsonTemplate);
    QJsonDocument quoted(QJsonArray { hostile });
    QByteArray literal = quoted.toJson(QJsonDocument::Compact);
    // Drops the leading bracket and quote and the trailing quote and bracket: ["a"] is 5 bytes, so
    // mid(2, 1) leaves a.
    literal = literal.mid(2, literal.size() - 4); // the string's escaped text alone
    return text.replace("HOSTILE", literal);
}

} // namespace

class ForeignErrorTextTest : public QObject {
    Q_OBJECT

    ClientTesting::ClientServerFixture m_net { &Endpoints::linear };
    std::unique_ptr<Addresses> m_addresses;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }
    void init()
    {
        QVERIFY(m_net.startServer());
        // Made from the running server's base URL, so startServer has to come first; cleanup drops
        // it before the server stops.
        m_addresses = std::make_unique<Addresses>(m_net.server->baseUrl());
        storeCredentials(m_net.server->baseUrl());
    }
    void cleanup()
    {
        m_addresses.reset();
        m_net.stopServer();
    }

    void aHostileErrorTextArrivesBoundedAndClean_data()
    {
        QTest::addColumn<Send>("send");
        QTest::addColumn<FakeHttpResponse>("answer");
        const auto at = [](const char *name) {
            for (const Call &call : calls())
                if (qstrcmp(call.name, name) == 0)
                    return call.send;
            // A name that matches no call gives an empty function, which the test's QVERIFY(send)
            // turns into a failure instead of a call through nothing. Renaming a call in the list
            // therefore shows up here.
            return Send();
        };
        QTest::newRow("slack: error code") << at("slack: chat.postMessage")
                                           << FakeHttpResponse::json(withHostile(R"({"ok":false,"error":"HOSTILE"})"));
        QTest::newRow("granola: JSON-RPC message")
            << at("granola: initialize and tools/list")
            << FakeHttpResponse::json(
                   withHostile(R"({"jsonrpc":"2.0","id":1,"error":{"code":-32600,"message":"HOSTILE"}})"), 400);
        QTest::newRow("notion: message")
            << at("notion: search")
            << FakeHttpResponse::json(
                   withHostile(R"({"object":"error","code":"validation_error","message":"HOSTILE"})"), 400);
        QTest::newRow("linear: GraphQL message") << at(
            "linear: issue search") << FakeHttpResponse::json(withHostile(R"({"errors":[{"message":"HOSTILE"}]})"));
        // The body is the bare text, not JSON, so this row covers the path where a client quotes a
        // failed reply it can't parse.
        QTest::newRow("linear: body of a failed status")
            << at("linear: issue search") << FakeHttpResponse::text(hostile.toUtf8(), 502);
        QTest::newRow("google: message") << at(
            "google: calendar event") << FakeHttpResponse::json(withHostile(R"({"error":{"message":"HOSTILE"}})"), 400);
        QTest::newRow("github: validation message") << Send([](const QUrl &) {
            return failureOf(GitHubClient::post(u"/repos/o/r/issues"_s, R"({"title":"Crash"})"));
        }) << FakeHttpResponse::json(withHostile(R"({"message":"HOSTILE"})"), 422);
    }

    void aHostileErrorTextArrivesBoundedAndClean()
    {
        QFETCH(Send, send);
        QFETCH(FakeHttpResponse, answer);
        QVERIFY(send);
        m_net.server->onPrefix("*", u"/"_s).reply(answer);

        const QString sentence = sentenceOf(send(m_net.server->baseUrl()));

        // Without this check a client that dropped the service's message altogether would pass the
        // two checks below.
        QVERIFY2(sentence.contains(u"evil"_s), qPrintable(sentence.left(200)));
        // The limit covers the whole sentence, the client's own words included, against the more
        // than 100,000 characters sent.
        QVERIFY2(sentence.size() < 600, qPrintable(u"%1 characters"_s.arg(sentence.size())));
        for (const QChar c : sentence) {
            const char16_t u = c.unicode();
            // Refuses the control characters below U+0020, which include line breaks, then U+007F
            // to U+009F, and the bidirectional embeddings, overrides and isolates. A kept bell
            // would be reported as "U+0007 kept".
            QVERIFY2(u >= 0x20 && !(u >= 0x7F && u <= 0x9F) && !(u >= 0x202A && u <= 0x202E)
                    && !(u >= 0x2066 && u <= 0x2069),
                qPrintable(u"U+%1 kept"_s.arg(int(u), 4, 16, QChar(u'0'))));
        }
    }
};

QTEST_GUILESS_MAIN(ForeignErrorTextTest)
#include "foreignerrortexttest.moc"
