// The document tools through the real dispatcher over a real library: labels, activity lines,
// refusals and the per-message passage read of a turn.
#include "DocumentFixtures.h"
#include "ToolScopeFixture.h"

#include "context/documents/DocumentTools.h"
#include "conversation/tools/ToolDispatcher.h"
#include "conversation/tools/ToolInput.h"

#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <QCoroTask>

using namespace Qt::StringLiterals;

// The tests share one library and one dispatcher, which initTestCase fills before the first test
// function runs. The tests only read from them, so their order doesn't matter. Each test makes its
// own scope, because the scope carries the attached document ids and records the labels.
class DocumentToolsTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Members are destroyed in reverse order, so the dispatcher, which owns the executor built on
    // *m_library, goes before the library, and the temporary directory goes last. Keep this order
    // of declaration.
    std::unique_ptr<DocumentLibrary> m_library;
    ToolDispatcher m_dispatcher;
    QString m_id;

    // Blocks until the dispatch coroutine has finished, with the event loop running meanwhile, so
    // the test functions can stay plain slots.
    DispatchedTool run(RecordingToolScope &scope, const QString &name, const QString &input)
    {
        return QCoro::waitFor(m_dispatcher.dispatch({ u"call-1"_s, name, input }, scope));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_library = DocumentFixtures::library(m_dir.filePath(u"documents"_s), DocumentFixtures::randomKey());
        QStringList pages;
        for (int i = 1; i <= 20; ++i)
            pages.append(u"Chapter %1 covers the lighthouse keeper's log for week %1."_s.arg(i));
        // Index 12 is page 13, as pages count from 1. It is the only page with the words storm and
        // lantern, which is why the search row expects exactly 1 passage, marked [p. 13].
        pages[12] = u"The storm of 1890 damaged the lantern room and the fog bell."_s;
        m_id = m_library->add(u"lighthouse.pdf"_s, pages, {}).id;
        QVERIFY(m_dispatcher.add(ToolOrder::documents, std::make_unique<DocumentToolExecutor>(*m_library)));
    }

    void callsShowTheirLabelAndActivity_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("activity");
        QTest::addColumn<QString>("start");
        QTest::newRow("search") << u"search_document"_s << u"{\"query\": \"storm lantern\"}"_s
                                << u"Searching the document…"_s << u"Searched the document"_s
                                << u"lighthouse.pdf (20 pages) — 1 passage for 'storm lantern':\n\n[p. 13]"_s;
        QTest::newRow("read") << u"read_document_pages"_s << u"{\"from_page\": 13, \"to_page\": 14}"_s
                              << u"Reading pages…"_s << u"Read document pages"_s
                              << u"lighthouse.pdf, pages 13–14 of 20:\n\n[Page 13]\nThe storm of 1890"_s;
        // The document has 20 pages, so page 40 is refused. The label is still shown, since it is
        // set before the outcome is known, but no activity line is left behind.
        QTest::newRow("refusal has no activity")
            << u"read_document_pages"_s << u"{\"from_page\": 40}"_s << u"Reading pages…"_s << QString()
            << u"lighthouse.pdf has 20 pages; page 40 doesn't exist."_s;
    }
    void callsShowTheirLabelAndActivity()
    {
        QFETCH(QString, name);
        QFETCH(QString, input);
        QFETCH(QString, label);
        QFETCH(QString, activity);
        QFETCH(QString, start);
        RecordingToolScope scope;
        scope.documents = { m_id };
        const DispatchedTool answer = run(scope, name, input);
        QCOMPARE(scope.labels, QStringList { label });
        QCOMPARE(answer.activity.value_or(QString()), activity);
        // An empty activity column stands for a refusal: the same row then expects isError to be
        // true, and a row with an activity expects it to be false.
        QCOMPARE(answer.result.isError, activity.isEmpty());
        // Only the beginning is compared, so the rows needn't repeat the whole passage; the second
        // argument prints the full content on failure.
        QVERIFY2(answer.result.content.startsWith(start), qPrintable(answer.result.content));
    }

    void badInputAndPrunedDocuments()
    {
        RecordingToolScope scope;
        scope.documents = { m_id };
        // This is valid JSON but an array, not the object with named fields that the other calls
        // pass.
        const DispatchedTool invalid = run(scope, u"search_document"_s, u"[1, 2]"_s);
        QCOMPARE(invalid.result.content, ToolInput::invalidInputText);
        QVERIFY(invalid.result.isError);
        QVERIFY(!invalid.activity);

        // A well-formed id that the library never handed out plays the part of a document that has
        // since been removed.
        scope.documents = { u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s };
        const DispatchedTool gone = run(scope, u"search_document"_s, u"{\"query\": \"storm\"}"_s);
        QCOMPARE(gone.result.content,
            u"The attached document is no longer stored on this computer. Ask the user to attach it again."_s);
        QVERIFY(!gone.activity);
    }

    void catalogOnlyWithDocuments()
    {
        DocumentToolService service;
        ToolTurnFacts facts;
        QVERIFY(!service.catalog(facts));
        facts.documentIDs = { m_id };
        const auto catalog = service.catalog(facts);
        QVERIFY(catalog);
        QCOMPARE(catalog->name, u"documents"_s);
        QCOMPARE(catalog->priority, 3);
        QCOMPARE(catalog->specs.size(), 2);
    }

    // The same id is passed in both lists and the page 13 sentence must come back with its page
    // mark. With both lists empty there is nothing to search, so the result is empty even though
    // the question matches a page.
    void turnReadGivesTheExcerptBlockOffTheMainThread()
    {
        LibraryDocumentSource source(*m_library);
        const auto block
            = QCoro::waitFor(source.passages(u"What did the storm damage?"_s, { m_id }, { m_id }, {}));
        QVERIFY(block);
        QVERIFY(block->contains(u"[p. 13] The storm of 1890"_s));
        QVERIFY(!QCoro::waitFor(source.passages(u"storm"_s, {}, {}, {})));
    }
};

QTEST_GUILESS_MAIN(DocumentToolsTest)
#include "documenttoolstest.moc"
