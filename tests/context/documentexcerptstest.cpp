// The passages chosen for each message and the excerpt block that carries them.
#include "context/documents/DocumentSearchLogic.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using DocumentSearchLogic::Candidate;
using DocumentSearchLogic::Chunk;

namespace {

// The page is the ordinal plus one, so ordinal 2 shows as "[p. 3]" in the excerpt block. An empty
// standout means that only the lexical score speaks for the passage.
Candidate candidate(int ordinal, const QString &text, double lexical, std::optional<double> standout = {},
    const QString &document = u"A"_s)
{
    return Candidate { document, Chunk { ordinal, ordinal + 1, text }, lexical, standout };
}

// Keeps the order of the candidates, so comparing the result checks both which passages were
// chosen and how they were ranked.
QList<int> ordinals(const QList<Candidate> &candidates)
{
    QList<int> found;
    for (const Candidate &c : candidates)
        found.append(c.chunk.ordinal);
    return found;
}

} // namespace

// Makes Candidate known to the meta-type system, which test data columns go through.
Q_DECLARE_METATYPE(DocumentSearchLogic::Candidate)

class DocumentExcerptsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // At most one ending is removed, and only when the word is long enough: "sing" must not shrink
    // to "s".
    void stem_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("stemmed");
        QTest::newRow("ing long enough") << u"meeting"_s << u"meet"_s;
        QTest::newRow("ing too short") << u"sing"_s << u"sing"_s;
        QTest::newRow("ies") << u"replies"_s << u"reply"_s;
        // The doubled consonant stays. A stem need not be a real word; it only has to come out the
        // same for text and query.
        QTest::newRow("ed") << u"shipped"_s << u"shipp"_s;
        QTest::newRow("plural s") << u"notes"_s << u"note"_s;
        QTest::newRow("ss kept") << u"class"_s << u"class"_s;
        QTest::newRow("us kept") << u"status"_s << u"status"_s;
        QTest::newRow("is kept") << u"analysis"_s << u"analysis"_s;
        // Removing the "s" exposes "ing", which is then left alone, so "meetings" and "meeting" do
        // not share a stem.
        QTest::newRow("one rule only") << u"meetings"_s << u"meeting"_s;
        QTest::newRow("short s") << u"bus"_s << u"bus"_s;
    }
    void stem()
    {
        QFETCH(QString, word);
        QFETCH(QString, stemmed);
        QCOMPARE(DocumentSearchLogic::stem(word), stemmed);
    }

    void wordsKeepHyphensAndUnderscores()
    {
        // Words are lower-cased, and single characters such as "p" and "3" are kept, unlike in the
        // terms of the search across sources.
        QCOMPARE(DocumentSearchLogic::words(u"Re-Entry of snake_case, (p. 3)!"_s),
            QStringList({ u"re-entry"_s, u"of"_s, u"snake_case"_s, u"p"_s, u"3"_s }));
    }

    // Each row gives candidates, query terms and the ordinals expected back, in ranked order.
    void select_data()
    {
        QTest::addColumn<QList<Candidate>>("candidates");
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QList<int>>("selected");
        const QStringList two { u"budget"_s, u"harbours"_s };
        // The second passage has the higher score, 5 against 3, but holds only one of the two
        // terms. "harbours" matches "harbour" because both sides are stemmed.
        QTest::newRow("needs both stemmed terms")
            << QList<Candidate> { candidate(0, u"The harbour budget"_s, 3), candidate(1, u"The budget alone"_s, 5) }
            << two << QList<int> { 0 };
        QTest::newRow("one term needs one")
            << QList<Candidate> { candidate(0, u"budgets rose"_s, 2) } << QStringList { u"budget"_s }
            << QList<int> { 0 };
        // A standout of 2.0 admits a passage that shares no word with the query; 1.9 does not.
        QTest::newRow("standout admits without words")
            << QList<Candidate> { candidate(0, u"nothing shared"_s, 0, 2.0), candidate(1, u"also nothing"_s, 0, 1.9) }
            << two << QList<int> { 0 };
        // The best score is 10, so 4.5 stays and 4.4 goes: a passage needs about 45 percent of the
        // best.
        QTest::newRow("below share of best dropped")
            << QList<Candidate> { candidate(0, u"harbour budget"_s, 10), candidate(1, u"harbour budget"_s, 4.4),
                   candidate(2, u"harbour budget"_s, 4.5) }
            << two << QList<int> { 0, 2 };
        QTest::newRow("equal scores by ordinal")
            << QList<Candidate> { candidate(3, u"harbour budget"_s, 1), candidate(1, u"harbour budget"_s, 1) } << two
            << QList<int> { 1, 3 };
        // Holding every term is not enough when the best score is zero or less.
        QTest::newRow("best score not positive selects nothing")
            << QList<Candidate> { candidate(0, u"harbour budget"_s, 0, -1.0) } << two << QList<int> {};
        QList<Candidate> many;
        // The scores fall only from 10 to 9.4, well above the share of the best, so nothing but
        // the limit on count can drop the last two.
        for (int i = 0; i < 7; ++i)
            many.append(candidate(i, u"harbour budget"_s, 10 - i * 0.1));
        QTest::newRow("five at most") << many << two << QList<int> { 0, 1, 2, 3, 4 };
        // The first passage takes 6,015 characters and the second would bring the sum to 11,030,
        // past the budget. It is skipped rather than ending the selection, so the short third one
        // still gets in.
        QTest::newRow("character budget skips, then fits")
            << QList<Candidate> { candidate(0, u"harbour budget "_s + QString(6000, u'x'), 9),
                   candidate(1, u"harbour budget "_s + QString(5000, u'y'), 8), candidate(2, u"harbour budget"_s, 7) }
            << two << QList<int> { 0, 2 };
    }
    void select()
    {
        QFETCH(QList<Candidate>, candidates);
        QFETCH(QStringList, terms);
        QFETCH(QList<int>, selected);
        QCOMPARE(ordinals(DocumentSearchLogic::select(candidates, terms)), selected);
    }

    void openingChunksStayWithinBudgetButAlwaysTakeTheFirst()
    {
        // 2,500 and 1,500 characters add up to 4,000, which still fits; the single character after
        // them does not.
        const QList<Chunk> small { { 0, 1, QString(2500, u'a') }, { 1, 1, QString(1500, u'b') },
            { 2, 2, QString(1, u'c') } };
        QCOMPARE(DocumentSearchLogic::openingChunks(small).size(), 2);
        // The first chunk is taken even when it alone exceeds the budget, so a document's opening
        // is never empty for its size.
        const QList<Chunk> huge { { 0, 1, QString(5000, u'a') }, { 1, 1, u"b"_s } };
        QCOMPARE(DocumentSearchLogic::openingChunks(huge).size(), 1);
    }

    // A document with passages shows those, one with extras shows its contents and opening pages,
    // and one with neither is left out.
    void excerptBlockShowsSectionsInOrderAndEscapesTheName()
    {
        QList<DocumentSearchLogic::OutlineEntry> outline;
        // Forty-five entries go in, and the block stops after the fortieth.
        for (int i = 1; i <= 45; ++i)
            outline.append({ u"Chapter "_s + QString::number(i), i });
        DocumentSearchLogic::Extras extras { outline, { { 0, 1, u"Opening words"_s } } };
        const QList<DocumentSearchLogic::DocumentInfo> documents { { u"A"_s, u"R&D \"<plan>\".pdf"_s, 50 },
            { u"B"_s, u"other.txt"_s, 2 }, { u"C"_s, u"silent.txt"_s, 9 } };
        // Given in reverse, so the expected text proves that passages are put back in document
        // order.
        const QList<Candidate> selected { candidate(7, u"later"_s, 1, {}, u"B"_s),
            candidate(2, u"earlier"_s, 2, {}, u"B"_s) };
        const std::optional<QString> block
            = DocumentSearchLogic::excerptBlock(selected, documents, { { u"A"_s, extras } });
        QVERIFY(block);
        QVERIFY(block->startsWith(u"From the user's attached documents — excerpts only, not the full text."_s));
        // In the name, "&", "<" and the quote are escaped, which keeps it inside its attribute;
        // ">" stays as it is.
        QVERIFY(block->contains(u"<document_excerpts name=\"R&amp;D &quot;&lt;plan>&quot;.pdf\" pages=\"50\">\n"
                                "Contents:\n- Chapter 1 (p. 1)\n"_s));
        QVERIFY(block->contains(u"- Chapter 40 (p. 40)\n\nOpening pages:\n[p. 1] Opening words\n</document_excerpts>"_s));
        QVERIFY(!block->contains(u"Chapter 41"_s));
        QVERIFY(block->contains(u"<document_excerpts name=\"other.txt\" pages=\"2\">\nPassages matching this "
                                "message:\n[p. 3] earlier\n\n[p. 8] later\n</document_excerpts>"_s));
        QVERIFY(!block->contains(u"silent.txt"_s));
        // Without passages and extras there is no block at all, rather than a heading with nothing
        // under it.
        QVERIFY(!DocumentSearchLogic::excerptBlock({}, documents, {}));
    }
};

QTEST_GUILESS_MAIN(DocumentExcerptsTest)
#include "documentexcerptstest.moc"
