// Passages of stored pages, the full-text hits and the standout of passages whose meaning stands
// out, with a small word embedding of the test's own.
#include "context/documents/DocumentIndex.h"

#include <QtTest/QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;
using DocumentSearchLogic::Chunk;

// Checks how stored pages become passages and how a query ranks them. Data-driven slots feed pages
// or queries to DocumentSearchLogic and DocumentIndex and compare passages, hit ordinals and
// scores with values worked out by hand. The later tests give the index a two-dimensional
// embedding, so the similarity of query and passage, and the standout derived from it, can be
// computed exactly. The tests share no state: each one that needs an index builds its own from
// in-memory pages.
Q_DECLARE_METATYPE(DocumentSearchLogic::Chunk)

namespace {

// The id is fixed, so a test can compare the documentID of a candidate with the one the index
// reports; only the pages vary between tests.
StoredDocument stored(const QStringList &pages)
{
    StoredDocument document;
    document.id = u"0F8FAD5B-D9CB-469F-A165-70867728950E"_s;
    document.filename = u"doc.txt"_s;
    document.pages = pages;
    document.createdAt = QDateTime::currentDateTimeUtc();
    return document;
}

// "alpha" points one way, "beta" another, "gamma" halfway; any other text has no known word.
DocumentSearchLogic::Embedding toyEmbedding()
{
    // The first matching word decides, and contains() also matches inside longer words. So
    // "alphaxyz" gets the alpha vector although it is a different word for the full-text search,
    // which lets a test separate meaning from wording. The vectors have length 1, so cosine equals
    // the dot product: alpha with gamma is 0.6, alpha with beta 0.
    return [](const QString &text) -> std::optional<QList<float>> {
        if (text.contains(u"alpha"_s))
            return QList<float> { 1.0f, 0.0f };
        if (text.contains(u"beta"_s))
            return QList<float> { 0.0f, 1.0f };
        if (text.contains(u"gamma"_s))
            return QList<float> { 0.6f, 0.8f };
        return std::nullopt;
    };
}

} // namespace

class DocumentIndexTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void passages_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<QList<Chunk>>("chunks");
        // Each expected chunk is ordinal, page number from 1, and text. Without a space to cut at,
        // the line is split at the full window of 1800: 5000 = 1800 + 1800 + 1400.
        QTest::newRow("long line without spaces")
            << QStringList { u"x"_s.repeated(5000) }
            << QList<Chunk> { { 0, 1, u"x"_s.repeated(1800) }, { 1, 1, u"x"_s.repeated(1800) },
                   { 2, 1, u"x"_s.repeated(1400) } };
        QTest::newRow("passages never span pages") << QStringList { u"a"_s.repeated(100),
            u"b"_s.repeated(100) } << QList<Chunk> { { 0, 1, u"a"_s.repeated(100) }, { 1, 2, u"b"_s.repeated(100) } };
        // Ordinals count passages, not pages: the third page yields ordinal 1 but keeps page
        // number 3, so a passage can still be cited by its real page.
        QTest::newRow("blank page gives nothing, ordinals continue") << QStringList { u"one"_s, u"\n\n \n"_s,
            u"three"_s } << QList<Chunk> { { 0, 1, u"one"_s }, { 1, 3, u"three"_s } };
        const QString l700 = u"s"_s.repeated(700);
        // Joined with their line break the two lines would be 1401 characters, which is too long
        // for one passage, though far below the 1800 at which a single line is cut.
        QTest::newRow("700-character lines one per passage")
            << QStringList { l700 + u"\n"_s + l700 } << QList<Chunk> { { 0, 1, l700 }, { 1, 1, l700 } };
        const QString l500 = u"f"_s.repeated(500);
        // Two lines and their break make 1001 characters and stay together; a third would bring
        // the passage to 1502, so it starts the next one.
        QTest::newRow("500-character lines two per passage")
            << QStringList { QStringList { l500, l500, l500 }.join(u'\n') }
            << QList<Chunk> { { 0, 1, l500 + u"\n"_s + l500 }, { 1, 1, l500 } };
        QTest::newRow("blank lines kept inside a passage, CRLF is two breaks")
            << QStringList { u"\n\nfirst\r\nsecond\n\n"_s } << QList<Chunk> { { 0, 1, u"first\n\nsecond"_s } };
        // The line has 2001 characters, so the first window of 1800 ends among the v's. The cut
        // goes back to the space at position 1000, and the space itself belongs to neither
        // passage.
        QTest::newRow("long line cut before the last space of each window")
            << QStringList { u"w"_s.repeated(1000) + u" "_s + u"v"_s.repeated(1000) }
            << QList<Chunk> { { 0, 1, u"w"_s.repeated(1000) }, { 1, 1, u"v"_s.repeated(1000) } };
    }
    void passages()
    {
        QFETCH(QStringList, pages);
        QFETCH(QList<Chunk>, chunks);
        QCOMPARE(DocumentSearchLogic::chunks(pages), chunks);
        // The same pages go through the index as well, so its passages cannot drift from what the
        // free function gives.
        const DocumentIndex index(stored(pages));
        QCOMPARE(index.chunks(), chunks);
        QCOMPARE(index.info().pageCount, pages.size());
    }

    void lexicalHits_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QList<int>>("ordinals");
        // One matching word is enough: passage 0 has only "harbour", while passage 2 is also
        // reached from "ferries" through the stem it shares with "ferry".
        QTest::newRow("stemmed match") << u"harbour ferries"_s << QList<int> { 0, 2 };
        QTest::newRow("stop words and one-letter words only") << u"the of a I"_s << QList<int> {};
        // If the quotes reached the full-text expression they could end a quoted term early. Here
        // the query acts as plain words: "ferry" finds passage 2 and "budget" passage 1.
        QTest::newRow("quotes cannot change the expression") << u"ferry\" OR \"budget"_s << QList<int> { 1, 2 };
        QTest::newRow("no word in the document") << u"zebra"_s << QList<int> {};
    }
    void lexicalHits()
    {
        QFETCH(QString, query);
        QFETCH(QList<int>, ordinals);
        const DocumentIndex index(stored({ u"The harbour is small."_s, u"Budget for March."_s,
            u"Ferry timetables: the harbour ferry leaves the harbour hourly."_s }));
        QVERIFY(index.hasFullText());
        QList<int> found;
        // Starting at infinity lets the first hit pass the comparison; from then on scores may
        // stay equal or fall, which pins the best-first order.
        double previous = std::numeric_limits<double>::infinity();
        for (const auto &[ordinal, score] : index.lexicalHits(query, 30)) {
            found.append(ordinal);
            QVERIFY(score > 0);
            QVERIFY(score <= previous);
            previous = score;
        }
        // Hits arrive by score, and the rows list ordinals in rising order, so the order is
        // dropped only after the loop has checked it.
        std::sort(found.begin(), found.end());
        QCOMPARE(found, ordinals);
    }

    void standoutScores_data()
    {
        QTest::addColumn<QStringList>("pages");
        QTest::addColumn<bool>("scored");
        QStringList seven { u"alpha"_s, u"beta"_s, u"beta"_s, u"beta"_s, u"beta"_s, u"beta"_s, u"beta"_s };
        QTest::newRow("seven passages with vectors") << seven << false;
        // Eight passages are present but only seven have a vector, so the minimum counts vectors,
        // not passages.
        QTest::newRow("eight, one without a vector") << (seven + QStringList { u"none"_s }) << false;
        QTest::newRow("eight passages with vectors") << (seven + QStringList { u"gamma"_s }) << true;
        // With equal similarities the deviation is zero and the standout would divide by it, so no
        // passage gets a score.
        QTest::newRow("all equally similar") << QStringList(8, u"beta"_s) << false;
    }
    void standoutScores()
    {
        QFETCH(QStringList, pages);
        QFETCH(bool, scored);
        const DocumentIndex index(stored(pages), toyEmbedding());
        const QList<std::optional<double>> scores = index.standoutScores(u"alpha"_s);
        QCOMPARE(scores.size(), pages.size());
        if (!scored) {
            for (const auto &score : scores)
                QVERIFY(!score);
            return;
        }
        // cos = 1 for the alpha passage, 0 for six beta passages, 0.6 for gamma.
        const double mean = 1.6 / 8;
        // This is the population deviation, dividing by 8 and not 7: sqrt(1.04 / 8) ≈ 0.361. The
        // alpha passage then stands out at 0.8 / 0.361 ≈ 2.22, a beta one at about -0.55 and gamma
        // at about 1.11.
        const double deviation = std::sqrt((std::pow(0.8, 2) + 6 * std::pow(0.2, 2) + std::pow(0.4, 2)) / 8);
        QVERIFY(std::abs(*scores[0] - (1 - mean) / deviation) < 1e-5);
        QVERIFY(std::abs(*scores[1] - (0 - mean) / deviation) < 1e-5);
        QVERIFY(std::abs(*scores[7] - (0.6 - mean) / deviation) < 1e-5);
        // A query without a vector has nothing to compare, so even a document with enough vectors
        // gets no standout.
        QVERIFY(!index.standoutScores(u"nothing known"_s)[0]);
    }

    void semanticAdditionsAreTheTenBestInDocumentOrder()
    {
        // 20 passages of 72 match the query's meaning: each stands out at sqrt(52 / 20) ≈ 1.61.
        QStringList pages;
        // Alpha pages are 0, 3, ... 57. Each page is short enough to be one passage, so the page
        // index is also the ordinal. With a share p = 20/72 at cosine 1 and the rest at 0, the
        // standout is sqrt((1 - p) / p).
        for (int i = 0; i < 72; ++i)
            pages.append(i % 3 == 0 && i < 60 ? u"alpha %1"_s.arg(i) : u"beta %1"_s.arg(i));
        const DocumentIndex index(stored(pages), toyEmbedding());
        const QList<DocumentSearchLogic::Candidate> candidates = index.candidates(u"alpha"_s, 30);
        // All 20 come back although only ten may be added by meaning, because the limit of 30
        // leaves room for each of them as a lexical hit.
        QCOMPARE(candidates.size(), 20);
        // "alpha" is also a word of those passages: they come back as lexical hits, each once.
        for (const auto &candidate : candidates) {
            QVERIFY(candidate.lexical > 0);
            QVERIFY(std::abs(*candidate.standout - std::sqrt(52.0 / 20.0)) < 1e-5);
        }

        // Without a lexical hit only the ten best remain, ties in document order.
        const QList<DocumentSearchLogic::Candidate> semantic = index.candidates(u"alphaxyz"_s, 30);
        // A failed size check leaves the test here, before the loop indexes into a shorter list.
        QCOMPARE(semantic.size(), 10);
        for (int k = 0; k < 10; ++k) {
            QCOMPARE(semantic[k].chunk.ordinal, 3 * k);
            QCOMPARE(semantic[k].lexical, 0.0);
            QCOMPARE(semantic[k].documentID, index.info().id);
        }
        // With no lexical part the score is the weighted standout alone, 1.2 * 1.61 ≈ 1.93.
        QVERIFY(std::abs(DocumentSearchLogic::score(semantic[0]) - 1.2 * std::sqrt(52.0 / 20.0)) < 1e-5);
    }

    void candidateScore_data()
    {
        QTest::addColumn<double>("lexical");
        QTest::addColumn<double>("standout");
        QTest::addColumn<bool>("hasStandout");
        QTest::addColumn<double>("score");
        QTest::newRow("lexical only") << 2.5 << 0.0 << false << 2.5;
        // 1.0 + 1.2 * 2.0 = 3.4. In the next row the standout of -3.0 counts as zero, so a passage
        // far from the query's meaning keeps its full lexical score.
        QTest::newRow("positive standout weighted") << 1.0 << 2.0 << true << 3.4;
        QTest::newRow("negative standout adds nothing") << 1.0 << -3.0 << true << 1.0;
    }
    void candidateScore()
    {
        QFETCH(double, lexical);
        QFETCH(double, standout);
        QFETCH(bool, hasStandout);
        QFETCH(double, score);
        DocumentSearchLogic::Candidate candidate;
        candidate.lexical = lexical;
        // Left unset otherwise, since a missing standout is a different state from a standout of
        // 0.0.
        if (hasStandout)
            candidate.standout = standout;
        QCOMPARE(DocumentSearchLogic::score(candidate), score);
    }
};

QTEST_GUILESS_MAIN(DocumentIndexTest)
#include "documentindextest.moc"
