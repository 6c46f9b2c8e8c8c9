/*
 * Checks the steps that turn a question into a block of vault notes: extracting terms, scoring and
 * merging candidates, following links, judging confidence, and cleaning and rendering text. The
 * tests call the VaultRecallLogic functions directly on hand-built chunks, candidates and hits, so
 * no index or vault folder is involved. Slots ending in _data fill a table, and QtTest runs the
 * slot of the same name once per row. The tests share only a fixed clock and a few builders, so
 * they can run in any order. Many expected values are exact products of weights, so a change of a
 * weight has to be made here too.
 */
#include "vault/VaultRecallLogic.h"

#include "base/text/TokenEstimate.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Reason = VaultHit::Reason;

namespace {

// Scoring takes the current time as an argument; a fixed one keeps the recency factors the same on
// whatever day the tests run.
const QDateTime now(QDate(2026, 6, 1), QTime(12, 0), Qt::UTC);

// The parameter order differs from the order in the initializer: heading comes last here because
// few tests need it, but it is the third member of the chunk.
ObsidianChunk chunk(QString path, QString title, QString text = {}, QStringList tags = {}, QStringList links = {},
    QStringList heading = {})
{
    return { std::move(path), std::move(title), std::move(heading), std::move(text), std::move(tags), std::move(links) };
}

// The default text is not empty because a note without text left after cleaning is dropped from a
// rendered block.
VaultHit hit(QString path, QString title, double score, Reason reason = Reason::direct(), double standout = 0,
    QString text = u"text"_s)
{
    return { chunk(std::move(path), std::move(title), std::move(text)), score, std::move(reason), standout };
}

// Has the plain signature that excerpt and renderBlock take as their token counter.
qsizetype tokens(const QString &text)
{
    return estimatedTokenCount(text);
}

// Keeps order and duplicates, so one comparison checks both the ranking and how often a note
// appears.
QStringList pathsOf(const QList<VaultHit> &hits)
{
    QStringList paths;
    for (const VaultHit &h : hits)
        paths.append(h.chunk.path);
    return paths;
}

} // namespace

class VaultRecallLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void queryTerms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("terms");
        // The apostrophe and the slash split words, while a hyphen or underscore inside a word
        // holds it together. "Don't" becomes "don" plus a "t" that is dropped, and "iOS_17" stays
        // whole in lower case.
        QTest::newRow("punctuation and stop words")
            << u"Don't forget the e-mail / iOS_17 notes"_s
            << QStringList { u"don"_s, u"forget"_s, u"e-mail"_s, u"ios_17"_s, u"notes"_s };
        QTest::newRow("only stop and short words") << u"a I the of to"_s << QStringList();
        QTest::newRow("repeats once") << u"budget Budget BUDGET"_s << QStringList { u"budget"_s };
        QTest::newRow("any script") << u"Über straße 東京"_s << QStringList { u"über"_s, u"straße"_s, u"東京"_s };
    }
    void queryTerms()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, terms);
        QCOMPARE(VaultRecallLogic::queryTerms(text), terms);
        // An expression exists exactly when there is at least one term, so a question made of stop
        // words yields nullopt and not an empty expression.
        QCOMPARE(VaultRecallLogic::searchExpression(text).has_value(), !terms.isEmpty());
    }

    void searchExpressionQuotesTerms()
    {
        // Terms are joined with OR, so a note that has just one of them is still a candidate; the
        // scoring sorts out the rest.
        QCOMPARE(VaultRecallLogic::searchExpression(u"budget q3"_s), std::optional(u"\"budget\" OR \"q3\""_s));
    }

    void scoring_data()
    {
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<double>("lexical");
        QTest::addColumn<double>("standout");
        QTest::addColumn<int>("ageDays");
        QTest::addColumn<double>("score");
        // A lexical score of 5 counts for nothing when the question has no terms.
        QTest::newRow("no terms no standout") << QStringList() << QStringList() << 5.0 << 0.0 << 0 << 0.0;
        // The title match is worth 2.5. The second factor is recency, which the rows fit as 1 +
        // 0.3 halved every 90 days: 1.3 today, 1.15 at 90 days, 1.075 at 180.
        QTest::newRow("title hit today") << QStringList { u"atlas"_s } << QStringList() << 0.0 << 0.0 << 0 << 2.5 * 1.3;
        // "work" matches the whole tag, the last part of "x/work" and the first part of "work/y",
        // yet the 1.8 is added once and not three times.
        QTest::newRow("tag forms once per term")
            << QStringList { u"work"_s } << QStringList { u"work"_s, u"x/work"_s, u"work/y"_s } << 0.0 << 0.0 << 90
            << 1.8 * 1.15;
        // The lexical score of -3 is treated as 0, which leaves the standout of 1 at its weight of
        // 1.2.
        QTest::newRow("negative lexical adds nothing") << QStringList { u"zzz"_s } << QStringList() << -3.0 << 1.0 << 180
                                                       << 1.2 * 1.075;
        // An age of -30 dates the note 30 days ahead. Without the limit at age 0 its recency
        // factor would rise above 1.3.
        QTest::newRow("future note counts as now") << QStringList { u"zzz"_s } << QStringList() << 1.0 << 0.0 << -30
                                                   << 1.3;
    }
    void scoring()
    {
        QFETCH(QStringList, terms);
        QFETCH(QStringList, tags);
        QFETCH(double, lexical);
        QFETCH(double, standout);
        QFETCH(int, ageDays);
        QFETCH(double, score);
        VaultCandidate candidate { chunk(u"p.md"_s, u"Atlas"_s, u"body"_s, tags), now.addDays(-ageDays), lexical,
            standout };
        QVERIFY(std::abs(VaultRecallLogic::score(candidate, terms, now) - score) < 1e-9);
    }

    void rankingKeepsTwoPerNoteAndMergesStandouts()
    {
        QList<VaultCandidate> lexical;
        // Three chunks of one note, one more than the ranking lets through for a single path.
        for (int i = 0; i < 3; ++i)
            lexical.append({ chunk(u"a.md"_s, u"A"_s), now, 10.0 - i, 0 });
        lexical.append({ chunk(u"b.md"_s, u"B"_s), now, 5, 0 });
        const QList<VaultCandidate> semantic { { chunk(u"a.md"_s, u"A"_s), now, 0, 2.5 },
            { chunk(u"c.md"_s, u"C"_s), now, 0, 1.6 } };
        const QList<VaultCandidate> merged = VaultRecallLogic::mergeCandidates(lexical, semantic);
        // Four lexical candidates and two semantic ones make five, because the semantic a.md joins
        // an existing entry and only c.md is new.
        QCOMPARE(merged.size(), 5);
        // The three a.md chunks are identical, and the standout lands on the last of them alone;
        // the first keeps 0.
        QCOMPARE(merged[2].semanticStandout, 2.5);
        QCOMPARE(merged[0].semanticStandout, 0.0);
        const QList<VaultHit> hits = VaultRecallLogic::rankedHits(merged, u"zz"_s, now);
        // With 1.2 per standout, the a.md chunks come to 10, 9 and 8 + 3 = 11 before recency. The
        // 11 and the 10 stay, the 9 is cut, and b.md (5) and c.md (1.92) follow. The extra
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(pathsOf(hits), (QStringList { u"a.md"_s, u"a.md"_s, u"b.md"_s, u"c.md"_s }));
    }

    void linkExpansion()
    {
        VaultHit first = hit(u"a.md"_s, u"A"_s, 10);
        // Links are looked up by their last path part, in lower case and without ".md", so
        // "Two/Shared.md" finds the key "shared".
        first.chunk.links = { u"Two/Shared.md"_s, u"Seen"_s, u"B"_s };
        const QList<VaultHit> hits { first, hit(u"seen.md"_s, u"Seen"_s, 5) };
        const QHash<QString, QList<VaultCandidate>> forward {
            { u"shared"_s, { { chunk(u"x/shared.md"_s, u"Shared"_s), now, 0, 0 }, { chunk(u"y/shared.md"_s, u"Shared"_s), now, 0, 0 } } },
            { u"seen"_s, { { chunk(u"seen.md"_s, u"Seen"_s), now, 0, 0 } } },
            { u"b"_s, { { chunk(u"b.md"_s, u"B"_s), now.addDays(-90), 0, 0 } } },
        };
        const QHash<QString, QList<VaultCandidate>> back {
            { u"a"_s, { { chunk(u"b.md"_s, u"B"_s), now, 0, 0 }, { chunk(u"z.md"_s, u"Z"_s), now, 0, 0 } } },
        };
        const QList<VaultHit> expanded = VaultRecallLogic::expandLinks(hits, forward, back, 3, now);
        // The limit of 3 counts added notes, not the two hits passed in. Two notes answer to
        // "shared" but only the first is taken; otherwise y/shared.md would use up a place and
        // z.md would not fit. The link to seen.md adds nothing, as that note is already a hit.
        QCOMPARE(pathsOf(expanded), (QStringList { u"a.md"_s, u"seen.md"_s, u"x/shared.md"_s, u"b.md"_s, u"z.md"_s }));
        QCOMPARE(expanded[2].reason, Reason::linkedFrom(u"A"_s));
        // A linked note gets 0.35 of its source's score times its own recency: 10 * 0.35 * 1.3 =
        // 4.55.
        QVERIFY(std::abs(expanded[2].score - 10 * 0.35 * 1.3) < 1e-9);
        // Reached both ways, b.md keeps the forward reason it got first, aged by its own date.
        QCOMPARE(expanded[3].reason, Reason::linkedFrom(u"A"_s));
        QVERIFY(std::abs(expanded[3].score - 10 * 0.35 * 1.15) < 1e-9);
        QCOMPARE(expanded[4].reason, Reason::backlinkFrom(u"A"_s));
    }

    void coverage_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("covered");
        QTest::newRow("shared stem") << u"planned"_s << u"we are planning"_s << true;
        // Coverage is not symmetric: a term is covered by a longer word that contains it, as the
        // next row shows, but "buses" is not covered by the shorter "bus".
        QTest::newRow("bus does not cover buses") << u"buses"_s << u"a bus"_s << false;
        QTest::newRow("substring covers") << u"bus"_s << u"the buses"_s << true;
    }
    void coverage()
    {
        QFETCH(QString, term);
        QFETCH(QString, text);
        QFETCH(bool, covered);
        QCOMPARE(VaultRecallLogic::coveredTermCount({ term }, text), covered ? 1 : 0);
    }

    void requiredTerms_data()
    {
        QTest::addColumn<int>("terms");
        QTest::addColumn<int>("required");
        // The rows fit n / 3 + 1 in whole numbers, but with at least 2 once there are two terms: 5
        // gives 2, 6 gives 3, 9 gives 4. The steps at 6 and 9 are covered from both sides.
        for (const auto &[t, r] : { std::pair { 1, 1 }, { 2, 2 }, { 5, 2 }, { 6, 3 }, { 8, 3 }, { 9, 4 }, { 11, 4 } })
            QTest::addRow("%d terms", t) << t << r;
    }
    void requiredTerms()
    {
        QFETCH(int, terms);
        QFETCH(int, required);
        QCOMPARE(VaultRecallLogic::requiredTermCount(terms), required);
    }

    void gateAndFilter()
    {
        const QString query = u"alpha beta gamma delta epsilon zeta"_s;
        // Six terms require three covered ones. The hits are judged together: "alpha beta" gives
        // two and "gamma" the third.
        QList<VaultHit> hits { hit(u"1.md"_s, u"One"_s, 3, Reason::direct(), 0, u"alpha beta"_s),
            hit(u"2.md"_s, u"Two"_s, 2, Reason::direct(), 0, u"gamma"_s) };
        QVERIFY(VaultRecallLogic::isConfident(hits, query, 3));
        hits[1].chunk.text = u"nothing"_s;
        QVERIFY(!VaultRecallLogic::isConfident(hits, query, 3));
        // Coverage is still two of three here, so it is the standout of 2.0 alone that makes the
        // hits confident.
        hits[1].semanticStandout = 2.0;
        QVERIFY(VaultRecallLogic::isConfident(hits, query, 3));

        const QList<VaultHit> mixed { hit(u"1.md"_s, u"One"_s, 3, Reason::direct(), 0, u"alpha beta"_s),
            hit(u"2.md"_s, u"Two"_s, 2, Reason::direct(), 0, u"alpha only"_s),
            hit(u"3.md"_s, u"Three"_s, 1, Reason::linkedFrom(u"Two"_s)),
            hit(u"4.md"_s, u"Four"_s, 1, Reason::backlinkFrom(u"One"_s)) };
        // Filtering judges each note by itself: two terms keep 1.md, one term is too few for 2.md.
        // Linked notes follow their source, so 3.md goes with "Two", and 4.md stays with "One"
        // although its own text covers no term.
        QCOMPARE(pathsOf(VaultRecallLogic::confidentHits(mixed, query)), (QStringList { u"1.md"_s, u"4.md"_s }));
    }

    void relativeCut()
    {
        const QList<VaultHit> hits { hit(u"a.md"_s, u"A"_s, 10), hit(u"b.md"_s, u"B"_s, 4.4),
            hit(u"c.md"_s, u"C"_s, 4.5), hit(u"d.md"_s, u"D"_s, 0.1, Reason::linkedFrom(u"A"_s)) };
        // The cut is at 10 * 0.45 = 4.5 and includes that value, so c.md stays and b.md at 4.4
        // goes. d.md stays at 0.1 because it was reached through a link from a kept note.
        QCOMPARE(pathsOf(VaultRecallLogic::relativeCut(hits, 0.45)), (QStringList { u"a.md"_s, u"c.md"_s, u"d.md"_s }));
    }

    void cleaningDropsProvenanceLines()
    {
        const QString text = u"Keep this\n- Conversation `abc`, message 3\nRecord `x` · Extracted today\n\n\n\n"
                             u"<!-- quorvel-record:0af -->\n- 2025-01-02 — Filed into Work\n## History\n"
                             u"Search terms: a b\nCaptured from: Browser\nand this"_s;
        // The blank lines left around the dropped lines shrink to a single one.
        QCOMPARE(VaultRecallLogic::cleanedText(text), u"Keep this\n\nand this"_s);
        QVERIFY(VaultRecallLogic::cleanedText(u"Search terms: x\n# History"_s).isEmpty());
    }

    void excerptPicksMentioningLines()
    {
        QStringList lines;
        for (int i = 0; i < 200; ++i)
            lines.append(u"line %1 filler words here"_s.arg(i));
        lines[50] = u"the budget is tight"_s;
        lines[52] = u"budget again"_s;
        const QString text = lines.join(u'\n');
        QCOMPARE(VaultRecallLogic::excerpt(text, { u"budget"_s }, 320, tokens),
            u"…\nthe budget is tight\n…\nbudget again\n…"_s);
        // When no line mentions a term, the excerpt falls back to the start of the text and marks
        // only the cut at its end.
        const QString none = VaultRecallLogic::excerpt(text, { u"absent"_s }, 320, tokens);
        QVERIFY(none.startsWith(u"line 0 filler"_s));
        QVERIFY(none.endsWith(u"\n…"_s));
        QVERIFY(VaultRecallLogic::excerpt(text, {}, 0, tokens).isEmpty());
    }

    void renderNoteEscapesAttributes()
    {
        VaultHit h = hit(u"a&b.md"_s, u"Say \"hi\" <now> & >"_s, 1, Reason::backlinkFrom(u"Other"_s));
        h.chunk.tags = { u"x"_s, u"y"_s };
        h.chunk.headingPath = { u"Sub"_s };
        // Only &, < and the double quote are escaped in attributes; > stays as it is. That is why
        // the title's own > stands next to the one that joins title and heading. A backlink is
        // written as links_to, since this note is the one that holds the link.
        QCOMPARE(VaultRecallLogic::renderNote(h),
            u"<note note=\"Say &quot;hi&quot; &lt;now> &amp; > > Sub\" path=\"a&amp;b.md\" tags=\"x, y\" "
            u"links_to=\"Other\">\ntext\n</note>"_s);
    }

    void blockWithinBudget()
    {
        const QList<VaultHit> hits { hit(u"a.md"_s, u"A"_s, 3, Reason::direct(), 0, u"first note"_s),
            hit(u"b.md"_s, u"B"_s, 2, Reason::direct(), 0, u"Search terms: only provenance"_s),
            hit(u"c.md"_s, u"C"_s, 2, Reason::linkedFrom(u"A"_s), 0, u"third"_s) };
        const auto block = VaultRecallLogic::renderBlock(hits, u"note"_s, 6000, tokens);
        QVERIFY(block);
        // b.md consists of a provenance line only, so nothing is left to render. The returned hits
        // leave it out as well, which keeps them in step with the notes in the block.
        QCOMPARE(pathsOf(block->hits), (QStringList { u"a.md"_s, u"c.md"_s }));
        QVERIFY(block->block.startsWith(u"Notes retrieved by relevance from the user's Obsidian vault."_s));
        QVERIFY(block->block.endsWith(u"</note>\n\n<note note=\"C\" path=\"c.md\" linked_from=\"A\">\nthird\n</note>\n</vault>"_s));
        // A budget too small for the block gives no block at all, not an empty frame.
        QVERIFY(!VaultRecallLogic::renderBlock(hits, u"note"_s, 5, tokens));
    }
};

QTEST_GUILESS_MAIN(VaultRecallLogicTest)
#include "vaultrecalllogictest.moc"
