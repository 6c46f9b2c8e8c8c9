// A third party's text made fit to show: control and bidirectional formatting characters out,
// whitespace folded, and a cut at the bound that never splits a user-perceived character.
#include "base/text/ForeignText.h"
#include "base/text/Graphemes.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

class ForeignTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void boundedCleansAndCuts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("bound");
        QTest::addColumn<QString>("expected");

        QTest::newRow("plain code") << u"channel_not_found"_s << qsizetype(300) << u"channel_not_found"_s;
        QTest::newRow("override, bell and escape out")
            << u"\u202E\u0007gnp.exe \u001B[31mred\u2066x\u2069\u200F"_s << qsizetype(300) << u"gnp.exe [31mredx"_s;
        QTest::newRow("line breaks and tabs fold to one space")
            << u"  first\r\n\tsecond\u2028third  "_s << qsizetype(300) << u"first second third"_s;
        QTest::newRow("C1 controls and a lone surrogate out")
            << (u"a\u0085b\u009Bc"_s + QChar(0xD800) + u"d"_s) << qsizetype(300) << u"abcd"_s;
        QTest::newRow("cut at the bound") << u"abcdefgh"_s << qsizetype(5) << u"abcde"_s;
        QTest::newRow("a cut never splits an emoji or an accent")
            << u"ab\U0001F469\u200D\U0001F4BBe\u0301xyz"_s << qsizetype(4)
            << u"ab\U0001F469\u200D\U0001F4BBe\u0301"_s;
        QTest::newRow("no space left at the cut") << u"abcd efgh"_s << qsizetype(5) << u"abcd"_s;
    }

    void boundedCleansAndCuts()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, bound);
        QFETCH(QString, expected);
        QCOMPARE(ForeignText::bounded(text, bound), expected);
    }

    // A 100,000-character message is read only as far as the bound needs.
    void aHugeTextKeepsItsBound()
    {
        const QString huge = u"\u202E\u0007"_s + QString(100000, u'a');
        const QString kept = ForeignText::bounded(huge);
        QCOMPARE(kept, QString(ForeignText::maxErrorCharacters, u'a'));
        QVERIFY(!kept.contains(u'\u202E'));
    }
};

QTEST_APPLESS_MAIN(ForeignTextTest)
#include "foreigntexttest.moc"
