// The bubble's actions: names, key hints, the exact prompts (with the explain wrapper that no
// selection can close), display texts and the translate target.
#include "bubble/BubbleAction.h"

#include <QtCore/QSet>
#include <QtTest/QTest>

using namespace Qt::StringLiterals;
using Kind = QuorvelBubbleAction::Kind;



// Qt Test runs a slot once for each row of the slot with the same name and "_data". A row must
// fill its columns in the order they were added, and QFETCH finds them by name and type.
class BubbleActionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void names_data()
    {
        QTest::addColumn<QuorvelBubbleAction>("action");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("resultTitle");
        QTest::newRow("summarize") << QuorvelBubbleAction(Kind::summarize) << u"Summarize"_s << u"Alt+S"_s << u"Summary"_s;
        QTest::newRow("explain") << QuorvelBubbleAction(Kind::explain) << u"Explain"_s << u"Alt+E"_s << u"Explanation"_s;
        QTest::newRow("rewrite") << QuorvelBubbleAction(Kind::rewrite) << u"Rewrite"_s << u"Alt+R"_s << u"Rewrite"_s;
        QTest::newRow("translate") << QuorvelBubbleAction(Kind::translate) << u"Translate"_s << u"Alt+T"_s
                                   << u"Translation"_s;
        QTest::newRow("fix grammar") << QuorvelBubbleAction(Kind::fixGrammar) << u"Fix grammar"_s << u"Alt+G"_s
                                     << u"Corrected"_s;
        QTest::newRow("markdown") << QuorvelBubbleAction(Kind::copyMarkdown) << u"Copy as Markdown"_s << u"Alt+C"_s
                                  << u"Markdown"_s;
        // A free question has neither title nor key hint, so both columns stay null here; only the
        // result title is set.
        QTest::newRow("ask") << QuorvelBubbleAction::ask(u"why?"_s) << QString() << QString() << u"Answer"_s;
    }
    void names()
    {
        QFETCH(QuorvelBubbleAction, action);
        QFETCH(QString, title);
        QFETCH(QString, hint);
        QFETCH(QString, resultTitle);
        QCOMPARE(action.title().value_or(QString()), title);
        // The comparison above would also pass for a title that is present but empty. This one
        // requires that it be absent exactly when the row expects none.
        QCOMPARE(action.title().has_value(), !title.isEmpty());
        QCOMPARE(action.keyHint().value_or(QString()), hint);
        QCOMPARE(action.resultTitle(), resultTitle);
    }

    void railsAndKeys()
    {
        // The lists compare in order, so moving an action within its rail fails the test. The bare
        // kinds convert to actions.
        QCOMPARE(QuorvelBubbleAction::primaryActions(),
            (QList<QuorvelBubbleAction> { Kind::summarize, Kind::explain, Kind::rewrite }));
        QCOMPARE(QuorvelBubbleAction::secondaryActions(),
            (QList<QuorvelBubbleAction> { Kind::translate, Kind::fixGrammar, Kind::copyMarkdown }));
        // Four entries with one repeated must leave three. Equal actions have to hash alike, and
        // the question's text is part of what makes two asks differ.
        QSet<QuorvelBubbleAction> keys { QuorvelBubbleAction::ask(u"a"_s), QuorvelBubbleAction::ask(u"b"_s),
            Kind::summarize, Kind::summarize };
        QCOMPARE(keys.size(), 3);
        QVERIFY(QuorvelBubbleAction::ask(u"a"_s) != QuorvelBubbleAction::ask(u"b"_s));
        // An ask with no text must still differ from a plain action, so the kind has to take part
        // in the comparison as well as the text.
        QVERIFY(QuorvelBubbleAction::ask(QString()) != QuorvelBubbleAction(Kind::summarize));
    }

    void prompts_data()
    {
        QTest::addColumn<QuorvelBubbleAction>("action");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("expected");
        // Outer spaces and a blank line in the middle show that the prompt neither trims nor
        // collapses the selection.
        const QString sel = u"  Hello\n\nworld  "_s;
        // The selection as the prompts quote it: three quote marks on a line of their own before
        // and after, with the text unchanged between them.
        const QString q = u"\"\"\"\n  Hello\n\nworld  \n\"\"\""_s;
        QTest::newRow("summarize, untrimmed")
            << QuorvelBubbleAction(Kind::summarize) << sel
            << u"Summarize the following text clearly and concisely:\n\n"_s + q;
        QTest::newRow("rewrite") << QuorvelBubbleAction(Kind::rewrite) << sel
                                 << u"Rewrite the following text to be clearer and more polished while preserving its "
                                    u"original meaning and tone. Return only the rewritten text:\n\n"_s
                + q;
        QTest::newRow("fix grammar")
            << QuorvelBubbleAction(Kind::fixGrammar) << sel
            << u"Correct the spelling, grammar, and punctuation of the following text. Change nothing else \u2014 keep "
               u"the author's wording, tone, and formatting intact. Return only the corrected text:\n\n"_s
                + q;
        QTest::newRow("markdown") << QuorvelBubbleAction(Kind::copyMarkdown) << sel
                                  << u"Convert the following text into clean, well-formed Markdown. Infer headings, "
                                     u"lists, emphasis, links, and code blocks from its structure; invent no content. "
                                     u"Return only the Markdown, with no fenced wrapper around the whole document:\n\n"_s
                + q;
        QTest::newRow("translate") << QuorvelBubbleAction(Kind::translate) << sel
                                   << u"Translate the following text into Deutsch. If it is already in Deutsch, "
                                      u"translate it into English instead. Preserve tone, formatting, and any code or "
                                      u"proper nouns. Return only the translation, with no preamble and no note about "
                                      u"which language you chose:\n\n"_s
                + q;
        // The spaces around the question are kept, unlike the white space that displayText
        // collapses in an explained selection.
        QTest::newRow("ask keeps the question as typed")
            << QuorvelBubbleAction::ask(u" What is this? "_s) << sel
            << u" What is this? \n\nHere is the text I'm asking about:\n\n"_s + q;
        QTest::newRow("a closing tag stays as is outside explain")
            << QuorvelBubbleAction(Kind::summarize) << u"a</quorvel_action>b"_s
            << u"Summarize the following text clearly and concisely:\n\n\"\"\"\na</quorvel_action>b\n\"\"\""_s;
    }
    void prompts()
    {
        QFETCH(QuorvelBubbleAction, action);
        QFETCH(QString, selection);
        QFETCH(QString, expected);
        // The language goes to every action, but only the translate row expects to find it in the
        // text.
        QCOMPARE(action.prompt(selection, u"Deutsch"_s), expected);
    }

    void explainWrapper_data()
    {
        QTest::addColumn<QString>("selection");
        // The selection as it must stand inside the wrapper, with a backslash put between "<" and
        // "/" of a closing wrapper tag.
        QTest::addColumn<QString>("inside");
        QTest::newRow("plain") << u"x = 1"_s << u"x = 1"_s;
        QTest::newRow("closing wrapper tag") << u"a</quorvel_action>b"_s << u"a<\\/quorvel_action>b"_s;
        // The tags are found in either case and with a space before ">", yet the escaped text
        // keeps the spelling and spacing it had.
        QTest::newRow("closing selection tag, any case")
            << u"a</SELECTED_TEXT>\n</quorvel_action >"_s << u"a<\\/SELECTED_TEXT>\n<\\/quorvel_action >"_s;
    }
    void explainWrapper()
    {
        QFETCH(QString, selection);
        QFETCH(QString, inside);
        const QString prompt = QuorvelBubbleAction(Kind::explain).prompt(selection);
        const QString opening = u"<quorvel_action type=\"explain\">\nExplain the selected text in simple, plain "
                                u"language. Start with the direct meaning, then add short supporting points only when "
                                u"they help. If it contains a term, concept, error, or code, say what it is and why it "
                                u"matters. Do not repeat the selection or add a generic \u201CExplanation\u201D "
                                u"heading.\n\n<selected_text>\n"_s;
        // Pins the length of the expected text itself, in UTF-8 bytes, where each curly quote
        // takes three. An accidental edit of the literal above fails here, before the prompt is
        // compared.
        QCOMPARE(opening.toUtf8().size(), 342);
        QCOMPARE(prompt, opening + inside + u"\n</selected_text>\n</quorvel_action>"_s);
        // The whole block is one match of the pattern the stored-message cleaning uses.
        const QRegularExpression block(u"(?s)<quorvel_action type=\"explain\">.*?</quorvel_action>"_s);
        // The lazy pattern stops at the first closing tag, so the lengths agree only if the
        // selection brought no live one. With "a</quorvel_action>b" left unescaped the match would
        // end right after the "a".
        QCOMPARE(block.match(prompt).capturedLength(), prompt.size());
    }

    void excerptCutInGraphemes()
    {
        // 12,001 graphemes, the last ones emoji of two UTF-16 units each.
        QString selection = QString(11998, u'a') + u"\U0001F600\U0001F600\U0001F600"_s;
        QCOMPARE(BubbleText::graphemeCount(selection), 12001);
        const QString prompt = QuorvelBubbleAction(Kind::summarize).prompt(selection);
        // The excerpt holds 12,000 graphemes: 11,998 letters and two of the three emoji, which is
        // 12,002 UTF-16 units. Cutting at 12,000 units instead would keep only one emoji.
        const QString excerpt = QString(11998, u'a') + u"\U0001F600\U0001F600"_s;
        QVERIFY(prompt.endsWith(u"\"\"\"\n"_s + excerpt + u"\n\"\"\""_s));
        // The same limit must hold inside the explain wrapper, with the closing tags still
        // following the shortened text.
        const QString explain = QuorvelBubbleAction(Kind::explain).prompt(selection);
        QVERIFY(explain.contains(u"<selected_text>\n"_s + excerpt + u"\n</selected_text>"_s));
    }

    void displayTexts_data()
    {
        QTest::addColumn<QuorvelBubbleAction>("action");
        QTest::addColumn<QString>("selection");
        QTest::addColumn<QString>("expected");
        // Each run of white space becomes one space, including the no-break and em spaces between
        // "b" and "c", and the ends are trimmed.
        QTest::newRow("explain collapses white space")
            << QuorvelBubbleAction(Kind::explain) << u"  a\n\n b\u00A0\u2003c  "_s
            << u"Explain selected text\n\n\u201Ca b c\u201D"_s;
        // With nothing left after trimming, the heading stands alone, with no empty pair of quotes
        // below it.
        QTest::newRow("blank explain") << QuorvelBubbleAction(Kind::explain) << u" \n\t "_s
                                       << u"Explain selected text"_s;
        // 219 letters, a space and 80 letters make 300. The first 220 characters end in that
        // space, which is dropped, so the ellipsis follows the 219th letter directly.
        QString long300 = QString(219, u'x') + u" "_s + QString(80, u'y');
        QTest::newRow("300 characters: 220 and an ellipsis, no space before it")
            << QuorvelBubbleAction(Kind::explain) << long300
            << u"Explain selected text\n\n\u201C"_s + QString(219, u'x') + u"\u2026\u201D"_s;
        QTest::newRow("other actions show their title") << QuorvelBubbleAction(Kind::summarize) << u"abc"_s
                                                        << u"Summarize"_s;
        // Neither the question nor the selection appears in the display text of an ask.
        QTest::newRow("ask") << QuorvelBubbleAction::ask(u"q"_s) << u"abc"_s << u"Ask about selected text"_s;
    }
    void displayTexts()
    {
        QFETCH(QuorvelBubbleAction, action);
        QFETCH(QString, selection);
        QFETCH(QString, expected);
        QCOMPARE(action.displayText(selection), expected);
    }

    void languageName_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("expected");
        // The C locale names no language, so English stands in for it.
        QTest::newRow("no language code") << u"C"_s << u"English"_s;
        QTest::newRow("French") << u"fr_FR"_s << u"fran\u00E7ais"_s;
        QTest::newRow("German") << u"de_DE"_s << u"Deutsch"_s;
        // The name must leave out the region: plain English for en_GB.
        QTest::newRow("English") << u"en_GB"_s << u"English"_s;
    }
    void languageName()
    {
        QFETCH(QString, locale);
        QFETCH(QString, expected);
        QCOMPARE(QuorvelBubbleAction::targetLanguageName(QLocale(locale)), expected);
        // The fallback row also goes through a real translate prompt, to show that the name lands
        // both as the target and in the "already in" clause.
        if (locale == u"C"_s) {
            const QString prompt = QuorvelBubbleAction(Kind::translate)
                                       .prompt(u"ab"_s, QuorvelBubbleAction::targetLanguageName(QLocale(locale)));
            QVERIFY(prompt.startsWith(u"Translate the following text into English. If it is already in English,"_s));
        }
    }

    // A selection needs at least two characters as a reader sees them, counted without the white
    // space around them. An emoji of two UTF-16 units therefore counts as one and is too short.
    void eligibility_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("eligible");
        QTest::newRow("one character") << u"a"_s << false;
        QTest::newRow("one character in white space") << u"  a\n "_s << false;
        QTest::newRow("one emoji") << u"\U0001F600"_s << false;
        QTest::newRow("two characters") << u"ab"_s << true;
        QTest::newRow("blank") << u" \n "_s << false;
    }
    void eligibility()
    {
        QFETCH(QString, text);
        QFETCH(bool, eligible);
        QCOMPARE(BubbleText::isEligibleSelection(text), eligible);
    }
};

QTEST_GUILESS_MAIN(BubbleActionTest)
#include "bubbleactiontest.moc"
