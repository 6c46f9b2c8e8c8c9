// The Notion client against a local fake Notion that keeps to Notion's documented behaviour: the
// token and headers, the requests it builds, the errors it maps, 429s with their waits, block
// lists in pages, writes held to the request limits, and the partial create.
#include "integrations/notion/NotionClient.h"
#include "integrations/notion/NotionToolLogic.h"

#include "base/async/ManualClock.h"
#include "base/async/Outcome.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>
#include <QtTest/QTest>

#include <QCoroTask>

#include <chrono>

using namespace Qt::StringLiterals;

namespace {

// Gives the text of a settled error so that a test can compare it as one string. A null error,
// which is what a success carries, gives an empty string. The exception has to be rethrown to
// reach its what(); one that is not a std::exception passes on to the caller.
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

// A body that is not a JSON object comes back as an empty object, so a missing field then reads as
// an empty value and the comparison fails instead of the parsing.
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

// The same page id in its two spellings. Tests may pass either one to the client, but the routes
// on the fake server are registered with the dashed one, which is the form the client puts into
// its paths.
const QString pageID = u"0123456789abcdef0123456789abcdef"_s;
const QString dashed = u"01234567-89ab-cdef-0123-456789abcdef"_s;

using Waits = QList<std::chrono::milliseconds>;

// A paragraph in the shape Notion sends when it is read, with the text under "plain_text". Blocks
// that the client writes hold it under "text" and "content" instead, which is where the helpers
// for written requests look.
QJsonObject blockObject(int n)
{
    return QJsonObject { { u"type"_s, u"paragraph"_s },
        { u"paragraph"_s, QJsonObject { { u"rich_text"_s, QJsonArray { QJsonObject { { u"plain_text"_s, u"b%1"_s.arg(n) } } } } } } };
}

/// What Notion takes in one request to write blocks, as its documentation limits it; empty when
/// the request keeps to every limit.
/// What breaks Notion's rich-text limits in one array of items; empty when nothing does.
QString richTextBreach(const QJsonArray &items)
{
    // The count comes first, then each item in turn; the first breach found is the one reported.
    if (items.size() > NotionClient::maxRichTextItems)
        return u"%1 rich-text items"_s.arg(items.size());
    for (const QJsonValue &item : items) {
        const QString content = item.toObject().value(u"text"_s).toObject().value(u"content"_s).toString();
        // QString::size() counts UTF-16 units, so an emoji outside the basic plane counts as two.
        if (content.size() > NotionClient::maxRichTextUnits)
            return u"an item of %1 UTF-16 units"_s.arg(content.size());
        // A piece that starts with the second half of a pair, or ends with the first half, shows
        // that a cut fell inside one character. The empty check comes first because front() and
        // back() need at least one unit.
        if (!content.isEmpty() && (content.front().isLowSurrogate() || content.back().isHighSurrogate()))
            return u"a surrogate pair cut in two"_s;
    }
    return {};
}

/// The page title's rich text of a page creation.
QJsonArray titleOf(const RecordedRequest &request)
{
    // A request that only appends blocks has no "properties", so this gives an empty array for it.
    // That lets limitBreach() run on creations and appends alike.
    return bodyOf(request).value(u"properties"_s).toObject().value(u"title"_s).toObject().value(u"title"_s).toArray();
}

// Tells the first limit that a recorded request breaks, as words a failing comparison can print.
// It checks the payload, the title, the number of blocks and then the rich text of each block; an
// empty string means the request keeps to them all.
QString limitBreach(const RecordedRequest &request)
{
    // The body is the UTF-8 that was sent, so this counts bytes. A request can be within the block
    // and item limits and still fail here when its characters take three bytes each.
    if (request.body.size() > NotionClient::maxPayloadBytes)
        return u"payload of %1 bytes"_s.arg(request.body.size());
    if (const QString title = richTextBreach(titleOf(request)); !title.isEmpty())
        return u"title: "_s + title;
    const QJsonArray children = bodyOf(request).value(u"children"_s).toArray();
    if (children.size() > NotionClient::maxBlocksPerRequest)
        return u"%1 blocks"_s.arg(children.size());
    for (const QJsonValue &block : children) {
        // A block keeps its content under a key named after its own type, for example "paragraph",
        // so the type has to be read before the rich text can be found.
        const QString type = block.toObject().value(u"type"_s).toString();
        if (const QString breach
            = richTextBreach(block.toObject().value(type).toObject().value(u"rich_text"_s).toArray());
            !breach.isEmpty())
            return breach;
    }
    return {};
}

/// Every text written, in order, without its spaces and line breaks (the cuts drop spaces).
QString writtenText(const QList<RecordedRequest> &requests)
{
    // Creation and appends are read in the order they were sent, so a run that is lost, repeated
    // or out of order changes the result.
    QString text;
    for (const RecordedRequest &request : requests) {
        for (const QJsonValue &block : bodyOf(request).value(u"children"_s).toArray()) {
            const QString type = block.toObject().value(u"type"_s).toString();
            for (const QJsonValue &item : block.toObject().value(type).toObject().value(u"rich_text"_s).toArray())
                text += item.toObject().value(u"text"_s).toObject().value(u"content"_s).toString();
        }
    }
    return text.remove(u' ').remove(u'\n');
}

} // namespace

// Lets a test table hold a column of waits and QFETCH read it back. It stands outside the unnamed
// namespace because the macro specialises a Qt template, which has to happen at global scope.
Q_DECLARE_METATYPE(Waits)

class NotionClientTest : public QObject {
    Q_OBJECT

private:
    // The fixture is bound to the Notion endpoint and holds both the keyring and the fake server.
    // The keyring starts once for the whole run, the server anew for each test, so recorded
    // requests and routes do not carry over.
    ClientTesting::ClientServerFixture m_net { &Endpoints::notion };
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    ManualClock m_clock;

    FakeHttpServer &server() { return *m_net.server; }

    /// Runs the task to its end, letting the manual clock run out every wait it begins; `waits`
    /// gets each one.
    template <typename T> Outcome<T> drive(QCoro::Task<T> task, Waits *waits = nullptr)
    {
        // The manual clock does not move by itself, so a real timer looks at it each millisecond
        // while waitFor() runs the event loop. settle() turns a thrown exception into an Outcome,
        // so a failing task comes back as a value too.
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [this, waits] {
            // No deadline means that the task is not waiting on the clock, for instance because a
            // reply is still on its way. The tick does nothing and the next one looks again.
            if (!m_clock.nextDeadline())
                return;
            // Measured before the clock advances, since afterwards the distance to this deadline
            // would be gone. Advancing by exactly this much ends the wait without running past it.
            const auto wait = *m_clock.nextDeadline() - m_clock.now();
            if (waits)
                waits->append(std::chrono::duration_cast<std::chrono::milliseconds>(wait));
            m_clock.advance(wait);
        });
        ticker.start(1);
        return QCoro::waitFor(settle(std::move(task)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The clock is handed over as a pointer to a member of this object. cleanupTestCase()
        // takes it back, so the client does not keep a pointer to a clock that no longer exists.
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        NotionClient::setClock(&m_clock);
    }
    void cleanupTestCase() { NotionClient::setClock(nullptr); }
    void init()
    {
        // The server has to be up first, because the override needs its URL. The token is stored
        // again before each test since aMissingTokenSendsNothing() replaces it with blanks.
        QVERIFY(m_net.startServer());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::notion, server().url(u"/v1/"_s));
        KeychainStore::saveString(u"ntn_test"_s, QString(KeychainStore::notionTokenItem));
    }
    void cleanup()
    {
        // The reverse of init(): the override goes before the server does, so the endpoint does
        // not point at a server that has stopped.
        m_api.reset();
        m_net.stopServer();
    }

    void aMissingTokenSendsNothing()
    {
        // A token of spaces only counts as no token. The client must notice before it builds a
        // request, so the server has to have seen nothing.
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
        // The reply names only the workspace. The integration name expected here is therefore the
        // one the client falls back on, not something it read.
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
        QTest::addColumn<int>("sent");
        const QString notShared = u"Notion can't see that page. In Notion, open it and use \u2018Connections\u2019 to add Quorvel \u2014 an integration only reaches pages you've shared with it."_s;
        // The status decides before the code in the body: this code gives the permission sentence
        // on a 403 further down, but on a 401 the token is blamed.
        QTest::newRow("401") << 401 << QByteArray("{\"code\":\"restricted_resource\"}")
                             << u"Notion rejected the token. Reconnect Notion in Settings \u203A Integrations."_s << 1;
        // On a 404 the body does not matter. An unknown code and a body that is not even JSON lead
        // to the same sentence.
        QTest::newRow("404 code") << 404 << QByteArray("{\"code\":\"whatever\"}") << notShared << 1;
        QTest::newRow("404 bare") << 404 << "nope"_ba << notShared << 1;
        QTest::newRow("restricted") << 403 << QByteArray("{\"code\":\"restricted_resource\"}")
                                    << u"The Notion integration doesn't have permission for that. Check its capabilities in Notion's integration settings."_s << 1;
        // Rate-limited: sent again after each wait, three times in all.
        QTest::newRow("429") << 429 << "{}"_ba << u"Notion is rate-limiting this token. Try again in a moment."_s << 3;
        // The code counts here although the status is 400: the request is repeated like a 429, and
        // Notion's own message is not shown.
        QTest::newRow("rate_limited code") << 400 << QByteArray("{\"code\":\"rate_limited\",\"message\":\"Slow down.\"}")
                                           << u"Notion is rate-limiting this token. Try again in a moment."_s << 3;
        // For an ordinary 400, Notion's message is passed on as it stands. Without one, as in the
        // next row, a fixed sentence takes its place.
        QTest::newRow("400 message") << 400 << QByteArray("{\"code\":\"validation_error\",\"message\":\"Title is too long.\"}")
                                     << u"Title is too long."_s << 1;
        QTest::newRow("400 bare") << 400 << "{}"_ba << u"Notion rejected the request as invalid."_s << 1;
        QTest::newRow("409") << 409 << QByteArray("{\"code\":\"conflict_error\",\"message\":\"Conflict.\"}")
                             << u"Notion request failed (409): Conflict."_s << 1;
        // The message in a server error is left out of the sentence: "internal detail" must not
        // show up in it.
        QTest::newRow("502") << 502 << QByteArray("{\"message\":\"internal detail\"}")
                             << u"Notion request failed (502): Notion is having trouble. Try again shortly."_s << 1;
        // Valid JSON and a good status are not enough; the reply has to be an object.
        QTest::newRow("200 array") << 200 << "[]"_ba << u"Notion returned an unexpected response."_s << 1;
    }
    void errorsMapToSentences()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, expected);
        QFETCH(int, sent);
        // This one reply answers each attempt, so the rows with three requests get the same
        // refusal three times before the client gives up.
        server().on("GET", u"/v1/users/me"_s).reply(FakeHttpResponse::json(body, status));
        // drive() is needed here because the rate-limited rows wait on the manual clock. With a
        // bare waitFor() nobody would move that clock and the test would hang.
        const auto outcome = drive(NotionClient::me());
        QCOMPARE(failureText(outcome.error()), expected);
        QCOMPARE(server().requests().size(), sent);
    }

    void searchClampsAndTrimsAndDropsHitsWithoutID()
    {
        // Three hits, of which two survive. The second has no id and is dropped. The third names
        // no "object" and so counts as a page; its title comes from the property whose type is
        // "title", and its bold mark is kept as Markdown.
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
        // The asked-for 500 is held to 100, and the padded query arrives as "plan".
        QCOMPARE(body.value(u"page_size"_s).toInt(), 100);
        QCOMPARE(body.value(u"query"_s).toString(), u"plan"_s);
        QCOMPARE(body.value(u"sort"_s).toObject().value(u"timestamp"_s).toString(), u"last_edited_time"_s);

        // The other end of both rules: a limit of 0 is raised to 1, and a query that is blank
        // after trimming is left out of the body instead of being sent empty.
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
        // The reference is a full URL with a slug and a query string. The client has to pick the
        // id out of it and add the dashes, or neither of the two routes would match.
        const auto outcome = QCoro::waitFor(settle(NotionClient::page(u"https://www.notion.so/Plan-"_s + pageID + u"?pvs=4"_s)));
        QVERIFY(outcome.has_value());
        QCOMPARE(outcome.value().id, dashed);
        QCOMPARE(outcome.value().title, u"Plan"_s);
        QCOMPARE(outcome.value().markdown, u"# Goals\n---"_s);
        // The block list is the last request, so the page object was read before it. The first
        // list is asked for without a cursor.
        QCOMPARE(server().lastRequest().target, "/v1/blocks/" + dashed.toUtf8() + "/children?page_size=100");
    }

    void badReferencesNeverReachTheNetwork()
    {
        // Two ways to end without a request. A reference that is no page id fails, while text with
        // nothing but blank lines succeeds, since there is no block to write.
        const auto outcome = QCoro::waitFor(settle(NotionClient::append(u"plan"_s, u"hello"_s)));
        QCOMPARE(failureText(outcome.error()), u"'plan' isn't a Notion page id or URL."_s);
        QVERIFY(QCoro::waitFor(settle(NotionClient::append(pageID, u"\n  \n"_s))).has_value());
        QCOMPARE(server().requests().size(), 0);
    }

    void createSendsHundredBlocksThenAppendsTheRestInOrder()
    {
        server().on("POST", u"/v1/pages"_s).reply(FakeHttpResponse::json("{\"id\":\"new-page\",\"url\":\"https://example.test/n\"}"));
        // The path uses the id from the creation's reply. If the client appended to any other id,
        // this route would not answer and the test would fail.
        server().on("PATCH", u"/v1/blocks/new-page/children"_s).reply(FakeHttpResponse::json("{}"));
        Waits waits;
        // 250 lines make 250 blocks: the creation takes 0 to 99, the first append 100 to 199 and
        // the second 200 to 249. That is three requests with two spacings between them.
        const auto outcome = drive(NotionClient::createPage(dashed, u"Notes"_s, lines(250)), &waits);
        QVERIFY(outcome.has_value());
        // The runs are spaced as Notion's average rate asks.
        QCOMPARE(waits, (Waits { NotionClient::writeRequestSpacing, NotionClient::writeRequestSpacing }));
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
        // 150 blocks need a creation and one append. The creation succeeds and the append gets a
        // 503, so the page exists at the point of failure.
        server().on("POST", u"/v1/pages"_s).reply(FakeHttpResponse::json("{\"id\":\"new-page\"}"));
        server().on("PATCH", u"/v1/blocks/new-page/children"_s).reply(FakeHttpResponse::json("{}", 503));
        const auto outcome = drive(NotionClient::createPage(dashed, u"Notes"_s, lines(150)));
        QVERIFY(!outcome.has_value());
        try {
            // The exception has to carry both halves: the page that was made, so that a caller can
            // still point to it, and the error that stopped the rest. Another exception type ends
            // in the QFAIL below.
            std::rethrow_exception(outcome.error());
        } catch (const NotionClient::PartialCreation &partial) {
            QCOMPARE(partial.created().id, u"new-page"_s);
            QCOMPARE(partial.failure().status(), 503);
        } catch (...) {
            QFAIL("expected a partial creation");
        }
    }

    void aPageReadFollowsItsCursorsToTheBound_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("requests"); // block lists asked for
        QTest::addColumn<int>("blocks");
        QTest::addColumn<bool>("more");
        // The second list has 50 blocks and says that it is the last, so 100 + 50 blocks are read
        // and none remain.
        QTest::newRow("two pages") << u"two"_s << 2 << 150 << false;
        // Each list names a fresh cursor, so only the client's own bound ends the reading. The
        // page is then reported as having more.
        QTest::newRow("endless") << u"endless"_s << NotionClient::maxBlockPages << 100 * NotionClient::maxBlockPages << true;
        // The first list points to "c1", and the list fetched with "c1" points to "c1" again.
        // Following it would fetch the same blocks forever, so reading stops after two lists with
        // 200 blocks and still reports more.
        QTest::newRow("repeated cursor") << u"repeat"_s << 2 << 200 << true;
    }
    void aPageReadFollowsItsCursorsToTheBound()
    {
        QFETCH(QString, shape);
        QFETCH(int, requests);
        QFETCH(int, blocks);
        QFETCH(bool, more);
        server().on("GET", u"/v1/pages/"_s + dashed).reply(FakeHttpResponse::json(
            "{\"properties\":{\"title\":{\"type\":\"title\",\"title\":[{\"plain_text\":\"Log\"}]}}}"));
        // Plays the paged block list for all three shapes. The shape is captured by value because
        // the route stays registered after this function returns, until cleanup() stops the
        // server.
        server().on("GET", u"/v1/blocks/"_s + dashed + u"/children"_s).reply([shape](const RecordedRequest &request) {
            const QString cursor = request.query.queryItemValue(u"start_cursor"_s);
            // Cursors are "c" and a list number: no cursor is list 0 and "c3" is list 3. The
            // number also sets the block texts, so list 1 starts at "b100".
            const int page = cursor.isEmpty() ? 0 : cursor.mid(1).toInt();
            const int size = shape == u"two"_s && page == 1 ? 50 : 100;
            QJsonArray results;
            for (int i = 0; i < size; ++i)
                results.append(blockObject(page * 100 + i));
            QJsonObject reply { { u"object"_s, u"list"_s }, { u"results"_s, results }, { u"has_more"_s, false },
                { u"next_cursor"_s, QJsonValue::Null } };
            // The reply is built as a last list and changed here when another one follows. Only
            // the second list of "two" stays as it was.
            if (shape != u"two"_s || page == 0) {
                reply.insert(u"has_more"_s, true);
                reply.insert(u"next_cursor"_s, shape == u"repeat"_s ? u"c1"_s : u"c%1"_s.arg(page + 1));
            }
            return FakeHttpResponse::json(reply);
        });
        const auto outcome = drive(NotionClient::page(pageID));
        QVERIFY2(outcome.has_value(), qPrintable(failureText(outcome.error())));
        // The extra request is the one for the page object, which comes before the block lists.
        QCOMPARE(server().requests().size(), 1 + requests);
        QCOMPARE(outcome->blocksRead, blocks);
        QCOMPARE(outcome->moreBlocks, more);
        // Each block is a paragraph of one line, so the line breaks plus one give the number of
        // blocks that reached the text.
        QCOMPARE(outcome->markdown.count(u'\n') + 1, blocks);
        const QString text = NotionToolLogic::pageText(*outcome);
        // Checked in both directions: the closing note has to be there when blocks were left
        // unread and absent when the page was read whole.
        QCOMPARE(text.endsWith(u"(Showing the first %1 blocks of this page; more exist.)"_s.arg(blocks)), more);
    }

    void aRateLimitedWriteWaitsAsToldAndGoesOn_data()
    {
        QTest::addColumn<QByteArray>("retryAfter"); // empty: none named
        QTest::addColumn<int>("refusals");
        QTest::addColumn<Waits>("waits");
        QTest::addColumn<bool>("written");
        using namespace std::chrono_literals;
        // Each row begins with this spacing, because it lies between the creation and the first
        // append. The waits for refusals follow it.
        const auto spacing = std::chrono::milliseconds(NotionClient::writeRequestSpacing);
        QTest::newRow("told one second") << "1"_ba << 1 << Waits { spacing, 1000ms } << true;
        // Without a Retry-After header the client waits one second.
        QTest::newRow("told nothing") << QByteArray() << 1 << Waits { spacing, 1000ms } << true;
        QTest::newRow("twice") << "2"_ba << 2 << Waits { spacing, 2000ms, 2000ms } << true;
        // The third refusal ends the attempts, so it adds no wait: three refusals, but only two
        // waits after the spacing.
        QTest::newRow("three times") << "1"_ba << 3 << Waits { spacing, 1000ms, 1000ms } << false;
        // An hour is longer than the client is willing to wait, so it gives up at the first
        // refusal and only the spacing is recorded.
        QTest::newRow("too long a wait") << "3600"_ba << 1 << Waits { spacing } << false;
        // The wall clock reads 09:00:00.350 then: the date is 2.65 s away, waited as 3 s.
        QTest::newRow("an HTTP date, rounded up") << "Wed, 01 Jan 2025 09:00:03 GMT"_ba << 1 << Waits { spacing, 3000ms }
                                                  << true;
    }
    void aRateLimitedWriteWaitsAsToldAndGoesOn()
    {
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, refusals);
        QFETCH(Waits, waits);
        QFETCH(bool, written);
        server().on("POST", u"/v1/pages"_s).reply(FakeHttpResponse::json("{\"id\":\"new-page\"}"));
        server().on("PATCH", u"/v1/blocks/new-page/children"_s).reply(FakeHttpResponse::json("{}"));
        FakeHttpResponse limited = FakeHttpResponse::json(
            R"({"object":"error","status":429,"code":"rate_limited","message":"You have been rate limited."})", 429);
        if (!retryAfter.isEmpty())
            limited = limited.withHeader("Retry-After", retryAfter);
        // A second route on the same path, whose replies are used up one by one. While any are
        // left they answer; after that the standing route above takes over with its success.
        FakeHttpRoute &refusing = server().on("PATCH", u"/v1/blocks/new-page/children"_s).once();
        for (int i = 0; i < refusals; ++i)
            refusing.reply(limited);
        // Set for each row, because driving the task moves the clock on and an HTTP date only
        // gives a fixed wait when the starting time is known.
        m_clock.setWallNow(QDateTime(QDate(2025, 1, 1), QTime(9, 0), Qt::UTC));
        Waits waited;
        const auto outcome = drive(NotionClient::createPage(dashed, u"Notes"_s, lines(150)), &waited);
        // Compared before the outcome, so the waits are checked in the rows that end in failure as
        // well.
        QCOMPARE(waited, waits);
        if (written) {
            QVERIFY2(outcome.has_value(), qPrintable(failureText(outcome.error())));
            // The last request is the repeated append. It has to carry the whole second run of 50
            // blocks again, as the refused one wrote nothing.
            QCOMPARE(bodyOf(server().lastRequest()).value(u"children"_s).toArray().size(), 50);
            return;
        }
        try {
            std::rethrow_exception(outcome.error());
        } catch (const NotionClient::PartialCreation &partial) {
            // The page was created before the refusals began, so the rate limit comes wrapped in a
            // partial creation, not as a bare error.
            QCOMPARE(partial.failure().kind(), NotionClient::NotionError::Kind::rateLimited);
        } catch (...) {
            QFAIL("expected a partial creation");
        }
    }

    // A wait past the bound is not waited out; the sentence names it, rounded up, as Linear's and
    // Google's do.
    void aLongRateLimitNamesItsWait_data()
    {
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seconds") << "3600"_ba << u"Notion is rate-limiting this token. Try again in about 3600 seconds."_s;
        // 40.3 s from 09:00:00.700.
        QTest::newRow("an HTTP date") << "Wed, 01 Jan 2025 09:00:41 GMT"_ba
                                      << u"Notion is rate-limiting this token. Try again in about 41 seconds."_s;
    }
    void aLongRateLimitNamesItsWait()
    {
        QFETCH(QByteArray, retryAfter);
        // The 700 ms make the rounding visible: the date is 40.3 s away, which has to be named as
        // 41 seconds, not 40.
        m_clock.setWallNow(QDateTime(QDate(2025, 1, 1), QTime(9, 0, 0, 700), Qt::UTC));
        server()
            .on("GET", u"/v1/users/me"_s)
            .reply(FakeHttpResponse::json(R"({"code":"rate_limited"})", 429).withHeader("Retry-After", retryAfter));
        const auto outcome = drive(NotionClient::me());
        QTEST(failureText(outcome.error()), "expected");
        // One request only. The client neither waits nor tries again when the wait it is told is
        // past its bound.
        QCOMPARE(server().requests().size(), 1);
    }

    void writesKeepToNotionsLimits_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("markdown");
        QTest::addColumn<int>("blocks"); // written in all
        const QString emoji = u"\U0001F600"_s;
        const QString accented = u"e\u0301"_s;
        QString prose;
        // Ends at exactly 250,000 units, which is 50,000 words of five units with their space.
        while (prose.size() < 250000)
            prose += u"word "_s;
        // 3000 emoji are 6000 units: three items of 2000, which still fit into one block.
        QTest::newRow("emoji") << u"Notes"_s << emoji.repeated(3000) << 1;
        QTest::newRow("combining marks") << u"Notes"_s << u"a"_s + accented.repeated(3000) << 1;
        // A cut each 2000 units gives 125 items. That is more than one block's array may hold, so
        // the paragraph goes on in a second block.
        QTest::newRow("one long paragraph") << u"Notes"_s << prose.trimmed() << 2;
        QTest::newRow("many blocks") << u"Notes"_s << lines(250) << 250;
        // 4000 CJK characters a block: 12 KB of UTF-8, so runs are cut by bytes, not by count.
        QStringList wide;
        // Each block repeats a character of its own, so blocks that change places would show in
        // the joined text. A hundred of them would come to about 1.2 MB.
        for (int i = 0; i < 300; ++i)
            wide.append(QString(4000, QChar(0x4E00 + i)));
        QTest::newRow("large payload") << u"Notes"_s << wide.join(u'\n') << 300;
        // A title has one rich-text array, which cannot go on in a further block: it is cut.
        QTest::newRow("a title past the rich-text bound") << prose.trimmed() << u"Body"_s << 1;
        // 200,000 CJK characters: 100 items, yet 600 KB of UTF-8, past a request's payload.
        QTest::newRow("a wide title within the item bound") << QString(200000, QChar(0x4E00)) << u"Body"_s << 1;
    }
    void writesKeepToNotionsLimits()
    {
        QFETCH(QString, title);
        QFETCH(QString, markdown);
        QFETCH(int, blocks);
        server().on("POST", u"/v1/pages"_s).reply(FakeHttpResponse::json("{\"id\":\"new-page\"}"));
        server().on("PATCH", u"/v1/blocks/new-page/children"_s).reply(FakeHttpResponse::json("{}"));
        const auto outcome = drive(NotionClient::createPage(dashed, title, markdown));
        QVERIFY2(outcome.has_value(), qPrintable(failureText(outcome.error())));
        const QList<RecordedRequest> requests = server().requests();
        int written = 0;
        for (const RecordedRequest &request : requests) {
            // Each request is held to the limits by itself. Comparing with an empty string makes a
            // failure print which limit was broken.
            QCOMPARE(limitBreach(request), QString());
            written += int(bodyOf(request).value(u"children"_s).toArray().size());
        }
        QCOMPARE(written, blocks);
        // All the text must arrive once and in order. Spaces and line breaks are taken out on both
        // sides, since the cuts may drop them. The markdown is copied first because remove()
        // changes the string it is called on.
        QCOMPARE(writtenText(requests), QString(markdown).remove(u' ').remove(u'\n'));
        // The title written is the title's beginning (whole when it fits).
        QString writtenTitle;
        for (const QJsonValue &item : titleOf(requests.first()))
            writtenTitle += item.toObject().value(u"text"_s).toObject().value(u"content"_s).toString();
        // Needed because any string starts with an empty one: a title lost altogether would pass
        // the next check.
        QVERIFY(!writtenTitle.isEmpty());
        // remove() also strips the spaces from writtenTitle itself, and the comparison below
        // relies on that. Taking it out of this line would make a title with spaces fail there.
        QVERIFY(QString(title).remove(u' ').startsWith(writtenTitle.remove(u' ')));
        // A title that fits into one item must not be cut, so here the beginning is not enough and
        // the whole title is compared.
        if (title.size() <= NotionClient::maxRichTextUnits)
            QCOMPARE(writtenTitle, QString(title).remove(u' '));
    }
};

QTEST_MAIN(NotionClientTest)
#include "notionclienttest.moc"
