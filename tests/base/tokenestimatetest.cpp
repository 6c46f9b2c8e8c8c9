#include "base/text/Graphemes.h"
#include "base/text/TokenEstimate.h"

#include <unicode/uchar.h>

#include <QtTest>
#include <QTextBoundaryFinder>

using namespace Qt::StringLiterals;

class TokenEstimateTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void estimates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("tokens");

        QTest::newRow("empty") << u""_s << qsizetype(0);
        QTest::newRow("four spaces") << u"    "_s << qsizetype(1);
        QTest::newRow("three-letter word") << u"cat"_s << qsizetype(1);
        QTest::newRow("eight-letter word") << u"elephant"_s << qsizetype(2);
        QTest::newRow("five one-letter words") << u"a b c d e"_s << qsizetype(5);
        QTest::newRow("repeated and edge white space") << u"  a \t\n b  "_s << qsizetype(3);
        QTest::newRow("no-break and ideographic spaces separate") << u"a\u00A0b\u3000c"_s << qsizetype(3);
        QTest::newRow("emoji family is one character") << u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s << qsizetype(1);
        QTest::newRow("combining accent is one character") << u"e\u0301e\u0301e\u0301e\u0301e\u0301"_s << qsizetype(2);
        QTest::newRow("crlf is one character") << u"ab\r\ncd"_s << qsizetype(2);
        QTest::newRow("space with a combining mark is white space") << u"a \u0301b"_s << qsizetype(2);
        QTest::newRow("flags") << u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7"_s << qsizetype(1);
    }
    void estimates()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, tokens);
        QCOMPARE(estimatedTokenCount(text), tokens);
    }

    void countsCharactersAsUserSeesThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("characters");
        QTest::newRow("ascii") << u"hello"_s << qsizetype(5);
        QTest::newRow("crlf pairs") << u"\r\n\r\n\r"_s << qsizetype(3);
        QTest::newRow("thumbs up with skin tone") << u"\U0001F44D\U0001F3FD"_s << qsizetype(1);
        QTest::newRow("lone surrogate") << QString(QChar(0xD800)) + u"a"_s << qsizetype(2);
    }
    void countsCharactersAsUserSeesThem()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, characters);
        QCOMPARE(Graphemes::count(text), characters);
    }

    // Long ASCII text around a few other characters: the clusters are those a boundary finder over
    // the whole text gives, scripts whose clusters Qt tailors included.
    void clustersMatchTheWholeTextFinder_data()
    {
        QTest::addColumn<QString>("text");
        const QString prose = u"Plain words, a line.\r\nAnd more\t"_s;
        QTest::newRow("accent after an ASCII letter") << QString(prose + u"e\u0301" + prose);
        QTest::newRow("emoji with a joiner and a tone") << QString(prose + u"\U0001F468\u200D\U0001F469\U0001F3FD!" + prose);
        QTest::newRow("flags side by side") << QString(prose + u"\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7x" + prose);
        QTest::newRow("prepend before an ASCII letter") << QString(prose + u"\u0600a\u0600\r\n" + prose);
        QTest::newRow("lone surrogates") << QString(prose + QChar(0xDC00) + u"a" + QChar(0xD800) + prose);
        QTest::newRow("Hangul syllable parts") << QString(prose + u"\u1100\u1161\u11A8 \uAC00\u11A8" + prose);
        QTest::newRow("Devanagari beside an emoji") << QString(u"\U0001F468 0\u0915\u094D\u0937"_s + prose);
        QTest::newRow("Thai beside a tone modifier") << QString(prose + u"\u0E33\U0001F3FB\u0E01" + prose);
        QTest::newRow("mark right after a CRLF") << QString(prose + u"\r\n\u0301\r\u0301" + prose);
    }
    void clustersMatchTheWholeTextFinder()
    {
        QFETCH(QString, text);
        QList<qsizetype> whole;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary())
            whole.append(end);
        QList<qsizetype> walked;
        qsizetype previous = 0;
        Graphemes::forEachCluster(text, [&](qsizetype start, qsizetype end) {
            QCOMPARE_EQ(start, previous);
            walked.append(end);
            previous = end;
        });
        QCOMPARE(walked, whole);
        QCOMPARE(Graphemes::count(text), whole.size());
    }

    // ASCII texts take a walk of their own: its estimate is the one of clusters from a whole-text
    // finder, each white space when its first unit is.
    void asciiEstimateMatchesTheClusterWalk_data()
    {
        QTest::addColumn<QString>("text");
        QString everyUnit;
        for (char16_t unit = 0; unit < 0x80; ++unit)
            everyUnit.append(QChar(unit));
        QTest::newRow("every ASCII unit") << everyUnit;
        QTest::newRow("line ends of every kind") << u"a\r\n\rb\n\r\r\nc\n\n\r"_s;
        QTest::newRow("vertical tab and form feed split words") << u"one\vtwo\fthree\x1Cfour"_s;
        QTest::newRow("space at both ends") << u" \tlead and trail\r\n "_s;
        QTest::newRow("long prose") << u"Launch checklist item, budget table.\r\n"_s.repeated(300);
    }
    void asciiEstimateMatchesTheClusterWalk()
    {
        QFETCH(QString, text);
        qsizetype characters = 0;
        qsizetype words = 0;
        bool inWord = false;
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
        qsizetype start = 0;
        for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
            if (end == start)
                continue;
            ++characters;
            const bool space = u_isUWhiteSpace(UChar32(text.at(start).unicode()));
            words += !space && !inWord ? 1 : 0;
            inWord = !space;
            start = end;
        }
        QCOMPARE(estimatedTokenCount(text), std::max((characters + 3) / 4, words));
    }

    void cutsToBudget_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("budget");
        QTest::addColumn<QString>("expected");

        const QString hundred(100, u'x');
        QTest::newRow("within budget") << u"short text"_s << qsizetype(10) << u"short text"_s;
        QTest::newRow("budget equals estimate") << u"elephant"_s << qsizetype(2) << u"elephant"_s;
        QTest::newRow("empty text, zero budget") << u""_s << qsizetype(0) << u""_s;
        QTest::newRow("zero budget") << u"elephant"_s << qsizetype(0) << u""_s;
        QTest::newRow("negative budget") << u"elephant"_s << qsizetype(-5) << u""_s;
        QTest::newRow("no line feed: first 4 x budget") << hundred << qsizetype(10) << hundred.left(40);

        const QString prose30 = u"word word word word word word "_s; // 30 characters, estimate 8
        QTest::newRow("line feed at 30 keeps the head")
            << QString(prose30 + u'\n' + QString(69, u'y')) << qsizetype(10) << prose30;
        QTest::newRow("head below half keeps the cut")
            << QString(u"abcdefgh\n"_s + QString(91, u'z')) << qsizetype(10)
            << QString(u"abcdefgh\n"_s + QString(31, u'z'));
        QTest::newRow("budget 1, line feed first") << u"\nabcdefg"_s << qsizetype(1) << u""_s;
        QTest::newRow("crlf is no cut point")
            << QString(prose30 + u"\r\n"_s + QString(68, u'y')) << qsizetype(10)
            << QString(prose30 + u"\r\n"_s + QString(9, u'y'));
        QTest::newRow("cut never splits a character")
            << QString(QString(3, u'a') + u"e\u0301"_s + QString(20, u'b')) << qsizetype(1) << u"aaae\u0301"_s;
        QTest::newRow("many short words stay above budget")
            << QString(u"a b "_s.repeated(20)) << qsizetype(5) << u"a b a b a b a b a b "_s;
    }
    void cutsToBudget()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, budget);
        QFETCH(QString, expected);
        const QString result = truncateToTokenBudget(text, budget);
        QCOMPARE(result, expected);
        QVERIFY(text.startsWith(result));
    }

    void handlesHugeInput()
    {
        const QString text = u"lorem ipsum \u00E9t\u00E9 "_s.repeated(200000); // 3.2 million characters
        QCOMPARE(estimatedTokenCount(text), qsizetype(800000));
        const QString cut = truncateToTokenBudget(text, 1000);
        QCOMPARE(cut.size(), 4000);
        QCOMPARE(truncateToTokenBudget(text, std::numeric_limits<qsizetype>::max()), text);
    }
};

QTEST_GUILESS_MAIN(TokenEstimateTest)
#include "tokenestimatetest.moc"
