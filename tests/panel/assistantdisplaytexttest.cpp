#include "panel/markdown/AssistantDisplayText.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class AssistantDisplayTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleans_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString marker = u"\uE200cite\uE202turn0search3\uE201"_s;
        QTest::newRow("citation before a full stop")
            << (u"Paris is the capital"_s + marker + u'.') << u"Paris is the capital."_s;
        QTest::newRow("citation mid-line") << (u"A "_s + marker + u" B"_s) << u"A  B"_s;
        QTest::newRow("unfinished citation at the end") << u"Text \uE200ci"_s << u"Text "_s;
        QTest::newRow("unfinished citation with reference") << u"Text \uE200cite\uE202turn0"_s << u"Text "_s;
        QTest::newRow("links after a sentence at line end")
            << u"See the plan. [[Plan]]\nNext"_s << u"See the plan.\nNext"_s;
        QTest::newRow("links after a sentence before text")
            << u"Done. [[A]], [[B]] Next step"_s << u"Done. Next step"_s;
        QTest::newRow("line of links only") << u"Before\n[[A]] [[B]]\nAfter"_s << u"Before\nAfter"_s;
        QTest::newRow("alias") << u"Ask about [[Project X|the project]] today"_s << u"Ask about the project today"_s;
        QTest::newRow("alias trimmed") << u"go to [[X| there ]] now"_s << u"go to there now"_s;
        QTest::newRow("heading") << u"x [[Note#Heading]]"_s << u"x Note \u203A Heading"_s;
        QTest::newRow("nested heading") << u"x [[Note#Heading#Sub]]"_s << u"x Note \u203A Heading \u203A Sub"_s;
        QTest::newRow("block reference") << u"x [[Note#^a1b2]]"_s << u"x Note"_s;
        QTest::newRow("embed") << u"see ![[diagram.png]] below"_s << u"see diagram.png below"_s;
        QTest::newRow("embed at the end of a line") << u"x ![[diagram.png]]\ny"_s << u"x diagram.png\ny"_s;
        QTest::newRow("embed after a sentence") << u"Done. ![[a.png]]"_s << u"Done."_s;
        QTest::newRow("numbered item keeps its marker") << u"1. [[Plan]]"_s << u"1. Plan"_s;
        QTest::newRow("inline code untouched") << u"`[[x]]` and [[y]]"_s << u"`[[x]]` and y"_s;
        QTest::newRow("fenced code untouched") << u"```\n[[x]]\n```\n[[y]] z"_s << u"```\n[[x]]\n```\ny z"_s;
        QTest::newRow("unclosed fence protects the rest")
            << u"[[a]] b\n```\n[[x]]\n[[Proj"_s << u"a b\n```\n[[x]]\n[[Proj"_s;
        QTest::newRow("unfinished link at the end") << u"Working on [[Proj"_s << u"Working on "_s;
        QTest::newRow("unfinished link with one bracket") << u"Working on [[Proj]"_s << u"Working on "_s;
        QTest::newRow("unfinished link before a code span stays") << u"a [[Proj `c`"_s << u"a [[Proj `c`"_s;
        QTest::newRow("emoji around links")
            << u"\U0001F600 [[Caf\u0065\u0301]] \U0001F600"_s << u"\U0001F600 Caf\u0065\u0301 \U0001F600"_s;
        QTest::newRow("nothing to do") << u"Plain *text* with [a](b)"_s << u"Plain *text* with [a](b)"_s;
        QTest::newRow("decimal is no sentence end") << u"Version 2.5 [[Notes]]"_s << u"Version 2.5 Notes"_s;
    }

    void cleans()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AssistantDisplayText::cleaned(text), expected);
    }

    void rendersLinkNames()
    {
        QCOMPARE(AssistantDisplayText::renderWikilinks(u"[[Project X|the project]]"_s), u"the project"_s);
        QCOMPARE(AssistantDisplayText::renderWikilinks(u"![[diagram.png]]"_s), u"diagram.png"_s);
        QCOMPARE(AssistantDisplayText::renderWikilinks(u"[[#^only]]"_s), QString());
        // A line of links alone is a trailing list of references and disappears with its line break.
        QCOMPARE(AssistantDisplayText::cleaned(u"[[Project X|the project]]"_s), QString());
    }
};

QTEST_GUILESS_MAIN(AssistantDisplayTextTest)
#include "assistantdisplaytexttest.moc"
