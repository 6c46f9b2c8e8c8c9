// The library's per-message excerpts and its two tools, on real sealed files in a temporary folder.
#include "DocumentFixtures.h"

#include "context/documents/DocumentLibrary.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using DocumentToolLogic::Tool;

namespace {

// Runs a document library against a real folder and checks the text it hands to a conversation:
// the block added to a message and the answers of the search and read tools. Most tests store the
// same twelve-page document, in which a single page holds the searched words and a password. What
// a call may use is decided by the ids passed to it, not by what the folder contains. Each test
// starts with an empty folder, and a library opened again on that folder stands for a restart.
QStringList harbourPages()
{
    QStringList pages;
    for (int i = 1; i <= 12; ++i)
        pages.append(u"Page %1 describes the weather and the tides of the coast."_s.arg(i));
    // Index 6 is page 7, the page number the expected texts cite. The password sits next to the
    // searched words, so a matching passage is bound to contain it and redaction is really
    // exercised.
    pages[6] = u"The harbour budget rose in March; the ferry fees gate has password: hunter22 at night."_s;
    return pages;
}

// Text that is not a JSON object would give an empty object and no parse error, so a typo here
// shows up as a tool complaining about missing input.
QJsonObject input(const char *json)
{
    return QJsonDocument::fromJson(json).object();
}

} // namespace

class DocumentLibraryReadsTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Made once for the test object, so libraries opened one after another in a test share it;
    // with a new key per library, the reopened one could not read the earlier files.
    AtRestKey m_key = DocumentFixtures::randomKey();
    // Builds a new library on each call, over the same folder and key. It needs the folder that
    // init() creates.
    std::unique_ptr<DocumentLibrary> library() const
    {
        return DocumentFixtures::library(m_dir->filePath(u"documents"_s), m_key);
    }

private Q_SLOTS:
    // Qt Test calls this before each test function. Replacing the pointer deletes the previous
    // folder, so no stored document leaks into the next test.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void freshDocumentShowsContentsAndOpeningWhenNothingMatches()
    {
        auto documents = library();
        const auto info = documents->add(u"harbour.pdf"_s, harbourPages(), { { u"Budget"_s, 7 } });
        // The second argument lists the attached documents, the third those that are fresh. Only a
        // fresh one falls back to its contents and opening pages when nothing matches.
        const auto block = documents->passagesBlock(u"What about quantum physics?"_s, { info.id }, { info.id });
        QVERIFY(block);
        QVERIFY(block->contains(u"Contents:\n- Budget (p. 7)"_s));
        QVERIFY(block->contains(u"Opening pages:\n[p. 1] Page 1 describes"_s));
        QVERIFY(!block->contains(u"Passages matching"_s));
        // Not fresh and nothing matching: no block at all.
        QVERIFY(!documents->passagesBlock(u"What about quantum physics?"_s, { info.id }, {}));
    }

    void matchingPassagesSurviveARestartAndAreRedacted()
    {
        QString id;
        {
            // The inner scope destroys this library before the next one opens, so the passages
            // found below can only come from the files on disk.
            auto documents = library();
            id = documents->add(u"harbour.pdf"_s, harbourPages(), {}).id;
        }
        auto restarted = library();
        // The first id was never stored: it is passed over and does not spoil the result for the
        // second. The document is fresh too, yet a match takes the place of the opening pages.
        const auto block = restarted->passagesBlock(
            u"How much did the harbour budget rise?"_s, { u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s, id }, { id });
        QVERIFY(block);
        QVERIFY(block->contains(u"Passages matching this message:\n[p. 7] The harbour budget rose"_s));
        QVERIFY(!block->contains(u"Opening pages"_s));
        QVERIFY(!block->contains(u"hunter22"_s));
        // The message would match the stored document, but that one is not among the attached ids,
        // so there is no block.
        QVERIFY(!restarted->passagesBlock(u"harbour budget"_s, { u"abc"_s }, {}));
    }

    void toolsAnswerAndRefuse()
    {
        auto documents = library();
        const auto info = documents->add(u"harbour.pdf"_s, harbourPages(), {});
        const auto second = documents->add(u"notes.txt"_s, { u"Unrelated notes."_s }, {});

        // With a single attached document the tool needs no `document` argument.
        const auto found = documents->runTool(Tool::search, input(R"({"query": "ferry fees"})"), { info.id });
        QVERIFY(!found.isError);
        QVERIFY2(found.text.startsWith(u"harbour.pdf (12 pages) — 1 passage for 'ferry fees':\n\n[p. 7] "_s),
            qPrintable(found.text));
        QVERIFY(!found.text.contains(u"hunter22"_s));

        // Finding nothing is a normal answer, not an error; the flag is kept for calls that could
        // not be carried out.
        const auto missed = documents->runTool(Tool::search, input(R"({"query": "volcano"})"), { info.id });
        QVERIFY(!missed.isError);
        QVERIFY(missed.text.startsWith(u"No passages in harbour.pdf match 'volcano'."_s));

        // The fraction is cut off, so 2.9 means page 2, and without an end page just that page is
        // read. "harbour" is enough to pick harbour.pdf out of the two attached names.
        const auto pages = documents->runTool(
            Tool::read, input(R"({"from_page": 2.9, "document": "harbour"})"), { info.id, second.id });
        QCOMPARE(pages.isError, false);
        QVERIFY(pages.text.startsWith(u"harbour.pdf, pages 2–2 of 12:\n\n[Page 2]\nPage 2 describes"_s));

        QCOMPARE(documents->runTool(Tool::read, input(R"({"from_page": 1})"), { info.id, second.id }).text,
            u"Several documents are attached — pass `document` as one of: harbour.pdf, notes.txt."_s);
        // Page numbers start at 1, so 0 is refused and not moved up to the first page.
        QCOMPARE(documents->runTool(Tool::read, input(R"({"from_page": 0})"), { info.id }),
            (DocumentToolLogic::Answer { u"read_document_pages needs `from_page` (1 or more)."_s, true }));
        QCOMPARE(documents->runTool(Tool::search, input(R"({"query": " "})"), { info.id }),
            (DocumentToolLogic::Answer { u"search_document needs a non-empty `query`."_s, true }));
        // The query is not empty, so the refusal comes from the empty list of attached ids, even
        // though the library still holds two documents.
        QCOMPARE(documents->runTool(Tool::search, input(R"({"query": "x"})"), {}),
            (DocumentToolLogic::Answer { u"No long documents are attached to this conversation."_s, true }));
    }

    void removedDocumentIsNoLongerStored()
    {
        auto documents = library();
        const auto info = documents->add(u"harbour.pdf"_s, harbourPages(), {});
        documents->removeAll();
        // The conversation still lists the id after the files are gone. The answer differs from
        // the one for no attachments and tells the model what to ask of the user.
        QCOMPARE(documents->runTool(Tool::search, input(R"({"query": "ferry"})"), { info.id }),
            (DocumentToolLogic::Answer {
                u"The attached document is no longer stored on this computer. Ask the user to attach it again."_s,
                true }));
    }
};

QTEST_GUILESS_MAIN(DocumentLibraryReadsTest)
#include "documentlibraryreadstest.moc"
