#include "knowledge/memory/MemoryImportLogic.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace MemoryImportLogic;

class MemoryImportLogicTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cleaned");
        QTest::newRow("heading") << u"## About you"_s << QString();
        QTest::newRow("bullet") << u"  - Works at Acme as a designer"_s << u"Works at Acme as a designer"_s;
        QTest::newRow("number and box") << u"3) [x] Lives in Porto"_s << u"Lives in Porto"_s;
        QTest::newRow("curly quotes and bold inside") << u"• “Prefers **short** answers”"_s
                                                      << u"Prefers short answers"_s;
        QTest::newRow("bold heading") << u"**Work and career**"_s << QString();
        QTest::newRow("long bold line stays") << u"**Has two kids and a dog named Rex**"_s
                                              << u"Has two kids and a dog named Rex"_s;
        QTest::newRow("label") << u"Preferences:"_s << QString();
        QTest::newRow("chatter") << u"Sure! Here is what I know"_s << QString();
        QTest::newRow("chatter after a bullet") << u"- Feel free to ask more"_s << QString();
    }
    void cleanLines()
    {
        QFETCH(QString, line);
        QFETCH(QString, cleaned);
        QCOMPARE(cleanLine(line).value_or(QString()), cleaned);
    }

    void longParagraphsSplitAtSentenceEnds()
    {
        const QString first = u"Works on the Atlas project with a small team in Lisbon. "_s;
        QString paragraph = first.repeated(9) + u"then lower case continues. \"Quoted start\" follows. 42 is last."_s;
        QVERIFY(paragraph.size() >= 513);
        const QStringList pieces = parse(paragraph + u"\nok\nTwo words\n"_s);
        QCOMPARE(pieces.size(), 12);
        QCOMPARE(pieces[9], u"\"Quoted start\" follows."_s);
        QCOMPARE(pieces.first(), first.trimmed());
        QCOMPARE(pieces[8], first.trimmed() + u" then lower case continues."_s);
        QCOMPARE(pieces.last(), u"Two words"_s);
        // A piece longer than 512 characters is cut.
        QCOMPARE(parse(u"word "_s.repeated(140)).first().size(), 512);
    }

    void importCountsKnownRepeatsAndOverflow()
    {
        QString pasted = u"- The user lives in Berlin.\n- Drinks black coffee\n- drinks black coffee.\n"_s
                         u"- My API key is sk-ant-api03-abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH\n"_s;
        for (int i = 0; i < 201; ++i)
            pasted += u"- Fact number "_s + QString::number(i) + u" about me\n"_s;
        const Result result = importResult(pasted,
            { { u"lives_in_berlin"_s, u"lives in berlin"_s }, { u"drinks_black_coffee"_s, u"Plays chess"_s } });
        QCOMPARE(result.alreadyKnown, 2);
        QCOMPARE(result.facts.size(), 200);
        QCOMPARE(result.overflow, 3);
        QCOMPARE(result.facts[0], (Fact { u"drinks_black_coffee_2"_s, u"Drinks black coffee"_s, false }));
        QVERIFY(result.facts[1].mayHoldSecret);
        QVERIFY(!result.facts[2].mayHoldSecret);
    }
};

QTEST_GUILESS_MAIN(MemoryImportLogicTest)
#include "memoryimportlogictest.moc"
