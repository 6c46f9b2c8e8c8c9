// search_context's Notion source against a local fake Notion: it counts as connected with the
// record, asks for eight results and builds its hits and rows; a failure is its outcome.
#include "conversation/ContextSearchSources.h"
#include "integrations/notion/NotionTools.h"
#include "integrations/notion/NotionWorkspace.h"

#include "base/settings/Settings.h"
#include "support/ClientServerFixture.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;
using ContextSearchLogic::Source;

// One searcher goes through three states in a single test: not connected, connected with hits, and
// connected but refused by the server.
class NotionContextSearchTest : public QObject {
    Q_OBJECT

private:
    ClientTesting::ClientServerFixture m_net { &Endpoints::notion };
    std::unique_ptr<Endpoints::ScopedOverride> m_api;
    QTemporaryDir m_dir;

    FakeHttpServer &server() { return *m_net.server; }

private Q_SLOTS:
    void initTestCase()
    {
        // Both parts run once, before any test. The settings are moved into a file in the
        // temporary directory, so that the run does not touch the user's own.
        QVERIFY2(m_net.startKeyring(), qPrintable(m_net.failure()));
        QVERIFY(m_dir.isValid());
        Settings::useIsolatedStorageForTests(m_dir.filePath(u"settings.json"_s));
    }
    void init()
    {
        QVERIFY(m_net.startServer());
        m_api = std::make_unique<Endpoints::ScopedOverride>(&Endpoints::notion, server().url(u"/v1/"_s));
        KeychainStore::saveString(u"ntn_test"_s, QString(KeychainStore::notionTokenItem));
    }
    void cleanup()
    {
        // The workspace record is shared by the whole process, so it is cleared after each test,
        // while the server and the override still stand.
        NotionWorkspace::shared().disconnect();
        m_api.reset();
        m_net.stopServer();
    }

    void theSourceFollowsTheRecordAndBuildsHits()
    {
        DesktopContextSourceSearcher searcher({});
        NotionTools::registerContextSource(searcher);
        QVERIFY(!searcher.connections().notionHasIntegration);
        // init() has stored a token, yet the search fails without a request: the record decides
        // whether Notion is connected, not the token.
        const ContextSourceSearch absent = QCoro::waitFor(searcher.search(Source::notion, u"plan"_s, false, {}));
        QVERIFY(std::holds_alternative<ContextSearchLogic::Failed>(absent.result.outcome));
        QCOMPARE(server().requests().size(), 0);

        NotionWorkspace::shared().update(u"Quorvel"_s, u"Acme"_s);
        // The same searcher now reports Notion as connected, so it looks at the record when asked
        // and does not keep an answer from its construction.
        QVERIFY(searcher.connections().notionHasIntegration);
        QVERIFY(PromptParts::contextSearchSources(searcher.connections(), false).contains(PromptParts::ContextSource::notion));
        server().on("POST", u"/v1/search"_s).reply(FakeHttpResponse::json(
            "{\"results\":[{\"object\":\"database\",\"id\":\"d1\",\"title\":[{\"plain_text\":\"Roadmap\"}],"
            "\"last_edited_time\":\"2026-03-01T10:00:00.000Z\"},{\"object\":\"page\",\"id\":\"p1\",\"properties\":{}}]}"_ba));
        const ContextSourceSearch found = QCoro::waitFor(searcher.search(Source::notion, u"plan"_s, false, {}));
        const auto *hits = std::get_if<ContextSearchLogic::Hits>(&found.result.outcome);
        // get_if() gives null for any other outcome, and QVERIFY leaves the test before the
        // pointer is used.
        QVERIFY(hits);
        QCOMPARE(hits->hits.size(), 2);
        QCOMPARE(hits->hits.at(0).locator, u"id d1"_s);
        QCOMPARE(hits->hits.at(0).title, u"Roadmap"_s);
        // Only the beginning is compared; the form of the date is left open here.
        QVERIFY(hits->hits.at(0).detail->startsWith(u"database \u00B7 edited "_s));
        // A page without a title property still gets a title to show. Its detail is present but
        // empty, since a plain page is not labelled and has no edit time here.
        QCOMPARE(hits->hits.at(1).title, u"Untitled"_s);
        QCOMPARE(hits->hits.at(1).detail, std::optional(QString()));
        QCOMPARE(found.items.size(), 2);
        // Compared as raw text, which works because the body is compact JSON without a space after
        // the colon.
        QVERIFY(server().lastRequest().body.contains("\"page_size\":8"));
        QVERIFY(server().lastRequest().body.contains("\"query\":\"plan\""));

        // From here on the same path refuses. This test sets no manual clock, so any wait between
        // attempts takes real time.
        server().on("POST", u"/v1/search"_s).reply(FakeHttpResponse::json("{}"_ba, 429));
        const ContextSourceSearch failed = QCoro::waitFor(searcher.search(Source::notion, u"plan"_s, false, {}));
        const auto *failure = std::get_if<ContextSearchLogic::Failed>(&failed.result.outcome);
        QVERIFY(failure);
        QCOMPARE(failure->message, u"Notion is rate-limiting this token. Try again in a moment."_s);
    }
};

QTEST_GUILESS_MAIN(NotionContextSearchTest)
#include "notioncontextsearchtest.moc"
