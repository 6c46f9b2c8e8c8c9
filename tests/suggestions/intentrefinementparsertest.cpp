// Reading the model's answer: the ways a small model strays from "kind|label|subject".
#include "suggestions/IntentRefinementParser.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Kind = DetectedIntent::Kind;

// Feeds raw model answers to IntentRefinementParser::parseRefinement and long texts to
// truncateAtWord, and compares the results with values written by hand. The optional refinement
// travels through QTest's data columns, which is why it is declared as a meta type. Two kinds of
// nothing must stay apart: an absent optional means the answer could not be used, while a
// refinement without a kind is the model declining. The helpers build the expected values and turn
// both sides into text for failure messages.
Q_DECLARE_METATYPE(std::optional<IntentRefinement>)



namespace {

// The result is always present, so refinement(std::nullopt) stands for a decline, not for an
// absent answer.
std::optional<IntentRefinement> refinement(
    std::optional<Kind> kind, std::optional<QString> label = std::nullopt, std::optional<QString> focus = std::nullopt)
{
    return IntentRefinement { kind, std::move(label), std::move(focus) };
}

// A decline reads "none / - / -" and an unusable answer reads "absent", so a failed comparison
// shows which of the two came back.
QString describe(const std::optional<IntentRefinement> &r)
{
    if (!r)
        return u"absent"_s;
    return (r->kind ? DetectedIntent::rawValue(*r->kind) : u"none"_s) + u" / "_s + r->label.value_or(u"-"_s) + u" / "_s
        + r->focus.value_or(u"-"_s);
}

} // namespace

class IntentRefinementParserTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void answers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<IntentRefinement>>("expected");

        // Three fields of "none" are a decline; the single word on the next row has no fields and
        // gives no result.
        QTest::newRow("decline") << u"none|none|none"_s << refinement(std::nullopt);
        QTest::newRow("bare none") << u"none"_s << std::optional<IntentRefinement>();
        QTest::newRow("N/A decline") << u"N/A|n/a|n/a"_s << refinement(std::nullopt);
        QTest::newRow("header row first")
            << u"kind|label|subject\nemail|Reply to Dana about the invoice|Invoice question"_s
            << refinement(Kind::email, u"Reply to Dana about the invoice"_s, u"Invoice question"_s);
        // The fence lines are passed over, even the one that carries two bars, and the spaces
        // around the real line are trimmed.
        QTest::newRow("code fence") << u"```\n```text|x|y\n  code|Explain the retry loop|retry handler  \n```"_s
                                    << refinement(Kind::code, u"Explain the retry loop"_s, u"retry handler"_s);
        // Form is a valid kind elsewhere, but the parser does not take it from the model.
        QTest::newRow("form not accepted") << u"form|Fill out the signup form|Signup form"_s
                                           << std::optional<IntentRefinement>();
        // "none" counts as a missing label. With the subject empty too, a valid kind alone is not
        // enough for a result.
        QTest::newRow("none label, empty subject") << u"chat|none|"_s << std::optional<IntentRefinement>();
        QTest::newRow("no label") << u"email||Quarterly numbers from Sam"_s
                                  << refinement(Kind::email, std::nullopt, u"Quarterly numbers from Sam"_s);
        // The key words before the colons go, the kind matches in any case, and the label gets a
        // capital first letter while the subject keeps its own.
        QTest::newRow("keyed fields")
            << u"Kind: Meeting | Label: prepare the agenda for Monday's review | Subject: weekly review"_s
            << refinement(Kind::meeting, u"Prepare the agenda for Monday's review"_s, u"weekly review"_s);
        QTest::newRow("answer prefix") << u"Answer: code|Explain the retry loop|retry handler"_s
                                       << refinement(Kind::code, u"Explain the retry loop"_s, u"retry handler"_s);
        // The leading empty field is dropped and the others move one place to the left.
        QTest::newRow("empty first field") << u"|error|Fix the failing import|Build log"_s
                                           << refinement(Kind::error, u"Fix the failing import"_s, u"Build log"_s);
        QTest::newRow("curly quotes and full stop") << u"error|\u201CFix the missing import.\u201D|"_s
                                                    << refinement(Kind::error, u"Fix the missing import"_s);
        // The extra bar yields four fields; everything from the third on is joined again with
        // single spaces.
        QTest::newRow("bar inside the subject") << u"email|Answer Lee|Q3 | budget review"_s
                                                << refinement(Kind::email, u"Answer Lee"_s, u"Q3 budget review"_s);
        QTest::newRow("numbered and hyphenated kind") << u"1. e-mail|**reply to Kim**|"_s
                                                      << refinement(Kind::email, u"Reply to Kim"_s);
        // Label and subject only repeat the kind, so both are discarded and nothing remains, as in
        // the row with an empty subject.
        QTest::newRow("kind word as label") << u"email|Email.|Email"_s << std::optional<IntentRefinement>();
        QTest::newRow("unknown kind") << u"banana|Peel it|fruit"_s << std::optional<IntentRefinement>();
        QTest::newRow("header only") << u"kind|label|subject"_s << std::optional<IntentRefinement>();
        QTest::newRow("garbage") << u"I think this is an email."_s << std::optional<IntentRefinement>();
        // An unknown kind does not end the search: the second line is taken and the third is never
        // used.
        QTest::newRow("first parseable line wins") << u"banana|x|y\ndocument|Summarize the report|Q3 report\nchat|a|b"_s
                                                   << refinement(Kind::document, u"Summarize the report"_s, u"Q3 report"_s);
        // Tab and backslash become spaces, backticks and quotes vanish, and the double space
        // shrinks to one.
        QTest::newRow("breaks and tabs in a field") << u"code|Explain\tthe\\parser|`lexer`  and \"tokens\""_s
                                                    << refinement(Kind::code, u"Explain the parser"_s, u"lexer and tokens"_s);
    }

    void answers()
    {
        QFETCH(QString, answer);
        QFETCH(std::optional<IntentRefinement>, expected);
        const std::optional<IntentRefinement> parsed = IntentRefinementParser::parseRefinement(answer);
        // The text comparison comes first because it prints both values; the equality after it is
        // the exact check.
        QCOMPARE(describe(parsed), describe(expected));
        QVERIFY(parsed == expected);
    }

    void truncation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        const QString spaced = u"Reply to the long thread about the quarterly budget review and hiring"_s;
        QTest::newRow("short stays") << u"Fix it"_s << 56 << u"Fix it"_s;
        // The first 56 characters end inside "review", so the cut goes back to the space after
        // "budget" and keeps 51 characters plus the ellipsis.
        QTest::newRow("cut at last space") << spaced << 56 << u"Reply to the long thread about the quarterly budget\u2026"_s;
        // Without a space to go back to, the cut falls at the limit itself. The ellipsis is not
        // counted, so the result has 57 characters.
        QTest::newRow("no space") << QString(70, u'x') << 56 << QString(56, u'x') + u"\u2026"_s;
        // Characters are user-perceived: a flag and an accented letter count once each.
        QTest::newRow("graphemes") << u"\U0001F1E9\U0001F1EAe\u0301abc"_s << 3 << u"\U0001F1E9\U0001F1EAe\u0301a\u2026"_s;
    }
    void truncation()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(IntentRefinementParser::truncateAtWord(text, limit), expected);
    }

    void longLabelIsCut()
    {
        // parseRefinement does the shortening itself here, together with the capital letter. The
        // kept part is 52 characters long, and the dropped "and" would have ended at 56.
        const auto parsed = IntentRefinementParser::parseRefinement(
            u"chat|answer the question from Priya about the launch date and the marketing plan|launch"_s);
        QVERIFY(parsed && parsed->label);
        QCOMPARE(*parsed->label, u"Answer the question from Priya about the launch date\u2026"_s);
    }
};

QTEST_GUILESS_MAIN(IntentRefinementParserTest)
#include "intentrefinementparsertest.moc"
