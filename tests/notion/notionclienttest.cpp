// The Notion client against a local fake Notion: the token and headers, the requests it builds,
// the errors it maps, paging of block runs and the partial create.
#include "integrations/notion/NotionClient.h"

#include "base/async/Outcome.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QJsonDocument>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

QString failureText(const std::exception_ptr &error)
{
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    }
}

QJsonObject bodyOf(const RecordedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

QString lines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(u"line %1"_s.arg(i));
    return out.join(u'\n');
}

const QString pageID = u"0123456789abcdef0123456789abcdef"_s;
const QString dashed = u"01234567-89ab-cdef-0123-456789abcdef"_s;

} // namespace

class NotionClientTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::notion };
    std::unique_ptr<Endpoints::ScopedOverride> m_api;

    FakeHttpServer &server() { return *m_net.server; }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure())); }
    void init()
    {
        QVERIFY(m_net.startServer());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::notion, server().url(u"/v1/"_s));
        KeychainStore::saveString(u"ntn_test"_s, QString(KeychainStore::notionTokenItem));
    }
    void cleanup()
    {
        m_api.reset();
        m_net.stopServer();
    }

    void aMissingTokenSendsNothing()
    {
        KeychainStore::saveString(u"  "_s, QString(KeychainStore::notionTokenItem));
        const auto outcome = QCoro::waitFor(settle(NotionClient::me()));
        QCOMPARE(failureText(outcome.error()), u"Connect Notion in Settings \u203A Integrations to read or write pages."_s);
        QCOMPARE(server().requests().size(), 0);
    }

    void meReadsNamesAndSendsHeaders()
    {
        server().on("GET", u"/v1/users/me"_s).reply(FakeHttpResponse::json("{\"bot\":{\"workspace_name\":\"Acme\"}}"));
        const auto outcome = QCoro::waitFor(settle(NotionClient::me()));
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome.value().integrationName, u"Quorvel"_s);
        QCOMPARE(outcome.value().workspaceName, std::optional(u"Acme"_s));
        const RecordedRequest request = server().lastRequest();
        QCOMPARE(request.header("Authorization"), "Bearer ntn_test"_ba);
        QCOMPARE(request.header("Notion-Version"), "2022-06-28"_ba);
    }

    void errorsMapToSentences_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("expected");
        const QString notShared = u"Notion can't see that page. In Notion, open it and use \u2018Connections\u2019 to add Quorvel \u2014 an integration only reaches pages you've shared with it."_s;
        QTest::newRow("401") << 401 << QByteArray("{\"code\":\"restricted_resource\"}")
                             << u"Notion rejected the token. Reconnect Notion in Settings \u203A Integrations."_s;
        QTest::newRow("404 code") << 404 << QByteArray("{\"code\":\"whatever\"}") << notShared;
        QTest::newRow("404 bare") << 404 << "nope"_ba << notShared;
        QTest::newRow("restricted") << 403 << QByteArray("{\"code\":\"restricted_resource\"}")
                                    << u"The Notion integration doesn't have permission for that. Check its capabilities in Notion's integration settings."_s;
        QTest::newRow("429") << 429 << "{}"_ba << u"Notion is rate-limiting this token. Try again in a moment."_s;
        QTest::newRow("400 message") << 400 << QByteArray("{\"code\":\"validation_error\",\"message\":\"Title is too long.\"}")
                                     << u"Title is too long."_s;
        QTest::newRow("400 bare") << 400 << "{}"_ba << u"Notion rejected the request as invalid."_s;
        QTest::newRow("409") << 409 << QByteArray("{\"code\":\"conflict_error\",\"message\":\"Conflict.\"}")
                             << u"Notion request failed (409): Conflict."_s;
        QTest::newRow("502") << 502 << QByteArray("{\"message\":\"internal detail\"}")
                             << u"Notion request failed (502): Notion is having trouble. Try again shortly."_s;
        QTest::newRow("200 array") << 200 << "[]"_ba << u"Notion returned an unexpected response."_s;
    }
    void errorsMapToSentences()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        server().on("GET", u"/v1/users/me"_s).reply(FakeHttpResponse::json(body, status));
        const auto outcome = QCoro::waitFor(settle(NotionClient::me()));
        QCOMPARE(failureText(outcome.error()), expected);
        QCOMPARE(server().requests().size(), 1); // a 429 is not retried
    }

    void searchClampsAndTrimsAndDropsHitsWithoutID()
    {
        server().on("POST", u"/v1/search"_s).reply(FakeHttpResponse::json("{\"results\":[{\"object\":\"database\",\"id\":\"d1\",\"title\":[{\"plain_text\":\"Roadmap\"}],\"last_edited_time\":\"2024-03-01T10:00:00.000Z\"},{\"object\":\"page\",\"title\":[]},{\"id\":\"p1\",\"properties\":{\"Name\":{\"type\":\"title\",\"title\":[{\"plain_text\":\"Plan\",\"annotations\":{\"bold\":true}}]}}}]}"));
        const auto outcome = QCoro::waitFor(settle(NotionClient::search(u"  plan \n"_s, 500)));
        QVERIFY(outcome.has_value());
        const QList<NotionClient::SearchResult> results = outcome.value();
        QCOMPARE(results.size(), 2);
        QCOMPARE(results[0].kind, u"database"_s);
        QCOMPARE(results[0].title, u"Roadmap"_s);
        QVERIFY(results[0].lastEdited.has_value());
        QCOMPARE(results[1].title, u"**Plan**"_s);
        QCOMPARE(results[1].kind, u"page"_s);
        const QJsonObject body = bodyOf(server().lastRequest());
        QCOMPARE(body.value(u"page_size"_s).toInt(), 100);
        QCOMPARE(body.value(u"query"_s).toString(), u"plan"_s);
        QCOMPARE(body.value(u"sort"_s).toObject().value(u"timestamp"_s).toString(), u"last_edited_time"_s);

        QVERIFY(QCoro::waitFor(settle(NotionClient::search(u" "_s, 0))).has_value());
        const QJsonObject empty = bodyOf(server().lastRequest());
        QCOMPARE(empty.value(u"page_size"_s).toInt(), 1);
        QVERIFY(!empty.contains(u"query"_s));
    }

    void pageReadsTheObjectThenItsBlocks()
    {
        server().on("GET", u"/v1/pages/"_s + dashed).reply(FakeHttpResponse::json(
            "{\"url\":\"https://example.test/p\",\"properties\":{\"title\":{\"type\":\"title\",\"title\":[{\"plain_text\":\"Plan\"}]}}}"));
        server().on("GET", u"/v1/blocks/"_s + dashed + u"/children"_s).reply(FakeHttpResponse::json(
            "{\"results\":[{\"type\":\"heading_1\",\"heading_1\":{\"rich_text\":[{\"plain_text\":\"Goals\"}]}},{\"type\":\"divider\",\"divider\":{}}]}"));
        const auto outcome = QCoro::waitFor(settle(NotionClient::page(u"https://www.notion.so/Plan-"_s + pageID + u"?pvs=4"_s)));
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome.value().id, dashed);
        QCOMPARE(outcome.value().title, u"Plan"_s);
        QCOMPARE(outcome.value().markdown, u"# Goals\n---"_s);
        QCOMPARE(server().lastRequest().target, "/v1/blocks/" + dashed.toUtf8() + "/children?page_size=100");
    }

    void badReferencesNeverReachTheNetwork()
    {
        const auto outcome = QCoro::waitFor(settle(NotionClient::append(u"plan"_s, u"hello"_s)));
        QCOMPARE(failureText(outcome.error()), u"'plan' isn't a Notion page id or URL."_s);
        QVERIFY(QCoro::waitFor(settle(NotionClient::append(pageID, u"\n  \n"_s))).has_value());
        QCOMPARE(server().requests().size(), 0);
    }

    void createSendsHundredBlocksThenAppendsTheRestInOrder()
    {
        server().on("POST", u"/v1/pages"_s).reply(FakeHttpResponse::json("{\"id\":\"new-page\",\"url\":\"https://example.test/n\"}"));
        server().on("PATCH", u"/v1/blocks/new-page/children"_s).reply(FakeHttpResponse::json("{}"));
        const auto outcome = QCoro::waitFor(settle(NotionClient::createPage(dashed, u"Notes"_s, lines(250))));
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome.value().id, u"new-page"_s);
        const QList<RecordedRequest> requests = server().requests();
        QCOMPARE(requests.size(), 3);
        const QJsonObject create = bodyOf(requests[0]);
        QCOMPARE(create.value(u"children"_s).toArray().size(), 100);
        QCOMPARE(create.value(u"parent"_s).toObject().value(u"page_id"_s).toString(), dashed);
        QCOMPARE(create.value(u"properties"_s).toObject().value(u"title"_s).toObject().value(u"title"_s).toArray().size(), 1);
        const QJsonArray second = bodyOf(requests[1]).value(u"children"_s).toArray();
        QCOMPARE(second.size(), 100);
        QCOMPARE(second[0].toObject().value(u"paragraph"_s).toObject().value(u"rich_text"_s).toArray()[0]
                     .toObject().value(u"text"_s).toObject().value(u"content"_s).toString(),
            u"line 100"_s);
        QCOMPARE(bodyOf(requests[2]).value(u"children"_s).toArray().size(), 50);
    }

    void aFailingLaterRunReportsTheCreatedPage()
    {
        server().on("POST", u"/v1/pages"_s).reply(FakeHttpResponse::json("{\"id\":\"new-page\"}"));
        server().on("PATCH", u"/v1/blocks/new-page/children"_s).reply(FakeHttpResponse::json("{}", 503));
        const auto outcome = QCoro::waitFor(settle(NotionClient::createPage(dashed, u"Notes"_s, lines(150))));
        QVERIFY(!outcome.has_value());
        try {
            std::rethrow_exception(outcome.error());
        } catch (const NotionClient::PartialCreation &partial) {
            QCOMPARE(partial.created().id, u"new-page"_s);
            QCOMPARE(partial.failure().status(), 503);
        } catch (...) {
            QFAIL("expected a partial creation");
        }
    }
};

QTEST_MAIN(NotionClientTest)
#include "notionclienttest.moc"
