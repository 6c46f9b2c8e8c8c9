// The rule pass over dictated text, the rewrite prompt and the on-device token limit.
#include "dictation/DictationCleanup.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Tables of spoken and cleaned text pin the rule pass; the remaining slots cover the prompt, the
// token limit and the choice between rewrite and original text. The rules affect one another, so a
// changed rule should be checked against every row.
class DictationCleanupTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleansTranscripts_data()
    {
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<QString>("cleaned");
        // The sound goes, "I I" becomes one word, the hedge leaves with both its commas, and the
        // first letter is raised.
        QTest::newRow("sounds, doubled word, hedge") << u"um so I I think, you know, it's fine"_s << u"So I think it's fine"_s;
        QTest::newRow("lone sound") << u"um"_s << QString();
        QTest::newRow("long sounds and erm") << u"Uhhm well, ERM, ok"_s << u"Well ok"_s;
        QTest::newRow("hmm alone stays") << u"hmm"_s << u"Hmm"_s;
        // Unlike the lone "hmm" above, one followed by a comma is dropped together with that
        // comma.
        QTest::newRow("hmm before a comma") << u"hmm, sure"_s << u"Sure"_s;
        QTest::newRow("hyphenated sound stays") << u"well-um-based"_s << u"Well-um-based"_s;
        QTest::newRow("doubled article") << u"the the cat sat"_s << u"The cat sat"_s;
        QTest::newRow("doubled contraction") << u"it's it's ok"_s << u"It's ok"_s;
        QTest::newRow("tripled, mixed case") << u"so So so"_s << u"So"_s;
        QTest::newRow("hedge between commas") << u"hello, like, world."_s << u"Hello world."_s;
        QTest::newRow("hedges at sentence start and end")
            << u"so, like, we should go. you know, it works, kind of."_s << u"So we should go. It works."_s;
        // The hedge has to be matched as a whole phrase, or a stray "or" would stay behind.
        QTest::newRow("longest hedge wins") << u"I mean, this is it, or whatever"_s << u"This is it"_s;
        QTest::newRow("you know what i mean") << u"it broke, you know what I mean, twice"_s << u"It broke twice"_s;
        QTest::newRow("space before punctuation") << u"hello world ,  again"_s << u"Hello world, again"_s;
        QTest::newRow("sentence starts") << u"hi. there! ok? yes"_s << u"Hi. There! Ok? Yes"_s;
        QTest::newRow("word beginning with a sound") << u"Umbrella is fine"_s << u"Umbrella is fine"_s;
        QTest::newRow("leading commas and blanks") << u" ,, um, hello"_s << u"Hello"_s;
        QTest::newRow("non-Latin text untouched") << u"\u00e9t\u00e9 \u4f60\u597d"_s << u"\u00e9t\u00e9 \u4f60\u597d"_s;
    }
    void cleansTranscripts()
    {
        QFETCH(QString, spoken);
        QFETCH(QString, cleaned);
        QCOMPARE(DictationCleanup::cleanTranscript(spoken), cleaned);
    }

    void rewritePromptIsInstructionThenText()
    {
        const QString instruction = DictationCleanup::rewriteInstruction();
        // The size is in UTF-8 bytes and includes the two line breaks, so any change of wording
        // has to change this number too.
        QCOMPARE((instruction + u"\n\n"_s).toUtf8().size(), 367);
        QVERIFY(instruction.startsWith(u"Rewrite the dictated text below"_s));
        QVERIFY(instruction.endsWith(u"Output only the rewritten text."_s));
        QCOMPARE(DictationCleanup::rewritePrompt(u"so we go"_s), instruction + u"\n\nso we go"_s);
    }

    void localTokenLimitFollowsWords_data()
    {
        QTest::addColumn<int>("words");
        QTest::addColumn<int>("limit");
        // The rows fit two tokens a word, held between 64 and 512: 10 words give 20, raised to 64;
        // 100 give 200; 300 give 600, cut to 512.
        QTest::newRow("short") << 10 << 64;
        QTest::newRow("middle") << 100 << 200;
        QTest::newRow("long") << 300 << 512;
    }
    void localTokenLimitFollowsWords()
    {
        QFETCH(int, words);
        QFETCH(int, limit);
        // The words are joined by blanks and line breaks together, so counting single spaces would
        // give a wrong number.
        QStringList pieces(words, u"word"_s);
        QCOMPARE(DictationCleanup::localTokenLimit(u"  "_s + pieces.join(u" \n "_s) + u"\t"_s), limit);
    }

    void blankAnswerKeepsText()
    {
        QCOMPARE(DictationCleanup::acceptedRewrite(u"So we go"_s, u"  \n "_s), u"So we go"_s);
        // A usable answer is accepted without the blank lines around it.
        QCOMPARE(DictationCleanup::acceptedRewrite(u"So we go"_s, u"\nWe go.\n"_s), u"We go."_s);
    }
};

QTEST_GUILESS_MAIN(DictationCleanupTest)
#include "dictationcleanuptest.moc"
