// Text extraction of attached files: pseudo-pages, PDF and Word readers, limits and the attachment
// made of an extraction, on files the tests write into a temporary folder.
// test-timeout: 300
#include "DocumentFixtures.h"

#include "base/text/Graphemes.h"
#include "context/documents/DocumentExtractor.h"
#include "context/documents/DocumentSearchLogic.h"
#include "base/async/Cancellation.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtTest/QTest>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace Qt::StringLiterals;
using DocumentExtractor::ExtractionError;
using Kind = ExtractionError::Kind;

// Test data columns carry these types through the meta-type system. The macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(DocumentExtractor::ExtractionError::Kind)
Q_DECLARE_METATYPE(DocumentExtractor::OutlineNode)
Q_DECLARE_METATYPE(DocumentSearchLogic::OutlineEntry)

namespace {

QString repeated(const QString &piece, qsizetype times)
{
    return piece.repeated(times);
}

} // namespace

// Most tests write a small file into the shared temporary folder, run DocumentExtractor on its
// URL, and check the pages, outline and truncation flag or the error thrown. Rules that need no
// file, such as page cutting, outline flattening and Word XML, are tested directly on their
// functions. The last groups cover limits: size caps, bounds on a PDF that never finishes, and
// whether an attachment carries its text or an index.
class DocumentExtractorTest : public QObject {
    Q_OBJECT

private:
    // Shared by all slots and deleted with the test object, so files from one test stay in place
    // during the next.
    QTemporaryDir m_dir;

    /// This process's resident memory, from /proc/self/statm.
    static qint64 residentBytes()
    {
        QFile statm(u"/proc/self/statm"_s);
        if (!statm.open(QIODevice::ReadOnly))
            return 0;
        // The second field is the resident size in memory pages, so it is multiplied by the page
        // size: 2,000 pages of 4,096 bytes are 8,192,000 bytes. A file that cannot be opened or
        // parsed gives 0.
        const QList<QByteArray> fields = statm.readAll().split(' ');
        return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
    }

    // Writes a fixture and returns its local URL. QVERIFY cannot be used in a function that
    // returns a value, so a failed write aborts the whole run.
    QUrl file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!DocumentFixtures::writeFile(path, bytes))
            qFatal("fixture not written");
        return QUrl::fromLocalFile(path);
    }

    // Builds an archive holding nothing but the main document part, the minimum that the extractor
    // needs to read text.
    QUrl docx(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        if (!DocumentFixtures::writeZip(path, { { "word/document.xml", DocumentFixtures::wordXml(body) } }))
            qFatal("fixture not written");
        return QUrl::fromLocalFile(path);
    }

private Q_SLOTS:
    // Runs before every other slot; if the folder could not be made, QtTest skips the rest.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // A page takes up to 3,000 characters. Longer text is cut at the last newline of that window,
    // else at its last space, else hard at 3,000, and the break used for the cut belongs to
    // neither page.
    void pseudoPages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pages");
        QTest::newRow("empty text gives no page") << QString() << QStringList {};
        QTest::newRow("short text is one page") << repeated(u"x"_s, 100) << QStringList { repeated(u"x"_s, 100) };
        QTest::newRow("no break: hard cut after 3000")
            << repeated(u"x"_s, 3001) << QStringList { repeated(u"x"_s, 3000), u"x"_s };
        // The window's last newline sits just before the run of "c". Only that one is dropped; the
        // blank line and space before it stay on the first page.
        QTest::newRow("cut before the last newline, breaks after it skipped")
            << repeated(u"a"_s, 2000) + u" b\n\n \n"_s + repeated(u"c"_s, 2000)
            << QStringList { repeated(u"a"_s, 2000) + u" b\n\n "_s, repeated(u"c"_s, 2000) };
        // The newline at index 2 wins over the space about a thousand characters later, though it
        // makes a page of two characters. The remaining 3,501 characters have no newline, so they
        // split at the space.
        QTest::newRow("newline preferred to a later space") << u"aa\n"_s + repeated(u"b"_s, 1000) + u" "_s
                + repeated(u"c"_s, 2500) << QStringList { u"aa"_s, repeated(u"b"_s, 1000), repeated(u"c"_s, 2500) };
        QTest::newRow("space when the window has no newline") << repeated(u"a"_s, 2500) + u" "_s
                + repeated(u"b"_s, 1000) << QStringList { repeated(u"a"_s, 2500), repeated(u"b"_s, 1000) };
        // Cutting at index 0 would give an empty page and make no progress, so that break is
        // ignored: the first page is the newline plus 2,999 letters, and 501 remain.
        QTest::newRow("break only at the window's first character: hard cut") << u"\n"_s
                + repeated(u"a"_s, 3500) << QStringList { u"\n"_s + repeated(u"a"_s, 2999), repeated(u"a"_s, 501) };
        // CR and LF count as one character, so the cut removes both and leaves no stray CR at the
        // end of the first page.
        QTest::newRow("CRLF stays whole at a cut") << repeated(u"a"_s, 2000) + u"\r\n"_s + repeated(u"b"_s, 2000)
                                                   << QStringList { repeated(u"a"_s, 2000), repeated(u"b"_s, 2000) };
        // Each character here is a letter plus a combining accent, two code units. The first page
        // therefore holds 6,000 code units, and no accent is parted from its letter.
        QTest::newRow("characters, not code units") << repeated(
            u"\u00e9\u0301"_s, 3001) << QStringList { repeated(u"\u00e9\u0301"_s, 3000), u"\u00e9\u0301"_s };
    }
    void pseudoPages()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pages);
        QCOMPARE(DocumentSearchLogic::pages(text), pages);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        // The tail shared by every unsupported format. The rows put the extension before it in
        // lower case, so "a.DOC" reports ".doc", and a file without an extension reports a lone
        // dot.
        const QString unsupported = u" files are not supported. Attach an image, PDF, DOCX, or text file."_s;
        QTest::newRow("pages") << u"a.pages"_s << QByteArray("x") << Kind::unsupportedFormat
                               << u".pages"_s + unsupported;
        QTest::newRow("older Word") << u"a.DOC"_s << QByteArray("x") << Kind::unsupportedFormat
                                    << u".doc"_s + unsupported;
        QTest::newRow("image") << u"a.png"_s << QByteArray("x") << Kind::unsupportedFormat << u".png"_s + unsupported;
        QTest::newRow("no extension") << u"README"_s << QByteArray("x") << Kind::unsupportedFormat
                                      << u"."_s + unsupported;
        QTest::newRow("blank text") << u"a.txt"_s << QByteArray(" \n\t\r\n ") << Kind::emptyDocument
                                    << u"The document appears to be empty."_s;
        QTest::newRow("empty text file") << u"e.md"_s << QByteArray() << Kind::emptyDocument
                                         << u"The document appears to be empty."_s;
        QTest::newRow("not a PDF") << u"a.pdf"_s << QByteArray("hello") << Kind::cannotOpenFile
                                   << u"Could not read the document."_s;
        // The PDF opens and has two pages, but neither holds any text, so it counts as empty
        // rather than unreadable.
        QTest::newRow("scanned PDF") << u"scan.pdf"_s << DocumentFixtures::pdf({ QString(), QString() })
                                     << Kind::emptyDocument << u"The document appears to be empty."_s;
        // Beginning with the letters "PK" is not enough; the file must open as an archive.
        QTest::newRow("docx not a zip") << u"a.docx"_s << QByteArray("PK nothing") << Kind::cannotOpenFile
                                        << u"Could not read the document."_s;
    }
    void failures()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        try {
            (void)DocumentExtractor::extract(file(name, bytes));
            // Reached only when extract() returns normally. QFAIL then records the failure and
            // leaves the slot.
            QFAIL("no error");
        } catch (const ExtractionError &error) {
            QCOMPARE(error.kind(), kind);
            // The message is checked word for word as well as the kind.
            QCOMPARE(QString::fromStdString(error.what()), message);
        }
    }

    void unreadableFiles_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("missing text file") << u"missing.txt"_s;
        QTest::newRow("missing PDF") << u"missing.pdf"_s;
        QTest::newRow("docx without its document part") << u"parts.docx"_s;
    }
    void unreadableFiles()
    {
        QFETCH(QString, name);
        // A valid archive without "word/document.xml", so opening succeeds and the search for the
        // text part fails. It is written for every row, though just the last one reads it.
        QVERIFY(DocumentFixtures::writeZip(m_dir.filePath(u"parts.docx"_s), { { "word/styles.xml", "<x/>" } }));
        try {
            (void)DocumentExtractor::extract(QUrl::fromLocalFile(m_dir.filePath(name)));
            QFAIL("no error");
        } catch (const ExtractionError &error) {
            QCOMPARE(error.kind(), Kind::cannotOpenFile);
        }
    }

    void textEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac") << u"caf\u00e9 \u20ac"_s;
        // 0xE9 followed by a space cannot be UTF-8, so the bytes are read as Latin-1 instead, one
        // character per byte, and no replacement characters appear.
        QTest::newRow("invalid UTF-8 read as Latin-1") << QByteArray("caf\xe9 na\xefve") << u"caf\u00e9 na\u00efve"_s;
    }
    void textEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        const auto extraction = DocumentExtractor::extract(file(u"enc.csv"_s, bytes));
        QCOMPARE(extraction.pages, QStringList { text });
        QVERIFY(!extraction.truncated);
        QVERIFY(extraction.outline.isEmpty());
    }

    void characterCapKeepsWholePages()
    {
        // Lines of 99 characters and a newline: every pseudo-page is 2,999 characters.
        const QByteArray line = QByteArray(99, 'x') + '\n';
        // Thirty lines fill a window of 3,000 characters exactly, and the cut before the last
        // newline leaves 2,999. The 70,000 lines make seven million characters, well past the cap.
        const auto extraction = DocumentExtractor::extract(file(u"big.log"_s, line.repeated(70'000)));
        QVERIFY(extraction.truncated);
        qsizetype total = 0;
        for (const QString &page : extraction.pages)
            total += page.size();
        QVERIFY(total <= DocumentExtractor::maxCharacters);
        // One more page would pass the cap, so the extraction kept as many whole pages as fit. The
        // last page's full size shows that it was not cut to fill the rest.
        QVERIFY(total + 2999 > DocumentExtractor::maxCharacters);
        QCOMPARE(extraction.pages.constLast().size(), 2999);
    }

    void pdfPages()
    {
        const auto extraction = DocumentExtractor::extract(
            file(u"mixed.pdf"_s, DocumentFixtures::pdf({ QString(), u"Quarterly revenue grew"_s, QString() })));
        // Pages without text keep their place. Dropping them would shift the numbers of all pages
        // that follow.
        QCOMPARE(extraction.pages.size(), 3);
        QVERIFY(extraction.pages[0].trimmed().isEmpty());
        QCOMPARE(extraction.pages[1].trimmed(), u"Quarterly revenue grew"_s);
        QVERIFY(extraction.pages[2].trimmed().isEmpty());
        QVERIFY(!extraction.truncated);
    }

    void pdfOutlineReadsDestinationPagesOfTwoLevels()
    {
        using Item = DocumentFixtures::PdfOutlineItem;
        // Destinations are zero-based here and become one-based pages in the entries. "Too deep"
        // is on a third level and -1 means no destination, so both are dropped. The untitled entry
        // is dropped too, but its child is kept.
        const QList<Item> outline {
            { "Introduction", 0, {} },
            { "  Methods  ", 1,
                { { "Sampling", 2, { { "Too deep", 2, {} } } }, { "No destination", -1, {} } } },
            { "   ", 1, { { "Child of an untitled entry", 3, {} } } },
        };
        const auto extraction = DocumentExtractor::extract(file(u"outlined.pdf"_s,
            DocumentFixtures::pdf({ u"One"_s, u"Two"_s, u"Three"_s, u"Four"_s }, outline)));
        const QList<DocumentSearchLogic::OutlineEntry> expected { { u"Introduction"_s, 1 }, { u"Methods"_s, 2 },
            { u"Sampling"_s, 3 }, { u"Child of an untitled entry"_s, 4 } };
        QCOMPARE(extraction.outline, expected);
    }

    // Of 2,500 pages the first 2,000 are read, and the flag tells that the rest is missing.
    void pdfPageCap()
    {
        QStringList texts;
        for (int i = 1; i <= 2500; ++i)
            texts.append(u"Page %1"_s.arg(i));
        const auto extraction = DocumentExtractor::extract(file(u"long.pdf"_s, DocumentFixtures::pdf(texts)));
        QCOMPARE(extraction.pages.size(), 2000);
        QCOMPARE(extraction.pages.constLast().trimmed(), u"Page 2000"_s);
        QVERIFY(extraction.truncated);
    }

    void outline_data()
    {
        using Node = DocumentExtractor::OutlineNode;
        using Entry = DocumentSearchLogic::OutlineEntry;
        QTest::addColumn<QList<Node>>("nodes");
        QTest::addColumn<QList<Entry>>("entries");
        // The tree is flattened depth first, so "Scope" follows its parent "Intro" and comes
        // before "End".
        QTest::newRow("two levels kept, the third dropped, parent first")
            << QList<Node> { { u"Intro"_s, 0, { { u"Scope"_s, 1, { { u"Deep"_s, 2, {} } } } } }, { u"End"_s, 3, {} } }
            << QList<Entry> { { u"Intro"_s, 1 }, { u"Scope"_s, 2 }, { u"End"_s, 4 } };
        // The test passes a page count of 5. Index 4 is the last valid one and becomes page 5,
        // while index 10 lies outside. Skipping an entry must not skip its children.
        QTest::newRow("blank, pageless and outside entries skipped; their children still visited")
            << QList<Node> { { u"  \n"_s, 0, { { u"Child"_s, 1, {} } } }, { u"No page"_s, std::nullopt, {} },
                   { u"Beyond"_s, 10, {} }, { u"  Trimmed\t"_s, 4, {} } }
            << QList<Entry> { { u"Child"_s, 2 }, { u"Trimmed"_s, 5 } };
        QTest::newRow("titles cut to 120 characters")
            << QList<Node> { { u"t"_s.repeated(130), 0, {} } } << QList<Entry> { { u"t"_s.repeated(120), 1 } };
        // Forty-five entries on the same page, so only the limit on their number can cut the list.
        QList<Node> many;
        QList<Entry> first40;
        for (int i = 0; i < 45; ++i) {
            many.append({ u"S%1"_s.arg(i), 0, {} });
            if (i < 40)
                first40.append({ u"S%1"_s.arg(i), 1 });
        }
        QTest::newRow("first 40 entries") << many << first40;
    }
    void outline()
    {
        using Node = DocumentExtractor::OutlineNode;
        using Entry = DocumentSearchLogic::OutlineEntry;
        QFETCH(QList<Node>, nodes);
        QFETCH(QList<Entry>, entries);
        QCOMPARE(DocumentExtractor::outlineEntries(nodes, 5), entries);
    }

    void wordText_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        // Runs inside a paragraph are joined without a separator, so the space before "two" comes
        // from the run itself.
        QTest::newRow("paragraphs joined by newlines") << QByteArray(
            "<w:p><w:r><w:t>One</w:t></w:r><w:r><w:t xml:space=\"preserve\"> two</w:t></w:r></w:p>"
            "<w:p><w:r><w:t>Three</w:t></w:r></w:p>") << u"One two\nThree"_s;
        QTest::newRow("break and tab inside a paragraph")
            << QByteArray("<w:p><w:r><w:t>a</w:t><w:br/><w:t>b</w:t><w:tab/><w:t>c</w:t></w:r></w:p>") << u"a\nb\tc"_s;
        // The middle paragraph reads tab, " x ", newline. Trimming takes the leading tab and space
        // but stops at the newline on the right, so the space before that newline survives.
        QTest::newRow("blank paragraphs dropped, spaces and tabs trimmed, newlines kept") << QByteArray(
            "<w:p><w:r><w:t>  </w:t></w:r></w:p><w:p><w:r><w:tab/><w:t> x </w:t><w:br/></w:r></w:p>"
            "<w:p/>") << u"x \n"_s;
        // The field instruction "PAGE" is not visible text and must not reach the result.
        QTest::newRow("text outside w:t ignored, entities decoded")
            << QByteArray("<w:p><w:r><w:instrText>PAGE</w:instrText><w:t>R&amp;D &lt;1&gt;</w:t></w:r></w:p>")
            << u"R&D <1>"_s;
        // The mismatched end tag stops the parser inside the second paragraph. Only finished
        // paragraphs count, so "lost" is dropped and "kept" remains.
        QTest::newRow("parse error keeps what came before")
            << QByteArray("<w:p><w:r><w:t>kept</w:t></w:r></w:p><w:p><w:t>lost</w:p>") << u"kept"_s;
    }
    void wordText()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QCOMPARE(DocumentExtractor::wordDocumentText(DocumentFixtures::wordXml(body)), text);
    }

    void wordDocuments()
    {
        const auto extraction = DocumentExtractor::extract(
            docx(u"memo.DOCX"_s, "<w:p><w:r><w:t>Hello</w:t><w:br/><w:t>there</w:t></w:r></w:p>"));
        QCOMPARE(extraction.pages, QStringList { u"Hello\nthere"_s });
        QVERIFY(!extraction.truncated);

        // Both paragraphs are blank and get dropped, which leaves no text, so the document is
        // refused as empty.
        try {
            (void)DocumentExtractor::extract(docx(u"blank.docx"_s, "<w:p><w:r><w:t> </w:t></w:r></w:p><w:p/>"));
            QFAIL("no error");
        } catch (const ExtractionError &error) {
            QCOMPARE(error.kind(), Kind::emptyDocument);
        }
    }

    // Word parts far past the caps (compressed to a few hundred kilobytes each): reading stops at
    // the caps, the text up to there is kept and marked cut, and memory stays bounded.
    void wordCutAtTheCaps_data()
    {
        // The body is the opening followed by the piece repeated the given number of times; the
        // last column is the text that one piece contributes. Tags in the opening are not closed,
        // because reading should stop before the end.
        QTest::addColumn<QByteArray>("opening");
        QTest::addColumn<QByteArray>("piece");
        QTest::addColumn<qsizetype>("times");
        QTest::addColumn<QString>("pieceText");
        const qsizetype pastBytes = 70 * 1024 * 1024; // of XML, past the 64 MiB cap
        const qsizetype pastCharacters = 3 * DocumentExtractor::maxCharacters;
        // Each run spends about 1,080 bytes of markup on two characters of text. 64 MiB of it hold
        // only about 125,000 characters, so the byte cap is reached long before the character cap.
        const QByteArray wordRun = "<w:r><w:rPr><w:rFonts w:ascii=\"Calibri\" w:hint=\"" + QByteArray(1000, 'x')
            + "\"/></w:rPr><w:t>ab</w:t></w:r>";
        // Thirteen characters repeated fifteen times make 195 per paragraph; trimming the
        // paragraph leaves 194.
        const QByteArray line = QByteArray("Line of text ").repeated(15);
        QTest::newRow("one text run past every cap")
            << QByteArray("<w:p><w:r><w:t>") << QByteArray("word ") << pastBytes / 5 << u"word "_s;
        QTest::newRow("one paragraph of markup past the byte cap")
            << QByteArray("<w:p>") << wordRun << pastBytes / wordRun.size() << u"ab"_s;
        // Each piece is a complete paragraph, so here the cap is passed between many short
        // paragraphs rather than inside one long one.
        QTest::newRow("many paragraphs past the character cap")
            << QByteArray() << "<w:p><w:r><w:t>" + line + "</w:t></w:r></w:p>" << pastCharacters / line.size()
            << QString::fromLatin1(line.trimmed() + '\n');
    }
    void wordCutAtTheCaps()
    {
        QFETCH(QByteArray, opening);
        QFETCH(QByteArray, piece);
        QFETCH(qsizetype, times);
        QFETCH(QString, pieceText);
        const QString path = m_dir.filePath(u"bomb.docx"_s);
        QVERIFY(DocumentFixtures::writeZip(
            path, { { "word/document.xml", DocumentFixtures::wordXml(opening + piece.repeated(times)) } }));
        // The repetition compresses so well that the file stays under 1 MiB, so its size on disk
        // says nothing about the 70 MiB or so inside.
        QVERIFY(QFileInfo(path).size() < 1024 * 1024);

        const qint64 before = residentBytes();
        std::atomic<bool> done = false;
        std::atomic<qint64> peak = before;
        // A second thread samples the memory every millisecond, because a peak in the middle of
        // the extraction would not show in a reading taken after it. The flag and the peak are
        // atomic since both threads use them.
        std::thread sampler([&] {
            while (!done) {
                peak = std::max(peak.load(), residentBytes());
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        const auto extraction = DocumentExtractor::extract(QUrl::fromLocalFile(path));
        // The flag must be set before join(), or the sampler would never leave its loop.
        done = true;
        sampler.join();
        const qint64 grown = peak - before;
        // The limit applies to growth since the start, so memory the test already held is not
        // counted. The shift by 20 turns bytes into MiB for the message.
        QVERIFY2(grown < 400 * 1024 * 1024, qPrintable(u"resident memory grew by %1 MB"_s.arg(grown >> 20)));

        QVERIFY(extraction.truncated);
        QVERIFY(!extraction.pages.isEmpty());
        const QString text = extraction.pages.join(u'\n');
        // The text must start with the first two pieces, which shows that the part before the cut
        // is kept in order. Trimming removes the blank or newline that ends the second piece.
        QVERIFY(text.startsWith(pieceText.repeated(2).trimmed()));
        qsizetype total = 0;
        for (const QString &page : extraction.pages)
            total += page.size();
        QVERIFY(total <= DocumentExtractor::maxCharacters);
        // The byte cap leaves 64 MiB of markup: about three million characters of that paragraph;
        // the others fill (nearly) the character cap.
        const qsizetype expected = opening == "<w:p>" ? DocumentExtractor::maxWordXmlBytes / piece.size() * 2 - 1000
                                                      : DocumentExtractor::maxCharacters / 100 * 95;
        // Guards against keeping too little. The paragraph of markup is measured by how many runs
        // fit in the byte cap, two characters each with 1,000 to spare; the other rows must reach
        // 95 percent of the character cap.
        QVERIFY2(total > expected, qPrintable(u"%1 characters kept"_s.arg(total)));
    }

    void attachmentTravelsWholeUpToTheTokenLimit_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<bool>("indexed");
        // The limit is inclusive: 10,000 still travels as text, and 10,001 is stored and indexed.
        QTest::newRow("exactly 10,000 estimated tokens") << 10'000 << false;
        QTest::newRow("one token more") << 10'001 << true;
    }
    void attachmentTravelsWholeUpToTheTokenLimit()
    {
        QFETCH(int, words);
        QFETCH(bool, indexed);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const auto library = DocumentFixtures::library(folder.filePath(u"documents"_s), DocumentFixtures::randomKey());
        // One-letter words: the word count is the estimate.
        QString text = u"a"_s;
        // The text already starts with one word, so one fewer is appended; 10,000 words make
        // 19,999 characters.
        text += u" a"_s.repeated(words - 1);
        const QUrl url = file(u"words.txt"_s, text.toUtf8());
        const AttachedDocument document = DocumentExtractor::attachment(url, *library);
        QCOMPARE(document.filename, u"words.txt"_s);
        QCOMPARE(document.kind, AttachedDocument::Kind::file);
        QVERIFY(!document.truncated);
        QCOMPARE(document.indexed.has_value(), indexed);
        // A document that travels whole is its pages joined by blank lines. The library must stay
        // untouched, to the point that its folder is never made.
        if (!indexed) {
            QCOMPARE(document.text, DocumentSearchLogic::pages(text).join(u"\n\n"_s));
            QVERIFY(!QDir(folder.filePath(u"documents"_s)).exists());
            return;
        }
        // An indexed document carries a reference instead of its text. The file and the index
        // behind that reference must both be in the library by the time attachment() returns.
        QVERIFY(document.text.isEmpty());
        QCOMPARE(document.indexed->filename, u"words.txt"_s);
        QCOMPARE(document.indexed->pageCount, DocumentSearchLogic::pages(text).size());
        QVERIFY(QFile::exists(library->fileURL(document.indexed->id)->toLocalFile()));
        QVERIFY(library->index(document.indexed->id));
    }

    // A mutated PDF whose forms draw each other ten times over, twelve deep: the PDF library reads
    // it without end, its memory growing. The read ends at whichever bound comes first, with the
    // sentence the composer shows, and a cancel ends it at once.
    void hostilePdfEndsAtItsBound_data()
    {
        using namespace std::chrono_literals;
        QTest::addColumn<qint64>("timeMs");
        QTest::addColumn<qint64>("memoryBytes");
        QTest::addColumn<int>("cancelAfterMs"); // -1: not cancelled
        QTest::addColumn<QString>("message"); // empty: cancelled
        // Each row leaves one bound tight and the others wide: two seconds against 512 MiB here,
        // 140 MiB against a minute next, and in the last row a cancel after half a second with
        // both bounds wide.
        QTest::newRow("time bound") << qint64(2000) << qint64(512) * 1024 * 1024 << -1
                                    << u"That PDF took too long to read, so it wasn't attached."_s;
        QTest::newRow("memory bound") << qint64(60'000) << qint64(140) * 1024 * 1024 << -1
                                      << u"That PDF needed too much memory to read, so it wasn't attached."_s;
        QTest::newRow("cancelled") << qint64(60'000) << qint64(512) * 1024 * 1024 << 500 << QString();
    }
    void hostilePdfEndsAtItsBound()
    {
        QFETCH(qint64, timeMs);
        QFETCH(qint64, memoryBytes);
        QFETCH(int, cancelAfterMs);
        QFETCH(QString, message);
        const QUrl hostile = QUrl::fromLocalFile(QStringLiteral(QUORVEL_FIXTURES_DIR) + u"/documents/nested-forms.pdf"_s);
        QVERIFY(QFileInfo::exists(hostile.toLocalFile()));
        DocumentExtractor::ReadBounds bounds;
        bounds.time = std::chrono::milliseconds(timeMs);
        bounds.memoryBytes = memoryBytes;
        std::stop_source stop;
        const qint64 residentBefore = residentBytes();
        QElapsedTimer elapsed;
        elapsed.start();
        // extract() blocks until it ends, so it runs on another thread while this one can cancel
        // it and time it. A cancel becomes the empty string that the data expects, other errors
        // give their message, and "read" would mean the file was wrongly read to its end.
        std::future<QString> outcome = std::async(std::launch::async, [&]() -> QString {
            try {
                (void)DocumentExtractor::extract(hostile, stop.get_token(), bounds);
                return u"read"_s;
            } catch (const CancelledError &) {
                return QString();
            } catch (const std::exception &error) {
                return QString::fromUtf8(error.what());
            }
        });
        if (cancelAfterMs >= 0) {
            // Waiting first makes it likely that the cancel lands in the middle of the read rather
            // than before it starts.
            QTest::qWait(cancelAfterMs);
            stop.request_stop();
        }
        // The slack allowed is one second after a cancel and three after a bound. That gives 1,500
        // ms for the cancelled row, 5,000 for the time bound, and 33,000 for the memory bound,
        // whose minute is lowered to 30 seconds first.
        const qint64 limit = (cancelAfterMs >= 0 ? cancelAfterMs + 1000 : std::min<qint64>(timeMs, 30'000) + 3000);
        QVERIFY2(outcome.wait_for(std::chrono::milliseconds(limit)) == std::future_status::ready,
            "the read did not end within its bound");
        // The future is known to be ready here, so get() returns at once.
        QCOMPARE(outcome.get(), message);
        QVERIFY2(elapsed.elapsed() < limit, qPrintable(QString::number(elapsed.elapsed())));
        // The reader's memory is its own: this process did not grow with it.
        QVERIFY(residentBytes() - residentBefore < 64 * 1024 * 1024);
    }

    void attachmentFailsWhenTheLibraryCannotStore()
    {
        // The documents folder's place is taken by a file.
        const QString blocked = m_dir.filePath(u"blocked"_s);
        QVERIFY(DocumentFixtures::writeFile(blocked, "x"));
        // Creating the library over a blocked path does not fail by itself; the error comes when a
        // document has to be stored.
        const auto library = DocumentFixtures::library(blocked, DocumentFixtures::randomKey());
        // Twenty thousand words are over the limit for travelling whole, which forces the
        // attachment to use the library.
        const QUrl url = file(u"long.txt"_s, QByteArray("word ").repeated(20'000));
        QVERIFY_THROWS_EXCEPTION(DocumentLibraryError, (void)DocumentExtractor::attachment(url, *library));
    }

    void projectAttachment_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qsizetype>>("lengths");
        QTest::addColumn<bool>("truncated");
        QTest::newRow("short file whole") << u"brief"_s << QList<qsizetype> { 5 } << false;
        // Each line becomes a page; the last keeps its newline.
        const QString page = u"y"_s.repeated(2000) + u"\n"_s;
        // Four pages lose their newline to the cut and the fifth keeps it. With four separators of
        // two characters, that is 8,000 + 2,001 + 8 = 10,009.
        QTest::newRow("five pages whole") << page.repeated(5) << QList<qsizetype> { 4 * 2000 + 2001 + 4 * 2 } << false;
        const QString small = u"z"_s.repeated(1999) + u"\n"_s;
        // Five pages of 1,999 and four separators give 10,003, far below the character limit, so
        // it is the limit of five pages that drops the sixth.
        QTest::newRow("sixth page left out") << small.repeated(6) << QList<qsizetype> { 5 * 1999 + 4 * 2 } << true;
        // Without breaks, the first five pages hold 3,000 characters each and would be 15,008 once
        // joined. The result is exactly 15,000, so the cut applies to the joined text, separators
        // included.
        QTest::newRow("cut at 15,000 characters") << u"w"_s.repeated(16'000) << QList<qsizetype> { 15'000 } << true;
    }
    void projectAttachment()
    {
        QFETCH(QString, text);
        QFETCH(QList<qsizetype>, lengths);
        QFETCH(bool, truncated);
        const AttachedDocument document = DocumentExtractor::projectAttachment(file(u"project.md"_s, text.toUtf8()));
        QCOMPARE(document.filename, u"project.md"_s);
        QCOMPARE(QList<qsizetype> { document.text.size() }, lengths);
        QCOMPARE(document.truncated, truncated);
        // A project attachment always carries its text in these rows, cut if need be, and takes no
        // library to index it in.
        QVERIFY(!document.indexed);
        QCOMPARE(document.kind, AttachedDocument::Kind::file);
    }
};

QTEST_GUILESS_MAIN(DocumentExtractorTest)
#include "documentextractortest.moc"
