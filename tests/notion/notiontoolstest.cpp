// The Notion tools through the real dispatcher against a local fake Notion, and the connection
// record on a real settings file.
#include "integrations/notion/NotionTools.h"
#include "integrations/notion/NotionWorkspace.h"

#include "conversation/ledger/ActionLedger.h"
#include "base/settings/Settings.h"
#include "base/settings/SettingsKeys.h"
#include "conversation/tools/ToolCallScope.h"
#include "conversation/tools/ToolDispatcher.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

namespace {

// Drives the Notion tools as a conversation would, then exercises the stored connection record
// directly. A test hands a tool name and raw JSON to run(), which dispatches it with a fresh scope
// and blocks until the coroutine ends. The tests then check the returned text and marks, and the
// HTTP requests the local server recorded. The tools are registered once on a dispatcher the tests
// share, while init() and cleanup() renew the server, the endpoint override and the token around
// each test. The scope supplies what dispatching asks for, with empty documents and marks and a
// default email review outcome.
class RecordingScope final : public ToolCallScope {
public:
    QStringList labels;
    QUuid request = QUuid::createUuid();
    QObject owner;
    ReviewFlows flows;
    ReviewFlows::TurnGuards guards;
    QStringList documents;

    void showProgress(const QString &label) override { labels.append(label); }
    ReviewFlows::TurnGuards &turnGuards() override { return guards; }
    ReviewFlows &reviewCards() override { return flows; }
    QCoro::Task<EmailReviewOutcome> requestEmailReview(EmailDraft) override { co_return EmailReviewOutcome {}; }
    ActionLedger &ledger() override { return ActionLedger::shared(); }
    void addVaultToolCitations(const QList<VaultCitation> &) override { }
    const QStringList &conversationDocumentIDs() const override { return documents; }
    std::optional<QUuid> requestID() const override { return request; }
    ConversationToolUse marksSoFar() const override { return {}; }
    QObject *scopeOwner() override { return &owner; }
};

QString lines(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out.append(u"line %1"_s.arg(i));
    return out.join(u"\\n"_s);
}

} // namespace

class NotionToolsTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::notion };
    // Held by pointer so that init() can create it once the server's address is known and
    // cleanup() can end it before the server stops.
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    ToolDispatcher m_dispatcher;
    TurnToolServices m_services;

    FakeHttpServer &server() { return *m_net.server; }
    // waitFor() runs an event loop until the task finishes, so the scope, a local passed by
    // reference, outlives the whole dispatch.
    DispatchedTool run(const QString &name, const QString &input)
    {
        RecordingScope scope;
        return QCoro::waitFor(m_dispatcher.dispatch(ToolCallRequest { u"call-1"_s, name, input }, scope));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The keyring has to be up before init() saves the token into it.
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        NotionTools::registerInto(m_dispatcher, m_services);
    }
    void init()
    {
        // Qt Test calls init() before each test function and each data row. The exact request
        // counts checked below rely on starting with none recorded.
        QVERIFY(m_net.startServer());
        // The base address ends in /v1/, which is why the routes registered in the tests start
        // with it.
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::notion, server().url(u"/v1/"_s));
        // Saved again for each test because disconnect() removes the stored token.
        KeychainStore::saveString(u"ntn_test"_s, QString(KeychainStore::notionTokenItem));
    }
    void cleanup()
    {
        // The override goes first, so the endpoint never points at a stopped server.
        m_api.reset();
        m_net.stopServer();
    }

    // Each row breaks one field and keeps the others valid, so the expected error can only come
    // from that field. The ids of 32 hex digits pass as pages. A content of one space counts as
    // missing.
    void badInputNeverReachesNotion_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("error");
        QTest::newRow("read word") << u"notion_read_page"_s << u"{\"page\":\"roadmap\"}"_s
                                   << u"'roadmap' isn't a Notion page id or URL. Use notion_search to find the page and use the id it returns."_s;
        QTest::newRow("create no title") << u"notion_create_page"_s
                                         << u"{\"parent\":\"0123456789abcdef0123456789abcdef\",\"content\":\"x\"}"_s
                                         << u"Missing required field 'title'."_s;
        QTest::newRow("append no content") << u"notion_append_to_page"_s
                                           << u"{\"page\":\"0123456789abcdef0123456789abcdef\",\"content\":\" \"}"_s
                                           << u"Missing required field 'content'."_s;
        // Here the key itself is absent. An empty query that is present is accepted, as the limit
        // test below shows.
        QTest::newRow("search no query") << u"notion_search"_s << u"{}"_s << u"Missing required field 'query'."_s;
    }
    void badInputNeverReachesNotion()
    {
        QFETCH(QString, tool);
        QFETCH(QString, input);
        QFETCH(QString, error);
        const DispatchedTool done = run(tool, input);
        QCOMPARE(done.result.content, error);
        // The mark is set even though the call failed before any request was made.
        QVERIFY(done.marks.notionToolsUsedThisConversation);
        QCOMPARE(server().requests().size(), 0);
    }

    // The fake result has the title as a list of text pieces, and the row is expected as title,
    // object kind and id. The limit of 900 must go out as 100.
    void searchReadsRowsAndClampsTheLimit()
    {
        server().on("POST", u"/v1/search"_s).reply(FakeHttpResponse::json(
            "{\"results\":[{\"object\":\"database\",\"id\":\"d1\",\"title\":[{\"plain_text\":\"Roadmap\"}],\"url\":\"https://www.notion.so/d1\"}]}"_ba));
        const DispatchedTool done = run(u"notion_search"_s, u"{\"query\":\"road\",\"limit\":900}"_s);
        QCOMPARE(done.result.content, u"Roadmap (database) [id d1]"_s);
        QVERIFY(!done.result.isError);
        // The capture carries the same hit as structured data, next to the text given as the
        // result.
        QVERIFY(done.capture.has_value());
        QCOMPARE(done.capture->items.size(), 1);
        QCOMPARE(done.capture->items[0].id, u"d1"_s);
        // Compares raw bytes, so it expects compact JSON with no space after the colon.
        QVERIFY(server().lastRequest().body.contains("\"page_size\":100"));
    }

    // The expected sizes follow one rule: a number, or text holding one, is clamped to 1 to 100,
    // and 20 is used when there is no readable number. So 0 and "-3" both become 1, 500 becomes
    // 100, and "many" falls back to 20 without an error.
    void theSearchLimitIsReadAsANumberOrText_data()
    {
        QTest::addColumn<QString>("limit"); // the JSON of "limit"; empty: absent
        QTest::addColumn<int>("pageSize");
        QTest::newRow("text") << u"\"5\""_s << 5;
        QTest::newRow("number") << u"7"_s << 7;
        QTest::newRow("zero") << u"0"_s << 1;
        QTest::newRow("negative text") << u"\"-3\""_s << 1;
        QTest::newRow("too many") << u"500"_s << 100;
        QTest::newRow("not a number") << u"\"many\""_s << 20;
        QTest::newRow("absent") << QString() << 20;
    }
    void theSearchLimitIsReadAsANumberOrText()
    {
        QFETCH(QString, limit);
        QFETCH(int, pageSize);
        server().on("POST", u"/v1/search"_s).reply(FakeHttpResponse::json("{\"results\":[]}"_ba));
        // The column is pasted in as JSON, so its own quotes decide the type: 7 arrives as a
        // number and "5" as a string. For the absent row the key is left out altogether.
        const QString input = limit.isEmpty() ? u"{\"query\":\"\"}"_s : u"{\"query\":\"\",\"limit\":"_s + limit + u"}"_s;
        const DispatchedTool done = run(u"notion_search"_s, input);
        QVERIFY(!done.result.isError);
        QCOMPARE(QJsonDocument::fromJson(server().lastRequest().body).object().value(u"page_size"_s).toInt(), pageSize);
    }

    // The page is given as a URL with a title slug. The 32 hex digits at its end must be taken out
    // and hyphenated as 8-4-4-4-12, since the only route the server answers here uses that form.
    void anAppendSaysWhereTheContentWent()
    {
        server().on("PATCH", u"/v1/blocks/01234567-89ab-cdef-0123-456789abcdef/children"_s).reply(FakeHttpResponse::json("{}"_ba));
        const DispatchedTool done = run(u"notion_append_to_page"_s,
            u"{\"page\":\"https://www.notion.so/Plan-0123456789abcdef0123456789abcdef\",\"content\":\"- one\"}"_s);
        QCOMPARE(done.result.content, u"Added the content to the end of the page."_s);
        QVERIFY(!done.result.isError);
        QCOMPARE(done.activity, std::optional(u"Added to a Notion page"_s));
        // One request means the append goes straight to the page, without looking it up first.
        QCOMPARE(server().requests().size(), 1);
    }

    // 120 lines are more than the create request carries, so the rest follows in a PATCH to the
    // new page, which the server answers with 500. The page exists by then, so the result has to
    // give its id and say that only part of the content arrived.
    void aCreateWhoseLaterRunsFailNamesThePage()
    {
        server().on("POST", u"/v1/pages"_s).reply(FakeHttpResponse::json("{\"id\":\"new-page\"}"_ba));
        server().on("PATCH", u"/v1/blocks/new-page/children"_s).reply(FakeHttpResponse::json("{}"_ba, 500));
        const DispatchedTool done = run(u"notion_create_page"_s,
            u"{\"parent\":\"0123456789abcdef0123456789abcdef\",\"title\":\"Notes\",\"content\":\""_s + lines(120) + u"\"}"_s);
        QVERIFY2(done.result.content.startsWith(u"Created the Notion page \u201CNotes\u201D (id new-page). Only part"_s),
            qPrintable(done.result.content));
        QVERIFY(done.result.content.contains(u"Notion is having trouble"_s));
        // One POST and one failed PATCH: the failed one is not sent again.
        QCOMPARE(server().requests().size(), 2);
    }

    void theRecordKeepsNamesAndDisconnectResetsANotionDestination()
    {
        QTemporaryDir dir;
        Settings settings(dir.filePath(u"settings.ini"_s));
        NotionWorkspace workspace(&settings);
        QVERIFY(!workspace.isConnected());
        workspace.update(u"Quorvel"_s, u"Acme"_s);
        // A missing workspace name clears the stored "Acme" instead of leaving it, while the
        // integration stays connected.
        workspace.update(u"Quorvel"_s, std::nullopt);
        QVERIFY(workspace.isConnected());
        QVERIFY(!settings.storedValue(SettingsKeys::notionWorkspaceName).isValid());
        // A second object on the same settings finds the name, so it comes from the settings and
        // not from the first object's memory.
        NotionWorkspace reread(&settings);
        QCOMPARE(reread.integrationName(), std::optional(u"Quorvel"_s));

        // Only a destination that points at Notion depends on the connection. "notion:abc|Inbox"
        // goes back to "auto" on disconnect, while "folder:Inbox" further down must survive it.
        settings.setValue(SettingsKeys::obsidianNoteDestination, u"notion:abc|Inbox"_s);
        workspace.disconnect();
        QVERIFY(!workspace.isConnected());
        QCOMPARE(settings.value(SettingsKeys::obsidianNoteDestination), u"auto"_s);
        // The token that init() saved goes with the record.
        QVERIFY(!KeychainStore::readString(QString(KeychainStore::notionTokenItem)));

        settings.setValue(SettingsKeys::obsidianNoteDestination, u"folder:Inbox"_s);
        workspace.update(u"Quorvel"_s, std::nullopt);
        workspace.disconnect();
        QCOMPARE(settings.value(SettingsKeys::obsidianNoteDestination), u"folder:Inbox"_s);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included below; its meta-object
// would otherwise be undefined at link time.
QTEST_MAIN(NotionToolsTest)
#include "notiontoolstest.moc"
