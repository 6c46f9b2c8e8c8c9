// The search across sources: its terms, the merged ranking, the status line and the result text.
#include "conversation/ContextSearchLogic.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using namespace ContextSearchLogic;

namespace {

// The locator is "id " plus the title, so a memory hit titled "x" renders as "[Memory id x] x".
// The detail stays empty, and so does the snippet unless one is given.
Hit hit(Source source, const QString &title, std::optional<QString> snippet = {})
{
    return Hit { source, u"id "_s + title, title, {}, std::move(snippet) };
}

} // namespace

class ContextSearchLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs a text with the set of terms it must reduce to.
    void terms_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // At most one reduction applies to a word: "meeting" loses "ing", while "meetings" loses
        // only its "s", so the two end as different terms. "status" and "bus" keep their "s".
        QTest::newRow("reductions") << u"meeting meetings replies shipped status notes bus"_s
                                    << QStringList { u"meet"_s, u"meeting"_s, u"reply"_s, u"shipp"_s, u"status"_s,
                                           u"note"_s, u"bus"_s };
        // "theirs" is not itself a stop word, so it passes that check and then reduces to "their",
        // which stays because the check is not repeated on the reduced form.
        QTest::newRow("stop words and short words dropped before reducing")
            << u"What is the ETA of x? Was it theirs"_s << QStringList { u"eta"_s, u"their"_s };
        // With four letters the "ies" to "y" rule does not apply; only the final "s" goes, giving
        // "tie" rather than "ty".
        QTest::newRow("ies needs five") << u"ties lies"_s << QStringList { u"tie"_s, u"lie"_s };
        QTest::newRow("split at punctuation") << u"ENG-142/onboarding"_s
                                              << QStringList { u"eng"_s, u"142"_s, u"onboard"_s };
    }
    void terms()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        const QSet<QString> found = ContextSearchLogic::terms(text);
        // Comparing sets ignores order and repeats, so the rows may list their terms in any order.
        QCOMPARE(found, QSet<QString>(expected.cbegin(), expected.cend()));
    }

    // A hit scores one over its position in its own source plus the share of query terms it holds.
    // Slack comes first in the input but loses both ties, at 1.5 to Memory and at 1.0 to the
    // vault, so the order of sources decides and not the order of results.
    void rankMergesByPositionAndOverlap()
    {
        const QList<SourceResult> results {
            { Source::slack, Hits { { hit(Source::slack, u"lunch"_s), hit(Source::slack, u"budget review"_s) } } },
            { Source::memory, Hits { { hit(Source::memory, u"the budget"_s) } } },
            { Source::linear, Failed { u"down"_s } },
            { Source::vault, Hits { { hit(Source::vault, u"other"_s) } } },
        };
        const QList<Ranked> ranked = rank(results, u"budget review"_s);
        // The failed source adds no entry and does not disturb the ranking of the others.
        QCOMPARE(ranked.size(), 4);
        QCOMPARE(ranked[0].hit.title, u"the budget"_s); // 1 + 1/2
        QCOMPARE(ranked[0].score, 1.5);
        QCOMPARE(ranked[1].hit.title, u"budget review"_s); // 1/2 + 1
        QCOMPARE(ranked[1].hit.source, Source::slack);
        QCOMPARE(ranked[2].hit.source, Source::vault); // 1.0, before Slack's first by source order
        QCOMPARE(ranked[3].hit.title, u"lunch"_s);

        QList<Hit> many;
        for (int i = 0; i < 12; ++i)
            many.append(hit(Source::notion, QString::number(i)));
        // Twelve hits of one source are cut to eight. The empty query has no terms to overlap
        // with, and the hits must still come back.
        QCOMPARE(rank({ { Source::notion, Hits { many } } }, QString()).size(), 8);
    }

    void sourceListAndStatusLine()
    {
        QCOMPARE(sourceList({}), QString());
        QCOMPARE(sourceList({ Source::slack, Source::memory }), u"Memory and Slack"_s);
        // Repeats collapse, the sources follow their own fixed order instead of the argument's,
        // and the vault is shown as "Notes".
        QCOMPARE(sourceList({ Source::slack, Source::vault, Source::memory, Source::slack }),
            u"Memory, Notes and Slack"_s);
        const QList<SourceResult> results {
            { Source::mail, Skipped { u"not allowed for this model"_s } },
            { Source::linear, Failed { u" The request timed out.\n"_s } },
            { Source::slack, Hits { { hit(Source::slack, u"a"_s) } } },
            { Source::vault, Hits {} },
            { Source::memory, Hits { { hit(Source::memory, u"b"_s) } } },
            { Source::notion, TimedOut {} },
        };
        // A source that answered with no hits still counts as searched and is then named under
        // "Nothing in". The problems follow in source order, although mail comes first in the
        // input. Linear's message is trimmed and its own full stop is not doubled.
        QCOMPARE(statusLine(results),
            u"Searched Memory, Notes and Slack. Nothing in Notes. Linear failed: The request timed out. Mail skipped: "
            "not allowed for this model. Notion timed out, so results are partial."_s);
        QCOMPARE(statusLine({ { Source::linear, Failed { QString() } } }), u"Searched nothing. Linear failed: "_s);
    }

    void hitAndSnippetLines()
    {
        // The fields are source, locator, title, detail and snippet. The blank snippet must add no
        // second line, and the detail loses its outer spaces.
        Hit issue { Source::linear, u"ENG-142"_s, u"Fix onboarding crash"_s,
            u" In Progress · updated 2025-03-04 "_s, u"  "_s };
        QCOMPARE(hitLine(issue), u"[Linear ENG-142] Fix onboarding crash · In Progress · updated 2025-03-04"_s);
        // A blank detail drops the " · " separator with it. The snippet's line breaks and runs of
        // spaces become single spaces, and it goes on an indented line of its own.
        issue.detail = u" "_s;
        issue.snippet = u"first\n\n  second"_s;
        QCOMPARE(hitLine(issue), u"[Linear ENG-142] Fix onboarding crash\n  first second"_s);
        const QString line = snippetLine(QString(300, u'w'));
        // The limit of 240 includes the ellipsis: 300 characters become 239 plus "…", while
        // exactly 240 pass unchanged.
        QCOMPARE(line, QString(239, u'w') + u'…');
        QCOMPARE(snippetLine(QString(240, u'w')), QString(240, u'w'));
    }

    // Six sources with eight hits each carry 48 snippets of 230 characters, 11,040 in all, so the
    // 6,000 limit must leave some hits out. The heading still counts all 48, and the status line
    // still closes the text.
    void renderResultsKeepsWithinTheBudget()
    {
        QList<Hit> hits;
        for (int i = 0; i < 8; ++i)
            hits.append(hit(Source::vault, u"note "_s + QString::number(i), QString(230, u'n')));
        QList<SourceResult> results;
        for (const Source source : allSources) {
            QList<Hit> own = hits;
            // The hits were built for the vault, so each copy is relabelled for the source it
            // stands for.
            for (Hit &h : own)
                h.source = source;
            results.append({ source, Hits { own } });
        }
        const QString text = renderResults(results, u"plan"_s);
        QVERIFY(text.startsWith(u"48 results for “plan” across Memory, Notes, Linear, Slack, Mail and Notion. Read any "
                                "item with its source's tool.\n"_s));
        QVERIFY(text.size() <= 6000);
        QVERIFY(text.contains(u" more not shown for length. Narrow the query, or search one source directly.\n"_s));
        QVERIFY(text.endsWith(u"Searched Memory, Notes, Linear, Slack, Mail and Notion."_s));

        const QList<SourceResult> one { { Source::memory, Hits { { hit(Source::memory, u"x"_s) } } } };
        QCOMPARE(renderResults(one, u"q"_s),
            u"1 result for “q” across Memory. Read any item with its source's tool.\n[Memory id x] x\nSearched Memory."_s);
    }

    // Neither a failure nor a timeout counts as an answer, so the summary says "none answered".
    // Sources that answered with empty hits are listed as searched instead.
    void nothingAnswered()
    {
        const QList<SourceResult> results { { Source::memory, Failed { u"no"_s } }, { Source::slack, TimedOut {} } };
        QVERIFY(renderResults(results, u"q"_s)
                    .startsWith(u"Nothing in the user's connected sources matches “q”. Say so rather than guessing.\n\n"
                                "Searched nothing. Memory failed: no."_s));
        QCOMPARE(renderSummary(results, u"q"_s), u"Searched your sources for “q” — none answered"_s);
        QCOMPARE(renderSummary({ { Source::vault, Hits {} }, { Source::memory, Hits {} } }, u"q"_s),
            u"Searched Memory and Notes for “q”"_s);
    }

    void inputAndSourceNames()
    {
        // A blank string and a value that is not a string both give no query; a usable one comes
        // back trimmed.
        QVERIFY(!queryArgument(QJsonObject { { u"query"_s, u"  "_s } }));
        QVERIFY(!queryArgument(QJsonObject { { u"query"_s, 3 } }));
        QCOMPARE(*queryArgument(QJsonObject { { u"query"_s, u" plan\n"_s } }), u"plan"_s);
        // The raw value is "vault", not the displayed "Notes", and its case matters.
        QCOMPARE(sourceFromRawValue(u"vault"_s), Source::vault);
        QVERIFY(!sourceFromRawValue(u"Vault"_s));
        // ContextSearchTest dispatches its calls under this same name.
        QCOMPARE(toolSpec().first()[u"name"_s].toString(), u"search_context"_s);
    }
};

QTEST_GUILESS_MAIN(ContextSearchLogicTest)
#include "contextsearchlogictest.moc"
